#include "platform/qt/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <cstdio>

#include "platform/DialogUnits.h"
#include "platform/qt/Access.h"
#include "platform/qt/Painting.h"

namespace platform::qt {
namespace {

void (*paintObserver)() = nullptr;
std::vector<DialogWindow*> running;  // innermost last
QPointer<QMessageBox> openBox;

LPARAM PackPoint(QPoint p) {
  return static_cast<LPARAM>((static_cast<std::uint16_t>(p.x())) |
                             (static_cast<std::uint32_t>(static_cast<std::uint16_t>(p.y())) << 16));
}

QFont DialogFont(const DialogTemplate& t) {
  QFont font;
  // Stand-ins from Debian's Japanese fonts for the Windows dialog font.
  if (QString(t.face) == "MS UI Gothic") {
    font.setFamilies({"IPAPGothic", "IPAGothic", "Noto Sans CJK JP", t.face});
  } else {
    font.setFamily(t.face);
  }
  font.setPointSize(t.pointSize);
  font.setItalic(t.italic);
  if (t.weight >= 700) font.setBold(true);
  return font;
}

// The client area: painting and mouse presses go to the dialog's message map.
class Surface : public QWidget {
 public:
  Surface(DialogWindow& w, QWidget* parent) : QWidget(parent), w_(w) {
    setAutoFillBackground(true);  // every repaint erases first
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter qp(this);
    QtCanvas canvas(qp, rect(), palette().color(QPalette::Window));
    w_.SetCanvas(&canvas);
    WindowLink::Send(w_.Wnd(), WM_PAINT);
    w_.SetCanvas(nullptr);
    if (paintObserver) paintObserver();
  }
  void mousePressEvent(QMouseEvent* e) override {
    QPoint pos = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
      WindowLink::Send(w_.Wnd(), WM_LBUTTONDOWN, MK_LBUTTON, PackPoint(pos));
    } else if (e->button() == Qt::RightButton && !w_.IsOnControl(pos)) {
      w_.ShowSystemMenu(e->globalPosition().toPoint());
    }
  }

 private:
  DialogWindow& w_;
};

// The top-level window: Esc, the close box and Alt+Space take the framework's routes.
class FrameWidget : public QDialog {
 public:
  FrameWidget(DialogWindow& w, QWidget* parent, Qt::WindowFlags flags)
      : QDialog(parent, flags), w_(w) {}

  void reject() override { WindowLink::Send(w_.Wnd(), WM_COMMAND, IDCANCEL); }

 protected:
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    WindowLink::Send(w_.Wnd(), WM_SYSCOMMAND, SC_CLOSE);
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Space && e->modifiers() == Qt::AltModifier) {
      w_.ShowSystemMenu(w_.Client()->mapToGlobal(QPoint(0, 0)));
      return;
    }
    QDialog::keyPressEvent(e);
  }

 private:
  DialogWindow& w_;
};

const char* ClassName(ItemClass cls) {
  switch (cls) {
    case ItemClass::Button:
      return "Button";
    case ItemClass::Static:
      return "Static";
    case ItemClass::Edit:
      return "Edit";
    case ItemClass::ListView:
      return "SysListView32";
  }
  return "unknown";
}

}  // namespace

