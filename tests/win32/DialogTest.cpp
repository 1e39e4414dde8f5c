// The main dialog as a real dialog of the window system: its template, the measured board,
// the system menu, the text of its controls, painting with GDI, a turn, and every way out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/GameDlg.h"
#include "platform/Files.h"
#include "platform/Menu.h"
#include "platform/Probe.h"
#include "platform/ToneAndMessageBox.h"
#include "platform/win32/TestHooks.h"
#include "tests/game/GameDlgAccess.h"
#include "tests/win32/Support.h"
// After <windows.h>.
#include <oleacc.h>

namespace {

using platform::Event;
using platform::HwndOf;
using win32test::Capture;
using win32test::Shot;
namespace modal = win32test::modal;

HWND Item(CWnd& dlg, int id) { return HwndOf(*dlg.GetDlgItem(id)); }

using win32test::TextOf;

RECT ClientOnScreen(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

COLORREF Fill(int v) { return CGameDlg::kPalette[v].Fill(); }
COLORREF Outline(int v) { return CGameDlg::kPalette[v].Outline(); }

// Every pixel of the board as the game's state says it must look: for each cell in play its
// block (outline ring, then inside) or the dialog's background.
void ExpectBoardPixels(const CGameDlg& d, const Shot& shot) {
  const COLORREF background = GetSysColor(COLOR_BTNFACE);
  for (int c = 0; c < Inside(d).board.Columns(); ++c) {
    for (int r = 0; r < Inside(d).board.Rows(); ++r) {
      const int v = Inside(d).board.At(c, r);
      const int left = Inside(d).originX + Inside(d).cellWidth * c;
      const int top = Inside(d).originY - Inside(d).cellHeight * (r + 1);
      for (int y = top; y < top + Inside(d).cellHeight; ++y) {
        for (int x = left; x < left + Inside(d).cellWidth; ++x) {
          const bool ring = x == left || y == top || x == left + Inside(d).cellWidth - 1 ||
                            y == top + Inside(d).cellHeight - 1;
          const COLORREF want = v < 0 ? background : ring ? Outline(v) : Fill(v);
          ASSERT_EQ(shot.at(x, y), want) << "cell " << c << "," << r << " pixel " << x << "," << y;
        }
      }
    }
  }
}

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

TEST(MainDialog, TheWindowSystemBuildsTheTemplateAndTheBoardIsMeasuredInItsPixels) {
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    HWND hwnd = HwndOf(dlg);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(TextOf(hwnd), L"Quellmar");
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));

    // The frame's place in client pixels, and the dialog's left and bottom borders.
    RECT window{};
    GetWindowRect(hwnd, &window);
    const RECT client = ClientOnScreen(hwnd);
    RECT frame{};
    GetWindowRect(Item(dlg, IDC_BOARD_FRAME), &frame);
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&frame), 2);
    const int left = client.left - window.left;
    const int bottom = window.bottom - client.bottom;
    EXPECT_EQ(Inside(dlg).originX, frame.left + left);
    EXPECT_EQ(Inside(dlg).originY, frame.bottom - bottom);
    EXPECT_EQ(Inside(dlg).areaWidth, frame.right - frame.left);
    EXPECT_EQ(Inside(dlg).areaHeight, frame.bottom - frame.top - 8);
    EXPECT_EQ(Inside(dlg).level, 1);
    EXPECT_EQ(Inside(dlg).board.Columns(), Inside(dlg).areaWidth / 25);
    EXPECT_EQ(Inside(dlg).board.Rows(), Inside(dlg).areaHeight / 25);
    EXPECT_GE(Inside(dlg).board.Columns(), 15);
    EXPECT_GE(Inside(dlg).board.Rows(), 8);

    // Centred on the screen's work area once initialisation has measured the board.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_LE(std::abs((window.left + window.right) - (work.left + work.right)), 2);
    EXPECT_LE(std::abs((window.top + window.bottom) - (work.top + work.bottom)), 2);
  });
}

TEST(MainDialog, StartsWithABlankScoreLineTheAboutItemTheIconAndTheFocusOnQuit) {
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    HWND hwnd = HwndOf(dlg);
    EXPECT_EQ(TextOf(Item(dlg, IDC_SCORE)), L"");
    HWND quit = Item(dlg, IDOK);
    EXPECT_EQ(TextOf(quit), L"終了");
    EXPECT_EQ(GetWindowLongW(quit, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetFocus(), quit);

    HMENU menu = GetSystemMenu(hwnd, FALSE);
    ASSERT_NE(menu, nullptr);
    const int n = GetMenuItemCount(menu);
    ASSERT_GE(n, 2);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfoW(menu, static_cast<UINT>(n - 2), TRUE, &info));
    EXPECT_TRUE(info.fType & MFT_SEPARATOR);
    EXPECT_EQ(GetMenuItemID(menu, n - 1), 16u);
    wchar_t text[64] = {};
    GetMenuStringW(menu, static_cast<UINT>(n - 1), text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"バージョン情報 Quellmar(&A)...");
    // The front's view of the same menu.
    EXPECT_EQ(dlg.GetSystemMenu(FALSE)->GetMenuItemCount(), n);
    EXPECT_EQ(dlg.GetSystemMenu(FALSE)->GetMenuItemID(n - 1), 16u);

    // Icon 128 of the executable, for the title bar and the task switcher.
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(Inside(dlg).appIcon, icon);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0)), icon);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0)), icon);
    ICONINFO parts{};
    ASSERT_TRUE(GetIconInfo(icon, &parts));
    BITMAP colour{};
    GetObjectW(parts.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, GetSystemMetrics(SM_CXICON));
    DeleteObject(parts.hbmColor);
    DeleteObject(parts.hbmMask);
  });
}

