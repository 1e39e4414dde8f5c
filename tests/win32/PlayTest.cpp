// The built Quellmar.exe, played from outside as a player would: started from a folder of its
// own, its board read off the screen in its exact colours, real mouse clicks whose outcome
// the game's own rules predict, a board played to the end, a name typed into the entry and
// read back from ranking.txt, the tones recorded from the sound output, and Esc to leave;
// at 96 dpi and on screens scaled to 144 and 192 dpi, where the game keeps its board and
// each logical pixel x lies at device pixel round(x * dpi / 96).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/GameDlg.h"
#include "platform/Probe.h"
#include "ranking/RankingFile.h"
#include "tests/game/GameDlgAccess.h"
#include "tests/win32/Recorder.h"
#include "tests/win32/Support.h"

namespace {

using platform::Event;
using win32test::Capture;
using win32test::Shot;

constexpr int kCell = 25;  // level 1
// The main dialog's client area and the level-1 board in logical pixels.
constexpr int kClientWidth = 560, kClientHeight = 396;
constexpr int kOriginX = 26, kOriginY = 342, kColumns = 20, kRows = 12;
constexpr int kFill[4][3] = {{255, 150, 150}, {100, 255, 255}, {255, 255, 100}, {100, 255, 100}};

COLORREF Fill(int v) { return RGB(kFill[v][0], kFill[v][1], kFill[v][2]); }
COLORREF Outline(int v) { return RGB(kFill[v][0] - 10, kFill[v][1] - 10, kFill[v][2] - 10); }

// The executable as this program can start it: a path of the build machine seen through
// Wine's drive Z: when it is a Unix path.
std::wstring GamePath() {
  std::wstring path = win32test::Wide(QUELLMAR_EXE);
  if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
  for (wchar_t& c : path) c = c == L'/' ? L'\\' : c;
  return path;
}

struct FindWindowOf {
  DWORD pid;
  const wchar_t* title;
  HWND found = nullptr;
};

BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM data) {
  auto* f = reinterpret_cast<FindWindowOf*>(data);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  wchar_t title[32] = {};
  GetWindowTextW(hwnd, title, 32);
  if (pid == f->pid && IsWindowVisible(hwnd) && std::wstring(title) == f->title) f->found = hwnd;
  return TRUE;
}

// Keys as the keyboard sends them to the window with the focus: a virtual key, or a character
// of any script as an input method hands it over.
void PressKey(WORD key) {
  INPUT press[2] = {};
  press[0].type = press[1].type = INPUT_KEYBOARD;
  press[0].ki.wVk = press[1].ki.wVk = key;
  press[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, press, sizeof press[0]);
}

void TypeText(const std::wstring& text) {
  for (wchar_t c : text) {
    INPUT press[2] = {};
    press[0].type = press[1].type = INPUT_KEYBOARD;
    press[0].ki.wScan = press[1].ki.wScan = c;
    press[0].ki.dwFlags = KEYEVENTF_UNICODE;
    press[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
    SendInput(2, press, sizeof press[0]);
  }
}

// The screen's dpi for the game. Wine reads LogPixels from the user's desktop settings, else
// from the hardware profile's fonts.
struct DpiCase {
  int dpi;
  bool desktop;  // set in the user's settings; else there is none and the profile has it
  friend void PrintTo(const DpiCase& c, std::ostream* os) { *os << c.dpi << " dpi"; }
};

// One DWORD value of the registry, set or removed for the programs started after it and put
// back as it was.
class RegistryDword {
 public:
  RegistryDword(HKEY root, const wchar_t* path, const wchar_t* name) : name_(name) {
    if (RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr)) {
      key_ = nullptr;
      return;
    }
    DWORD size = sizeof old_;
    had_ = !RegQueryValueExW(key_, name_, nullptr, nullptr, reinterpret_cast<BYTE*>(&old_), &size);
  }
  ~RegistryDword() {
    if (!key_) return;
    if (had_) {
      Set(old_);
    } else {
      RegDeleteValueW(key_, name_);
    }
    RegCloseKey(key_);
  }
  RegistryDword(const RegistryDword&) = delete;
  RegistryDword& operator=(const RegistryDword&) = delete;

  bool Set(DWORD value) {
    return key_ && !RegSetValueExW(key_, name_, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                   sizeof value);
  }
  bool Remove() {
    if (!key_) return false;
    const LSTATUS status = RegDeleteValueW(key_, name_);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
  }

 private:
  const wchar_t* name_;
  HKEY key_ = nullptr;
  bool had_ = false;
  DWORD old_ = 0;
};

