// What a screen reader says of the board: its name, and the level with the blocks left.
#include "game/GameDlg.h"

CString CGameDlg::GetAccessibleName() const { return CString::Text("盤面"); }

CString CGameDlg::GetAccessibleDescription() const {
  int left = 0;
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < rows; ++r) left += grid[c][r] != EMPTY ? 1 : 0;
  }
  CString text;
  text.Format(CString::Text("レベル %d、残り %d ブロック").c_str(), level, left);
  return text;
}
