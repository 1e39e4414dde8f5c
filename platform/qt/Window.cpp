// The Qt dialog window: builds the widgets from the template, runs the modal loop, and turns
// Qt's paint, mouse, key, menu and close events into the messages of platform/Backend.h.
#include "platform/qt/Window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <cstdio>

#include "platform/DialogUnits.h"
#include "platform/qt/Controls.h"
#include "platform/qt/Painting.h"
#include "platform/qt/TestHooks.h"

namespace platform::qt {
namespace {

void (*paintObserver)() = nullptr;
std::vector<DialogWindow*> running;  // innermost last
// Becomes null by itself when the box is destroyed, so EndAll cannot reach a box that is gone.
QPointer<QMessageBox> openBox;

// x goes into the low 16 bits and y into the next 16: the point 10,20 gives 20 * 65536 + 10 =
// 1310730. The casts to 16 bits keep a negative x from spilling its sign into y's half.
LPARAM PackPoint(QPoint p) {
  return static_cast<LPARAM>((static_cast<std::uint16_t>(p.x())) |
                             (static_cast<std::uint32_t>(static_cast<std::uint16_t>(p.y())) << 16));
}

// The families are listed in order of preference, and Qt takes the first one installed. The size
// turns points into pixels: 9 points give 9 * 96 / 72 = 12 pixels.
QFont DialogFont(const DialogTemplate& t) {
  QFont font;
  // Stand-ins from Debian's Japanese fonts for the Windows dialog font.
  if (QString(t.face) == "MS UI Gothic") {
    font.setFamilies({"IPAPGothic", "IPAGothic", "Noto Sans CJK JP", t.face});
  } else if (QString(t.face).startsWith("MS Shell Dlg")) {
    // The shell's dialog font, which Windows maps to its own user-interface font.
    font.setFamilies({JapaneseSansSerif(), "Sans Serif"});
  } else {
    font.setFamily(t.face);
  }
  // Sized as Windows sizes it at 96 dpi, in pixels like the dialog units: the controls have
  // fixed pixel sizes, and a font that grew with the desktop's dpi would overflow them.
  font.setPixelSize(MulDiv(t.pointSize, 96, 72));
  font.setItalic(t.italic);
  // Weights below 700 are shown as normal, since the fonts are asked for in just two weights.
  if (t.weight >= 700) font.setBold(true);
  return font;
}

// The client area: painting and mouse presses go to the dialog's message map.
class Surface : public QWidget {
 public:
  Surface(DialogWindow& w, QWidget* parent) : QWidget(parent), w_(w) {
    setAutoFillBackground(true);  // every repaint erases first
  }
  DialogWindow& Window() const { return w_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter qp(this);
    QtCanvas canvas(qp, rect(), palette().color(QPalette::Window));
    // The canvas lives on this stack frame, so the dialog may hold it just while WM_PAINT is
    // handled. It is withdrawn before the function returns, or PaintCanvas would hand out a
    // dangling pointer.
    w_.SetCanvas(&canvas);
    WindowLink::Send(w_.Wnd(), WM_PAINT);
    w_.SetCanvas(nullptr);
    if (paintObserver) paintObserver();
  }
  void mousePressEvent(QMouseEvent* e) override {
    QPoint pos = e->position().toPoint();
    // A control that ignores a press passes it on to its parent, so presses on controls can arrive
    // here too. That is why the right button checks the position before it opens the system menu.
    if (e->button() == Qt::LeftButton) {
      WindowLink::Send(w_.Wnd(), WM_LBUTTONDOWN, MK_LBUTTON, PackPoint(pos));
    } else if (e->button() == Qt::RightButton && !w_.IsOnControl(pos)) {
      w_.ShowSystemMenu(e->globalPosition().toPoint());
    }
  }

 private:
  DialogWindow& w_;
};

// The client area as a screen reader sees it: the name and description that the dialog gives
// it, else the toolkit's own.
class SurfaceAccessible : public QAccessibleWidget {
 public:
  SurfaceAccessible(Surface* surface) : QAccessibleWidget(surface), surface_(surface) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name || t == QAccessible::Description) {
      const CString own =
          WindowLink::AccessibleText(surface_->Window().Wnd(), t == QAccessible::Description);
      if (!own.IsEmpty()) return ToQString(own);
    }
    return QAccessibleWidget::text(t);
  }

 private:
  Surface* surface_;
};

// Qt asks this for objects of other classes as well; null leaves those to the other factories.
QAccessibleInterface* SurfaceAccessibleFactory(const QString&, QObject* object) {
  auto* surface = dynamic_cast<Surface*>(object);
  return surface ? new SurfaceAccessible(surface) : nullptr;
}

