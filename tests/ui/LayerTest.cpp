#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "game/GameDlg.h"
#include "platform/App.h"
#include "platform/Effects.h"
#include "tests/ui/Modal.h"
#include "tests/ui/Nested.h"

namespace {

// Runs check on the popup or modal box that the next call opens, then closes it.
template <typename Widget>
void WhenShown(std::function<void(Widget*)> check) {
  QTimer::singleShot(0, [check] {
    QWidget* w = QApplication::activePopupWidget();
    if (!w) w = QApplication::activeModalWidget();
    auto* typed = qobject_cast<Widget*>(w);
    if (!typed) {
      ADD_FAILURE() << "nothing of the expected kind is open";
      if (w) w->close();
      return;
    }
    check(typed);
  });
}

TEST(MessageBox, IsModalWithOkTheExclamationIconTheAppNameAndPlainText) {
  bool seen = false;
  WhenShown<QMessageBox>([&](QMessageBox* box) {
    seen = true;
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->windowTitle(), QString::fromStdString(AfxAppName().ToUtf8()));
    EXPECT_EQ(box->windowTitle(), QString("ui_tests"));
    EXPECT_EQ(box->text(), QString("ランキングファイルが書き込めません:/tmp/<b>x</b>"));
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    box->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(AfxMessageBox(CString::Text("ランキングファイルが書き込めません:/tmp/<b>x</b>"), MB_OK),
            IDOK);
  EXPECT_TRUE(seen);
}

TEST(SystemMenu, ARightClickOffTheBoardOpensItAndCloseEndsTheDialog) {
  CGameDlg dlg;
  QStringList texts;
  INT_PTR result = modal::Run(dlg, [&] {
    WhenShown<QMenu>([&](QMenu* menu) {
      for (QAction* a : menu->actions()) texts << (a->isSeparator() ? "-" : a->text());
      for (QAction* a : menu->actions()) {
        if (a->text().startsWith("閉じる")) a->trigger();
      }
      menu->close();
    });
    QTest::mouseClick(platform::WidgetOf(dlg), Qt::RightButton, {}, QPoint(10, 380));
  });
  EXPECT_EQ(texts,
            (QStringList{"移動(&M)", "閉じる(&C)\tAlt+F4", "-", "バージョン情報 Quellmar(&A)..."}));
  EXPECT_EQ(result, IDCANCEL);
}

TEST(SystemMenu, ARightClickOnTheBoardOpensNothing) {
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    QTest::mouseClick(platform::WidgetOf(dlg), Qt::RightButton, {}, QPoint(200, 200));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  });
}

TEST(SystemMenu, AltSpaceOpensItAndTheAboutItemOpensTheAboutBox) {
  CGameDlg dlg;
  bool opened = false, about = false;
  INT_PTR result = modal::Run(dlg, [&] {
    WhenShown<QMenu>([&](QMenu* menu) {
      opened = true;
      nested::WhenOpens(
          platform::FrameOf(dlg),
          [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), QString("バージョン情報 Quellmar"));
            QTest::keyClick(d, Qt::Key_Escape);
          },
          &about);
      QAction* item = menu->actions().last();
      EXPECT_TRUE(item->isEnabled());
      item->trigger();
      menu->close();
    });
    QTest::keyClick(platform::FrameOf(dlg), Qt::Key_Space, Qt::AltModifier);
  });
  EXPECT_TRUE(opened);
  EXPECT_TRUE(about);
  EXPECT_EQ(result, modal::kLeftOpen);
}

}  // namespace