QString StaticText(const CString& text, std::uint32_t style) {
  QString s = ToQString(text);
  if (style & SS_NOPREFIX) return s;
  // '&' marks a mnemonic; "&&" stands for the character itself.
  QString out;
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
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

std::unique_ptr<DialogWindow> DialogWindow::Build(CDialog& dlg, const DialogTemplate& t,
                                                  CWnd* owner) {
  std::unique_ptr<DialogWindow> w(new DialogWindow(dlg, owner));
  Qt::WindowFlags flags =
      Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
  if (t.style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  DialogWindow* ownerWindow = owner ? dynamic_cast<DialogWindow*>(owner->Native()) : nullptr;
  w->frame_ = new FrameWidget(*w, ownerWindow ? ownerWindow->frame_ : nullptr, flags);
  w->frame_->setWindowTitle(QString::fromUtf8(t.caption));
  if (t.style & DS_SETFONT) w->frame_->setFont(DialogFont(t));
  w->frame_->setSizeGripEnabled(false);

  const int width = DluX(t.x + t.cx) - DluX(t.x);
  const int height = DluY(t.y + t.cy) - DluY(t.y);
  w->client_ = new Surface(*w, w->frame_);
  w->client_->setGeometry(0, 0, width, height);
  w->frame_->setFixedSize(width, height);
  w->windowPos_ = QPoint(DluX(t.x), DluY(t.y));

  if (t.style & WS_SYSMENU) {
    w->systemMenu_ = std::make_unique<CMenu>();
    w->systemMenu_->AppendMenu(MF_STRING, SC_MOVE, CString::Text("移動(&M)").c_str());
    w->systemMenu_->AppendMenu(MF_STRING, SC_CLOSE, CString::Text("閉じる(&C)\tAlt+F4").c_str());
  }

  QWidget* previous = nullptr;
  for (const DialogItem& item : t.items) {
    QWidget* control = BuildControl(*w, item, w->client_);
    if (!control) {
      std::fprintf(stderr, "dialog %d: control %d of class %s (style 0x%08X) cannot be built\n",
                   t.id, item.id, ClassName(item.cls), static_cast<unsigned>(item.style));
      return nullptr;
    }
    control->setGeometry(QRect(QPoint(DluX(item.x), DluY(item.y)),
                               QPoint(DluX(item.x + item.cx) - 1, DluY(item.y + item.cy) - 1)));
    if (item.style & WS_TABSTOP) {
      control->setFocusPolicy(Qt::StrongFocus);
      if (previous) QWidget::setTabOrder(previous, control);
      if (!w->firstTabStop_) w->firstTabStop_ = control;
      previous = control;
    } else {
      control->setFocusPolicy(Qt::NoFocus);
    }
    if (item.id != -1) {
      auto native = std::make_unique<ControlWindow>(*w, control, item);
      auto child = std::make_unique<CWnd>(&dlg);
      WindowLink::Attach(*child, native.get());
      w->items_[item.id] = std::move(child);
      w->controls_.push_back(std::move(native));
    }
  }
  return w;
}

DialogWindow::~DialogWindow() {
  for (auto& [id, item] : items_) WindowLink::Destroyed(*item);
  delete frame_;
}

CString DialogWindow::GetText() const {
  return FromQString(frame_->windowTitle()).value_or(CString());
}

void DialogWindow::SetText(const CString& text) { frame_->setWindowTitle(ToQString(text)); }

void DialogWindow::Repaint(bool now) {
  if (now)
    client_->repaint();
  else
    client_->update();
}

QPoint DialogWindow::ClientOriginOnScreen() const {
  return frame_->isVisible() ? client_->mapToGlobal(QPoint(0, 0))
                             : windowPos_ + QPoint(kBorder, kBorder + kCaption);
}

CRect DialogWindow::WindowRect() const {
  const QPoint o = ClientOriginOnScreen();
  const QSize s = client_->size();
  return {o.x() - kBorder, o.y() - kBorder - kCaption, o.x() + s.width() + kBorder,
          o.y() + s.height() + kBorder};
}

CRect DialogWindow::ClientRect() const { return {0, 0, client_->width(), client_->height()}; }

bool DialogWindow::IsIconic() const { return frame_->isMinimized(); }

void DialogWindow::SetIcon(HICON icon, bool) { frame_->setWindowIcon(ToQIcon(icon)); }

CWnd* DialogWindow::Item(int id) const {
  auto it = items_.find(id);
  return it == items_.end() ? nullptr : it->second.get();
}

Canvas* DialogWindow::PaintCanvas() { return canvas_; }

LRESULT DialogWindow::DefaultHandling(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) return wnd_.SendMessage(WM_COMMAND, IDCANCEL);
      if ((wParam & 0xFFF0) == SC_MOVE && frame_->windowHandle())
        frame_->windowHandle()->startSystemMove();
      return 0;
    case WM_ICONERASEBKGND:
      if (canvas_) canvas_->EraseBackground();
      return 0;
    default:
      return 0;
  }
}

