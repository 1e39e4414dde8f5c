// The controls of a dialog template as Qt widgets, one entry of the table per item class.
#include "platform/qt/Controls.h"

#include <QButtonGroup>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <memory>
#include <optional>

#include "platform/Gdi.h"
#include "platform/Labels.h"
#include "platform/qt/Painting.h"
#include "platform/qt/Window.h"

namespace platform::qt {
namespace {

// A radio button that notifies BN_CLICKED whenever the user selects it: by a click, by the
// keyboard or through a screen reader's toggle action, and again on a click when it is
// selected already. SetCheck from the program notifies nothing.
class RadioButton : public QRadioButton {
 public:
  RadioButton(const QString& text, CWnd& dialog, int id, QWidget* parent)
      : QRadioButton(text, parent) {
    CWnd* wnd = &dialog;
    auto notify = [wnd, id] { WindowLink::Send(*wnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED)); };
    // A click selects the button between pressed and released; clicked follows.
    connect(this, &QAbstractButton::pressed, this, [this] { clicking_ = true; });
    connect(this, &QAbstractButton::released, this, [this] { clicking_ = false; });
    connect(this, &QAbstractButton::clicked, this, notify);
    connect(this, &QAbstractButton::toggled, this, [this, notify](bool on) {
      if (on && !clicking_ && !quiet_) notify();
    });
  }

  void SetCheckQuietly(bool on) {
    quiet_ = true;
    QButtonGroup* group = this->group();
    // An exclusive group keeps one button selected; the program may clear them all.
    const bool exclusive = group && group->exclusive();
    if (!on && exclusive) group->setExclusive(false);
    setChecked(on);
    if (!on && exclusive) group->setExclusive(true);
    quiet_ = false;
  }

 private:
  bool clicking_ = false;
  bool quiet_ = false;
};

// A multi-line edit box as Windows shows one: CR LF breaks a line, and the box wraps long
// lines unless it scrolls sideways. A box without WS_VSCROLL shows a vertical scroll bar all
// the same while its text does not fit, so that no reader misses a line below the edge.
class MultiLineEdit : public QTextEdit {
 public:
  MultiLineEdit(std::uint32_t style, QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    setTabChangesFocus(true);
    setReadOnly((style & ES_READONLY) != 0);
    if (style & ES_READONLY) {
      setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
      // Read-only boxes show the dialog's face, as Windows draws them.
      QPalette p = palette();
      p.setColor(QPalette::Base, p.color(QPalette::Window));
      setPalette(p);
    }
    setLineWrapMode((style & ES_AUTOHSCROLL) ? NoWrap : WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);  // a word wider than the box too
    // A box the user types in decides as its text grows; a read-only box where its text is set.
    barWhenNeeded_ = !(style & WS_VSCROLL) && (style & ES_READONLY);
    setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn
                               : barWhenNeeded_     ? Qt::ScrollBarAlwaysOff
                                                    : Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn
                                                      : Qt::ScrollBarAlwaysOff);
    if (!(style & WS_BORDER)) setFrameShape(QFrame::NoFrame);
    document()->setDocumentMargin(2);
  }

