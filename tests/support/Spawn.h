// Starting a child program for a test or a benchmark: nothing of the caller's environment
// leaks in, and the child never outlives the caller, however the caller ends.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace support {

// Starts argv[0] with exactly env. Its input is /dev/null; its output and errors go to out,
// or to /dev/null when out is -1; passFd, if not -1, becomes its descriptor 3. The child's
// pid, or -1.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   int out = -1, int passFd = -1) {
  std::vector<char*> args, vars;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
  args.push_back(nullptr);
  vars.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    const int null = open("/dev/null", O_RDWR);
    if (out < 0) out = null;
    if (null < 0 || dup2(null, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(127);
    if (passFd == 3)
      fcntl(3, F_SETFD, 0);
    else if (passFd >= 0 && dup2(passFd, 3) < 0)
      _exit(127);
    execve(args[0], args.data(), vars.data());
    _exit(127);
  }
  return pid;
}

}  // namespace support
