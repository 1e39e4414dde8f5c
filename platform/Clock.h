// The calendar clock in whole seconds, behind a seam so tests choose the second they run in.
#pragma once

#include <ctime>

namespace platform {

std::time_t CurrentTime();

// While alive, CurrentTime returns the value set here instead of the real clock.
class FixedClock {
 public:
  explicit FixedClock(std::time_t now);
  ~FixedClock();
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;
  void Set(std::time_t now);
};

}  // namespace platform
