// The main dialog's menu bar driven by real clicks: popups, check marks, the commands and the
// system menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>

#include "game/GameDlg.h"
#include "platform/Menu.h"
#include "platform/Probe.h"
#include "tests/game/GameDlgAccess.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/Nested.h"

namespace {

using platform::RepaintEvent;

// Searches from the frame, because the bar is a sibling above the client widget and not inside it.
QMenuBar* Bar(CWnd& dlg) { return platform::FrameOf(dlg)->findChild<QMenuBar*>(); }

// Opens popup number index of the bar with a click on its title; null when none opened.
QMenu* OpenPopup(CWnd& dlg, int index) {
  QMenuBar* bar = Bar(dlg);
  // value() yields null for an index outside the bar, where at() would assert.
  QAction* title = bar->actions().value(index);
  if (!title) return nullptr;
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  // Comparing with the title's own menu keeps another popup that happens to be active from passing
  // as the one asked for.
  return menu == title->menu() ? menu : nullptr;
}

// Matches the whole text exactly, including full-width characters and trailing dots; null when no
// item has it.
QAction* ItemOf(QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions()) {
    if (a->text() == text) return a;
  }
  return nullptr;
}

// Chooses the item with that text from popup number index, with two clicks.
bool Choose(CWnd& dlg, int index, const QString& text) {
  QMenu* menu = OpenPopup(dlg, index);
  QAction* item = menu ? ItemOf(menu, text) : nullptr;
  if (!item) {
    // A popup left open would take the next click meant for the bar, so it is closed before
    // reporting failure.
    if (menu) menu->close();
    return false;
  }
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
  // The command is posted: it runs once the event loop has it.
  QApplication::processEvents();
  // If the command opens a dialog, that dialog's modal loop runs inside processEvents, so this
  // line is reached only after it has closed. Callers must therefore arm nested::WhenOpens before
  // calling Choose.
  return true;
}

QStringList Texts(QMenu* menu) {
  QStringList texts;
  for (QAction* a : menu->actions()) texts << (a->isSeparator() ? "-" : a->text());
  return texts;
}

TEST(MenuBar, LiesAboveTheClientAreaWhichKeepsItsSizeAndTheBoard) {
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    QMenuBar* bar = Bar(dlg);
    ASSERT_NE(bar, nullptr);
    QWidget* client = platform::WidgetOf(dlg);
    EXPECT_GT(bar->height(), 10);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 560, bar->height()));
    EXPECT_EQ(client->geometry(), QRect(0, bar->height(), 560, 396));
    EXPECT_EQ(platform::FrameOf(dlg)->size(), QSize(560, 396 + bar->height()));
    // A native bar could be moved out of the window by the platform, and the height and geometry
    // checks above would then mean nothing.
    EXPECT_FALSE(bar->isNativeMenuBar());
    // The board is measured and painted where it is without a menu bar.
    EXPECT_EQ(Inside(dlg).originX, 26);
    EXPECT_EQ(Inside(dlg).originY, 342);
    EXPECT_EQ(Inside(dlg).areaWidth, 505);
    EXPECT_EQ(Inside(dlg).areaHeight, 313);
    CRect window, own;
    dlg.GetWindowRect(&window);
    dlg.GetClientRect(&own);
    // The window rectangle includes the parts outside the client area: the bar's height and a
    // fixed 28 pixels (3 + 22 + 3) on top of the client's 396.
    EXPECT_EQ(window.Height(), 3 + 22 + bar->height() + 396 + 3);
  });
}

