// One turn: a left-button press on the board.
#include "game/GameDlg.h"
#include "platform/ToneAndMessageBox.h"

void CGameDlg::OnBoardClick(UINT, CPoint point) {
  // Truncating division: column 0 reaches cellWidth - 1 pixels left of the board, and
  // row 0 as far below it. Players are used to clicking there.
  const int column = (point.x - originX) / cellWidth;
  const int row = (originY - point.y) / cellHeight;
  if (column < 0 || column >= columns || row < 0 || row >= rows) {
    Default();
    return;
  }

  Beep(50, 3);
  const int colour = grid[column][row];
  if (colour < 0) {
    Default();
    return;
  }

  grid[column][row] = EMPTY;
  const int removed = RemoveGroup(column, row, colour) + 1;
  clearedCount += removed;
  if (removed > 3) {
    Beep(25, 30);
    score += removed * removed;
    scoreText.Format("POINT: %d", score);
    UpdateData(FALSE);
  }

  if (clearedCount == columns * rows) {
    // The score entry stands over the emptied board; the new deal comes once it is done.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RecordScore();
    Deal();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return;
  }
  DropBlocks();
  ShiftColumns();
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}
