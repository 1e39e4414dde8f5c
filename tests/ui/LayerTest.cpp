/*
 * Checks the layer that carries the game's Windows-style calls over to Qt: message boxes, failing
 * handlers, templates that cannot be built, and the system menu. Many of these calls block in an
 * event loop of their own, so a test first queues a handler with a zero timer and then makes the
 * call; the handler inspects what opened and closes it, which lets the call return. Dialogs go
 * through modal::Run, whose callback acts on the open dialog and whose return value is the
 * dialog's result. The abandoned state set by an exception outlives the dialogs that failed, until
 * the next run clears it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "game/GameDlg.h"
#include "platform/App.h"
#include "platform/Backend.h"
#include "platform/ToneAndMessageBox.h"
#include "tests/ui/Modal.h"
#include "tests/ui/Nested.h"

namespace {

// Runs check on the popup or modal box that the next call opens, then closes it.
template <typename Widget>
void WhenShown(std::function<void(Widget*)> check) {
  // The timer fires in the first event loop that runs, which is the one the blocking call starts,
  // so WhenShown has to come before that call. The lambda keeps its own copy of check, but
  // whatever check captures by reference must live until then.
  QTimer::singleShot(0, [check] {
    // The popup is asked for first: a menu can be open over a modal dialog, and the modal query
    // would then find the dialog instead.
    QWidget* w = QApplication::activePopupWidget();
    if (!w) w = QApplication::activeModalWidget();
    auto* typed = qobject_cast<Widget*>(w);
    if (!typed) {
      ADD_FAILURE() << "nothing of the expected kind is open";
      // Closing the unexpected widget ends its loop, so the test fails rather than hangs.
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
    // The tags in the path must reach the player as typed; with rich text Qt would take them as
    // bold markup.
    EXPECT_EQ(box->text(), QString("ランキングファイルが書き込めません:/tmp/<b>x</b>"));
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    box->button(QMessageBox::Ok)->click();
  });
  // Blocks until the handler clicks OK. MB_OK names no icon, and the warning icon is what such a
  // box gets.
  EXPECT_EQ(AfxMessageBox(CString::Text("ランキングファイルが書き込めません:/tmp/<b>x</b>"), MB_OK),
            IDOK);
  EXPECT_TRUE(seen);
}

TEST(MessageBox, TheTypeChoosesButtonsAndIconAndTheAnswerIsTheButtonPressed) {
  using B = QMessageBox::StandardButton;
  // Without icon bits in the type, the yes/no kinds get the question mark and the others the
  // exclamation icon. Icon bits win over that: MB_OK | MB_ICONINFORMATION shows Information, not
  // Warning.
  const struct {
    const char* what;
    UINT type;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon;
    B press;  // NoButton: Esc
    int answer;
  } cases[] = {
      {"OK/Cancel, Cancel pressed", MB_OKCANCEL, B::Ok | B::Cancel, QMessageBox::Warning, B::Cancel,
       IDCANCEL},
      {"OK/Cancel, Esc", MB_OKCANCEL, B::Ok | B::Cancel, QMessageBox::Warning, B::NoButton,
       IDCANCEL},
      {"yes/no takes the question mark", MB_YESNO, B::Yes | B::No, QMessageBox::Question, B::No,
       IDNO},
      {"yes/no/cancel, yes", MB_YESNOCANCEL, B::Yes | B::No | B::Cancel, QMessageBox::Question,
       B::Yes, IDYES},
      {"an icon of its own stays", MB_OK | MB_ICONINFORMATION, B::Ok, QMessageBox::Information,
       B::Ok, IDOK},
      {"the stop sign", MB_RETRYCANCEL | MB_ICONSTOP, B::Retry | B::Cancel, QMessageBox::Critical,
       B::Retry, IDRETRY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool seen = false;
    // Queued anew for each case, since a single-shot timer serves one box only.
    WhenShown<QMessageBox>([&](QMessageBox* box) {
      seen = true;
      EXPECT_EQ(box->standardButtons(), c.buttons);
      EXPECT_EQ(box->icon(), c.icon);
      // NoButton has no button to click, so it stands for the Esc key, which must answer like
      // Cancel.
      if (c.press == B::NoButton)
        QTest::keyClick(box, Qt::Key_Escape);
      else
        box->button(c.press)->click();
    });
    EXPECT_EQ(AfxMessageBox(CString("?"), c.type), c.answer);
    EXPECT_TRUE(seen);
  }
}

// A dialog whose handlers fail: the failure must stop at the layer's boundary.
class FailingDlg : public CDialog {
 public:
  // Uses the game's own template, which supplies the IDOK button that the test clicks.
  FailingDlg() : CDialog(IDD_QUELLMAR_DIALOG) {}
  bool throwInInit = false;

 protected:
  BOOL OnInitDialog() override {
    // The base class initialises first, so the exception comes from a dialog that is already set
    // up.
    CDialog::OnInitDialog();
    if (throwInInit) throw std::runtime_error("init failed");
    return TRUE;
  }
  void OnOK() override { throw std::runtime_error("the OK handler failed"); }
};

// The click throws in the inner dialog, yet both runs return IDABORT: one failure ends the whole
// stack of dialogs, including the outer one whose handlers did nothing wrong.
TEST(Boundary, AnExceptionFromAHandlerEndsTheDialogsAndIsReported) {
  FailingDlg outer;
  INT_PTR inner = 0;
  testing::internal::CaptureStderr();
  const INT_PTR result = modal::Run(outer, [&] {
    // A second dialog over the first; its OK button's handler throws from inside Qt's click.
    FailingDlg nested;
    inner = modal::Run(nested, [&] {
      static_cast<QPushButton*>(platform::WidgetOf(*nested.GetDlgItem(IDOK)))->click();
    });
  });
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(inner, IDABORT);
  EXPECT_EQ(result, IDABORT);
  EXPECT_NE(err.find("the OK handler failed"), std::string::npos) << err;
  // Still set after both dialogs have ended, which is why the message box below returns 0 without
  // waiting for an answer.
  EXPECT_TRUE(platform::WindowLink::Abandoned());
  // While abandoned no message box opens.
  EXPECT_EQ(AfxMessageBox(CString("late")), 0);

  // The next run starts afresh; a failing initialisation ends it before it is shown.
  FailingDlg again;
  // Must be set before DoModal, because OnInitDialog reads it during that call.
  again.throwInInit = true;
  testing::internal::CaptureStderr();
  EXPECT_EQ(again.DoModal(), IDABORT);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("init failed"), std::string::npos);
  // An ordinary dialog after two failures returns exactly the value given to EndDialog, so nothing
  // of the abandoned state is left.
  FailingDlg fine;
  EXPECT_EQ(modal::Run(fine, [&] { fine.EndDialog(IDCANCEL); }), IDCANCEL);
}

TEST(Templates, AControlTheBackEndCannotBuildStopsTheDialog) {
  // A copy, so the item added below does not reach the registered template that other tests use.
  platform::DialogTemplate t = *platform::FindDialogTemplate(IDD_QUELLMAR_DIALOG);
  t.items.push_back({static_cast<platform::ItemClass>(99), 1099, "", 0, 0, 10, 10, WS_CHILD});
  CDialog dlg(IDD_QUELLMAR_DIALOG);
  testing::internal::CaptureStderr();
  // The result is -1, not IDABORT: the dialog was never created, and no frame may remain attached
  // to it.
  EXPECT_EQ(platform::RunModalDialog(dlg, t, nullptr), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("control 1099"), std::string::npos);
  EXPECT_EQ(platform::FrameOf(dlg), nullptr);
}

TEST(SystemMenu, ARightClickOffTheBoardOpensItAndCloseEndsTheDialog) {
  CGameDlg dlg;
  QStringList texts;
  INT_PTR result = modal::Run(dlg, [&] {
    WhenShown<QMenu>([&](QMenu* menu) {
      for (QAction* a : menu->actions()) texts << (a->isSeparator() ? "-" : a->text());
      for (QAction* a : menu->actions()) {
        // Matched by its start, because the text goes on with the access key and, after a tab, the
        // shortcut.
        if (a->text().startsWith("閉じる")) a->trigger();
      }
      menu->close();
    });
    // The point (10, 380) lies left of and below the board's frame, which spans x 23 to 527 and y
    // 24 to 344.
    QTest::mouseClick(platform::WidgetOf(dlg), Qt::RightButton, {}, QPoint(10, 380));
  });
  EXPECT_EQ(texts,
            (QStringList{"移動(&M)", "閉じる(&C)\tAlt+F4", "-", "バージョン情報 Quellmar(&A)..."}));
  EXPECT_EQ(result, IDCANCEL);
}

TEST(SystemMenu, ARightClickOnTheBoardOpensNothing) {
  CGameDlg dlg;
  bool opened = false;
  modal::Run(dlg, [&] {
    // A menu that opened would hold the click in its own loop: this closes it there, so the
    // test fails instead of hanging.
    QTimer::singleShot(0, [&] {
      // WhenShown would not do here: it reports a failure when nothing is open, which is the
      // outcome wanted.
      if (QWidget* popup = QApplication::activePopupWidget()) {
        opened = true;
        popup->close();
      }
    });
    QTest::mouseClick(platform::WidgetOf(dlg), Qt::RightButton, {}, QPoint(200, 200));
  });
  EXPECT_FALSE(opened);
}

TEST(SystemMenu, AltSpaceOpensItAndTheAboutItemOpensTheAboutBox) {
  CGameDlg dlg;
  bool opened = false, about = false;
  INT_PTR result = modal::Run(dlg, [&] {
    WhenShown<QMenu>([&](QMenu* menu) {
      opened = true;
      // Queued from inside the menu's handler, before the item is triggered, so that it meets the
      // About box and not the menu.
      nested::WhenOpens(
          platform::FrameOf(dlg),
          [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), QString("バージョン情報 Quellmar"));
            QTest::keyClick(d, Qt::Key_Escape);
          },
          &about);
      // About is the last item, after the separator.
      QAction* item = menu->actions().last();
      EXPECT_TRUE(item->isEnabled());
      item->trigger();
      menu->close();
    });
    QTest::keyClick(platform::FrameOf(dlg), Qt::Key_Space, Qt::AltModifier);
  });
  EXPECT_TRUE(opened);
  EXPECT_TRUE(about);
  // Closing the menu and the About box must not end the main dialog, so it is still open when the
  // callback returns.
  EXPECT_EQ(result, modal::kLeftOpen);
}

}  // namespace
