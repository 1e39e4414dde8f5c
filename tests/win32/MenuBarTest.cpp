// The main dialog's menus as real menus of the window system: menu 129 set on the window,
// which grows by the bar, the check marks that the update walk puts on the real popup, the
// commands the items send, and the about item of the system menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/GameDlg.h"
#include "platform/App.h"
#include "platform/Probe.h"
#include "platform/win32/TestHooks.h"
#include "tests/game/GameDlgAccess.h"
#include "tests/support/CaseName.h"
#include "tests/win32/Support.h"

namespace {

using platform::HwndOf;
using win32test::TextOf;
namespace modal = win32test::modal;
namespace nested = win32test::nested;

std::wstring ItemText(HMENU menu, int position) {
  wchar_t text[64] = {};
  GetMenuStringW(menu, static_cast<UINT>(position), text, 64, MF_BYPOSITION);
  return text;
}

struct MenuItem {
  UINT id;  // 0 for a separator
  std::wstring text;
  friend bool operator==(const MenuItem&, const MenuItem&) = default;
  friend void PrintTo(const MenuItem& i, std::ostream* os) {
    *os << i.id << " " << win32test::Utf8(i.text);
  }
};

std::vector<MenuItem> Items(HMENU popup) {
  std::vector<MenuItem> items;
  for (int i = 0; i < GetMenuItemCount(popup); ++i)
    items.push_back({GetMenuItemID(popup, i), ItemText(popup, i)});
  return items;
}

// What the system sends before the popup at position of the bar opens.
HMENU OpenPopup(HWND hwnd, int position) {
  HMENU popup = GetSubMenu(GetMenu(hwnd), position);
  SendMessageW(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(position, 0));
  return popup;
}

TEST(MenuBar, Menu129IsTheWindowsMenuAndTheWindowGrowsByIt) {
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    HWND hwnd = HwndOf(dlg);
    HMENU bar = GetMenu(hwnd);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 3);
    EXPECT_EQ(ItemText(bar, 0), L"ファイル");
    EXPECT_EQ(ItemText(bar, 1), L"レベル");
    EXPECT_EQ(ItemText(bar, 2), L"ヘルプ");
    EXPECT_EQ(Items(GetSubMenu(bar, 0)), (std::vector<MenuItem>{{ID_NEW_GAME, L"新規"},
                                                                {ID_HIGH_SCORE, L"ハイスコア..."},
                                                                {0, L""},
                                                                {ID_EXIT, L"QuellMarの終了"}}));
    EXPECT_EQ(Items(GetSubMenu(bar, 1)), (std::vector<MenuItem>{{ID_LEVEL1, L"レベル　１"},
                                                                {ID_LEVEL2, L"レベル　２"},
                                                                {ID_LEVEL3, L"レベル　３"}}));
    EXPECT_EQ(Items(GetSubMenu(bar, 2)),
              (std::vector<MenuItem>{{ID_HOW_TO_PLAY, L"遊び方..."},
                                     {ID_ABOUT, L"Quellmarについて..."}}));
    // The client area is the template's size in the dialog's own units, the bar above it.
    RECT want{0, 0, 373, 264};
    MapDialogRect(hwnd, &want);
    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, want.right);
    EXPECT_EQ(client.bottom, want.bottom);
    RECT window{};
    GetWindowRect(hwnd, &window);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    EXPECT_GE(origin.y - window.top, GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU));
  });
}

struct LevelCase {
  UINT command;
  int level;
  friend void PrintTo(const LevelCase& c, std::ostream* os) { *os << "level " << c.level; }
};

class MenuLevels : public testing::TestWithParam<LevelCase> {};

