// The main dialog's deal: the block size of the level, the board sized to the area, the seed
// from the seconds clock, and what the deal keeps.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/GameDlg.h"
#include "platform/Clock.h"
#include "tests/game/Board.h"
#include "tests/game/GameDlgAccess.h"
#include "tests/support/CaseName.h"

namespace {

// The inner call gives access to the dialog, the outer one to the grid of its board.
void Fill(CGameDlg& dlg, std::int16_t value) { Inside(Inside(dlg).board).Fill(value); }

// An unknown level gives 0, which a caller must not divide by.
TEST(BlockSize, SmallerBlocksAtEachLevelAndNoneOutsideThem) {
  const std::pair<int, int> cases[] = {{1, 25}, {2, 20}, {3, 15}, {0, 0}, {4, 0}, {-1, 0}};
  for (const auto& [level, size] : cases) EXPECT_EQ(CGameDlg::BlockSize(level), size) << level;
}

struct SizeCase {
  int level, width, height;
  int cell, columns, rows;
  friend void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << "level " << c.level << ", " << c.width << "x" << c.height;
  }
};

class DialogDealSize : public testing::TestWithParam<SizeCase> {};

// The clock is not fixed here, so the colours differ from run to run and only their range is
// checked.
TEST_P(DialogDealSize, SizesTheBoardFromLevelAndArea) {
  const SizeCase& tc = GetParam();
  CGameDlg dlg;
  Inside(dlg).level = tc.level;
  Inside(dlg).areaWidth = tc.width;
  Inside(dlg).areaHeight = tc.height;
  // A value that is no colour marks the cells which the deal must leave untouched.
  Fill(dlg, 7);
  Inside(dlg).Deal();
  EXPECT_EQ(Inside(dlg).cellWidth, tc.cell);
  EXPECT_EQ(Inside(dlg).cellHeight, tc.cell);
  EXPECT_EQ(Inside(dlg).board.Columns(), tc.columns);
  EXPECT_EQ(Inside(dlg).board.Rows(), tc.rows);
  for (int c = 0; c < Board::kGridSize; ++c) {
    for (int r = 0; r < Board::kGridSize; ++r) {
      if (c < tc.columns && r < tc.rows) {
        ASSERT_TRUE(Inside(dlg).board.At(c, r) >= 0 && Inside(dlg).board.At(c, r) <= 3)
            << c << "," << r;
      } else {
        ASSERT_EQ(Inside(dlg).board.At(c, r), 7)
            << "cell outside the board was written: " << c << "," << r;
      }
    }
  }
}

// The area is divided by the block size and the remainder dropped, then each side is limited to
// 50: 2000 / 15 = 133 and 800 / 15 = 53 both become 50. An area of 24 pixels holds no 25-pixel
// block and gives an empty board.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogDealSize,
    testing::Values(SizeCase{1, 505, 313, 25, 20, 12}, SizeCase{2, 505, 313, 20, 25, 15},
                    SizeCase{3, 505, 313, 15, 33, 20}, SizeCase{1, 24, 24, 25, 0, 0},
                    SizeCase{3, 2000, 800, 15, 50, 50}, SizeCase{1, 1300, 100, 25, 50, 4}),
    [](const auto& info) {
      return support::CaseName("Level", info.param.level, "In", info.param.width, "x",
                               info.param.height);
    });

TEST(DialogDeal, DealsTheBoardFromTheSecondsClock) {
  // The fixed seconds value becomes the seed, so the dialog's board can be compared with one dealt
  // directly from the same number.
  platform::FixedClock clock(1'700'000'000);
  CGameDlg dlg;
  Inside(dlg).areaWidth = 505;
  Inside(dlg).areaHeight = 313;
  Inside(dlg).Deal();
  Board expected;
  // The level was not set, so 20 x 12 also shows that a new dialog starts with 25-pixel blocks.
  expected.Deal(20, 12, 1'700'000'000u);
  EXPECT_EQ(testboard::Get(Inside(dlg).board), testboard::Get(expected));
}

TEST(DialogDeal, SameSecondSameBoardAndAnotherSecondAnotherBoard) {
  platform::FixedClock clock(1'000);
  CGameDlg dlg;
  Inside(dlg).areaWidth = 505;
  Inside(dlg).areaHeight = 313;
  Inside(dlg).Deal();
  auto first = testboard::Get(Inside(dlg).board);
  std::rand();  // draws between deals do not matter: every deal reseeds
  // The clock has not moved, so a second deal in the same second repeats the board.
  Inside(dlg).Deal();
  EXPECT_EQ(testboard::Get(Inside(dlg).board), first);
  clock.Set(1'001);
  Inside(dlg).Deal();
  EXPECT_NE(testboard::Get(Inside(dlg).board), first);
}

// The deal replaces the board with its score and cleared count; the level and the measured area
// are its input and must come out unchanged. The score line goes on showing the last total.
TEST(DialogDeal, StartsANewGameAndKeepsLevelAreaOriginAndScoreLine) {
  platform::FixedClock clock(5);
  CGameDlg dlg;
  Inside(dlg).level = 2;
  Inside(dlg).originX = 26;
  Inside(dlg).originY = 342;
  Inside(dlg).areaWidth = 505;
  Inside(dlg).areaHeight = 313;
  // A game in progress.
  Inside(dlg).board = Board::FromRows({"0.1", "2.3"}, 400);
  ASSERT_EQ(Inside(dlg).board.ClearedCount(), 2);
  Inside(dlg).scoreText = "POINT: 400";
  Inside(dlg).Deal();
  EXPECT_EQ(Inside(dlg).board.Score(), 0);
  EXPECT_EQ(Inside(dlg).board.ClearedCount(), 0);
  EXPECT_EQ(Inside(dlg).scoreText, CString("POINT: 400"));
  EXPECT_EQ(Inside(dlg).level, 2);
  EXPECT_EQ(Inside(dlg).originX, 26);
  EXPECT_EQ(Inside(dlg).originY, 342);
  EXPECT_EQ(Inside(dlg).areaWidth, 505);
  EXPECT_EQ(Inside(dlg).areaHeight, 313);
}

TEST(DialogDeal, AnUnknownLevelKeepsTheBlockSize) {
  CGameDlg dlg;
  Inside(dlg).areaWidth = 505;
  Inside(dlg).areaHeight = 313;
  // The first deal, at the starting level, sets the 25-pixel size that the second has to fall back
  // on.
  Inside(dlg).Deal();
  Inside(dlg).level = 4;
  Inside(dlg).Deal();
  EXPECT_EQ(Inside(dlg).cellWidth, 25);
  EXPECT_EQ(Inside(dlg).board.Columns(), 20);
}

TEST(DialogDeal, AnUnknownLevelOnTheFirstDealStillHasABlockSize) {
  for (int level : {0, 4, -1}) {
    // A new dialog for each level, so that no block size is left over from an earlier deal.
    CGameDlg dlg;
    Inside(dlg).areaWidth = 505;
    Inside(dlg).areaHeight = 313;
    Inside(dlg).level = level;
    Inside(dlg).Deal();  // no block size yet: must not divide by zero
    EXPECT_GT(Inside(dlg).cellWidth, 0) << level;
    // The test does not fix which size is chosen, only that the board is divided by that same
    // size.
    EXPECT_EQ(Inside(dlg).board.Columns(), 505 / Inside(dlg).cellWidth) << level;
    EXPECT_EQ(Inside(dlg).board.Rows(), 313 / Inside(dlg).cellHeight) << level;
  }
}

}  // namespace
