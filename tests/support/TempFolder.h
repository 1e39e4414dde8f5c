// Scratch space and tools for tests and benchmarks: a temporary folder of their own, removed
// with everything in it, and programs looked up on PATH.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace support {

// Removes name in the folder dir and everything under it, also folders that a test left
// read-only. It goes by descriptors, so a tree deeper than PATH_MAX goes too.
inline void RemoveAt(int dir, const char* name) {
  struct stat st;
  if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    fchmodat(dir, name, 0700, 0);
    const int fd = openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (DIR* entries = fd >= 0 ? fdopendir(fd) : nullptr) {
      std::vector<std::string> names;
      while (dirent* e = readdir(entries)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
          names.push_back(e->d_name);
        }
      }
      for (const std::string& entry : names) RemoveAt(dirfd(entries), entry.c_str());
      closedir(entries);
    } else if (fd >= 0) {
      close(fd);
    }
  }
  unlinkat(dir, name, S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0);
}

inline void RemoveTree(const std::string& path) { RemoveAt(AT_FDCWD, path.c_str()); }

// A fresh folder under $TMPDIR (or /tmp); path() is empty if none could be made.
class TempFolder {
 public:
  explicit TempFolder(const char* prefix = "quellmar-test") {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + ".XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    if (!path_.empty()) RemoveTree(path_);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::optional<std::string> FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

}  // namespace support
