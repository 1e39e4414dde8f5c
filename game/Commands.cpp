// The main dialog's commands: the menu bar, the system menu's about item, and the update walk
// that puts the check mark on the current level.
#include "dialogs/HelpDlg.h"
#include "dialogs/VersionDlg.h"
#include "game/GameDlg.h"
#include "platform/CmdUI.h"
#include "platform/Menu.h"
#include "ranking/RankingDlg.h"

namespace {
constexpr UINT kRepaint = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW;
}

void CGameDlg::OnNewGame() {
  // The game in progress is dropped without a ranking offer; the score line keeps its text.
  Deal();
  RedrawWindow(nullptr, nullptr, kRepaint);
}

void CGameDlg::OnHighScore() {
  // The current level's table, in view mode, as the file holds it now: another running game
  // may have saved since, or the player may have put another file in its place.
  store.ReloadRanking();
  CRankingDlg* dlg = new CRankingDlg(this);
  dlg->SetTable(store.Table(level));
  dlg->SetEntryMode(false);
  dlg->SetLevel(level);
  dlg->DoModal();
  delete dlg;
}

void CGameDlg::ChangeLevel(int n) {
  if (level == n) return;
  level = n;
  Deal();
  RedrawWindow(nullptr, nullptr, kRepaint);
}

void CGameDlg::OnLevel1() { ChangeLevel(1); }
void CGameDlg::OnLevel2() { ChangeLevel(2); }
void CGameDlg::OnLevel3() { ChangeLevel(3); }

void CGameDlg::OnUpdateLevel1(CCmdUI* cmdUI) { cmdUI->SetCheck(level == 1 ? 1 : 0); }
void CGameDlg::OnUpdateLevel2(CCmdUI* cmdUI) { cmdUI->SetCheck(level == 2 ? 1 : 0); }
void CGameDlg::OnUpdateLevel3(CCmdUI* cmdUI) { cmdUI->SetCheck(level == 3 ? 1 : 0); }

void CGameDlg::OnHowToPlay() {
  CHelpDlg dlg;
  dlg.DoModal();
}

void CGameDlg::OnAbout() {
  CVersionDlg dlg;
  dlg.DoModal();
}

void CGameDlg::OnExit() { CDialog::OnOK(); }

void CGameDlg::OnSysCommand(UINT id, LPARAM) {
  // The window system keeps the four low bits of a system command for itself.
  if ((id & 0xFFF0) == IDM_ABOUTBOX) {
    OnAbout();
  } else {
    Default();
  }
}

// A dialog gets no update walk from the framework, so it runs its own over the popup that is
// about to open.
void CGameDlg::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu) {
  Default();
  // The system looks after the system menu's items.
  if (sysMenu) return;

  CCmdUI state;
  state.m_pMenu = popup;
  state.m_pParentMenu = nullptr;
  // An update handler may add or remove items: the count is read again before every step.
  for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
    state.m_nIndexMax = static_cast<UINT>(popup->GetMenuItemCount());
    state.m_nIndex = static_cast<UINT>(i);
    state.m_nID = popup->GetMenuItemID(i);
    if (state.m_nID == 0) continue;  // a separator
    if (state.m_nID == static_cast<UINT>(-1)) {
      // An entry that opens a submenu is updated under its first item's id.
      state.m_pSubMenu = popup->GetSubMenu(i);
      if (!state.m_pSubMenu) continue;
      state.m_nID = state.m_pSubMenu->GetMenuItemID(0);
      if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1)) continue;
      state.DoUpdate(this, FALSE);
    } else {
      state.m_pSubMenu = nullptr;
      state.DoUpdate(this, state.m_nID < 0xF000);
    }
  }
}
