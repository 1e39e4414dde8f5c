// Where ranking.txt lives: beside the executable where its folder takes a new file, else in
// the player's own data folder, started from the file beside the executable. Each case runs
// in a child that is an ordinary user (root drops to user 65534), so that mode bits bind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Probe.h"
#include "ranking/RankingFile.h"
#include "ranking/RankingStore.h"
#include "tests/ranking/RankingStoreAccess.h"
#include "tests/ranking/Tables.h"
#include "tests/ranking/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testfiles::Exists;
using testfiles::ReadFile;
using testfiles::WriteFile;

// Each table differs in its top score and name, so the text a case reads back tells which file it
// came from. The entry made in every case is 500 NEW: it ranks second under OLD's 900 or MINE's
// 700, and first in an empty table.
const std::string kOld = "Level 1\r\n1\t900\tOLD\r\nLevel 2\r\nLevel 3\r\n";
const std::string kOldAndNew = "Level 1\r\n1\t900\tOLD\r\n2\t500\tNEW\r\nLevel 2\r\nLevel 3\r\n";
const std::string kMine = "Level 1\r\n1\t700\tMINE\r\nLevel 2\r\nLevel 3\r\n";
const std::string kMineAndNew = "Level 1\r\n1\t700\tMINE\r\n2\t500\tNEW\r\nLevel 2\r\nLevel 3\r\n";
const std::string kNewOnly = "Level 1\r\n1\t500\tNEW\r\nLevel 2\r\nLevel 3\r\n";

// How the child's HOME and XDG_DATA_HOME are set. XdgIsAFile puts a plain file where XDG_DATA_HOME
// points, so no folder can be made below it.
enum class Home { Fresh, Unwritable, Unset, RelativeXdg, AbsoluteXdg, XdgIsAFile };
enum class Kept { Beside, InHome, InXdg, Nowhere };

struct PlaceCase {
  const char* name;
  bool besideWritable;
  const std::string* besideFile;  // ranking.txt beside the executable, if any
  const std::string* userFile;    // one already in the data folder, if any
  Home home;
  Kept kept;                  // where the entry ends up
  const std::string* loaded;  // what the game shows from the start
  // Null with Kept::Nowhere, where no check reads it.
  const std::string* saved;   // the file where it is kept, afterwards
  // Null where the save must succeed; then no message at all may appear.
  const char* reason;         // the save-failure message's reason, if it fails
  // Found by GoogleTest through argument-dependent lookup, so a failure prints the case's name
  // instead of raw bytes.
  friend void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }
};

class RankingPlace : public testing::TestWithParam<PlaceCase> {};

