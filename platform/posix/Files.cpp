#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// The process's umask. /proc tells it without changing it; umask() can only be read by
// setting it, which would race with any other thread creating a file meanwhile.
mode_t CurrentUmask() {
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    bool found = false;
    unsigned long mask = 0;
    while (!found && std::fgets(line, sizeof line, status)) {
      if (std::strncmp(line, "Umask:", 6) == 0) {
        char* end = nullptr;
        mask = std::strtoul(line + 6, &end, 8);
        found = end != line + 6;
      }
    }
    std::fclose(status);
    if (found) return static_cast<mode_t>(mask & 0777);
  }
  const mode_t mask = umask(022);
  umask(mask);
  return mask;
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;  // no progress and no error: give up rather than spin
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Makes the rename itself durable. Best effort: the new content is already synced, and a
// folder that cannot be opened or synced does not make the replacement fail.
void SyncFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

FileContents ReadFileContents(const std::string& path, std::size_t limit) {
  FileContents result;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result.state = errno == ENOENT ? FileContents::State::Missing : FileContents::State::Failed;
    return result;
  }
  result.state = FileContents::State::Read;
  char buffer[4096];
  while (result.bytes.size() < limit) {
    const ssize_t n = read(fd, buffer, std::min(sizeof buffer, limit - result.bytes.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      result.state = FileContents::State::Failed;
      break;
    }
    if (n == 0) break;
    result.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return result;
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
  mode_t mode;
  struct stat old;
  if (stat(path.c_str(), &old) == 0) {
    // Root may write anything, so a file kept read-only by its mode is refused here.
    if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    // The rename only needs the folder; a plain write of this file would have failed.
    if (access(path.c_str(), W_OK) != 0) return false;
    mode = old.st_mode & 0777;
  } else {
    if (errno != ENOENT) return false;
    mode = 0666 & ~CurrentUmask();  // what a plain fopen would have created
  }

  std::string temp = path + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  if (close(fd) != 0) ok = false;
  if (ok && rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  SyncFolder(path);
  return true;
}

}  // namespace platform
