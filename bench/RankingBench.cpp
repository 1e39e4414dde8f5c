// The ranking file's load and save, and beside the save its floor: the same bytes written,
// synced and renamed into place by hand, which no durable replacement can beat.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Probe.h"
#include "ranking/RankingFile.h"
#include "ranking/RankingStore.h"
#include "tests/ranking/RankingStoreAccess.h"

namespace {

// A folder of its own under $TMPDIR (or /tmp), holding only the files named to it.
class BenchFolder {
 public:
  BenchFolder() {
    const char* base = std::getenv("TMPDIR");
    path_ = std::string(base && *base ? base : "/tmp") + "/quellmar-bench.XXXXXX";
    if (!mkdtemp(path_.data())) path_.clear();
  }
  ~BenchFolder() {
    if (path_.empty()) return;
    std::remove(File("ranking.txt").c_str());
    std::remove(File("ranking.txt.tmp").c_str());
    rmdir(path_.c_str());
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  std::string File(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Three full tables with the longest names, as large as the file gets.
void FillFull(RankingStore& store) {
  for (int level = 0; level < 3; ++level) {
    LevelRanking& t = Inside(store).rankings[level];
    for (int i = 0; i < LevelRanking::kMaxEntries; ++i) {
      InsertEntry(t, t.count, 999999 - level * 1000 - i,
                  std::string(29, static_cast<char>('a' + i)).c_str());
    }
  }
}

void BM_LoadRanking(benchmark::State& state) {
  BenchFolder folder;
  RankingStore store;
  FillFull(store);
  Inside(store).rankingPath = CString(folder.File("ranking.txt"));
  platform::Probe probe;
  Inside(store).SaveRanking();
  if (!folder.ok() || !probe.events.empty()) {
    state.SkipWithError("cannot write the file to load");
    return;
  }
  for (auto _ : state) {
    store.LoadRanking();
    benchmark::DoNotOptimize(Inside(store).rankings);
  }
  if (Inside(store).rankings[2].count != LevelRanking::kMaxEntries)
    state.SkipWithError("load lost entries");
}

void BM_SaveRanking(benchmark::State& state) {
  BenchFolder folder;
  RankingStore store;
  FillFull(store);
  Inside(store).rankingPath = CString(folder.File("ranking.txt"));
  platform::Probe probe;  // a failed save shows here instead of a message box
  for (auto _ : state) {
    Inside(store).SaveRanking();
  }
  if (!folder.ok() || !probe.events.empty()) state.SkipWithError("save failed");
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations()) *
      static_cast<std::int64_t>(RankingFileBytes(Inside(store).rankings).size()));
}

void BM_SaveFloor(benchmark::State& state) {
  BenchFolder folder;
  RankingStore store;
  FillFull(store);
  const std::string bytes = RankingFileBytes(Inside(store).rankings);
  const std::string path = folder.File("ranking.txt");
  const std::string temp = folder.File("ranking.txt.tmp");
  bool ok = folder.ok();
  for (auto _ : state) {
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    ok = ok && fd >= 0 &&
         write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
  }
  if (!ok) state.SkipWithError("write by hand failed");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}

}  // namespace

BENCHMARK(BM_LoadRanking);
// Both saves wait on the disk, so wall time is what counts.
BENCHMARK(BM_SaveRanking)->UseRealTime();
BENCHMARK(BM_SaveFloor)->UseRealTime();
