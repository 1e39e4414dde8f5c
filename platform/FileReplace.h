// Replaces a file's whole content so that a crash or a power cut leaves either the old
// file or the new one, never a truncated one.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes bytes to a new file in path's folder, syncs it and renames it over path.
// A file at path without any write permission bit is left alone and reported as a failure.
// On any failure path is unchanged and the result is false.
bool ReplaceFileContents(const std::string& path, std::string_view bytes);

}  // namespace platform
