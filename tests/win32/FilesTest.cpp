// The Win32 back end's files, on real files in a folder of the test's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Files.h"
#include "tests/win32/Support.h"

namespace {

using namespace std::string_literals;
using win32test::Entries;
using win32test::ReadFile;
using win32test::TempFolder;
using win32test::WriteFile;

const std::string kBytes = "new\r\n\0\xFF\x81\x5C end"s;

// Names with characters outside any ANSI code page, as a player's folder may have them.
const std::wstring kFolders[] = {L"plain", L"\u30BD\u8868 \u00E9"};

TEST(ReplaceFileContents, WritesANewFileAndReplacesAnOldOneWithNothingLeftBeside) {
  for (const std::wstring& name : kFolders) {
    SCOPED_TRACE(win32test::Utf8(name));
    TempFolder folder;
    ASSERT_TRUE(CreateDirectoryW((folder / name).c_str(), nullptr));
    const std::wstring file = folder / name + L"\\ranking.txt";
    const std::string path = folder.Layer(name + L"\\ranking.txt");

    ASSERT_TRUE(platform::ReplaceFileContents(path, kBytes));
    EXPECT_EQ(ReadFile(file), kBytes);
    WriteFile(file, std::string(4096, 'o'));  // longer than the new content
    ASSERT_TRUE(platform::ReplaceFileContents(path, "short"));
    EXPECT_EQ(ReadFile(file), "short");
    EXPECT_EQ(Entries(folder / name), std::vector<std::string>{"ranking.txt"});
  }
}

TEST(ReplaceFileContents, RefusesAReadOnlyFileAndKeepsIt) {
  TempFolder folder;
  const std::wstring file = folder / L"ranking.txt";
  WriteFile(file, "old");
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(platform::ReplaceFileContents(folder.Layer(L"ranking.txt"), kBytes));
  EXPECT_TRUE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(ReadFile(file), "old");
  EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"ranking.txt"});
}

TEST(ReplaceFileContents, FailsWhereNoFileCanBe) {
  TempFolder folder;
  ASSERT_TRUE(CreateDirectoryW((folder / L"sub").c_str(), nullptr));
  WriteFile(folder / L"plain", "old");
  const std::vector<std::string> before = Entries(folder.path());
  for (const wchar_t* name : {L"missing\\ranking.txt", L"sub", L"plain\\ranking.txt"}) {
    SCOPED_TRACE(win32test::Utf8(name));
    EXPECT_FALSE(platform::ReplaceFileContents(folder.Layer(name), kBytes));
    EXPECT_EQ(Entries(folder.path()), before);
    EXPECT_TRUE(Entries(folder / L"sub").empty());
    EXPECT_EQ(ReadFile(folder / L"plain"), "old");
  }
}

TEST(ReadFileContents, TellsAMissingFileFromOneThatCannotBeRead) {
  TempFolder folder;
  WriteFile(folder / L"ranking.txt", kBytes);
  ASSERT_TRUE(CreateDirectoryW((folder / L"sub").c_str(), nullptr));
  using State = platform::FileContents::State;
  const struct {
    const wchar_t* name;
    std::size_t limit;
    State state;
    std::string bytes;
  } cases[] = {
      {L"ranking.txt", 1 << 20, State::Read, kBytes},
      {L"ranking.txt", 3, State::Read, "new"},  // read only up to the limit
      {L"absent.txt", 1 << 20, State::Missing, ""},
      {L"absent\\ranking.txt", 1 << 20, State::Missing, ""},
      {L"sub", 1 << 20, State::Failed, ""},  // a folder is no file to read
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(win32test::Utf8(c.name));
    const platform::FileContents file = platform::ReadFileContents(folder.Layer(c.name), c.limit);
    EXPECT_EQ(file.state, c.state);
    EXPECT_EQ(file.bytes, c.bytes);
  }
}

TEST(ExecutablePath, IsThisProgramWithSlashesBetweenFolders) {
  wchar_t own[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, own, MAX_PATH);
  std::wstring expected(own, n);
  std::replace(expected.begin(), expected.end(), L'\\', L'/');
  const std::string path = platform::ExecutablePath();
  EXPECT_EQ(win32test::Wide(path), expected);
  EXPECT_EQ(path.find('\\'), std::string::npos);
  ASSERT_GT(path.size(), 16u);
  EXPECT_EQ(path.substr(path.size() - 16), "/win32_tests.exe");
}

}  // namespace
