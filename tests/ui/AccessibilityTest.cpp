// What a screen reader finds through the toolkit's accessibility interfaces: names of the
// controls and menu items, the board's own name and description, and actions that do what a
// click does.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QMenuBar>
#include <QTest>

#include "dialogs/HelpDlg.h"
#include "dialogs/VersionDlg.h"
#include "game/GameDlg.h"
#include "platform/Probe.h"
#include "ranking/RankingDlg.h"
#include "res/resource.h"
#include "tests/game/GameDlgAccess.h"
#include "tests/ui/Nested.h"

namespace {

// Queries Qt's accessibility interfaces of the open dialogs and compares names, roles, states and
// descriptions with what a screen reader should get. Access and Name look up a single object, and
// MenuItem walks from the menu bar through a title to an entry of its popup. The tests run each
// dialog through modal::Run and do their checks inside the lambda, while the widgets exist. Two of
// them also change the game, by a menu action or a message, and query again.
QAccessibleInterface* Access(QObject* o) { return QAccessible::queryAccessibleInterface(o); }
// An object without an interface yields an empty string, so a comparison with a real name fails
// instead of dereferencing null.
QString Name(QObject* o) { return Access(o) ? Access(o)->text(QAccessible::Name) : QString(); }

// The accessible children of the menu bar's popup index, by name.
QAccessibleInterface* MenuItem(QMenuBar* bar, int index, const QString& name) {
  // The bar's children are the titles, and a title's first child is its popup. A missing title or
  // popup leaves the loop unentered and gives null, the same as a name that is not found.
  QAccessibleInterface* title = Access(bar)->child(index);
  QAccessibleInterface* popup = title ? title->child(0) : nullptr;
  for (int i = 0; popup && i < popup->childCount(); ++i) {
    if (popup->child(i)->text(QAccessible::Name) == name) return popup->child(i);
  }
  return nullptr;
}

TEST(Accessibility, EveryMenuItemIsNamedByItsTextBeforeItsPopupFirstOpens) {
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    QMenuBar* bar = platform::FrameOf(dlg)->findChild<QMenuBar*>();
    QAccessibleInterface* a = Access(bar);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::MenuBar);
    // Only the listed names are looked up in each popup; further entries there would not fail the
    // test.
    const QList<QStringList> items = {{"新規", "ハイスコア...", "QuellMarの終了"},
                                      {"レベル　１", "レベル　２", "レベル　３"},
                                      {"遊び方...", "Quellmarについて..."}};
    const QStringList titles = {"ファイル", "レベル", "ヘルプ"};
    ASSERT_EQ(a->childCount(), 3);
    for (int p = 0; p < 3; ++p) {
      EXPECT_EQ(a->child(p)->text(QAccessible::Name), titles[p]);
      for (const QString& item : items[p]) {
        // The lookup goes through the interfaces alone and no popup is opened first, so the names
        // must already be there.
        QAccessibleInterface* i = MenuItem(bar, p, item);
        ASSERT_NE(i, nullptr) << item.toStdString();
        EXPECT_EQ(i->role(), QAccessible::MenuItem);
      }
    }
  });
}

TEST(Accessibility, AMenuItemsPressActionRunsItsCommand) {
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    QMenuBar* bar = platform::FrameOf(dlg)->findChild<QMenuBar*>();
    QAccessibleInterface* level3 = MenuItem(bar, 1, "レベル　３");
    ASSERT_NE(level3, nullptr);
    ASSERT_NE(level3->actionInterface(), nullptr);
    level3->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(Inside(dlg).level, 1) << "the command is posted";
    // The press only queues the command: the level is still 1 before this call and 3 after it.
    QApplication::processEvents();
    EXPECT_EQ(Inside(dlg).level, 3);
    EXPECT_EQ(Inside(dlg).cellWidth, 15);

    bool opened = false;
    // This is set up before the action because the help dialog opens inside the later
    // processEvents call. The callback checks the title and sends Esc to close the dialog again.
    nested::WhenOpens(
        platform::FrameOf(dlg),
        [](QDialog* d) {
          EXPECT_EQ(d->windowTitle(), QString("遊び方HELP"));
          QTest::keyClick(d, Qt::Key_Escape);
        },
        &opened);
    MenuItem(bar, 2, "遊び方...")
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(opened) << "the action returns before the dialog opens";
    QApplication::processEvents();
    EXPECT_TRUE(opened);
  });
}

