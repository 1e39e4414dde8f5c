// One level's table: where a new score goes, and the entry put there with its name cut to fit.
#include "ranking/LevelRanking.h"

#include <algorithm>
#include <cstring>

#include "platform/CString.h"

namespace {

// A table from outside may carry any count; never look past the ten slots.
int UsedSlots(const LevelRanking& table) {
  return std::clamp(table.count, 0, LevelRanking::kMaxEntries);
}

// The name without tabs and line breaks, which would split its line of ranking.txt (a tab
// would end the name there on the next load). No byte of a CP932 double-byte character takes
// these values, so the other characters stay whole.
std::string WithoutLineBreaks(std::string_view name) {
  std::string kept;
  kept.reserve(name.size());
  for (const char c : name) {
    if (c != '\t' && c != '\r' && c != '\n') kept += c;
  }
  return kept;
}

}  // namespace

void StoreName(char (&slot)[LevelRanking::kNameSize], std::string_view name) {
  constexpr std::size_t kMaxBytes = LevelRanking::kNameSize - 1;
  std::size_t length = name.size();
  if (length > kMaxBytes) {
    // Walk character by character from the start: a trail byte can look like a lead byte,
    // so the byte at the cut alone cannot tell where its character begins.
    std::size_t end = 0;
    while (end < kMaxBytes) {
      const std::size_t width = IsDBCSLeadByte(static_cast<unsigned char>(name[end])) ? 2 : 1;
      if (end + width > kMaxBytes) break;
      end += width;
    }
    length = end;
  }
  if (length > 0) std::memcpy(slot, name.data(), length);
  slot[length] = '\0';
}

int FindPlace(const LevelRanking& table, int score) {
  const int used = UsedSlots(table);
  for (int i = 0; i < used; ++i) {
    if (table.scores[i] < score) return i;
  }
  return used < LevelRanking::kMaxEntries ? used : -1;
}

void InsertEntry(LevelRanking& table, int place, int score, const char* name) {
  const int used = UsedSlots(table);
  if (place < 0 || place >= LevelRanking::kMaxEntries) return;  // -1: the score does not enter
  for (int j = used; j > place; --j) {
    if (j == LevelRanking::kMaxEntries) continue;  // the old tenth entry drops out
    table.scores[j] = table.scores[j - 1];
    const char* moved = table.names[j - 1];
    StoreName(table.names[j], std::string_view(moved, strnlen(moved, LevelRanking::kNameSize)));
  }
  table.scores[place] = score;
  StoreName(table.names[place],
            WithoutLineBreaks(name ? std::string_view(name) : std::string_view()));
  if (used < LevelRanking::kMaxEntries) table.count = used + 1;
}
