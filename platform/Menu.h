// Menus: a menu bar or popup as an ordered list of items, each a command, a separator or a
// popup of its own, with check and grey states. The back end shows them; the dialog updates
// them when WM_INITMENUPOPUP says a popup is about to open.
#pragma once

#include <memory>
#include <vector>

#include "platform/CString.h"
#include "platform/Resources.h"
#include "platform/Win.h"

class CMenu {
 public:
  struct Item {
    UINT flags;    // MF_SEPARATOR, MF_POPUP, MF_CHECKED, MF_GRAYED, MF_DISABLED
    UINT id;       // 0 for a separator or a popup
    CString text;  // CP932; '&' marks the mnemonic
    std::unique_ptr<CMenu> popup;
  };

  CMenu();
  ~CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  // Builds the menu from the program's menu resource id; FALSE when there is none.
  BOOL LoadMenu(UINT id);
  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const char* text = nullptr);
  int GetMenuItemCount() const { return static_cast<int>(items_.size()); }
  // 0 for a separator; -1 (all bits) for a popup or an invalid position.
  UINT GetMenuItemID(int position) const;
  // The popup that the item at position opens, or null.
  CMenu* GetSubMenu(int position) const;
  // item is a position with MF_BYPOSITION, else a command id, searched in the popups too.
  // Each returns the item's previous state (MF_CHECKED; MF_GRAYED | MF_DISABLED), or -1
  // (all bits) when there is no such item.
  UINT CheckMenuItem(UINT item, UINT flags);
  UINT EnableMenuItem(UINT item, UINT flags);
  const std::vector<Item>& Items() const { return items_; }

 private:
  Item* Find(UINT item, UINT flags);
  void Append(const std::vector<platform::MenuItemTemplate>& items);

  std::vector<Item> items_;
};
