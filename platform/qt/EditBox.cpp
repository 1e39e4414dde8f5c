// The single-line edit box. Its limit counts bytes of CP932, as CString counts
// every length, and it takes only characters that CP932 can hold: the box refuses anything
// else where it is typed and keeps what it had. It takes no control character at all: a tab
// or a line break in a name would split its line of ranking.txt.
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QValidator>
#include <algorithm>
#include <optional>

#include "platform/qt/Controls.h"
#include "platform/qt/Window.h"

namespace platform::qt {
namespace {

bool IsControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }

// The CP932 length of text, or empty when CP932 cannot hold it.
std::optional<int> Cp932Length(const QString& text) {
  const std::optional<CString> bytes = FromQString(text);
  if (!bytes) return std::nullopt;
  return bytes->GetLength();
}

// The part of inserted that fits into room bytes: whole characters from its start up to its
// first line break, as a single-line box takes a paste, without its other control characters.
// Empty when a character that would go in cannot be held by CP932: then nothing goes in.
std::optional<QString> Fit(const QString& inserted, int room) {
  QString taken;
  int used = 0;
  for (qsizetype i = 0; i < inserted.size() && used < room;) {
    if (inserted[i] == '\r' || inserted[i] == '\n') break;
    if (IsControl(inserted[i])) {
      ++i;
      continue;
    }
    const qsizetype width = inserted[i].isHighSurrogate() && i + 1 < inserted.size() ? 2 : 1;
    const QString character = inserted.mid(i, width);
    const std::optional<int> bytes = Cp932Length(character);
    if (!bytes) return std::nullopt;
    if (used + *bytes > room) break;  // a double-byte character is never split
    taken += character;
    used += *bytes;
    i += width;
  }
  return taken;
}

// The character index at a CP932 byte offset of text.
qsizetype IndexAtByte(const QString& text, int byteOffset) {
  int bytes = 0;
  qsizetype i = 0;
  while (i < text.size() && bytes < byteOffset) {
    const qsizetype width = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    bytes += Cp932Length(text.mid(i, width)).value_or(1);
    i += width;
  }
  return i;
}

// The last word on every change, however the text arrived: a change that leaves text CP932
// cannot hold, a control character, or more bytes than the limit, is undone by the line edit.
class Cp932Validator : public QValidator {
 public:
  Cp932Validator(const int& limit, QObject* parent) : QValidator(parent), limit_(limit) {}

  State validate(QString& input, int&) const override {
    if (std::any_of(input.cbegin(), input.cend(), IsControl)) return Invalid;
    const std::optional<int> bytes = Cp932Length(input);
    return bytes && *bytes <= limit_ ? Acceptable : Invalid;
  }

 private:
  const int& limit_;
};

class EditBoxWidget : public QLineEdit, public EditBox {
 public:
  explicit EditBoxWidget(QWidget* parent) : QLineEdit(parent) {
    setValidator(new Cp932Validator(limit_, this));
    // A Windows edit box takes no dropped text.
    setAcceptDrops(false);
  }

  void LimitText(int bytes) override { limit_ = bytes <= 0 ? kLargestLimit : bytes; }

  // Byte offsets; 0 and -1 select everything, a start of -1 selects nothing.
  void SetSelection(int startByte, int endByte) override {
    if (startByte == -1) {
      deselect();
      return;
    }
    const QString t = text();
    const qsizetype start = IndexAtByte(t, startByte);
    const qsizetype end = endByte < 0 ? t.size() : IndexAtByte(t, endByte);
    setSelection(static_cast<int>(start), static_cast<int>(end - start));
  }

  // Set, it comes before the label's (the buddy's) text.
  void SetAccessibleName(const CString& name) override {
    setAccessibleName(QString::fromStdString(name.ToUtf8()));
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->matches(QKeySequence::Paste)) {
      Paste(QClipboard::Clipboard);
      e->accept();
      return;
    }
    QLineEdit::keyPressEvent(e);
  }

  void inputMethodEvent(QInputMethodEvent* e) override {
    if (e->commitString().isEmpty()) {
      QLineEdit::inputMethodEvent(e);
      return;
    }
    // What stays of the text once the commit has replaced the selection and its range.
    QString kept = text();
    qsizetype cursor = cursorPosition();
    if (hasSelectedText()) {
      cursor = selectionStart();
      kept.remove(cursor, selectedText().size());
    }
    if (e->replacementLength() > 0) {
      const qsizetype from = std::clamp<qsizetype>(cursor + e->replacementStart(), 0, kept.size());
      kept.remove(from, std::min<qsizetype>(e->replacementLength(), kept.size() - from));
    }
    const std::optional<QString> fitted =
        Fit(e->commitString(), limit_ - Cp932Length(kept).value_or(limit_));
    QInputMethodEvent cut(e->preeditString(), e->attributes());
    // A commit refused whole replaces nothing either: the box keeps what it had.
    if (fitted && !fitted->isEmpty())
      cut.setCommitString(*fitted, e->replacementStart(), e->replacementLength());
    QLineEdit::inputMethodEvent(&cut);
    e->setAccepted(cut.isAccepted());
  }

  void mouseReleaseEvent(QMouseEvent* e) override {
    // The X11 selection pasted with the middle button obeys the limit too.
    if (e->button() == Qt::MiddleButton && !isReadOnly() &&
        QGuiApplication::clipboard()->supportsSelection()) {
      deselect();
      Paste(QClipboard::Selection);
      e->accept();
      return;
    }
    QLineEdit::mouseReleaseEvent(e);
  }

  void contextMenuEvent(QContextMenuEvent* e) override {
    QMenu* menu = createStandardContextMenu();
    for (QAction* action : menu->actions()) {
      // Named since Qt 6.5; before, known by the text QLineEdit gives it.
      if (action->objectName() == "edit-paste" ||
          action->text().section('\t', 0, 0) == QLineEdit::tr("&Paste")) {
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        QObject::connect(action, &QAction::triggered, this,
                         [this] { Paste(QClipboard::Clipboard); });
      }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
  }

 private:
  // Inserts as much of the clipboard's text as fits in place of the selection.
  void Paste(QClipboard::Mode mode) {
    if (isReadOnly()) return;
    QString kept = text();
    if (hasSelectedText()) kept.remove(selectionStart(), selectedText().size());
    const std::optional<QString> fitted =
        Fit(QGuiApplication::clipboard()->text(mode), limit_ - Cp932Length(kept).value_or(limit_));
    if (fitted && !fitted->isEmpty()) insert(*fitted);
  }

  int limit_ = kDefaultLimit;
};

}  // namespace

QWidget* MakeEdit(DialogWindow&, const DialogItem& item, QWidget* parent) {
  // Only the single-line box that scrolls its text sideways.
  if ((item.style & 0xFFFFU) != ES_AUTOHSCROLL) return nullptr;
  auto* edit = new EditBoxWidget(parent);
  edit->setFrame((item.style & WS_BORDER) != 0);
  // The template's text is the box's first text, as a Win32 edit control takes it.
  edit->setText(QString::fromUtf8(item.text));
  return edit;
}

}  // namespace platform::qt
