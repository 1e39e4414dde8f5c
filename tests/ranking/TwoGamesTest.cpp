// Two games running at once on one ranking.txt, each entering a few hundred scores as fast
// as it can: no entry of either is lost.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Probe.h"
#include "ranking/RankingStore.h"
#include "tests/ranking/RankingStoreAccess.h"
#include "tests/ranking/TestFiles.h"

namespace {

constexpr int kEntriesEach = 300;

long long Microseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

// One game: offers kEntriesEach scores that rise with the clock (even for game 0, odd for
// game 1, so no two are equal), and after each one checks that every entry of its own that is
// not in the table was pushed out by ten higher ones, as the table's rules allow. Prints what
// it offered, one "score name" a line, and "lost ..." for any entry that vanished otherwise.
std::string Play(const std::string& path, int game, long long epoch) {
  RankingStore store;
  Inside(store).rankingPath = CString(path);
  store.LoadRanking();
  std::map<int, std::string> mine;
  std::ostringstream out;
  platform::Probe probe;
  for (int i = 0; i < kEntriesEach; ++i) {
    const int score = static_cast<int>(2 * (Microseconds() - epoch) + game);
    // Appended, not added: GCC 12 at -O3 warns of an overlap in the sum of two temporaries.
    std::string name(1, static_cast<char>('A' + game));
    name += std::to_string(i);
    // A score the other game's entries have passed meanwhile may not enter; the table then
    // shows why, as for an entry pushed out.
    store.EnterScore(1, score, name);
    mine[score] = name;
    const LevelRanking& table = Inside(store).rankings[0];
    const int lowest = table.count > 0 ? table.scores[table.count - 1] : 0;
    for (auto it = mine.begin(); it != mine.end();) {
      bool there = false;
      for (int k = 0; k < table.count; ++k)
        there |= table.scores[k] == it->first && it->second == table.names[k];
      if (there) {
        ++it;
        continue;
      }
      if (table.count < LevelRanking::kMaxEntries || it->first > lowest)
        out << "lost " << it->first << " " << it->second << " after " << name << "\n";
      out << it->first << " " << it->second << "\n";
      it = mine.erase(it);
    }
  }
  for (const auto& [score, name] : mine) out << score << " " << name << "\n";
  // Only the message of a score that did not enter may come, never a failed save.
  const CString failed = CString::Text("ランキングファイルが書き込めません");
  for (const platform::Event& e : probe.events) {
    if (e.text.starts_with(failed.bytes())) out << "lost to a failed save: " << e.text << "\n";
  }
  return out.str();
}

TEST(TwoGames, SavingAtOnceLoseNoEntry) {
  testfiles::TempFolder folder;
  const std::string path = folder / "ranking.txt";
  const long long epoch = Microseconds();
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  struct Child {
    pid_t pid = -1;
    int out = -1;
    std::string text;
  } children[2];
  std::fflush(nullptr);
  for (int game = 0; game < 2; ++game) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(out[0]);
      close(go[1]);
      char byte;
      if (read(go[0], &byte, 1) != 0) _exit(3);  // both start when the pipe closes
      const std::string text = Play(path, game, epoch);
      std::size_t done = 0;
      while (done < text.size()) {
        const ssize_t n = write(out[1], text.data() + done, text.size() - done);
        if (n <= 0) _exit(4);
        done += static_cast<std::size_t>(n);
      }
      _exit(0);
    }
    close(out[1]);
    children[game] = {pid, out[0], {}};
  }
  close(go[0]);
  close(go[1]);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  for (Child& child : children) {
    char buffer[4096];
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd ready = {child.out, POLLIN, 0};
      if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
      const ssize_t n = read(child.out, buffer, sizeof buffer);
      if (n <= 0) break;
      child.text.append(buffer, static_cast<std::size_t>(n));
    }
    close(child.out);
  }
  for (Child& child : children) {
    int status = 0;
    if (std::chrono::steady_clock::now() > deadline) kill(child.pid, SIGKILL);
    ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }

  // Every entry either game made, and what went wrong in either.
  std::map<int, std::string> entered;
  std::string wrong;
  int losses = 0;
  for (const Child& child : children) {
    std::istringstream lines(child.text);
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("lost")) {
        if (++losses <= 5) wrong += line + "\n";
        continue;
      }
      const std::size_t blank = line.find(' ');
      entered[std::stoi(line.substr(0, blank))] = line.substr(blank + 1);
    }
  }
  EXPECT_EQ(losses, 0) << "the first of them:\n" << wrong;
  EXPECT_EQ(entered.size(), 2u * kEntriesEach);

  // The file holds the ten highest of them all, as one game entering them all would leave it.
  RankingStore after;
  Inside(after).rankingPath = CString(path);
  after.LoadRanking();
  std::string expected, found;
  auto it = entered.rbegin();
  for (int k = 0; k < LevelRanking::kMaxEntries && it != entered.rend(); ++k, ++it)
    expected += std::to_string(it->first) + " " + it->second + "\n";
  for (int k = 0; k < Inside(after).rankings[0].count; ++k)
    found += std::to_string(Inside(after).rankings[0].scores[k]) + " " +
             Inside(after).rankings[0].names[k] + "\n";
  EXPECT_EQ(found, expected);
  EXPECT_EQ(testfiles::Entries(folder.path()), std::vector<std::string>{"ranking.txt"});
}

}  // namespace
