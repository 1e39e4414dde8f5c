// The contract suite over the Qt back end on the offscreen platform: each step runs from the
// dialog's event loop once the events before it are handled, the inputs are QTest's clicks
// and keys on the widgets (the close box: the window's close event), the pixels are the
// client area's grab.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "platform/qt/TestHooks.h"
#include "tests/conformance/Harness.h"
#include "tests/support/QtRuntime.h"
#include "tests/support/TempFolder.h"

namespace harness {

INT_PTR Run(CDialog& dlg, const std::vector<std::function<void()>>& steps) {
  std::size_t next = 0;
  std::function<void()> step = [&] {
    QWidget* frame = platform::FrameOf(dlg);
    if (!frame) return;
    // A script that failed half-way leaves the dialog open: end it, or the test would hang.
    if (next == steps.size()) {
      dlg.EndDialog(-2);
      return;
    }
    steps[next++]();
    // After what the step posted (a menu's command); the timer goes with the window.
    if (QWidget* still = platform::FrameOf(dlg)) QTimer::singleShot(0, still, step);
  };
  QTimer::singleShot(0, step);
  return dlg.DoModal();
}

namespace {

// Opens popup index of the menu bar with a click on its title; null when none opened.
QMenu* OpenPopup(CDialog& dlg, int index) {
  auto* bar = platform::FrameOf(dlg)->findChild<QMenuBar*>();
  QAction* title = bar ? bar->actions().value(index) : nullptr;
  if (!title) return nullptr;
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  return menu == title->menu() ? menu : nullptr;
}

}  // namespace

bool Deliver(CDialog& dlg, Input input, const Where& where) {
  QWidget* frame = platform::FrameOf(dlg);
  // Through the window system, which holds a press back from a window that a modal dialog
  // blocks.
  const QPoint point = platform::WidgetOf(dlg)->mapTo(frame, QPoint(where.point.x, where.point.y));
  QWidget* focus = platform::WidgetOf(*dlg.GetDlgItem(where.focus));
  switch (input) {
    case Input::Press:
      QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, point);
      return true;
    case Input::QuickSecondPress:
      QTest::mouseDClick(frame->windowHandle(), Qt::LeftButton, {}, point);
      return true;
    case Input::Enter:
      QTest::keyClick(focus, Qt::Key_Return);
      return true;
    case Input::Esc:
      QTest::keyClick(focus, Qt::Key_Escape);
      return true;
    case Input::CloseBox:
      frame->close();
      return true;
    case Input::MenuItem:
    case Input::PopupOpening: {
      QMenu* menu = OpenPopup(dlg, where.popup);
      EXPECT_NE(menu, nullptr) << "popup " << where.popup << " did not open";
      if (!menu) return true;
      if (input == Input::PopupOpening) {
        menu->close();
        return true;
      }
      QAction* item = nullptr;
      for (QAction* a : menu->actions()) {
        if (a->text() == QString::fromUtf8("二番目")) item = a;
      }
      EXPECT_NE(item, nullptr);
      if (item) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
      if (QWidget* open = QApplication::activePopupWidget()) open->close();
      return true;
    }
    case Input::RadioClick: {
      // On its round mark: the rest of a wide button past its text takes no click.
      QWidget* radio = platform::WidgetOf(*dlg.GetDlgItem(where.radio));
      const int mark = radio->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth);
      QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(mark / 2 + 1, radio->height() / 2));
      return true;
    }
    case Input::ButtonClick:
      QTest::mouseClick(platform::WidgetOf(*dlg.GetDlgItem(where.button)), Qt::LeftButton);
      return true;
  }
  return false;
}

std::function<bool()> WindowGoneLater(CDialog& dlg) {
  return [frame = QPointer<QDialog>(platform::FrameOf(dlg))] { return frame.isNull(); };
}

const bool kRadioButtonsCheckThemselves = true;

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
