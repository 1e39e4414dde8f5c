// The window tests at a scale factor of 2, as on a 192-dpi screen: real dialogs on Qt's
// offscreen platform, each logical pixel drawn as 2 x 2 device pixels.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/QtRuntime.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_SCALE_FACTOR", "2");
  const support::QtRuntimeFolder runtime;  // outlives the application
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
