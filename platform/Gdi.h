// Pens, brushes and the paint context: the few drawing tools the board needs.
#pragma once

#include "platform/Resources.h"
#include "platform/Win.h"

class CWnd;

namespace platform {
class Canvas;
struct Icon;
}  // namespace platform

#ifndef _WIN32
#define PS_SOLID 0
#endif

// The canvas draws every outline solid and one pixel wide: style and width are taken in the
// framework's shape only.
class CPen {
 public:
  CPen(int /*style*/, int /*width*/, COLORREF color) : color_(color) {}
  COLORREF Color() const { return color_; }

 private:
  COLORREF color_;
};

class CBrush {
 public:
  explicit CBrush(COLORREF color) : color_(color) {}
  COLORREF Color() const { return color_; }

 private:
  COLORREF color_;
};

class CDC {
 public:
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // Each returns the tool it replaces.
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  // Fills the pixels from the smaller to the larger coordinate less one on both axes: a
  // one-pixel outline in the pen's colour and the brush inside it.
  BOOL Rectangle(int left, int top, int right, int bottom);
  BOOL DrawIcon(int x, int y, HICON icon);
  WPARAM GetSafeHdc() const { return reinterpret_cast<WPARAM>(this); }

 protected:
  CDC();
  ~CDC();
  platform::Canvas* canvas_ = nullptr;  // null outside a paint cycle: drawing does nothing

 private:
  CPen* pen_;
  CBrush* brush_;
};

// The paint context of one WM_PAINT: it draws on the window being painted.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC();
};

// The icon resource with that id of the program's own module, or null.
HICON LoadIcon(UINT id);

#ifndef _WIN32
namespace platform {
// An icon as the layer hands it to a back end: its resource id and the .ico bytes.
struct Icon {
  int id;
  const IconResource* resource;
};
}  // namespace platform
#endif
