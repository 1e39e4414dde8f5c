#include <gtest/gtest.h>

#include <climits>

#include "game/GameDlg.h"
#include "platform/Clock.h"
#include "platform/Probe.h"
#include "tests/game/Board.h"
#include "tests/game/GameDlgAccess.h"
#include "tests/support/CaseName.h"

namespace {

using platform::BeepEvent;
using platform::ControlTextEvent;
using platform::DefaultEvent;
using platform::Event;
using platform::MessageBoxEvent;
using platform::RepaintEvent;
using Rows = std::vector<std::string>;
using Events = std::vector<Event>;

constexpr UINT kRepaint = 0x105;

// A board whose bottom-left corner is at (30, 300), with 25-pixel blocks.
class TurnTest : public testing::Test {
 protected:
  TurnTest() {
    // Full tables that no score beats: a cleared board only reports its score, with no
    // dialog and no file (the entry itself is tested with real dialogs in tests/ui).
    for (LevelRanking& table : Inside(Inside(dlg).store).rankings) {
      table.count = LevelRanking::kMaxEntries;
      for (int& s : table.scores) s = INT_MAX;
    }
  }
  void SetBoard(const Rows& rows, int score = 0) {
    Inside(dlg).originX = 30;
    Inside(dlg).originY = 300;
    Inside(dlg).cellWidth = Inside(dlg).cellHeight = 25;
    Inside(dlg).areaWidth = 25 * static_cast<int>(rows[0].size());
    Inside(dlg).areaHeight = 25 * static_cast<int>(rows.size());
    Inside(dlg).board = Board::FromRows(rows, score);
  }
  // The centre of the block at column c, row r (from the bottom-left).
  CPoint Cell(int c, int r) const { return {30 + 25 * c + 12, 300 - 25 * r - 12}; }
  void Click(CPoint p) { Inside(dlg).OnBoardClick(0, p); }

