// Painting the board, and the icon while the dialog is minimised.
#include "game/GameDlg.h"

void CGameDlg::OnPaint() {
  if (IsIconic()) {
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, dc.GetSafeHdc(), 0);
    const int cx = GetSystemMetrics(SM_CXICON);
    const int cy = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    const int x = (rect.Width() - cx + 1) / 2;
    const int y = (rect.Height() - cy + 1) / 2;
    dc.DrawIcon(x, y, appIcon);
    return;
  }

  CPaintDC dc(this);
  CBrush* oldBrush = dc.SelectObject(brushes[0]);
  CPen* oldPen = dc.SelectObject(pens[0]);
  for (int c = 0; c < board.Columns(); ++c) {
    for (int r = 0; r < board.Rows(); ++r) {
      const int v = board.At(c, r);
      if (v < 0) continue;
      dc.SelectObject(pens[v]);
      dc.SelectObject(brushes[v]);
      // Passed bottom-up; the block covers cellWidth x cellHeight pixels above originY.
      dc.Rectangle(originX + cellWidth * c, originY - cellHeight * r, originX + cellWidth * (c + 1),
                   originY - cellHeight * (r + 1));
    }
  }
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}
