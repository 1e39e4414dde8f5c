// Logical and device pixels. The game and the front work in the pixels of a 96-dpi screen at
// every dpi; the back end converts at its edge (painting, mouse points, window and client
// rectangles, the dialogs' layout), so the board keeps its columns and rows on a scaled
// screen and each block covers whole device pixels.
//
// A logical coordinate x is device pixel round(x * dpi / 96), halves up. Every edge goes
// through the same function, so blocks that share an edge share it on the device too and
// tile without gaps; at 144 dpi a 25-pixel block is 37 or 38 device pixels wide, by where it
// starts.
#pragma once

#include <vector>

#include "platform/Win.h"
#include "platform/Wnd.h"

namespace platform {
struct DialogTemplate;
}

namespace platform::win32 {

// The system's dots per inch, read once: what this process's windows are drawn at.
int Dpi();
// The device coordinate of a logical one, and the logical pixel that covers a device one.
// DeviceCoordinate(LogicalCoordinate(d)) <= d < DeviceCoordinate(LogicalCoordinate(d) + 1).
int DeviceCoordinate(int logical, int dpi = Dpi());
int LogicalCoordinate(int device, int dpi = Dpi());
// Lines as thick as one logical pixel.
inline int DeviceLineWidth() { return DeviceCoordinate(1); }

// A dialog's client area and a control's window, in logical pixels relative to the client
// area.
CRect LogicalClientRect(HWND hwnd);
// A window in logical screen coordinates. A dialog's frame is the frame it has at 96 dpi, and
// its controls lie at their logical places in its client area, so differences of these
// rectangles are the same at every dpi.
CRect LogicalWindowRect(HWND hwnd);

// The template's client size and the items' rectangles in logical pixels: the dialog units of
// a 96-dpi screen, as the dialog manager turns them into pixels there.
struct TemplateLayout {
  CRect client;
  std::vector<CRect> items;  // in template order
};
TemplateLayout LayOut(const DialogTemplate& t);
// Puts the dialog and its controls at their logical places in device pixels; nothing to do
// at 96 dpi, where the dialog manager placed them so itself.
void ScaleDialog(HWND dialog, const DialogTemplate& t);

}  // namespace platform::win32
