// The POSIX files, for the qt set and the tests that need real files: of platform/Backend.h
// it implements the files (every function of platform/Files.h) and the executable's path;
// windows come from qt/, text conversion from iconv/ and tones from pulse/. This header is
// its one shared part.
//
// Paths longer than the system calls take. Past PATH_MAX every call that takes a path fails
// with ENAMETOOLONG, although such folders exist and a program can run from one. The folder
// of a long path is opened piece by piece, each piece below the limit, and then named by its
// descriptor under /proc/self/fd, a short path that the kernel resolves to the folder itself
// (without /proc mounted the call fails as the long path would). Reading and replacing a
// file, the folder check, the lock and the executable's path go through it, and no current
// folder is changed; MakeFolders does not, and fails on such a path.
#pragma once

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <string>

namespace platform::posix {

class ReachablePath {
 public:
  explicit ReachablePath(const std::string& path) : path_(path) {
    if (path.size() < PATH_MAX) return;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return;  // fails as the long path would
    fd_ = OpenFolder(path.substr(0, slash));
    if (fd_ >= 0) path_ = "/proc/self/fd/" + std::to_string(fd_) + path.substr(slash);
  }
  ~ReachablePath() {
    if (fd_ >= 0) close(fd_);
  }
  ReachablePath(const ReachablePath&) = delete;
  ReachablePath& operator=(const ReachablePath&) = delete;

  // What to hand to the system calls while this object lives.
  const std::string& path() const { return path_; }

 private:
  // The folder at path, walked in pieces of whole names; -1 if it cannot be reached.
  static int OpenFolder(const std::string& path) {
    constexpr int kFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    int fd = open(path[0] == '/' ? "/" : ".", kFlags);
    std::size_t at = 0;
    while (fd >= 0) {
      while (at < path.size() && path[at] == '/') ++at;  // a piece never starts at the root
      if (at == path.size()) break;
      std::size_t end = path.size();
      if (end - at >= PATH_MAX) {
        end = path.rfind('/', at + PATH_MAX - 1);
        if (end == std::string::npos || end <= at) {  // one name longer than any piece
          close(fd);
          return -1;
        }
      }
      const int next = openat(fd, path.substr(at, end - at).c_str(), kFlags);
      close(fd);
      fd = next;
      at = end;
    }
    return fd;
  }

  std::string path_;
  int fd_ = -1;
};

}  // namespace platform::posix
