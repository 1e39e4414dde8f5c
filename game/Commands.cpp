// The main dialog's commands: the menu bar, the system menu's about item, and the update
// handlers that put the check mark on the current level (the front's walk calls them).
#include "dialogs/HelpDlg.h"
#include "dialogs/VersionDlg.h"
#include "game/GameDlg.h"
#include "platform/CmdUI.h"
#include "ranking/RankingDlg.h"

void CGameDlg::OnNewGame() {
  // The game in progress is dropped without a ranking offer; the score line keeps its text.
  Deal();
  Repaint();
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
  Repaint();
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
