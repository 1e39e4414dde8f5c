// Boards written as text for the tests: one string per row, the top row first;
// '0'-'3' are colours and '.' is an empty cell.
#pragma once

#include <string>
#include <vector>

#include "game/Board.h"

namespace testboard {

inline void Set(Board& board, const std::vector<std::string>& topFirst) {
  board.rows = static_cast<int>(topFirst.size());
  board.columns = board.rows ? static_cast<int>(topFirst[0].size()) : 0;
  for (int r = 0; r < board.rows; ++r) {
    const std::string& line = topFirst[static_cast<std::size_t>(board.rows - 1 - r)];
    for (int c = 0; c < board.columns; ++c) {
      char ch = line[static_cast<std::size_t>(c)];
      board.grid[c][r] = static_cast<std::int16_t>(ch == '.' ? Board::EMPTY : ch - '0');
    }
  }
}

inline std::vector<std::string> Get(const Board& board) {
  std::vector<std::string> out;
  for (int r = board.rows - 1; r >= 0; --r) {
    std::string line;
    for (int c = 0; c < board.columns; ++c) {
      int v = board.grid[c][r];
      line += v < 0 ? '.' : static_cast<char>('0' + v);
    }
    out.push_back(line);
  }
  return out;
}

}  // namespace testboard
