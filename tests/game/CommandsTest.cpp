// The main dialog's commands and its update walk, without a window: the probe sees the
// repaints and the default handling.
#include <gtest/gtest.h>

#include "game/GameDlg.h"
#include "platform/Menu.h"
#include "platform/Probe.h"
#include "tests/game/Board.h"
#include "tests/game/GameDlgAccess.h"
#include "tests/support/CaseName.h"

namespace {

using platform::DefaultEvent;
using platform::Event;
using platform::RepaintEvent;
using Events = std::vector<Event>;
using Rows = std::vector<std::string>;

constexpr UINT kRepaint = 0x105;

// The dialog as initialisation leaves it: the measured board area and a first deal.
class Commands : public testing::Test {
 protected:
  // The area is set by hand because no window is there to measure. Clearing the probe last leaves
  // a test with only the events it causes itself.
  void SetUp() override {
    Inside(dlg).originX = 26;
    Inside(dlg).originY = 342;
    Inside(dlg).areaWidth = 505;
    Inside(dlg).areaHeight = 313;
    Inside(dlg).Deal();
    probe.events.clear();
  }
  // Sends the id in the low word and 0 in the high word, as a menu choice arrives, so the command
  // takes the real path through the message map instead of a direct call to its handler.
  void Command(UINT id) { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0)); }
  // The low word of the last parameter is the popup's position and the high word tells whether it
  // belongs to the system menu; 0x10000 sets that high word to 1.
  void OpenPopup(CMenu* popup, int position, bool sysMenu) {
    dlg.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup),
                    static_cast<LPARAM>(position | (sysMenu ? 0x10000 : 0)));
  }

  // Declared before the dialog, so it is built first and destroyed last and is there for the
  // dialog's whole life.
  platform::Probe probe;
  CGameDlg dlg;
};

struct LevelCase {
  int from, to;
  // False when the chosen level is already the current one; the block and board sizes below are
  // then not checked.
  bool deals;
  int cell, columns, rows;
  friend void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << "from " << c.from << " to " << c.to;
  }
};

class LevelChange : public Commands, public testing::WithParamInterface<LevelCase> {};

TEST_P(LevelChange, DealsAtTheNewBlockSizeOrLeavesTheGameAlone) {
  const LevelCase& c = GetParam();
  // Sets the level directly and deals, so the starting position does not depend on the command
  // under test.
  Inside(dlg).level = c.from;
  Inside(dlg).Deal();
  // A game in progress: a removed block, some score and a score line.
  Rows inPlay = testboard::Get(Inside(dlg).board);
  // Rows run from the top down, so back() is the bottom row and this opens a gap in the
  // bottom-left cell. FromRows counts that gap as one cleared block.
  inPlay.back()[0] = '.';
  Inside(dlg).board = Board::FromRows(inPlay, 16);
  ASSERT_EQ(Inside(dlg).board.ClearedCount(), 1);
  Inside(dlg).scoreText = "POINT: 16";
  const auto before = testboard::Get(Inside(dlg).board);
  probe.events.clear();

  // Relies on the three level ids being consecutive: level 3 is ID_LEVEL1 + 2.
  Command(ID_LEVEL1 + static_cast<UINT>(c.to) - 1);

  EXPECT_EQ(Inside(dlg).level, c.to);
  EXPECT_EQ(Inside(dlg).scoreText, CString("POINT: 16"));
  // Choosing the current level again must not cost the player the game in progress, so board,
  // score and cleared count all stay.
  if (!c.deals) {
    EXPECT_EQ(probe.events, Events{}) << "no deal and no repaint";
    EXPECT_EQ(testboard::Get(Inside(dlg).board), before);
    EXPECT_EQ(Inside(dlg).board.Score(), 16);
    EXPECT_EQ(Inside(dlg).board.ClearedCount(), 1);
    return;
  }
  EXPECT_EQ(probe.events, Events{RepaintEvent(kRepaint)});
  EXPECT_EQ(Inside(dlg).cellWidth, c.cell);
  EXPECT_EQ(Inside(dlg).board.Columns(), c.columns);
  EXPECT_EQ(Inside(dlg).board.Rows(), c.rows);
  EXPECT_EQ(Inside(dlg).board.Score(), 0);
  EXPECT_EQ(Inside(dlg).board.ClearedCount(), 0);
  for (const std::string& row : testboard::Get(Inside(dlg).board)) {
    EXPECT_EQ(row.find('.'), std::string::npos) << "a full new board";
  }
}

