// Files and the executable's path, in the file system's own bytes. Implemented by the
// back end for files (posix/ on Linux).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The running executable's full path, however long; empty if it cannot be found.
std::string ExecutablePath();

// The folder for this user's own files of the game: $XDG_DATA_HOME/quellmar (an absolute
// XDG_DATA_HOME only), else $HOME/.local/share/quellmar on POSIX; %LOCALAPPDATA%/Quellmar on
// Windows. Empty where there is none. It need not exist yet.
std::string UserDataFolder();

// Whether a new file can be made in folder now: it exists, and this process may create files
// in it.
bool FolderTakesNewFiles(const std::string& folder);

// The path as the system's own dialogs show it: on Windows with backslashes between folders.
std::string NativePath(const std::string& path);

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
  Busy,                // another process holds the file's lock and does not let it go
  NoStorage,           // the browser keeps no data for the page (the web back end alone)
  Other,
};

// Makes folder, and any missing folder above it, each open to this user alone (mode 0700 on
// POSIX). None when it exists afterwards.
FileError MakeFolders(const std::string& folder);

// An exclusive lock on reading and replacing one file, among the processes that take it. It
// is released when the object goes, or when its process dies, however it dies.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool Held() const { return handle_ != kNone; }
  void Release();

 private:
  friend FileError LockFile(const std::string& path, FileLock& lock);
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t handle_ = kNone;
};

// Takes the lock of the file at path (a link is followed, so every way to the same file takes
// the same lock), waiting while another process holds it, for some seconds at most (then
// Busy). The file need not exist; its folder must.
FileError LockFile(const std::string& path, FileLock& lock);

// Replaces a file's whole content so that a crash or a power cut leaves either the old file
// or the new one, never a truncated one: writes bytes to a new file in the folder of the
// file, syncs it and renames it over the file. A link at path is followed and its target
// replaced; the link stays. The old file's owner, group and permission bits are kept where
// the process may set them. A file without any write permission bit is left alone and
// reported as NoPermission. On any failure the file is unchanged.
// Before it writes, it removes the temporary files that replacements of path left behind
// when their process died part-way; those of a replacement still under way (in any process)
// are kept.
FileError ReplaceFileContents(const std::string& path, std::string_view bytes);

}  // namespace platform
