// Tones for a back end set that has no sound: nothing is heard, so every tone reports so at
// once.
#include "platform/Backend.h"

namespace platform {

bool PlayTone(UINT, UINT) { return false; }

void StartSound() {}

}  // namespace platform