// The top-level window: Esc, the close box and Alt+Space take the framework's routes.
class FrameWidget : public QDialog {
 public:
  FrameWidget(DialogWindow& w, QWidget* parent, Qt::WindowFlags flags)
      : QDialog(parent, flags), w_(w) {}

  // QDialog calls this on Esc. The base class is not called, so the dialog stays open unless its
  // handler for IDCANCEL ends it.
  void reject() override { WindowLink::Send(w_.Wnd(), WM_COMMAND, IDCANCEL); }

 protected:
  void closeEvent(QCloseEvent* e) override {
    // Refused first, so that Qt leaves the window open; SC_CLOSE then reaches DefaultHandling,
    // which turns it into IDCANCEL, unless the dialog handles it otherwise.
    e->ignore();
    WindowLink::Send(w_.Wnd(), WM_SYSCOMMAND, SC_CLOSE);
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Space && e->modifiers() == Qt::AltModifier) {
      w_.ShowSystemMenu(w_.Client()->mapToGlobal(QPoint(0, 0)));
      return;
    }
    // F10 opens the menu bar's first popup, as desktop programs do.
    QMenuBar* bar = w_.MenuBar();
    if (e->key() == Qt::Key_F10 && e->modifiers() == Qt::NoModifier && bar &&
        !bar->actions().isEmpty()) {
      bar->setActiveAction(bar->actions().first());
      return;
    }
    // QDialog's own handling must still run for the other keys, as it is what calls reject on Esc.
    QDialog::keyPressEvent(e);
  }

 private:
  DialogWindow& w_;
};

}  // namespace

// Drops each marker and keeps the character after it: "&Open" becomes "Open" and "A && B" becomes
// "A & B". With SS_NOPREFIX the text comes back unchanged.
QString StaticText(const CString& text, std::uint32_t style) {
  QString s = ToQString(text);
  if (style & SS_NOPREFIX) return s;
  // '&' marks a mnemonic; "&&" stands for the character itself.
  QString out;
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      // A single '&' at the very end has nothing to mark and is dropped.
      if (i + 1 >= s.size()) break;
      ++i;
    }
    out += s[i];
  }
  return out;
}

std::optional<CString> FromQString(const QString& text) {
  return CString::FromUtf8(text.toStdString());
}

DialogWindow::DialogWindow(CDialog& dialog, CWnd* owner) : wnd_(dialog), owner_(owner) {}