TEST(MenuBar, HoldsThePopupsAndItemsWithoutMnemonicsOrShortcuts) {
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    QMenuBar* bar = Bar(dlg);
    QStringList titles;
    for (QAction* a : bar->actions()) titles << a->text();
    // The order matters beyond this test, since the other tests address the popups by position: 0
    // for file, 1 for level, 2 for help.
    EXPECT_EQ(titles, (QStringList{"ファイル", "レベル", "ヘルプ"}));
    const QList<QStringList> items = {{"新規", "ハイスコア...", "-", "QuellMarの終了"},
                                      {"レベル　１", "レベル　２", "レベル　３"},
                                      {"遊び方...", "Quellmarについて..."}};
    for (int p = 0; p < 3; ++p) {
      QMenu* menu = OpenPopup(dlg, p);
      ASSERT_NE(menu, nullptr) << "popup " << p;
      EXPECT_EQ(Texts(menu), items[p]);
      for (QAction* a : menu->actions()) {
        // An ampersand before a letter in the text would give a mnemonic, so an empty sequence
        // shows that the item has none.
        EXPECT_TRUE(QKeySequence::mnemonic(a->text()).isEmpty()) << a->text().toStdString();
        EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString();
      }
      // Closed before the next round, whose click has to reach the bar and not an open popup.
      menu->close();
    }
    for (QAction* a : bar->actions()) EXPECT_TRUE(QKeySequence::mnemonic(a->text()).isEmpty());
  });
}

// One step of a run: the level item chosen (0: none), then the level the popup must check.
// What a change of level does to the board is the game's, tested in tests/game.
struct LevelStep {
  int choose;
  int level;
};

TEST(MenuBar, TheCheckMarkIsOnExactlyTheCurrentLevelAfterEachChange) {
  // Covers the starting level without any choice, a jump up, steps down, and choosing the level
  // that is already current, which must leave its mark in place.
  const LevelStep steps[] = {{0, 1}, {3, 3}, {3, 3}, {2, 2}, {1, 1}, {1, 1}};
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    auto* score = qobject_cast<QLabel*>(platform::WidgetOf(*dlg.GetDlgItem(IDC_SCORE)));
    Inside(dlg).scoreText = "POINT: 25";
    // FALSE copies from the members to the controls, so the label now shows the line set above.
    // The loop can then tell whether a level change disturbs it.
    dlg.UpdateData(FALSE);
    for (const LevelStep& s : steps) {
      if (s.choose) {
        // The item texts use full-width digits, which start at 0xFF10. For choose = 3 this gives
        // 0xFF13, the last character of the third item.
        const QString item = QString("レベル　") + QChar(0xFF10 + s.choose);
        ASSERT_TRUE(Choose(dlg, 1, item)) << s.choose;
      }
      // The real item reached its command, and the label still shows the line.
      EXPECT_EQ(Inside(dlg).level, s.level) << "after choosing " << s.choose;
      EXPECT_EQ(score->text(), QString("POINT: 25"));

      // Opened afresh in each step, so the marks are read as the user would see them after the
      // change.
      QMenu* menu = OpenPopup(dlg, 1);
      ASSERT_NE(menu, nullptr);
      for (int i = 0; i < 3; ++i) {
        // Items count from 0 and levels from 1: at level 2 only item 1 may be checked. Testing all
        // three also catches an old mark that was not removed.
        EXPECT_EQ(menu->actions()[i]->isChecked(), i + 1 == s.level)
            << "level " << s.level << ", item " << i;
        EXPECT_TRUE(menu->actions()[i]->isEnabled());
      }
      menu->close();
    }
  });
}

TEST(MenuBar, EveryItemWithItsHandlerIsEnabled) {
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    for (int p = 0; p < 3; ++p) {
      QMenu* menu = OpenPopup(dlg, p);
      ASSERT_NE(menu, nullptr);
      for (QAction* a : menu->actions()) {
        // A separator stands for no command, so its enabled state says nothing about a handler.
        if (a->isSeparator()) continue;
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
      }
      menu->close();
    }
  });
}

