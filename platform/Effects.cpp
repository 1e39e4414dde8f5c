/*
 * Shows a modal warning box, unless an active Probe records the message and answers IDOK in its
 * place. Without a QApplication nothing is shown and the result is 0.
 */
#include "platform/Effects.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/App.h"
#include "platform/Probe.h"
#include "platform/Window.h"

int AfxMessageBox(const CString& text, UINT type, UINT) {
  if (platform::Probe* probe = platform::Probe::Active()) {
    probe->Record(platform::MessageBoxEvent(text, type));
    return IDOK;
  }
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
  QMessageBox box(QMessageBox::Warning, platform::ToQString(AfxAppName()),
                  platform::ToQString(text), QMessageBox::Ok, QApplication::activeModalWidget());
  box.setTextFormat(Qt::PlainText);
  box.exec();
  return IDOK;
}
