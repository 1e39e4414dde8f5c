#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/Files.h"
#include "tests/ranking/TestFiles.h"

namespace {

using namespace std::string_literals;
using testfiles::Entries;
using testfiles::ModeOf;
using testfiles::ReadFile;
using testfiles::WriteFile;

const std::string kBytes = "new\r\n\0\xFF\x81\x5C end"s;

// Sets the umask for one scope.
class Umask {
 public:
  explicit Umask(mode_t mask) : old_(umask(mask)) {}
  ~Umask() { umask(old_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t old_;
};

TEST(ReplaceFileContents, NewFileGetsTheModeAPlainCreateWouldGive) {
  const struct { mode_t mask, mode; } cases[] = {{022, 0644}, {027, 0640}, {077, 0600}, {0, 0666}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    testfiles::TempFolder folder;
    const std::string path = folder / "ranking.txt";
    {
      Umask mask(c.mask);
      ASSERT_TRUE(platform::ReplaceFileContents(path, kBytes));
    }
    EXPECT_EQ(ReadFile(path), kBytes);
    EXPECT_EQ(ModeOf(path), c.mode);
    EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"ranking.txt"});
  }
}

TEST(ReplaceFileContents, ReplacementKeepsTheOldModeAndDropsTheOldBytes) {
  for (mode_t mode : {0640, 0604, 0666, 0200}) {
    SCOPED_TRACE(mode);
    testfiles::TempFolder folder;
    const std::string path = folder / "ranking.txt";
    WriteFile(path, std::string(4096, 'o'));  // longer than the new content
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    {
      Umask mask(077);  // must not matter when a file is there
      ASSERT_TRUE(platform::ReplaceFileContents(path, kBytes));
    }
    EXPECT_EQ(ModeOf(path), mode);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(ReadFile(path), kBytes);
    EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"ranking.txt"});
  }
}

// Even root, who could write them, leaves files without any write bit alone.
TEST(ReplaceFileContents, RefusesAFileWithoutAnyWriteBit) {
  for (mode_t mode : {0444, 0400, 0555, 0000}) {
    SCOPED_TRACE(mode);
    testfiles::TempFolder folder;
    const std::string path = folder / "ranking.txt";
    WriteFile(path, "old");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    EXPECT_FALSE(platform::ReplaceFileContents(path, kBytes));
    EXPECT_EQ(ModeOf(path), mode);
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
    if (access(folder.path().c_str(), W_OK) != 0)
      return std::string("precondition: folder not writable");
    if (access(path.c_str(), W_OK) == 0) return std::string("precondition: file writable");
    return std::string(platform::ReplaceFileContents(path, kBytes) ? "replaced" : "refused");
  });
  ASSERT_TRUE(testfiles::ExitedCleanly(child));
  EXPECT_EQ(child.output, "refused");
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"ranking.txt"});
}

TEST(ReplaceFileContents, FailsWhereNoFileCanBe) {
  testfiles::TempFolder folder;
  ASSERT_EQ(mkdir((folder / "sub").c_str(), 0700), 0);
  WriteFile(folder / "plain", "old");
  ASSERT_EQ(symlink("loop", (folder / "loop").c_str()), 0);  // a link to itself cannot be read
  const std::vector<std::string> before = Entries(folder.path());
  for (const std::string& path : {folder / "missing/ranking.txt", folder / "sub",
                                  folder / "plain/ranking.txt", folder / "loop"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(platform::ReplaceFileContents(path, kBytes));
    EXPECT_EQ(Entries(folder.path()), before);
    EXPECT_TRUE(Entries(folder / "sub").empty());
    EXPECT_EQ(ReadFile(folder / "plain"), "old");
    char target[8] = {};
    EXPECT_EQ(readlink((folder / "loop").c_str(), target, sizeof target - 1), 4);
  }
}

}  // namespace
