#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/Probe.h"
#include "platform/ToneAndMessageBox.h"
#include "ranking/RankingFile.h"
#include "ranking/RankingStore.h"
#include "tests/ranking/RankingStoreAccess.h"
#include "tests/ranking/Tables.h"
#include "tests/ranking/TestFiles.h"

namespace {

using namespace std::string_literals;
using tables::Describe;
using tables::Entry;
using testfiles::Entries;
using testfiles::ReadFile;
using testfiles::WriteFile;

const std::string kSoHyouNou = "\u30BD\u8868\u80FD";  // ソ表能: CP932 second byte 0x5C each

// The reasons the save-failure message gives on its second line.
const char* const kNoFolder = "フォルダーが見つかりません。";
const char* const kNoPermission = "書き込む権限がありません。";
const char* const kNoSpace = "ディスクの空き容量が足りません。";
const char* const kReadOnly = "読み取り専用のファイルシステムです。";
const char* const kSizeLimit = "ファイルサイズの上限を超えました。";
const char* const kUnreadable = "起動時に読み込めなかったため、上書きしません。";

std::vector<platform::Event> SaveFailureEvents(const std::string& path, const char* reason) {
  return {platform::MessageBoxEvent(CString::Text("ランキングファイルが書き込めません:") +
                                        CString::DisplayPath(path) + CString("\n") +
                                        CString::Text(reason),
                                    MB_OK)};
}

// Events as text, to carry them out of a forked child byte for byte.
std::string Serialize(const std::vector<platform::Event>& events) {
  std::string out;
  for (const platform::Event& e : events) {
    for (long long field : {static_cast<long long>(e.kind), static_cast<long long>(e.frequency),
                            static_cast<long long>(e.milliseconds), static_cast<long long>(e.flags),
                            static_cast<long long>(e.type), static_cast<long long>(e.id)})
      out += std::to_string(field) + " "s;
    out += e.text + "\n";
  }
  return out;
}

// Three full tables whose lines are as long as a table allows, with the awkward names.
void FillFull(RankingStore& store) {
  const std::string hiragana29 =
      "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x82\xA9\x82\xAB"
      "\x82\xAD\x82\xAF\x82\xB1\x82\xB3\x82\xB5\x82\xB7\x82\xB9z";
  const std::vector<std::string> odd = {"",
                                        " lead",
                                        "trail ",
                                        "in ner",
                                        "\x81\xFF\x80",
                                        "\xB1\xB2",
                                        "\x82",
                                        std::string(29, '~'),
                                        "A\rB",
                                        hiragana29};
  for (int level = 0; level < 3; ++level) {
    std::vector<Entry> entries;
    for (int i = 0; i < LevelRanking::kMaxEntries; ++i) {
      const int score =
          level == 2 ? (i % 2 ? INT_MIN + i : INT_MAX - i) : 100000 * (level + 1) - i * 777;
      entries.push_back({score, level == 0 ? odd[i] : std::string(29, static_cast<char>('a' + i))});
    }
    Inside(store).rankings[level] = tables::Make(entries);
  }
}

// Empty when the tables are still those FillFull gives, else what differs.
std::string ChangedFromFull(const RankingStore& store) {
  RankingStore full;
  FillFull(full);
  std::string changes;
  for (int i = 0; i < 3; ++i) {
    if (Describe(Inside(store).rankings[i]) != Describe(Inside(full).rankings[i])) {
      changes += "level "s + std::to_string(i + 1) + " changed: "s +
                 Describe(Inside(store).rankings[i]) + "\n";
    }
  }
  return changes;
}

class RankingFile : public ::testing::Test {
 protected:
  RankingFile() { Inside(store).rankingPath = CString(path); }

  // Junk in every slot, so a slot that loading should have cleared shows.
  static void Soil(RankingStore& d) {
    for (LevelRanking& t : Inside(d).rankings) {
      t.count = 7;
      for (int i = 0; i < LevelRanking::kMaxEntries; ++i) {
        t.scores[i] = 4242;
        std::memcpy(t.names[i], "junk", 5);
      }
    }
  }

  void ExpectTables(const RankingStore& d, const std::vector<Entry>& l1,
                    const std::vector<Entry>& l2, const std::vector<Entry>& l3) {
    EXPECT_EQ(Describe(Inside(d).rankings[0]), Describe(l1)) << "level 1";
    EXPECT_EQ(Describe(Inside(d).rankings[1]), Describe(l2)) << "level 2";
    EXPECT_EQ(Describe(Inside(d).rankings[2]), Describe(l3)) << "level 3";
  }

  void ExpectSameTables(const RankingStore& a, const RankingStore& b) {
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Describe(Inside(a).rankings[i]), Describe(Inside(b).rankings[i]))
          << "level " << i + 1;
  }

  testfiles::TempFolder folder;
  std::string path = folder / "ranking.txt";
  RankingStore store;
};

TEST_F(RankingFile, SaveWritesEachLevelWithCrLf) {
  Inside(store).rankings[0] = tables::Make({{350, "ABC"}, {120, ""}});
  platform::Probe probe;
  Inside(store).SaveRanking();
  EXPECT_EQ(ReadFile(path), "Level 1\r\n1\t350\tABC\r\n2\t120\t\r\nLevel 2\r\nLevel 3\r\n");
  EXPECT_TRUE(probe.events.empty());
  EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"ranking.txt"});
}

