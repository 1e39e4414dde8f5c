// The high-score dialog as a real dialog of the window system: the SysListView32 report list
// as the table holds it, the name box whose limit counts CP932 bytes, and the data exchange
// with its failure.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/GameDlg.h"
#include "platform/win32/TestHooks.h"
#include "ranking/RankingDlg.h"
#include "tests/game/GameDlgAccess.h"
#include "tests/ranking/Tables.h"
#include "tests/win32/Support.h"
// After <windows.h>.
#include <oleacc.h>

namespace {

using platform::HwndOf;
using win32test::TextOf;
using win32test::Wide;
namespace modal = win32test::modal;
using Rows = std::vector<std::vector<std::wstring>>;

// The result of GetDlgItem is dereferenced at once, so the id must belong to the dialog and its
// window must exist: call this only from inside the callback given to modal::Run.
HWND Item(CWnd& dlg, int id) { return HwndOf(*dlg.GetDlgItem(id)); }
std::string Bytes(const char* utf8) { return CString::Text(utf8).bytes(); }

// Row and column travel separately: the row in the WPARAM, the column in iSubItem. The limit of 64
// includes the terminator, so a longer cell would come back cut at 63 characters.
std::wstring CellText(HWND list, int row, int column) {
  wchar_t text[64] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 64;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

// Reads exactly three cells per row, whatever the list has. An extra column would not show up here
// but in the comparison of Columns.
Rows ListRows(HWND list) {
  Rows rows;
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int r = 0; r < count; ++r)
    rows.push_back({CellText(list, r, 0), CellText(list, r, 1), CellText(list, r, 2)});
  return rows;
}

// The defaulted equality compares heading, format and width together. googletest finds PrintTo
// through the type and uses it to print a mismatch readably.
struct Column {
  std::wstring heading;
  int format;
  int width;
  friend bool operator==(const Column&, const Column&) = default;
  friend void PrintTo(const Column& c, std::ostream* os) {
    *os << win32test::Utf8(c.heading) << " fmt " << c.format << " width " << c.width;
  }
};

// Asks for column 0, 1, 2 and so on until the control answers FALSE for an index it does not have,
// so the count comes from the list and a surplus column fails the comparison.
std::vector<Column> Columns(HWND list) {
  std::vector<Column> columns;
  for (int i = 0;; ++i) {
    wchar_t text[32] = {};
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
    c.pszText = text;
    c.cchTextMax = 32;
    if (!SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c)))
      break;
    // Only the justification bits are kept, so other flags the control may report in fmt cannot
    // upset the comparison.
    columns.push_back({text, c.fmt & LVCFMT_JUSTIFYMASK, c.cx});
  }
  return columns;
}

// The dialog over the main dialog, listing one of its tables, as the game opens it.
class RankingDialog : public testing::Test {
 protected:
  // Levels count from 1 and the tables from 0, so level 3 shows rankings[2]. The dialog gets a
  // pointer into game_'s own store, not a table of the test's. A second call destroys the previous
  // dialog, and references to it die with it.
  CRankingDlg& Open(bool entryMode, int level) {
    dlg_ = std::make_unique<CRankingDlg>(&game_);
    dlg_->SetTable(&Inside(Inside(game_).store).rankings[level - 1]);
    dlg_->SetEntryMode(entryMode);
    dlg_->SetLevel(level);
    return *dlg_;
  }

  // Declared before dlg_ and so destroyed after it: the dialog points to this object and to a
  // table inside it.
  CGameDlg game_;
  std::unique_ptr<CRankingDlg> dlg_;
};

struct ViewCase {
  const char* name;
  int level;
  std::vector<tables::Entry> entries;
  Rows rows;
  friend void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }
};

class RankingView : public RankingDialog, public testing::WithParamInterface<ViewCase> {};

