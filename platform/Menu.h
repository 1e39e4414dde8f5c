// Menus: an ordered list of items that the layer shows as a popup.
#pragma once

#include <string>
#include <vector>

#include "platform/CString.h"
#include "platform/Win.h"

#ifndef _WIN32
#define MF_STRING 0x0000U
#define MF_SEPARATOR 0x0800U
#endif

class CMenu {
 public:
  struct Item {
    UINT flags;
    UINT id;
    CString text;  // CP932; '&' marks the mnemonic
  };

  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const char* text = nullptr);
  int GetMenuItemCount() const { return static_cast<int>(items_.size()); }
  // 0 for a separator; -1 (all bits) for an invalid position.
  UINT GetMenuItemID(int position) const;
  const std::vector<Item>& Items() const { return items_; }

 private:
  std::vector<Item> items_;
};
