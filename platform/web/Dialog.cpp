// Dialogs from their templates as elements of the page, and their modal run.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/DialogUnits.h"
#include "platform/Gdi.h"
#include "platform/web/Web.h"

namespace platform::web {
namespace {

std::map<int, DialogWindow*> running;  // by handle

// The menu bar's height, its rule below included: given to the page rather than measured
// there, since measuring it would lay the page out before its first frame.
constexpr int kMenuBarHeight = 21;

LPARAM PackPoint(int x, int y) {
  return static_cast<LPARAM>(static_cast<std::uint16_t>(x) |
                             (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16));
}

// The page's Japanese sans-serif faces, the Windows dialog fonts first where a system has
// them; sized as Windows sizes them at 96 dpi, in pixels like the dialog units. Of Debian's
// IPA faces, the proportional one stands in for MS UI Gothic, as in the desktop build.
std::string DialogFont(const DialogTemplate& t) {
  std::string font = t.weight >= 700 ? "bold " : "";
  if (t.italic) font = "italic " + font;
  font += std::to_string(MulDiv(t.pointSize, 96, 72)) + "px ";
  const bool proportional = std::string_view(t.face) == "MS UI Gothic";
  font += "\"MS UI Gothic\", \"Yu Gothic UI\", \"Meiryo UI\", ";
  font += "\"Hiragino Sans\", \"Noto Sans CJK JP\", ";
  font += proportional ? "\"IPAPGothic\", \"IPAGothic\"" : "\"IPAGothic\", \"IPAPGothic\"";
  return font + ", sans-serif";
}

}  // namespace

void WebCanvas::Rectangle(int x0, int y0, int x1, int y1, COLORREF pen, COLORREF brush) {
  ops.insert(ops.end(),
             {1, x0, y0, x1, y1, static_cast<std::int32_t>(pen), static_cast<std::int32_t>(brush)});
}

void WebCanvas::DrawIcon(int x, int y, HICON icon) {
  if (!icon || !icon->resource) return;
  ops.insert(
      ops.end(),
      {3, x, y, static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(icon->resource->bytes)),
       static_cast<std::int32_t>(icon->resource->size)});
}

DialogWindow::DialogWindow(CDialog& dialog, CWnd* owner)
    : wnd_(dialog), owner_(owner), modal_{NewHandle()} {}

std::unique_ptr<DialogWindow> DialogWindow::Build(CDialog& dlg, const DialogTemplate& t,
                                                  CWnd* owner) {
  std::unique_ptr<DialogWindow> w(new DialogWindow(dlg, owner));
  w->width_ = DluX(t.x + t.cx) - DluX(t.x);
  w->height_ = DluY(t.y + t.cy) - DluY(t.y);
  w->pos_ = {DluX(t.x), DluY(t.y)};
  const bool sysMenu = (t.style & WS_SYSMENU) != 0;
  page::CreateDialog(w->Handle(), t.id, t.caption, w->width_, w->height_, DialogFont(t), sysMenu);
  running[w->Handle()] = w.get();
  if (t.menu) {
    w->menu_ = std::make_unique<CMenu>();
    if (!w->menu_->LoadMenu(static_cast<UINT>(t.menu))) {
      std::fprintf(stderr, "dialog %d: menu %d does not exist\n", t.id, t.menu);
      return nullptr;
    }
    std::string titles;
    for (const CMenu::Item& item : w->menu_->Items()) {
      if (!titles.empty()) titles += '\n';
      titles += item.text.ToUtf8();
    }
    page::SetMenuBar(w->Handle(), titles, kMenuBarHeight);
    w->barHeight_ = kMenuBarHeight;
  }
  if (sysMenu) {
    w->systemMenu_ = std::make_unique<CMenu>();
    w->systemMenu_->AppendMenu(MF_STRING, SC_CLOSE, CString::Text("閉じる(&C)").c_str());
  }
  for (const DialogItem& item : t.items) {
    const int kind = ControlKindOf(item);
    if (!kind) {
      ReportUnbuildableControl(t, item);
      return nullptr;
    }
    const int x = DluX(item.x), y = DluY(item.y);
    int flags = 0;
    if (item.style & WS_TABSTOP) flags |= page::kTabStop;
    if (item.style & WS_GROUP) flags |= page::kNewGroup;
    if (item.style & WS_BORDER) flags |= page::kBorder;
    if (kind == page::kStatic && (item.style & SS_NOPREFIX)) flags |= page::kNoPrefix;
    if (kind == page::kMultiLine && (item.style & ES_READONLY)) flags |= page::kReadOnly;
    const int index =
        page::AddControl(w->Handle(), kind, item.id, x, y, DluX(item.x + item.cx) - x,
                         DluY(item.y + item.cy) - y, item.text ? item.text : "", flags);
    if (kind == page::kIcon) {
      HICON icon = ::LoadIcon(static_cast<UINT>(std::atoi(item.text + 1)));
      if (icon) page::IconStatic(w->Handle(), index, icon->resource->bytes, icon->resource->size);
    }
    if (item.id != -1) {
      auto native = std::make_unique<ControlWindow>(*w, index, item, kind);
      auto child = std::make_unique<CWnd>(&dlg);
      WindowLink::Attach(*child, native.get());
      w->items_[item.id] = std::move(child);
      w->controls_.push_back(std::move(native));
    }
  }
  NameByLabels(w->Handle(), t);
  return w;
}

