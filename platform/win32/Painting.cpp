// The GDI canvas of one WM_PAINT, rectangles scaled edge by edge to the device, and the
// program's icon resources.
#include "platform/win32/Painting.h"

#include "platform/win32/Scale.h"

namespace platform::win32 {

GdiTools::~GdiTools() {
  for (auto& [color, brush] : brushes_) DeleteObject(brush);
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

// The logical pixels from (x0, y0) to (x1, y1) are the device pixels from the device
// coordinate of x0 to that of x1 + 1; the outline is one logical pixel thick.
void GdiCanvas::Rectangle(int x0, int y0, int x1, int y1, COLORREF pen, COLORREF brush) {
  RECT outer{DeviceCoordinate(x0), DeviceCoordinate(y0), DeviceCoordinate(x1 + 1),
             DeviceCoordinate(y1 + 1)};
  FillRect(dc_, &outer, tools_.Brush(pen));
  const int line = DeviceLineWidth();
  RECT inner{outer.left + line, outer.top + line, outer.right - line, outer.bottom - line};
  if (inner.left < inner.right && inner.top < inner.bottom)
    FillRect(dc_, &inner, tools_.Brush(brush));
}

void GdiCanvas::DrawIcon(int x, int y, HICON icon) {
  ::DrawIcon(dc_, DeviceCoordinate(x), DeviceCoordinate(y), icon);
}

}  // namespace platform::win32

namespace platform {

HICON LoadIconResource(int id) {
  // A shared icon of the module's resources: the system keeps it, nobody destroys it.
  return LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
}

}  // namespace platform
