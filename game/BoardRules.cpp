// The board: the deal, the removal of a group and the settling that follows it.
#include <algorithm>
#include <cstdlib>

#include "game/GameDlg.h"
#include "platform/Clock.h"

void CGameDlg::Deal() {
  // Seeded on every deal, so two deals within one second give the same board.
  std::srand(static_cast<unsigned>(platform::CurrentTime()));

  switch (level) {
    case 1:
      cellWidth = cellHeight = 25;
      break;
    case 2:
      cellWidth = cellHeight = 20;
      break;
    case 3:
      cellWidth = cellHeight = 15;
      break;
    default:
      // Another level keeps the block size it had; a first deal takes level 1's, so the
      // division below always has a block to divide by.
      if (cellWidth <= 0 || cellHeight <= 0) cellWidth = cellHeight = 25;
      break;
  }
  // The grid has room for 50 x 50 blocks; a larger area leaves its extra pixels bare.
  columns = std::min(areaWidth / cellWidth, kGridSize);
  rows = std::min(areaHeight / cellHeight, kGridSize);

  // One draw per cell, column by column, bottom row first.
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < rows; ++r) {
      grid[c][r] = static_cast<std::int16_t>(std::rand() % 4);
    }
  }
  clearedCount = 0;
  score = 0;
}

int CGameDlg::RemoveGroup(int column, int row, int colour) {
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

void CGameDlg::DropBlocks() {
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

void CGameDlg::MoveColumn(int target, int source) {
  for (int r = 0; r < rows; ++r) {
    grid[target][r] = grid[source][r];
    grid[source][r] = EMPTY;
  }
}

void CGameDlg::ShiftColumns() {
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
