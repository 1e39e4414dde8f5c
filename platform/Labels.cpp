// The accessible name of an edit box or list view: its group box, else the nearest
// left-aligned static above it, as Windows' screen readers find it.
#include "platform/Labels.h"

namespace platform {

int LabelOf(const DialogTemplate& t, std::size_t k) {
  auto bottom = [](const DialogItem& i) { return i.y + i.cy; };
  auto right = [](const DialogItem& i) { return i.x + i.cx; };
  const DialogItem& item = t.items[k];
  if (item.cls != ItemClass::Edit && item.cls != ItemClass::ListView) return -1;
  // The first enclosing box in template order wins, even if a smaller one follows; shared edges
  // count as enclosed.
  for (std::size_t g = 0; g < t.items.size(); ++g) {
    const DialogItem& box = t.items[g];
    if (box.cls == ItemClass::Button && (box.style & BS_TYPEMASK) == BS_GROUPBOX &&
        box.x <= item.x && box.y <= item.y && right(item) <= right(box) &&
        bottom(item) <= bottom(box)) {
      return static_cast<int>(g);
    }
  }
  int label = -1;
  for (std::size_t s = 0; s < t.items.size(); ++s) {
    const DialogItem& text = t.items[s];
    if (text.cls != ItemClass::Static || (text.style & SS_TYPEMASK) != SS_LEFT) continue;
    // Touching sides do not overlap: a static spanning x 0 to 40 is skipped for an item starting
    // at 40.
    if (bottom(text) > item.y || text.x >= right(item) || right(text) <= item.x) continue;
    // The nearest of the statics above.
    if (label < 0 || bottom(text) > bottom(t.items[label])) label = static_cast<int>(s);
  }
  return label;
}

}  // namespace platform
