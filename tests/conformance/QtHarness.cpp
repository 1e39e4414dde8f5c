// The contract suite over the Qt back end on the offscreen platform: the script runs from the
// dialog's event loop, the pixels are the client area's grab.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include "platform/qt/TestHooks.h"
#include "tests/conformance/Harness.h"
#include "tests/support/QtRuntime.h"
#include "tests/support/TempFolder.h"

namespace harness {

INT_PTR Run(CDialog& dlg, const std::function<void()>& script) {
  QTimer::singleShot(0, [&] {
    script();
    // A script that failed half-way leaves the dialog open: end it, or the test would hang.
    if (dlg.Native()) dlg.EndDialog(-2);
  });
  return dlg.DoModal();
}

Pixels Repainted(CDialog& dlg) {
  const QImage image = platform::WidgetOf(dlg)->grab().toImage();
  return [image](int x, int y) -> std::optional<COLORREF> {
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
  };
}

std::string Folder() {
  static const support::TempFolder folder("quellmar-conformance");
  return folder.path().string();
}

}  // namespace harness

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const support::QtRuntimeFolder runtime;  // outlives the application
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
