// The application's event loop on Qt, and the end of every dialog when the run is abandoned.
#include <QApplication>

#include "platform/Backend.h"
#include "platform/qt/Window.h"

namespace platform {

int RunApplication(int argc, char** argv, const CString& name, int (*body)()) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(qt::ToQString(name));
  // Wayland's app id: a dock matches the window to the desktop entry of this name, and so
  // shows its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(QUELLMAR_APP_ID));
  return body();
}

void AbandonAllDialogs() { qt::DialogWindow::EndAll(IDABORT); }

}  // namespace platform
