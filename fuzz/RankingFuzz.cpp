// Feeds arbitrary bytes to the ranking.txt reader. Whatever the file holds, every table must
// come out usable: count 0..10 and each used name terminated within its slot. And the entries
// in use must survive being written and read a second time unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "ranking/RankingFile.h"

namespace {

using Tables = LevelRanking[3];

void CheckUsable(const Tables& tables) {
  for (const LevelRanking& t : tables) {
    if (t.count < 0 || t.count > LevelRanking::kMaxEntries) __builtin_trap();
    for (int i = 0; i < t.count; ++i) {
      const void* zero = std::memchr(t.names[i], '\0', LevelRanking::kNameSize);
      if (!zero || static_cast<const char*>(zero) - t.names[i] > LevelRanking::kNameSize - 1)
        __builtin_trap();
    }
  }
}

// The file holds only the slots below count (a rank past count can fill one above it), and
// bytes after a name's zero byte may differ (an overwritten longer name leaves them).
bool SameUsedEntries(const Tables& a, const Tables& b) {
  for (int level = 0; level < 3; ++level) {
    const LevelRanking& x = a[level];
    const LevelRanking& y = b[level];
    if (x.count != y.count) return false;
    for (int i = 0; i < x.count; ++i) {
      if (x.scores[i] != y.scores[i] || std::strcmp(x.names[i], y.names[i]) != 0) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Tables tables;
  ReadRankingTables(std::string_view(reinterpret_cast<const char*>(data), size), tables);
  CheckUsable(tables);

  const std::string bytes = RankingFileBytes(tables);
  Tables again;
  ReadRankingTables(bytes, again);
  CheckUsable(again);
  if (!SameUsedEntries(again, tables)) __builtin_trap();
  return 0;
}
