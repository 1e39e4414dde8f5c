// The controls of a dialog template as Qt widgets, one entry of the table per item class.
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "platform/qt/Painting.h"
#include "platform/qt/Window.h"

namespace platform::qt {
namespace {

// A group box as Windows draws it: an etched frame and the title, nothing inside, so the
// dialog's own painting shows through untouched.
class GroupBox : public QWidget {
 public:
  GroupBox(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
    // Presses go through to the dialog, as they do on Windows.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  void SetTitle(const QString& title) {
    title_ = title;
    update();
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
  QString title_;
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
    default:
      return nullptr;
  }
}

QWidget* MakeStatic(DialogWindow&, const DialogItem& item, QWidget* parent) {
  if ((item.style & SS_TYPEMASK) != SS_LEFT) return nullptr;
  auto* label = new QLabel(StaticText(CString::Text(item.text), item.style), parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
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
};

}  // namespace

QWidget* BuildControl(DialogWindow& dialog, const DialogItem& item, QWidget* parent) {
  for (const ClassEntry& entry : kClasses) {
    if (entry.cls == item.cls) return entry.make(dialog, item, parent);
  }
  return nullptr;
}

// Controls whose text the user can change are read live; the others hold what was set.
CString ControlWindow::GetText() const { return text_; }

void ControlWindow::SetText(const CString& text) {
  text_ = text;
  if (auto* label = qobject_cast<QLabel*>(widget_)) {
    label->setText(StaticText(text, style_));
  } else if (auto* button = qobject_cast<QPushButton*>(widget_)) {
    button->setText(ToQString(text));
  } else if (auto* box = dynamic_cast<GroupBox*>(widget_.data())) {
    box->SetTitle(StaticText(text, style_));
  }
}

}  // namespace platform::qt