  platform::FixedClock clock{1'234'567};
  platform::Probe probe;
  CGameDlg dlg;
};

struct MapCase {
  int x, y;
  bool onBoard;
  int column, row;
  friend void PrintTo(const MapCase& c, std::ostream* os) {
    *os << "(" << c.x << ", " << c.y << ")";
  }
};

class PointMappingTest : public TurnTest, public testing::WithParamInterface<MapCase> {};

TEST_P(PointMappingTest, TruncatingDivisionDecidesTheCell) {
  const MapCase& tc = GetParam();
  // Twelve rows of four columns; every cell its own colour pattern so one click empties one cell.
  SetBoard({"0101", "1010", "0101", "1010", "0101", "1010", "0101", "1010", "0101", "1010", "0101",
            "1010"});
  Rows before = testboard::Get(Inside(dlg).board);
  Click({tc.x, tc.y});
  if (!tc.onBoard) {
    EXPECT_EQ(probe.events, Events{DefaultEvent()});
    EXPECT_EQ(testboard::Get(Inside(dlg).board), before);
    return;
  }
  ASSERT_FALSE(probe.events.empty());
  EXPECT_EQ(probe.events[0], BeepEvent(50, 3));
  EXPECT_EQ(Inside(dlg).board.ClearedCount(), 1);
  // Only the clicked column has lost a block: after settling its top cell is empty.
  EXPECT_EQ(Inside(dlg).board.At(tc.column, 11), Board::EMPTY);
  for (int c = 0; c < 4; ++c) {
    if (c != tc.column) {
      EXPECT_GE(Inside(dlg).board.At(c, 11), 0) << "column " << c;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointMappingTest,
    testing::Values(MapCase{6, 150, true, 0, 6},  // column 0 reaches left of the origin
                    MapCase{5, 150, false, 0, 0},
                    MapCase{129, 150, true, 3, 6},   // last pixel of column 3
                    MapCase{130, 150, false, 0, 0},  // x = originX + columns * cellWidth
                    MapCase{100, 324, true, 2, 0},   // row 0 reaches below the origin
                    MapCase{100, 325, false, 0, 0}, MapCase{100, 1, true, 2, 11},
                    MapCase{100, 0, false, 0, 0}),
    [](const auto& info) { return support::CaseName("X", info.param.x, "Y", info.param.y); });

TEST_F(TurnTest, AnEmptyCellBeepsOnceAndChangesNothing) {
  SetBoard({"1..", "20."});
  Rows before = testboard::Get(Inside(dlg).board);
  Click(Cell(2, 0));
  EXPECT_EQ(probe.events, (Events{BeepEvent(50, 3), DefaultEvent()}));
  EXPECT_EQ(testboard::Get(Inside(dlg).board), before);
  EXPECT_EQ(Inside(dlg).board.ClearedCount(), 3);
}

TEST_F(TurnTest, ThreeBlocksScoreNothing) {
  SetBoard({"0.1", "001", "112"}, 9);
  Inside(dlg).scoreText = "POINT: 9";
  Click(Cell(0, 1));
  EXPECT_EQ(probe.events, (Events{BeepEvent(50, 3), RepaintEvent(kRepaint)}));
  EXPECT_EQ(Inside(dlg).board.Score(), 9);
  EXPECT_EQ(Inside(dlg).board.ClearedCount(), 4);
  EXPECT_EQ(Inside(dlg).scoreText, CString("POINT: 9"));
  EXPECT_EQ(testboard::Get(Inside(dlg).board), (Rows{"..1", "..1", "112"}));
}

TEST_F(TurnTest, FourBlocksScoreSixteenAndShowTheTotalBeforeTheRepaint) {
  SetBoard({"0.12", "0012", "0123"}, 25);
  Click(Cell(1, 1));
  EXPECT_EQ(probe.events, (Events{BeepEvent(50, 3), BeepEvent(25, 30),
                                  ControlTextEvent(1002, "POINT: 41"), RepaintEvent(kRepaint)}));
  EXPECT_EQ(Inside(dlg).board.Score(), 41);
  EXPECT_EQ(Inside(dlg).board.ClearedCount(), 5);
  EXPECT_EQ(dlg.GetDlgItemText(1002), CString("POINT: 41"));
  // Blocks fall and the emptied column closes up.
  EXPECT_EQ(testboard::Get(Inside(dlg).board), (Rows{".12.", ".12.", "123."}));
}

TEST_F(TurnTest, ClearingWithAScoringGroupShowsTheTotalThenDealsAnew) {
  SetBoard({"3...", "33..", "3..."}, 100);
  Click(Cell(0, 0));
  // The score is offered between the repaint of the empty board and that of the new one.
  EXPECT_EQ(probe.events,
            (Events{BeepEvent(50, 3), BeepEvent(25, 30), ControlTextEvent(1002, "POINT: 116"),
                    RepaintEvent(kRepaint),
                    MessageBoxEvent(CString::Text("完了。得点は 116 点でした。"), MB_OK),
                    RepaintEvent(kRepaint)}));
  EXPECT_EQ(Inside(dlg).board.Score(), 0);
  EXPECT_EQ(Inside(dlg).board.ClearedCount(), 0);
  EXPECT_EQ(Inside(dlg).scoreText, CString("POINT: 116"));
  EXPECT_EQ(Inside(dlg).level, 1);
  EXPECT_EQ(Inside(dlg).board.Columns(), 4);
  EXPECT_EQ(Inside(dlg).board.Rows(), 3);
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 3; ++r) EXPECT_GE(Inside(dlg).board.At(c, r), 0);
  }
}

TEST_F(TurnTest, ClearingALoneLastBlockScoresNothingMore) {
  SetBoard({"...", "...", "2.."}, 64);
  Inside(dlg).scoreText = "POINT: 64";
  Click(Cell(0, 0));
  EXPECT_EQ(probe.events,
            (Events{BeepEvent(50, 3), RepaintEvent(kRepaint),
                    MessageBoxEvent(CString::Text("完了。得点は 64 点でした。"), MB_OK),
                    RepaintEvent(kRepaint)}));
  EXPECT_EQ(Inside(dlg).board.Score(), 0);
  EXPECT_EQ(Inside(dlg).scoreText, CString("POINT: 64"));
}

TEST_F(TurnTest, ABoardOfOneColourOnTheFullGridGoesInOneClick) {
  Inside(dlg).originX = 0;
  Inside(dlg).originY = 750;
  Inside(dlg).cellWidth = Inside(dlg).cellHeight = 15;
  Inside(dlg).areaWidth = Inside(dlg).areaHeight = 750;
  Inside(dlg).board = testboard::Generated(50, 50, [](int, int) { return '1'; });
  Inside(dlg).level = 3;
  Click({7, 743});
  EXPECT_EQ(probe.events[2], ControlTextEvent(1002, "POINT: 6250000"));
  EXPECT_EQ(probe.events[4],
            MessageBoxEvent(CString::Text("完了。得点は 6250000 点でした。"), MB_OK));
  EXPECT_EQ(probe.events.size(), 6u);
  EXPECT_EQ(Inside(dlg).board.Columns(), 50);
  EXPECT_EQ(Inside(dlg).board.ClearedCount(), 0);
}

}  // namespace
