// The deal and one turn, a left-button press on the board: the pixels and tones of the rules
// the board value keeps.
#include "game/GameDlg.h"
#include "platform/Clock.h"
#include "platform/ToneAndMessageBox.h"

void CGameDlg::Deal() {
  if (const int size = BlockSize(level); size > 0) {
    cellWidth = cellHeight = size;
  } else if (cellWidth <= 0 || cellHeight <= 0) {
    // Another level keeps the block size it had; a first deal takes level 1's, so the
    // division below always has a block to divide by.
    cellWidth = cellHeight = BlockSize(1);
  }
  // Seeded from the seconds clock: two deals within one second give the same board.
  board.Deal(areaWidth / cellWidth, areaHeight / cellHeight,
             static_cast<unsigned>(platform::CurrentTime()));
}

void CGameDlg::OnBoardClick(UINT, CPoint point) {
  // Truncating division: column 0 reaches cellWidth - 1 pixels left of the board, and
  // row 0 as far below it. Players are used to clicking there.
  const int column = (point.x - originX) / cellWidth;
  const int row = (originY - point.y) / cellHeight;
  if (column < 0 || column >= board.Columns() || row < 0 || row >= board.Rows()) {
    Default();
    return;
  }

  Beep(50, 3);
  const int removed = board.Remove(column, row);
  if (removed == 0) {
    Default();
    return;
  }
  if (removed >= Board::kScoringGroup) {
    Beep(25, 30);
    scoreText.Format("POINT: %d", board.Score());
    UpdateData(FALSE);
  }

  if (board.Cleared()) {
    // The score entry stands over the emptied board; the new deal comes once it is done.
    Repaint();
    RecordScore();
    Deal();
    Repaint();
    return;
  }
  board.Settle();
  Repaint();
}