// A pixel of the shot, or CLR_INVALID off the screen.
COLORREF Pixel(const Shot& s, int x, int y) {
  return x >= 0 && y >= 0 && x < s.width && y < s.height ? s.at(x, y) : CLR_INVALID;
}

// The board's cells as the screen shows them: a colour, -1 for the background, -2 for
// anything else (a half-painted screen).
using Cells = std::vector<std::vector<int>>;  // [column][row], row 0 at the bottom

std::string Describe(const Cells& cells) {
  std::string out;
  const std::size_t rows = cells.empty() ? 0 : cells[0].size();
  for (std::size_t r = rows; r-- > 0;) {
    for (const auto& column : cells) {
      out += column[r] == -1 ? '.' : column[r] < 0 ? '?' : static_cast<char>('0' + column[r]);
    }
    out += '\n';
  }
  return out;
}

class Play : public testing::TestWithParam<DpiCase> {
 protected:
  void SetUp() override {
    const DpiCase& c = GetParam();
    ASSERT_TRUE(c.desktop ? desktopDpi_.Set(static_cast<DWORD>(c.dpi)) : desktopDpi_.Remove());
    ASSERT_TRUE(profileDpi_.Set(c.desktop ? 96 : static_cast<DWORD>(c.dpi)));
    ASSERT_FALSE(folder_.path().empty());
    const std::wstring exe = folder_ / L"Quellmar.exe";
    ASSERT_TRUE(CopyFileW(GamePath().c_str(), exe.c_str(), TRUE))
        << "cannot copy " << win32test::Utf8(GamePath());
    Start(exe, folder_.path());
  }

  // Starts the game from its folder, with the tones recorded where the system can.
  void Start(const std::wstring& exe, const std::wstring& folder) {
    const std::string error = recorder_.Start();
    if (error.empty()) {
      ASSERT_TRUE(recorder_.WaitUntilFlowing()) << "the capture device delivers nothing";
      recording_ = true;
    } else {
      ASSERT_FALSE(win32test::SoundRequired()) << error;
      std::printf("The tones are not counted: %s\n", error.c_str());
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring command = L"\"" + exe + L"\"";
    ASSERT_TRUE(CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               folder.c_str(), &startup, &game_));
    CloseHandle(game_.hThread);
    game_.hThread = nullptr;

    window_ = WaitForWindow(L"Quellmar", 30000);
    ASSERT_NE(window_, nullptr) << "no window titled Quellmar appeared";
    const RECT client = Client();
    ASSERT_TRUE(client.left >= 0 && client.top >= 0 &&
                client.right <= GetSystemMetrics(SM_CXSCREEN) &&
                client.bottom <= GetSystemMetrics(SM_CYSCREEN))
        << "the game's client area (" << client.right - client.left << " x "
        << client.bottom - client.top << ") does not fit on the screen";

    // Full tables that no score beats: the model's own turn reports the score of a cleared
    // board and opens no dialog in this process.
    for (LevelRanking& table : Inside(Inside(model_).store).rankings) {
      table.count = LevelRanking::kMaxEntries;
      for (int& score : table.scores) score = 1 << 30;
    }
  }

  // The game's visible window with that title, or null when none appears in time.
  HWND WaitForWindow(const wchar_t* title, DWORD ms) {
    FindWindowOf find{game_.dwProcessId, title};
    for (DWORD start = GetTickCount(); !find.found && GetTickCount() - start < ms;) {
      if (WaitForSingleObject(game_.hProcess, 20) == WAIT_OBJECT_0) break;
      EnumWindows(&MatchWindow, reinterpret_cast<LPARAM>(&find));
    }
    return find.found;
  }

