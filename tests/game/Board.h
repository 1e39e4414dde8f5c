// Boards written as text for the tests: one string per row, the top row first; '0'-'3' are
// colours and '.' is an empty cell (Board::FromRows builds one). BoardTestAccess is the
// tests' way to the grid and the inner steps of a removal.
#pragma once

#include <string>
#include <vector>

#include "game/Board.h"

struct BoardTestAccess {
  using Grid = std::int16_t[Board::kGridSize][Board::kGridSize];

  explicit BoardTestAccess(Board& board)
      : board(board),
        grid(board.grid),
        columns(board.columns),
        rows(board.rows),
        score(board.score),
        clearedCount(board.clearedCount) {}

  // The board's size and every cell of the grid as they stand, e.g. a leftover of an earlier
  // deal beyond it; the cleared count follows from the blocks in play.
  void Resize(int newColumns, int newRows) {
    board.columns = newColumns;
    board.rows = newRows;
    int blocks = 0;
    for (int c = 0; c < columns; ++c) {
      for (int r = 0; r < rows; ++r) blocks += grid[c][r] >= 0 ? 1 : 0;
    }
    board.clearedCount = columns * rows - blocks;
  }
  // After a test has emptied cells of the grid itself.
  void Recount() { Resize(columns, rows); }
  void Fill(std::int16_t value) {
    for (auto& column : grid) {
      for (auto& cell : column) cell = value;
    }
  }

  int RemoveGroup(int column, int row, int colour) {
    return board.RemoveGroup(column, row, colour);
  }
  void DropBlocks() { board.DropBlocks(); }
  void MoveColumn(int target, int source) { board.MoveColumn(target, source); }
  void ShiftColumns() { board.ShiftColumns(); }

  Board& board;
  Grid& grid;
  const int& columns;
  const int& rows;
  int& score;
  // For the benchmarks that put a board back between their runs.
  int& clearedCount;
};

namespace testboard {

inline std::vector<std::string> Get(const Board& board) {
  std::vector<std::string> out;
  for (int r = board.Rows() - 1; r >= 0; --r) {
    std::string line;
    for (int c = 0; c < board.Columns(); ++c) {
      const int v = board.At(c, r);
      line += v < 0 ? '.' : static_cast<char>('0' + v);
    }
    out.push_back(line);
  }
  return out;
}

// A board of the same size whose one block left stands at the bottom left.
inline Board OneBlockLeft(const Board& board, char colour = '2') {
  std::vector<std::string> rows(static_cast<std::size_t>(board.Rows()),
                                std::string(static_cast<std::size_t>(board.Columns()), '.'));
  if (!rows.empty() && !rows.back().empty()) rows.back()[0] = colour;
  return Board::FromRows(rows);
}

}  // namespace testboard

inline BoardTestAccess Inside(Board& board) { return BoardTestAccess(board); }