TEST_F(RankingFile, SaveThenLoadGivesTheSameTables) {
  FillFull(store);
  Inside(store).SaveRanking();
  RankingStore loaded;
  Soil(loaded);
  Inside(loaded).rankingPath = Inside(store).rankingPath;
  loaded.LoadRanking();
  ExpectSameTables(loaded, store);
}

TEST_F(RankingFile, NameBytesThatAreNotCp932AreWrittenBackUnchanged) {
  const std::string file =
      "Level 1\r\n1\t10\t\x81\xFF\x80\xA0\xFD\r\n2\t5\t\x82\r\nLevel "
      "2\r\n1\t1\t\xEF\xBF\xBD\r\nLevel 3\r\n";
  WriteFile(path, file);
  store.LoadRanking();
  ExpectTables(store, {{10, "\x81\xFF\x80\xA0\xFD"}, {5, "\x82"}}, {{1, "\xEF\xBF\xBD"}}, {});
  Inside(store).SaveRanking();
  EXPECT_EQ(tables::Escape(ReadFile(path)), tables::Escape(file));
}

// A hand-edited file with gaps or repeats in its ranks: each line fills the slot of its rank,
// the table counts its lines, and the save writes the first count slots. Kept so, for the
// files players already have; an entry beyond the count is lost at the next save.
TEST_F(RankingFile, HandEditedRanksAreWrittenBackAsTheyLoaded) {
  const struct {
    const char* name;
    std::string file, saved;
  } cases[] = {
      {"a gap before the only entry", "Level 1\r\n2\t20\tB\r\n",
       "Level 1\r\n1\t0\t\r\nLevel 2\r\nLevel 3\r\n"},
      {"a repeated rank", "Level 1\r\n1\t100\tA\r\n1\t200\tB\r\n",
       "Level 1\r\n1\t200\tB\r\n2\t0\t\r\nLevel 2\r\nLevel 3\r\n"},
      {"ranks in reverse", "Level 2\r\n2\t5\tB\r\n1\t9\tA\r\n",
       "Level 1\r\nLevel 2\r\n1\t9\tA\r\n2\t5\tB\r\nLevel 3\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(path, c.file);
    RankingStore loaded;
    Inside(loaded).rankingPath = Inside(store).rankingPath;
    loaded.LoadRanking();
    Inside(loaded).SaveRanking();
    EXPECT_EQ(tables::Escape(ReadFile(path)), tables::Escape(c.saved));
  }
}

TEST_F(RankingFile, MissingFileEmptiesTheTablesWithoutAMessage) {
  Soil(store);
  platform::Probe probe;
  store.LoadRanking();
  ExpectTables(store, {}, {}, {});
  EXPECT_TRUE(probe.events.empty());
  EXPECT_TRUE(Entries(folder.path()).empty());
}

// What lies at path, links not followed (and then what a link leads to): type, inode, size,
// modification and change times and, for a small regular file that this process may read, its
// bytes. Equal before and after means the file was not touched.
std::string Fingerprint(const std::string& path, bool followed = false) {
  struct stat st;
  if ((followed ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0) return "nothing";
  auto time = [](const timespec& t) {
    return std::to_string(t.tv_sec) + "."s + std::to_string(t.tv_nsec);
  };
  std::string out = std::to_string(st.st_mode) + " ino "s + std::to_string(st.st_ino) + " size " +
                    std::to_string(st.st_size) + " mtime "s + time(st.st_mtim) + " ctime "s +
                    time(st.st_ctim);
  // Only root may read a file of mode 0222; for others the times show a write.
  if (S_ISREG(st.st_mode) && st.st_size <= 65536 && access(path.c_str(), R_OK) == 0)
    out += " "s + tables::Escape(ReadFile(path));
  if (S_ISLNK(st.st_mode)) {
    char target[256] = {};
    if (readlink(path.c_str(), target, sizeof target - 1) > 0) out += " -> "s + std::string(target);
    out += " ["s + Fingerprint(path, true) + "]";
  }
  return out;
}

// The tables, whether the load took the file for unreadable, and what a save then showed.
std::string LoadOutcome(const RankingStore& d, const std::vector<platform::Event>& saveEvents) {
  return Describe(Inside(d).rankings[0]) + "\n"s + Describe(Inside(d).rankings[1]) + "\n"s +
         Describe(Inside(d).rankings[2]) + "\nunreadable "s +
         std::to_string(Inside(d).rankingUnreadable) + "\n"s + Serialize(saveEvents);
}

// Files that are not what the game writes, at start-up. Each load returns well within the
// deadline, takes what the format gives, and leaves the file as it was; what could not be
// read whole is then not replaced by a save, which says why.
TEST_F(RankingFile, HostileFilesAtLoad) {
  const std::string good = "Level 1\r\n1\t5\tA\r\n";
  enum Outcome {
    Whole,               // read whole: later saves go ahead
    Unreadable,          // not read whole: a save is refused
    UnreadableToOthers,  // as Unreadable, loaded as user 65534 (root reads everything)
  };
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
    Outcome outcome;
    std::vector<Entry> level1;
  } cases[] = {
      {"FIFO without a writer",
       [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0666), 0); },
       Unreadable,
       {}},
      {"link to /dev/zero",
       [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); },
       Unreadable,
       {}},
      {"socket",
       [](const std::string& p) {
         sockaddr_un address = {};
         address.sun_family = AF_UNIX;
         ASSERT_LT(p.size(), sizeof address.sun_path);
         std::memcpy(address.sun_path, p.data(), p.size());
         const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
         ASSERT_GE(fd, 0);
         EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         close(fd);
       },
       Unreadable,
       {}},
      {"directory",
       [&](const std::string& p) {
         ASSERT_EQ(mkdir(p.c_str(), 0755), 0);
         WriteFile(p + "/inside", good);
       },
       Unreadable,
       {}},
      {"a file the user may write but not read",
       [&](const std::string& p) {
         WriteFile(p, good);
         ASSERT_EQ(chmod(p.c_str(), 0222), 0);
       },
       UnreadableToOthers,
       {}},
      {"I/O error on read (a link to /proc/self/mem)",
       [](const std::string& p) { ASSERT_EQ(symlink("/proc/self/mem", p.c_str()), 0); },
       Unreadable,
       {}},
      {"10 GiB, sparse: only the first MiB is read",
       [&](const std::string& p) {
         WriteFile(p, good);
         ASSERT_EQ(truncate(p.c_str(), off_t{10} << 30), 0);
       },
       Unreadable,
       {{5, "A"}}},
      {"exactly 1 MiB is still read whole",
       [&](const std::string& p) {
         WriteFile(p, good);
         ASSERT_EQ(truncate(p.c_str(), off_t{1} << 20), 0);
       },
       Whole,
       {{5, "A"}}},
      {"CR alone ends no line",
       [](const std::string& p) { WriteFile(p, "Level 1\r\n1\t5\tA\r2\t6\tB\rLevel 2\r"); },
       Whole,
       {{5, "B\rLevel 2\r"}}},
      {"NUL bytes",
       [](const std::string& p) {
         WriteFile(p, "Level 1\r\n1\t5\tA\0B\r\n\0\0\0\r\n2\t6\tC\r\n\0Level 2\r\n"s);
       },
       Whole,
       {{5, "A"}, {6, "C"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testfiles::TempFolder caseFolder;
    ASSERT_EQ(chmod(caseFolder.path().c_str(), 0777), 0);
    const std::string file = caseFolder / "ranking.txt";
    c.make(file);
    if (HasFatalFailure()) return;
    const std::string before = Fingerprint(file);
    const std::vector<std::string> entries = Entries(caseFolder.path());

    const testfiles::ChildResult child = testfiles::RunInChild(
        [&] {
          if (c.outcome == UnreadableToOthers) {
            if (std::string error = testfiles::DropRoot(); !error.empty()) return error;
          }
          RankingStore loaded;
          Soil(loaded);
          Inside(loaded).rankingPath = CString(file);
          loaded.LoadRanking();
          platform::Probe probe;
          if (Inside(loaded).rankingUnreadable) Inside(loaded).SaveRanking();
          return LoadOutcome(loaded, probe.events);
        },
        std::chrono::seconds(60));
    ASSERT_FALSE(child.timedOut) << "still loading after 60 s";
    ASSERT_TRUE(testfiles::ExitedCleanly(child)) << "status " << child.status;
    RankingStore expected;
    Inside(expected).rankings[0] = tables::Make(c.level1);
    Inside(expected).rankingUnreadable = c.outcome != Whole;
    EXPECT_EQ(child.output, LoadOutcome(expected, Inside(expected).rankingUnreadable
                                                      ? SaveFailureEvents(file, kUnreadable)
                                                      : std::vector<platform::Event>{}));
    EXPECT_EQ(Fingerprint(file), before);
    EXPECT_EQ(Entries(caseFolder.path()), entries);
  }
}

// A file unreadable at start-up that reads again later is still not saved over; one that the
// player has put in its place since (the page's load of a ranking.txt) is, with the entry that
// waited for a save.
TEST_F(RankingFile, OnlyAFileThePlayerPutInPlaceEndsAnUnreadableStart) {
  WriteFile(path, "Level 1\r\n1\t5\tA\r\n");
  ASSERT_EQ(truncate(path.c_str(), off_t{2} << 20), 0);  // over the read limit
  store.LoadRanking();
  ASSERT_TRUE(Inside(store).rankingUnreadable);

  const std::string readable = "Level 1\r\n1\t700\tlater\r\n";
  WriteFile(path, readable);
  {
    platform::Probe probe;
    EXPECT_EQ(store.EnterScore(1, 300, "waited"), RankingStore::Entry::Entered);
    EXPECT_EQ(probe.events, SaveFailureEvents(path, kUnreadable));
    EXPECT_EQ(ReadFile(path), readable);
  }

  WriteFile(path, "Level 1\r\n1\t900\tplayer\r\n");
  RankingStore::PlayerReplacedFile(CString(path));
  {
    platform::Probe probe;
    EXPECT_EQ(store.EnterScore(1, 200, "after"), RankingStore::Entry::Entered);
    EXPECT_TRUE(probe.events.empty());
    RankingStore expected;
    Inside(expected).rankings[0] = tables::Make({{900, "player"}, {300, "waited"}, {200, "after"}});
    EXPECT_EQ(ReadFile(path), RankingFileBytes(Inside(expected).rankings));
    EXPECT_FALSE(Inside(store).rankingUnreadable);
  }
}

struct LoadCase {
  const char* what;
  std::string file;
  std::vector<Entry> level1, level2, level3;
};

TEST_F(RankingFile, LoadReadsLinesAsWindowsTextModeReadsThem) {
  const std::string x57(57, 'x');
  const std::string line62 = "1\t5\t"s + std::string(54, 'x') + "\tEND";  // 62 bytes
  const std::string line64 = "1\t5\t"s + std::string(56, 'x') + "\tEND";  // 64 bytes
  std::string tenLines;
  for (int r = 1; r <= 10; ++r)
    tenLines +=
        std::to_string(r) + "\t"s + std::to_string(100 - r) + "\tn"s + std::to_string(r) + "\r\n";
  const std::vector<Entry> ten = {{99, "n1"}, {98, "n2"}, {97, "n3"}, {96, "n4"}, {95, "n5"},
                                  {94, "n6"}, {93, "n7"}, {92, "n8"}, {91, "n9"}, {90, "n10"}};
  std::string hiragana20;  // 40 bytes
  for (int i = 0; i < 20; ++i) hiragana20 += "\x82\xA0";

  const std::vector<LoadCase> cases = {
      {"CR LF and a bare LF both end a line",
       "Level 1\r\n1\t350\tABC\r\n2\t120\t\nLevel 2\n1\t5\tX\r\nLevel 3\r\n",
       {{350, "ABC"}, {120, ""}},
       {{5, "X"}},
       {}},
      {"the name is what follows the last TAB, blanks and all",
       "Level 1\r\n1\t10\t  lead\r\n2\t20\tin ner\r\n3\t30\ttrail  "
       "\r\n4\t40\tA\tB\r\n5\t50\t\t\r\n",
       {{10, "  lead"}, {20, "in ner"}, {30, "trail  "}, {40, "B"}, {50, ""}},
       {},
       {}},
      {"without a TAB the whole line is the name",
       "Level 1\r\n1 350 ABC\r\n2\t7\r\n",
       {{350, "1 350 ABC"}, {7, "7"}},
       {},
       {}},
      {"white space around the numbers as scanf takes it",
       "Level 1\r\n \t1 \t 5\tS\r\n2  6\r\n",
       {{5, "S"}, {6, "2  6"}},
       {},
       {}},
      {"only headers", "Level 1\r\nLevel 2\r\nLevel 3\r\n", {}, {}, {}},
      {"empty file", "", {}, {}, {}},
      {"a header outside 1..3 ignores lines until the next good one",
       "Level 1\r\n1\t1\tA\r\nLevel 4\r\n2\t2\tB\r\nLevel 0\r\n3\t3\tC\r\nLevel -1\r\n4\t4\tD\r\n"
       "Level 4294967297\r\n5\t5\tE\r\nLevel 2\r\n1\t6\tF\r\n",
       {{1, "A"}},
       {{6, "F"}},
       {}},
      {"Level2 without a space reads as level 0",
       "Level 1\r\n1\t1\tA\r\nLevel2\r\n2\t2\tB\r\n",
       {{1, "A"}},
       {},
       {}},
      {"the sixth byte is passed over and the number read as strtol does",
       "Level\t2\r\n1\t1\tA\r\nLevel  +3 more\r\n1\t2\tB\r\nLevelX1\r\n1\t3\tC\r\nLevel 2",
       {{3, "C"}},
       {{1, "A"}},
       {{2, "B"}}},
      {"a header in other case is an entry line of the level before",
       "Level 1\r\n1\t1\tA\r\nlevel 2\r\nLEVEL 2\r\n2\t2\tB\r\n",
       {{1, "A"}, {2, "B"}},
       {},
       {}},
      {"lines before the first header are ignored",
       "1\t9\tZ\r\nLevel 1\r\n1\t1\tA\r\n",
       {{1, "A"}},
       {},
       {}},
      {"entries keep the file's order, not the scores'",
       "Level 1\r\n1\t100\tA\r\n2\t300\tB\r\n",
       {{100, "A"}, {300, "B"}},
       {},
       {}},
      {"the rank names the slot",
       "Level 1\r\n2\t20\tB\r\n1\t10\tA\r\n",
       {{10, "A"}, {20, "B"}},
       {},
       {}},
      {"ranks outside 1..10 are skipped",
       "Level 1\r\n0\t5\tA\r\n11\t5\tB\r\n-1\t5\tC\r\n4294967297\t5\tD\r\n1\t7\tE\r\n",
       {{7, "E"}},
       {},
       {}},
      {"lines whose two numbers cannot be read are skipped",
       "Level "
       "1\r\nx\t5\tA\r\n1\tx\tB\r\n1350\tC\r\n1\t2147483648\tD\r\n1\t-2147483649\tE\r\n\r\n1\r\n"
       "-\t5\tF\r\n1\t+\tG\r\n1\t4294967296\tH\r\n2\t-2147483648\tmin\r\n1\t+2147483647\tmax\r\n",
       {{INT_MAX, "max"}, {INT_MIN, "min"}},
       {},
       {}},
      {"an eleventh entry line is skipped",
       "Level 1\r\n"s + tenLines + "1\t999\tX\r\n",
       ten,
       {},
       {}},
      {"a repeated rank overwrites its slot and still counts, leaving a bare slot",
       "Level 1\r\n1\t100\tA\r\n1\t200\tB\r\n",
       {{200, "B"}, {0, ""}},
       {},
       {}},
      {"a header seen again goes on where its level stopped",
       "Level 1\r\n1\t1\tA\r\nLevel 2\r\n1\t2\tB\r\nLevel 1\r\n2\t3\tC\r\n",
       {{1, "A"}, {3, "C"}},
       {{2, "B"}},
       {}},
      {"a 40-byte name is cut to at most 29 bytes between characters",
       "Level 1\r\n1\t1\t"s + hiragana20 + "\r\n2\t2\ta"s + hiragana20.substr(0, 38) + "b\r\n",
       {{1, hiragana20.substr(0, 28)}, {2, "a"s + hiragana20.substr(0, 28)}},
       {},
       {}},
      {"a zero byte ends the line's text, and the rest of that read is lost",
       "Level 1\r\n1\t5\tAB\0CD\r\n2\t6\tE\0"s
       "3\t7\tF\r\n",
       {{5, "AB"}, {6, "E"}},
       {},
       {}},
      {"a CR that is not before a LF stays in the name",
       "Level 1\r\n1\t5\tA\rB\r\n2\t6\tC\r",
       {{5, "A\rB"}, {6, "C\r"}},
       {},
       {}},
      {"62 bytes and CR LF are one read", "Level 1\r\n"s + line62 + "\r\n", {{5, "END"}}, {}, {}},
      {"62 bytes and LF are one read", "Level 1\r\n"s + line62 + "\n", {{5, "END"}}, {}, {}},
      {"a 64-byte line: the first read stops one byte short",
       "Level 1\r\n"s + line64 + "\r\n",
       {{5, "EN"}},
       {},
       {}},
      {"the rest of a long line is read as a line of its own",
       "Level 1\r\n1\t100\t"s + x57 + "2\t200\tTAIL\r\n",
       {{100, x57.substr(0, 29)}, {200, "TAIL"}},
       {},
       {}},
      {"the rest of a long line can be a header",
       "Level 1\r\n1\t100\t"s + x57 + "Level 2\r\n1\t7\tB\r\n",
       {{100, x57.substr(0, 29)}},
       {{7, "B"}},
       {}},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(path, c.file);
    Soil(store);
    platform::Probe probe;
    store.LoadRanking();
    ExpectTables(store, c.level1, c.level2, c.level3);
    EXPECT_TRUE(probe.events.empty());
  }
}

TEST(RankingPathFor, TakesTheExecutablesFolder) {
  const struct {
    std::string exe, ranking;
  } cases[] = {
      {"/opt/quellmar/Quellmar", "/opt/quellmar/ranking.txt"},
      {"/Quellmar", "/ranking.txt"},
      {"./bin/Quellmar", "./bin/ranking.txt"},
      {"/a/b/", "/a/b/ranking.txt"},
      // No folder to be had: never the current one.
      {"Quellmar", ""},
      {"", ""},
      {"/home/"s + kSoHyouNou + "/Quellmar", "/home/"s + kSoHyouNou + "/ranking.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exe);
    EXPECT_EQ(RankingPathFor(CString(c.exe)).bytes(), c.ranking);
  }
}

// A file a player loads in place of the stored one: it must read as a ranking.txt does, and
// an image, another text or a file too large to read whole must not take its place.
TEST(LoadsAsRankingFile, TakesWhatTheGameReadsAsTablesAndNothingElse) {
  RankingStore full;
  FillFull(full);
  const LevelRanking none[kLevelCount] = {};
  const std::string header = "Level 1\r\n1\t350\tABC\r\n";
  const std::string png = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10"s;
  const std::string utf16 = "\xFF\xFEL\0e\0v\0e\0l\0 \0001\0\r\0\n\0"s;
  const struct {
    const char* what;
    std::string bytes;
    bool loads;
  } cases[] = {
      {"the game's full tables", RankingFileBytes(Inside(full).rankings), true},
      {"the game's empty tables", RankingFileBytes(none), true},
      {"line feeds alone", "Level 1\n1\t350\tABC\n", true},
      {"one header of level 3 after other lines", "notes\r\nLevel 3\r\n", true},
      // The reader takes 63 bytes at a time, so a header may begin a piece of a long line.
      {"a header at a long line's 64th byte", std::string(63, 'a') + "Level 2\r\n", true},
      {"a header inside a line", "x Level 1\r\n", false},
      {"empty", "", false},
      {"text of another kind", "hello\r\nworld\r\n", false},
      {"headers of other levels only", "Level 0\r\nLevel 4\r\nLevel -1\r\n", false},
      {"a header without its space", "Level2\r\n", false},
      {"lower case", "level 1\r\n", false},
      {"a PNG with a header line in it", png + "\nLevel 1\r\n", false},
      {"saved as UTF-16", utf16, false},
      {"a zero byte in a name", header + "2\t10\tA\0B\r\n"s, false},
      {"as large as the game reads", header + std::string(kRankingFileLimit - header.size(), 'z'),
       true},
      {"a byte larger", header + std::string(kRankingFileLimit - header.size() + 1, 'z'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LoadsAsRankingFile(c.bytes), c.loads);
  }
}

// The path stays in the file system's bytes (UTF-8); only the message shows it as CP932,
// where each of these characters ends in the byte of a backslash.
TEST_F(RankingFile, FolderNamedWithCharactersEndingIn5C) {
  const std::string named = folder / kSoHyouNou;
  ASSERT_EQ(mkdir(named.c_str(), 0700), 0);
  Inside(store).rankingPath = RankingPathFor(CString(named + "/Quellmar"));
  ASSERT_EQ(Inside(store).rankingPath.bytes(), named + "/ranking.txt");
  Inside(store).rankings[1] = tables::Make({{77, "\x83\x5C"}});

  platform::Probe probe;
  Inside(store).SaveRanking();
  EXPECT_TRUE(probe.events.empty());
  EXPECT_EQ(ReadFile(named + "/ranking.txt"),
            "Level 1\r\nLevel 2\r\n1\t77\t\x83\x5C\r\nLevel 3\r\n");
  RankingStore loaded;
  Inside(loaded).rankingPath = Inside(store).rankingPath;
  loaded.LoadRanking();
  ExpectSameTables(loaded, store);

  const std::string missing = folder / (kSoHyouNou + "2") + "/ranking.txt";
  Inside(store).rankingPath = CString(missing);
  Inside(store).SaveRanking();
  ASSERT_EQ(probe.events, SaveFailureEvents(missing, kNoFolder));
  EXPECT_NE(probe.events[0].text.find("\x83\x5C\x95\x5C\x94\x5C"), std::string::npos);
}

// Each failure must come from its own cause, also when the tests run as root.
class SaveFailure : public RankingFile {
 protected:
  const std::string oldFile = "Level 1\r\n1\t5\tOLD\r\nLevel 2\r\nLevel 3\r\n";

  SaveFailure() { FillFull(store); }

  void ExpectFailedCleanly(const std::string& events, const char* reason) {
    EXPECT_EQ(events, Serialize(SaveFailureEvents(path, reason)));
    EXPECT_EQ(ReadFile(path), oldFile);
    EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"ranking.txt"});
  }

  // After the cause is gone, the next save writes the whole of the current tables.
  void ExpectLaterSaveWrites() {
    platform::Probe probe;
    Inside(store).SaveRanking();
    EXPECT_TRUE(probe.events.empty());
    RankingStore loaded;
    Inside(loaded).rankingPath = Inside(store).rankingPath;
    loaded.LoadRanking();
    ExpectSameTables(loaded, store);
  }
};

TEST_F(SaveFailure, FolderDoesNotExist) {
  const std::string sub = folder / "gone";
  path = sub + "/ranking.txt";
  Inside(store).rankingPath = CString(path);
  {
    platform::Probe probe;
    Inside(store).SaveRanking();
    EXPECT_EQ(probe.events, SaveFailureEvents(path, kNoFolder));
  }
  EXPECT_EQ(ChangedFromFull(store), "");
  EXPECT_TRUE(Entries(folder.path()).empty());
  ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
  ExpectLaterSaveWrites();
  EXPECT_EQ(Entries(sub), std::vector<std::string>{"ranking.txt"});
}

TEST_F(SaveFailure, FolderCannotBeWritten) {
  const std::string sub = folder / "locked";
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  path = sub + "/ranking.txt";
  Inside(store).rankingPath = CString(path);
  WriteFile(path, oldFile);
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);  // the file itself is writable by anyone
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(sub.c_str(), 0555), 0);

  const testfiles::ChildResult child = testfiles::RunInChild([&] {
    if (std::string error = testfiles::DropRoot(); !error.empty()) return error;
    if (access(path.c_str(), W_OK) != 0) return std::string("precondition: file not writable");
    if (access(sub.c_str(), W_OK) == 0 || errno != EACCES)
      return std::string("precondition: folder writable");
    platform::Probe probe;
    Inside(store).SaveRanking();
    return Serialize(probe.events) + ChangedFromFull(store);
  });
  ASSERT_TRUE(testfiles::ExitedCleanly(child));
  EXPECT_EQ(child.output, Serialize(SaveFailureEvents(path, kNoPermission)));
  EXPECT_EQ(ReadFile(path), oldFile);
  EXPECT_EQ(Entries(sub), std::vector<std::string>{"ranking.txt"});

  ASSERT_EQ(chmod(sub.c_str(), 0755), 0);
  ExpectLaterSaveWrites();
  EXPECT_EQ(testfiles::ModeOf(path), 0666u);
}

