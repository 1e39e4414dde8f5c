// The deal of the board value: its size, the draws from the seed, and what it leaves alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "game/Board.h"
#include "tests/game/Board.h"
#include "tests/support/CaseName.h"

namespace {

struct SizeCase {
  // The size passed to Deal; the fields below hold the size the board really takes, at most 50
  // each way.
  int askedColumns, askedRows;
  int columns, rows;
  friend void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.askedColumns << "x" << c.askedRows;
  }
};

class BoardDealSize : public testing::TestWithParam<SizeCase> {};

TEST_P(BoardDealSize, FillsTheBoardWithColoursAndWritesNothingBeyondIt) {
  const SizeCase& tc = GetParam();
  Board board;
  // 7 is not a colour, so a cell that still holds it was not written, and one inside the board
  // that holds it was missed.
  BoardTestAccess(board).Fill(7);
  board.Deal(tc.askedColumns, tc.askedRows, 1);
  EXPECT_EQ(board.Columns(), tc.columns);
  EXPECT_EQ(board.Rows(), tc.rows);
  for (int c = 0; c < Board::kGridSize; ++c) {
    for (int r = 0; r < Board::kGridSize; ++r) {
      if (c < tc.columns && r < tc.rows) {
        ASSERT_TRUE(board.At(c, r) >= 0 && board.At(c, r) < Board::kColours) << c << "," << r;
      } else {
        ASSERT_EQ(board.At(c, r), 7) << "cell outside the board was written: " << c << "," << r;
      }
    }
  }
}

// Each side is limited on its own: 52 x 4 becomes 50 x 4. A size of 0 x 0 is allowed and writes no
// cell.
INSTANTIATE_TEST_SUITE_P(Cases, BoardDealSize,
                         testing::Values(SizeCase{20, 12, 20, 12}, SizeCase{0, 0, 0, 0},
                                         SizeCase{133, 53, 50, 50}, SizeCase{52, 4, 50, 4},
                                         SizeCase{50, 50, 50, 50}),
                         [](const auto& info) {
                           return support::CaseName(info.param.askedColumns, "x",
                                                    info.param.askedRows);
                         });

TEST(BoardDeal, DrawsOncePerCellColumnByColumnFromTheSeed) {
  Board board;
  board.Deal(33, 20, 1'700'000'000u);
  // Deal has used up its draws, so the generator is seeded again and the same sequence replayed.
  // One extra draw, or rows before columns, would put the cells out of step.
  std::srand(1'700'000'000u);
  for (int c = 0; c < board.Columns(); ++c) {
    for (int r = 0; r < board.Rows(); ++r) {
      ASSERT_EQ(board.At(c, r), std::rand() % 4) << c << "," << r;
    }
  }
}

TEST(BoardDeal, SameSeedSameBoardAndAnotherSeedAnotherBoard) {
  Board board;
  board.Deal(20, 12, 1'000);
  const auto first = testboard::Get(board);
  std::rand();  // draws between deals do not matter: every deal reseeds
  board.Deal(20, 12, 1'000);
  EXPECT_EQ(testboard::Get(board), first);
  // One more in the seed must be enough for another board.
  board.Deal(20, 12, 1'001);
  EXPECT_NE(testboard::Get(board), first);
}

TEST(BoardDeal, StartsANewGame) {
  // A game in progress: a score, and blocks cleared.
  Board board = Board::FromRows({"0000", "1.2."}, 400);
  ASSERT_EQ(board.ClearedCount(), 2);
  board.Deal(20, 12, 5);
  EXPECT_EQ(board.Score(), 0);
  EXPECT_EQ(board.ClearedCount(), 0);
  EXPECT_FALSE(board.Cleared());
  // All 20 x 12 = 240 cells count as blocks again, whatever was cleared before.
  EXPECT_EQ(board.BlocksLeft(), 240);
}

TEST(BoardDeal, ASmallerBoardAfterALargerLeavesTheOldColoursBeyondIt) {
  Board board;
  board.Deal(33, 20, 42);
  Board larger = board;
  board.Deal(20, 12, 43);
  // The last cell of the larger board, then the first column and the first row beyond the smaller
  // one. Deal does not wipe them, so code that reads the board must keep to Columns() and Rows().
  EXPECT_EQ(board.At(32, 19), larger.At(32, 19));
  EXPECT_EQ(board.At(20, 0), larger.At(20, 0));
  EXPECT_EQ(board.At(0, 12), larger.At(0, 12));
}

}  // namespace
