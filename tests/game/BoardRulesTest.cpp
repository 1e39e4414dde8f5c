#include <gtest/gtest.h>

#include <cstring>

#include "tests/game/Board.h"

namespace {

using Rows = std::vector<std::string>;

struct RemoveCase {
  const char* name;
  Rows before;
  int column, row;  // start cell, counted from the bottom-left
  int returned;
  Rows after;
  friend void PrintTo(const RemoveCase& c, std::ostream* os) { *os << c.name; }
};

class RemoveGroupTest : public testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveGroupTest, EmptiesTheWholeGroupAndCountsAllButTheStart) {
  const RemoveCase& tc = GetParam();
  CGameDlg dlg;
  testboard::Set(dlg, tc.before);
  int colour = dlg.grid[tc.column][tc.row];
  dlg.grid[tc.column][tc.row] = CGameDlg::EMPTY;
  EXPECT_EQ(dlg.RemoveGroup(tc.column, tc.row, colour), tc.returned);
  EXPECT_EQ(testboard::Get(dlg), tc.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveGroupTest,
    testing::Values(
        RemoveCase{"LoneBlock", {"012", "120", "201"}, 1, 1, 0, {"012", "1.0", "201"}},
        RemoveCase{"CornersDoNotConnect", {"101", "010", "101"}, 1, 1, 0, {"101", "0.0", "101"}},
        RemoveCase{"TouchesAllFourEdges",
                   {"0000", "0120", "0230", "0000"},
                   0,
                   0,
                   11,
                   {"....", ".12.", ".23.", "...."}},
        RemoveCase{"WindingPath",
                   {"2222", "2112", "2122", "2111"},
                   0,
                   0,
                   9,
                   {"....", ".11.", ".1..", ".111"}},
        RemoveCase{
            "StopsAtOtherColours", {"1101", "0111", "2210"}, 3, 0, 0, {"1101", "0111", "221."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RemoveGroup, NeverReadsOrTouchesCellsOutsideThePlayArea) {
  CGameDlg dlg;
  // A leftover of a larger deal: colour 0 everywhere, also beyond the 2 x 2 board.
  for (auto& column : dlg.grid) {
    for (auto& cell : column) cell = 0;
  }
  dlg.columns = 2;
  dlg.rows = 2;
  dlg.grid[0][0] = CGameDlg::EMPTY;
  EXPECT_EQ(dlg.RemoveGroup(0, 0, 0), 3);
  EXPECT_EQ(dlg.grid[2][0], 0);
  EXPECT_EQ(dlg.grid[0][2], 0);
  EXPECT_EQ(dlg.grid[2][2], 0);
}

TEST(RemoveGroup, ClearsAFullGridOfOneColourInOneCall) {
  CGameDlg dlg;
  dlg.columns = dlg.rows = CGameDlg::kGridSize;
  for (auto& column : dlg.grid) {
    for (auto& cell : column) cell = 3;
  }
  dlg.grid[25][25] = CGameDlg::EMPTY;
  EXPECT_EQ(dlg.RemoveGroup(25, 25, 3), 2499);
  for (auto& column : dlg.grid) {
    for (auto cell : column) ASSERT_EQ(cell, CGameDlg::EMPTY);
  }
}

struct SettleCase {
  const char* name;
  Rows before;
  Rows afterDrop;
  Rows afterShift;
  friend void PrintTo(const SettleCase& c, std::ostream* os) { *os << c.name; }
};

class SettleTest : public testing::TestWithParam<SettleCase> {};

TEST_P(SettleTest, DropThenShift) {
  const SettleCase& tc = GetParam();
  CGameDlg dlg;
  testboard::Set(dlg, tc.before);
  dlg.DropBlocks();
  EXPECT_EQ(testboard::Get(dlg), tc.afterDrop);
  dlg.ShiftColumns();
  EXPECT_EQ(testboard::Get(dlg), tc.afterShift);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettleTest,
    testing::Values(
        // One column reading 2, -, -, 1, -, 3 from the bottom.
        SettleCase{"GapsInAColumn",
                   {"3", ".", "1", ".", ".", "2"},
                   {".", ".", ".", "3", "1", "2"},
                   {".", ".", ".", "3", "1", "2"}},
        SettleCase{"AlreadySettledAndEmptyColumnsStay",
                   {"1...", "2.0.", "312."},
                   {"1...", "2.0.", "312."},
                   {"1...", "2.0.", "312."}},
        // Columns empty, A, empty, empty, B from the left.
        SettleCase{"EmptyColumnsCloseUpLeftwards",
                   {".1..3", ".2..0"},
                   {".1..3", ".2..0"},
                   {"13...", "20..."}},
        SettleCase{"DropOpensAColumnThatThenShifts",
                   {"1.2", "..3", "2.."},
                   {"...", "1.2", "2.3"},
                   {"...", "12.", "23."}},
        SettleCase{"EmptyBoardUnchanged", {"...", "..."}, {"...", "..."}, {"...", "..."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MoveColumn, CopiesOnlyTheRowsInPlayAndEmptiesTheSource) {
  CGameDlg dlg;
  testboard::Set(dlg, {"..1", "..2"});
  dlg.grid[2][2] = 3;  // above the play area: not moved
  dlg.MoveColumn(0, 2);
  EXPECT_EQ(testboard::Get(dlg), (Rows{"1..", "2.."}));
  EXPECT_EQ(dlg.grid[0][2], 0);
  EXPECT_EQ(dlg.grid[2][2], 3);
}

}  // namespace
