// The application's event loop on Qt, and the end of every dialog when the run is abandoned.
#include <QApplication>

#include "platform/Backend.h"
#include "platform/qt/Window.h"

namespace platform {

int RunApplication(int argc, char** argv, const CString& name, int (*body)()) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(qt::ToQString(name));
  return body();
}

void AbandonAllDialogs() { qt::DialogWindow::EndAll(IDABORT); }

}  // namespace platform
