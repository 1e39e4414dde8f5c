/*
 * Checks the rules of one turn on the board value: the removal of a connected group of one colour,
 * its score, the fall of the blocks and the closing up of emptied columns. Boards are written as
 * rows of text, top row first with '.' for a gap, and read back in the same form, so a case shows
 * the position before and after. BoardTestAccess reaches the inner steps and the raw grid, which
 * is indexed column first and extends beyond the play area of a small board. Some tests put values
 * out there to prove that a step keeps to the board's own size.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/Board.h"
#include "tests/game/Board.h"

namespace {

using Rows = std::vector<std::string>;

struct RemoveCase {
  const char* name;
  Rows before;
  int column, row;  // start cell, counted from the bottom-left
  // Blocks removed besides the start cell, so a lone block gives 0.
  int returned;
  Rows after;
  // googletest finds this by argument lookup and prints the case name in a failure message instead
  // of the raw bytes of the struct.
  friend void PrintTo(const RemoveCase& c, std::ostream* os) { *os << c.name; }
};

class RemoveGroupTest : public testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveGroupTest, EmptiesTheWholeGroupAndCountsAllButTheStart) {
  const RemoveCase& tc = GetParam();
  Board board = Board::FromRows(tc.before);
  BoardTestAccess inside(board);
  // Read the colour before the cell is emptied: RemoveGroup takes it as an argument because the
  // start cell no longer holds it.
  int colour = board.At(tc.column, tc.row);
  inside.grid[tc.column][tc.row] = Board::EMPTY;
  EXPECT_EQ(inside.RemoveGroup(tc.column, tc.row, colour), tc.returned);
  EXPECT_EQ(testboard::Get(board), tc.after);
  // The whole turn's removal counts the start cell too.
  Board pressed = Board::FromRows(tc.before);
  EXPECT_EQ(pressed.Remove(tc.column, tc.row), tc.returned + 1);
  EXPECT_EQ(testboard::Get(pressed), tc.after);
}

// WindingPath has 4 + 2 + 3 + 1 = 10 blocks of colour 2 from the top row down, so 9 besides the
// start; the rim in TouchesAllFourEdges has 12, so 11. In CornersDoNotConnect the centre shares
// its colour only with the corners, and nothing else goes.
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
  Board board = Board::FromRows({"00", "00"});
  BoardTestAccess inside(board);
  // A leftover of a larger deal: colour 0 everywhere, also beyond the 2 x 2 board.
  inside.Fill(0);
  inside.grid[0][0] = Board::EMPTY;
  // The 2 x 2 board holds the start and three more. A walk bounded by the grid instead of the
  // board's size would run on through the filled cells and return far more.
  EXPECT_EQ(inside.RemoveGroup(0, 0, 0), 3);
  EXPECT_EQ(board.At(2, 0), 0);
  EXPECT_EQ(board.At(0, 2), 0);
  EXPECT_EQ(board.At(2, 2), 0);
}

TEST(RemoveGroup, ClearsAFullGridOfOneColourInOneCall) {
  Board board =
      testboard::Generated(Board::kGridSize, Board::kGridSize, [](int, int) { return '3'; });
  BoardTestAccess inside(board);
  inside.grid[25][25] = Board::EMPTY;
  // 50 x 50 is 2500 cells, less the start that was emptied by hand.
  EXPECT_EQ(inside.RemoveGroup(25, 25, 3), 2499);
  for (auto& column : inside.grid) {
    for (auto cell : column) ASSERT_EQ(cell, Board::EMPTY);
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

// DropBlocks and ShiftColumns run one after the other on the same board so that the position
// between them can be checked; Settle, on a second board, must reach the same end in one call.
TEST_P(SettleTest, DropThenShift) {
  const SettleCase& tc = GetParam();
  Board board = Board::FromRows(tc.before);
  BoardTestAccess inside(board);
  inside.DropBlocks();
  EXPECT_EQ(testboard::Get(board), tc.afterDrop);
  inside.ShiftColumns();
  EXPECT_EQ(testboard::Get(board), tc.afterShift);
  Board settled = Board::FromRows(tc.before);
  settled.Settle();
  EXPECT_EQ(testboard::Get(settled), tc.afterShift);
}

// In the last case column 0 reads 2, gap, 1 from the bottom and closes to 2, 1, while column 2
// reads gap, 3, 2 and falls to 3, 2. Column 1 is empty, so column 2 then moves into its place.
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

// The rule of one press on a cell: the group goes, a group of four or more scores the square
// of its size, and the blocks are left where they were for the settling.
struct PressCase {
  const char* name;
  Rows before;
  int column, row;
  // The cleared count includes the gaps the board was built with: {"1..", "20."} stands at 3
  // before any press.
  int removed, score, clearedCount;
  bool cleared;
  Rows after;
  friend void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }
};

class RemoveTest : public testing::TestWithParam<PressCase> {};

TEST_P(RemoveTest, RemovesTheGroupScoresItAndCountsTheClearedBlocks) {
  const PressCase& tc = GetParam();
  // A starting score of 9 shows that points are added to the total, not written over it: four
  // blocks give 9 + 16 = 25, three leave 9.
  Board board = Board::FromRows(tc.before, 9);
  EXPECT_EQ(board.Remove(tc.column, tc.row), tc.removed);
  EXPECT_EQ(board.Score(), tc.score);
  EXPECT_EQ(board.ClearedCount(), tc.clearedCount);
  EXPECT_EQ(board.Cleared(), tc.cleared);
  // Each cell in play is either a block or counted as cleared, so the two counts must always add
  // up to the board's size.
  EXPECT_EQ(board.ClearedCount() + board.BlocksLeft(), board.Columns() * board.Rows());
  EXPECT_EQ(testboard::Get(board), tc.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveTest,
    testing::Values(
        PressCase{"EmptyCellChangesNothing", {"1..", "20."}, 2, 0, 0, 9, 3, false, {"1..", "20."}},
        PressCase{"ThreeBlocksScoreNothing", {"0.1", "001"}, 0, 1, 3, 9, 4, false, {"..1", "..1"}},
        PressCase{
            "FourBlocksScoreSixteen", {"0.12", "0002"}, 1, 0, 4, 25, 5, false, {"..12", "...2"}},
        PressCase{"LastSmallGroupClearsTheBoard", {"3.", "33"}, 0, 0, 3, 9, 4, true, {"..", ".."}},
        PressCase{"SixBlocksScoreThirtySix",
                  {"22", "22", "22"},
                  1,
                  2,
                  6,
                  45,
                  6,
                  true,
                  {"..", "..", ".."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MoveColumn, CopiesOnlyTheRowsInPlayAndEmptiesTheSource) {
  Board board = Board::FromRows({"..1", "..2"});
  BoardTestAccess inside(board);
  inside.grid[2][2] = 3;  // above the play area: not moved
  // The destination column comes first, the source second.
  inside.MoveColumn(0, 2);
  EXPECT_EQ(testboard::Get(board), (Rows{"1..", "2.."}));
  EXPECT_EQ(board.At(0, 2), 0);
  EXPECT_EQ(board.At(2, 2), 3);
}

// The count of cleared blocks is the board's own: a board built with gaps counts them as
// cleared, so the last block left ends the game.
TEST(FromRows, CountsTheMissingBlocksAsClearedAndScoresFromTheGivenScore) {
  Board board = Board::FromRows({"1.", ".."}, 30);
  EXPECT_EQ(board.Columns(), 2);
  EXPECT_EQ(board.Rows(), 2);
  EXPECT_EQ(board.Score(), 30);
  EXPECT_EQ(board.ClearedCount(), 3);
  EXPECT_EQ(board.BlocksLeft(), 1);
  EXPECT_FALSE(board.Cleared());
  EXPECT_EQ(board.At(0, 1), 1);
  EXPECT_EQ(board.At(0, 0), Board::EMPTY);
  // A lone block scores nothing, but it brings the cleared count from 3 to 4, the whole 2 x 2
  // board.
  EXPECT_EQ(board.Remove(0, 1), 1);
  EXPECT_TRUE(board.Cleared());
  EXPECT_EQ(board.Score(), 30);
}

TEST(BoardEquality, ComparesTheBlocksInPlayTheSizeAndTheScore) {
  const Board board = Board::FromRows({"01", "23"}, 5);
  EXPECT_TRUE(board == Board::FromRows({"01", "23"}, 5));
  EXPECT_FALSE(board == Board::FromRows({"01", "22"}, 5)) << "another block";
  EXPECT_FALSE(board == Board::FromRows({"01", "23"}, 6)) << "another score";
  EXPECT_FALSE(board == Board::FromRows({"01.", "23."}, 5)) << "another size";
  // A pressed board equals the one built with its gaps.
  Board pressed = Board::FromRows({"00", "23"}, 5);
  // A pair scores nothing, so the score stays 5, and Remove leaves the gaps unsettled.
  pressed.Remove(0, 1);
  EXPECT_TRUE(pressed == Board::FromRows({"..", "23"}, 5));

  // A leftover beyond the board means nothing.
  Board leftover = board;
  // The access object refers to the board it is given, so a write through the temporary reaches
  // leftover itself. Column 2 lies outside a board of two columns.
  BoardTestAccess(leftover).grid[2][0] = 3;
  EXPECT_TRUE(leftover == board);
}

}  // namespace
