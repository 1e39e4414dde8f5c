// The Win32 back end's files, on real files in a folder of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Probe.h"
#include "ranking/RankingStore.h"
#include "tests/ranking/RankingStoreAccess.h"
#include "tests/win32/Support.h"
// After <windows.h>.
#include <aclapi.h>
#include <sddl.h>

namespace platform {
// GoogleTest finds this by argument-dependent lookup, so it must stand in the enum's own
// namespace. Failed assertions then print a name such as NoFolder instead of a bare value.
void PrintTo(FileError error, std::ostream* out) {
  // Indexed by the enumerator's value with no range check: the names must keep the order of
  // FileError, and a new enumerator needs its name here.
  static const char* const names[] = {
      "None",           "NoSpace", "NoPermission", "ReadOnlyFileSystem", "NoFolder", "SizeLimit",
      "NotRegularFile", "Busy",    "Other"};
  *out << names[static_cast<int>(error)];
}
}  // namespace platform

namespace {

using platform::FileError;
using namespace std::string_literals;
using win32test::Entries;
using win32test::ReadFile;
using win32test::TempFolder;
using win32test::WriteFile;

// The s suffix takes the length from the literal, so all 13 bytes count. Built from a plain char
// pointer, the string would end at the zero byte after the first five. The line break and the
// bytes above 0x7F would show any translation of text on the way to the disk.
const std::string kBytes = "new\r\n\0\xFF\x81\x5C end"s;

// Names with characters outside any ANSI code page, as a player's folder may have them.
const std::wstring kFolders[] = {L"plain", L"\u30BD\u8868 \u00E9"};

TEST(ReplaceFileContents, WritesANewFileAndReplacesAnOldOneWithNothingLeftBeside) {
  for (const std::wstring& name : kFolders) {
    SCOPED_TRACE(win32test::Utf8(name));
    TempFolder folder;
    ASSERT_TRUE(CreateDirectoryW((folder / name).c_str(), nullptr));
    // The same file under two names: the wide one for the direct Windows calls, the narrow one for
    // the platform layer under test.
    const std::wstring file = folder / name + L"\\ranking.txt";
    const std::string path = folder.Layer(name + L"\\ranking.txt");

    ASSERT_EQ(platform::ReplaceFileContents(path, kBytes), FileError::None);
    EXPECT_EQ(ReadFile(file), kBytes);
    // The second content has 5 bytes, so writing over the old file without cutting it would leave
    // 4091 bytes of 'o' behind it.
    WriteFile(file, std::string(4096, 'o'));  // longer than the new content
    ASSERT_EQ(platform::ReplaceFileContents(path, "short"), FileError::None);
    EXPECT_EQ(ReadFile(file), "short");
    EXPECT_EQ(Entries(folder / name), std::vector<std::string>{"ranking.txt"});
  }
}

// The file's own access list as text, or why there is none.
std::wstring AccessList(const std::wstring& file) {
  // The list is returned as text so that two of them can be compared with == and read in a failure
  // message.
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, nullptr, nullptr, &sd) != ERROR_SUCCESS)
    return L"(unreadable)";
  LPWSTR text = nullptr;
  std::wstring out = L"(not convertible)";
  // Only the access list is asked for here, as above, so owner and group play no part in the
  // comparison.
  if (ConvertSecurityDescriptorToStringSecurityDescriptorW(
          sd, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
    // Copied before the buffer is freed. Both the text and the descriptor are allocated by the
    // system and must go back through LocalFree.
    out = text;
    LocalFree(text);
  }
  LocalFree(sd);
  return out;
}

