#include <unistd.h>

#include <vector>

#include "platform/Files.h"

namespace platform {

std::string ExecutablePath() {
  // readlink does not say how long the target is, so grow the buffer until it fits.
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(n));
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace platform
