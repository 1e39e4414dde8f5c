// Boards written as text for the tests: one string per row, the top row first;
// '0'-'3' are colours and '.' is an empty cell.
#pragma once

#include <string>
#include <vector>

#include "game/GameDlg.h"

namespace testboard {

inline void Set(CGameDlg& dlg, const std::vector<std::string>& topFirst) {
  dlg.rows = static_cast<int>(topFirst.size());
  dlg.columns = dlg.rows ? static_cast<int>(topFirst[0].size()) : 0;
  for (int r = 0; r < dlg.rows; ++r) {
    const std::string& line = topFirst[static_cast<std::size_t>(dlg.rows - 1 - r)];
    for (int c = 0; c < dlg.columns; ++c) {
      char ch = line[static_cast<std::size_t>(c)];
      dlg.grid[c][r] = static_cast<std::int16_t>(ch == '.' ? CGameDlg::EMPTY : ch - '0');
    }
  }
}

inline std::vector<std::string> Get(const CGameDlg& dlg) {
  std::vector<std::string> out;
  for (int r = dlg.rows - 1; r >= 0; --r) {
    std::string line;
    for (int c = 0; c < dlg.columns; ++c) {
      int v = dlg.grid[c][r];
      line += v < 0 ? '.' : static_cast<char>('0' + v);
    }
    out.push_back(line);
  }
  return out;
}

}  // namespace testboard
