// Helpers shared by the ranking and file tests: temporary folders, whole-file reads and
// writes, and running a piece of a test in a forked child (with fewer privileges or limits).
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace testfiles {

using support::RemoveTree;

// A fresh folder of the test's own, removed with everything in it at the end.
class TempFolder : public support::TempFolder {
 public:
  TempFolder() { EXPECT_FALSE(path().empty()) << "mkdtemp: " << std::strerror(errno); }
};

inline std::string ReadFile(const std::string& path) {
  std::string bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
  } else {
    ADD_FAILURE() << "cannot read " << path;
  }
  return bytes;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << "cannot write " << path;
  EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  EXPECT_EQ(std::fclose(f), 0);
}

inline mode_t ModeOf(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    ADD_FAILURE() << "cannot stat " << path;
    return 0;
  }
  return st.st_mode & 07777;
}

inline bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The names in a folder, sorted: shows any temporary file left beside the real one.
inline std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        names.push_back(e->d_name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct ChildResult {
  int status = -1;        // as waitpid gives it
  std::string output;     // what the child's body returned
  bool timedOut = false;  // the child was still running at the deadline and was killed
};

// Runs body in a forked child and hands back the text it returned. The child never returns
// into the test runner, so whatever it changes about itself (user, limits) stays there. A
// child still running after the deadline is killed.
inline ChildResult RunInChild(const std::function<std::string()>& body,
                              std::chrono::milliseconds deadline = std::chrono::seconds(120)) {
  using Clock = std::chrono::steady_clock;
  ChildResult result;
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return result;
  }
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return result;
  }
  if (pid == 0) {
    close(fds[0]);
    const std::string out = body();
    const char* p = out.data();
    std::size_t left = out.size();
    while (left > 0) {
      const ssize_t n = write(fds[1], p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) _exit(3);
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  const Clock::time_point end = Clock::now() + deadline;
  auto msLeft = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  };
  char buffer[4096];
  for (;;) {
    if (msLeft() <= 0) {
      result.timedOut = true;
      break;
    }
    pollfd ready = {fds[0], POLLIN, 0};
    const int r = poll(&ready, 1, static_cast<int>(msLeft()));
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) result.timedOut = true;
    if (r <= 0) break;
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  // The output is complete; the exit follows at once, but it too gets only the deadline.
  while (!result.timedOut) {
    const pid_t done = waitpid(pid, &result.status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) return result;
    if (msLeft() <= 0) result.timedOut = true;
    if (!result.timedOut) usleep(1000);
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {
  }
  return result;
}

inline bool ExitedCleanly(const ChildResult& r) {
  return !r.timedOut && WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0;
}

// In a child run as root: becomes the unprivileged user 65534, so permission bits bind,
// with no supplementary group or with the one given. Empty on success (or when not root to
// begin with), else what went wrong.
inline std::string DropRoot(const gid_t* group = nullptr) {
  if (geteuid() != 0) return {};
  if (setgroups(group ? 1 : 0, group) != 0 || setresgid(65534, 65534, 65534) != 0 ||
      setresuid(65534, 65534, 65534) != 0) {
    return std::string("cannot drop privileges: ") + std::strerror(errno);
  }
  return {};
}

}  // namespace testfiles
