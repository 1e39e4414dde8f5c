// platform/Files.h on POSIX: a file is replaced whole through a synced temporary file and a
// rename, so a killed save never leaves half a file; locks are flock on the file's folder.
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/posix/LongPath.h"

namespace platform {
namespace {

// As many links as the kernel follows in one lookup.
constexpr int kMaxLinks = 40;
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kRandomDigits = 16;

FileError ErrorFor(int error) {
  switch (error) {
    case 0:
      return FileError::None;
    case ENOSPC:
    case EDQUOT:
      return FileError::NoSpace;
    case EACCES:
    case EPERM:
      return FileError::NoPermission;
    case EROFS:
      return FileError::ReadOnlyFileSystem;
    case ENOENT:
    case ENOTDIR:
      return FileError::NoFolder;
    case EFBIG:
      return FileError::SizeLimit;
    case EISDIR:
      return FileError::NotRegularFile;
    default:
      return FileError::Other;
  }
}

bool ReadLink(const std::string& path, std::string& target) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < buffer.size()) {
      target.assign(buffer.data(), static_cast<std::size_t>(n));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Follows the links at path until it names something that is not a link, or nothing (where
// a new file would go). 0, or the errno that stopped the walk.
int ResolveLinks(std::string& path) {
  for (int i = 0; i <= kMaxLinks; ++i) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(st.st_mode)) return 0;
    std::string target;
    if (!ReadLink(path, target)) return errno;
    if (target.empty()) return ENOENT;
    // A relative target is relative to the link's own folder.
    const std::size_t slash = path.rfind('/');
    if (target[0] == '/' || slash == std::string::npos) {
      path = target;
    } else {
      path = path.substr(0, slash + 1) + target;
    }
  }
  return ELOOP;
}

// A path split into its folder (with the final slash, empty for the current folder) and the
// name in it.
struct Place {
  std::string prefix;
  std::string name;
  std::string Folder() const { return prefix.empty() ? std::string(".") : prefix; }
};

Place PlaceOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {{}, path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::uint64_t RandomBits() {
  std::uint64_t bits = 0;
  if (getentropy(&bits, sizeof bits) == 0) return bits;
  // No entropy to be had: the name need only differ from the others, and O_EXCL checks that.
  static std::atomic<std::uint64_t> counter{0};
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return (static_cast<std::uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15u) ^
         static_cast<std::uint64_t>(now.tv_sec) ^ ++counter;
}

// Temporary files are named <name>.<pid>-<16 hex digits>.tmp; the random part keeps them
// apart. A writer holds a lock on its file from just after creating it until it has been
// renamed or removed. A file is abandoned when that lock can be taken and no process of its
// pid is left: the lock alone would miss the moment between create and lock, the pid alone
// a pid reused or seen from another pid namespace.
std::string TempName(const std::string& name) {
  char middle[48];
  std::snprintf(middle, sizeof middle, ".%ld-%016" PRIx64, static_cast<long>(getpid()),
                RandomBits());
  return name + middle + std::string(kTempSuffix);
}

// The writer's pid if entry is a temporary file of name, else 0.
pid_t TempWriter(std::string_view entry, std::string_view name) {
  if (entry.size() <= name.size() + 1 || !entry.starts_with(name) || entry[name.size()] != '.')
    return 0;
  std::string_view middle = entry.substr(name.size() + 1);
  if (!middle.ends_with(kTempSuffix)) return 0;
  middle.remove_suffix(kTempSuffix.size());
  const std::size_t dash = middle.find('-');
  if (dash == 0 || dash > 9 || middle.size() - dash - 1 != kRandomDigits) return 0;
  long pid = 0;
  for (std::size_t i = 0; i < dash; ++i) {
    if (middle[i] < '0' || middle[i] > '9') return 0;
    pid = pid * 10 + (middle[i] - '0');
  }
  for (const char c : middle.substr(dash + 1)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return 0;
  }
  return static_cast<pid_t>(pid);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the temporary files of place's file whose writer is gone. What cannot be opened
// or locked is left alone.
void RemoveAbandoned(const Place& place) {
  DIR* dir = opendir(place.Folder().c_str());
  if (!dir) return;
  const int dirFd = dirfd(dir);
  std::vector<std::string> found;
  while (const dirent* e = readdir(dir)) {
    const pid_t writer = TempWriter(e->d_name, place.name);
    if (writer > 0 && kill(writer, 0) != 0 && errno == ESRCH) found.emplace_back(e->d_name);
  }
  for (const std::string& entry : found) {
    constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = openat(dirFd, entry.c_str(), O_RDONLY | flags);
    if (fd < 0 && errno == EACCES) fd = openat(dirFd, entry.c_str(), O_WRONLY | flags);
    if (fd < 0) continue;
    struct stat opened, named;
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(dirFd, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(opened, named)) {
      unlinkat(dirFd, entry.c_str(), 0);
    }
    close(fd);
  }
  closedir(dir);
}

struct TempFile {
  std::string path;
  int fd = -1;
};

// Creates a temporary file beside place's file and takes its lock, which the writer holds
// until the file has been renamed or removed. 0, or the errno of the failure.
int CreateTemp(const Place& place, TempFile& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = place.prefix + TempName(place.name);
    // Mode 0666 less the umask, as a plain create of the file would give it.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    // Between the create and the lock a cleaner that cannot see this pid (another pid
    // namespace) may take the new file for an abandoned one: then its lock is taken, or the
    // name is gone; start again.
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
    // A file system without locks: no cleaner can lock the file either, so none removes it.
    const bool noLocks = !locked && errno != EWOULDBLOCK;
    struct stat opened, named;
    if ((locked || noLocks) && fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 &&
        SameFile(opened, named)) {
      temp = {path, fd};
      return 0;
    }
    close(fd);
  }
  return EEXIST;
}

// Gives the new file the old one's owner, group and permission bits.
bool TakeOverOwnerAndMode(int fd, const struct stat& old) {
  struct stat now;
  if (fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
    // Another owner needs privilege; without it the group alone may still be set. A refusal
    // is no failure: the file stays the caller's, as a plain create would have made it.
    if (fchown(fd, old.st_uid, old.st_gid) != 0 &&
        fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    }
  }
  return fchmod(fd, old.st_mode & 0777) == 0;
}

// While it lives, a write past the process's file-size limit fails with EFBIG instead of
// ending the program with SIGXFSZ.
class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &old_);
  }
  ~FileSizeSignalIgnored() { sigaction(SIGXFSZ, &old_, nullptr); }
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

 private:
  struct sigaction old_ {};
};

