#include "platform/win32/Painting.h"

namespace platform::win32 {

GdiTools::~GdiTools() {
  for (auto& [color, pen] : pens_) DeleteObject(pen);
  for (auto& [color, brush] : brushes_) DeleteObject(brush);
}

HPEN GdiTools::Pen(COLORREF color) {
  HPEN& pen = pens_[color];
  if (!pen) pen = CreatePen(PS_SOLID, 1, color);
  return pen;
}

HBRUSH GdiTools::Brush(COLORREF color) {
  HBRUSH& brush = brushes_[color];
  if (!brush) brush = CreateSolidBrush(color);
  return brush;
}

GdiCanvas::GdiCanvas(HDC dc, GdiTools& tools) : dc_(dc), tools_(tools), saved_(SaveDC(dc)) {}

GdiCanvas::~GdiCanvas() {
  if (saved_) RestoreDC(dc_, saved_);
}

void GdiCanvas::Rectangle(int x0, int y0, int x1, int y1, COLORREF pen, COLORREF brush) {
  SelectObject(dc_, tools_.Pen(pen));
  SelectObject(dc_, tools_.Brush(brush));
  // GDI's figure covers right and bottom less one; the canvas's corners are both included.
  ::Rectangle(dc_, x0, y0, x1 + 1, y1 + 1);
}

void GdiCanvas::DrawIcon(int x, int y, HICON icon) { ::DrawIcon(dc_, x, y, icon); }

}  // namespace platform::win32

namespace platform {

HICON LoadIconResource(int id) {
  // A shared icon of the module's resources: the system keeps it, nobody destroys it.
  return LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
}

}  // namespace platform