  void TearDown() override {
    if (game_.hProcess) {
      if (WaitForSingleObject(game_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(game_.hProcess, 99);
        WaitForSingleObject(game_.hProcess, 10000);
      }
      CloseHandle(game_.hProcess);
    }
  }

  RECT Client() const {
    RECT r{};
    GetClientRect(window_, &r);
    MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  // The device pixel of the screen where a logical pixel of the client area begins, as the
  // client area lay when the screen was last read.
  int DeviceX(int logical) const { return client_.left + (logical * GetParam().dpi + 48) / 96; }
  int DeviceY(int logical) const { return client_.top + (logical * GetParam().dpi + 48) / 96; }

  // A block of colour v over the logical pixels from (x, y) of the client area: a ring one
  // logical pixel thick and the inside, exact in device pixels.
  bool IsBlock(const Shot& s, int x, int y, int v) const {
    const int x0 = DeviceX(x), y0 = DeviceY(y), x1 = DeviceX(x + kCell), y1 = DeviceY(y + kCell);
    const int line = DeviceX(1) - DeviceX(0);
    if (x0 < 0 || y0 < 0 || x1 > s.width || y1 > s.height) return false;
    for (int dy = y0; dy < y1; ++dy) {
      for (int dx = x0; dx < x1; ++dx) {
        const bool ring = dx < x0 + line || dy < y0 + line || dx >= x1 - line || dy >= y1 - line;
        if (s.at(dx, dy) != (ring ? Outline(v) : Fill(v))) return false;
      }
    }
    return true;
  }

  // Finds the dealt board on the screen: every cell a block, on one grid of 25 logical pixels.
  bool FindBoard(const Shot& s, std::string* why) {
    client_ = Client();
    int left = -1, top = -1, right = -1, bottom = -1, count = 0;
    for (int y = 0; y < kClientHeight; ++y) {
      for (int x = 0; x < kClientWidth; ++x) {
        for (int v = 0; v < 4; ++v) {
          if (Pixel(s, DeviceX(x), DeviceY(y)) != Outline(v) || !IsBlock(s, x, y, v)) continue;
          if (left < 0 || x < left) left = x;
          if (top < 0 || y < top) top = y;
          right = std::max(right, x + kCell);
          bottom = std::max(bottom, y + kCell);
          ++count;
        }
      }
    }
    columns_ = left < 0 ? 0 : (right - left) / kCell;
    rows_ = top < 0 ? 0 : (bottom - top) / kCell;
    if (count == 0 || count != columns_ * rows_) {
      *why = std::to_string(count) + " blocks found for a " + std::to_string(columns_) + " x " +
             std::to_string(rows_) + " board";
      return false;
    }
    left_ = left;
    bottom_ = bottom;
    return true;
  }

  Cells ReadCells(const Shot& s) {
    client_ = Client();
    const COLORREF background = GetSysColor(COLOR_BTNFACE);
    Cells cells(static_cast<std::size_t>(columns_),
                std::vector<int>(static_cast<std::size_t>(rows_)));
    for (int col = 0; col < columns_; ++col) {
      for (int r = 0; r < rows_; ++r) {
        const int x = left_ + col * kCell, y = bottom_ - (r + 1) * kCell;
        int value = -2;
        for (int v = 0; v < 4 && value == -2; ++v) {
          if (IsBlock(s, x, y, v)) value = v;
        }
        if (value == -2 && Pixel(s, DeviceX(x), DeviceY(y)) == background &&
            Pixel(s, DeviceX(x + 12), DeviceY(y + 12)) == background &&
            Pixel(s, DeviceX(x + kCell) - 1, DeviceY(y + kCell) - 1) == background) {
          value = -1;
        }
        cells[static_cast<std::size_t>(col)][static_cast<std::size_t>(r)] = value;
      }
    }
    return cells;
  }

  // Waits until the screen shows cells that satisfy want, or the time is up.
  template <class Want>
  std::optional<Cells> WaitForCells(Want want, Cells* last) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(20)) {
      *last = ReadCells(Capture(nullptr));
      if (want(*last)) return *last;
    }
    return std::nullopt;
  }