// The frame comes first, since the menu bar, the client area and, through it, the controls are its
// children. The caller owns the result, which must outlive neither dlg nor owner, as it refers to
// both.
std::unique_ptr<DialogWindow> DialogWindow::Build(CDialog& dlg, const DialogTemplate& t,
                                                  CWnd* owner) {
  // A static local, so the factory is installed once, when the first dialog is built.
  static const bool accessible = (QAccessible::installFactory(&SurfaceAccessibleFactory), true);
  (void)accessible;
  // Held by unique_ptr from the start: an early return of null runs the destructor, which deletes
  // the frame with whatever widgets it has by then.
  std::unique_ptr<DialogWindow> w(new DialogWindow(dlg, owner));
  Qt::WindowFlags flags =
      Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
  if (t.style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  DialogWindow* ownerWindow = owner ? dynamic_cast<DialogWindow*>(owner->Native()) : nullptr;
  w->frame_ = new FrameWidget(*w, ownerWindow ? ownerWindow->frame_ : nullptr, flags);
  w->frame_->setWindowTitle(QString::fromUtf8(t.caption));
  if (t.style & DS_SETFONT) w->frame_->setFont(DialogFont(t));
  w->frame_->setSizeGripEnabled(false);

  // The difference of two converted edges, not the converted width: controls are placed by their
  // edges in the same way, so rounding falls alike for both.
  const int width = DluX(t.x + t.cx) - DluX(t.x);
  const int height = DluY(t.y + t.cy) - DluY(t.y);
  // The menu bar lies outside the client area: the window grows by it.
  int barHeight = 0;
  if (t.menu) {
    // Kept as a member because the popups read the menu's items each time they open.
    w->menu_ = std::make_unique<CMenu>();
    if (!w->menu_->LoadMenu(static_cast<UINT>(t.menu))) {
      std::fprintf(stderr, "dialog %d: menu %d does not exist\n", t.id, t.menu);
      return nullptr;
    }
    w->menuBar_ = BuildMenuBar(dlg, *w->menu_, w->frame_);
    barHeight = w->menuBar_->sizeHint().height();
    w->menuBar_->setGeometry(0, 0, width, barHeight);
  }
  w->client_ = new Surface(*w, w->frame_);
  w->client_->setGeometry(0, barHeight, width, height);
  w->frame_->setFixedSize(width, height + barHeight);
  // The template's place serves as the position until Run centres the window, so that rectangles
  // asked for during initialisation have an origin.
  w->windowPos_ = QPoint(DluX(t.x), DluY(t.y));

  if (t.style & WS_SYSMENU) {
    w->systemMenu_ = std::make_unique<CMenu>();
    w->systemMenu_->AppendMenu(MF_STRING, SC_MOVE, CString::Text("移動(&M)").c_str());
    w->systemMenu_->AppendMenu(MF_STRING, SC_CLOSE, CString::Text("閉じる(&C)\tAlt+F4").c_str());
  }

  QWidget* previous = nullptr;
  std::vector<QWidget*> built;
  for (const DialogItem& item : t.items) {
    // Ends the current radio group; the next radio button that asks for one gets a new group. With
    // WS_GROUP on A and C in the order A, B, C, the buttons A and B exclude each other and C does
    // not affect them.
    if (item.style & WS_GROUP) w->radioGroup_ = nullptr;
    QWidget* control = BuildControl(*w, item, w->client_);
    if (!control) {
      ReportUnbuildableControl(t, item);
      return nullptr;
    }
    // A QRect made from two points includes both, hence the -1. A control that ends at unit 50 has
    // its last pixel at DluX(50) - 1, and a neighbour that starts at 50 begins at DluX(50),
    // without gap or overlap.
    control->setGeometry(QRect(QPoint(DluX(item.x), DluY(item.y)),
                               QPoint(DluX(item.x + item.cx) - 1, DluY(item.y + item.cy) - 1)));
    if (item.style & WS_TABSTOP) {
      control->setFocusPolicy(Qt::StrongFocus);
      // Chains each tab stop to the one before it, so Tab follows the template's order.
      if (previous) QWidget::setTabOrder(previous, control);
      w->tabStops_.push_back(control);
      previous = control;
    } else {
      // Clicks and a radio group's arrow keys still reach it, the Tab key does not.
      control->setFocusPolicy(static_cast<Qt::FocusPolicy>(control->focusPolicy() & ~Qt::TabFocus));
    }
    // Items with id -1 get a widget but no CWnd, so Item cannot find them. When an id occurs
    // twice, the later control takes its place in the map.
    if (item.id != -1) {
      auto native = std::make_unique<ControlWindow>(*w, control, item);
      auto child = std::make_unique<CWnd>(&dlg);
      WindowLink::Attach(*child, native.get());
      w->items_[item.id] = std::move(child);
      w->controls_.push_back(std::move(native));
    }
    // Added for items without an id too, so that built[i] belongs to t.items[i] when NameByLabels
    // matches labels to controls.
    built.push_back(control);
  }
  NameByLabels(t, built);
  return w;
}

DialogWindow::~DialogWindow() {
  // The CWnd objects are told before their native windows go: controls_ is freed after this body
  // has run. Deleting the frame takes all its child widgets with it.
  for (auto& [id, item] : items_) WindowLink::Destroyed(*item);
  delete frame_;
}

// A title that CP932 cannot hold is reported as empty.
CString DialogWindow::GetText() const {
  return FromQString(frame_->windowTitle()).value_or(CString());
}

void DialogWindow::SetText(const CString& text) { frame_->setWindowTitle(ToQString(text)); }

void DialogWindow::Repaint(bool now) {
  // repaint paints before it returns; update just queues a paint, and several requests may merge
  // into one.
  if (now)
    client_->repaint();
  else
    client_->update();
  // What the client area shows has changed, and with it what a screen reader says of it.
  if (QAccessible::isActive()) {
    QAccessibleEvent event(client_, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
  }
}

// Once the window is visible, Qt knows the place. Before that it is worked out from windowPos_,
// the outer corner, by adding the border, the caption and the menu bar's height.
QPoint DialogWindow::ClientOriginOnScreen() const {
  return frame_->isVisible() ? client_->mapToGlobal(QPoint(0, 0))
                             : windowPos_ + QPoint(kBorder, kBorder + kCaption + client_->y());
}

// Takes off the same border and caption that ClientOriginOnScreen adds, so before the window is
// shown the top left corner is exactly windowPos_. Right and bottom lie one past the last pixel.
CRect DialogWindow::WindowRect() const {
  const QPoint o = ClientOriginOnScreen();
  const QSize s = client_->size();
  // client_->y() is the menu bar's height.
  return {o.x() - kBorder, o.y() - kBorder - kCaption - client_->y(), o.x() + s.width() + kBorder,
          o.y() + s.height() + kBorder};
}

// Made on first use after Build has cleared it. The frame owns the group, so clearing the pointer
// does not leak it.
QButtonGroup* DialogWindow::RadioGroup() {
  if (!radioGroup_) radioGroup_ = new QButtonGroup(frame_);
  return radioGroup_;
}

CRect DialogWindow::ClientRect() const { return {0, 0, client_->width(), client_->height()}; }

bool DialogWindow::IsIconic() const { return frame_->isMinimized(); }

void DialogWindow::SetIcon(HICON icon, bool) { frame_->setWindowIcon(ToQIcon(icon)); }

CWnd* DialogWindow::Item(int id) const {
  auto it = items_.find(id);
  return it == items_.end() ? nullptr : it->second.get();
}

// Returns whether the window was disabled before, as EnableWindow does.
bool DialogWindow::Enable(bool enable) {
  const bool wasDisabled = !frame_->isEnabled();
  frame_->setEnabled(enable);
  return wasDisabled;
}

void DialogWindow::Focus() { frame_->activateWindow(); }

Canvas* DialogWindow::PaintCanvas() { return canvas_; }

LRESULT DialogWindow::DefaultHandling(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of a system command for itself, so they are masked off
      // before comparing: 0xF063 & 0xFFF0 is 0xF060, SC_CLOSE.
      if ((wParam & 0xFFF0) == SC_CLOSE) return wnd_.SendMessage(WM_COMMAND, IDCANCEL);
      if ((wParam & 0xFFF0) == SC_MOVE && frame_->windowHandle())
        frame_->windowHandle()->startSystemMove();
      return 0;
    case WM_ICONERASEBKGND:
      // Null when the message is sent outside a paint; there is nothing to draw on then.
      if (canvas_) canvas_->EraseBackground();
      return 0;
    default:
      return 0;
  }
}

// Tests the client area's direct children, whose geometry is in client coordinates. A disabled
// control counts as well, a hidden one does not.
bool DialogWindow::IsOnControl(QPoint clientPos) const {
  for (QObject* child : client_->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w && w->isVisible() && w->geometry().contains(clientPos)) return true;
  }
  return false;
}