// 0, or the errno of the failed write.
int WriteAll(int fd, std::string_view bytes) {
  FileSizeSignalIgnored ignored;
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;  // no progress and no error: give up rather than spin
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

// Makes the rename itself durable. Best effort: the new content is already synced, and a
// folder that cannot be opened or synced does not make the replacement fail.
void SyncFolder(const Place& place) {
  const int fd = open(place.Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Gives the temporary file the old one's owner and mode (when there is an old one), then
// writes and syncs it. 0, or the errno of the failure.
int Fill(const TempFile& temp, const struct stat* old, std::string_view bytes) {
  if (old && !TakeOverOwnerAndMode(temp.fd, *old)) return errno;
  if (const int error = WriteAll(temp.fd, bytes)) return error;
  if (fsync(temp.fd) != 0) return errno;
  return 0;
}

}  // namespace

FileContents ReadFileContents(const std::string& path, std::size_t limit) {
  FileContents result;
  const posix::ReachablePath reachable(path);
  // O_NONBLOCK: a FIFO would hold the open until some writer came. The type is checked on
  // the open descriptor, so nothing can be swapped in after the check.
  const int fd = open(reachable.path().c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    result.state = errno == ENOENT || errno == ENOTDIR ? FileContents::State::Missing
                                                       : FileContents::State::Failed;
    return result;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    result.state = FileContents::State::Failed;
    return result;
  }
  result.state = FileContents::State::Read;
  // One byte past the limit tells a longer file from one of exactly that size.
  char buffer[4096];
  for (;;) {
    const std::size_t want = std::min(sizeof buffer, limit + 1 - result.bytes.size());
    const ssize_t n = read(fd, buffer, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.state = FileContents::State::Failed;
      break;
    }
    if (n == 0) break;
    result.bytes.append(buffer, static_cast<std::size_t>(n));
    if (result.bytes.size() > limit) {
      result.bytes.resize(limit);
      result.state = FileContents::State::Failed;
      break;
    }
  }
  close(fd);
  return result;
}

FileError ReplaceFileContents(const std::string& path, std::string_view bytes) {
  const posix::ReachablePath reachable(path);
  std::string target = reachable.path();
  if (const int error = ResolveLinks(target)) return ErrorFor(error);
  struct stat old;
  const bool exists = lstat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return ErrorFor(errno);
  if (exists) {
    if (!S_ISREG(old.st_mode)) return FileError::NotRegularFile;
    // Root may write anything, so a file kept read-only by its mode is refused here.
    if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return FileError::NoPermission;
    // The rename only needs the folder; a plain write of this file would have failed.
    if (access(target.c_str(), W_OK) != 0) return ErrorFor(errno);
  }

  const Place place = PlaceOf(target);
  RemoveAbandoned(place);
  TempFile temp;
  if (const int error = CreateTemp(place, temp)) return ErrorFor(error);
  int error = Fill(temp, exists ? &old : nullptr, bytes);
  // The lock belongs to the open file, not to one descriptor: the duplicate holds it on
  // through the rename while the close of the original reports any late write error.
  const int lock = fcntl(temp.fd, F_DUPFD_CLOEXEC, 0);
  if (!error && lock < 0) error = errno;
  if (close(temp.fd) != 0 && !error) error = errno;
  if (!error && rename(temp.path.c_str(), target.c_str()) != 0) error = errno;
  if (error) unlink(temp.path.c_str());
  if (lock >= 0) close(lock);
  if (error) return ErrorFor(error);
  SyncFolder(place);
  return FileError::None;
}

bool FolderTakesNewFiles(const std::string& folder) {
  const posix::ReachablePath reachable(folder);
  struct stat st;
  // The kernel's own answer for this process: mode bits, access lists, a read-only mount and
  // an immutable folder all count, and root's privilege too.
  return stat(reachable.path().c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         faccessat(AT_FDCWD, reachable.path().c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

FileError MakeFolders(const std::string& folder) {
  for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    const std::string part = folder.substr(0, end);
    struct stat st;
    if (stat(part.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return FileError::NoFolder;
    } else if (errno != ENOENT) {
      return ErrorFor(errno);
    } else if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      return ErrorFor(errno);
    }
    if (end == std::string::npos) return FileError::None;
  }
}

void FileLock::Release() {
  if (handle_ == kNone) return;
  close(static_cast<int>(handle_));
  handle_ = kNone;
}

FileError LockFile(const std::string& path, FileLock& lock) {
  lock.Release();
  const posix::ReachablePath reachable(path);
  std::string target = reachable.path();
  if (const int error = ResolveLinks(target)) return ErrorFor(error);
  // The lock is taken on the file's folder: the file itself is replaced by a rename, so a
  // lock on it would stay with the old file, and the folder is there before the first save.
  const int fd = open(PlaceOf(target).Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return ErrorFor(errno);
  // Another game holds it only while it reads and writes; one that is stopped is waited for
  // ten seconds, not for ever. Tried every millisecond, so that a waiting game is not starved.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) break;  // a file system without locks: nobody can be waited for
    if (std::chrono::steady_clock::now() >= deadline) {
      close(fd);
      return FileError::Busy;
    }
    usleep(1000);
  }
  lock.handle_ = fd;
  return FileError::None;
}

}  // namespace platform
