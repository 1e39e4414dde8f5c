// Painting on Qt: the canvas of one WM_PAINT.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>

#include "platform/Backend.h"

namespace platform::qt {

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
