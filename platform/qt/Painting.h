// Painting on Qt: the canvas of one WM_PAINT, and the exact lines that controls draw.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>

#include "platform/Backend.h"

namespace platform::qt {

// Fills the one-pixel ring just inside r (its edge pixels). Filled rather than stroked: a
// pen's line is centred on its coordinate, and at a scale factor of 2 it would spill half a
// logical pixel inwards, onto whatever the dialog painted beside a control.
void FillRing(QPainter& painter, const QRect& r, const QColor& color);

class QtCanvas : public Canvas {
 public:
  QtCanvas(QPainter& painter, QRect area, QColor background)
      : painter_(painter), area_(area), background_(background) {}

  void Rectangle(int x0, int y0, int x1, int y1, COLORREF pen, COLORREF brush) override;
  void DrawIcon(int x, int y, HICON icon) override;
  // The window's own background over the whole client area.
  void EraseBackground();

 private:
  QPainter& painter_;
  QRect area_;
  QColor background_;
};

}  // namespace platform::qt
