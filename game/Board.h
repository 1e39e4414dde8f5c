// The board as a value: the blocks in play, the rules that remove a group, let the blocks
// fall and close up the empty columns, and the game's score. No window, clock or sound: the
// main dialog maps pixels to cells, plays the tones and paints.
#pragma once

#include <cstdint>

class Board {
 public:
  static constexpr int kGridSize = 50;  // the most columns and rows a deal can have
  static constexpr int kColours = 4;
  static constexpr int kLevels = 3;
  static constexpr std::int16_t EMPTY = -1;
  // A group of fewer blocks is removed for nothing.
  static constexpr int kScoringGroup = 4;

  // The block size in pixels of level 1, 2 or 3; 0 for any other level.
  static int BlockSize(int level);

  // A new game of columns x rows blocks (each at most kGridSize) drawn from seed: one
  // std::rand() % kColours per cell after std::srand(seed), column by column, bottom row
  // first. Cells beyond the new board keep what they held.
  void Deal(int dealColumns, int dealRows, unsigned seed);

  // Empties the group of the block at (column, row) and scores it; the number of blocks
  // removed, 0 when the cell is empty. The blocks left do not settle here.
  int RemoveAt(int column, int row);
  // Empties the neighbours of (column, row) of the given colour and theirs in turn; the start
  // cell is the caller's to empty. Counts the blocks it emptied.
  int RemoveGroup(int column, int row, int colour);
  // Blocks fall into the gaps below them, then empty columns close up leftwards.
  void Settle();
  void DropBlocks();
  void MoveColumn(int target, int source);
  void ShiftColumns();

  bool Cleared() const { return clearedCount == columns * rows; }
  int BlocksLeft() const;

  std::int16_t grid[kGridSize][kGridSize] = {};  // [column][row]; row 0 is the bottom row
  int columns = 0;
  int rows = 0;
  int score = 0;
  int clearedCount = 0;
};
