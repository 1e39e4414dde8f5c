// One level's table of the ten best scores, and the two rules that place a new score in it.
#pragma once

#include <string>
#include <string_view>

// ranking.txt holds one table for each of the game's levels 1, 2 and 3.
inline constexpr int kLevelCount = 3;

struct LevelRanking {
  static constexpr int kMaxEntries = 10;
  static constexpr int kNameSize = 30;  // 29 bytes of CP932 text and the zero byte

  int count = 0;
  int scores[kMaxEntries] = {};
  char names[kMaxEntries][kNameSize] = {};
};

// The index at which score enters the table, or -1 when it does not enter.
int FindPlace(const LevelRanking& table, int score);
// Puts the entry in at index place (from FindPlace); the old tenth entry of a full table drops out.
// The name is stored without its tabs, CRs and LFs.
void InsertEntry(LevelRanking& table, int place, int score, const char* name);

// Copies name (CP932 bytes) into a table slot with its zero byte. A name longer than 29 bytes
// is cut to at most 29 without splitting a double-byte character.
void StoreName(char (&slot)[LevelRanking::kNameSize], std::string_view name);