TEST_F(SaveFailure, FileIsReadOnly) {
  WriteFile(path, oldFile);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(access(folder.path().c_str(), W_OK), 0);  // only the file's mode stands in the way
  {
    platform::Probe probe;
    Inside(store).SaveRanking();
    ExpectFailedCleanly(Serialize(probe.events), kNoPermission);
  }
  EXPECT_EQ(ChangedFromFull(store), "");
  EXPECT_EQ(testfiles::ModeOf(path), 0444u);

  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ExpectLaterSaveWrites();
  EXPECT_EQ(testfiles::ModeOf(path), 0640u);
  EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"ranking.txt"});
}

// The limit stops the write part-way with EFBIG; the game is not ended by SIGXFSZ, and the
// signal's own handling is back afterwards.
TEST_F(SaveFailure, FileSizeLimit) {
  constexpr rlim_t kLimit = 512;
  WriteFile(path, oldFile);
  // Without the limit the same tables save fine, and take well over the limit.
  {
    RankingStore scratch;
    FillFull(scratch);
    testfiles::TempFolder other;
    Inside(scratch).rankingPath = CString(other / "ranking.txt");
    platform::Probe probe;
    Inside(scratch).SaveRanking();
    ASSERT_TRUE(probe.events.empty());
    ASSERT_GT(ReadFile(other / "ranking.txt").size(), 2 * kLimit);
  }

  const testfiles::ChildResult child = testfiles::RunInChild([&] {
    const rlimit limit = {kLimit, kLimit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit failed");
    platform::Probe probe;
    Inside(store).SaveRanking();
    struct sigaction now {};
    sigaction(SIGXFSZ, nullptr, &now);
    const std::string handling = now.sa_handler == SIG_DFL ? "" : "SIGXFSZ handling changed\n";
    return Serialize(probe.events) + ChangedFromFull(store) + handling;
  });
  ASSERT_TRUE(testfiles::ExitedCleanly(child)) << "status " << child.status;
  ExpectFailedCleanly(child.output, kSizeLimit);
  ExpectLaterSaveWrites();
}

// A full disk and a read-only file system, made for real: a small tmpfs in a mount namespace
// of the child's own, gone with the child.
TEST_F(SaveFailure, FullDiskAndReadOnlyFileSystem) {
  const struct {
    const char* what;
    const char* reason;
    bool fill;      // write a filler until the disk is full
    bool readOnly;  // then mount it read-only
  } cases[] = {
      {"full disk", kNoSpace, true, false},
      {"read-only file system", kReadOnly, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string disk = folder / "disk";
    ASSERT_EQ(mkdir(disk.c_str(), 0700), 0);
    const std::string file = disk + "/ranking.txt";
    Inside(store).rankingPath = CString(file);
    const testfiles::ChildResult child = testfiles::RunInChild([&] {
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
          mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0)
        return "skip: no mount namespace: "s + std::string(std::strerror(errno));
      WriteFile(file, oldFile);
      if (c.fill) {
        const int filler = open((disk + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const std::string block(4096, 'f');
        while (write(filler, block.data(), block.size()) > 0) {
        }
        if (errno != ENOSPC)
          return "precondition: filler stopped by "s + std::string(std::strerror(errno));
        close(filler);
      }
      if (c.readOnly && mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return "precondition: remount: "s + std::string(std::strerror(errno));
      platform::Probe probe;
      Inside(store).SaveRanking();
      std::vector<std::string> left = Entries(disk);
      std::string names;
      for (const std::string& name : left) names += name + " ";
      return Serialize(probe.events) + "bytes: "s + tables::Escape(ReadFile(file)) + "\nnames: "s +
             names;
    });
    ASSERT_TRUE(testfiles::ExitedCleanly(child)) << "status " << child.status;
    if (child.output.starts_with("skip:")) GTEST_SKIP() << child.output;
    EXPECT_EQ(child.output, Serialize(SaveFailureEvents(file, c.reason)) + "bytes: "s +
                                tables::Escape(oldFile) + "\nnames: "s + (c.fill ? "filler " : "") +
                                "ranking.txt ");
    EXPECT_TRUE(Entries(disk).empty());  // the mount was the child's only
    ASSERT_EQ(rmdir(disk.c_str()), 0);
  }
}

// waitpid for a child that is about to stop or end, with a deadline; false if it did not.
bool WaitForChild(pid_t pid, int options, int& status) {
  for (int i = 0; i < 100000; ++i) {  // 10 s
    const pid_t done = waitpid(pid, &status, options | WNOHANG);
    if (done == pid) return true;
    if (done < 0 && errno != EINTR) return false;
    usleep(100);
  }
  return false;
}

// Saves killed at random moments, a few hundred times: ranking.txt is always the old bytes
// or the new, and a temporary file that a killed save leaves does not outlive the next save.
// Before each kill the saver is stopped where it stands and a second game starts: it reads
// whole tables and leaves every temporary file alone.
TEST_F(RankingFile, KilledSavesLeaveOldOrNewBytesAndNothingAfterTheNextSave) {
  constexpr int kKills = 300;
  RankingStore a, b;
  Inside(a).rankings[0] = tables::Make({{350, "ABC"}});
  FillFull(b);
  const std::string bytesA = RankingFileBytes(Inside(a).rankings);
  const std::string bytesB = RankingFileBytes(Inside(b).rankings);
  const unsigned seed = std::random_device()();
  SCOPED_TRACE("seed "s + std::to_string(seed));
  std::mt19937 random(seed);
  // Kills fall anywhere in a child's first few saves: how long one save takes here.
  Inside(a).rankingPath = Inside(b).rankingPath = Inside(store).rankingPath;
  const auto begin = std::chrono::steady_clock::now();
  {
    platform::Probe probe;
    for (int i = 0; i < 5; ++i) {
      Inside(a).SaveRanking();
      Inside(b).SaveRanking();
    }
    ASSERT_TRUE(probe.events.empty());
  }
  const long saveUs = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                            std::chrono::steady_clock::now() - begin)
                                            .count()) /
                      10;
  std::uniform_int_distribution<long> delayUs(0, 3 * saveUs + 200);
  WriteFile(path, bytesA);

  bool sawA = false, sawB = false;
  int killsLeavingATemp = 0;
  int stopsWithTheSaversFileLocked = 0;
  auto expectOldOrNew = [&](const std::string& bytes) {
    sawA |= bytes == bytesA;
    sawB |= bytes == bytesB;
    EXPECT_TRUE(bytes == bytesA || bytes == bytesB) << tables::Escape(bytes);
  };
  auto temps = [&] {
    std::vector<std::string> names = Entries(folder.path());
    std::erase(names, "ranking.txt");
    return names;
  };

  // One child saving b, a, b, ... until killed; true if it left a temporary file behind.
  auto killOneSaver = [&] {
    int ready[2];
    if (pipe(ready) != 0) {
      ADD_FAILURE() << "pipe";
      return false;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      platform::Probe probe;
      const char byte = 1;
      if (write(ready[1], &byte, 1) != 1) _exit(3);
      for (int i = 0;; ++i) {
        for (int level = 0; level < 3; ++level)
          Inside(store).rankings[level] = Inside(i % 2 ? a : b).rankings[level];
        Inside(store).SaveRanking();
        if (!probe.events.empty()) _exit(2);  // a failed save: not what this test is about
      }
    }
    close(ready[1]);
    pollfd started = {ready[0], POLLIN, 0};
    const bool running = pid > 0 && poll(&started, 1, 10000) == 1;
    close(ready[0]);
    EXPECT_TRUE(running) << "the saving child did not start";
    if (pid <= 0) return false;
    int status = 0;
    if (running) {
      usleep(static_cast<useconds_t>(delayUs(random)));
      kill(pid, SIGSTOP);
      EXPECT_TRUE(WaitForChild(pid, WUNTRACED, status) && WIFSTOPPED(status));
      const std::string mine = "ranking.txt."s + std::to_string(pid) + "-";
      // Whether the stopped saver holds the lock on a file: it holds its own, and one of an
      // earlier saver while it removes it.
      auto lockedByTheSaver = [&](const std::string& name) {
        const int fd = open((folder / name).c_str(), O_RDONLY | O_CLOEXEC);
        const bool locked = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (fd >= 0) close(fd);
        return locked;
      };
      std::vector<std::string> saversFiles;
      for (const std::string& name : temps()) {
        if (!name.starts_with(mine)) continue;
        saversFiles.push_back(name);
        stopsWithTheSaversFileLocked += lockedByTheSaver(name);
      }
      // A start reads whole tables and touches no temporary file: removing them is left to
      // the first save, so that however many there are the first window never waits.
      const std::vector<std::string> before = temps();
      RankingStore second;
      Inside(second).rankingPath = Inside(store).rankingPath;
      second.LoadRanking();
      EXPECT_FALSE(Inside(second).rankingUnreadable);
      expectOldOrNew(RankingFileBytes(Inside(second).rankings));
      EXPECT_EQ(temps(), before);
      EXPECT_TRUE(
          std::includes(before.begin(), before.end(), saversFiles.begin(), saversFiles.end()));
    }
    kill(pid, SIGKILL);
    EXPECT_TRUE(WaitForChild(pid, 0, status));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    expectOldOrNew(ReadFile(path));
    for (const std::string& name : temps())
      EXPECT_TRUE(name.starts_with("ranking.txt.") && name.ends_with(".tmp")) << name;
    return !temps().empty();
  };

  bool leftTemp = false;
  for (int kill = 0; kill < kKills && !HasFailure(); ++kill) {
    leftTemp = killOneSaver();
    killsLeavingATemp += leftTemp;
  }
  // End on a kill that left one, so that the start below has something to remove.
  for (int extra = 0; extra < 100 && !leftTemp && !HasFailure(); ++extra) {
    leftTemp = killOneSaver();
  }
  EXPECT_TRUE(sawA && sawB) << "saves did not complete between the kills";
  EXPECT_GT(killsLeavingATemp, 0) << "no kill fell inside a save";
  EXPECT_GT(stopsWithTheSaversFileLocked, 0) << "the saver never held a lock on its file";
  EXPECT_TRUE(leftTemp);

  RankingStore next;
  Inside(next).rankingPath = Inside(store).rankingPath;
  next.LoadRanking();
  EXPECT_FALSE(Inside(next).rankingUnreadable);
  expectOldOrNew(RankingFileBytes(Inside(next).rankings));
  platform::Probe probe;
  Inside(next).SaveRanking();
  EXPECT_TRUE(probe.events.empty());
  EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"ranking.txt"});
  expectOldOrNew(ReadFile(path));
}

}  // namespace