// What a new game does to the board is the game's, tested in tests/game; here the real item
// reaches the command, and the label keeps its line.
TEST(MenuBar, NewGameFromTheRealItemReachesItsCommandAndTheLabelKeepsItsLine) {
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    Inside(dlg).scoreText = "POINT: 36";
    dlg.UpdateData(FALSE);
    // Created after UpdateData, so that the list compared below holds what choosing the item
    // causes and not the setup.
    platform::Probe probe;
    ASSERT_TRUE(Choose(dlg, 0, "新規"));
    // The popup's update walk, then the one repaint of the new deal.
    EXPECT_EQ(probe.events,
              (std::vector<platform::Event>{platform::DefaultEvent(), RepaintEvent(0x105)}));
    EXPECT_EQ(qobject_cast<QLabel*>(platform::WidgetOf(*dlg.GetDlgItem(IDC_SCORE)))->text(),
              QString("POINT: 36"));
  });
}

TEST(MenuBar, ExitTakesTheOkActionWithItsDataExchange) {
  CGameDlg dlg;
  const INT_PTR result = modal::Run(dlg, [&] {
    // Changes only the label, not scoreText. The member can pick up this text only if the exit
    // command copies the controls back, which is what the last check looks for.
    dlg.SetDlgItemText(IDC_SCORE, "POINT: 49");
    ASSERT_TRUE(Choose(dlg, 0, "QuellMarの終了"));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(Inside(dlg).scoreText, CString("POINT: 49"));
}

// The popup index and item text say what to click; caption is the window title that the opened
// dialog must have.
struct OpenCase {
  const char* name;
  int popup;
  const char* item;
  const char* caption;
  friend void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }
};

class MenuBarOpens : public testing::TestWithParam<OpenCase> {};

TEST_P(MenuBarOpens, TheDialogOverTheMainDialogWhichTakesNoInputMeanwhile) {
  const OpenCase& c = GetParam();
  CGameDlg dlg;
  bool seen = false;
  QString caption;
  const INT_PTR result = modal::Run(dlg, [&] {
    QDialog* main = platform::FrameOf(dlg);
    // Has to come before Choose, which does not return until the opened dialog has been closed by
    // this callback.
    nested::WhenOpens(
        main,
        [&](QDialog* d) {
          caption = d->windowTitle();
          // Esc from the window system to the main dialog goes nowhere while this one runs.
          QTest::keyClick(main->windowHandle(), Qt::Key_Escape);
          EXPECT_TRUE(main->isVisible());
          // Sent straight to the opened dialog's widget, so this Esc does close it, unlike the one
          // before, which went through the main dialog's window.
          QTest::keyClick(d, Qt::Key_Escape);
        },
        &seen);
    ASSERT_TRUE(Choose(dlg, c.popup, c.item));
    EXPECT_TRUE(main->isVisible());
  });
  // Without this check a dialog that never opened would show up only as an empty caption.
  EXPECT_TRUE(seen);
  EXPECT_EQ(caption, QString(c.caption));
  // IDCANCEL here would mean that one of the Esc keys had reached the main dialog after all.
  EXPECT_EQ(result, modal::kLeftOpen) << "closing it leaves the main dialog open";
}

INSTANTIATE_TEST_SUITE_P(Items, MenuBarOpens,
                         testing::Values(OpenCase{"HighScore", 0, "ハイスコア...", "ハイスコア"},
                                         OpenCase{"Help", 2, "遊び方...", "遊び方HELP"},
                                         OpenCase{"About", 2, "Quellmarについて...",
                                                  "バージョン情報 Quellmar"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MenuBar, HighScoreShowsTheCurrentLevelsTableInViewMode) {
  // The view reads the file as it opens: level 3's table comes from there, level 1 stays empty
  // (it must not be the one shown).
  support::TempFolder tmp{"quellmar-menubar"};
  const std::string file = tmp / "ranking.txt";
  if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
    // The three headings are followed by a single row under level 3. Its fields are separated by
    // tabs, and the third is the name that the list must show in column 2.
    std::fputs("Level 1\r\nLevel 2\r\nLevel 3\r\n1\t361\tABC\r\n", f);
    std::fclose(f);
  }
  CGameDlg dlg;
  QString group;
  // This and nameBoxEnabled start at values the checks reject, so a list or box that is not found
  // fails the test and does not pass by default.
  int rows = -1;
  QString firstName;
  bool nameBoxEnabled = true;
  bool seen = false;
  modal::Run(dlg, [&] {
    ASSERT_TRUE(Choose(dlg, 1, "レベル　３"));
    // Set before the view is opened, because the file is read at that moment; from then on the
    // temporary file is used.
    Inside(Inside(dlg).store).rankingPath = CString(file);
    nested::WhenOpens(
        platform::FrameOf(dlg),
        [&](QDialog* d) {
          for (QWidget* w : d->findChildren<QWidget*>()) {
            if (w->accessibleName().startsWith("レベル")) group = w->accessibleName();
          }
          if (auto* list = d->findChild<QTreeWidget*>()) {
            rows = list->topLevelItemCount();
            // topLevelItem(0) is null for an empty list, hence the guard.
            if (rows > 0) firstName = list->topLevelItem(0)->text(2);
          }
          if (auto* box = d->findChild<QLineEdit*>()) nameBoxEnabled = box->isEnabled();
          QTest::keyClick(d, Qt::Key_Escape);
        },
        &seen);
    ASSERT_TRUE(Choose(dlg, 0, "ハイスコア..."));
  });
  EXPECT_TRUE(seen);
  EXPECT_EQ(group, QString("レベル 3 のランキング"));
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(firstName, QString("ABC"));
  EXPECT_FALSE(nameBoxEnabled);
  // Tables are indexed from 0, so level 3 is entry 2, holding the one row that came from the file.
  EXPECT_EQ(Inside(Inside(dlg).store).rankings[2].count, 1) << "the view changes no table";
}

// id is sent as the command, about tells whether the about box must open, and result is what the
// main dialog's DoModal must return afterwards.
struct SysCase {
  const char* name;
  UINT id;
  bool about;
  INT_PTR result;
  friend void PrintTo(const SysCase& c, std::ostream* os) { *os << c.name; }
};

class SysCommand : public testing::TestWithParam<SysCase> {};

TEST_P(SysCommand, TheMaskedAboutIdOpensTheAboutBoxOthersGoToTheDefault) {
  const SysCase& c = GetParam();
  CGameDlg dlg;
  bool seen = false;
  std::vector<platform::Event> events;
  const INT_PTR result = modal::Run(dlg, [&] {
    nested::WhenOpens(
        platform::FrameOf(dlg),
        [](QDialog* d) {
          EXPECT_EQ(d->windowTitle(), QString("バージョン情報 Quellmar"));
          QTest::keyClick(d, Qt::Key_Return);
        },
        &seen);
    platform::Probe probe;
    // SendMessage returns only when the command has been handled, including the whole life of an
    // about box. The callback that closes the box is therefore armed beforehand.
    dlg.SendMessage(WM_SYSCOMMAND, c.id);
    // Copied out because the probe ends with the script, while the checks run after the dialog has
    // closed.
    events = probe.events;
  });
  EXPECT_EQ(seen, c.about);
  EXPECT_EQ(result, c.result);
  // The empty test comes first, since front() on an empty vector is undefined.
  const bool defaulted = !events.empty() && events.front() == platform::DefaultEvent();
  EXPECT_EQ(defaulted, !c.about);
}

// The expectations fit a mask of 0xFFF0, which drops the low four bits and the high word: 0x1F and
// 0x10013 both become 0x10, while 0x0F becomes 0 and 0x20 stays 0x20. SC_CLOSE also takes the
// default path, and that ends the dialog as a cancel.
INSTANTIATE_TEST_SUITE_P(Ids, SysCommand,
                         testing::Values(SysCase{"About", 0x10, true, modal::kLeftOpen},
                                         SysCase{"LowBitsSet", 0x1F, true, modal::kLeftOpen},
                                         SysCase{"HighWordSet", 0x10013, true, modal::kLeftOpen},
                                         SysCase{"Below", 0x0F, false, modal::kLeftOpen},
                                         SysCase{"Above", 0x20, false, modal::kLeftOpen},
                                         SysCase{"Move", SC_MOVE, false, modal::kLeftOpen},
                                         SysCase{"Close", SC_CLOSE, false, IDCANCEL}),
                         [](const auto& info) { return std::string(info.param.name); });

// A dialog on the main template that records every WM_INITMENUPOPUP.
class PopupWatcher : public CDialog {
 public:
  PopupWatcher() : CDialog(IDD_QUELLMAR_DIALOG) {}
  struct Seen {
    CMenu* popup;
    UINT index;
    BOOL sysMenu;
    // Counted while the message is handled, because the number may differ by the time the test
    // looks.
    int items;  // what the popup held then
  };
  std::vector<Seen> seen;
  // The message map macro binds to this exact name and signature, so renaming the method breaks
  // the build. The system menu is recorded but left unmarked.
  void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) {
    seen.push_back({popup, index, sysMenu, popup->GetMenuItemCount()});
    // The first item is checked before the popup shows it.
    if (!sysMenu) popup->CheckMenuItem(0, MF_BYPOSITION | MF_CHECKED);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PopupWatcher, CDialog)
ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

TEST(MenuBar, EveryPopupAndTheSystemMenuAnnounceThemselvesBeforeTheyOpen) {
  PopupWatcher dlg;
  modal::Run(dlg, [&] {
    for (int p = 0; p < 3; ++p) {
      QMenu* menu = OpenPopup(dlg, p);
      ASSERT_NE(menu, nullptr);
      EXPECT_TRUE(menu->actions()[0]->isChecked()) << "popup " << p;
      menu->close();
    }
    // Queued before the key press, so that it can close the system menu from within the menu's own
    // loop if the key click does not return while the menu is open.
    QTimer::singleShot(0, [] {
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    QTest::keyClick(platform::FrameOf(dlg), Qt::Key_Space, Qt::AltModifier);
  });
  // Three popups from the bar and then the system menu, in that order. The assertion also protects
  // the indexing below.
  ASSERT_EQ(dlg.seen.size(), 4u);
  // Separators count as items: the first popup has three commands and one separator.
  const int counts[] = {4, 3, 2};
  for (UINT p = 0; p < 3; ++p) {
    EXPECT_EQ(dlg.seen[p].index, p);
    EXPECT_FALSE(dlg.seen[p].sysMenu);
    EXPECT_EQ(dlg.seen[p].items, counts[p]);
  }
  EXPECT_TRUE(dlg.seen[3].sysMenu);
  EXPECT_EQ(dlg.seen[3].items, 2) << "move and close, as this dialog adds nothing";
}

// The keys are pressed and released one after another, not held together as a combination.
struct KeyCase {
  const char* name;
  std::vector<Qt::Key> keys;
  friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class MenuBarKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(MenuBarKeys, ReachTheFirstPopup) {
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    QDialog* frame = platform::FrameOf(dlg);
    frame->activateWindow();
    // Key events for menu activation need an active window, and activation may arrive late, so the
    // test waits up to two seconds.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame, 2000));
    QWindow* window = frame->windowHandle();
    // Sent to the window and not to a widget, so that they pass through focus and shortcut
    // handling as real keys do.
    for (Qt::Key key : GetParam().keys) QTest::keyClick(window, key);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // Checks identity with the menu of the first title, so a different popup opened by the keys
    // would fail.
    EXPECT_EQ(menu, Bar(dlg)->actions().first()->menu());
    EXPECT_EQ(Texts(menu).first(), QString("新規"));
    menu->close();
  });
}

INSTANTIATE_TEST_SUITE_P(Ways, MenuBarKeys,
                         testing::Values(KeyCase{"F10", {Qt::Key_F10}},
                                         KeyCase{"AltThenDown", {Qt::Key_Alt, Qt::Key_Down}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
