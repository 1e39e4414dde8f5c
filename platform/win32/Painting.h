// Painting with GDI: real brushes on the paint context of one WM_PAINT, at the system's dpi.
#pragma once

#include <map>

#include "platform/Backend.h"
#include "platform/Win.h"

namespace platform::win32 {

// One solid brush per colour, made when first used and deleted with the window that painted
// with it.
class GdiTools {
 public:
  GdiTools() = default;
  ~GdiTools();
  GdiTools(const GdiTools&) = delete;
  GdiTools& operator=(const GdiTools&) = delete;

  HBRUSH Brush(COLORREF color);

 private:
  std::map<COLORREF, HBRUSH> brushes_;
};

class GdiCanvas : public Canvas {
 public:
  GdiCanvas(HDC dc, GdiTools& tools);
  // Puts back what the context had selected.
  ~GdiCanvas() override;
  GdiCanvas(const GdiCanvas&) = delete;
  GdiCanvas& operator=(const GdiCanvas&) = delete;

  void Rectangle(int x0, int y0, int x1, int y1, COLORREF pen, COLORREF brush) override;
  void DrawIcon(int x, int y, HICON icon) override;
  HDC Dc() const { return dc_; }

 private:
  HDC dc_;
  GdiTools& tools_;
  int saved_;
};

}  // namespace platform::win32