  void SetText(const CString& text) {
    setPlainText(ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    SpaceLines();
    FitScrollBar();
  }
  std::optional<CString> Text() const {
    return FromQString(toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
  }

 private:
  // Lines one em apart, as Windows spaces them in the Japanese dialog fonts, whose cells are
  // exactly one em tall; the stand-ins add a pixel or more, and a box sized for the original
  // font would then hide its last line. (A QTextEdit for this: QPlainTextEdit ignores a
  // block's line height.)
  void SpaceLines() {
    QTextBlockFormat spacing;
    spacing.setLineHeight(QFontInfo(font()).pixelSize(), QTextBlockFormat::FixedHeight);
    // Not a step the user could undo; text set by the program starts a new history anyway.
    document()->setUndoRedoEnabled(false);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(spacing);
    document()->setUndoRedoEnabled(true);
  }

  // Measured at the box's full width: laid out beside a bar, a text that fits without one
  // can wrap into more lines and seem to need it (Qt's AsNeeded keeps a bar for that reason).
  // The empty line after a final line break holds nothing to read.
  void FitScrollBar() {
    if (!barWhenNeeded_) return;
    const std::unique_ptr<QTextDocument> laidOut(document()->clone());
    laidOut->setDocumentMargin(document()->documentMargin());
    QTextCursor end(laidOut.get());
    end.movePosition(QTextCursor::End);
    while (end.block().length() == 1 && end.block().previous().isValid()) end.deletePreviousChar();
    laidOut->setTextWidth(contentsRect().width());
    const bool fits = laidOut->size().height() <= contentsRect().height();
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
  }

  bool barWhenNeeded_ = false;
};

// An icon static: the icon at its standard size, which sets the control's size.
class IconStatic : public QWidget {
 public:
  IconStatic(HICON icon, QWidget* parent) : QWidget(parent), icon_(ToQIcon(icon)) {
    const int size = GetSystemMetrics(SM_CXICON);
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    icon_.paint(&p, rect());
  }

 private:
  QIcon icon_;
};

// A group box as Windows draws it: an etched frame and the title, nothing inside, so the
// dialog's own painting shows through untouched.
class GroupBox : public QWidget {
 public:
  GroupBox(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
    // Presses go through to the dialog, as they do on Windows.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    Rename();
  }

  void SetTitle(const QString& title) {
    title_ = title;
    Rename();
    update();
  }

  // The control inside the box takes its caption as its name for screen readers.
  void Label(QWidget* control) {
    labelled_.push_back(control);
    Rename();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QFontMetrics fm(font());
    const int top = title_.isEmpty() ? 0 : fm.height() / 2;
    const QRect outer(0, top, width(), height() - top);
    FillRing(p, outer.adjusted(0, 0, -1, -1), palette().color(QPalette::Dark));
    FillRing(p, outer.adjusted(1, 1, 0, 0), palette().color(QPalette::Light));
    if (!title_.isEmpty()) {
      const QRect text(8, 0, fm.horizontalAdvance(title_) + 4, fm.height());
      p.fillRect(text, palette().color(QPalette::Window));
      p.setPen(palette().color(QPalette::WindowText));
      p.drawText(text, Qt::AlignCenter | Qt::TextShowMnemonic, title_);
    }
  }

 private:
  void Rename() {
    setAccessibleName(title_);
    for (QWidget* w : labelled_) {
      if (w) w->setAccessibleName(title_);
    }
  }

  QString title_;
  std::vector<QPointer<QWidget>> labelled_;
};

QWidget* MakeButton(DialogWindow& dialog, const DialogItem& item, QWidget* parent) {
  const CString text = CString::Text(item.text);
  switch (item.style & BS_TYPEMASK) {
    case BS_GROUPBOX:
      return new GroupBox(StaticText(text, 0), parent);
    case 0:  // BS_PUSHBUTTON
    case BS_DEFPUSHBUTTON: {
      auto* button = new QPushButton(ToQString(text), parent);
      button->setAutoDefault(false);
      button->setDefault((item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
      const int id = item.id;
      CWnd* wnd = &dialog.Wnd();
      QObject::connect(button, &QPushButton::clicked, button, [wnd, id] {
        WindowLink::Send(*wnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED));
      });
      return button;
    }
    case BS_AUTORADIOBUTTON: {
      auto* radio = new RadioButton(ToQString(text), dialog.Wnd(), item.id, parent);
      dialog.RadioGroup()->addButton(radio);
      return radio;
    }
    default:
      return nullptr;
  }
}

// A resource named by its number, as "#128".
std::optional<UINT> ResourceNumber(const char* text) {
  if (!text || text[0] != '#' || !text[1]) return std::nullopt;
  UINT n = 0;
  for (const char* c = text + 1; *c; ++c) {
    if (*c < '0' || *c > '9' || n > 0xFFFF) return std::nullopt;
    n = n * 10 + static_cast<UINT>(*c - '0');
  }
  return n;
}

QWidget* MakeStatic(DialogWindow&, const DialogItem& item, QWidget* parent) {
  if ((item.style & SS_TYPEMASK) == SS_ICON) {
    const std::optional<UINT> id = ResourceNumber(item.text);
    HICON icon = id ? ::LoadIcon(*id) : nullptr;
    return icon ? new IconStatic(icon, parent) : nullptr;
  }
  if ((item.style & SS_TYPEMASK) != SS_LEFT) return nullptr;
  auto* label = new QLabel(StaticText(CString::Text(item.text), item.style), parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);  // SS_LEFT breaks lines that are too long for it
  return label;
}

// A multi-line box here; a single-line box is the name box of EditBox.cpp.
QWidget* MakeAnyEdit(DialogWindow& dialog, const DialogItem& item, QWidget* parent) {
  if (!(item.style & ES_MULTILINE)) return MakeEdit(dialog, item, parent);
  auto* box = new MultiLineEdit(item.style, parent);
  // A box has no text of its own to be named by; it is named after its dialog.
  box->setAccessibleName(dialog.Frame()->windowTitle());
  return box;
}

using Factory = QWidget* (*)(DialogWindow&, const DialogItem&, QWidget*);
struct ClassEntry {
  ItemClass cls;
  Factory make;
};

// Every item class this back end can build; a template naming another stops its dialog.
constexpr ClassEntry kClasses[] = {
    {ItemClass::Button, &MakeButton},
    {ItemClass::Static, &MakeStatic},
    {ItemClass::Edit, &MakeAnyEdit},
    {ItemClass::ListView, &MakeListView},
};

}  // namespace

QWidget* BuildControl(DialogWindow& dialog, const DialogItem& item, QWidget* parent) {
  for (const ClassEntry& entry : kClasses) {
    if (entry.cls == item.cls) return entry.make(dialog, item, parent);
  }
  return nullptr;
}

// Controls whose text the user can change are read live; the others hold what was set.
CString ControlWindow::GetText() const {
  if (auto* edit = qobject_cast<QLineEdit*>(widget_)) {
    return FromQString(edit->text()).value_or(text_);
  }
  if (auto* box = dynamic_cast<MultiLineEdit*>(widget_.data())) {
    if (std::optional<CString> text = box->Text()) return *text;
  }
  return text_;
}

void ControlWindow::SetText(const CString& text) {
  text_ = text;
  if (auto* edit = qobject_cast<QLineEdit*>(widget_)) {
    edit->setText(ToQString(text));
  } else if (auto* label = qobject_cast<QLabel*>(widget_)) {
    label->setText(StaticText(text, style_));
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget_)) {
    button->setText(ToQString(text));
  } else if (auto* box = dynamic_cast<GroupBox*>(widget_.data())) {
    box->SetTitle(StaticText(text, style_));
  } else if (auto* edit = dynamic_cast<MultiLineEdit*>(widget_.data())) {
    edit->SetText(text);
  }
}

int ControlWindow::GetCheck() const {
  auto* radio = dynamic_cast<RadioButton*>(widget_.data());
  return radio && radio->isChecked() ? 1 : 0;
}

void ControlWindow::SetCheck(int check) {
  if (auto* radio = dynamic_cast<RadioButton*>(widget_.data())) radio->SetCheckQuietly(check != 0);
}

}  // namespace platform::qt

namespace platform::qt {

ReportList* ControlWindow::AsReportList() { return dynamic_cast<ReportList*>(widget_.data()); }

EditBox* ControlWindow::AsEditBox() { return dynamic_cast<EditBox*>(widget_.data()); }

void NameByLabels(const DialogTemplate& t, const std::vector<QWidget*>& widgets) {
  for (std::size_t k = 0; k < t.items.size(); ++k) {
    const int at = LabelOf(t, k);
    if (at < 0 || !widgets[at] || !widgets[k]) continue;
    if (auto* box = dynamic_cast<GroupBox*>(widgets[at])) {
      box->Label(widgets[k]);
    } else if (auto* text = qobject_cast<QLabel*>(widgets[at])) {
      text->setBuddy(widgets[k]);  // the label's text, as it changes, names the control
    }
  }
}

}  // namespace platform::qt
