// The command-update object: it stands for one menu item while the dialog's update handlers
// set the item's check mark and enabled state, as the framework's update walk does.
#pragma once

#include "platform/Win.h"

class CMenu;
class CWnd;

class CCmdUI {
 public:
  // The item: its command id and position in m_pMenu. m_pSubMenu is the popup that the item
  // opens, or null for a plain command.
  UINT m_nID = 0;
  UINT m_nIndex = 0;
  CMenu* m_pMenu = nullptr;
  CMenu* m_pSubMenu = nullptr;
  CMenu* m_pParentMenu = nullptr;
  UINT m_nIndexMax = 0;
  // Set by Enable: an update handler has decided the item's state.
  BOOL m_bEnableChanged = FALSE;

  void Enable(BOOL on = TRUE);
  // 1 puts a check mark on the item, 0 removes it.
  void SetCheck(int check = 1);

  // Offers m_nID to target's update handlers. With disableIfNoHandler, an item whose state no
  // handler set is enabled exactly when target's message map has a command handler for it.
  // Returns whether an update handler took the id.
  BOOL DoUpdate(CWnd* target, BOOL disableIfNoHandler);
};
