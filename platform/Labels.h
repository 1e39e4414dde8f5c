// Which item of a dialog template names an edit box or a list view for a screen reader, as
// Windows finds it: the group box around it, else the nearest left-aligned static above it.
#pragma once

#include <cstddef>

#include "platform/Resources.h"

namespace platform {

// The index of the item that labels t.items[item], or -1 when it has none (or is no edit box
// or list view).
int LabelOf(const DialogTemplate& t, std::size_t item);

}  // namespace platform
