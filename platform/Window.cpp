/*
 * Shows dialog templates as Qt widgets and turns Qt's events into messages for the CWnd objects.
 * DoModal builds a Window, which creates the frame, the client surface and the controls, then
 * calls OnInitDialog and runs Qt's modal loop until End supplies a result. Clicks, Esc, the close
 * box and painting travel through SendMessage, and DefWindowProc gives some of them their default
 * effect. A CWnd's window_ is set only while its Window exists, so the CWnd methods at the end
 * test it first.
 */
#include "platform/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "platform/App.h"
#include "platform/Probe.h"

namespace platform {
namespace {

void (*paintObserver)() = nullptr;

// Dialog units to pixels with fixed base units of 6 x 12 pixels, each edge on its own.
int DluX(int x) { return MulDiv(x, 6, 4); }
// Eight vertical units make 12 pixels, and halves round up: 14 units give 21 pixels, 3 units give
// 4.5 and so 5.
int DluY(int y) { return MulDiv(y, 12, 8); }

// x goes in the low word and y in the high one, so (10, 20) becomes 0x0014000A. Cutting each to 16
// bits first keeps the sign bits of a negative x out of y.
LPARAM PackPoint(QPoint p) {
  return static_cast<LPARAM>((static_cast<std::uint16_t>(p.x())) |
                             (static_cast<std::uint32_t>(static_cast<std::uint16_t>(p.y())) << 16));
}

QFont DialogFont(const DialogTemplate& t) {
  QFont font;
  // Stand-ins from Debian's Japanese fonts for the Windows dialog font.
  if (QString(t.face) == "MS UI Gothic") {
    // Qt tries the families in order, so the template's own face comes last.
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
  Surface(Window& w, QWidget* parent) : QWidget(parent), w_(w) {
    setAutoFillBackground(true);  // every repaint erases first
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter qp(this);
    Painter p{&qp, palette().color(QPalette::Window)};
    // Points at locals of this call, so it is set for the length of WM_PAINT and then cleared;
    // DefWindowProc draws the icon background through it.
    w_.painting = &p;
    w_.wnd.SendMessage(WM_PAINT);
    w_.painting = nullptr;
    if (paintObserver) paintObserver();
  }
  void mousePressEvent(QMouseEvent* e) override {
    QPoint pos = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
      // The position is relative to this widget, which makes it the client coordinates the handler
      // expects.
      w_.wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PackPoint(pos));
    } else if (e->button() == Qt::RightButton && !w_.IsOnControl(pos)) {
      w_.ShowSystemMenu(e->globalPosition().toPoint());
    }
  }

 private:
  Window& w_;
};

// A group box as Windows draws it: an etched frame and the title, nothing inside, so the
// dialog's own painting shows through untouched.
class GroupBox : public QWidget {
 public:
  GroupBox(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
    // Presses go through to the dialog, as they do on Windows.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QFontMetrics fm(font());
    const int top = title_.isEmpty() ? 0 : fm.height() / 2;
    // One pixel short each way, because a one-pixel pen makes drawRect cover its width plus one.
    // At a width of 100 the dark frame spans x 0 to 98 and the light one 1 to 99.
    const QRect outer(0, top, width() - 1, height() - 1 - top);
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(outer.adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::Light));
    p.drawRect(outer.adjusted(1, 1, 0, 0));
    if (!title_.isEmpty()) {
      const QRect text(8, 0, fm.horizontalAdvance(title_) + 4, fm.height());
      // Blanks the stretch of frame behind the title, whose middle the top edge runs through.
      p.fillRect(text, palette().color(QPalette::Window));
      p.setPen(palette().color(QPalette::WindowText));
      p.drawText(text, Qt::AlignCenter | Qt::TextShowMnemonic, title_);
    }
  }

 private:
  QString title_;
};

// The top-level window: Esc, the close box and Alt+Space take the framework's routes.
class Frame : public QDialog {
 public:
  Frame(Window& w, QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags), w_(w) {}

  // QDialog's own reject is not called, so the dialog stays open until a handler of IDCANCEL ends
  // it.
  void reject() override { w_.wnd.SendMessage(WM_COMMAND, IDCANCEL); }

