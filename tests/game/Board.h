// Boards written as text for the tests: one string per row, the top row first; '0'-'3' are
// colours and '.' is an empty cell (Board::FromRows builds one). BoardTestAccess is the
// tests' way to the grid and the inner steps of a removal.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "game/Board.h"

struct BoardTestAccess {
  using Grid = std::int16_t[Board::kGridSize][Board::kGridSize];

  explicit BoardTestAccess(Board& board)
      : board(board), grid(board.grid), score(board.score), clearedCount(board.clearedCount) {}

  // Every cell of the grid, also beyond the board, as an earlier deal leaves them: before a
  // deal, or on a board full of that colour already, so that its count of blocks stays true.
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
  // For the cells beyond the board (an earlier deal's leftovers), the start cell that an inner
  // step expects emptied, and a benchmark's restore. Blocks in play change through
  // Board::FromRows (testboard::Edited), so that the counts follow.
  Grid& grid;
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

struct Cell {
  int column, row;
  char value;  // '0'-'3' a colour, '.' empty
};

// The board with those cells of it changed; its counts follow, its score stays.
inline Board Edited(const Board& board, std::initializer_list<Cell> cells) {
  std::vector<std::string> rows = Get(board);
  for (const Cell& cell : cells) {
    rows[rows.size() - 1 - static_cast<std::size_t>(cell.row)]
        [static_cast<std::size_t>(cell.column)] = cell.value;
  }
  return Board::FromRows(rows, board.Score());
}

// A board of columns x rows whose cell (c, r) is value(c, r), a character as in FromRows.
template <class Value>
Board Generated(int columns, int rows, Value value) {
  std::vector<std::string> topFirst;
  for (int r = rows - 1; r >= 0; --r) {
    std::string line;
    for (int c = 0; c < columns; ++c) line += value(c, r);
    topFirst.push_back(line);
  }
  return Board::FromRows(topFirst);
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