TEST_P(RankingPlace, TheEntryIsKeptWhereAPlayerCanKeepIt) {
  const PlaceCase& c = GetParam();
  testfiles::TempFolder tmp;
  const std::string game = tmp / "opt/quellmar";
  const std::string home = tmp / "home";
  const std::string xdg = tmp / "xdg";
  fs::create_directories(game);
  fs::create_directories(home);
  // mkdtemp makes the folder 0700. Without search permission here and on opt, user 65534 could not
  // reach the game's folder and every case would fail.
  ASSERT_EQ(chmod(tmp.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod((tmp / "opt").c_str(), 0755), 0);
  if (c.besideFile) WriteFile(game + "/ranking.txt", *c.besideFile);
  const bool inXdg = c.home == Home::AbsoluteXdg || c.home == Home::XdgIsAFile;
  const std::string userFolder = inXdg ? xdg + "/quellmar" : home + "/.local/share/quellmar";
  if (c.userFile) {
    fs::create_directories(userFolder);
    WriteFile(userFolder + "/ranking.txt", *c.userFile);
  }
  if (c.home == Home::XdgIsAFile) WriteFile(xdg, "not a folder");
  if (c.home == Home::AbsoluteXdg) fs::create_directories(xdg);
  // The player's own folders are the player's; the game's folder is root's, or read-only.
  const uid_t player = geteuid() == 0 ? 65534 : geteuid();
  // Passing -1 as the group leaves it alone, and lchown changes a link rather than its target. A
  // plain file, as xdg is in XdgIsAFile, stops after its own change because a directory iterator
  // would throw on it. When the tests run as an ordinary user, the owner is already right and
  // nothing changes.
  auto givePlayer = [&](const std::string& path) {
    ASSERT_EQ(lchown(path.c_str(), player, static_cast<gid_t>(-1)), 0) << path;
    if (!fs::is_directory(path)) return;
    for (const auto& e : fs::recursive_directory_iterator(path))
      ASSERT_EQ(lchown(e.path().c_str(), player, static_cast<gid_t>(-1)), 0) << e.path();
  };
  givePlayer(home);
  if (inXdg) givePlayer(xdg);
  if (c.besideWritable) givePlayer(game);
  // Comes after ranking.txt is written: with 0555 an ordinary user running the tests could no
  // longer create it.
  ASSERT_EQ(chmod(game.c_str(), c.besideWritable ? 0755 : 0555), 0);
  if (c.besideFile) {
    ASSERT_EQ(chmod((game + "/ranking.txt").c_str(), 0644), 0);
  }
  // Likewise last, since .local could not be made in home afterwards.
  if (c.home == Home::Unwritable) {
    ASSERT_EQ(chmod(home.c_str(), 0555), 0);
  }

  // The child reports through its returned text: the path in use, 1 if the score entered, the
  // table as loaded, then one line for each event. A failed DropRoot returns its error instead,
  // which then shows up in the comparison below.
  const testfiles::ChildResult child = testfiles::RunInChild([&] {
    if (std::string error = testfiles::DropRoot(); !error.empty()) return error;
    if (c.home == Home::Unset) {
      unsetenv("HOME");
    } else {
      setenv("HOME", home.c_str(), 1);
    }
    if (c.home == Home::RelativeXdg) {
      setenv("XDG_DATA_HOME", "xdg", 1);
    } else if (c.home == Home::AbsoluteXdg || c.home == Home::XdgIsAFile) {
      setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    RankingStore store;
    // Only the folder part has to exist: no file Quellmar is ever created there.
    store.FindRankingFile(CString(game + "/Quellmar"));
    store.LoadRanking();
    // Taken before EnterScore, so it holds what was read and not the new entry.
    const std::string loaded = RankingFileBytes(Inside(store).rankings);
    platform::Probe probe;
    // Expected to be Entered in every case, even where saving fails: the score still gets its
    // place in the table in memory.
    const bool entered = store.EnterScore(1, 500, "NEW") == RankingStore::Entry::Entered;
    std::string events;
    for (const platform::Event& e : probe.events) events += e.text + "\n";
    return Inside(store).rankingPath.bytes() + "\n" + std::to_string(entered) + "\n" +
           tables::Escape(loaded) + "\n" + events;
  });
  ASSERT_TRUE(testfiles::ExitedCleanly(child)) << child.output;

  const std::string besidePath = game + "/ranking.txt";
  const std::string userPath = userFolder + "/ranking.txt";
  // A data folder that cannot be made still leaves its path as the one in use and named in the
  // message. Only without HOME is there no such path, and the one beside the executable stays.
  const std::string used = c.kept == Kept::Beside || c.home == Home::Unset ? besidePath : userPath;
  std::string message;
  if (c.reason) {
    message = CString(CString::Text("ランキングファイルが書き込めません:") +
                      CString::DisplayPath(used) + CString("\n") + CString::Text(c.reason))
                  .bytes() +
              "\n";
  }
  EXPECT_EQ(child.output, used + "\n1\n" + tables::Escape(*c.loaded) + "\n" + message);

  // The file beside the executable changes only where it is the one kept.
  if (c.kept == Kept::Beside) {
    EXPECT_EQ(tables::Escape(ReadFile(besidePath)), tables::Escape(*c.saved));
  } else if (c.besideFile) {
    EXPECT_EQ(ReadFile(besidePath), *c.besideFile);
  } else {
    EXPECT_FALSE(Exists(besidePath));
  }
  if (c.kept == Kept::InHome || c.kept == Kept::InXdg) {
    EXPECT_EQ(tables::Escape(ReadFile(userPath)), tables::Escape(*c.saved));
    // What the game made is the player's alone.
    if (!c.userFile) {
      // Checked only when the game made the folder; one prepared by the test has whatever mode the
      // umask gave. The xdg folder itself is the test's too, so only the parents below home are
      // checked next.
      EXPECT_EQ(testfiles::ModeOf(userFolder), 0700u);
    }
    if (!c.userFile && c.kept == Kept::InHome) {
      EXPECT_EQ(testfiles::ModeOf(home + "/.local"), 0700u);
      EXPECT_EQ(testfiles::ModeOf(home + "/.local/share"), 0700u);
    }
  } else if (!c.userFile) {
    EXPECT_FALSE(Exists(userFolder));
  }
  // A leftover temporary or lock file would show here as an extra name.
  EXPECT_EQ(testfiles::Entries(game), c.besideFile || c.kept == Kept::Beside
                                          ? std::vector<std::string>{"ranking.txt"}
                                          : std::vector<std::string>{});
  // Writable again, so that an ordinary user's TempFolder can delete what lies inside.
  ASSERT_EQ(chmod(game.c_str(), 0755), 0);
  ASSERT_EQ(chmod(home.c_str(), 0755), 0);
}

const char* const kNoPermission = "書き込む権限がありません。";
const char* const kNoFolder = "フォルダーが見つかりません。";
const std::string kNone = "Level 1\r\nLevel 2\r\nLevel 3\r\n";

// In NoHomeNoDataFolder the reason is permission, since the save falls back to the read-only game
// folder; in AnXdgDataHomeThatIsAFile it is a missing folder, since the path runs through a plain
// file. The lambda makes each name part of the test's name, so names must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Installs, RankingPlace,
    testing::Values(PlaceCase{"AWritableFolderKeepsItsFile", true, &kOld, nullptr, Home::Fresh,
                              Kept::Beside, &kOld, &kOldAndNew, nullptr},
                    PlaceCase{"AWritableFolderWithoutAFileTakesANewOne", true, nullptr, nullptr,
                              Home::Fresh, Kept::Beside, &kNone, &kNewOnly, nullptr},
                    PlaceCase{"AReadOnlyFolderWithAFileStartsTheUsersAsACopy", false, &kOld,
                              nullptr, Home::Fresh, Kept::InHome, &kOld, &kOldAndNew, nullptr},
                    PlaceCase{"AReadOnlyFolderWithoutAFile", false, nullptr, nullptr, Home::Fresh,
                              Kept::InHome, &kNone, &kNewOnly, nullptr},
                    PlaceCase{"TheUsersFileOnceMadeIsTheOneRead", false, &kOld, &kMine, Home::Fresh,
                              Kept::InHome, &kMine, &kMineAndNew, nullptr},
                    PlaceCase{"AnAbsoluteXdgDataHome", false, &kOld, nullptr, Home::AbsoluteXdg,
                              Kept::InXdg, &kOld, &kOldAndNew, nullptr},
                    PlaceCase{"ARelativeXdgDataHomeIsIgnored", false, &kOld, nullptr,
                              Home::RelativeXdg, Kept::InHome, &kOld, &kOldAndNew, nullptr},
                    PlaceCase{"ADataFolderThatCannotBeMade", false, &kOld, nullptr,
                              Home::Unwritable, Kept::Nowhere, &kOld, nullptr, kNoPermission},
                    PlaceCase{"AnXdgDataHomeThatIsAFile", false, &kOld, nullptr, Home::XdgIsAFile,
                              Kept::Nowhere, &kOld, nullptr, kNoFolder},
                    PlaceCase{"NoHomeNoDataFolder", false, &kOld, nullptr, Home::Unset,
                              Kept::Nowhere, &kOld, nullptr, kNoPermission}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