// What the player set on the old file beyond its bytes stays: its attributes and who may
// read or write it.
TEST(ReplaceFileContents, TheReplacementKeepsTheOldFilesAttributesAndAccessList) {
  TempFolder folder;
  const std::wstring file = folder / L"ranking.txt";
  WriteFile(file, "old");
  // Everyone may read and write, and nothing comes from the folder.
  PSECURITY_DESCRIPTOR sd = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FRFW;;;WD)",
                                                                   SDDL_REVISION_1, &sd, nullptr));
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  // dacl points into sd and is no copy, so sd may be freed only after the list has been set on the
  // file.
  ASSERT_TRUE(GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted));
  // The call receives the bare list, without the descriptor's protected flag.
  // PROTECTED_DACL_SECURITY_INFORMATION says it again; otherwise the folder's inheritable entries
  // would be merged in.
  ASSERT_EQ(SetNamedSecurityInfoW(const_cast<LPWSTR>(file.c_str()), SE_FILE_OBJECT,
                                  DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                  nullptr, nullptr, dacl, nullptr),
            static_cast<DWORD>(ERROR_SUCCESS));
  LocalFree(sd);
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN));
  // Read back from the file rather than taken from the string above, because Windows may spell the
  // same rights differently.
  const std::wstring before = AccessList(file);
  // Without this check, two failed reads would return the same "(unreadable)" text and the
  // comparison below would pass.
  ASSERT_NE(before.find(L"WD"), std::wstring::npos) << win32test::Utf8(before);

  ASSERT_EQ(platform::ReplaceFileContents(folder.Layer(L"ranking.txt"), kBytes), FileError::None);
  EXPECT_EQ(ReadFile(file), kBytes);
  EXPECT_TRUE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(win32test::Utf8(AccessList(file)), win32test::Utf8(before));
  EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"ranking.txt"});
}

TEST(ReplaceFileContents, RefusesAReadOnlyFileAndKeepsIt) {
  TempFolder folder;
  const std::wstring file = folder / L"ranking.txt";
  WriteFile(file, "old");
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  // If the attribute had not taken effect, the refusal expected next would have no cause.
  ASSERT_TRUE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(platform::ReplaceFileContents(folder.Layer(L"ranking.txt"), kBytes),
            FileError::NoPermission);
  EXPECT_TRUE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY);
  // The save must neither clear the attribute to get its way nor touch the bytes.
  EXPECT_EQ(ReadFile(file), "old");
  EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"ranking.txt"});
}