void DialogWindow::ShowSystemMenu(QPoint globalPos) {
  if (!systemMenu_) return;
  // Sent before the menu is filled, so that changes the dialog makes to the items still show. The
  // 1 in the high word tells the handler that this is the system menu.
  WindowLink::Send(wnd_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(systemMenu_.get()),
                   static_cast<LPARAM>(1) << 16);
  // The handler may have ended the dialog; a menu opened now would hold up its closing.
  if (WindowLink::Abandoned() || ended_) return;
  QMenu menu(frame_);
  FillMenu(&menu, *systemMenu_, wnd_, WM_SYSCOMMAND);
  menu.exec(globalPos);
}

int DialogWindow::Run(bool focusFirstControl) {
  // End was called during initialisation: the window is never shown and the result is passed
  // straight on.
  if (ended_) return result_;
  // Centred as the framework centres a modal dialog: over its owner when that is shown and
  // not minimised, else over the screen's work area, and then moved into that work area.
  const CRect own = WindowRect();
  QScreen* screen = QGuiApplication::primaryScreen();
  auto* owner = owner_ ? dynamic_cast<DialogWindow*>(owner_->Native()) : nullptr;
  if (owner && (!owner->frame_->isVisible() || owner->frame_->isMinimized())) owner = nullptr;
  if (owner && owner->frame_->screen()) screen = owner->frame_->screen();
  CRect area{0, 0, own.Width(), own.Height()};
  if (screen) {
    // QRect::right() is the last pixel inside, while CRect's right is one past it, so the edges
    // are computed from the width and height.
    const QRect work = screen->availableGeometry();
    area = {work.left(), work.top(), work.left() + work.width(), work.top() + work.height()};
  }
  const CRect centre = owner ? owner->WindowRect() : area;
  int x = (centre.left + centre.right) / 2 - own.Width() / 2;
  int y = (centre.top + centre.bottom) / 2 - own.Height() / 2;
  // Right and bottom are corrected first, left and top last, so a window larger than the area
  // keeps its top left corner in view. At 1200 wide in an area from 0 to 1000, x goes from -100 to
  // -200 and then to 0.
  if (x + own.Width() > area.right) x = area.right - own.Width();
  if (x < area.left) x = area.left;
  if (y + own.Height() > area.bottom) y = area.bottom - own.Height();
  if (y < area.top) y = area.top;
  windowPos_ = QPoint(x, y);
  frame_->move(windowPos_);
  // Modal before it is shown (exec cannot make a shown window modal): an owner takes no
  // input until the dialog has closed, as the framework disables it.
  frame_->setWindowModality(owner_ ? Qt::WindowModal : Qt::ApplicationModal);
  frame_->show();
  if (focusFirstControl) {
    // The first control with a tab stop that takes input.
    for (QWidget* control : tabStops_) {
      if (control->isEnabled()) {
        control->setFocus(Qt::TabFocusReason);
        break;
      }
    }
  }
  // Listed just while exec runs, which is how EndAll finds the loops to stop and RunModalDialog
  // sees whether this is the outermost one.
  running.push_back(this);
  const int result = frame_->exec();
  running.pop_back();
  return result;
}