// The sizes follow from the 505 x 313 area by whole division: at level 3, 505 / 15 = 33 columns
// and 313 / 15 = 20 rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelChange,
    testing::Values(LevelCase{1, 1, false, 25, 20, 12}, LevelCase{1, 3, true, 15, 33, 20},
                    LevelCase{3, 2, true, 20, 25, 15}, LevelCase{2, 1, true, 25, 20, 12},
                    LevelCase{2, 2, false, 20, 25, 15}, LevelCase{3, 3, false, 15, 33, 20}),
    [](const auto& info) {
      return support::CaseName("From", info.param.from, "To", info.param.to);
    });

// Unlike the choice of the current level, a new game always deals. The score line keeps the old
// total although the board's score is back at 0.
TEST_F(Commands, NewGameDealsAgainAtTheSameLevelAndKeepsTheScoreLine) {
  Inside(dlg).level = 2;
  Inside(dlg).Deal();
  // The bottom row cleared.
  Rows inPlay = testboard::Get(Inside(dlg).board);
  inPlay.back().assign(inPlay.back().size(), '.');
  Inside(dlg).board = Board::FromRows(inPlay, 400);
  ASSERT_EQ(Inside(dlg).board.ClearedCount(), Inside(dlg).board.Columns());
  Inside(dlg).scoreText = "POINT: 400";
  probe.events.clear();

  Command(ID_NEW_GAME);

  EXPECT_EQ(probe.events, Events{RepaintEvent(kRepaint)});
  EXPECT_EQ(Inside(dlg).level, 2);
  EXPECT_EQ(Inside(dlg).cellWidth, 20);
  EXPECT_EQ(Inside(dlg).board.Score(), 0);
  EXPECT_EQ(Inside(dlg).board.ClearedCount(), 0);
  EXPECT_EQ(Inside(dlg).scoreText, CString("POINT: 400"));
  for (const std::string& row : testboard::Get(Inside(dlg).board)) {
    EXPECT_EQ(row.find('.'), std::string::npos) << "a full new board";
  }
}

TEST_F(Commands, TheWalkChecksExactlyTheCurrentLevelAndEnablesEveryItemWithAHandler) {
  CMenu bar;
  ASSERT_TRUE(bar.LoadMenu(IDR_MENU));
  CMenu* levels = bar.GetSubMenu(1);
  // The levels go up, down and back to the first, so a walk must also take away the mark that the
  // one before it set.
  for (int level : {1, 3, 2, 1}) {
    Inside(dlg).level = level;
    probe.events.clear();
    OpenPopup(levels, 1, false);
    EXPECT_EQ(probe.events, Events{DefaultEvent()}) << "the default handling comes first";
    for (int i = 0; i < 3; ++i) {
      // Only the check bit is compared; the mask keeps the item's other flags out of it.
      EXPECT_EQ(levels->Items()[static_cast<std::size_t>(i)].flags & MF_CHECKED,
                i + 1 == level ? MF_CHECKED : 0u)
          << "level " << level << ", item " << i;
    }
  }
  // Greyed beforehand, as if an earlier walk had found no handler.
  for (int p = 0; p < 3; ++p) {
    CMenu* popup = bar.GetSubMenu(p);
    for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
      // Separators have the id 0 and are left as they are.
      if (popup->GetMenuItemID(i) != 0)
        popup->EnableMenuItem(static_cast<UINT>(i), MF_BYPOSITION | MF_GRAYED | MF_DISABLED);
    }
    OpenPopup(popup, p, false);
  }
  // Every command of the menu that has its handler in the map.
  for (UINT id : {ID_NEW_GAME, ID_HIGH_SCORE, ID_EXIT, ID_LEVEL1, ID_LEVEL2, ID_LEVEL3,
                  ID_HOW_TO_PLAY, ID_ABOUT}) {
    // EnableMenuItem returns the item's previous state, so MF_ENABLED here proves that the walk
    // had already lifted the grey before this call.
    EXPECT_EQ(bar.EnableMenuItem(id, MF_BYCOMMAND | MF_ENABLED), MF_ENABLED) << id;
  }
  // The walk must pass over a separator without changing its flags.
  EXPECT_EQ(bar.GetSubMenu(0)->Items()[2].flags, MF_SEPARATOR);
}

