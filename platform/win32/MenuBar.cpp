// A dialog's menu bar as real menus of the window system, made from the front's CMenu. The
// system shows them, opens them from the mouse and the keyboard (F10, Alt and the arrow keys)
// and sends the chosen item's WM_COMMAND; the front's model keeps the items' states.
#include "platform/win32/Text.h"
#include "platform/win32/Window.h"

namespace platform::win32 {
namespace {

constexpr UINT kStates = MF_CHECKED | MF_GRAYED | MF_DISABLED;

}  // namespace

MenuBar::MenuBar(CMenu& model) { bar_ = Build(model, true); }

HMENU MenuBar::Build(CMenu& model, bool bar) {
  HMENU menu = bar ? CreateMenu() : CreatePopupMenu();
  if (!bar) popups_[menu] = &model;
  for (const CMenu::Item& item : model.Items()) {
    const std::wstring text = Wide(item.text);
    if (item.flags & MF_SEPARATOR) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else if (item.popup) {
      HMENU popup = Build(*item.popup, false);
      AppendMenuW(menu, MF_POPUP | (item.flags & (MF_GRAYED | MF_DISABLED)),
                  reinterpret_cast<UINT_PTR>(popup), text.c_str());
    } else {
      AppendMenuW(menu, MF_STRING | (item.flags & kStates), item.id, text.c_str());
    }
  }
  return menu;
}

CMenu* MenuBar::ModelOf(HMENU popup) const {
  auto it = popups_.find(popup);
  return it == popups_.end() ? nullptr : it->second;
}

void MenuBar::Sync(HMENU popup) const {
  const CMenu* model = ModelOf(popup);
  if (!model) return;
  const std::vector<CMenu::Item>& items = model->Items();
  const int count = std::min(GetMenuItemCount(popup), static_cast<int>(items.size()));
  for (int i = 0; i < count; ++i) {
    const CMenu::Item& item = items[static_cast<std::size_t>(i)];
    if (item.flags & MF_SEPARATOR) continue;
    const UINT at = static_cast<UINT>(i);
    if (!item.popup)
      CheckMenuItem(popup, at,
                    MF_BYPOSITION | (item.flags & MF_CHECKED ? MF_CHECKED : MF_UNCHECKED));
    EnableMenuItem(popup, at, MF_BYPOSITION | (item.flags & (MF_GRAYED | MF_DISABLED)));
  }
}

}  // namespace platform::win32
