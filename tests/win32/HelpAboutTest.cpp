// The help dialog and the about box as real dialogs of the window system: the two pages in
// the read-only multi-line box with CR LF as line breaks, the radio buttons of one WS_GROUP
// group, and the about box's icon static and texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/HelpDlg.h"
#include "dialogs/VersionDlg.h"
#include "platform/win32/TestHooks.h"
#include "tests/win32/Support.h"

// Texts in failure messages as the player reads them.
static void PrintTo(const CString& text, std::ostream* os) { *os << '"' << text.ToUtf8() << '"'; }

namespace {

using platform::HwndOf;
using win32test::TextOf;
namespace modal = win32test::modal;

const CString kRules = CString::Text(
    "・クエルマーは、連続した同じ色のブロックを、クリックすることで消していき、全部消去したときの"
    "得点を競うゲームです。\r\n\r\n"
    "・得点は、連続ブロックが４つ以上でないと得られません。４つのとき１６点、５つのとき２５点…と"
    "いうふうに、消したブロック数の２乗が得点になるので、一度にたくさん消したほうが高得点になりま"
    "す。\r\n\r\n"
    "・レベルを変えると、ブロックの大きさが変わりますが、ルールは基本的に同じです。");

const CString kOperation = CString::Text(
    "　[ファイル]-[新規]　途中でやめてブロックを再配置するときに使います。\r\n"
    "　[ファイル]-[ハイスコア]　現在のレベルのハイスコア（TOP10）を表示します。\r\n"
    "　[ファイル]-[QuellMarの終了]　ゲームを終わります。\r\n"
    "　[レベル]　レベルを切り替えます。\r\n"
    "　[ヘルプ]-[遊び方]　この画面を表示します。\r\n"
    "　[ヘルプ]-[QuellMarについて]　バージョンと著作権を表示します。\r\n");

HWND Item(CWnd& dlg, int id) { return HwndOf(*dlg.GetDlgItem(id)); }

bool Checked(CWnd& dlg, int id) {
  return SendMessageW(Item(dlg, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The page as the box shows it, and the radio buttons.
void ExpectPage(CHelpDlg& dlg, int page) {
  const CString& want = page ? kOperation : kRules;
  EXPECT_EQ(dlg.page, page);
  EXPECT_EQ(dlg.GetDlgItemText(IDC_HELP_TEXT), want) << "the box reads back byte for byte";
  EXPECT_EQ(TextOf(Item(dlg, IDC_HELP_TEXT)), win32test::Wide(want.ToUtf8()));
  EXPECT_EQ(Checked(dlg, IDC_RULES_PAGE), page == 0);
  EXPECT_EQ(Checked(dlg, IDC_OPERATION_PAGE), page == 1);
}

// Each CR LF of the page starts a line of the box: the line after it begins right there.
void ExpectLineBreaks(HWND box, const std::wstring& text) {
  for (std::size_t at = text.find(L"\r\n"); at != std::wstring::npos;
       at = text.find(L"\r\n", at + 2)) {
    const LRESULT line = SendMessageW(box, EM_LINEFROMCHAR, at + 2, 0);
    EXPECT_EQ(SendMessageW(box, EM_LINEINDEX, static_cast<WPARAM>(line), 0),
              static_cast<LRESULT>(at + 2))
        << "no line starts at " << at + 2;
  }
}

TEST(HelpDialog, OpensOnTheRulesPageAndTheRadioButtonsSwitchPages) {
  CHelpDlg dlg;
  const INT_PTR result = modal::Run(dlg, [&] {
    EXPECT_EQ(TextOf(HwndOf(dlg)), L"遊び方HELP");
    HWND box = Item(dlg, IDC_HELP_TEXT);
    const LONG style = GetWindowLongW(box, GWL_STYLE);
    EXPECT_TRUE(style & ES_MULTILINE);
    EXPECT_TRUE(style & ES_READONLY);
    EXPECT_FALSE(style & WS_HSCROLL);
    // The two buttons are one group: the first starts it, the second does not.
    EXPECT_TRUE(GetWindowLongW(Item(dlg, IDC_RULES_PAGE), GWL_STYLE) & WS_GROUP);
    EXPECT_FALSE(GetWindowLongW(Item(dlg, IDC_OPERATION_PAGE), GWL_STYLE) & WS_GROUP);
    EXPECT_EQ(GetNextDlgGroupItem(HwndOf(dlg), Item(dlg, IDC_RULES_PAGE), FALSE),
              Item(dlg, IDC_OPERATION_PAGE));
    ExpectPage(dlg, 0);
    EXPECT_EQ(GetFocus(), Item(dlg, IDOK));

    // A click, as the player's: the button checks itself and notifies BN_CLICKED.
    SendMessageW(Item(dlg, IDC_OPERATION_PAGE), BM_CLICK, 0, 0);
    ExpectPage(dlg, 1);
    ExpectLineBreaks(box, TextOf(box));
    EXPECT_GE(SendMessageW(box, EM_GETLINECOUNT, 0, 0), 7);  // six lines and the empty last
    SendMessageW(Item(dlg, IDC_RULES_PAGE), BM_CLICK, 0, 0);
    ExpectPage(dlg, 0);
    ExpectLineBreaks(box, TextOf(box));
    // Once more on the page shown: it is built again, the same.
    SendMessageW(Item(dlg, IDC_RULES_PAGE), BM_CLICK, 0, 0);
    ExpectPage(dlg, 0);

    // Typing into the box changes nothing.
    SendMessageW(box, WM_CHAR, L'x', 1);
    SendMessageW(box, WM_CHAR, L'\b', 1);
    ExpectPage(dlg, 0);
    win32test::PostKey(GetFocus(), VK_RETURN);
  });
  EXPECT_EQ(result, IDOK);
}

// Where the last line of the box's own layout that holds text ends, in client pixels, at the
// scroll position the box has.
int LastTextBottom(HWND box) {
  const std::wstring text = TextOf(box);
  const std::size_t last = text.find_last_not_of(L"\r\n");
  if (last == std::wstring::npos) return 0;
  const LRESULT at = SendMessageW(box, EM_POSFROMCHAR, last, 0);
  HDC dc = GetDC(box);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(box, dc);
  return static_cast<short>(HIWORD(at)) + metrics.tmHeight;
}

// Where a page does not fit its box, a vertical scroll bar shows, and scrolled to its end the
// box shows the last line whole; where it fits, no bar. Whether the operation page fits
// depends on the font; the bar must agree with it all the same.
TEST(HelpDialog, AVerticalScrollBarShowsExactlyWhereTheTextDoesNotFit) {
  struct BarCase {
    const char* what;
    void (*show)(CHelpDlg&);
    int bar;  // 1, 0, or -1: as the font lays the page out
  };
  const BarCase cases[] = {
      {"the rules page on opening", [](CHelpDlg&) {}, 1},
      {"the operation page after the rules page",
       [](CHelpDlg& d) { SendMessageW(Item(d, IDC_OPERATION_PAGE), BM_CLICK, 0, 0); }, -1},
      {"the rules page again",
       [](CHelpDlg& d) { SendMessageW(Item(d, IDC_RULES_PAGE), BM_CLICK, 0, 0); }, 1},
      {"one short line", [](CHelpDlg& d) { d.SetDlgItemText(IDC_HELP_TEXT, "x"); }, 0},
      {"the rules page after it",
       [](CHelpDlg& d) { SendMessageW(Item(d, IDC_RULES_PAGE), BM_CLICK, 0, 0); }, 1},
  };
  CHelpDlg dlg;
  modal::Run(dlg, [&] {
    HWND box = Item(dlg, IDC_HELP_TEXT);
    for (const BarCase& c : cases) {
      SCOPED_TRACE(c.what);
      c.show(dlg);
      SCROLLBARINFO info{};
      info.cbSize = sizeof info;
      ASSERT_TRUE(GetScrollBarInfo(box, OBJID_VSCROLL, &info));
      const bool bar = !(info.rgstate[0] & STATE_SYSTEM_INVISIBLE);
      if (c.bar >= 0) {
        EXPECT_EQ(bar, c.bar == 1);
      }
      RECT shown{};
      SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&shown));
      SendMessageW(box, WM_VSCROLL, SB_TOP, 0);
      EXPECT_EQ(LastTextBottom(box) > shown.bottom, bar) << "the last line below the edge";
      SendMessageW(box, WM_VSCROLL, SB_BOTTOM, 0);
      EXPECT_LE(LastTextBottom(box), shown.bottom) << "scrolled to the end";
      SendMessageW(box, WM_VSCROLL, SB_TOP, 0);
    }
  });
}

TEST(HelpDialog, EveryOpeningStartsOnTheRulesPage) {
  for (int run = 0; run < 2; ++run) {
    CHelpDlg dlg;
    modal::Run(dlg, [&] {
      ExpectPage(dlg, 0);
      SendMessageW(Item(dlg, IDC_OPERATION_PAGE), BM_CLICK, 0, 0);
      win32test::PostKey(GetFocus(), VK_ESCAPE);
    });
  }
}

// The icon static of the system's own class holds icon 128 of the executable at the system's
// icon size; the texts are the template's.
TEST(AboutBox, ShowsIcon128AndItsTwoLinesAndClosesOnEnterAndEsc) {
  for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
    CVersionDlg dlg;
    const INT_PTR result = modal::Run(dlg, [&] {
      HWND hwnd = HwndOf(dlg);
      EXPECT_EQ(TextOf(hwnd), L"バージョン情報 Quellmar");
      std::vector<std::wstring> texts;
      HWND icon = nullptr;
      for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
            GetDlgCtrlID(child) != IDOK)
          icon = child;
        else
          texts.push_back(TextOf(child));
      }
      EXPECT_EQ(texts, (std::vector<std::wstring>{L"Quellmar Version 1.0",
                                                  L"(C) 2026 Quellmar 開発チーム", L"OK"}));
      ASSERT_NE(icon, nullptr);
      HICON shown = reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0));
      EXPECT_EQ(shown, LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME)));
      RECT r{};
      GetClientRect(icon, &r);
      EXPECT_EQ(r.right, GetSystemMetrics(SM_CXICON));
      EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYICON));
      EXPECT_EQ(GetFocus(), GetDlgItem(hwnd, IDOK));
      win32test::PostKey(GetFocus(), key);
    });
    EXPECT_EQ(result, key == VK_RETURN ? IDOK : IDCANCEL);
  }
}

}  // namespace
