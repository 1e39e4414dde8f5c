// The Win32 dialog window: the dialog and window procedures that turn the system's messages
// into the messages of platform/Backend.h, the menu bar, painting and the default handling.
#include "platform/win32/Window.h"

#include <cstdio>
#include <optional>

#include "platform/win32/Scale.h"
#include "platform/win32/TestHooks.h"
#include "platform/win32/Text.h"

namespace platform::win32 {
namespace {

std::vector<DialogWindow*> running;  // innermost last

HWND HwndOf(CWnd* wnd) {
  auto* dialog = wnd ? dynamic_cast<DialogWindow*>(wnd->Native()) : nullptr;
  return dialog ? dialog->Hwnd() : nullptr;
}

BOOL CALLBACK EndMessageBox(HWND hwnd, LPARAM result) {
  wchar_t name[16] = {};
  GetClassNameW(hwnd, name, 16);
  bool ours = false;
  for (DialogWindow* d : running) ours = ours || d->Hwnd() == hwnd;
  if (!ours && std::wstring_view(name) == L"#32770") EndDialog(hwnd, result);
  return TRUE;
}

// The mouse messages whose point lies in the client area: moves, and presses, releases and
// double clicks of the three buttons.
bool IsClientMouseMessage(UINT message) {
  return message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK;
}

// What the dialog procedure learns of its dialog when the window system creates it.
struct Creation {
  DialogWindow* window;
};

}  // namespace

DialogWindow::DialogWindow(CDialog& dialog, const DialogTemplate& t, HWND owner)
    : wnd_(dialog), t_(t), owner_(owner) {}

DialogWindow::~DialogWindow() = default;

INT_PTR DialogWindow::Run() {
  if (t_.menu && !FindMenuTemplate(t_.menu)) {
    std::fprintf(stderr, "dialog %d: menu %d does not exist\n", t_.id, t_.menu);
    return -1;
  }
  for (const DialogItem& item : t_.items) {
    if (!FindControlClass(item)) {
      ReportUnbuildableControl(t_, item);
      return -1;
    }
  }
  const std::vector<WORD> dialogTemplate = BuildTemplate(t_);
  Creation creation{this};
  running.push_back(this);
  const INT_PTR result = DialogBoxIndirectParamW(
      GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(dialogTemplate.data()), owner_,
      &DialogProc, reinterpret_cast<LPARAM>(&creation));
  running.pop_back();
  // A window that was made and could not be destroyed normally is let go all the same.
  if (hwnd_) Destroyed();
  return result;
}

INT_PTR CALLBACK DialogWindow::DialogProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
  // Everything but the start goes through WindowProc, which the system's dialog procedure
  // calls this from only for what the front left to it: nothing more to do here.
  if (message != WM_INITDIALOG) return FALSE;
  return reinterpret_cast<Creation*>(lParam)->window->Initialise(hwnd);
}

BOOL DialogWindow::Initialise(HWND hwnd) {
  hwnd_ = hwnd;
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  classProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc)));
  for (const DialogItem& item : t_.items) {
    HWND control = GetDlgItem(hwnd_, item.id);
    if (item.id == -1 || !control) continue;
    if (item.cls == ItemClass::Edit && !(item.style & ES_MULTILINE)) MakeByteLimited(control);
    auto native = std::make_unique<ControlWindow>(control, item);
    auto child = std::make_unique<CWnd>(&wnd_);
    WindowLink::Attach(*child, native.get());
    items_[item.id] = std::move(child);
    controls_.push_back(std::move(native));
  }
  ScaleDialog(hwnd_, t_);
  if (!SetMenuBar()) {
    EndDialog(hwnd_, -1);
    return FALSE;
  }
  SeedSystemMenu();
  WindowLink::Attach(wnd_, this);

  RECT before{};
  GetWindowRect(hwnd_, &before);
  const BOOL focus = WindowLink::InitDialog(wnd_);
  if (WindowLink::Abandoned()) {
    EndDialog(hwnd_, IDABORT);
    return FALSE;
  }
  SyncSystemMenu();
  // As the framework does it: a dialog that its initialisation did not move is centred.
  RECT after{};
  GetWindowRect(hwnd_, &after);
  if (EqualRect(&before, &after)) CentreOnOwnerOrScreen();
  // TRUE lets the system give the focus to the first control that takes it.
  return focus;
}

LRESULT CALLBACK DialogWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<DialogWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return self->Handle(message, wParam, lParam);
}

