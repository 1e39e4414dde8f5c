#include "platform/Effects.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/App.h"
#include "platform/Probe.h"

int AfxMessageBox(const CString& text, UINT type, UINT) {
  if (platform::Probe* probe = platform::Probe::Active()) {
    probe->Record(platform::MessageBoxEvent(text, type));
    return IDOK;
  }
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
  QMessageBox box(QMessageBox::Warning, QString::fromStdString(AfxAppName().ToUtf8()),
                  QString::fromStdString(text.ToUtf8()), QMessageBox::Ok,
                  QApplication::activeModalWidget());
  box.setTextFormat(Qt::PlainText);
  box.exec();
  return IDOK;
}
