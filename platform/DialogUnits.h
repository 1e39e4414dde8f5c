// Dialog units to pixels with fixed base units of 6 x 12 pixels, each edge on its own and
// rounded as MulDiv rounds.
#pragma once

#include "platform/Win.h"

namespace platform {

constexpr int DluX(int x) { return MulDiv(x, 6, 4); }
constexpr int DluY(int y) { return MulDiv(y, 12, 8); }

}  // namespace platform
