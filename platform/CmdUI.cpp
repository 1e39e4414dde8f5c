// CCmdUI: finds a menu item's update handler in the message map and applies its check and
// grey state to the item.
#include "platform/CmdUI.h"

#include "platform/Menu.h"
#include "platform/Wnd.h"

const AFX_MSGMAP_ENTRY* AfxFindCommandEntry(const AFX_MSGMAP* map, UINT code, UINT id) {
  // The first map's entries are searched before its base maps', so the nearest match wins; a null
  // pfnGetBaseMap ends the walk.
  for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->sig != AfxSig::end; ++e) {
      if (e->message == WM_COMMAND && e->code == code && e->id == id) return e;
    }
  }
  return nullptr;
}

void CCmdUI::Enable(BOOL on) {
  if (m_pMenu) {
    // The entry of a popup is left to the popup.
    if (m_pSubMenu) return;
    m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
  }
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check) {
  if (!m_pMenu || m_pSubMenu) return;
  m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}

BOOL CCmdUI::DoUpdate(CWnd* target, BOOL disableIfNoHandler) {
  // Separators and the entries of popups without a command.
  if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF) return TRUE;
  // Cleared on each call, or a state set for an earlier item would suppress the fallback below.
  m_bEnableChanged = FALSE;
  const AFX_MSGMAP* map = target->GetMessageMap();
  const AFX_MSGMAP_ENTRY* update = AfxFindCommandEntry(map, CN_UPDATE_COMMAND_UI, m_nID);
  if (update) (target->*update->pfn.VoidCmdUI)(this);
  if (disableIfNoHandler && !m_bEnableChanged) {
    Enable(AfxFindCommandEntry(map, CN_COMMAND, m_nID) ? TRUE : FALSE);
  }
  return update ? TRUE : FALSE;
}
