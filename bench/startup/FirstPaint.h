// The start-up benchmark's signal: its child programs call this after each paint.
#pragma once

#include <unistd.h>

#include <cstdlib>

namespace bench {

// Called when a window's client area has been painted. The first call of the process writes
// one byte to the pipe whose descriptor QUELLMAR_FIRST_PAINT_FD names, then closes it, so a
// benchmark that started the program knows when the first picture was ready. Without that
// variable it does nothing.
inline void SignalFirstPaint() {
  static bool signalled = false;
  if (signalled) return;
  signalled = true;
  const char* fd = std::getenv("QUELLMAR_FIRST_PAINT_FD");
  if (!fd || !*fd) return;
  char* end = nullptr;
  const long n = std::strtol(fd, &end, 10);
  if (*end || n < 0 || n > 1023) return;
  const char byte = 'p';
  // Nothing to do if the reader is gone: the signal is for it alone.
  [[maybe_unused]] const ssize_t written = ::write(static_cast<int>(n), &byte, 1);
  ::close(static_cast<int>(n));
}

}  // namespace bench
