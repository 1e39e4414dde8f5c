// Files and the executable's path, in the file system's own bytes. Implemented by the
// back end for files (posix/ on Linux).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The running executable's full path; empty if it cannot be read.
std::string ExecutablePath();

// A file's bytes as read.
struct FileContents {
  enum class State {
    Read,     // bytes hold the whole file
    Missing,  // there is no file at the path
    Failed,   // the file exists but could not be read (bytes hold what could)
  };
  State state = State::Missing;
  std::string bytes;
};

// Reads the file at path, at most limit bytes of it.
FileContents ReadFileContents(const std::string& path, std::size_t limit);

// Replaces a file's whole content so that a crash or a power cut leaves either the old file
// or the new one, never a truncated one: writes bytes to a new file in path's folder, syncs
// it and renames it over path. A file at path without any write permission bit is left alone
// and reported as a failure. On any failure path is unchanged and the result is false.
bool ReplaceFileContents(const std::string& path, std::string_view bytes);

}  // namespace platform
