// The Qt canvas of one WM_PAINT (exact integer rectangles, icons) and the icons of the
// resources as QIcons.
#include "platform/qt/Painting.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPixmap>
#include <map>

#include "platform/Gdi.h"
#include "platform/qt/Window.h"

namespace platform::qt {

namespace {
QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
}  // namespace

// Both corners are inclusive: (0, 0)-(2, 2) fills 3x3 pixels with pen, then the single pixel (1,
// 1) with brush. A side spanning under 2 has no inside, so only pen shows.
void QtCanvas::Rectangle(int x0, int y0, int x1, int y1, COLORREF pen, COLORREF brush) {
  // The outline first, then the inside.
  painter_.fillRect(QRect(QPoint(x0, y0), QPoint(x1, y1)), ToQColor(pen));
  if (x1 - x0 >= 2 && y1 - y0 >= 2)
    painter_.fillRect(QRect(QPoint(x0 + 1, y0 + 1), QPoint(x1 - 1, y1 - 1)), ToQColor(brush));
}

void FillRing(QPainter& painter, const QRect& r, const QColor& color) {
  // QRect's right() is left() + width() - 1, so for left 0 and width 10 the last column filled is
  // 9, still inside r.
  painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), color);
  painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), color);
  painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), color);
  painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), color);
}

void QtCanvas::DrawIcon(int x, int y, HICON icon) {
  const int cx = GetSystemMetrics(SM_CXICON);
  const int cy = GetSystemMetrics(SM_CYICON);
  // A null icon gives an empty QIcon, whose null pixmap draws nothing.
  painter_.drawPixmap(x, y, ToQIcon(icon).pixmap(cx, cy));
}

void QtCanvas::EraseBackground() { painter_.fillRect(area_, background_); }

QIcon ToQIcon(HICON icon) {
  if (!icon) return {};
  // Keyed by handle and kept until the program ends, so a handle must go on meaning the same
  // picture.
  static std::map<HICON, QIcon> converted;
  if (auto it = converted.find(icon); it != converted.end()) return it->second;
  // Wraps the resource's bytes without copying; they need to last only through the decoding below.
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(icon->resource->bytes),
                                             static_cast<qsizetype>(icon->resource->size));
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer, "ico");
  QIcon result;
  for (int i = 0; i < reader.imageCount(); ++i) {
    if (!reader.jumpToImage(i)) break;
    const QImage image = reader.read();
    if (!image.isNull()) result.addPixmap(QPixmap::fromImage(image));
  }
  // An icon that yielded no image is stored as well, so it is not decoded again at each paint.
  return converted.emplace(icon, result).first->second;
}

}  // namespace platform::qt