bool DialogWindow::IsOnControl(QPoint clientPos) const {
  for (QObject* child : client_->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w && w->isVisible() && w->geometry().contains(clientPos)) return true;
  }
  return false;
}

void DialogWindow::ShowSystemMenu(QPoint globalPos) {
  if (!systemMenu_) return;
  QMenu menu(frame_);
  for (const CMenu::Item& item : systemMenu_->Items()) {
    if (item.flags & MF_SEPARATOR) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(ToQString(item.text));
    const UINT id = item.id;
    QObject::connect(action, &QAction::triggered, frame_,
                     [this, id] { WindowLink::Send(wnd_, WM_SYSCOMMAND, id); });
  }
  menu.exec(globalPos);
}

int DialogWindow::Run(bool focusFirstControl) {
  if (ended_) return result_;
  // Centred as the framework centres a dialog: over its owner, or on the screen.
  const CRect own = WindowRect();
  QRect area;
  if (owner_ && owner_->Native()) {
    const CRect o = owner_->Native()->WindowRect();
    area = QRect(QPoint(o.left, o.top), QPoint(o.right - 1, o.bottom - 1));
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  }
  windowPos_ = area.center() - QPoint(own.Width() / 2, own.Height() / 2) + QPoint(1, 1);
  frame_->move(windowPos_);
  frame_->show();
  if (focusFirstControl && firstTabStop_) firstTabStop_->setFocus();
  running.push_back(this);
  const int result = frame_->exec();
  running.pop_back();
  return result;
}

void DialogWindow::End(int result) {
  ended_ = true;
  result_ = result;
  if (frame_->isVisible()) frame_->done(result);
}

void DialogWindow::EndAll(int result) {
  if (openBox) openBox->done(0);
  for (auto it = running.rbegin(); it != running.rend(); ++it) (*it)->End(result);
}

void DialogWindow::TrackBox(QMessageBox* box) { openBox = box; }

ControlWindow::ControlWindow(DialogWindow& dialog, QWidget* widget, const DialogItem& item)
    : dialog_(dialog), widget_(widget), style_(item.style), text_(CString::Text(item.text)) {}

CRect ControlWindow::WindowRect() const {
  const QPoint o = dialog_.ClientOriginOnScreen() + widget_->pos();
  return {o.x(), o.y(), o.x() + widget_->width(), o.y() + widget_->height()};
}

CRect ControlWindow::ClientRect() const { return {0, 0, widget_->width(), widget_->height()}; }

void ControlWindow::Repaint(bool now) {
  if (now)
    widget_->repaint();
  else
    widget_->update();
}

void SetPaintObserver(void (*observer)()) { paintObserver = observer; }

QWidget* WidgetOf(const CWnd& wnd) {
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

INT_PTR RunModalDialog(CDialog& dialog, const DialogTemplate& t, CWnd* owner) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return -1;
  if (qt::running.empty()) WindowLink::StartOver();
  if (WindowLink::Abandoned()) return -1;
  std::unique_ptr<qt::DialogWindow> window = qt::DialogWindow::Build(dialog, t, owner);
  if (!window) return -1;
  WindowLink::Attach(dialog, window.get());
  const BOOL focus = WindowLink::InitDialog(dialog);
  const int result = WindowLink::Abandoned() ? IDABORT : window->Run(focus != FALSE);
  window.reset();
  WindowLink::Destroyed(dialog);
  return result;
}

}  // namespace platform
