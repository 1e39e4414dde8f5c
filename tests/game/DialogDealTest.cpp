// The main dialog's deal: the block size of the level, the board sized to the area, the seed
// from the seconds clock, and what the deal keeps.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/GameDlg.h"
#include "platform/Clock.h"
#include "tests/game/Board.h"

namespace {

void Fill(CGameDlg& dlg, std::int16_t value) {
  for (auto& column : dlg.board.grid) {
    for (auto& cell : column) cell = value;
  }
}

struct SizeCase {
  int level, width, height;
  int cell, columns, rows;
  friend void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << "level " << c.level << ", " << c.width << "x" << c.height;
  }
};

class DialogDealSize : public testing::TestWithParam<SizeCase> {};

TEST_P(DialogDealSize, SizesTheBoardFromLevelAndArea) {
  const SizeCase& tc = GetParam();
  CGameDlg dlg;
  dlg.level = tc.level;
  dlg.areaWidth = tc.width;
  dlg.areaHeight = tc.height;
  Fill(dlg, 7);
  dlg.Deal();
  EXPECT_EQ(dlg.cellWidth, tc.cell);
  EXPECT_EQ(dlg.cellHeight, tc.cell);
  EXPECT_EQ(dlg.board.columns, tc.columns);
  EXPECT_EQ(dlg.board.rows, tc.rows);
  for (int c = 0; c < Board::kGridSize; ++c) {
    for (int r = 0; r < Board::kGridSize; ++r) {
      if (c < tc.columns && r < tc.rows) {
        ASSERT_TRUE(dlg.board.grid[c][r] >= 0 && dlg.board.grid[c][r] <= 3) << c << "," << r;
      } else {
        ASSERT_EQ(dlg.board.grid[c][r], 7)
            << "cell outside the board was written: " << c << "," << r;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DialogDealSize,
    testing::Values(SizeCase{1, 505, 313, 25, 20, 12}, SizeCase{2, 505, 313, 20, 25, 15},
                    SizeCase{3, 505, 313, 15, 33, 20}, SizeCase{1, 24, 24, 25, 0, 0},
                    SizeCase{3, 2000, 800, 15, 50, 50}, SizeCase{1, 1300, 100, 25, 50, 4}),
    [](const auto& info) {
      return "Level" + std::to_string(info.param.level) + "In" + std::to_string(info.param.width) +
             "x" + std::to_string(info.param.height);
    });

TEST(DialogDeal, DealsTheBoardFromTheSecondsClock) {
  platform::FixedClock clock(1'700'000'000);
  CGameDlg dlg;
  dlg.areaWidth = 505;
  dlg.areaHeight = 313;
  dlg.Deal();
  Board expected;
  expected.Deal(20, 12, 1'700'000'000u);
  EXPECT_EQ(testboard::Get(dlg.board), testboard::Get(expected));
}

TEST(DialogDeal, SameSecondSameBoardAndAnotherSecondAnotherBoard) {
  platform::FixedClock clock(1'000);
  CGameDlg dlg;
  dlg.areaWidth = 505;
  dlg.areaHeight = 313;
  dlg.Deal();
  auto first = testboard::Get(dlg.board);
  std::rand();  // draws between deals do not matter: every deal reseeds
  dlg.Deal();
  EXPECT_EQ(testboard::Get(dlg.board), first);
  clock.Set(1'001);
  dlg.Deal();
  EXPECT_NE(testboard::Get(dlg.board), first);
}

TEST(DialogDeal, StartsANewGameAndKeepsLevelAreaOriginAndScoreLine) {
  platform::FixedClock clock(5);
  CGameDlg dlg;
  dlg.level = 2;
  dlg.originX = 26;
  dlg.originY = 342;
  dlg.areaWidth = 505;
  dlg.areaHeight = 313;
  dlg.board.score = 400;
  dlg.board.clearedCount = 30;
  dlg.scoreText = "POINT: 400";
  dlg.Deal();
  EXPECT_EQ(dlg.board.score, 0);
  EXPECT_EQ(dlg.board.clearedCount, 0);
  EXPECT_EQ(dlg.scoreText, CString("POINT: 400"));
  EXPECT_EQ(dlg.level, 2);
  EXPECT_EQ(dlg.originX, 26);
  EXPECT_EQ(dlg.originY, 342);
  EXPECT_EQ(dlg.areaWidth, 505);
  EXPECT_EQ(dlg.areaHeight, 313);
}

TEST(DialogDeal, AnUnknownLevelKeepsTheBlockSize) {
  CGameDlg dlg;
  dlg.areaWidth = 505;
  dlg.areaHeight = 313;
  dlg.Deal();
  dlg.level = 4;
  dlg.Deal();
  EXPECT_EQ(dlg.cellWidth, 25);
  EXPECT_EQ(dlg.board.columns, 20);
}

TEST(DialogDeal, AnUnknownLevelOnTheFirstDealStillHasABlockSize) {
  for (int level : {0, 4, -1}) {
    CGameDlg dlg;
    dlg.areaWidth = 505;
    dlg.areaHeight = 313;
    dlg.level = level;
    dlg.Deal();  // no block size yet: must not divide by zero
    EXPECT_GT(dlg.cellWidth, 0) << level;
    EXPECT_EQ(dlg.board.columns, 505 / dlg.cellWidth) << level;
    EXPECT_EQ(dlg.board.rows, 313 / dlg.cellHeight) << level;
  }
}

}  // namespace
