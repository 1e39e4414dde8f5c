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

  void Fill(int x0, int y0, int x1, int y1, COLORREF color) override;
  void DrawIcon(int x, int y, HICON icon) override;
  void EraseBackground() override;

 private:
  QPainter& painter_;
  QRect area_;
  QColor background_;
};

}  // namespace platform::qt
