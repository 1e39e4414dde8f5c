// The calendar clock, with the fixed second a test may set in its place.
#include "platform/Clock.h"

#include <optional>

namespace platform {
namespace {
std::optional<std::time_t> fixed;
}

std::time_t CurrentTime() { return fixed ? *fixed : std::time(nullptr); }

FixedClock::FixedClock(std::time_t now) { fixed = now; }
FixedClock::~FixedClock() { fixed.reset(); }
void FixedClock::Set(std::time_t now) { fixed = now; }

}  // namespace platform