// What a screen reader reads of the client area: the board's name and what is left on it,
// from the game; everything else (the role) is the system's own.
TEST(MainDialog, AScreenReaderReadsTheBoardsNameAndTheBlocksLeft) {
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    HWND hwnd = HwndOf(dlg);
    IAccessible* client = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                         reinterpret_cast<void**>(&client)),
              S_OK);
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    auto read = [&](bool description) {
      BSTR text = nullptr;
      const HRESULT hr =
          description ? client->get_accDescription(self, &text) : client->get_accName(self, &text);
      std::wstring out = SUCCEEDED(hr) && text ? text : L"(none)";
      SysFreeString(text);
      return out;
    };
    EXPECT_EQ(read(false), L"盤面");
    const int all = Inside(dlg).board.Columns() * Inside(dlg).board.Rows();
    EXPECT_EQ(read(true), L"レベル 1、残り " + std::to_wstring(all) + L" ブロック");
    VARIANT role{};
    ASSERT_EQ(client->get_accRole(self, &role), S_OK);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_CLIENT);
    // One block gone: the description says so at once.
    Inside(dlg).board =
        testboard::Edited(Inside(dlg).board, {{0, Inside(dlg).board.Rows() - 1, '.'}});
    EXPECT_EQ(read(true), L"レベル 1、残り " + std::to_wstring(all - 1) + L" ブロック");
    client->Release();
  });
  CoUninitialize();
}

// CP932 text reaches the wide controls through code page 932 whatever the system's ANSI
// code page is, and comes back byte for byte.
TEST(MainDialog, ControlTextIsCodePage932WhateverTheAnsiCodePage) {
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    const CString text = CString::Text("得点 ソ表 ｱ & POINT");
    dlg.SetDlgItemText(IDC_SCORE, text);
    EXPECT_EQ(TextOf(Item(dlg, IDC_SCORE)), L"得点 ソ表 ｱ & POINT")
        << "ANSI code page " << GetACP();
    EXPECT_EQ(dlg.GetDlgItemText(IDC_SCORE), text);
    // A byte that is no CP932 shows as the replacement mark.
    dlg.SetDlgItemText(IDC_SCORE, CString(std::string("A\x80"
                                                      "B")));
    EXPECT_EQ(TextOf(Item(dlg, IDC_SCORE)), L"A\uFFFDB");
  });
}

TEST(Painting, RealPensAndBrushesDrawEveryBlockAndEmptyCellsShowTheBackground) {
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    // Holes, and two same-coloured blocks on top of each other, each with its own outline.
    Inside(dlg).board = testboard::Edited(
        Inside(dlg).board,
        {{3, 0, '2'}, {3, 1, '2'}, {5, Inside(dlg).board.Rows() - 1, '.'}, {0, 0, '.'}});
    // Colours left beyond the board by an earlier deal are never shown.
    Inside(Inside(dlg).board).grid[Inside(dlg).board.Columns()][0] = 1;
    Inside(Inside(dlg).board).grid[0][Inside(dlg).board.Rows()] = 3;
    dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const Shot shot = Capture(HwndOf(dlg));
    ExpectBoardPixels(dlg, shot);
    const int x = Inside(dlg).originX + 3 * 25 + 5;
    EXPECT_EQ(shot.at(x, Inside(dlg).originY - 25), Outline(2));  // the lower block's top ring
    EXPECT_EQ(shot.at(x, Inside(dlg).originY - 26), Outline(2));  // the upper block's bottom ring
    EXPECT_EQ(shot.at(x, Inside(dlg).originY - 24), Fill(2));
    // Beyond the last column and above the top row: background.
    const COLORREF bg = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(shot.at(Inside(dlg).originX + Inside(dlg).board.Columns() * 25 + 1,
                      Inside(dlg).originY - 5),
              bg);
    EXPECT_EQ(
        shot.at(Inside(dlg).originX + 5, Inside(dlg).originY - Inside(dlg).board.Rows() * 25 - 2),
        bg);
    // The controls are drawn over it all the same.
    EXPECT_TRUE(IsWindowVisible(Item(dlg, IDOK)));
  });
}