// Whenever the level popup opens, exactly the current level has the check mark, and every
// item of every popup is enabled. What a change of level does to the board is the game's,
// tested in tests/game.
TEST_P(MenuLevels, TheRealPopupShowsTheCheckOnTheCurrentLevelOnly) {
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    HWND hwnd = HwndOf(dlg);
    HMENU levels = OpenPopup(hwnd, 1);
    EXPECT_EQ(GetMenuState(levels, ID_LEVEL1, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(GetParam().command, 0), 0);
    EXPECT_EQ(Inside(dlg).level, GetParam().level) << "the window's command reached the game";
    levels = OpenPopup(hwnd, 1);
    for (UINT id : {ID_LEVEL1, ID_LEVEL2, ID_LEVEL3}) {
      const UINT state = GetMenuState(levels, id, MF_BYCOMMAND);
      EXPECT_EQ((state & MF_CHECKED) != 0, id == GetParam().command) << id;
      EXPECT_EQ(state & (MF_GRAYED | MF_DISABLED), 0u) << id;
    }
    for (int position : {0, 2}) {
      HMENU popup = OpenPopup(hwnd, position);
      for (int i = 0; i < GetMenuItemCount(popup); ++i) {
        if (GetMenuItemID(popup, i) == 0) continue;  // a separator, which the system greys
        EXPECT_EQ(GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION) &
                      (MF_GRAYED | MF_DISABLED | MF_CHECKED),
                  0u)
            << position << ":" << i;
      }
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Levels, MenuLevels,
                         testing::Values(LevelCase{ID_LEVEL1, 1}, LevelCase{ID_LEVEL2, 2},
                                         LevelCase{ID_LEVEL3, 3}),
                         [](const auto& info) {
                           return support::CaseName("Level", info.param.level);
                         });

// What a timer sees while the menu's own loop runs: the popup's check marks as shown.
UINT seenLevel1 = 0, seenLevel3 = 0;
HMENU watchedPopup = nullptr;
void CALLBACK ReadOpenPopup(HWND, UINT, UINT_PTR id, DWORD) {
  if (!IsWindowVisible(FindWindowW(L"#32768", nullptr))) return;  // not open yet
  KillTimer(nullptr, id);
  seenLevel1 = GetMenuState(watchedPopup, ID_LEVEL1, MF_BYCOMMAND);
  seenLevel3 = GetMenuState(watchedPopup, ID_LEVEL3, MF_BYCOMMAND);
  EndMenu();
}

// A real click on the bar: the system opens the popup and sends WM_INITMENUPOPUP itself.
TEST(MenuBar, AClickOpensTheLevelPopupWithTheCheckOnTheCurrentLevel) {
  CGameDlg dlg;
  Inside(dlg).level = 3;
  seenLevel1 = seenLevel3 = 0;
  modal::Run(dlg, [&] {
    HWND hwnd = HwndOf(dlg);
    HMENU bar = GetMenu(hwnd);
    watchedPopup = GetSubMenu(bar, 1);
    RECT item{};
    ASSERT_TRUE(GetMenuItemRect(hwnd, bar, 1, &item));
    SetForegroundWindow(hwnd);
    SetCursorPos((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    INPUT click[2] = {};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ASSERT_EQ(SendInput(2, click, sizeof click[0]), 2u);
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, &ReadOpenPopup);
    // The click opens the menu's loop; it ends when the timer has read the popup, or later.
    for (DWORD start = GetTickCount(); seenLevel3 == 0 && GetTickCount() - start < 5000;) {
      win32test::PumpPosted();
      Sleep(5);
    }
    KillTimer(nullptr, timer);
  });
  EXPECT_EQ(seenLevel3 & MF_CHECKED, static_cast<UINT>(MF_CHECKED)) << seenLevel3;
  EXPECT_EQ(seenLevel1 & MF_CHECKED, 0u) << seenLevel1;
}

struct OpenCase {
  const char* name;
  UINT message;
  WPARAM wParam;
  const wchar_t* caption;
  friend void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }
};

class MenuOpens : public testing::TestWithParam<OpenCase> {};

// The commands that open a dialog open it over the main dialog; the about item of the system
// menu opens the same about box as the help menu's, with any of the four low bits set.
TEST_P(MenuOpens, TheCommandOpensItsDialog) {
  CGameDlg dlg;
  // As in the game: a dialog opened without a parent is owned by the main window.
  CWinApp app;
  app.m_pMainWnd = &dlg;
  std::wstring caption;
  bool seen = false;
  modal::Run(dlg, [&] {
    HWND hwnd = HwndOf(dlg);
    nested::WhenOpens(
        hwnd,
        [&](HWND shown) {
          caption = TextOf(shown);
          EXPECT_FALSE(IsWindowEnabled(hwnd)) << "the main dialog takes no input meanwhile";
          PostMessageW(shown, WM_COMMAND, IDCANCEL, 0);
        },
        &seen);
    SendMessageW(hwnd, GetParam().message, GetParam().wParam, 0);
    EXPECT_TRUE(IsWindow(hwnd));
  });
  EXPECT_TRUE(seen);
  EXPECT_EQ(caption, GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, MenuOpens,
    testing::Values(OpenCase{"HighScore", WM_COMMAND, ID_HIGH_SCORE, L"ハイスコア"},
                    OpenCase{"HowToPlay", WM_COMMAND, ID_HOW_TO_PLAY, L"遊び方HELP"},
                    OpenCase{"About", WM_COMMAND, ID_ABOUT, L"バージョン情報 Quellmar"},
                    OpenCase{"SystemMenuAbout", WM_SYSCOMMAND, IDM_ABOUTBOX,
                             L"バージョン情報 Quellmar"},
                    OpenCase{"SystemMenuAboutLowBits", WM_SYSCOMMAND, IDM_ABOUTBOX | 0xF,
                             L"バージョン情報 Quellmar"}),
    [](const auto& info) { return std::string(info.param.name); });

// What a new game does to the board is the game's, tested in tests/game; here the window's
// commands reach the game: the new deal's repaint, and the exit's end with IDOK.
TEST(MenuBar, NewGameReachesItsCommandAndExitEndsTheDialogWithOk) {
  CGameDlg dlg;
  EXPECT_EQ(modal::Run(dlg,
                       [&] {
                         HWND hwnd = HwndOf(dlg);
                         platform::Probe probe;
                         SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(ID_NEW_GAME, 0), 0);
                         EXPECT_EQ(std::count(probe.events.begin(), probe.events.end(),
                                              platform::RepaintEvent(0x105)),
                                   1);
                         SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(ID_EXIT, 0), 0);
                       }),
            IDOK);
}

// The system menu keeps its own items enabled: the walk leaves it to the system.
TEST(SystemMenu, TheAboutItemStaysEnabledWhenTheMenuOpens) {
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    HWND hwnd = HwndOf(dlg);
    HMENU menu = GetSystemMenu(hwnd, FALSE);
    SendMessageW(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, 1));
    EXPECT_EQ(GetMenuState(menu, IDM_ABOUTBOX, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), 0u);
    EXPECT_EQ(GetMenuItemID(menu, GetMenuItemCount(menu) - 1), static_cast<UINT>(IDM_ABOUTBOX));
  });
}

}  // namespace