 protected:
  void closeEvent(QCloseEvent* e) override {
    // Qt must not close the window itself; SC_CLOSE reaches DefWindowProc by default, which turns
    // it into the same IDCANCEL command as Esc.
    e->ignore();
    w_.wnd.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Space && e->modifiers() == Qt::AltModifier) {
      w_.ShowSystemMenu(w_.widget->mapToGlobal(QPoint(0, 0)));
      return;
    }
    QDialog::keyPressEvent(e);
  }

 private:
  Window& w_;
};

}  // namespace

// "&Name" gives "Name", "A && B" gives "A & B", and a single '&' at the end is dropped.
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

QIcon Icon::Get() const {
  if (id == 128) return QIcon(QStringLiteral(":/Quellmar.ico"));
  return {};
}

Window::Window(CDialog& dlg, const DialogTemplate& t, CWnd* owner)
    : wnd(dlg), dialog(this), owner_(owner) {
  // CustomizeWindowHint turns off Qt's default title bar buttons, so the close box appears only
  // when WS_SYSMENU asks for it.
  Qt::WindowFlags flags =
      Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
  if (t.style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  QWidget* ownerWidget = owner && owner->Window() ? owner->Window()->frame : nullptr;
  frame = new Frame(*this, ownerWidget, flags);
  frame->setWindowTitle(QString::fromUtf8(t.caption));
  if (t.style & DS_SETFONT) frame->setFont(DialogFont(t));
  frame->setSizeGripEnabled(false);

  // The difference of two rounded edges, not a rounded size: at x 1 and cx 1 the edges are 2 and
  // 3, a width of 1, while DluX(1) alone is 2.
  const int width = DluX(t.x + t.cx) - DluX(t.x);
  const int height = DluY(t.y + t.cy) - DluY(t.y);
  widget = new Surface(*this, frame);
  widget->setGeometry(0, 0, width, height);
  frame->setFixedSize(width, height);
  // Provisional: Run replaces it with the centred position, but rectangles asked for before the
  // dialog is shown are computed from it.
  windowPos = QPoint(DluX(t.x), DluY(t.y));

  if (t.style & WS_SYSMENU) systemMenu = std::make_unique<CMenu>();
  if (systemMenu) {
    systemMenu->AppendMenu(MF_STRING, SC_MOVE, CString::Text("移動(&M)").c_str());
    systemMenu->AppendMenu(MF_STRING, SC_CLOSE, CString::Text("閉じる(&C)\tAlt+F4").c_str());
  }

  QWidget* previous = nullptr;
  for (const DialogItem& item : t.items) {
    // QRect's corner constructor takes the last pixel inside, hence the -1: x 4 with cx 8 runs
    // from 6 to 17, 12 pixels wide.
    const QRect r(QPoint(DluX(item.x), DluY(item.y)),
                  QPoint(DluX(item.x + item.cx) - 1, DluY(item.y + item.cy) - 1));
    const CString text = CString::Text(item.text);
    QWidget* control = nullptr;
    const std::uint32_t kind = item.style & 0x0F;
    if (item.cls == ItemClass::Button && kind == BS_GROUPBOX) {
      control = new GroupBox(ToQString(text), widget);
    } else if (item.cls == ItemClass::Button) {
      auto* button = new QPushButton(ToQString(text), widget);
      // Otherwise QDialog would make whichever button has the focus the default for Enter.
      button->setAutoDefault(false);
      button->setDefault(kind == BS_DEFPUSHBUTTON);
      const int id = item.id;
      // With frame as context the connection ends with the frame. The id is captured by value
      // because item is gone when the click comes.
      QObject::connect(button, &QPushButton::clicked, frame,
                       [this, id] { wnd.SendMessage(WM_COMMAND, static_cast<WPARAM>(id)); });
      control = button;
    } else if (item.cls == ItemClass::Static) {
      auto* label = new QLabel(StaticText(text, item.style), widget);
      // Keeps Qt from reading text that looks like markup as rich text.
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      control = label;
    }
    // Edit and ListView items get neither a widget nor a CWnd here, so GetDlgItem returns null for
    // them.
    if (!control) continue;
    control->setGeometry(r);
    control->setFocusPolicy(item.style & WS_TABSTOP ? Qt::StrongFocus : Qt::NoFocus);
    if (item.style & WS_TABSTOP) {
      // Links each tab stop to the one before it, so the Tab key follows template order.
      if (previous) QWidget::setTabOrder(previous, control);
      if (!firstTabStop_) firstTabStop_ = control;
      previous = control;
    }
    // Items with id -1 are shown but cannot be looked up.
    if (item.id != -1) {
      dlg.itemText_[item.id] = text;
      auto child = std::make_unique<CWnd>(&dlg);
      // The control's Window is a bare pointer that the dialog's destructor deletes; the CWnd
      // itself belongs to items.
      child->window_ = new Window(*child, *this, control);
      child->window_->style = item.style;
      items[item.id] = std::move(child);
    }
  }
}

// A control's Window has no frame and leaves its widget to Qt's parent, the dialog's surface.
Window::Window(CWnd& control, Window& owningDialog, QWidget* w)
    : wnd(control), dialog(&owningDialog), widget(w) {}

// The controls' Windows go first, with window_ cleared so that their CWnds no longer reach them.
// Deleting the frame then deletes the surface and the control widgets, its descendants.
Window::~Window() {
  for (auto& [id, item] : items) {
    delete item->window_;
    item->window_ = nullptr;
  }
  if (frame) delete frame;
}

QPoint Window::ClientOriginOnScreen() const {
  const Window& d = *dialog;
  // Before the frame is shown Qt has no true screen position, so the origin is worked out from
  // windowPos and the fixed border and caption sizes.
  QPoint origin = d.frame->isVisible() ? d.widget->mapToGlobal(QPoint(0, 0))
                                       : d.windowPos + QPoint(kBorder, kBorder + kCaption);
  if (this == &d) return origin;
  return origin + widget->pos();
}

CRect Window::WindowRect() const {
  const QPoint o = ClientOriginOnScreen();
  const QSize s = widget->size();
  // A control's rectangle is its bare widget; a dialog's adds border and caption. right and bottom
  // lie one past the last pixel.
  if (dialog != this) return {o.x(), o.y(), o.x() + s.width(), o.y() + s.height()};
  return {o.x() - kBorder, o.y() - kBorder - kCaption, o.x() + s.width() + kBorder,
          o.y() + s.height() + kBorder};
}

// A group box counts as a control too, so a right press anywhere inside one opens no menu.
bool Window::IsOnControl(QPoint clientPos) const {
  for (QObject* child : widget->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w && w->isVisible() && w->geometry().contains(clientPos)) return true;
  }
  return false;
}

