/*
 * Drives the file replacement and the file lock against real files in temporary folders, then
 * compares bytes, mode, owner, link text and the folder's listing with what should be there. The
 * listing matters as much as the result: a temporary file left behind fails the test. Where
 * permissions decide the outcome, the call runs in a forked child that first gives up root and
 * hands back the FileError as decimal text, or a message if its setup failed. The lock test uses a
 * second thread and then a child process as the rival holder.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Files.h"
#include "tests/ranking/TestFiles.h"

namespace platform {
// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the namespace
// of FileError; a failed comparison then shows a name instead of a number.
void PrintTo(FileError error, std::ostream* out) {
  // The enumerator's value is the index, so the names must stay in the order of FileError, one for
  // each enumerator.
  static const char* const names[] = {
      "None",           "NoSpace", "NoPermission", "ReadOnlyFileSystem", "NoFolder", "SizeLimit",
      "NotRegularFile", "Busy",    "Other"};
  *out << names[static_cast<int>(error)];
}
}  // namespace platform

namespace {

using namespace std::string_literals;
using platform::FileError;
using testfiles::Entries;
using testfiles::ModeOf;
using testfiles::ReadFile;
using testfiles::WriteFile;

// 13 bytes. The s suffix keeps what follows the NUL; built from a plain literal the string would
// end after 5 bytes. The CR LF and the bytes that are not UTF-8 would show up a writer that
// translates text or stops at a NUL.
const std::string kBytes = "new\r\n\0\xFF\x81\x5C end"s;

// Sets the umask for one scope.
class Umask {
 public:
  // umask() sets the new mask and returns the previous one, so one call does both. The mask
  // belongs to the whole process, so other threads creating files at that moment are affected too.
  explicit Umask(mode_t mask) : old_(umask(mask)) {}
  ~Umask() { umask(old_); }
  // A copy would restore the mask a second time, perhaps after a later scope has set its own.
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t old_;
};

// Gives a text no link here holds when path is no link, so a comparison fails with a readable
// message.
std::string LinkTarget(const std::string& path) {
  char target[256] = {};
  // readlink() writes no terminating NUL and returns the count, which is why the string is built
  // from n. A link text over 255 bytes would be cut.
  const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
  return n < 0 ? std::string("(not a link)") : std::string(target, static_cast<std::size_t>(n));
}

// What is at path, links not followed: S_IFREG, S_IFLNK, ... or 0 for nothing.
mode_t TypeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

TEST(ReplaceFileContents, NewFileGetsTheModeAPlainCreateWouldGive) {
  // The expected mode is 0666 without the bits of the mask: 0666 with mask 027 gives 0640.
  const struct { mode_t mask, mode; } cases[] = {{022, 0644}, {027, 0640}, {077, 0600}, {0, 0666}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    testfiles::TempFolder folder;
    const std::string path = folder / "ranking.txt";
    {
      // In force for the replacement only; the destructor restores the old mask even when the
      // ASSERT leaves the test early.
      Umask mask(c.mask);
      ASSERT_EQ(platform::ReplaceFileContents(path, kBytes), FileError::None);
    }
    EXPECT_EQ(ReadFile(path), kBytes);
    EXPECT_EQ(ModeOf(path), c.mode);
    EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"ranking.txt"});
  }
}

TEST(ReplaceFileContents, ReplacementKeepsTheOldModeAndDropsTheOldBytes) {
  // 0200 can be written but not read by its owner, so a replacement that had to read the old file
  // would fail here for an ordinary user.
  for (mode_t mode : {0640, 0604, 0666, 0200}) {
    SCOPED_TRACE(mode);
    testfiles::TempFolder folder;
    const std::string path = folder / "ranking.txt";
    // Writing over the old bytes without cutting the file would leave a tail of 'o' after the new
    // ones.
    WriteFile(path, std::string(4096, 'o'));  // longer than the new content
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    {
      // A mode that went through this mask would be seen: 0640 would come out as 0600.
      Umask mask(077);  // must not matter when a file is there
      ASSERT_EQ(platform::ReplaceFileContents(path, kBytes), FileError::None);
    }
    // The mode is compared before the chmod below, which is there so that a 0200 file can be read
    // back.
    EXPECT_EQ(ModeOf(path), mode);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(ReadFile(path), kBytes);
    EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"ranking.txt"});
  }
}

// The link stays a link and its target, in the target's own folder, gets the new bytes and
// keeps its mode; nothing is left in either folder.
TEST(ReplaceFileContents, ALinkIsFollowedAndItsTargetReplacedInItsOwnFolder) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name in folder -> link text
    std::string target;                                      // in folder, or absolute
    bool targetExists;
  } cases[] = {
      {"relative", {{"ranking.txt", "data/real.txt"}}, "data/real.txt", true},
      {"a chain, one link inside data/ pointing up",
       {{"ranking.txt", "data/hop"}, {"data/hop", "../real.txt"}},
       "real.txt",
       true},
      {"dangling: the target is created", {{"ranking.txt", "data/new.txt"}}, "data/new.txt", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testfiles::TempFolder folder;
    ASSERT_EQ(mkdir((folder / "data").c_str(), 0700), 0);
    const std::string target = folder / c.target;
    if (c.targetExists) {
      WriteFile(target, "old");
      ASSERT_EQ(chmod(target.c_str(), 0604), 0);
    }
    // Made after the target, though symlink() would not mind: it stores the text without looking
    // where it leads, as the dangling case needs.
    for (const auto& [name, text] : c.links)
      ASSERT_EQ(symlink(text.c_str(), (folder / name).c_str()), 0);
    // Taken once the links are in place, so the listings after the call must equal these, apart
    // from a target that is newly created.
    const std::vector<std::string> top = Entries(folder.path());
    const std::vector<std::string> data = Entries(folder / "data");

    ASSERT_EQ(platform::ReplaceFileContents(folder / "ranking.txt", kBytes), FileError::None);
    // Renaming the new file over the link itself would turn the link into a plain file and fail
    // here.
    for (const auto& [name, text] : c.links) EXPECT_EQ(LinkTarget(folder / name), text);
    EXPECT_EQ(ReadFile(target), kBytes);
    if (c.targetExists) {
      EXPECT_EQ(ModeOf(target), 0604u);
    }
    std::vector<std::string> expectedData = data;
    // data/ was empty before the call in this case, so the created target is its one entry.
    if (!c.targetExists) expectedData = {"new.txt"};
    EXPECT_EQ(Entries(folder.path()), top);
    EXPECT_EQ(Entries(folder / "data"), expectedData);
  }
}

// A link to another folder: the target is replaced there, and the link's folder may even be
// read-only to the caller.
TEST(ReplaceFileContents, ALinkToAnotherFolderNeedsOnlyThatFolderWritable) {
  testfiles::TempFolder linkFolder, targetFolder;
  const std::string target = targetFolder / "scores.txt";
  const std::string link = linkFolder / "ranking.txt";
  WriteFile(target, "old");
  // The child is neither root nor the file's owner, so it needs the write bit for others.
  ASSERT_EQ(chmod(target.c_str(), 0666), 0);
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  // Nobody but root can create a file here now, so a temporary file placed beside the link instead
  // of beside the target would make the call fail.
  ASSERT_EQ(chmod(linkFolder.path().c_str(), 0555), 0);
  ASSERT_EQ(chmod(targetFolder.path().c_str(), 0777), 0);

  // Root passes over permission bits, so the call has to come from a process without root. The
  // parent stays root and can check and clean up afterwards.
  const testfiles::ChildResult child = testfiles::RunInChild([&] {
    // An error text becomes the child's output, which then differs from the expected number and is
    // shown in the failure.
    if (std::string error = testfiles::DropRoot(); !error.empty()) return error;
    return std::to_string(static_cast<int>(platform::ReplaceFileContents(link, kBytes)));
  });
  ASSERT_TRUE(testfiles::ExitedCleanly(child));
  EXPECT_EQ(child.output, std::to_string(static_cast<int>(FileError::None)));
  EXPECT_EQ(LinkTarget(link), target);
  EXPECT_EQ(ReadFile(target), kBytes);
  EXPECT_EQ(Entries(linkFolder.path()), std::vector<std::string>{"ranking.txt"});
  EXPECT_EQ(Entries(targetFolder.path()), std::vector<std::string>{"scores.txt"});
}

// Root keeps another user's file theirs; a user who may not give a file away still saves,
// keeping the mode and, where a member of it, the group.
TEST(ReplaceFileContents, KeepsOwnerAndGroupWhereTheCallerMay) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
  constexpr gid_t kGroup = 100;
  // Giving a file away takes root, so a file saved by user 65534 becomes that user's. Group 100
  // survives because the user is in it; group 0 does not and falls back to the user's own 65534.
  const struct {
    const char* what;
    uid_t oldOwner;
    gid_t oldGroup;
    bool asUser65534;  // with kGroup as its one supplementary group
    uid_t newOwner;
    gid_t newGroup;
  } cases[] = {
      {"root saves a user's file", 65534, 65534, false, 65534, 65534},
      {"a user saves root's file of a group it is in", 0, kGroup, true, 65534, kGroup},
      {"a user saves root's file of a group it is not in", 0, 0, true, 65534, 65534},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testfiles::TempFolder folder;
    const std::string path = folder / "ranking.txt";
    WriteFile(path, "old");
    ASSERT_EQ(chown(path.c_str(), c.oldOwner, c.oldGroup), 0);
    // Open to others, so that the user may write the file even where it shares neither owner nor
    // group; the folder's 0777 lets it create and rename there.
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(chmod(folder.path().c_str(), 0777), 0);
    const testfiles::ChildResult child = testfiles::RunInChild([&] {
      if (c.asUser65534) {
        if (std::string error = testfiles::DropRoot(&kGroup); !error.empty()) return error;
      }
      return std::to_string(static_cast<int>(platform::ReplaceFileContents(path, kBytes)));
    });
    ASSERT_TRUE(testfiles::ExitedCleanly(child));
    EXPECT_EQ(child.output, std::to_string(static_cast<int>(FileError::None)));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.newOwner);
    EXPECT_EQ(st.st_gid, c.newGroup);
    // The mask 07777 takes in the set-id and sticky bits, so one of those appearing would fail as
    // well.
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(ReadFile(path), kBytes);
    EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"ranking.txt"});
  }
}

// Even root, who could write them, leaves files without any write bit alone.
TEST(ReplaceFileContents, RefusesAFileWithoutAnyWriteBit) {
  // For root, access() with W_OK succeeds on such files, so the refusal has to come from the mode
  // bits themselves.
  for (mode_t mode : {0444, 0400, 0555, 0000}) {
    SCOPED_TRACE(mode);
    testfiles::TempFolder folder;
    const std::string path = folder / "ranking.txt";
    WriteFile(path, "old");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    EXPECT_EQ(platform::ReplaceFileContents(path, kBytes), FileError::NoPermission);
    EXPECT_EQ(ModeOf(path), mode);
    // Comes after the mode check, and makes the file readable for a caller who is not root.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"ranking.txt"});
  }
}

// The folder would let the rename through; the file's owner and mode would not let the
// caller write it, and that decides.
TEST(ReplaceFileContents, RefusesAFileTheCallerCannotWriteInAWritableFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
  testfiles::TempFolder folder;
  const std::string path = folder / "ranking.txt";
  WriteFile(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  ASSERT_EQ(chmod(folder.path().c_str(), 0777), 0);

  const testfiles::ChildResult child = testfiles::RunInChild([&] {
    if (std::string error = testfiles::DropRoot(); !error.empty()) return error;
    // Both checks run after root is given up, since access() answers for the calling user. If the
    // setup does not give a writable folder with an unwritable file, the test fails with that
    // reason and not with a puzzling number.
    if (access(folder.path().c_str(), W_OK) != 0)
      return std::string("precondition: folder not writable");
    if (access(path.c_str(), W_OK) == 0) return std::string("precondition: file writable");
    return std::to_string(static_cast<int>(platform::ReplaceFileContents(path, kBytes)));
  });
  ASSERT_TRUE(testfiles::ExitedCleanly(child));
  EXPECT_EQ(child.output, std::to_string(static_cast<int>(FileError::NoPermission)));
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"ranking.txt"});
}

TEST(ReplaceFileContents, FailsWhereNoFileCanBe) {
  testfiles::TempFolder folder;
  ASSERT_EQ(mkdir((folder / "sub").c_str(), 0700), 0);
  WriteFile(folder / "plain", "old");
  // Opening a fifo for one direction normally waits for the other end, so a replacement that
  // opened it without looking first could hang.
  ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0666), 0);
  // A missing folder and a plain file in a folder's place both count as NoFolder. Links are judged
  // by what they lead to, so to-fifo and to-sub fail like fifo and sub.
  const struct {
    std::string path;
    std::string link;  // made at path when not empty
    FileError error;
  } cases[] = {
      {folder / "missing/ranking.txt", "", FileError::NoFolder},
      {folder / "plain/ranking.txt", "", FileError::NoFolder},
      {folder / "sub", "", FileError::NotRegularFile},
      {folder / "fifo", "", FileError::NotRegularFile},
      {folder / "to-fifo", "fifo", FileError::NotRegularFile},
      {folder / "to-sub", "sub", FileError::NotRegularFile},
      {folder / "loop", "loop", FileError::Other},  // a link to itself leads nowhere
  };
  // The links are made before the listing is taken, so one listing serves for comparison in all
  // cases.
  for (const auto& c : cases) {
    if (!c.link.empty()) {
      ASSERT_EQ(symlink(c.link.c_str(), c.path.c_str()), 0);
    }
  }
  const std::vector<std::string> before = Entries(folder.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(platform::ReplaceFileContents(c.path, kBytes), c.error);
    EXPECT_EQ(Entries(folder.path()), before);
    EXPECT_TRUE(Entries(folder / "sub").empty());
    EXPECT_EQ(ReadFile(folder / "plain"), "old");
    // A rename would succeed in replacing a fifo by a regular file, so the type is checked and not
    // just the name.
    EXPECT_EQ(TypeOf(folder / "fifo"), S_IFIFO);
    if (!c.link.empty()) {
      EXPECT_EQ(LinkTarget(c.path), c.link);
    }
  }
}

// A pid that no process has: a child's, once it has been reaped.
pid_t DeadPid() {
  // The child leaves by _exit() so that it runs no exit handlers and flushes no output copied from
  // the parent.
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  // Until it is reaped, an ended child still occupies its pid and would look alive to a check by
  // pid. A signal may interrupt the wait, hence the loop.
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return pid;
}

// For example ranking.txt.1234-0123456789abcdef.tmp: the target's name, the writer's pid and 16
// lower-case hex digits.
std::string TempOf(const std::string& name, pid_t pid, const std::string& hex) {
  return name + "." + std::to_string(pid) + "-" + hex + ".tmp";
}

// A temporary file of a replacement is removed once its writer is gone, at the next save, and
// only then; anything not named like one stays.
TEST(AbandonedReplacements, RemovesOnlyTemporaryFilesWhoseWriterIsGone) {
  const pid_t dead = DeadPid();
  const pid_t alive = getpid();
  // Only the first row meets every condition for removal: this target's name, the exact pattern, a
  // dead pid and no lock. The other rows each break at least one, so a check dropped from the
  // clean-up leaves a file missing here.
  const struct {
    const char* what;
    std::string name;
    bool locked;
    bool removed;
  } cases[] = {
      {"writer gone", TempOf("ranking.txt", dead, "0123456789abcdef"), false, true},
      {"writer at work", TempOf("ranking.txt", alive, "1111111111111111"), true, false},
      {"writer between create and lock", TempOf("ranking.txt", alive, "2222222222222222"), false,
       false},
      {"locked by a pid not seen here", TempOf("ranking.txt", dead, "3333333333333333"), true,
       false},
      {"another file's", TempOf("scores.txt", dead, "0123456789abcdef"), false, false},
      {"not of this naming", "ranking.txt.aB3xYz", false, false},
      {"backup", "ranking.txt.bak", false, false},
      {"suffixed", TempOf("ranking.txt", dead, "0123456789abcdef") + ".keep", false, false},
      {"no pid", "ranking.txt.-0123456789abcdef.tmp", false, false},
      {"upper-case digits", TempOf("ranking.txt", dead, "0123456789ABCDEF"), false, false},
      {"15 digits", TempOf("ranking.txt", dead, "0123456789abcde"), false, false},
  };
  // This link and the folder below carry names that would qualify for removal, with a dead pid;
  // they must stay because they are not regular files.
  const std::string linkName = TempOf("ranking.txt", dead, "00000000000000aa");
  const std::string folderName = TempOf("ranking.txt", dead, "00000000000000bb");

  testfiles::TempFolder folder;
  WriteFile(folder / "ranking.txt", "old");
  ASSERT_EQ(symlink("ranking.txt", (folder / linkName).c_str()), 0);
  ASSERT_EQ(mkdir((folder / folderName).c_str(), 0700), 0);
  std::vector<int> locks;
  std::vector<std::string> expected = {"ranking.txt", linkName, folderName};
  for (const auto& c : cases) {
    WriteFile(folder / c.name, "partial");
    if (!c.removed) expected.push_back(c.name);
    if (c.locked) {
      // As a running save holds it: an open file of its own with the lock taken.
      locks.push_back(open((folder / c.name).c_str(), O_RDWR | O_CLOEXEC));
      // flock() belongs to the open file, not to the process, so a lock taken here also stands
      // against another open of the file in this same process.
      ASSERT_EQ(flock(locks.back(), LOCK_EX | LOCK_NB), 0) << c.what;
    }
  }

  EXPECT_EQ(platform::ReplaceFileContents(folder / "ranking.txt", kBytes), FileError::None);
  // Closing drops the locks, so it must wait until the replacement has run; earlier, the locked
  // file with the dead pid would be fair game.
  for (const int fd : locks) close(fd);

  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries(folder.path()), expected);
  for (const auto& c : cases) {
    if (!c.removed) {
      EXPECT_EQ(ReadFile(folder / c.name), "partial") << c.what;
    }
  }
  EXPECT_EQ(ReadFile(folder / "ranking.txt"), kBytes);
}

// Through a link the temporary files lie beside the target, so they are looked for there.
TEST(AbandonedReplacements, LooksBesideALinksTarget) {
  testfiles::TempFolder folder;
  ASSERT_EQ(mkdir((folder / "data").c_str(), 0700), 0);
  WriteFile(folder / "data/real.txt", "old");
  // The temporary file is named after the target, real.txt, not after the link the caller passes.
  WriteFile(folder / ("data/" + TempOf("real.txt", DeadPid(), "0000000000000001")), "partial");
  ASSERT_EQ(symlink("data/real.txt", (folder / "ranking.txt").c_str()), 0);
  EXPECT_EQ(platform::ReplaceFileContents(folder / "ranking.txt", kBytes), FileError::None);
  EXPECT_EQ(Entries(folder / "data"), std::vector<std::string>{"real.txt"});
  EXPECT_EQ(LinkTarget(folder / "ranking.txt"), "data/real.txt");
}

// The lock that keeps two games' saves apart: whichever way a game reaches the file, it
// waits for the holder; a holder that is killed lets it go at once.
TEST(LockFile, IsWaitedForThroughLinksAndFreedWhenTheHolderIsKilled) {
  using Clock = std::chrono::steady_clock;
  testfiles::TempFolder folder;
  ASSERT_EQ(mkdir((folder / "data").c_str(), 0700), 0);
  // data/ranking.txt is never created, so the lock must work for a target that does not exist yet.
  ASSERT_EQ(symlink("data/ranking.txt", (folder / "ranking.txt").c_str()), 0);
  {
    platform::FileLock held;
    ASSERT_EQ(platform::LockFile(folder / "ranking.txt", held), FileError::None);
    // The thread uses held by reference and must be joined before the block ends.
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      held.Release();
    });
    const auto from = Clock::now();
    platform::FileLock second;
    // EXPECT and not ASSERT until the join: returning with the thread unjoined would end the whole
    // test program.
    EXPECT_EQ(platform::LockFile(folder / "data/ranking.txt", second), FileError::None);
    // The thread starts before the clock is read, so the measured wait can fall short of 300 ms: a
    // 20 ms head start leaves 280. The limit of 250 allows for that.
    EXPECT_GE(Clock::now() - from, std::chrono::milliseconds(250)) << "nobody waited";
    EXPECT_TRUE(second.Held());
    release.join();
  }

  // The child reports through this pipe once it has tried for the lock, so the parent does not
  // kill it too soon.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  std::fflush(nullptr);
  const pid_t holder = fork();
  if (holder == 0) {
    platform::FileLock lock;
    // 1 if the lock was taken, 0 if not.
    const char byte = platform::LockFile(folder / "ranking.txt", lock) == FileError::None;
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    // Keeps the lock until the kill; pause() returns after a handled signal, hence the loop.
    for (;;) pause();
  }
  // With the parent's own write end open, read() would wait forever if the child died before
  // writing. Closed, it returns 0, and byte stays 0.
  close(ready[1]);
  char byte = 0;
  EXPECT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  EXPECT_EQ(byte, 1) << "the holder took no lock";
  // SIGKILL lets no destructor run, so only the system's closing of the child's files can free the
  // lock.
  kill(holder, SIGKILL);
  int status = 0;
  // Waiting for the child's end first means the time measured below is that of taking the lock,
  // not of the child dying.
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  const auto from = Clock::now();
  platform::FileLock after;
  EXPECT_EQ(platform::LockFile(folder / "data/ranking.txt", after), FileError::None);
  EXPECT_LT(Clock::now() - from, std::chrono::seconds(2))
      << "the killed holder's lock was waited for";
  EXPECT_TRUE(Entries(folder / "data").empty()) << "the lock leaves no file";
}

}  // namespace
