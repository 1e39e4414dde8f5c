// The contract suite over the Win32 back end under Wine (or on Windows): each step runs from
// a timer of the dialog's modal loop, which comes only once the posted input before it has
// been handled; the inputs are posted as the system queues the player's (mouse messages at a
// point of 96 dpi, keys to the focus, the close box's system command); the pixels are read
// off the client area. The menu bar's inputs are real clicks (SendInput) on the bar and on
// the popup, whose steps run from the timers that the system's menu loop dispatches too.
#include "platform/win32/TestHooks.h"
#include "tests/conformance/Harness.h"
#include "tests/win32/Support.h"

namespace harness {

namespace {

CDialog* running = nullptr;
const std::vector<std::function<void()>>* steps = nullptr;
std::size_t next = 0;
UINT_PTR timer = 0;
// The rest of an input that waits for the window system (an open popup): called on each
// timer until it returns true.
std::function<bool()> follow;

void CALLBACK Step(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  timer = 0;
  if (!running || !running->Native()) return;
  if (follow) {
    if (follow()) follow = nullptr;
    timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &Step);
    return;
  }
  // A script that failed half-way leaves the dialog open: end it, or the test would hang.
  if (next == steps->size()) {
    running->EndDialog(-2);
    return;
  }
  (*steps)[next++]();
  timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &Step);
}

LPARAM At(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// A left click at the middle of r (screen pixels), through the system's input queue.
void ClickOn(const RECT& r) {
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  INPUT click[2] = {};
  click[0].type = click[1].type = INPUT_MOUSE;
  click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  EXPECT_EQ(SendInput(2, click, sizeof click[0]), 2u);
}

// Once the popup of the bar is open (the menu's loop runs): closes it, or clicks item.
std::function<bool()> OnceOpen(HWND hwnd, int popup, UINT item, bool choose) {
  return [hwnd, popup, item, choose, start = GetTickCount()] {
    if (!IsWindowVisible(FindWindowW(L"#32768", nullptr))) {
      if (GetTickCount() - start < 5000) return false;
      ADD_FAILURE() << "popup " << popup << " did not open";
      return true;
    }
    if (!choose) {
      EndMenu();
      return true;
    }
    HMENU menu = GetSubMenu(GetMenu(hwnd), popup);
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      RECT r{};
      if (GetMenuItemID(menu, i) == item && GetMenuItemRect(hwnd, menu, static_cast<UINT>(i), &r)) {
        ClickOn(r);
        return true;
      }
    }
    ADD_FAILURE() << "no item " << item << " in popup " << popup;
    EndMenu();
    return true;
  };
}

}  // namespace

INT_PTR Run(CDialog& dlg, const std::vector<std::function<void()>>& script) {
  running = &dlg;
  steps = &script;
  next = 0;
  follow = nullptr;
  timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &Step);
  const INT_PTR result = dlg.DoModal();
  if (timer) KillTimer(nullptr, timer);
  timer = 0;
  follow = nullptr;
  running = nullptr;
  steps = nullptr;
  return result;
}

bool Deliver(CDialog& dlg, Input input, const Where& where) {
  HWND hwnd = platform::HwndOf(dlg);
  HWND focus = platform::HwndOf(*dlg.GetDlgItem(where.focus));
  const LPARAM point = At(where.point.x, where.point.y);
  switch (input) {
    case Input::Press:
      PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, point);
      PostMessageW(hwnd, WM_LBUTTONUP, 0, point);
      return true;
    case Input::QuickSecondPress:
      // As the system queues a double click for a window class with CS_DBLCLKS.
      PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, point);
      PostMessageW(hwnd, WM_LBUTTONUP, 0, point);
      PostMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
      PostMessageW(hwnd, WM_LBUTTONUP, 0, point);
      return true;
    case Input::Enter:
      win32test::PostKey(focus, VK_RETURN);
      return true;
    case Input::Esc:
      win32test::PostKey(focus, VK_ESCAPE);
      return true;
    case Input::CloseBox:
      PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
    case Input::RadioClick:
    case Input::ButtonClick: {
      HWND button = platform::HwndOf(
          *dlg.GetDlgItem(input == Input::RadioClick ? where.radio : where.button));
      PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, At(4, 4));
      PostMessageW(button, WM_LBUTTONUP, 0, At(4, 4));
      return true;
    }
    case Input::MenuItem:
    case Input::PopupOpening: {
      RECT title{};
      EXPECT_TRUE(GetMenuItemRect(hwnd, GetMenu(hwnd), static_cast<UINT>(where.popup), &title));
      SetForegroundWindow(hwnd);
      ClickOn(title);
      follow = OnceOpen(hwnd, where.popup, where.item, input == Input::MenuItem);
      return true;
    }
  }
  return false;
}

std::function<bool()> WindowGoneLater(CDialog& dlg) {
  return [hwnd = platform::HwndOf(dlg)] { return !IsWindow(hwnd); };
}

const bool kRadioButtonsCheckThemselves = true;

Pixels Repainted(CDialog& dlg) {
  HWND hwnd = platform::HwndOf(dlg);
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  const win32test::Shot shot = win32test::Capture(hwnd);
  return [shot](int x, int y) -> std::optional<COLORREF> { return shot.at(x, y); };
}

std::string Folder() {
  static const win32test::TempFolder folder(L"quellmar-conformance");
  std::string path = win32test::Utf8(folder.path());
  for (char& c : path) c = c == '\\' ? '/' : c;
  return path;
}

}  // namespace harness
