// What every back end must do for the front, run against each back end the same way.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Backend.h"
#include "platform/Files.h"
#include "platform/Gdi.h"
#include "platform/Menu.h"
#include "platform/MessageMap.h"
#include "platform/Probe.h"
#include "platform/Resources.h"
#include "tests/conformance/Harness.h"

namespace {

// Runs one small dialog, a file, a lock and a tone through the platform layer and checks the
// answers that the front relies on. The dialog tests pass a script to harness::Run, which calls it
// inside the modal loop, because the native windows exist only during the run; each script
// finishes with EndDialog. The dialog is built from kTemplate, which the lookup functions at the
// end supply in place of the game's resources.
constexpr int kDialog = 900;
// The null back end's tests write 900, 902 and 904 as plain numbers, so a change here must be made
// there too.
constexpr int kLabel = 901, kEdit = 902, kButton = 903, kList = 904;

// A dialog of each control kind that the game's templates use, and Japanese text.
const platform::DialogTemplate kTemplate{
    .id = kDialog,
    .x = 0,
    .y = 0,
    .cx = 200,
    .cy = 120,
    .style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    .exStyle = 0,
    .menu = 0,
    .caption = "契約",
    .pointSize = 9,
    .face = "MS UI Gothic",
    .weight = 400,
    .italic = false,
    .charset = 128,
    .items = {
        {platform::ItemClass::Static, kLabel, "ラベル", 100, 10, 60, 10, WS_CHILD | WS_VISIBLE},
        {platform::ItemClass::Edit, kEdit, "abc", 100, 30, 60, 12,
         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
        {platform::ItemClass::Button, kButton, "押す", 100, 50, 60, 14,
         WS_CHILD | WS_VISIBLE | WS_TABSTOP},
        {platform::ItemClass::ListView, kList, "", 100, 70, 90, 40,
         WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_ALIGNLEFT},
    }};

// One rectangle painted on every WM_PAINT.
class PaintingDialog : public CDialog {
 public:
  PaintingDialog() : CDialog(kDialog) {}
  void OnPaint() {
    CPaintDC dc(this);
    CPen pen(PS_SOLID, 1, kPen);
    CBrush brush(kBrush);
    dc.SelectObject(&pen);
    dc.SelectObject(&brush);
    dc.Rectangle(10, 12, 30, 20);
  }
  // The three channels differ in each colour, so a back end that swaps red and blue fails: the pen
  // would come back as RGB(3, 2, 1).
  static constexpr COLORREF kPen = RGB(1, 2, 3);
  static constexpr COLORREF kBrush = RGB(200, 100, 50);
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PaintingDialog, CDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(Contract, ADialogFromItsTemplateHasItsControlsWithTheirTextsAndIds) {
  PaintingDialog dlg;
  // A failed ASSERT returns from the script only, before its EndDialog, so the check of the result
  // after the run still takes place.
  const INT_PTR result = harness::Run(dlg, [&] {
    ASSERT_NE(dlg.Native(), nullptr);
    EXPECT_EQ(dlg.Native()->GetText(), CString::Text("契約"));
    const std::vector<std::pair<int, const char*>> texts{
        {kLabel, "ラベル"}, {kEdit, "abc"}, {kButton, "押す"}};
    for (const auto& [id, text] : texts) {
      EXPECT_NE(dlg.GetDlgItem(id), nullptr) << id;
      EXPECT_EQ(dlg.GetDlgItemText(id), CString::Text(text)) << id;
    }
    EXPECT_EQ(dlg.GetDlgItem(999), nullptr);
    dlg.SetDlgItemText(kEdit, CString::Text("全角ｶﾅ"));
    EXPECT_EQ(dlg.GetDlgItem(kEdit)->Native()->GetText(), CString::Text("全角ｶﾅ"));
    // A control's rectangle lies inside the dialog's client area, where its template put it.
    CRect client;
    dlg.GetClientRect(&client);
    // The template's width of 200 is a lower bound in pixels; the exact scale is left to the back
    // end and its font.
    EXPECT_GE(client.Width(), 200);
    const CRect edit = dlg.GetDlgItem(kEdit)->Native()->ClientRect();
    EXPECT_GT(edit.Width(), 0);
    EXPECT_GT(edit.Height(), 0);
    // 42 is neither IDOK nor IDCANCEL, so getting it back shows that the value given here is what
    // DoModal returns.
    dlg.EndDialog(42);
  });
  EXPECT_EQ(result, 42);
  // The window went with the run.
  EXPECT_EQ(dlg.Native(), nullptr);
}

TEST(Contract, TheListViewAndTheEditBoxTakeTheirTypedOperations) {
  PaintingDialog dlg;
  harness::Run(dlg, [&] {
    ASSERT_NE(dlg.GetDlgItem(kList), nullptr);
    ASSERT_NE(dlg.GetDlgItem(kEdit), nullptr);
    platform::NativeWindow* list = dlg.GetDlgItem(kList)->Native();
    platform::NativeWindow* edit = dlg.GetDlgItem(kEdit)->Native();
    // The typed views double as a kind check: asking a control for a view of another kind must
    // give null, not a wrong cast.
    EXPECT_EQ(list->AsEditBox(), nullptr);
    EXPECT_EQ(edit->AsReportList(), nullptr);
    EXPECT_EQ(dlg.GetDlgItem(kButton)->Native()->AsReportList(), nullptr);
    ASSERT_NE(edit->AsEditBox(), nullptr);
    edit->AsEditBox()->LimitText(12);
    // From 0 to -1 selects the whole text, as in Windows.
    edit->AsEditBox()->SetSelection(0, -1);
    platform::ReportList* rows = list->AsReportList();
    ASSERT_NE(rows, nullptr);
    using platform::ColumnAlign;
    EXPECT_EQ(rows->InsertRow(0, CString::Text("行")), -1);  // no column yet
    EXPECT_EQ(rows->InsertColumn(-1, CString::Text("x"), ColumnAlign::Left, 10), -1);
    EXPECT_EQ(rows->InsertColumn(0, CString::Text("順位"), ColumnAlign::Right, 40), 0);
    // A position past the end appends: with one column present, 5 becomes 1. A negative position
    // is refused with -1, as the line for "x" shows.
    EXPECT_EQ(rows->InsertColumn(5, CString::Text("名前"), ColumnAlign::Left, -1), 1);
    EXPECT_EQ(rows->InsertRow(0, CString::Text("2")), 0);
    // Inserting at 0 again pushes "2" down to row 1, and the next insert at 9 lands at 2. The rows
    // then read 1, 2, 3.
    EXPECT_EQ(rows->InsertRow(0, CString::Text("1")), 0);
    EXPECT_EQ(rows->InsertRow(9, CString::Text("3")), 2);
    EXPECT_EQ(rows->InsertRow(-1, CString::Text("x")), -1);
    // With three rows and two columns, (2, 1) is the last cell; (3, 0) and (0, 2) are each one
    // step outside and must be refused.
    EXPECT_TRUE(rows->SetCellText(2, 1, CString::Text("名")));
    EXPECT_FALSE(rows->SetCellText(3, 0, CString::Text("x")));
    EXPECT_FALSE(rows->SetCellText(0, 2, CString::Text("x")));
    dlg.EndDialog(IDOK);
  });
}

TEST(Contract, RectangleFillsItsOutlineWithThePenAndItsInsideWithTheBrush) {
  PaintingDialog dlg;
  harness::Run(dlg, [&] {
    const harness::Pixels at = harness::Repainted(dlg);
    // The background is sampled at a point outside the rectangle instead of being fixed, since it
    // differs between back ends and is no colour at all in the null one.
    const std::optional<COLORREF> background = at(5, 5);
    ASSERT_NE(background, PaintingDialog::kPen);
    ASSERT_NE(background, PaintingDialog::kBrush);
    // Rectangle(10, 12, 30, 20) covers x 10..29 and y 12..19.
    for (int y = 8; y < 24; ++y) {
      // The scan takes in four pixels around the rectangle, x 6..33 and y 8..23, so that paint
      // spilling over an edge is caught. The right and bottom coordinates, 30 and 20, are
      // themselves outside.
      for (int x = 6; x < 34; ++x) {
        const bool inside = x >= 10 && x <= 29 && y >= 12 && y <= 19;
        const bool ring = inside && (x == 10 || x == 29 || y == 12 || y == 19);
        const std::optional<COLORREF> want = !inside ? background
                                             : ring  ? PaintingDialog::kPen
                                                     : PaintingDialog::kBrush;
        ASSERT_EQ(at(x, y), want) << x << "," << y;
      }
    }
    dlg.EndDialog(IDOK);
  });
}

TEST(Contract, AReplacedFileReadsBackByteForByteAndAMissingOneAsMissing) {
  const std::string path = harness::Folder() + "/ranking.txt";
  // This has to come before the first write, while the suite's folder has no ranking.txt.
  EXPECT_EQ(platform::ReadFileContents(path, 1 << 20).state,
            platform::FileContents::State::Missing);
  // The length is given because the zero byte inside would otherwise end the string; 14 counts 13
  // written bytes and the literal's own terminator. The lone \r and the \r\n would expose a
  // text-mode conversion, and 70000 bytes do not fit in one 64 KiB buffer.
  const std::vector<std::string> contents{std::string("\x83\x8c\x83\x78\x83\x8b 1\r\n\0\xff\r", 14),
                                          "", std::string(70000, 'x')};
  // Each round replaces the one before, so the empty content also shows that no old bytes remain.
  // The 70000 bytes must stay last: the read with a limit of 100 below depends on them.
  for (const std::string& bytes : contents) {
    ASSERT_EQ(platform::ReplaceFileContents(path, bytes), platform::FileError::None);
    const platform::FileContents read = platform::ReadFileContents(path, 1 << 20);
    EXPECT_EQ(read.state, platform::FileContents::State::Read);
    EXPECT_EQ(read.bytes, bytes);
  }
  // Longer than the limit: not read whole.
  EXPECT_EQ(platform::ReadFileContents(path, 100).state, platform::FileContents::State::Failed);
  // Replacing a file does not make its folder, which is why RankingStore calls MakeFolders before
  // it saves to the user's folder.
  EXPECT_EQ(platform::ReplaceFileContents(harness::Folder() + "/none/ranking.txt", "x"),
            platform::FileError::NoFolder);
}

// RankingStore releases its lock before it shows a message, so Release must end the hold at once
// and not leave it to the destructor.
TEST(Contract, LockIsHeldUntilReleased) {
  const std::string path = harness::Folder() + "/locked.txt";
  platform::FileLock lock;
  ASSERT_EQ(platform::LockFile(path, lock), platform::FileError::None);
  EXPECT_TRUE(lock.Held());
  lock.Release();
  EXPECT_FALSE(lock.Held());
}

TEST(Contract, ATonePlayedReturnsWithinItsLengthAndABound) {
  platform::StartSound();
  const auto start = std::chrono::steady_clock::now();
  const bool heard = platform::PlayTone(440, 30);  // heard or not: both are answers
  const auto took = std::chrono::steady_clock::now() - start;
  // A tone is not heard before it has played to its end: the first one after StartSound too,
  // while the output is still starting.
  if (heard) {
    // The lower bound applies only to a tone that was heard; without an output PlayTone may return
    // early.
    EXPECT_GE(took, std::chrono::milliseconds(30));
  }
  // The bound is the back ends' own wait for an output that does not answer, with room.
  EXPECT_LT(took, std::chrono::milliseconds(30) + std::chrono::seconds(5));
}

// --- The protocol: what each input of the player sends into the front ---

constexpr int kProtocolDialog = 910, kMenu = 911;
constexpr int kName = 912, kFirstRadio = 913, kSecondRadio = 914;
constexpr UINT kFirstItem = 920, kChosenItem = 921, kOtherPopupItem = 922;

// Enter's default button, a radio group, an edit box for the focus, a menu bar and room to
// press on the client area away from every control.
const platform::DialogTemplate kProtocolTemplate{
    .id = kProtocolDialog,
    .x = 0,
    .y = 0,
    .cx = 200,
    .cy = 120,
    .style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    .exStyle = 0,
    .menu = kMenu,
    .caption = "手順",
    .pointSize = 9,
    .face = "MS UI Gothic",
    .weight = 400,
    .italic = false,
    .charset = 128,
    .items = {
        {platform::ItemClass::Edit, kName, "", 110, 10, 80, 12,
         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
        {platform::ItemClass::Button, kFirstRadio, "一", 110, 30, 80, 10,
         WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON},
        {platform::ItemClass::Button, kSecondRadio, "二", 110, 44, 80, 10,
         WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON},
        {platform::ItemClass::Button, IDOK, "OK", 110, 96, 40, 14,
         WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
    }};

const platform::MenuTemplate kMenuTemplate{
    kMenu,
    {
        {MF_POPUP,
         0,
         "ファイル",
         {{MF_STRING, kFirstItem, "一番目", {}}, {MF_STRING, kChosenItem, "二番目", {}}}},
        {MF_POPUP, 0, "表示", {{MF_STRING, kOtherPopupItem, "三番目", {}}}},
    }};

// Two 16-bit halves, low first, as MAKELPARAM packs them.
constexpr LPARAM Pack(int low, int high) {
  return static_cast<LPARAM>((static_cast<unsigned>(low) & 0xFFFF) |
                             ((static_cast<unsigned>(high) & 0xFFFF) << 16));
}

// A message of the protocol as the dialog received it. For WM_INITMENUPOPUP, wParam is
// replaced by the first item's id of the popup it named (0: no front menu), since the pointer
// itself says nothing across runs.
struct Message {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  friend bool operator==(const Message&, const Message&) = default;
  friend void PrintTo(const Message& m, std::ostream* os) {
    const char* name = m.message == WM_LBUTTONDOWN     ? "WM_LBUTTONDOWN"
                       : m.message == WM_COMMAND       ? "WM_COMMAND"
                       : m.message == WM_SYSCOMMAND    ? "WM_SYSCOMMAND"
                       : m.message == WM_INITMENUPOPUP ? "WM_INITMENUPOPUP"
                                                       : "?";
    *os << name << "(0x" << std::hex << m.wParam << ", 0x" << m.lParam << std::dec << ")";
  }
};

// Records every message of the protocol that reaches it, handled or not, and answers them as
// the game's dialogs do: the system command through Default, Enter and Esc through the
// framework's OnOK and OnCancel, which end the dialog.
class ProtocolDialog : public CDialog {
 public:
  ProtocolDialog() : CDialog(kProtocolDialog) {}

  std::vector<Message> seen;

 protected:
  void OnLButtonDown(UINT flags, CPoint p) {
    seen.push_back({WM_LBUTTONDOWN, flags, Pack(p.x, p.y)});
  }
  // The system's own way into its menu loop (SC_MOUSEMENU, SC_KEYMENU), which the Win32 back
  // end passes on as it comes, is no command of the protocol: it goes straight back to the
  // window system, unrecorded.
  void OnSysCommand(UINT id, LPARAM lParam) {
    const UINT command = id & 0xFFF0;
    if (command == kMouseMenu || command == kKeyMenu) {
      CDialog::DefWindowProc(WM_SYSCOMMAND, id, lParam);
      return;
    }
    seen.push_back({WM_SYSCOMMAND, id, lParam});
    Default();
  }
  static constexpr UINT kMouseMenu = 0xF090, kKeyMenu = 0xF100;
  void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) {
    const UINT first = popup && popup->GetMenuItemCount() > 0 ? popup->GetMenuItemID(0) : 0;
    seen.push_back({WM_INITMENUPOPUP, first, Pack(index, sysMenu ? 1 : 0)});
  }
  void OnOK() override {
    seen.push_back({WM_COMMAND, IDOK, 0});
    CDialog::OnOK();
  }
  void OnCancel() override {
    seen.push_back({WM_COMMAND, IDCANCEL, 0});
    CDialog::OnCancel();
  }
  void OnFirstItem() { seen.push_back({WM_COMMAND, kFirstItem, 0}); }
  void OnChosenItem() { seen.push_back({WM_COMMAND, kChosenItem, 0}); }
  void OnFirstRadio() { seen.push_back({WM_COMMAND, MAKEWPARAM(kFirstRadio, BN_CLICKED), 0}); }
  void OnSecondRadio() { seen.push_back({WM_COMMAND, MAKEWPARAM(kSecondRadio, BN_CLICKED), 0}); }
  // A protocol message that no handler above took: a wrong id shows here as it came. The
  // controls' other notifications (an edit box's focus and changes) are no part of it.
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if ((message == WM_COMMAND && HIWORD(wParam) == 0) || message == WM_LBUTTONDOWN ||
        message == WM_INITMENUPOPUP)
      seen.push_back({message, wParam, lParam});
    return CDialog::DefWindowProc(message, wParam, lParam);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ProtocolDialog, CDialog)
ON_WM_LBUTTONDOWN_HANDLER(OnLButtonDown)
ON_WM_SYSCOMMAND()
ON_WM_INITMENUPOPUP()
ON_COMMAND(kFirstItem, OnFirstItem)
ON_COMMAND(kChosenItem, OnChosenItem)
ON_BN_CLICKED(kFirstRadio, OnFirstRadio)
ON_BN_CLICKED(kSecondRadio, OnSecondRadio)
END_MESSAGE_MAP()

using harness::Input;

struct ProtocolCase {
  const char* name;
  Input input;
  std::vector<Message> messages;        // in order
  std::vector<platform::Event> events;  // the probe's, in order
  INT_PTR result;                       // what DoModal returns; -2: the dialog stayed open
  int focus = kName;                    // the control with the focus for the input
  friend void PrintTo(const ProtocolCase& c, std::ostream* os) { *os << c.name; }
};

constexpr CPoint kPoint{37, 61};  // on the client area, below the menu bar and off every control
const LPARAM kPointParam = Pack(kPoint.x, kPoint.y);

class Protocol : public testing::TestWithParam<ProtocolCase> {};

// Each input once, through the toolkit, and what the front was sent for it: nothing more and
// nothing less (WM_PAINT aside, which comes whenever the window system wants it).
TEST_P(Protocol, EachInputSendsItsMessagesAndNothingElse) {
  const ProtocolCase& c = GetParam();
  ProtocolDialog dlg;
  platform::Probe probe;
  const harness::Where where{kPoint, 0, kChosenItem, kSecondRadio, IDOK, c.focus};
  std::function<bool()> windowGone;
  bool delivered = true;
  std::vector<Message> before;
  int firstChecked = -1, secondChecked = -1;
  const INT_PTR result =
      harness::Run(dlg, {[&] {
                           dlg.GetDlgItem(kFirstRadio)->Native()->SetCheck(1);
                           dlg.GetDlgItem(c.focus)->SetFocus();
                           windowGone = harness::WindowGoneLater(dlg);
                         },
                         [&] {
                           // What the showing of the dialog sent (nothing of the protocol, paint
                           // aside).
                           before = std::exchange(dlg.seen, {});
                           probe.events.clear();
                           delivered = harness::Deliver(dlg, c.input, where);
                         },
                         [&] {
                           if (!dlg.Native()) return;
                           firstChecked = dlg.GetDlgItem(kFirstRadio)->Native()->GetCheck();
                           secondChecked = dlg.GetDlgItem(kSecondRadio)->Native()->GetCheck();
                         }});
  if (!delivered) GTEST_SKIP() << "this back end leaves the input out";
  EXPECT_EQ(before, std::vector<Message>{});
  EXPECT_EQ(dlg.seen, c.messages);
  EXPECT_EQ(probe.events, c.events);
  EXPECT_EQ(result, c.result);
  // However it ended, the toolkit's window went with the run.
  EXPECT_EQ(dlg.Native(), nullptr);
  ASSERT_TRUE(windowGone);
  EXPECT_TRUE(windowGone());
  if (c.input == Input::RadioClick && harness::kRadioButtonsCheckThemselves) {
    EXPECT_EQ(firstChecked, 0);
    EXPECT_EQ(secondChecked, 1);
  }
}

const Message kPress{WM_LBUTTONDOWN, MK_LBUTTON, kPointParam};

INSTANTIATE_TEST_SUITE_P(
    Inputs, Protocol,
    testing::Values(
        ProtocolCase{"PressOnTheClientArea", Input::Press, {kPress}, {}, -2},
        // No double-click message: the second press is a press like the first.
        ProtocolCase{"QuickSecondPress", Input::QuickSecondPress, {kPress, kPress}, {}, -2},
        ProtocolCase{"EnterIsTheDefaultButton", Input::Enter, {{WM_COMMAND, IDOK, 0}}, {}, IDOK},
        ProtocolCase{
            "EnterOnTheDefaultButtonItself", Input::Enter, {{WM_COMMAND, IDOK, 0}}, {}, IDOK, IDOK},
        ProtocolCase{"EscIsCancel", Input::Esc, {{WM_COMMAND, IDCANCEL, 0}}, {}, IDCANCEL},
        // The back end's default handling answers SC_CLOSE with Cancel.
        ProtocolCase{"TheCloseBoxIsCancel",
                     Input::CloseBox,
                     {{WM_SYSCOMMAND, SC_CLOSE, 0}, {WM_COMMAND, IDCANCEL, 0}},
                     {platform::DefaultEvent()},
                     IDCANCEL},
        // The popup is updated before it opens; the item's command comes after.
        ProtocolCase{"AMenuItem",
                     Input::MenuItem,
                     {{WM_INITMENUPOPUP, kFirstItem, Pack(0, 0)}, {WM_COMMAND, kChosenItem, 0}},
                     {},
                     -2},
        ProtocolCase{"APopupOpening",
                     Input::PopupOpening,
                     {{WM_INITMENUPOPUP, kFirstItem, Pack(0, 0)}},
                     {},
                     -2},
        ProtocolCase{"ARadioClick",
                     Input::RadioClick,
                     {{WM_COMMAND, MAKEWPARAM(kSecondRadio, BN_CLICKED), 0}},
                     {},
                     -2},
        ProtocolCase{"APushButtonClick", Input::ButtonClick, {{WM_COMMAND, IDOK, 0}}, {}, IDOK}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The suite's own resources: its two dialogs and the menu bar of the second; no strings or
// icons.
namespace platform {
const DialogTemplate* FindDialogTemplate(int id) {
  return id == kDialog ? &kTemplate : id == kProtocolDialog ? &kProtocolTemplate : nullptr;
}
const char* FindStringResource(int) { return nullptr; }
const IconResource* FindIconResource(int) { return nullptr; }
const MenuTemplate* FindMenuTemplate(int id) { return id == kMenu ? &kMenuTemplate : nullptr; }
}  // namespace platform
