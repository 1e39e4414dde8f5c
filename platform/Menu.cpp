// CMenu: menus loaded from the menu templates or appended by hand, their items' check and
// grey states.
#include "platform/Menu.h"

// Builds a tree of menu items, from a template or one by one, and changes their check and grey
// bits. A popup item owns its submenu, so loading recurses through Append and a command search
// through Find. CheckMenuItem and EnableMenuItem both locate their item with Find, then replace
// only their own flag bits.
CMenu::CMenu() = default;
CMenu::~CMenu() = default;

BOOL CMenu::LoadMenu(UINT id) {
  const platform::MenuTemplate* t = platform::FindMenuTemplate(static_cast<int>(id));
  if (!t) return FALSE;
  // The template is looked up first, so a failed load keeps the old items. A successful one
  // destroys them with their submenus, and pointers from GetSubMenu dangle.
  items_.clear();
  Append(t->items);
  return TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, const char* text) {
  const bool noId = (flags & (MF_SEPARATOR | MF_POPUP)) != 0;
  items_.push_back({flags, noId ? 0u : static_cast<UINT>(id), CString(text ? text : ""), nullptr});
  return TRUE;
}

UINT CMenu::GetMenuItemID(int position) const {
  if (position < 0 || position >= GetMenuItemCount()) return static_cast<UINT>(-1);
  const Item& item = items_[static_cast<std::size_t>(position)];
  return item.popup ? static_cast<UINT>(-1) : item.id;
}

CMenu* CMenu::GetSubMenu(int position) const {
  if (position < 0 || position >= GetMenuItemCount()) return nullptr;
  return items_[static_cast<std::size_t>(position)].popup.get();
}

CMenu::Item* CMenu::Find(UINT item, UINT flags) {
  if (flags & MF_BYPOSITION) {
    return item < items_.size() ? &items_[item] : nullptr;
  }
  for (Item& i : items_) {
    // An item with a submenu is searched, not matched itself; separators are skipped because their
    // id 0 would answer a search for command 0.
    if (i.popup) {
      if (Item* inner = i.popup->Find(item, flags)) return inner;
    } else if (!(i.flags & MF_SEPARATOR) && i.id == item) {
      return &i;
    }
  }
  return nullptr;
}

UINT CMenu::CheckMenuItem(UINT item, UINT flags) {
  Item* i = Find(item, flags);
  if (!i) return static_cast<UINT>(-1);
  const UINT previous = i->flags & MF_CHECKED;
  i->flags = (i->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return previous;
}

UINT CMenu::EnableMenuItem(UINT item, UINT flags) {
  Item* i = Find(item, flags);
  if (!i) return static_cast<UINT>(-1);
  const UINT states = MF_GRAYED | MF_DISABLED;
  const UINT previous = i->flags & states;
  // Checked and grey, 0x9, with MF_ENABLED becomes 0x8 and returns 0x1.
  i->flags = (i->flags & ~states) | (flags & states);
  return previous;
}

void CMenu::Append(const std::vector<platform::MenuItemTemplate>& items) {
  for (const platform::MenuItemTemplate& t : items) {
    AppendMenu(t.flags, t.id, CString::Text(t.text ? t.text : "").c_str());
    if (t.flags & MF_POPUP) {
      items_.back().popup = std::make_unique<CMenu>();
      items_.back().popup->Append(t.items);
    }
  }
}