// The result is stored first: if the window is not visible yet, Run finds ended_ set and returns
// it. Otherwise done stops exec with the same value.
void DialogWindow::End(int result) {
  ended_ = true;
  result_ = result;
  if (frame_->isVisible()) frame_->done(result);
}

void DialogWindow::EndAll(int result) {
  if (openBox) openBox->done(0);
  // End does not change the list; each Run removes its own entry after its exec has returned, so
  // the iterators stay valid here.
  for (auto it = running.rbegin(); it != running.rend(); ++it) (*it)->End(result);
}

void DialogWindow::TrackBox(QMessageBox* box) { openBox = box; }

ControlWindow::ControlWindow(DialogWindow& dialog, QWidget* widget, const DialogItem& item)
    : dialog_(dialog), widget_(widget), style_(item.style), text_(CString::Text(item.text)) {}

CRect ControlWindow::WindowRect() const {
  // pos() is relative to the client area, the control's parent, so adding that area's origin gives
  // screen coordinates.
  const QPoint o = dialog_.ClientOriginOnScreen() + widget_->pos();
  return {o.x(), o.y(), o.x() + widget_->width(), o.y() + widget_->height()};
}

CRect ControlWindow::ClientRect() const { return {0, 0, widget_->width(), widget_->height()}; }

bool ControlWindow::Enable(bool enable) {
  const bool wasDisabled = !widget_->isEnabled();
  widget_->setEnabled(enable);
  return wasDisabled;
}

void ControlWindow::Focus() { widget_->setFocus(Qt::OtherFocusReason); }

void ControlWindow::Repaint(bool now) {
  if (now)
    widget_->repaint();
  else
    widget_->update();
}

void SetPaintObserver(void (*observer)()) { paintObserver = observer; }

QWidget* WidgetOf(const CWnd& wnd) {
  // May be null when no window is attached; both casts then give null as well.
  NativeWindow* native = wnd.Native();
  if (auto* d = dynamic_cast<DialogWindow*>(native)) return d->Client();
  if (auto* c = dynamic_cast<ControlWindow*>(native)) return c->Widget();
  return nullptr;
}

QDialog* FrameOf(const CWnd& wnd) {
  auto* d = dynamic_cast<DialogWindow*>(wnd.Native());
  return d ? d->Frame() : nullptr;
}

}  // namespace platform::qt

namespace platform {

// Returns -1 when no dialog could be run: without a QApplication, while dialogs are being
// abandoned, or when Build fails. Otherwise it returns the value given to End, or IDABORT.
INT_PTR RunModalDialog(CDialog& dialog, const DialogTemplate& t, CWnd* owner) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return -1;
  // With no modal loop running, this dialog begins afresh. A nested one skips this, so it is
  // refused below while the outer loops are being abandoned.
  if (qt::running.empty()) WindowLink::StartOver();
  if (WindowLink::Abandoned()) return -1;
  std::unique_ptr<qt::DialogWindow> window = qt::DialogWindow::Build(dialog, t, owner);
  if (!window) return -1;
  // Attached before InitDialog, because the dialog's initialisation already reaches its controls
  // and window through this link.
  WindowLink::Attach(dialog, window.get());
  const BOOL focus = WindowLink::InitDialog(dialog);
  const int result = WindowLink::Abandoned() ? IDABORT : window->Run(focus != FALSE);
  // The window goes first and detaches its controls; the dialog itself is told last, when no
  // widget of it is left.
  window.reset();
  WindowLink::Destroyed(dialog);
  return result;
}

}  // namespace platform