TEST(Accessibility, TheBoardTellsItsLevelAndTheBlocksLeft) {
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    QWidget* board = platform::WidgetOf(dlg);
    QAccessibleInterface* a = Access(board);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), QString("盤面"));
    EXPECT_EQ(a->text(QAccessible::Description), QString("レベル 1、残り 240 ブロック"));
    // SendMessage handles the command before it returns, so no event processing is needed here,
    // unlike with the posted menu action.
    dlg.SendMessage(WM_COMMAND, ID_LEVEL2);
    EXPECT_EQ(a->text(QAccessible::Description), QString("レベル 2、残り 375 ブロック"));
    // The board is replaced directly, with no command or message, so the description has to be
    // worked out from the current board at each query. Emptying two cells takes 375 down to 373.
    Inside(dlg).board = testboard::Edited(Inside(dlg).board, {{0, 0, '.'}, {1, 0, '.'}});
    EXPECT_EQ(a->text(QAccessible::Description), QString("レベル 2、残り 373 ブロック"));
    EXPECT_EQ(Name(platform::WidgetOf(*dlg.GetDlgItem(IDOK))), QString("終了"));
  });
}

TEST(Accessibility, TheHelpDialogsControlsAreNamed) {
  CHelpDlg dlg;
  modal::Run(dlg, [&] {
    EXPECT_EQ(Name(platform::WidgetOf(*dlg.GetDlgItem(IDOK))), QString("OK"));
    EXPECT_EQ(Name(platform::WidgetOf(*dlg.GetDlgItem(IDC_RULES_PAGE))), QString("ルール"));
    EXPECT_EQ(Name(platform::WidgetOf(*dlg.GetDlgItem(IDC_OPERATION_PAGE))), QString("操作"));
    QAccessibleInterface* box = Access(platform::WidgetOf(*dlg.GetDlgItem(IDC_HELP_TEXT)));
    ASSERT_NE(box, nullptr);
    // A box without a label of its own is named after its dialog; its text is the page.
    EXPECT_EQ(box->text(QAccessible::Name), QString("遊び方HELP"));
    ASSERT_NE(box->textInterface(), nullptr);
    // The end offset is exclusive: this reads five characters, of which the first four are
    // compared.
    EXPECT_TRUE(box->textInterface()->text(0, 5).startsWith(QString("・クエル")));
    EXPECT_TRUE(box->state().readOnly);
  });
}

TEST(Accessibility, TheAboutBoxsOkButtonIsNamed) {
  CVersionDlg dlg;
  modal::Run(dlg,
             [&] { EXPECT_EQ(Name(platform::WidgetOf(*dlg.GetDlgItem(IDOK))), QString("OK")); });
}

// In the view, the message above the box is empty: the box keeps its name all the same.
TEST(Accessibility, TheNameBoxIsNamedInTheViewAndInTheEntry) {
  for (const bool entryMode : {false, true}) {
    // Both passes run the same checks, so the trace tells in a failure message which mode it came
    // from.
    SCOPED_TRACE(entryMode ? "entry" : "view");
    CRankingDlg dlg;
    // Mode and level are set before the dialog runs, so it opens with them already in place.
    dlg.SetEntryMode(entryMode);
    dlg.SetLevel(1);
    modal::Run(dlg, [&] {
      QAccessibleInterface* box = Access(platform::WidgetOf(*dlg.GetDlgItem(IDC_PLAYER_NAME)));
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->role(), QAccessible::EditableText);
      EXPECT_EQ(box->text(QAccessible::Name), QString("名前"));
      // The view disables the box and the entry enables it; role and name must be the same in
      // both.
      EXPECT_EQ(box->state().disabled, !entryMode);
    });
  }
}

}  // namespace