LRESULT DialogWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCDESTROY) {
    const WNDPROC proc = classProc_;
    HWND hwnd = hwnd_;
    Destroyed();
    return CallWindowProcW(proc, hwnd, message, wParam, lParam);
  }
  // Until the front has the window (while the menu bar is set) and once the run is abandoned,
  // the game hears nothing; the system's dialog procedure alone handles the window.
  if (wnd_.Native() != this || WindowLink::Abandoned())
    return CallWindowProcW(classProc_, hwnd_, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      Paint(nullptr);
      return 0;
    case WM_GETOBJECT:
      if (static_cast<DWORD>(lParam) == static_cast<DWORD>(OBJID_CLIENT))
        return ClientObject(hwnd_, wParam);
      return CallWindowProcW(classProc_, hwnd_, message, wParam, lParam);
    case WM_PRINTCLIENT:
      // A themed control asks for what lies behind it: the board shows through the edge of
      // the group box that frames it, as it does where no theme draws one.
      Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_INITMENU: {
      const LRESULT result = WindowLink::Send(wnd_, message, wParam, lParam);
      SyncSystemMenu();
      return result;
    }
    case WM_INITMENUPOPUP:
      return InitMenuPopup(wParam, lParam);
    default:
      if (IsClientMouseMessage(message)) return Mouse(message, wParam, lParam);
      return WindowLink::Send(wnd_, message, wParam, lParam);
  }
}

// The dialog class makes the second press of a quick double click a double-click message; for
// the front every press is a press. The point goes over in logical pixels, and the system's
// default handling gets the device point back.
LRESULT DialogWindow::Mouse(UINT message, WPARAM wParam, LPARAM lParam) {
  UINT front = message;
  if (message == WM_LBUTTONDBLCLK) front = WM_LBUTTONDOWN;
  if (message == WM_RBUTTONDBLCLK) front = WM_RBUTTONDOWN;
  if (message == WM_MBUTTONDBLCLK) front = WM_MBUTTONDOWN;
  const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
  const LPARAM logical =
      MAKELPARAM(static_cast<WORD>(LogicalCoordinate(x)), static_cast<WORD>(LogicalCoordinate(y)));
  const std::optional<LPARAM> outer = deviceMouse_;
  deviceMouse_ = lParam;
  const LRESULT result = WindowLink::Send(wnd_, front, wParam, logical);
  deviceMouse_ = outer;
  return result;
}

// The menu bar lies outside the client area: the window grows by it, and the client area
// keeps the size that the template gives it.
bool DialogWindow::SetMenuBar() {
  if (!t_.menu) return true;
  menu_ = std::make_unique<CMenu>();
  if (!menu_->LoadMenu(static_cast<UINT>(t_.menu))) return false;
  menuBar_ = std::make_unique<MenuBar>(*menu_);
  RECT client{};
  GetClientRect(hwnd_, &client);
  if (!SetMenu(hwnd_, menuBar_->Handle())) return false;
  // Twice at most: a bar too long for the window takes a second line once it is narrower.
  for (int attempt = 0; attempt < 2; ++attempt) {
    RECT now{}, window{};
    GetClientRect(hwnd_, &now);
    if (now.bottom == client.bottom && now.right == client.right) break;
    GetWindowRect(hwnd_, &window);
    SetWindowPos(hwnd_, nullptr, 0, 0, window.right - window.left + client.right - now.right,
                 window.bottom - window.top + client.bottom - now.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return true;
}

// The front's update walk works on its own menus: the popup that is about to open is handed
// over as its model, and what the walk set there is put on the real popup before it shows.
LRESULT DialogWindow::InitMenuPopup(WPARAM wParam, LPARAM lParam) {
  HMENU popup = reinterpret_cast<HMENU>(wParam);
  const bool systemMenu = HIWORD(lParam) != 0;
  CMenu* model = systemMenu ? systemMenu_.get() : menuBar_ ? menuBar_->ModelOf(popup) : nullptr;
  if (!model) return CallWindowProcW(classProc_, hwnd_, WM_INITMENUPOPUP, wParam, lParam);
  openingPopup_ = popup;
  const LRESULT result =
      WindowLink::Send(wnd_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(model), lParam);
  openingPopup_ = nullptr;
  if (!hwnd_) return result;
  if (systemMenu) {
    SyncSystemMenu();
  } else {
    menuBar_->Sync(popup);
  }
  return result;
}

void DialogWindow::Paint(HDC into) {
  PAINTSTRUCT ps;
  HDC dc = into ? into : BeginPaint(hwnd_, &ps);
  {
    GdiCanvas canvas(dc, tools_);
    canvas_ = &canvas;
    WindowLink::Send(wnd_, WM_PAINT);
    canvas_ = nullptr;
  }
  if (!into) EndPaint(hwnd_, &ps);
}

LRESULT DialogWindow::DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!hwnd_) return 0;
  switch (message) {
    case WM_PAINT:
      // Painting has begun already; ending it is all that is left.
      if (canvas_) return 0;
      break;
    case WM_ICONERASEBKGND:
      // The front's paint context stands for the real one of the paint in progress.
      if (canvas_) wParam = reinterpret_cast<WPARAM>(canvas_->Dc());
      break;
    case WM_INITMENUPOPUP:
      // The front passes its model on; the system knows the real popup.
      if (openingPopup_) wParam = reinterpret_cast<WPARAM>(openingPopup_);
      break;
    default:
      if (IsClientMouseMessage(message) && deviceMouse_) lParam = *deviceMouse_;
      break;
  }
  return CallWindowProcW(classProc_, hwnd_, message, wParam, lParam);
}

