// Logical (96 dpi) and device pixels: the conversions, the frame's metrics and the layout of
// a dialog template at the system's dpi.
#include "platform/win32/Scale.h"

#include "platform/Resources.h"
#include "platform/win32/Text.h"

namespace platform::win32 {
namespace {

constexpr int kLogicalDpi = 96;

// Rounds towards minus infinity, for coordinates left of or above the screen too.
int FloorDiv(long long a, long long b) {
  long long q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return static_cast<int>(q);
}

// Windows 10's AdjustWindowRectExForDpi, where the system has it: the frame that the window's
// styles give at another dpi than the system's.
using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
AdjustForDpi AdjustWindowRectForDpi() {
  static const auto adjust = reinterpret_cast<AdjustForDpi>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
  return adjust;
}

// How far the client area lies inside the window at 96 dpi: left and top offsets, and the
// window's size less the client's.
struct Frame {
  int left, top, width, height;
};

Frame LogicalFrame(HWND hwnd) {
  RECT window{}, client{};
  GetWindowRect(hwnd, &window);
  GetClientRect(hwnd, &client);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
  const Frame device{client.left - window.left, client.top - window.top,
                     (window.right - window.left) - (client.right - client.left),
                     (window.bottom - window.top) - (client.bottom - client.top)};
  if (Dpi() == kLogicalDpi) return device;
  RECT r{0, 0, 100, 100};
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
  const BOOL menu = GetMenu(hwnd) != nullptr;
  if (AdjustForDpi adjust = AdjustWindowRectForDpi();
      adjust && adjust(&r, style, menu, exStyle, kLogicalDpi)) {
    return {-r.left, -r.top, r.right - r.left - 100, r.bottom - r.top - 100};
  }
  // Older systems: the frame as this dpi draws it, scaled back.
  return {LogicalCoordinate(device.left), LogicalCoordinate(device.top),
          LogicalCoordinate(device.width), LogicalCoordinate(device.height)};
}

// The logical screen position of the client area's top-left corner of a top-level window,
// or of a child's parent.
POINT LogicalClientOrigin(HWND hwnd) {
  if (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) {
    const CRect r = LogicalWindowRect(hwnd);
    return {r.left, r.top};
  }
  RECT window{};
  GetWindowRect(hwnd, &window);
  const Frame frame = LogicalFrame(hwnd);
  return {LogicalCoordinate(window.left) + frame.left, LogicalCoordinate(window.top) + frame.top};
}

// The dialog base units of the template's font at 96 dpi, measured as the dialog manager
// measures them: the font's height, and the average width of the Latin letters.
SIZE BaseUnits(const DialogTemplate& t) {
  SIZE units{6, 12};
  if (!(t.style & DS_SETFONT)) {
    const LONG system = GetDialogBaseUnits();
    return {LOWORD(system), HIWORD(system)};
  }
  HDC dc = GetDC(nullptr);
  HFONT font = CreateFontW(-MulDiv(t.pointSize, kLogicalDpi, 72), 0, 0, 0, t.weight,
                           t.italic ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                           PROOF_QUALITY, FF_DONTCARE, Utf8ToWide(t.face ? t.face : "").c_str());
  if (font) {
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    SIZE extent{};
    static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    if (GetTextMetricsW(dc, &metrics) && GetTextExtentPoint32W(dc, kLetters, 52, &extent)) {
      units = {(extent.cx / 26 + 1) / 2, metrics.tmHeight};
    }
    SelectObject(dc, old);
    DeleteObject(font);
  }
  ReleaseDC(nullptr, dc);
  return units;
}

}  // namespace

int Dpi() {
  static const int dpi = [] {
    HDC dc = GetDC(nullptr);
    const int value = dc ? GetDeviceCaps(dc, LOGPIXELSY) : kLogicalDpi;
    if (dc) ReleaseDC(nullptr, dc);
    return value > 0 ? value : kLogicalDpi;
  }();
  return dpi;
}

int DeviceCoordinate(int logical, int dpi) {
  return FloorDiv(static_cast<long long>(logical) * dpi + kLogicalDpi / 2, kLogicalDpi);
}

// The largest x whose device coordinate is at most d.
int LogicalCoordinate(int device, int dpi) {
  return FloorDiv(static_cast<long long>(device) * kLogicalDpi + kLogicalDpi / 2 - 1, dpi);
}

CRect LogicalClientRect(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return {0, 0, LogicalCoordinate(r.right), LogicalCoordinate(r.bottom)};
}

CRect LogicalWindowRect(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  if (Dpi() == kLogicalDpi) return {r.left, r.top, r.right, r.bottom};
  if (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) {
    HWND parent = GetParent(hwnd);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    const POINT origin = LogicalClientOrigin(parent);
    return {origin.x + LogicalCoordinate(r.left), origin.y + LogicalCoordinate(r.top),
            origin.x + LogicalCoordinate(r.right), origin.y + LogicalCoordinate(r.bottom)};
  }
  const Frame frame = LogicalFrame(hwnd);
  const CRect client = LogicalClientRect(hwnd);
  const int left = LogicalCoordinate(r.left), top = LogicalCoordinate(r.top);
  return {left, top, left + client.right + frame.width, top + client.bottom + frame.height};
}

TemplateLayout LayOut(const DialogTemplate& t) {
  const SIZE units = BaseUnits(t);
  const auto x = [&](int v) { return MulDiv(v, units.cx, 4); };
  const auto y = [&](int v) { return MulDiv(v, units.cy, 8); };
  TemplateLayout layout;
  layout.client = {0, 0, x(t.cx), y(t.cy)};
  for (const DialogItem& item : t.items) {
    const int left = x(item.x), top = y(item.y);
    layout.items.push_back({left, top, left + x(item.cx), top + y(item.cy)});
  }
  return layout;
}

void ScaleDialog(HWND dialog, const DialogTemplate& t) {
  if (Dpi() == kLogicalDpi) return;
  const TemplateLayout layout = LayOut(t);
  // The dialog manager makes the controls in template order, each after the last: the order
  // of the children, which finds the items without an id too.
  std::size_t i = 0;
  for (HWND control = GetWindow(dialog, GW_CHILD); control && i < t.items.size();
       control = GetWindow(control, GW_HWNDNEXT), ++i) {
    const CRect& r = layout.items[i];
    const int left = DeviceCoordinate(r.left), top = DeviceCoordinate(r.top);
    // An icon keeps the size of the icon it shows.
    const bool icon =
        t.items[i].cls == ItemClass::Static && (t.items[i].style & SS_TYPEMASK) == SS_ICON;
    SetWindowPos(control, nullptr, left, top, DeviceCoordinate(r.right) - left,
                 DeviceCoordinate(r.bottom) - top,
                 SWP_NOZORDER | SWP_NOACTIVATE | (icon ? SWP_NOSIZE : 0));
  }
  RECT window{}, client{};
  GetWindowRect(dialog, &window);
  GetClientRect(dialog, &client);
  SetWindowPos(dialog, nullptr, 0, 0,
               window.right - window.left - client.right + DeviceCoordinate(layout.client.right),
               window.bottom - window.top - client.bottom + DeviceCoordinate(layout.client.bottom),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace platform::win32
