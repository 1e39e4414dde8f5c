// The controls of a dialog template as the window system's own classes, one entry of the
// table per item class. The dialog manager builds every control itself; an entry says which
// class it is and which styles of it the layer serves.
#include "platform/win32/Scale.h"
#include "platform/win32/Text.h"
#include "platform/win32/Window.h"

namespace platform::win32 {
namespace {

bool ButtonStyle(std::uint32_t style) {
  switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
    case BS_GROUPBOX:
    case BS_AUTORADIOBUTTON:
      return true;
    default:
      return false;
  }
}

bool StaticStyle(std::uint32_t style) {
  const std::uint32_t type = style & SS_TYPEMASK;
  return type == SS_LEFT || type == SS_ICON;
}

// A multi-line box, or the single-line box that scrolls its text sideways.
bool EditStyle(std::uint32_t style) {
  return (style & ES_MULTILINE) || (style & 0xFFFFU) == ES_AUTOHSCROLL;
}

// Only the report view.
bool ListViewStyle(std::uint32_t style) { return (style & LVS_TYPEMASK) == LVS_REPORT; }

struct ClassEntry {
  ControlClass control;
  bool (*serves)(std::uint32_t style);
};

// Every item class this back end can build; a template naming another stops its dialog.
constexpr ClassEntry kClasses[] = {
    {{ItemClass::Button, 0x0080, nullptr}, &ButtonStyle},
    {{ItemClass::Edit, 0x0081, nullptr}, &EditStyle},
    {{ItemClass::Static, 0x0082, nullptr}, &StaticStyle},
    {{ItemClass::ListView, 0, WC_LISTVIEWW}, &ListViewStyle},
};

}  // namespace

const ControlClass* FindControlClass(const DialogItem& item) {
  for (const ClassEntry& entry : kClasses) {
    if (entry.control.cls == item.cls) return entry.serves(item.style) ? &entry.control : nullptr;
  }
  return nullptr;
}

namespace {

bool MultiLineWithoutBar(const DialogItem& item) {
  return item.cls == ItemClass::Edit && (item.style & ES_MULTILINE) && !(item.style & WS_VSCROLL);
}

}  // namespace

std::uint32_t CreationStyle(const DialogItem& item) {
  // Made with the bar, the control keeps its range and position up to date; ShowScrollBar
  // alone would give a bar that the control never moves.
  return MultiLineWithoutBar(item) ? item.style | WS_VSCROLL : item.style;
}

ControlWindow::ControlWindow(HWND hwnd, const DialogItem& item)
    : hwnd_(hwnd),
      cls_(item.cls),
      barWhenNeeded_(MultiLineWithoutBar(item)),
      edit_(hwnd),
      list_(hwnd) {
  FitScrollBar(L"");
}

void ControlWindow::FitScrollBar(const std::wstring& text) {
  if (!barWhenNeeded_) return;
  // Measured without the bar, at the box's full width: the control rewraps its lines as the
  // bar goes, and its scroll range then counts them against the lines in view. The empty
  // line after a final line break holds nothing to read.
  ShowScrollBar(hwnd_, SB_VERT, FALSE);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE;
  GetScrollInfo(hwnd_, SB_VERT, &info);
  const bool emptyLast = !text.empty() && text.back() == L'\n';
  const int lines = info.nMax - info.nMin + 1 - (emptyLast ? 1 : 0);
  if (lines > static_cast<int>(info.nPage)) ShowScrollBar(hwnd_, SB_VERT, TRUE);
}

// Controls whose text the user can change are read from the window all the same.
CString ControlWindow::GetText() const {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd_)) + 1, L'\0');
  const int n = GetWindowTextW(hwnd_, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  return Narrow(text);
}

void ControlWindow::SetText(const CString& text) {
  const std::wstring wide = Wide(text);
  SetWindowTextW(hwnd_, wide.c_str());
  FitScrollBar(wide);
}

int ControlWindow::GetCheck() const {
  return cls_ == ItemClass::Button && SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

// BM_SETCHECK notifies nothing, as the front expects.
void ControlWindow::SetCheck(int check) {
  if (cls_ == ItemClass::Button)
    SendMessageW(hwnd_, BM_SETCHECK, check ? BST_CHECKED : BST_UNCHECKED, 0);
}

void ControlWindow::Repaint(bool now) {
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | (now ? RDW_UPDATENOW : 0));
}

CRect ControlWindow::WindowRect() const { return LogicalWindowRect(hwnd_); }

CRect ControlWindow::ClientRect() const { return LogicalClientRect(hwnd_); }

bool ControlWindow::Enable(bool enable) { return EnableWindow(hwnd_, enable ? TRUE : FALSE) != 0; }

void ControlWindow::Focus() { SetFocus(hwnd_); }

ReportList* ControlWindow::AsReportList() { return cls_ == ItemClass::ListView ? &list_ : nullptr; }

EditBox* ControlWindow::AsEditBox() { return cls_ == ItemClass::Edit ? &edit_ : nullptr; }

}  // namespace platform::win32
