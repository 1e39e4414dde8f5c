// Feeds arbitrary bytes to LoadRanking as ranking.txt. Whatever the file holds, every table
// must come out usable: count 0..10 and each used name terminated within its slot. And the
// entries in use must survive a write and a second load unchanged.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/GameDlg.h"

namespace {

std::string folder;

void RemoveFolder() {
  std::remove((folder + "/ranking.txt").c_str());
  rmdir(folder.c_str());
}

const std::string& RankingPath() {
  static const std::string path = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quellmar-fuzz.XXXXXX";
    if (!mkdtemp(pattern.data())) __builtin_trap();
    folder = pattern;
    std::atexit(RemoveFolder);
    return pattern + "/ranking.txt";
  }();
  return path;
}

void WriteWhole(const std::string& path, const void* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) __builtin_trap();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) __builtin_trap();
  if (std::fclose(f) != 0) __builtin_trap();
}

void CheckUsable(const CGameDlg& dlg) {
  for (const LevelRanking& t : dlg.rankings) {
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
bool SameUsedEntries(const CGameDlg& a, const CGameDlg& b) {
  for (int level = 0; level < 3; ++level) {
    const LevelRanking& x = a.rankings[level];
    const LevelRanking& y = b.rankings[level];
    if (x.count != y.count) return false;
    for (int i = 0; i < x.count; ++i) {
      if (x.scores[i] != y.scores[i] || std::strcmp(x.names[i], y.names[i]) != 0) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = RankingPath();
  WriteWhole(path, data, size);

  CGameDlg dlg;
  dlg.rankingPath = CString(path);
  dlg.LoadRanking();
  CheckUsable(dlg);

  // The file SaveRanking would write, written plainly: the fsync is not what is under test.
  const std::string bytes = RankingFileBytes(dlg.rankings);
  WriteWhole(path, bytes.data(), bytes.size());
  CGameDlg again;
  again.rankingPath = dlg.rankingPath;
  again.LoadRanking();
  CheckUsable(again);
  if (!SameUsedEntries(again, dlg)) __builtin_trap();
  return 0;
}