DialogWindow::~DialogWindow() {
  for (auto& [id, item] : items_) WindowLink::Destroyed(*item);
  running.erase(Handle());
  page::Destroy(Handle());
}

DialogWindow* DialogWindow::Find(int handle) {
  auto it = running.find(handle);
  return it == running.end() ? nullptr : it->second;
}

CString DialogWindow::GetText() const {
  return CString::FromUtf8(page::GetText(Handle(), -1)).value_or(CString());
}

void DialogWindow::SetText(const CString& text) { page::SetText(Handle(), -1, text.ToUtf8()); }

void DialogWindow::Repaint(bool now) {
  if (now && shown_)
    PaintNow();
  else
    due_ = true;
}

void DialogWindow::PaintAllDue() {
  // A paint may open or close a dialog (it runs the game's handler): the map is read anew.
  for (int handle = 0;;) {
    auto it = running.upper_bound(handle);
    if (it == running.end()) break;
    handle = it->first;
    if (it->second->due_ && it->second->shown_) it->second->PaintNow();
  }
}

void DialogWindow::RepaintAll() {
  for (auto& [handle, w] : running) w->due_ = true;
}

void DialogWindow::PaintNow() {
  due_ = false;
  WebCanvas canvas;
  // Every repaint erases first, as the desktop's client area does.
  canvas.EraseBackground();
  canvas_ = &canvas;
  WindowLink::Send(wnd_, WM_PAINT);
  canvas_ = nullptr;
  if (running.count(Handle()) == 0) return;
  page::Paint(Handle(), canvas.ops, kFace);
  // What the client area shows has changed, and with it what a screen reader says of it.
  page::Accessible(Handle(), WindowLink::AccessibleText(wnd_, false).ToUtf8(),
                   WindowLink::AccessibleText(wnd_, true).ToUtf8());
}

CPoint DialogWindow::ClientOrigin() const {
  return {pos_.x + kBorder, pos_.y + kBorder + kCaption + barHeight_};
}

CRect DialogWindow::WindowRect() const {
  const CPoint o = ClientOrigin();
  return {pos_.x, pos_.y, o.x + width_ + kBorder, o.y + height_ + kBorder};
}

CWnd* DialogWindow::Item(int id) const {
  auto it = items_.find(id);
  return it == items_.end() ? nullptr : it->second.get();
}

void DialogWindow::End(int result) {
  modal_.ended = true;
  modal_.result = result;
}