void DialogWindow::Destroyed() {
  SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(classProc_));
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  hwnd_ = nullptr;
  for (auto& [id, item] : items_) WindowLink::Destroyed(*item);
  items_.clear();
  controls_.clear();
  // The bar went with the window.
  menuBar_.reset();
  WindowLink::Destroyed(wnd_);
}

void DialogWindow::CentreOnOwnerOrScreen() {
  RECT own{};
  GetWindowRect(hwnd_, &own);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(owner_ ? owner_ : hwnd_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT work = monitor.rcWork;
  RECT area = work;
  if (owner_ && IsWindowVisible(owner_) && !::IsIconic(owner_)) GetWindowRect(owner_, &area);
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  int x = (area.left + area.right) / 2 - width / 2;
  int y = (area.top + area.bottom) / 2 - height / 2;
  // Kept on the screen's work area, as far as it fits.
  if (x + width > work.right) x = work.right - width;
  if (x < work.left) x = work.left;
  if (y + height > work.bottom) y = work.bottom - height;
  if (y < work.top) y = work.top;
  SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void DialogWindow::SeedSystemMenu() {
  HMENU menu = GetSystemMenu(hwnd_, FALSE);
  if (!menu) return;
  systemMenu_ = std::make_unique<CMenu>();
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    wchar_t text[256] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = 255;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
    if (info.fType & MFT_SEPARATOR) {
      systemMenu_->AppendMenu(MF_SEPARATOR);
    } else {
      systemMenu_->AppendMenu(MF_STRING, info.wID, Narrow(text).c_str());
    }
  }
  systemMenuShown_ = systemMenu_->Items().size();
}

void DialogWindow::SyncSystemMenu() {
  HMENU menu = systemMenu_ && hwnd_ ? GetSystemMenu(hwnd_, FALSE) : nullptr;
  if (!menu) return;
  const std::vector<CMenu::Item>& items = systemMenu_->Items();
  for (; systemMenuShown_ < items.size(); ++systemMenuShown_) {
    const CMenu::Item& item = items[systemMenuShown_];
    if (item.flags & MF_SEPARATOR) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(menu, MF_STRING, item.id, Wide(item.text).c_str());
    }
  }
}

CString DialogWindow::GetText() const {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd_)) + 1, L'\0');
  const int n = GetWindowTextW(hwnd_, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  return Narrow(text);
}

void DialogWindow::SetText(const CString& text) { SetWindowTextW(hwnd_, Wide(text).c_str()); }

void DialogWindow::Repaint(bool now) {
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | (now ? RDW_UPDATENOW : 0));
  // What the client area shows has changed, and with it what a screen reader says of it.
  NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, hwnd_, OBJID_CLIENT, CHILDID_SELF);
}

CRect DialogWindow::WindowRect() const { return LogicalWindowRect(hwnd_); }

CRect DialogWindow::ClientRect() const { return LogicalClientRect(hwnd_); }

bool DialogWindow::IsIconic() const { return ::IsIconic(hwnd_) != FALSE; }

void DialogWindow::SetIcon(HICON icon, bool big) {
  SendMessageW(hwnd_, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

CWnd* DialogWindow::Item(int id) const {
  auto it = items_.find(id);
  return it == items_.end() ? nullptr : it->second.get();
}

bool DialogWindow::Enable(bool enable) { return EnableWindow(hwnd_, enable ? TRUE : FALSE) != 0; }

void DialogWindow::Focus() { SetFocus(hwnd_); }

void DialogWindow::End(int result) {
  if (hwnd_) EndDialog(hwnd_, result);
}

CWnd* DialogWindow::WndOf(HWND hwnd) {
  for (DialogWindow* d : running) {
    if (d->hwnd_ == hwnd) return &d->wnd_;
  }
  return nullptr;
}

void DialogWindow::EndAll(int result) {
  // A message box is a dialog of the system's on this thread; it ends as any dialog does.
  EnumThreadWindows(GetCurrentThreadId(), &EndMessageBox, result);
  for (auto it = running.rbegin(); it != running.rend(); ++it) (*it)->End(result);
}

}  // namespace platform::win32

namespace platform {

HWND HwndOf(const CWnd& wnd) {
  if (auto* d = dynamic_cast<win32::DialogWindow*>(wnd.Native())) return d->Hwnd();
  if (auto* c = dynamic_cast<win32::ControlWindow*>(wnd.Native())) return c->Hwnd();
  return nullptr;
}

INT_PTR RunModalDialog(CDialog& dialog, const DialogTemplate& t, CWnd* owner) {
  // The list view's class, before the first dialog that may hold one.
  static const bool registered = [] {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES;
    return InitCommonControlsEx(&controls) != FALSE;
  }();
  (void)registered;
  if (win32::running.empty()) WindowLink::StartOver();
  if (WindowLink::Abandoned()) return -1;
  win32::DialogWindow window(dialog, t, win32::HwndOf(owner));
  return window.Run();
}

void AbandonAllDialogs() { win32::DialogWindow::EndAll(IDABORT); }

}  // namespace platform
