// The game's application object: runs the main dialog once; the program ends when it closes.
#include "app/GameApp.h"

#include "game/GameDlg.h"

CGameApp theApp;

BOOL CGameApp::InitInstance() {
  CWinApp::InitInstance();

  CGameDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();
  m_pMainWnd = nullptr;
  // The dialog has closed: no message loop follows, and the program ends.
  return FALSE;
}