// Each failure says why, and leaves everything as it was.
TEST(ReplaceFileContents, FailsWithItsReasonWhereNoFileCanBe) {
  TempFolder folder;
  ASSERT_TRUE(CreateDirectoryW((folder / L"sub").c_str(), nullptr));
  WriteFile(folder / L"plain", "old");
  // Taken after the setup. Comparing with it after each case shows a leftover temporary file as
  // well as a folder made on the way, such as "missing".
  const std::vector<std::string> before = Entries(folder.path());
  const struct {
    const wchar_t* name;
    FileError error;
  } cases[] = {
      {L"missing\\ranking.txt", FileError::NoFolder},
      {L"sub", FileError::NotRegularFile},
      {L"plain\\ranking.txt", FileError::NoFolder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(win32test::Utf8(c.name));
    // A plain file in the place of a folder counts as NoFolder, just like a folder that does not
    // exist.
    EXPECT_EQ(platform::ReplaceFileContents(folder.Layer(c.name), kBytes), c.error);
    EXPECT_EQ(Entries(folder.path()), before);
    EXPECT_TRUE(Entries(folder / L"sub").empty());
    EXPECT_EQ(ReadFile(folder / L"plain"), "old");
  }
}

// The pid of a process that has come and gone.
DWORD PidOfAnEndedProcess() {
  // Runs this same test program. With --gtest_list_tests it prints the test names and ends without
  // running a test, so it cannot start itself over and over. Returns 0 if the process cannot be
  // started.
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  // CreateProcessW may write into its command line, so it gets the buffer of a modifiable string
  // and not a literal.
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_list_tests";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &process))
    return 0;
  WaitForSingleObject(process.hProcess, 30000);
  CloseHandle(process.hThread);
  // An open handle would keep the process object, and with it the pid, known to the system after
  // the exit. Closing it is part of making the process gone; the number returned below stays
  // usable.
  CloseHandle(process.hProcess);
  return process.dwProcessId;
}

// Builds a name in the pattern of a save's temporary file: target name, writer's pid, 16
// hexadecimal digits. For pid 1234 it is ranking.txt.1234-0123456789abcdef.tmp.
std::wstring TempOf(const std::wstring& name, DWORD pid) {
  return name + L"." + std::to_wstring(pid) + L"-0123456789abcdef.tmp";
}

// What a save killed part-way leaves is removed at the next save; what a live save or
// somebody else holds stays, and so does everything that is not such a file.
TEST(AbandonedReplacements, RemovesOnlyTheTemporaryFilesOfEndedWriters) {
  TempFolder folder;
  const DWORD ended = PidOfAnEndedProcess();
  ASSERT_NE(ended, 0u);
  ASSERT_NE(ended, GetCurrentProcessId());
  WriteFile(folder / L"ranking.txt", "old");
  const std::wstring gone = TempOf(L"ranking.txt", ended);
  // Other digits than in gone, since the two names would otherwise be one file where the file
  // system ignores case.
  const std::wstring upper = L"RANKING.TXT." + std::to_wstring(ended) + L"-00000000000000aa.TMP";
  // The pid of this test, which is running, so the file counts as a live writer's.
  const std::wstring live = TempOf(L"ranking.txt", GetCurrentProcessId());
  const std::wstring held = L"ranking.txt." + std::to_wstring(ended) + L"-00000000000000ff.tmp";
  const std::wstring other = TempOf(L"other.txt", ended);
  // Four digits instead of 16, so the name does not fit the pattern although the writer has ended.
  const std::wstring badDigits = L"ranking.txt." + std::to_wstring(ended) + L"-0123.tmp";
  // Fits the pattern in full, with an ended writer, but is made as a folder below and must stay
  // for that reason.
  const std::wstring folderLikeOne =
      L"ranking.txt." + std::to_wstring(ended) + L"-fedcba9876543210.tmp";
  for (const std::wstring& name : {gone, live, held, other, badDigits})
    WriteFile(folder / name, "part");
  // Named in other case, as another program may have spelt the file.
  WriteFile(folder / upper, "part");
  ASSERT_TRUE(CreateDirectoryW((folder / folderLikeOne).c_str(), nullptr));
  // Sharing is granted for reading but not for deleting, so the file cannot be deleted while this
  // handle is open. It must stay open until the first save is done.
  HANDLE open = CreateFileW((folder / held).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);

  ASSERT_EQ(platform::ReplaceFileContents(folder.Layer(L"ranking.txt"), "first"), FileError::None);
  CloseHandle(open);

  std::vector<std::string> kept;
  // gone and upper are left out: these two are what the save must have removed.
  for (const std::wstring& name : {live, held, other, badDigits, folderLikeOne})
    kept.push_back(win32test::Utf8(name));
  kept.push_back("ranking.txt");
  // The listing is compared element by element, so the order has to match too.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Entries(folder.path()), kept);
  EXPECT_EQ(ReadFile(folder / L"ranking.txt"), "first");

  // The next save clears away the one no longer held too, and leaves nothing of its own.
  ASSERT_EQ(platform::ReplaceFileContents(folder.Layer(L"ranking.txt"), kBytes), FileError::None);
  EXPECT_EQ(ReadFile(folder / L"ranking.txt"), kBytes);
  // The handle was closed after the first save, so nothing protects this file any more. The live,
  // other, badDigits and folder entries must survive the second save as well.
  kept.erase(std::find(kept.begin(), kept.end(), win32test::Utf8(held)));
  EXPECT_EQ(Entries(folder.path()), kept);
}

// A save killed at any moment leaves the old bytes or the new ones, never a mix; what it
// leaves beside them is gone after the next save.
TEST(ReplaceFileContents, AKilledSaveLeavesOldOrNewBytesAndNothingAfterTheNextSave) {
  TempFolder folder;
  const std::wstring file = folder / L"ranking.txt";
  // Different letters and lengths: a mix shows in the content, a cut file in its size.
  const std::string a(3000, 'a'), b(5000, 'b');
  WriteFile(file, a);
  const std::wstring writer = win32test::Wide(QUELLMAR_SAVE_LOOP);
  // The pid in the name keeps two test runs at the same time from signalling each other.
  const std::wstring event = L"quellmar-save-loop-" + std::to_wstring(GetCurrentProcessId());
  // A manual-reset event, so it stays set once signalled and has to be reset by hand in each
  // round.
  HANDLE started = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
  ASSERT_NE(started, nullptr);
  // The two contents need no quotes, having no spaces. Together they take 8000 characters, well
  // below the 32767 that CreateProcessW accepts for a command line.
  std::wstring command = L"\"" + writer + L"\" \"" + win32test::Wide(folder.Layer(L"ranking.txt")) +
                         L"\" " + win32test::Wide(a) + L" " + win32test::Wide(b) + L" " + event;
  unsigned seed = GetTickCount();
  int kills = 0;
  // Stops at the first failure, which leaves the folder as the failing round left it for the
  // checks after the loop.
  for (int i = 0; i < 40 && !HasFailure(); ++i) {
    // Must come before the start: a signal left from the previous round would end the wait at
    // once, before the new writer is saving.
    ResetEvent(started);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(writer.c_str(), command.data(), nullptr, nullptr, FALSE,
                               CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process));
    // Once it is saving, a while of up to 31 ms: the kill falls inside one of its saves.
    const bool saving = WaitForSingleObject(started, 10000) == WAIT_OBJECT_0;
    // A linear congruential step; unsigned overflow simply wraps. The delay comes from bits 16 to
    // 20, as the lowest bits of such a sequence repeat quickly. From seed 1 the next value is
    // 1103527590, which shifted by 16 is 16838, and & 31 leaves 6 ms.
    seed = seed * 1103515245 + 12345;
    Sleep(seed >> 16 & 31);
    DWORD code = 0;
    // Only a writer still running counts as killed. One that ended by itself is not counted, and
    // the total of 40 after the loop then fails.
    if (saving && GetExitCodeProcess(process.hProcess, &code) && code == STILL_ACTIVE) {
      TerminateProcess(process.hProcess, 9);
      ++kills;
    }
    // TerminateProcess returns before the process is gone. Reading the file or starting the next
    // writer earlier could meet handles that are still open.
    WaitForSingleObject(process.hProcess, 10000);
    // Read again for the message below, since the value from before the kill was only
    // STILL_ACTIVE.
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_TRUE(saving) << "the writer did not save (exit code " << code << ")";
    const std::string now = ReadFile(file);
    std::string beside;
    // Leftovers are allowed at this point, so the names only go into the failure message.
    for (const std::string& name : Entries(folder.path())) beside += " " + name;
    EXPECT_TRUE(now == a || now == b)
        << "after kill " << i << ": " << now.size() << " bytes; in the folder:" << beside;
  }
  CloseHandle(started);
  EXPECT_EQ(kills, 40) << "the writer ended by itself";
  // The killed writers have all ended by now, so this save from a live process must clear away
  // whatever they left.
  EXPECT_EQ(platform::ReplaceFileContents(folder.Layer(L"ranking.txt"), a), FileError::None);
  EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"ranking.txt"});
}

