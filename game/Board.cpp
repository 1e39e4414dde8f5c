// The board's rules: the deal, the removal of a group and the settling that follows it.
#include "game/Board.h"

#include <algorithm>
#include <cstdlib>

Board Board::FromRows(const std::vector<std::string>& topFirst, int score) {
  Board board;
  board.rows = std::min(static_cast<int>(topFirst.size()), kGridSize);
  board.columns = board.rows ? std::min(static_cast<int>(topFirst[0].size()), kGridSize) : 0;
  int blocks = 0;
  for (int r = 0; r < board.rows; ++r) {
    const std::string& line = topFirst[static_cast<std::size_t>(board.rows - 1 - r)];
    for (int c = 0; c < board.columns; ++c) {
      const char ch = c < static_cast<int>(line.size()) ? line[static_cast<std::size_t>(c)] : '.';
      const bool block = ch >= '0' && ch < '0' + kColours;
      board.grid[c][r] = block ? static_cast<std::int16_t>(ch - '0') : EMPTY;
      blocks += block ? 1 : 0;
    }
  }
  board.score = score;
  board.clearedCount = board.columns * board.rows - blocks;
  return board;
}

bool operator==(const Board& a, const Board& b) {
  if (a.columns != b.columns || a.rows != b.rows || a.score != b.score ||
      a.clearedCount != b.clearedCount) {
    return false;
  }
  for (int c = 0; c < a.columns; ++c) {
    if (!std::equal(a.grid[c], a.grid[c] + a.rows, b.grid[c])) return false;
  }
  return true;
}

void Board::Deal(int dealColumns, int dealRows, unsigned seed) {
  // The grid has room for 50 x 50 blocks; a larger area leaves its extra pixels bare.
  columns = std::min(dealColumns, kGridSize);
  rows = std::min(dealRows, kGridSize);
  // Seeded on every deal, so two deals from one seed give the same board.
  std::srand(seed);
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < rows; ++r) {
      grid[c][r] = static_cast<std::int16_t>(std::rand() % kColours);
    }
  }
  clearedCount = 0;
  score = 0;
}

int Board::Remove(int column, int row) {
  const int colour = grid[column][row];
  if (colour < 0) return 0;
  grid[column][row] = EMPTY;
  const int removed = RemoveGroup(column, row, colour) + 1;
  clearedCount += removed;
  if (removed >= kScoringGroup) score += removed * removed;
  return removed;
}

int Board::RemoveGroup(int column, int row, int colour) {
  // The caller has emptied the start cell; each neighbour is emptied before recursing on
  // it, so every block of the group is counted once. Order: above, below, right, left.
  int count = 0;
  if (row != rows - 1 && grid[column][row + 1] == colour) {
    grid[column][row + 1] = EMPTY;
    count += RemoveGroup(column, row + 1, colour) + 1;
  }
  if (row != 0 && grid[column][row - 1] == colour) {
    grid[column][row - 1] = EMPTY;
    count += RemoveGroup(column, row - 1, colour) + 1;
  }
  if (column != columns - 1 && grid[column + 1][row] == colour) {
    grid[column + 1][row] = EMPTY;
    count += RemoveGroup(column + 1, row, colour) + 1;
  }
  if (column != 0 && grid[column - 1][row] == colour) {
    grid[column - 1][row] = EMPTY;
    count += RemoveGroup(column - 1, row, colour) + 1;
  }
  return count;
}

void Board::Settle() {
  DropBlocks();
  ShiftColumns();
}

void Board::DropBlocks() {
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < rows; ++r) {
      if (grid[c][r] >= 0) continue;
      for (int k = r + 1; k < rows; ++k) {
        if (grid[c][k] >= 0) {
          grid[c][r] = grid[c][k];
          grid[c][k] = EMPTY;
          break;
        }
      }
    }
  }
}

void Board::MoveColumn(int target, int source) {
  for (int r = 0; r < rows; ++r) {
    grid[target][r] = grid[source][r];
    grid[source][r] = EMPTY;
  }
}

void Board::ShiftColumns() {
  // Runs right after DropBlocks, so a column with an empty bottom cell is wholly empty.
  for (int i = 0; i < columns; ++i) {
    if (grid[i][0] >= 0) continue;
    for (int j = i + 1; j < columns; ++j) {
      if (grid[j][0] >= 0) {
        MoveColumn(i, j);
        break;
      }
    }
  }
}
