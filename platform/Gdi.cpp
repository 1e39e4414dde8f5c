#include "platform/Gdi.h"

#include <QPainter>
#include <algorithm>

#include "platform/Window.h"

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

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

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
  if (!painter_) return FALSE;
  const int x0 = std::min(left, right);
  const int x1 = std::max(left, right) - 1;
  const int y0 = std::min(top, bottom);
  const int y1 = std::max(top, bottom) - 1;
  if (x1 < x0 || y1 < y0) return TRUE;
  QPainter& p = *painter_->painter;
  // Filled pixel by pixel, without antialiasing: the outline first, then the inside.
  p.fillRect(QRect(QPoint(x0, y0), QPoint(x1, y1)), ToQColor(pen_->Color()));
  if (x1 - x0 >= 2 && y1 - y0 >= 2) {
    p.fillRect(QRect(QPoint(x0 + 1, y0 + 1), QPoint(x1 - 1, y1 - 1)), ToQColor(brush_->Color()));
  }
  return TRUE;
}

BOOL CDC::DrawIcon(int x, int y, HICON icon) {
  if (!painter_ || !icon) return FALSE;
  const int cx = GetSystemMetrics(SM_CXICON);
  const int cy = GetSystemMetrics(SM_CYICON);
  painter_->painter->drawPixmap(x, y, icon->Get().pixmap(cx, cy));
  return TRUE;
}

CPaintDC::CPaintDC(CWnd* wnd) {
  if (wnd && wnd->Window()) painter_ = wnd->Window()->painting;
}

CPaintDC::~CPaintDC() = default;

HICON LoadIcon(UINT id) {
  static const platform::Icon appIcon{128};
  return id == 128 ? &appIcon : nullptr;
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXICON:
    case SM_CYICON:
      return 32;
    default:
      return 0;
  }
}