TEST_P(RankingView, ListsTheGivenTableInTheRealListViewWithTheNameBoxDisabled) {
  const ViewCase& c = GetParam();
  // The table is filled before the dialog opens, in the same slot that Open hands over by address.
  Inside(Inside(game_).store).rankings[c.level - 1] = tables::Make(c.entries);
  CRankingDlg& dlg = Open(false, c.level);
  const INT_PTR result = modal::Run(dlg, [&] {
    HWND list = Item(dlg, IDC_RANKING_LIST);
    wchar_t cls[32] = {};
    GetClassNameW(list, cls, 32);
    EXPECT_STREQ(cls, L"SysListView32");
    EXPECT_EQ(GetWindowLongW(list, GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
    EXPECT_EQ(Columns(list), (std::vector<Column>{{L"順位", LVCFMT_RIGHT, 50},
                                                  {L"得点", LVCFMT_RIGHT, 50},
                                                  {L"名前", LVCFMT_LEFT, 120}}));
    EXPECT_EQ(ListRows(list), c.rows);
    EXPECT_EQ(TextOf(HwndOf(dlg)), L"ハイスコア");
    EXPECT_EQ(TextOf(Item(dlg, IDC_RANKING_GROUP)),
              L"レベル " + std::to_wstring(c.level) + L" のランキング");
    EXPECT_EQ(TextOf(Item(dlg, IDC_RANKING_MESSAGE)), L"");
    EXPECT_FALSE(IsWindowEnabled(Item(dlg, IDC_PLAYER_NAME)));
    // With the name box disabled, the focus lies on OK, and the Return posted below goes to that
    // button.
    EXPECT_EQ(GetFocus(), Item(dlg, IDOK));
    win32test::PostKey(GetFocus(), VK_RETURN);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dlg.playerName, CString());  // no "no name" outside entry mode
  // Viewing must leave the table as it was, even though the dialog is closed with OK.
  EXPECT_EQ(tables::Describe(Inside(Inside(game_).store).rankings[c.level - 1]),
            tables::Describe(c.entries));
}

// Scores fall from 1000 in steps of 100 while the names run on from A: the first entry is 1000
// "A", the last 100 "J".
std::vector<tables::Entry> TenEntries() {
  std::vector<tables::Entry> e;
  for (int i = 0; i < 10; ++i)
    e.push_back({1000 - 100 * i, std::string(1, static_cast<char>('A' + i))});
  return e;
}

// The rows expected for TenEntries, with the rank added as text from 1: the last is "10", "100",
// "J". Both loops must change together.
Rows TenRows() {
  Rows rows;
  for (int i = 0; i < 10; ++i)
    rows.push_back({std::to_wstring(i + 1), std::to_wstring(1000 - 100 * i),
                    std::wstring(1, static_cast<wchar_t>(L'A' + i))});
  return rows;
}

// The 29 bytes of the last case are 14 double-byte characters and one x. The lambda turns each
// case's name into part of the test name, so names must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Tables, RankingView,
                         testing::Values(ViewCase{"Empty", 1, {}, {}},
                                         ViewCase{"FullInTableOrder", 2, TenEntries(), TenRows()},
                                         ViewCase{"NegativeScoreWithItsSign",
                                                  1,
                                                  {{5, "a"}, {-42, "b"}},
                                                  {{L"1", L"5", L"a"}, {L"2", L"-42", L"b"}}},
                                         // ソ and 表 end in the byte of a backslash.
                                         ViewCase{
                                             "StoredNameOf29BytesWhole",
                                             3,
                                             {{7, Bytes("ソ表あいうえおかきくけこさし") + "x"}},
                                             {{L"1", L"7", L"ソ表あいうえおかきくけこさしx"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Entry mode ---

// Typing as the keyboard delivers it: one WM_CHAR per UTF-16 unit.
void Type(HWND edit, const std::wstring& text) {
  // Sent, not posted: the box has dealt with each character before the next one goes out, and the
  // text can be read as soon as this returns.
  for (wchar_t c : text) SendMessageW(edit, WM_CHAR, c, 1);
}

// A failed ASSERT_TRUE leaves only this function; the caller goes on with the old clipboard.
void SetClipboard(HWND owner, const std::wstring& text) {
  ASSERT_TRUE(OpenClipboard(owner));
  // Emptying also makes the owner window the clipboard's owner, which has to happen before data is
  // set.
  EmptyClipboard();
  // The clipboard wants movable memory and a terminated string, hence the one extra character.
  HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<wchar_t*>(GlobalLock(data)));
  GlobalUnlock(data);
  // Once this succeeds the system owns the memory, so it is not freed here.
  EXPECT_TRUE(SetClipboardData(CF_UNICODETEXT, data));
  CloseClipboard();
}

// Ctrl+V, as the keyboard sends it to the box.
void Paste(HWND edit, const std::wstring& text) {
  SetClipboard(edit, text);
  // 0x16 is the control character that Ctrl+V produces, and the edit control answers it by
  // pasting.
  SendMessageW(edit, WM_CHAR, 0x16, 1);
}

// The input acts on the open box, shown is the box's text before OK, and playerName is what the
// dialog holds after it. The two differ for the empty box, which shows nothing but yields "no
// name".
struct InputCase {
  const char* name;
  std::function<void(HWND)> input;
  std::wstring shown;
  const char* playerName;  // UTF-8
  friend void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }
};

class RankingEntryInput : public RankingDialog, public testing::WithParamInterface<InputCase> {};

// The box takes at most 12 bytes of CP932 and only what CP932 holds; OK takes what it shows.
TEST_P(RankingEntryInput, TheNameBoxCountsCp932BytesAndRefusesWhatItCannotHold) {
  CRankingDlg& dlg = Open(true, 1);
  const INT_PTR result = modal::Run(dlg, [&] {
    HWND box = Item(dlg, IDC_PLAYER_NAME);
    EXPECT_TRUE(IsWindowEnabled(box));
    EXPECT_EQ(GetFocus(), box);
    EXPECT_EQ(TextOf(Item(dlg, IDC_RANKING_MESSAGE)),
              L"Great!あなたはランキング入りしました。名前を入れてください。");
    EXPECT_EQ(SendMessageW(box, EM_GETLIMITTEXT, 0, 0), 12);
    GetParam().input(box);
    EXPECT_EQ(TextOf(box), GetParam().shown);
    win32test::PostKey(box, VK_RETURN);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dlg.playerName, CString::Text(GetParam().playerName));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RankingEntryInput,
    testing::Values(
        InputCase{"TheThirteenthByteIsRefused", [](HWND b) { Type(b, L"ABCDEFGHIJKLM"); },
                  L"ABCDEFGHIJKL", "ABCDEFGHIJKL"},
        InputCase{"SixDoubleByteCharactersFillIt", [](HWND b) { Type(b, L"クエルマー名前"); },
                  L"クエルマー名", "クエルマー名"},
        InputCase{"ADoubleByteCharacterIsNeverSplit",
                  [](HWND b) {
                    // Eleven single bytes leave one of the twelve free.
                    Type(b, L"ABCDEFGHIJK");
                    Type(b, L"あ");  // two bytes where one is left
                    Type(b, L"ｱ");   // a half-width katakana takes one
                  },
                  L"ABCDEFGHIJKｱ", "ABCDEFGHIJKｱ"},
        InputCase{"WhatCp932LacksIsRefused", [](HWND b) { Type(b, L"a한\U0001F600€b"); }, L"ab",
                  "ab"},
        InputCase{"ASelectionIsReplacedWithinTheLimit",
                  [](HWND b) {
                    Type(b, L"あいうえおか");
                    // The text is full at 12 bytes. Replacing あ frees two, き takes them, and く
                    // finds no room.
                    SendMessageW(b, EM_SETSEL, 0, 1);  // あ selected: its two bytes free
                    Type(b, L"きく");
                  },
                  L"きいうえおか", "きいうえおか"},
        InputCase{"APasteTakesWholeCharactersUpToItsFirstLineBreak",
                  [](HWND b) {
                    Type(b, L"ab");
                    // "ab" and five half-width katakana make 7 bytes, カキ brings them to 11, and ク
                    // would need a thirteenth. The X would fit in the byte left over, yet stays
                    // out.
                    Paste(b, L"ｱｲｳｴｵカキクケ\r\nX");
                  },
                  L"abｱｲｳｴｵカキ", "abｱｲｳｴｵカキ"},
        InputCase{"APasteWithACharacterCp932LacksPutsNothingIn",
                  [](HWND b) {
                    Type(b, L"ab");
                    // Unlike typing, where the characters around a refused one still go in, one
                    // such character drops the whole paste, even the "cd" before it.
                    Paste(b, L"cd한ef");
                  },
                  L"ab", "ab"},
        // A tab would split the name's line of ranking.txt.
        InputCase{"APasteLeavesControlCharactersOutAndKeepsTheRest",
                  [](HWND b) {
                    Type(b, L"ab");
                    // The literal is split because C is a hexadecimal digit and would otherwise be
                    // read as part of \x7f.
                    Paste(b,
                          L"AA\tBB\x01\x1b\x7f"
                          L"C");
                  },
                  L"abAABBC", "abAABBC"},
        InputCase{"TypedControlCharactersPutNothingIn",
                  [](HWND b) {
                    // Sent straight to the box, these bypass the dialog's keyboard handling:
                    // Return does not press OK and Tab does not move the focus, so the box itself
                    // has to drop them.
                    Type(b,
                         L"a\t\x1b\x7f\x1f\x02\r\n"
                         L"b");
                    // WM_IME_CHAR is a second way in, and control characters must be stopped there
                    // as well, while the c passes.
                    for (wchar_t c : std::wstring(L"\t\x7f"
                                                  L"c"))
                      SendMessageW(b, WM_IME_CHAR, c, 1);
                    win32test::PumpPosted();
                  },
                  L"abc", "abc"},
        InputCase{"CtrlASelectsEverything",
                  [](HWND b) {
                    // \x01 is what Ctrl+A produces. It selects "abc", and the d then replaces the
                    // selection.
                    Type(b,
                         L"abc\x01"
                         L"d");
                  },
                  L"d", "d"},
        InputCase{"AnInputMethodsCharactersObeyItToo",
                  [](HWND b) {
                    // Six characters fill the 12 bytes. The seventh has no room, and the last is
                    // not in CP932 at all.
                    for (wchar_t c : std::wstring(L"名前名前名前名한"))
                      SendMessageW(b, WM_IME_CHAR, c, 1);
                    // The default handling may post each as a WM_CHAR: let those arrive.
                    win32test::PumpPosted();
                  },
                  L"名前名前名前", "名前名前名前"},
        InputCase{"BackspaceStillWorksAtTheLimit",
                  [](HWND b) {
                    // Backspace has to pass although the box is full. It frees the two bytes of 名,
                    // which A and B then take.
                    Type(b, L"クエルマー名");
                    Type(b, L"\b");
                    Type(b, L"AB");
                  },
                  L"クエルマーAB", "クエルマーAB"},
        InputCase{"AnEmptyBoxGivesNoName", [](HWND) {}, L"", "no name"}),
    [](const auto& info) { return std::string(info.param.name); });

// What a screen reader reads of the name box: its name, the same in the view, where the
// message above it is empty, and in the entry; the role and the state are the system's.
TEST_F(RankingDialog, AScreenReaderReadsTheNameBoxsNameInTheViewAndInTheEntry) {
  // S_FALSE, for COM already initialised on this thread, also counts as success, and either result
  // needs the CoUninitialize at the end.
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  for (const bool entryMode : {false, true}) {
    SCOPED_TRACE(entryMode ? "entry" : "view");
    CRankingDlg& dlg = Open(entryMode, 1);
    modal::Run(dlg, [&] {
      IAccessible* box = nullptr;
      ASSERT_EQ(
          AccessibleObjectFromWindow(Item(dlg, IDC_PLAYER_NAME), static_cast<DWORD>(OBJID_CLIENT),
                                     IID_IAccessible, reinterpret_cast<void**>(&box)),
          S_OK);
      VARIANT self{};
      self.vt = VT_I4;
      // Asks about the box itself, not one of its children.
      self.lVal = CHILDID_SELF;
      BSTR name = nullptr;
      EXPECT_EQ(box->get_accName(self, &name), S_OK);
      // A missing name comes back as null, from which no wstring may be built; "(none)" makes that
      // a readable failure.
      EXPECT_EQ(std::wstring(name ? name : L"(none)"), L"名前");
      SysFreeString(name);
      VARIANT role{}, state{};
      ASSERT_EQ(box->get_accRole(self, &role), S_OK);
      EXPECT_EQ(role.lVal, ROLE_SYSTEM_TEXT);
      ASSERT_EQ(box->get_accState(self, &state), S_OK);
      // The unavailable bit stands for a disabled window, so it must be set in the view and clear
      // in entry mode.
      EXPECT_EQ((state.lVal & STATE_SYSTEM_UNAVAILABLE) != 0, !entryMode);
      box->Release();
      win32test::PostKey(GetFocus(), VK_ESCAPE);
    });
  }
  CoUninitialize();
}

TEST_F(RankingDialog, EscLeavesTheNameEmptyWhateverWasTyped) {
  CRankingDlg& dlg = Open(true, 1);
  EXPECT_EQ(modal::Run(dlg,
                       [&] {
                         HWND box = Item(dlg, IDC_PLAYER_NAME);
                         Type(box, L"名前");
                         win32test::PostKey(box, VK_ESCAPE);
                       }),
            IDCANCEL);
  // Cancelling differs from OK on an empty box: the name stays empty and does not become "no
  // name".
  EXPECT_EQ(dlg.playerName, CString());
}

// A name longer than the box takes (set past it, as only a program can) fails the exchange:
// the framework's message, then the box holds the focus with its whole text selected.
TEST_F(RankingDialog, ANameLongerThanTwelveBytesFailsTheExchangeAndKeepsTheDialogOpen) {
  CRankingDlg& dlg = Open(true, 1);
  std::wstring message;
  modal::Run(dlg, [&] {
    HWND box = Item(dlg, IDC_PLAYER_NAME);
    // The edit control's limit holds for user input, not for text set by a program, so these seven
    // characters go in whole.
    SetWindowTextW(box, L"あいうえおかき");  // 14 bytes
    bool seen = false;
    // Must be set up before the click: BM_CLICK is sent and does not return while the message box
    // is open, so only this callback can read and close it.
    win32test::nested::WhenOpens(
        HwndOf(dlg),
        [&](HWND shown) {
          message = TextOf(GetDlgItem(shown, 0xFFFF));
          // Posted, so the callback can finish before the message box handles its OK.
          PostMessageW(shown, WM_COMMAND, IDOK, 0);
        },
        &seen);
    SendMessageW(Item(dlg, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(IsWindow(HwndOf(dlg)));
    EXPECT_EQ(GetFocus(), box);
    // Start values that the expected selection of 0 to 7 does not have, so an unanswered EM_GETSEL
    // cannot pass.
    DWORD start = 1, end = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 7u);  // characters: the whole text
    // The failed OK left the dialog open, so the test ends it itself to let modal::Run return.
    dlg.EndDialog(IDCANCEL);
  });
  // The framework's text speaks of characters, though the limit here counts bytes: seven
  // characters were refused because they take 14.
  EXPECT_EQ(message, L"Please enter no more than 12 characters.");
}

}  // namespace