  // The model: a dialog without a window that holds the board seen on the screen, whose turn
  // says what the game must do with a press.
  void LoadModel(const Cells& cells) {
    Inside(model_).cellWidth = Inside(model_).cellHeight = kCell;
    Inside(model_).originX = left_;
    Inside(model_).originY = bottom_;
    Inside(model_).board = testboard::Generated(columns_, rows_, [&](int c, int r) {
      const int v = cells[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
      return v < 0 ? '.' : static_cast<char>('0' + v);
    });
  }

  Cells ModelCells() const {
    Cells cells(static_cast<std::size_t>(columns_),
                std::vector<int>(static_cast<std::size_t>(rows_)));
    for (int c = 0; c < columns_; ++c) {
      for (int r = 0; r < rows_; ++r)
        cells[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] =
            Inside(model_).board.At(c, r);
    }
    return cells;
  }

  // The size of the group of the cell's colour that touches it, counted on a copy.
  int GroupSize(int column, int row) const {
    Board copy = Inside(model_).board;
    return copy.Remove(column, row);
  }

  // The cell of the largest group (or of the smallest, for a press that scores nothing).
  std::optional<std::pair<int, int>> PickCell(bool largest) const {
    std::optional<std::pair<int, int>> best;
    int bestSize = 0;
    for (int c = 0; c < columns_; ++c) {
      for (int r = 0; r < rows_; ++r) {
        const int n = GroupSize(c, r);
        if (n == 0) continue;
        if (!best || (largest ? n > bestSize : n < bestSize)) {
          best = {c, r};
          bestSize = n;
        }
      }
    }
    return best;
  }

  // Where in the cell the next press goes: in turn its lower left and its upper right corner
  // as both its block and the game's pixel-to-cell mapping take it.
  CPoint PressPoint(int column, int row) const {
    const int x = Inside(model_).originX + column * kCell, y = Inside(model_).originY - row * kCell;
    return presses_ % 2 ? CPoint{x + kCell - 1, y - kCell + 1} : CPoint{x, y - 1};
  }

  // A real left click on a logical pixel, through the system's input: on its outermost device
  // pixel towards the corner that PressPoint chose.
  void Click(CPoint point) {
    client_ = Client();
    const bool lowerLeft = presses_ % 2 == 0;
    SetCursorPos(lowerLeft ? DeviceX(point.x) : DeviceX(point.x + 1) - 1,
                 lowerLeft ? DeviceY(point.y + 1) - 1 : DeviceY(point.y));
    INPUT press[2] = {};
    press[0].type = press[1].type = INPUT_MOUSE;
    press[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    press[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ASSERT_EQ(SendInput(2, press, sizeof press[0]), 2u);
  }

  std::wstring ScoreLine() const {
    wchar_t text[64] = {};
    GetWindowTextW(GetDlgItem(window_, IDC_SCORE), text, 64);
    return text;
  }

  // Presses the cell, checks that the screen and the score line show what the model's turn
  // made of the board, and counts the tones the turn must have sounded.
  // The entry that a cleared board opens over the game: the name typed, as far as the box
  // takes it, and Enter.
  void EnterName() {
    HWND entry = WaitForWindow(L"ハイスコア", 10000);
    ASSERT_NE(entry, nullptr) << "no name entry after the last block";
    HWND box = GetDlgItem(entry, IDC_PLAYER_NAME);
    ASSERT_TRUE(IsWindowEnabled(box));
    SetForegroundWindow(entry);
    // Seven double-byte characters: the sixth fills the twelve bytes.
    TypeText(L"クエルマー名前");
    std::wstring shown;
    for (DWORD start = GetTickCount(); GetTickCount() - start < 5000; Sleep(20)) {
      shown = win32test::TextOf(box);
      if (shown == L"クエルマー名") break;
    }
    Sleep(100);  // anything more that would come
    ASSERT_EQ(win32test::TextOf(box), L"クエルマー名");
    PressKey(VK_RETURN);
    for (DWORD start = GetTickCount(); IsWindow(entry) && GetTickCount() - start < 5000;) Sleep(20);
    ASSERT_FALSE(IsWindow(entry)) << "Enter did not close the entry";
    entered_ = true;
  }

  void PlayTurn(int column, int row) {
    SCOPED_TRACE("press on " + std::to_string(column) + "," + std::to_string(row));
    const int scoreBefore = Inside(model_).board.Score();
    const int group = GroupSize(column, row);
    std::vector<Event> events;
    {
      platform::Probe probe;
      Inside(model_).OnBoardClick(MK_LBUTTON, PressPoint(column, row));
      events = probe.events;
    }
    for (const Event& e : events) {
      beeps_ += e.kind == Event::Kind::Beep;
      if (e.kind == Event::Kind::ControlText && e.id == IDC_SCORE) scoreLine_ = e.text;
    }
    // The last block gone: the empty board is painted, then a new one is dealt and painted.
    const bool cleared =
        std::count(events.begin(), events.end(), platform::RepaintEvent(0x105)) == 2;
    Click(PressPoint(column, row));
    ++presses_;
    Cells last;
    if (cleared) {
      finalScore_ = scoreBefore + (group > 3 ? group * group : 0);
      EnterName();
      if (HasFatalFailure()) return;
      // A new deal: every cell a block again.
      const bool full = WaitForCells(
                            [](const Cells& cells) {
                              for (const auto& column : cells) {
                                for (int v : column) {
                                  if (v < 0) return false;
                                }
                              }
                              return true;
                            },
                            &last)
                            .has_value();
      ASSERT_TRUE(full) << "no new board after the last block:\n" << Describe(last);
      LoadModel(last);
    } else {
      const Cells want = ModelCells();
      ASSERT_TRUE(WaitForCells([&](const Cells& cells) { return cells == want; }, &last))
          << "the screen shows\n"
          << Describe(last) << "where the rules give\n"
          << Describe(want);
    }
    EXPECT_EQ(ScoreLine(), win32test::Wide(scoreLine_));
  }

  RegistryDword desktopDpi_{HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels"};
  RegistryDword profileDpi_{
      HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts",
      L"LogPixels"};
  void FindDealtBoard();
  // The rest of the board, largest group first, until a new board is dealt.
  void PlayToTheEnd() {
    for (int turn = 0; turn < columns_ * rows_ && !HasFatalFailure(); ++turn) {
      const auto cell = PickCell(true);
      ASSERT_TRUE(cell);
      const bool last =
          Inside(model_).board.ClearedCount() + GroupSize(cell->first, cell->second) ==
          columns_ * rows_;
      PlayTurn(cell->first, cell->second);
      if (last) break;
    }
  }
  // Esc, as the player presses it, ends the game cleanly.
  void PressEscAndWaitForTheEnd() {
    SetForegroundWindow(window_);
    PressKey(VK_ESCAPE);
    ASSERT_EQ(WaitForSingleObject(game_.hProcess, 15000), WAIT_OBJECT_0) << "the game did not end";
    DWORD code = 1;
    GetExitCodeProcess(game_.hProcess, &code);
    EXPECT_EQ(code, 0u);
  }

  win32test::TempFolder folder_{L"quellmar-play"};
  win32test::Recorder recorder_{120};
  bool recording_ = false;
  PROCESS_INFORMATION game_{};
  HWND window_ = nullptr;
  int left_ = 0, bottom_ = 0, columns_ = 0, rows_ = 0;  // the board on the screen
  RECT client_{};                                       // the client area on the screen
  CGameDlg model_;
  int presses_ = 0;
  int beeps_ = 0;          // the tones the turns so far have sounded
  std::string scoreLine_;  // what the score line shows (ASCII)
  bool entered_ = false;   // a name has gone into the entry of a cleared board
  int finalScore_ = 0;     // the score of the cleared board
};

void SaveBitmap(const Shot& s, const char* path) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = s.width;
  info.biHeight = -s.height;
  info.biPlanes = 1;
  info.biBitCount = 32;
  const DWORD bytes = static_cast<DWORD>(s.pixels.size() * 4);
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + bytes;
  std::fwrite(&file, sizeof file, 1, f);
  std::fwrite(&info, sizeof info, 1, f);
  for (COLORREF c : s.pixels) {
    const unsigned char px[4] = {GetBValue(c), GetGValue(c), GetRValue(c), 0};
    std::fwrite(px, 4, 1, f);
  }
  std::fclose(f);
}

// The first full board on the screen, loaded into the model.
void Play::FindDealtBoard() {
  std::string why;
  Shot shot;
  bool found = false;
  for (DWORD start = GetTickCount(); !found && GetTickCount() - start < 30000; Sleep(50)) {
    shot = Capture(nullptr);
    found = FindBoard(shot, &why);
    // A screen taken while the window is still painting shows the columns drawn so far as a
    // board of their own: only the whole board counts.
    if (found && (columns_ != kColumns || rows_ != kRows)) {
      why = "only a " + std::to_string(columns_) + " x " + std::to_string(rows_) + " board";
      found = false;
    }
  }
  if (const char* keep = std::getenv("QUELLMAR_SCREENSHOT"); keep && *keep) SaveBitmap(shot, keep);
  ASSERT_TRUE(found) << "no dealt board on the screen: " << why;
  // The screen's dpi changes neither the window's logical size nor the board (its columns and
  // rows: found above).
  const RECT client = Client();
  EXPECT_EQ(client.right - client.left, DeviceX(kClientWidth) - DeviceX(0));
  EXPECT_EQ(client.bottom - client.top, DeviceY(kClientHeight) - DeviceY(0));
  EXPECT_EQ(left_, kOriginX);
  EXPECT_EQ(bottom_, kOriginY);
  const Cells dealt = ReadCells(shot);
  std::array<int, 4> perColour{};
  for (const auto& column : dealt) {
    for (int v : column) ++perColour[static_cast<std::size_t>(v)];
  }
  for (int v = 0; v < 4; ++v) EXPECT_GT(perColour[static_cast<std::size_t>(v)], 0) << v;
  LoadModel(dealt);
  EXPECT_EQ(ScoreLine(), L"");
}

TEST_P(Play, ABoardPlayedByTheRulesToItsEndTakesTheTypedNameIntoRankingTxtThenEscLeaves) {
  FindDealtBoard();
  if (HasFatalFailure()) return;

  // A press that scores, one that does not, one on an empty cell inside the board.
  const auto big = PickCell(true);
  ASSERT_TRUE(big);
  ASSERT_GE(GroupSize(big->first, big->second), 4) << "a dealt board without a group of four";
  PlayTurn(big->first, big->second);
  const auto small = PickCell(false);
  ASSERT_TRUE(small);
  ASSERT_LE(GroupSize(small->first, small->second), 3);
  PlayTurn(small->first, small->second);
  ASSERT_EQ(Inside(model_).board.At(0, rows_ - 1), Board::EMPTY)
      << "the top left cell should be empty";
  PlayTurn(0, rows_ - 1);
  if (HasFatalFailure()) return;

  PlayToTheEnd();
  if (HasFatalFailure()) return;

  if (recording_) {
    Sleep(300);
    const std::vector<std::int16_t> samples = recorder_.Stop();
    // Two tones of one press lie at least the silences after and before a tone apart (80 ms);
    // within 50 ms, sound is one tone (on a loaded machine an underrun can break one in two).
    const auto bursts = win32test::FindBursts(samples, 1000, 50 * 44);
    std::string heard;
    for (const auto& b : bursts) {
      heard += std::to_string(static_cast<int>(b.first / win32test::kSamplesPerMs)) +
               " ms: " + std::to_string(b.SpanMs()) + " ms, peak " + std::to_string(b.peak) + "\n";
    }
    EXPECT_EQ(static_cast<int>(bursts.size()), beeps_) << "tones heard of the beeps played:\n"
                                                       << heard;
  }

  // The name as the game saved it: its table alone, the rest empty, CP932 bytes in CR LF
  // lines.
  ASSERT_TRUE(entered_);
  LevelRanking tables[3];
  InsertEntry(tables[0], 0, finalScore_, CString::Text("クエルマー名").c_str());
  EXPECT_EQ(win32test::ReadFile(folder_ / L"ranking.txt"), RankingFileBytes(tables));

  // Esc ends the game; it writes nothing more.
  PressEscAndWaitForTheEnd();
  if (HasFatalFailure()) return;
  // Beside them only the hidden file whose lock two running games share.
  EXPECT_EQ(win32test::Entries(folder_.path()),
            (std::vector<std::string>{"Quellmar.exe", "ranking.txt", "ranking.txt.lock"}));
  EXPECT_TRUE(GetFileAttributesW((folder_ / L"ranking.txt.lock").c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(win32test::ReadFile(folder_ / L"ranking.txt"), RankingFileBytes(tables));
}

// The second press of a double click is a turn of its own: two presses 100 ms apart on a
// block that the first one brings down onto the same spot.
TEST_P(Play, TwoPressesOnOneSpot100MsApartAreTwoTurns) {
  FindDealtBoard();
  if (HasFatalFailure()) return;
  ASSERT_LT(100u, GetDoubleClickTime()) << "100 ms would not make a double click";
  std::optional<std::pair<int, int>> spot;
  for (int c = 0; c < columns_ && !spot; ++c) {
    for (int r = 0; r < rows_ && !spot; ++r) {
      CGameDlg after;
      Inside(after).board = Inside(model_).board;
      Inside(after).cellWidth = Inside(after).cellHeight = kCell;
      Inside(after).originX = Inside(model_).originX;
      Inside(after).originY = Inside(model_).originY;
      platform::Probe probe;
      Inside(after).OnBoardClick(MK_LBUTTON, PressPoint(c, r));
      if (Inside(after).board.At(c, r) >= 0) spot = {c, r};
    }
  }
  ASSERT_TRUE(spot) << "no block that a press brings another block onto";
  const CPoint point = PressPoint(spot->first, spot->second);
  {
    platform::Probe probe;
    Inside(model_).OnBoardClick(MK_LBUTTON, point);
    Inside(model_).OnBoardClick(MK_LBUTTON, point);
    for (const Event& e : probe.events) {
      if (e.kind == Event::Kind::ControlText && e.id == IDC_SCORE) scoreLine_ = e.text;
    }
  }
  Click(point);
  Sleep(100);
  Click(point);
  const Cells want = ModelCells();
  Cells last;
  ASSERT_TRUE(WaitForCells([&](const Cells& cells) { return cells == want; }, &last))
      << "the screen shows\n"
      << Describe(last) << "where two turns give\n"
      << Describe(want);
  EXPECT_EQ(ScoreLine(), win32test::Wide(scoreLine_));
}

INSTANTIATE_TEST_SUITE_P(Dpi, Play,
                         testing::Values(DpiCase{96, false}, DpiCase{144, false},
                                         DpiCase{192, true}),
                         [](const auto& info) { return std::to_string(info.param.dpi); });

// The game as the installer left it (scripts/windows-installer-test.sh names it in
// QUELLMAR_INSTALLED_EXE): started in place from a folder the player cannot write, it keeps
// the score in the player's own folder and adds nothing beside itself.
class InstalledGame : public Play {
 protected:
  void SetUp() override {
    const char* exe = std::getenv("QUELLMAR_INSTALLED_EXE");
    if (!exe || !*exe) GTEST_SKIP() << "QUELLMAR_INSTALLED_EXE names no installed game";
    exe_ = win32test::Wide(exe);
    installDir_ = exe_.substr(0, exe_.rfind(L'\\'));
    before_ = win32test::Entries(installDir_);
    Start(exe_, installDir_);
  }

  std::wstring exe_, installDir_;
  std::vector<std::string> before_;
};

TEST_P(InstalledGame, KeepsTheScoreOfAClearedBoardInThePlayersFolder) {
  FindDealtBoard();
  if (HasFatalFailure()) return;
  PlayToTheEnd();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(entered_);
  PressEscAndWaitForTheEnd();
  if (HasFatalFailure()) return;

  wchar_t data[MAX_PATH] = {};
  ASSERT_GT(GetEnvironmentVariableW(L"LOCALAPPDATA", data, MAX_PATH), 0u);
  LevelRanking tables[3];
  InsertEntry(tables[0], 0, finalScore_, CString::Text("クエルマー名").c_str());
  EXPECT_EQ(win32test::ReadFile(std::wstring(data) + L"\\Quellmar\\ranking.txt"),
            RankingFileBytes(tables));
  EXPECT_EQ(win32test::Entries(installDir_), before_);
}

INSTANTIATE_TEST_SUITE_P(Dpi, InstalledGame, testing::Values(DpiCase{96, false}),
                         [](const auto& info) { return std::to_string(info.param.dpi); });

}  // namespace