void Window::ShowSystemMenu(QPoint globalPos) {
  if (!systemMenu) return;
  QMenu menu(frame);
  for (const CMenu::Item& item : systemMenu->Items()) {
    if (item.flags & MF_SEPARATOR) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(ToQString(item.text));
    const UINT id = item.id;
    QObject::connect(action, &QAction::triggered, frame,
                     [this, id] { wnd.SendMessage(WM_SYSCOMMAND, id); });
  }
  menu.exec(globalPos);
}

int Window::Run(bool focusFirstControl) {
  // OnInitDialog may already have called EndDialog; the dialog is then never shown.
  if (ended_) return result_;
  // Centred as the framework centres a dialog: over its owner, or on the screen.
  const CRect own = WindowRect();
  QRect area;
  if (owner_ && owner_->Window()) {
    const CRect o = owner_->Window()->WindowRect();
    // CRect's right and bottom are exclusive, QRect's corner is inclusive.
    area = QRect(QPoint(o.left, o.top), QPoint(o.right - 1, o.bottom - 1));
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  }
  // center() rounds down, which the added (1, 1) makes up for: an area from 0 to 99 has its centre
  // at 49, so a window 40 wide starts at 30 and leaves 30 on either side.
  windowPos = area.center() - QPoint(own.Width() / 2, own.Height() / 2) + QPoint(1, 1);
  frame->move(windowPos);
  frame->show();
  if (focusFirstControl && firstTabStop_) firstTabStop_->setFocus();
  return frame->exec();
}

void Window::End(int result) {
  ended_ = true;
  result_ = result;
  // done makes exec return result. Without a visible frame there is no loop to leave, and Run
  // picks up the stored result.
  if (frame->isVisible()) frame->done(result);
}

void SetPaintObserver(void (*observer)()) { paintObserver = observer; }

QWidget* WidgetOf(const CWnd& wnd) { return wnd.Window() ? wnd.Window()->widget.data() : nullptr; }
QDialog* FrameOf(const CWnd& wnd) { return wnd.Window() ? wnd.Window()->dialog->frame : nullptr; }

}  // namespace platform