bool DialogWindow::Enable(bool enable) {
  const bool wasDisabled = !enabled_;
  enabled_ = enable;
  page::Enable(Handle(), -1, enable);
  return wasDisabled;
}

void DialogWindow::Focus() {
  if (shown_) page::Focus(Handle(), -1);
}

LRESULT DialogWindow::DefaultHandling(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_SYSCOMMAND:
      // The title bar moves a dialog; the page has no keyboard move (SC_MOVE).
      if ((wParam & 0xFFF0) == SC_CLOSE) return wnd_.SendMessage(WM_COMMAND, IDCANCEL);
      return 0;
    case WM_ICONERASEBKGND:
      if (canvas_) canvas_->EraseBackground();
      return 0;
    default:
      return 0;
  }
}

int DialogWindow::Run(bool focusFirstControl) {
  if (modal_.ended) return modal_.result;
  // Centred over its owner, kept inside the page; the page itself places the outermost dialog
  // (centred across the page at its top, or fitted to a small screen).
  int areaWidth = 0, areaHeight = 0;
  page::Viewport(areaWidth, areaHeight);
  const CRect own = WindowRect();
  DialogWindow* owner = owner_ ? dynamic_cast<DialogWindow*>(owner_->Native()) : nullptr;
  if (owner && !owner->shown_) owner = nullptr;
  int x = areaWidth / 2 - own.Width() / 2;
  int y = 8;
  if (owner) {
    const CRect centre = owner->WindowRect();
    x = (centre.left + centre.right) / 2 - own.Width() / 2;
    y = (centre.top + centre.bottom) / 2 - own.Height() / 2;
    if (x + own.Width() > areaWidth) x = areaWidth - own.Width();
    if (y + own.Height() > areaHeight) y = areaHeight - own.Height();
  }
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  page::Show(Handle(), x, y, own.Width(), own.Height(), running.size() == 1);
  pos_ = {x, y};
  shown_ = true;
  if (pendingFocus_ >= 0) {
    page::Focus(Handle(), pendingFocus_);
  } else if (focusFirstControl) {
    page::Focus(Handle(), kFirstTabStop);
  }
  page::Focus(Handle(), -1);
  RunLoop(modal_);
  return modal_.result;
}

void DialogWindow::Dispatch(const page::Event& e) {
  switch (e.kind) {
    case page::Event::Press:
      if (enabled_) WindowLink::Send(wnd_, WM_LBUTTONDOWN, MK_LBUTTON, PackPoint(e.a, e.b));
      break;
    case page::Event::Command:
      WindowLink::Send(wnd_, WM_COMMAND, static_cast<WPARAM>(static_cast<unsigned>(e.a)));
      break;
    case page::Event::SysCommand:
      WindowLink::Send(wnd_, WM_SYSCOMMAND, static_cast<WPARAM>(static_cast<unsigned>(e.a)));
      break;
    case page::Event::Menu:
      OpenPopup(e.a, e.b);
      break;
    case page::Event::Moved:
      pos_ = {e.a, e.b};
      break;
    default:
      break;
  }
}

void DialogWindow::EndAll(int result) {
  for (auto& [handle, w] : running) w->End(result);
}

}  // namespace platform::web

namespace platform {

INT_PTR RunModalDialog(CDialog& dialog, const DialogTemplate& t, CWnd* owner) {
  static int depth = 0;
  if (depth == 0) WindowLink::StartOver();
  if (WindowLink::Abandoned()) return -1;
  std::unique_ptr<web::DialogWindow> window = web::DialogWindow::Build(dialog, t, owner);
  if (!window) return -1;
  ++depth;
  WindowLink::Attach(dialog, window.get());
  const BOOL focus = WindowLink::InitDialog(dialog);
  const int result = WindowLink::Abandoned() ? IDABORT : window->Run(focus != FALSE);
  window.reset();
  WindowLink::Destroyed(dialog);
  --depth;
  return result;
}

}  // namespace platform
