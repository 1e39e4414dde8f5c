// Calls that the ranking tests make and Emscripten's libc declares but leaves out: they fail
// here as on a kernel without them, and the tests that need them are filtered out by name
// (see CMakeLists.txt).
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>

extern "C" int mount(const char*, const char*, const char*, unsigned long, const void*) {
  errno = ENOSYS;
  return -1;
}

extern "C" int unshare(int) {
  errno = ENOSYS;
  return -1;
}
