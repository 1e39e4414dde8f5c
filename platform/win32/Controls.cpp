// The controls of a dialog template as the window system's own classes, one entry of the
// table per item class. The dialog manager builds every control itself; an entry says which
// predefined class it is and which styles of it the layer serves.
#include "platform/win32/Text.h"
#include "platform/win32/Window.h"

namespace platform::win32 {
namespace {

bool ButtonStyle(std::uint32_t style) {
  switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
    case BS_GROUPBOX:
      return true;
    default:
      return false;
  }
}

bool StaticStyle(std::uint32_t style) { return (style & SS_TYPEMASK) == SS_LEFT; }

struct ClassEntry {
  ControlClass control;
  bool (*serves)(std::uint32_t style);
};

// Every item class this back end can build; a template naming another stops its dialog.
constexpr ClassEntry kClasses[] = {
    {{ItemClass::Button, 0x0080}, &ButtonStyle},
    {{ItemClass::Static, 0x0082}, &StaticStyle},
};

}  // namespace

const ControlClass* FindControlClass(const DialogItem& item) {
  for (const ClassEntry& entry : kClasses) {
    if (entry.control.cls == item.cls) return entry.serves(item.style) ? &entry.control : nullptr;
  }
  return nullptr;
}

// Controls whose text the user can change are read from the window all the same.
CString ControlWindow::GetText() const {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd_)) + 1, L'\0');
  const int n = GetWindowTextW(hwnd_, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  return Narrow(text);
}

void ControlWindow::SetText(const CString& text) { SetWindowTextW(hwnd_, Wide(text).c_str()); }

void ControlWindow::Repaint(bool now) {
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | (now ? RDW_UPDATENOW : 0));
}

CRect ControlWindow::WindowRect() const {
  RECT r{};
  GetWindowRect(hwnd_, &r);
  return {r.left, r.top, r.right, r.bottom};
}

CRect ControlWindow::ClientRect() const {
  RECT r{};
  GetClientRect(hwnd_, &r);
  return {r.left, r.top, r.right, r.bottom};
}

}  // namespace platform::win32