// The player learns why the save failed: the message names the file, as Windows shows paths,
// and the reason.
TEST(SaveRanking, TheFailureMessageSaysWhyTheFileCouldNotBeWritten) {
  TempFolder folder;
  WriteFile(folder / L"locked.txt", "old");
  ASSERT_TRUE(SetFileAttributesW((folder / L"locked.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  // The ranking's usual name is taken by a folder here, which gives the case of a target that is
  // no regular file.
  ASSERT_TRUE(CreateDirectoryW((folder / L"ranking.txt").c_str(), nullptr));
  const struct {
    const wchar_t* name;
    const char* reason;
  } cases[] = {
      {L"locked.txt", "書き込む権限がありません。"},
      {L"missing\\ranking.txt", "フォルダーが見つかりません。"},
      {L"ranking.txt", "通常のファイルではありません。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    RankingStore store;
    // Set directly, so that the store does not choose a folder by itself and each case fails for
    // its own reason.
    Inside(store).rankingPath = CString(folder.Layer(c.name));
    platform::Probe probe;
    Inside(store).SaveRanking();
    std::string shown = folder.Layer(c.name);
    // The message shows backslashes where the layer's path has slashes: C:/x/locked.txt is
    // expected as C:\x\locked.txt.
    std::replace(shown.begin(), shown.end(), '/', '\\');
    // Comparing the whole list also proves that one failed save brings up one box and nothing
    // else.
    EXPECT_EQ(probe.events,
              std::vector<platform::Event>{platform::MessageBoxEvent(
                  CString::Text("ランキングファイルが書き込めません:") +
                      CString::DisplayPath(shown) + CString("\n") + CString::Text(c.reason),
                  MB_OK)});
  }
  EXPECT_EQ(ReadFile(folder / L"locked.txt"), "old");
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
      {L"ranking.txt", kBytes.size(), State::Read, kBytes},  // exactly the limit
      {L"ranking.txt", 3, State::Failed, "new"},  // longer: read up to the limit, not whole
      {L"absent.txt", 1 << 20, State::Missing, ""},
      {L"absent\\ranking.txt", 1 << 20, State::Missing, ""},
      {L"sub", 1 << 20, State::Failed, ""},  // a folder is no file to read
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(win32test::Utf8(c.name));
    const platform::FileContents file = platform::ReadFileContents(folder.Layer(c.name), c.limit);
    // A missing folder on the way is Missing here, the same as a missing file, whereas
    // ReplaceFileContents reports NoFolder for it. With the limit of 3 the state is Failed, yet
    // bytes still holds the first three of the 13.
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
  // 16 is the length of "/win32_tests.exe". On a shorter path the subtraction below would wrap
  // around and substr would throw, so the test stops here instead.
  ASSERT_GT(path.size(), 16u);
  EXPECT_EQ(path.substr(path.size() - 16), "/win32_tests.exe");
}

// An environment variable set for one scope (nullptr: cleared), then put back.
class ScopedVariable {
 public:
  // Keeps the pointer to the name and not a copy, so the name must outlive the object; a string
  // literal does.
  ScopedVariable(const wchar_t* name, const wchar_t* value) : name_(name) {
    wchar_t old[4096];
    const DWORD n = GetEnvironmentVariableW(name, old, 4096);
    if (n > 0 && n < 4096) old_ = std::wstring(old, n);
    // The length is 0 both for a variable that is not set and for one set to nothing;
    // ERROR_ENVVAR_NOT_FOUND marks the first. This must be settled before the new value is set.
    had_ = n > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
    SetEnvironmentVariableW(name, value);
  }
  // A null value deletes the variable, so one that was not there before is gone again rather than
  // left empty.
  ~ScopedVariable() { SetEnvironmentVariableW(name_, had_ ? old_.c_str() : nullptr); }
  // A copy would put the old value back a second time, perhaps in the middle of another scope.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const wchar_t* name_;
  std::wstring old_;
  bool had_ = false;
};

// Only an absolute %LOCALAPPDATA% names the player's folder.
TEST(UserDataFolder, IsQuellmarInAnAbsoluteLocalAppData) {
  const struct {
    const wchar_t* value;
    std::string folder;
  } cases[] = {
      {L"C:\\users\\player\\AppData\\Local", "C:/users/player/AppData/Local/Quellmar"},
      {L"D:\\Local\\", "D:/Local/Quellmar"},
      {L"\\\\server\\share\\local", "//server/share/local/Quellmar"},
      {L"relative\\local", ""},
      {L"", ""},
      {nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? win32test::Utf8(c.value) : "unset");
    const ScopedVariable local(L"LOCALAPPDATA", c.value);
    EXPECT_EQ(platform::UserDataFolder(), c.folder);
  }
}

// Folders made when first needed, and the question whether one takes a new file, which
// leaves nothing behind.
TEST(MakeFolders, MakesTheMissingFoldersAndTellsWhereANewFileCanGo) {
  TempFolder folder;
  WriteFile(folder / L"file", "x");
  // Three levels, none of which exists yet, one of them with a name outside ASCII.
  const std::string made = folder.Layer(L"a\\\u30BD\\Quellmar");
  EXPECT_FALSE(platform::FolderTakesNewFiles(made));
  EXPECT_EQ(platform::MakeFolders(made), FileError::None);
  EXPECT_EQ(platform::MakeFolders(made), FileError::None);  // already there
  EXPECT_TRUE(platform::FolderTakesNewFiles(made));
  // The question just asked must not have left its trial file in the folder.
  EXPECT_TRUE(Entries(folder / L"a\\\u30BD\\Quellmar").empty());
  EXPECT_FALSE(platform::FolderTakesNewFiles(folder.Layer(L"file")));
  EXPECT_EQ(platform::MakeFolders(folder.Layer(L"file\\sub")), FileError::NoFolder);
  // The failed call left no folder of its own at the top.
  EXPECT_EQ(Entries(folder.path()), (std::vector<std::string>{"a", "file"}));
}

// Where the game's folder takes no new file, the entry goes to the player's own folder, made
// for it; where it does, beside the game.
TEST(EnterScore, KeepsTheEntryBesideTheGameOrInLocalAppData) {
  for (const bool besideWritable : {true, false}) {
    SCOPED_TRACE(besideWritable ? "game's folder writable" : "game's folder gone");
    TempFolder folder;
    // Points into the test's folder, so the real player's data is not touched, and must be set
    // before the store looks for its file. The folder "local" is not made here: that is left to
    // the code under test.
    const ScopedVariable local(L"LOCALAPPDATA", (folder / L"local").c_str());
    if (besideWritable) {
      ASSERT_TRUE(CreateDirectoryW((folder / L"game").c_str(), nullptr));
    }
    RankingStore store;
    // No such program exists. The path serves to name the folder beside which the ranking is
    // looked for.
    store.FindRankingFile(CString(folder.Layer(L"game\\Quellmar.exe")));
    const std::wstring kept =
        besideWritable ? folder / L"game\\ranking.txt" : folder / L"local\\Quellmar\\ranking.txt";
    EXPECT_EQ(
        Inside(store).rankingPath.bytes(),
        folder.Layer(besideWritable ? L"game\\ranking.txt" : L"local\\Quellmar\\ranking.txt"));
    store.LoadRanking();
    platform::Probe probe;
    EXPECT_EQ(store.EnterScore(2, 77, "W"), RankingStore::Entry::Entered);
    // Falling back to the player's folder happens without a message.
    EXPECT_TRUE(probe.events.empty());
    // A file that did not exist before gets the headings of all three levels. The entry (2, 77,
    // "W") stands under Level 2 as rank, points and name, separated by tabs.
    EXPECT_EQ(ReadFile(kept), "Level 1\r\nLevel 2\r\n1\t77\tW\r\nLevel 3\r\n");
  }
}

// Thread body that gives up the lock from a thread other than the one that took it. The pause lets
// the second taker begin its wait first.
DWORD WINAPI ReleaseLater(void* held) {
  Sleep(300);
  static_cast<platform::FileLock*>(held)->Release();
  return 0;
}

// The lock of a file: a second taker waits until it is released, and a holder that is
// killed lets it go.
TEST(LockFile, WaitsForTheHolderAndIsFreedWhenTheHolderIsKilled) {
  TempFolder folder;
  const std::string file = folder.Layer(L"ranking.txt");
  {
    // Both locks live in this block and must be gone at its end, since the helper process below
    // needs the lock on the same file.
    platform::FileLock first;
    ASSERT_EQ(platform::LockFile(file, first), FileError::None);
    HANDLE thread = CreateThread(nullptr, 0, ReleaseLater, &first, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    const ULONGLONG from = GetTickCount64();
    platform::FileLock second;
    EXPECT_EQ(platform::LockFile(file, second), FileError::None);
    // The thread sleeps 300 ms but may have begun before the clock was read, and the tick count
    // moves in coarse steps. 250 leaves room for both.
    EXPECT_GE(GetTickCount64() - from, 250u) << "the second taker did not wait";
    EXPECT_TRUE(second.Held());
    // The thread uses a pointer to first, so it has to end before first goes out of scope.
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
  }

  const std::wstring holder = win32test::Wide(QUELLMAR_SAVE_LOOP);
  const std::wstring event = L"quellmar-lock-" + std::to_wstring(GetCurrentProcessId());
  HANDLE held = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
  ASSERT_NE(held, nullptr);
  // The word "lock" comes first where the save loop gets a file path; the helper then holds the
  // lock and signals the event.
  std::wstring command = L"\"" + holder + L"\" lock \"" + win32test::Wide(file) + L"\" " + event;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(holder.c_str(), command.data(), nullptr, nullptr, FALSE,
                             CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process));
  // The kill must wait for this signal, or the helper might die before it held anything.
  EXPECT_EQ(WaitForSingleObject(held, 10000), WAIT_OBJECT_0) << "the holder took no lock";
  TerminateProcess(process.hProcess, 9);
  WaitForSingleObject(process.hProcess, 10000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(held);
  // Started only once the process has ended, so the time measured is that of taking the lock and
  // not of the killing.
  const ULONGLONG from = GetTickCount64();
  platform::FileLock after;
  EXPECT_EQ(platform::LockFile(file, after), FileError::None);
  EXPECT_LT(GetTickCount64() - from, 2000u) << "the killed holder's lock was waited for";
}

}  // namespace
