#include "platform/Menu.h"

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, const char* text) {
  items_.push_back(
      {flags, flags & MF_SEPARATOR ? 0u : static_cast<UINT>(id), CString(text ? text : "")});
  return TRUE;
}

UINT CMenu::GetMenuItemID(int position) const {
  if (position < 0 || position >= GetMenuItemCount()) return static_cast<UINT>(-1);
  return items_[static_cast<std::size_t>(position)].id;
}
