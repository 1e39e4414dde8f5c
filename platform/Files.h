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
    Failed,   // something is there but was not read whole: not a regular file, no permission,
              // an I/O error, or longer than the limit (bytes hold what could be read)
  };
  State state = State::Missing;
  std::string bytes;
};

// Reads the regular file at path (a link is followed), at most limit bytes of it. Never
// blocks on what it finds there: a FIFO, a device, a socket or a folder is not read.
FileContents ReadFileContents(const std::string& path, std::size_t limit);

// Why a file could not be replaced.
enum class FileError {
  None,                // replaced
  NoSpace,             // the disk (or the user's quota) is full
  NoPermission,        // the file or its folder may not be written
  ReadOnlyFileSystem,  // the file system is mounted read-only
  NoFolder,            // the folder does not exist
  SizeLimit,           // the process may not write files that large
  NotRegularFile,      // something other than a plain file is at the path
  Other,
};

// Replaces a file's whole content so that a crash or a power cut leaves either the old file
// or the new one, never a truncated one: writes bytes to a new file in the folder of the
// file, syncs it and renames it over the file. A link at path is followed and its target
// replaced; the link stays. The old file's owner, group and permission bits are kept where
// the process may set them. A file without any write permission bit is left alone and
// reported as NoPermission. On any failure the file is unchanged.
FileError ReplaceFileContents(const std::string& path, std::string_view bytes);

// Removes the temporary files that replacements of path left behind when their process died
// part-way. Those of a replacement still under way (in any process) are kept.
void RemoveAbandonedReplacements(const std::string& path);

}  // namespace platform
