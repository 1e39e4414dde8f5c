// What every back end must do for the front, run against each back end the same way.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/Files.h"
#include "platform/Gdi.h"
#include "platform/MessageMap.h"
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

}  // namespace

// The suite's own resources: its one dialog, no strings, icons or menus.
namespace platform {
// These four have the same signatures as the lookups in res/, so a program can link one set or the
// other, not both.
const DialogTemplate* FindDialogTemplate(int id) { return id == kDialog ? &kTemplate : nullptr; }
const char* FindStringResource(int) { return nullptr; }
const IconResource* FindIconResource(int) { return nullptr; }
const MenuTemplate* FindMenuTemplate(int) { return nullptr; }
}  // namespace platform