// --- the parts of CWnd and CDialog that need a window ---

INT_PTR CDialog::DoModal() {
  const platform::DialogTemplate* t = platform::FindDialogTemplate(static_cast<int>(templateId_));
  // Widgets need a QApplication; a plain QCoreApplication fails the cast and gives -1, like a
  // missing template.
  if (!t || !qobject_cast<QApplication*>(QCoreApplication::instance())) return -1;
  CWnd* owner = GetParent();
  if (!owner && AfxGetMainWnd() != this) owner = AfxGetMainWnd();
  auto window = std::make_unique<platform::Window>(*this, *t, owner);
  // Set before OnInitDialog, so that its code can already reach the controls.
  window_ = window.get();
  const BOOL focus = OnInitDialog();
  const int result = window->Run(focus != FALSE);
  window_ = nullptr;
  window.reset();
  // Comes last, with result in a local, because in MFC's convention a dialog may delete itself
  // here.
  PostNcDestroy();
  return result;
}

void CDialog::EndDialog(int result) {
  if (window_) window_->End(result);
}

BOOL CWnd::RedrawWindow(const CRect*, void*, UINT flags) {
  if (platform::Probe* probe = platform::Probe::Active())
    probe->Record(platform::RepaintEvent(flags));
  if (window_ && window_->widget) {
    // repaint runs WM_PAINT before this call returns; update queues it, and Qt merges several
    // requests into one. The rectangle is ignored, so the whole widget is redrawn.
    if (flags & RDW_UPDATENOW)
      window_->widget->repaint();
    else
      window_->widget->update();
  }
  return TRUE;
}

void CWnd::SetDlgItemText(int id, const CString& text) {
  // Stored first, so the text is kept even when no window exists to show it.
  itemText_[id] = text;
  if (platform::Probe* probe = platform::Probe::Active()) {
    probe->Record(platform::ControlTextEvent(id, text));
  }
  if (!window_) return;
  auto it = window_->items.find(id);
  if (it == window_->items.end()) return;
  QWidget* w = it->second->window_->widget;
  if (auto* label = qobject_cast<QLabel*>(w))
    label->setText(platform::StaticText(text, it->second->window_->style));
  else if (auto* button = qobject_cast<QPushButton*>(w))
    button->setText(platform::ToQString(text));
}

// The pointer belongs to the dialog's Window and is valid only until DoModal tears that down.
CWnd* CWnd::GetDlgItem(int id) const {
  if (!window_) return nullptr;
  auto it = window_->items.find(id);
  return it == window_->items.end() ? nullptr : it->second.get();
}

void CWnd::GetWindowRect(CRect* rect) const { *rect = window_ ? window_->WindowRect() : CRect{}; }

void CWnd::GetClientRect(CRect* rect) const {
  *rect = window_ ? CRect{0, 0, window_->widget->width(), window_->widget->height()} : CRect{};
}

BOOL CWnd::IsIconic() const {
  return window_ && window_->dialog->frame->isMinimized() ? TRUE : FALSE;
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
  if (!window_) return nullptr;
  platform::Window& d = *window_->dialog;
  HICON& slot = bigIcon ? d.bigIcon : d.smallIcon;
  HICON previous = slot;
  slot = icon;
  // The big and small icons have separate slots, but the frame shows whichever was set last; null
  // clears it.
  d.frame->setWindowIcon(icon ? icon->Get() : QIcon());
  return previous;
}

CMenu* CWnd::GetSystemMenu(BOOL) { return window_ ? window_->dialog->systemMenu.get() : nullptr; }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_SYSCOMMAND:
      // The low four bits of a system command are reserved for the system and masked off: 0xF063
      // still counts as SC_CLOSE.
      if ((wParam & 0xFFF0) == SC_CLOSE) return SendMessage(WM_COMMAND, IDCANCEL);
      if ((wParam & 0xFFF0) == SC_MOVE && window_ && window_->dialog->frame->windowHandle()) {
        window_->dialog->frame->windowHandle()->startSystemMove();
      }
      return 0;
    case WM_ICONERASEBKGND:
      // Does nothing outside WM_PAINT, when no painter exists.
      if (window_ && window_->painting) {
        window_->painting->painter->fillRect(window_->widget->rect(),
                                             window_->painting->background);
      }
      return 0;
    default:
      return 0;
  }
}
