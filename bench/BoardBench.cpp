// The board's rules against their floor: one plain pass that copies the cells in play,
// which every iteration also needs to restore its board.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "game/GameDlg.h"
#include "platform/Clock.h"
#include "platform/Probe.h"
#include "tests/game/GameDlgAccess.h"

namespace {

using Grid = std::int16_t[Board::kGridSize][Board::kGridSize];

// Copies the cells in play, column by column: the floor of every benchmark here.
void CopyPass(Grid& to, const Grid& from, int columns, int rows) {
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < rows; ++r) to[c][r] = from[c][r];
  }
}

void SetUpFullGrid(CGameDlg& dlg, Grid& saved) {
  Inside(dlg).board =
      testboard::Generated(Board::kGridSize, Board::kGridSize, [](int, int) { return '2'; });
  for (auto& column : saved) {
    for (auto& cell : column) cell = 2;
  }
}

void BM_CopyPass_50x50(benchmark::State& state) {
  CGameDlg dlg;
  Grid saved;
  SetUpFullGrid(dlg, saved);
  BoardTestAccess board(Inside(dlg).board);
  for (auto _ : state) {
    CopyPass(board.grid, saved, 50, 50);
    benchmark::DoNotOptimize(board.grid);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyPass_50x50);

// The worst case: one colour on the full grid, removed by one call 2,500 deep.
void BM_CopyPassAndRemoveGroup_50x50(benchmark::State& state) {
  CGameDlg dlg;
  Grid saved;
  SetUpFullGrid(dlg, saved);
  BoardTestAccess board(Inside(dlg).board);
  for (auto _ : state) {
    CopyPass(board.grid, saved, 50, 50);
    board.grid[0][0] = Board::EMPTY;
    benchmark::DoNotOptimize(board.RemoveGroup(0, 0, 2));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyPassAndRemoveGroup_50x50);

// A level-3 board of 33 x 20 dealt from a fixed second, and a press on a group of four or more.
struct Level3 {
  Level3() : clock(1'700'000'000) {
    Inside(dlg).level = 3;
    Inside(dlg).originX = 26;
    Inside(dlg).originY = 342;
    Inside(dlg).areaWidth = 505;
    Inside(dlg).areaHeight = 313;
    Inside(dlg).Deal();
    CopyPass(saved, Inside(Inside(dlg).board).grid, Inside(dlg).board.Columns(),
             Inside(dlg).board.Rows());
    for (int c = 0; c < Inside(dlg).board.Columns() && press.x == 0; ++c) {
      for (int r = 0; r < Inside(dlg).board.Rows(); ++r) {
        Board trial = Inside(dlg).board;
        if (trial.Remove(c, r) >= 4) {
          press = {26 + 15 * c + 7, 342 - 15 * r - 7};
          break;
        }
      }
    }
  }
  platform::FixedClock clock;
  CGameDlg dlg;
  Grid saved;
  CPoint press;
};

void BM_CopyPass_Level3(benchmark::State& state) {
  Level3 b;
  CGameDlgTestAccess game(b.dlg);
  BoardTestAccess board(game.board);
  for (auto _ : state) {
    CopyPass(board.grid, b.saved, game.board.Columns(), game.board.Rows());
    benchmark::DoNotOptimize(board.grid);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyPass_Level3);

// A whole turn: mapping, removal, scoring and score line, dropping, shifting, the repaint
// request. The probe takes the tones, so they are recorded and not played.
void BM_CopyPassAndTurn_Level3(benchmark::State& state) {
  Level3 b;
  platform::Probe probe;
  probe.events.reserve(8);
  CGameDlgTestAccess game(b.dlg);
  BoardTestAccess board(game.board);
  for (auto _ : state) {
    CopyPass(board.grid, b.saved, game.board.Columns(), game.board.Rows());
    board.clearedCount = 0;
    probe.events.clear();
    game.OnBoardClick(0, b.press);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyPassAndTurn_Level3);

void BM_Deal_Level3(benchmark::State& state) {
  Level3 b;
  CGameDlgTestAccess game(b.dlg);
  BoardTestAccess board(game.board);
  for (auto _ : state) {
    game.Deal();
    benchmark::DoNotOptimize(board.grid);
  }
}
BENCHMARK(BM_Deal_Level3);

}  // namespace
