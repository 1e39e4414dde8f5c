// The window tests run real dialogs on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/QtRuntime.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Turns played here beep: not on the sound server whose sink the tone tests record at the
  // same time (CI's), but into nothing, so that those tests hear only their own tones.
  qputenv("PULSE_SERVER", "unix:/nonexistent/quellmar-ui-tests");
  const support::QtRuntimeFolder runtime;  // outlives the application
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
