// Message boxes as QMessageBox: the buttons and icon of the type, plain text.
#include <QApplication>
#include <QMessageBox>

#include "platform/Backend.h"
#include "platform/qt/Window.h"

namespace platform {

// Splits type into a button set and an icon, runs the box modally, and turns the clicked button
// back into its Win32 ID.
int ShowMessageBox(const CString& text, const CString& caption, UINT type) {
  // Widgets need a QApplication; without one no box appears, and 0 matches none of the button IDs.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
  using B = QMessageBox::StandardButton;
  struct Kind {
    UINT type;
    QMessageBox::StandardButtons buttons;
    B escape;
  };
  static const Kind kinds[] = {
      {MB_OK, B::Ok, B::Ok},
      {MB_OKCANCEL, B::Ok | B::Cancel, B::Cancel},
      {MB_ABORTRETRYIGNORE, B::Abort | B::Retry | B::Ignore, B::NoButton},
      {MB_YESNOCANCEL, B::Yes | B::No | B::Cancel, B::Cancel},
      {MB_YESNO, B::Yes | B::No, B::NoButton},
      {MB_RETRYCANCEL, B::Retry | B::Cancel, B::Cancel},
  };
  // A button type outside the table keeps this first row, a lone OK.
  Kind kind = kinds[0];
  for (const Kind& k : kinds) {
    // MB_YESNO | MB_ICONQUESTION, masked, leaves MB_YESNO and picks the Yes/No row.
    if (k.type == (type & MB_TYPEMASK)) kind = k;
  }
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
      icon = QMessageBox::Critical;
      break;
    case MB_ICONQUESTION:
      icon = QMessageBox::Question;
      break;
    case MB_ICONEXCLAMATION:
      icon = QMessageBox::Warning;
      break;
    case MB_ICONASTERISK:
      icon = QMessageBox::Information;
      break;
    default:
      break;
  }
  // With a modal dialog open the box becomes its child; otherwise the parent is null and the box
  // stands alone.
  QMessageBox box(icon, qt::ToQString(caption), qt::ToQString(text), kind.buttons,
                  QApplication::activeModalWidget());
  // By default Qt guesses the format, and text that looks like HTML would be rendered as markup.
  box.setTextFormat(Qt::PlainText);
  if (kind.escape != B::NoButton) box.setEscapeButton(kind.escape);
  // The box is a local, so the null call after exec withdraws this pointer before the box is
  // destroyed.
  qt::DialogWindow::TrackBox(&box);
  box.exec();
  qt::DialogWindow::TrackBox(nullptr);
  // A null clicked button gives NoButton here, which falls to the default case.
  switch (box.standardButton(box.clickedButton())) {
    case B::Ok:
      return IDOK;
    case B::Cancel:
      return IDCANCEL;
    case B::Abort:
      return IDABORT;
    case B::Retry:
      return IDRETRY;
    case B::Ignore:
      return IDIGNORE;
    case B::Yes:
      return IDYES;
    case B::No:
      return IDNO;
    default:
      // Closed without a button (Esc or the close box): its escape button, if any.
      return kind.escape == B::Cancel ? IDCANCEL : IDOK;
  }
}

}  // namespace platform
