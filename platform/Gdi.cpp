#include "platform/Gdi.h"

#include <algorithm>
#include <map>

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
  const int x1 = std::max(left, right) - 1;
  const int y0 = std::min(top, bottom);
  const int y1 = std::max(top, bottom) - 1;
  if (x1 < x0 || y1 < y0) return TRUE;
  // The outline first, then the inside.
  canvas_->Fill(x0, y0, x1, y1, pen_->Color());
  if (x1 - x0 >= 2 && y1 - y0 >= 2) canvas_->Fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, brush_->Color());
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

HICON LoadIcon(UINT id) {
  static std::map<int, platform::Icon> loaded;
  const int key = static_cast<int>(id);
  if (auto it = loaded.find(key); it != loaded.end()) return &it->second;
  const platform::IconResource* resource = platform::FindIconResource(key);
  if (!resource) return nullptr;
  return &loaded.emplace(key, platform::Icon{key, resource}).first->second;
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
