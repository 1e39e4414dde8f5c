// What a screen reader says of the board: its name, and the level with the blocks left.
#include "game/GameDlg.h"

CString CGameDlg::GetAccessibleName() const { return CString::Text("盤面"); }

CString CGameDlg::GetAccessibleDescription() const {
  CString text;
  text.Format(CString::Text("レベル %d、残り %d ブロック").c_str(), level, board.BlocksLeft());
  return text;
}
