// The executable's path, and the folder for the user's own files.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "platform/Files.h"
#include "platform/posix/LongPath.h"

namespace platform {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A mapped file's name as /proc/self/maps writes it: a line feed in it stands as \012.
std::string Unescaped(std::string name) {
  for (std::size_t at = name.find("\\012"); at != std::string::npos; at = name.find("\\012", at))
    name.replace(at, 4, 1, '\n');
  return name;
}

// readlink("/proc/self/exe") fails with ENAMETOOLONG for a path past a page, while the
// kernel still knows the path: the executable is mapped, and the list of mappings prints
// file names at any length. The name whose file is the running executable is the one.
std::string PathFromMappings() {
  struct stat exe;
  if (stat("/proc/self/exe", &exe) != 0) return {};
  std::FILE* maps = std::fopen("/proc/self/maps", "re");
  if (!maps) return {};
  std::string found;
  std::set<std::string> tried;
  char* line = nullptr;
  std::size_t capacity = 0;
  ssize_t n;
  while (found.empty() && (n = getline(&line, &capacity, maps)) > 0) {
    std::string text(line, static_cast<std::size_t>(n));
    if (text.back() == '\n') text.pop_back();
    // address, permissions, offset, device, inode, then the name after blanks.
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) continue;
    const std::string name = Unescaped(text.substr(slash));
    if (!tried.insert(name).second) continue;
    const posix::ReachablePath reachable(name);
    struct stat st;
    if (stat(reachable.path().c_str(), &st) == 0 && SameFile(st, exe)) found = name;
  }
  std::free(line);
  std::fclose(maps);
  return found;
}

}  // namespace

std::string ExecutablePath() {
  // readlink does not say how long the target is, so grow the buffer until it fits.
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return errno == ENAMETOOLONG ? PathFromMappings() : std::string();
    if (static_cast<std::size_t>(n) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(n));
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string UserDataFolder() {
  // Only an absolute XDG_DATA_HOME counts; a relative or empty one is ignored.
  std::string base;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') {
    base = data;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    base = std::string(home) + "/.local/share";
  } else {
    return {};
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return (base == "/" ? "" : base) + "/quellmar";
}

std::string NativePath(const std::string& path) { return path; }

}  // namespace platform