TEST_F(Commands, TheWalkLeavesTheSystemMenuToTheSystem) {
  CMenu sys;
  sys.AppendMenu(MF_STRING, SC_MOVE, "move");
  sys.AppendMenu(MF_SEPARATOR);
  sys.AppendMenu(MF_STRING | MF_GRAYED, IDM_ABOUTBOX, "about");
  sys.AppendMenu(MF_STRING, ID_LEVEL2, "a command id");
  Inside(dlg).level = 2;
  // The same message with the system menu flag set. Level 2 is current and its id is in this menu,
  // so a walk that ignored the flag would check the last item.
  OpenPopup(&sys, 0, true);
  EXPECT_EQ(probe.events, Events{DefaultEvent()});
  EXPECT_EQ(sys.Items()[2].flags, MF_STRING | MF_GRAYED);
  EXPECT_EQ(sys.Items()[3].flags, MF_STRING) << "no check mark outside the walk";
}

TEST_F(Commands, EntriesThatOpenPopupsAreNeitherCheckedNorGreyed) {
  // The menu bar itself: each entry opens a popup whose first item has a handler.
  CMenu outer;
  ASSERT_TRUE(outer.LoadMenu(IDR_MENU));
  Inside(dlg).level = 1;
  OpenPopup(&outer, 0, false);
  // Entries that open popups are neither checked nor greyed, whatever their first item.
  for (const CMenu::Item& item : outer.Items()) EXPECT_EQ(item.flags, MF_POPUP);
  // Level 1 is current, so this item would carry the check mark if the walk had gone down into the
  // popup.
  EXPECT_EQ(outer.GetSubMenu(1)->Items()[0].flags & MF_CHECKED, 0u)
      << "the walk does not enter a popup";
}

struct MapEntry {
  UINT message, code, id;
};

// Compares a message map entry by entry up to its end marker. The fatal check on n comes before
// want[n] is read, so a map that is too long ends the helper instead of running past the vector;
// the count after the loop catches one that is too short. A fatal failure leaves only this helper,
// and the calling test goes on.
void ExpectEntries(const AFX_MSGMAP* map, const std::vector<MapEntry>& want, const char* what) {
  std::size_t n = 0;
  for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->sig != AfxSig::end; ++e, ++n) {
    ASSERT_LT(n, want.size()) << what;
    EXPECT_EQ(e->message, want[n].message) << what << " entry " << n + 1;
    EXPECT_EQ(e->code, want[n].code) << what << " entry " << n + 1;
    EXPECT_EQ(e->id, want[n].id) << what << " entry " << n + 1;
  }
  EXPECT_EQ(n, want.size()) << what;
}

// The update walk is the front's, in the base dialog's map, reached after the game's own
// entries.
TEST(CommandsMap, HoldsItsEntriesInTheirOrderBeforeTheBaseDialogs) {
  // Only the three level commands have an update handler, which is what sets their check marks. An
  // entry added to or moved in the dialog's map has to be repeated here.
  ExpectEntries(CGameDlg::GetThisMessageMap(),
                {{WM_SYSCOMMAND, 0, 0},
                 {WM_PAINT, 0, 0},
                 {WM_QUERYDRAGICON, 0, 0},
                 {WM_LBUTTONDOWN, 0, 0},
                 {WM_COMMAND, CN_COMMAND, ID_EXIT},
                 {WM_COMMAND, CN_COMMAND, ID_HIGH_SCORE},
                 {WM_COMMAND, CN_COMMAND, ID_LEVEL1},
                 {WM_COMMAND, CN_COMMAND, ID_LEVEL2},
                 {WM_COMMAND, CN_COMMAND, ID_LEVEL3},
                 {WM_COMMAND, CN_COMMAND, ID_HOW_TO_PLAY},
                 {WM_COMMAND, CN_COMMAND, ID_ABOUT},
                 {WM_COMMAND, CN_UPDATE_COMMAND_UI, ID_LEVEL1},
                 {WM_COMMAND, CN_UPDATE_COMMAND_UI, ID_LEVEL2},
                 {WM_COMMAND, CN_UPDATE_COMMAND_UI, ID_LEVEL3},
                 {WM_COMMAND, CN_COMMAND, ID_NEW_GAME}},
                "CGameDlg");
  // The lookup goes on to the base map when the dialog's own entries do not match, which is how
  // WM_INITMENUPOPUP reaches the base dialog's walk.
  EXPECT_EQ(CGameDlg::GetThisMessageMap()->pfnGetBaseMap(), CDialog::GetThisMessageMap());
  ExpectEntries(CDialog::GetThisMessageMap(),
                {{WM_COMMAND, CN_COMMAND, IDOK},
                 {WM_COMMAND, CN_COMMAND, IDCANCEL},
                 {WM_INITMENUPOPUP, 0, 0}},
                "CDialog");
}

}  // namespace
