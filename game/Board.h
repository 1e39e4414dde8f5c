// The board as a value: the blocks in play, the rules that remove a group, let the blocks
// fall and close up the empty columns, and the game's score. No window, clock, sound or
// pixels: the main dialog maps pixels to cells, plays the tones and paints.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BoardTestAccess;

class Board {
 public:
  static constexpr int kGridSize = 50;  // the most columns and rows a deal can have
  static constexpr int kColours = 4;
  static constexpr std::int16_t EMPTY = -1;
  // A group of fewer blocks is removed for nothing.
  static constexpr int kScoringGroup = 4;

  // A board of the given rows, the top row first: '0'-'3' a colour, any other character an
  // empty cell; as many columns as the first row has. The blocks missing from it count as
  // cleared, so a board of one block is one press from its end.
  static Board FromRows(const std::vector<std::string>& topFirst, int score = 0);

  // A new game of columns x rows blocks (each at most kGridSize) drawn from seed: one
  // std::rand() % kColours per cell after std::srand(seed), column by column, bottom row
  // first. Cells beyond the new board keep what they held.
  void Deal(int dealColumns, int dealRows, unsigned seed);

  // Empties the group of the block at (column, row), a cell on the board, counts it as
  // cleared and scores it; the number of blocks removed, 0 when the cell is empty. The blocks
  // left do not settle here: the caller repaints or ends the game first.
  int Remove(int column, int row);
  // Blocks fall into the gaps below them, then empty columns close up leftwards.
  void Settle();

  // A cell of the grid (both below kGridSize), EMPTY or a colour; cells beyond the board hold
  // what an earlier deal left there.
  std::int16_t At(int column, int row) const { return grid[column][row]; }
  int Columns() const { return columns; }
  int Rows() const { return rows; }
  int Score() const { return score; }
  // The blocks removed in this game.
  int ClearedCount() const { return clearedCount; }
  bool Cleared() const { return clearedCount == columns * rows; }
  int BlocksLeft() const { return columns * rows - clearedCount; }

  // Same size, score, cleared count and blocks in play; the cells beyond the board mean
  // nothing and are not compared.
  friend bool operator==(const Board& a, const Board& b);

 private:
  friend struct BoardTestAccess;

  // Empties the neighbours of (column, row) of the given colour and theirs in turn; the start
  // cell is the caller's to empty. Counts the blocks it emptied.
  int RemoveGroup(int column, int row, int colour);
  void DropBlocks();
  void MoveColumn(int target, int source);
  void ShiftColumns();

  std::int16_t grid[kGridSize][kGridSize] = {};  // [column][row]; row 0 is the bottom row
  int columns = 0;
  int rows = 0;
  int score = 0;
  // Kept by Deal and Remove alone: with the blocks in play it always makes columns x rows.
  int clearedCount = 0;
};