// The frame repaints itself over the board whenever the system asks it to; a themed frame
// paints what lies behind its edge, which must be the blocks and not a bare background.
TEST(Painting, TheFramesOwnRepaintLeavesEveryBlockWhole) {
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    RedrawWindow(Item(dlg, IDC_BOARD_FRAME), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    ExpectBoardPixels(dlg, Capture(HwndOf(dlg)));
  });
}

TEST(Painting, AClickPlaysTheTurnAndTheRepaintShowsTheSettledBoard) {
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    // Columns of colour 0 and 1 alternating, with one group of colour 2.
    const Board alternating =
        testboard::Generated(Inside(dlg).board.Columns(), Inside(dlg).board.Rows(),
                             [](int c, int r) { return static_cast<char>('0' + (c + r) % 2); });
    Inside(dlg).board =
        testboard::Edited(alternating, {{4, 0, '2'}, {4, 1, '2'}, {5, 1, '2'}, {6, 1, '2'}});
    platform::Probe probe;
    SendMessageW(HwndOf(dlg), WM_LBUTTONDOWN, MK_LBUTTON,
                 At(Inside(dlg).originX + 4 * 25 + 12, Inside(dlg).originY - 12));
    EXPECT_EQ(probe.events,
              (std::vector<Event>{platform::BeepEvent(50, 3), platform::BeepEvent(25, 30),
                                  platform::ControlTextEvent(IDC_SCORE, "POINT: 16"),
                                  platform::RepaintEvent(0x105)}));
    EXPECT_EQ(TextOf(Item(dlg, IDC_SCORE)), L"POINT: 16");
    EXPECT_EQ(Inside(dlg).board.At(4, 0), 0);  // the block above fell into the gap
    ExpectBoardPixels(dlg, Capture(HwndOf(dlg)));
  });
}

TEST(Painting, APressOffTheBoardChangesNothingAndAsksForNoRepaint) {
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    platform::Probe probe;
    RECT client{};
    GetClientRect(HwndOf(dlg), &client);
    SendMessageW(HwndOf(dlg), WM_LBUTTONDOWN, MK_LBUTTON, At(client.right - 5, 5));
    EXPECT_EQ(probe.events, std::vector<Event>{platform::DefaultEvent()});
    EXPECT_EQ(Inside(dlg).board.ClearedCount(), 0);
  });
}

// The message box of the window system, over the dialog, answered from a timer while it runs.
struct BoxSeen {
  HWND box = nullptr;
  std::wstring caption, text;
  bool ownerDisabled = false;
};
BoxSeen seen;
WPARAM answer = IDOK;

BOOL CALLBACK FindBox(HWND hwnd, LPARAM) {
  wchar_t name[16] = {};
  GetClassNameW(hwnd, name, 16);
  if (std::wstring(name) == L"#32770" && GetWindow(hwnd, GW_OWNER)) seen.box = hwnd;
  return TRUE;
}

void CALLBACK AnswerBox(HWND, UINT, UINT_PTR id, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), &FindBox, 0);
  if (!seen.box) return;  // not up yet: the timer comes again
  KillTimer(nullptr, id);
  seen.caption = TextOf(seen.box);
  seen.text = TextOf(GetDlgItem(seen.box, 0xFFFF));
  seen.ownerDisabled = !IsWindowEnabled(GetWindow(seen.box, GW_OWNER));
  PostMessageW(seen.box, WM_COMMAND, answer, 0);
}

TEST(AfxMessageBox, IsOwnedByTheDialogWithItsTextTheAppNameAndTheButtonPressed) {
  const struct {
    UINT type;
    WPARAM press;
    int result;
  } cases[] = {{MB_OK, IDOK, IDOK}, {MB_YESNO, IDNO, IDNO}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    CGameDlg dlg;
    int result = 0;
    seen = {};
    answer = c.press;
    modal::Run(dlg, [&] {
      const UINT_PTR timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &AnswerBox);
      result = AfxMessageBox(CString::Text("ランキングファイルが書き込めません:C:/x"), c.type);
      KillTimer(nullptr, timer);
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(seen.text, L"ランキングファイルが書き込めません:C:/x");
    EXPECT_EQ(seen.caption, L"win32_tests");  // no application object: the program's name
    EXPECT_TRUE(seen.ownerDisabled);
  }
}

// Enter, Esc, the close box and a push button end a dialog, its window destroyed, in the
// contract suite's protocol table (tests/conformance, every back end); that the main dialog
// leaves ranking.txt alone on each way out is the game's, tested in tests/ui/MainDialogTest.

void Key(HWND focus, WPARAM key) { win32test::PostKey(focus, key); }

// The OK action takes the score line's text back into the dialog's member.
TEST(MainDialog, TheOkActionReadsTheScoreLineBack) {
  CGameDlg dlg;
  EXPECT_EQ(modal::Run(dlg,
                       [&] {
                         SetWindowTextW(Item(dlg, IDC_SCORE), L"POINT: 49");
                         Key(GetFocus(), VK_RETURN);
                       }),
            IDOK);
  EXPECT_EQ(Inside(dlg).scoreText, CString("POINT: 49"));
}

}  // namespace
