// Radio groups of a dialog template, as data exchange and the back ends see them.
#pragma once

#include <vector>

#include "platform/Resources.h"

namespace platform {

// True for the items that are radio buttons.
bool IsRadioButton(const DialogItem& item);
// The radio buttons of the group that starts at the item with id first, in template order:
// the group runs up to the next item with WS_GROUP, and its other controls are skipped.
// Empty when no item has that id.
std::vector<const DialogItem*> RadioGroup(const DialogTemplate& t, int first);

}  // namespace platform
