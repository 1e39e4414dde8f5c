// Pens, brushes and the paint context over the back end's canvas of one WM_PAINT.
#include "platform/Gdi.h"

#include <algorithm>

#include "platform/Backend.h"
#include "platform/Wnd.h"

namespace {

// The tools a fresh paint context holds, as on Windows: a black pen and a white brush.
CPen& StockPen() {
  static CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  return pen;
}
CBrush& StockBrush() {
  static CBrush brush(RGB(255, 255, 255));
  return brush;
}

}  // namespace

CDC::CDC() : pen_(&StockPen()), brush_(&StockBrush()) {}
CDC::~CDC() = default;

CPen* CDC::SelectObject(CPen* pen) {
  CPen* previous = pen_;
  pen_ = pen;
  return previous;
}

CBrush* CDC::SelectObject(CBrush* brush) {
  CBrush* previous = brush_;
  brush_ = brush;
  return previous;
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
  if (!canvas_) return FALSE;
  const int x0 = std::min(left, right);
  // The larger edge is exclusive, while the canvas is given the last pixel itself: left 10 and
  // right 0 become x0 = 0 and x1 = 9. Equal edges leave nothing to draw.
  const int x1 = std::max(left, right) - 1;
  const int y0 = std::min(top, bottom);
  const int y1 = std::max(top, bottom) - 1;
  if (x1 < x0 || y1 < y0) return TRUE;
  canvas_->Rectangle(x0, y0, x1, y1, pen_->Color(), brush_->Color());
  return TRUE;
}

BOOL CDC::DrawIcon(int x, int y, HICON icon) {
  if (!canvas_ || !icon) return FALSE;
  canvas_->DrawIcon(x, y, icon);
  return TRUE;
}

CPaintDC::CPaintDC(CWnd* wnd) {
  if (wnd && wnd->Native()) canvas_ = wnd->Native()->PaintCanvas();
}

CPaintDC::~CPaintDC() = default;

HICON LoadIcon(UINT id) { return platform::LoadIconResource(static_cast<int>(id)); }
