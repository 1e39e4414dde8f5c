// What the null back end does in place of a player: the tests that link it rely on it.
#include <gtest/gtest.h>

#include <utility>

#include "platform/ToneAndMessageBox.h"
#include "platform/null/Null.h"
#include "tests/conformance/Harness.h"

namespace {

// Checks the answers and records that let tests run with nobody at the screen: message boxes
// answer themselves, unfinished dialogs close, and lists and edit boxes keep what they were given.
// The dialogs here use number 900, the contract suite's template, whose lookup must be linked in.
// The list of message boxes is shared by the whole program, so it is cleared before each case.
TEST(NullBackEnd, AMessageBoxAnswersWithItsFirstButtonAndIsKept) {
  struct Case {
    UINT type;
    int answer;
  };
  const Case cases[] = {
      {MB_OK, IDOK},           {MB_OKCANCEL, IDOK},       {MB_YESNO, IDYES},
      {MB_YESNOCANCEL, IDYES}, {MB_RETRYCANCEL, IDRETRY}, {MB_ABORTRETRYIGNORE, IDABORT}};
  for (const Case& c : cases) {
    platform::null::MessageBoxes().clear();
    EXPECT_EQ(AfxMessageBox(CString::Text("文"), c.type), c.answer) << c.type;
    ASSERT_EQ(platform::null::MessageBoxes().size(), 1U);
    EXPECT_EQ(platform::null::MessageBoxes()[0].text, CString::Text("文").bytes());
    EXPECT_EQ(platform::null::MessageBoxes()[0].type & MB_TYPEMASK, c.type);
  }
}

TEST(NullBackEnd, ADialogItsDriverLeavesOpenEndsAsClosedAndTheCloseBoxIsCancel) {
  CDialog dlg(900);
  // The back end's own answer, without the harness, which ends what its steps leave open.
  platform::null::Driver previous = platform::null::SetDriver({});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  platform::null::SetDriver(std::move(previous));
  INT_PTR closed = harness::Run(dlg, [&] {
    static_cast<platform::null::Window*>(dlg.Native())->Send(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_TRUE(static_cast<platform::null::Window*>(dlg.Native())->Ended());
  });
  EXPECT_EQ(closed, IDCANCEL);
}

// The rows the ranking dialog fills are kept as the front inserted them, for the tests.
TEST(NullBackEnd, TheReportListAndTheEditBoxKeepWhatTheFrontSet) {
  CDialog dlg(900);
  harness::Run(dlg, [&] {
    auto* list = static_cast<platform::null::RecordingReportList*>(
        dlg.GetDlgItem(904)->Native()->AsReportList());
    list->InsertColumn(0, CString::Text("名前"), platform::ColumnAlign::Right, 40);
    // Each insert moves later columns right: 名前 goes from 0 to 1 here and to 2 with the next
    // insert, giving 順位, 点, 名前.
    list->InsertColumn(0, CString::Text("順位"), platform::ColumnAlign::Center, 30);
    list->InsertColumn(1, CString::Text("点"), platform::ColumnAlign::Right, 40);
    list->InsertRow(0, CString::Text("1"));
    list->SetCellText(0, 1, CString::Text("太郎"));
    ASSERT_EQ(list->columns.size(), 3U);
    EXPECT_EQ(list->columns[0].heading, CString::Text("順位"));
    // Center was asked for, but the first column is kept left-aligned, as in a Windows list view.
    EXPECT_EQ(list->columns[0].align, platform::ColumnAlign::Left);
    EXPECT_EQ(list->columns[1].align, platform::ColumnAlign::Right);
    EXPECT_EQ(list->columns[1].width, 40);
    // The third cell was never set and reads as empty, so a row has one cell for each column.
    EXPECT_EQ(list->rows, (std::vector<std::vector<CString>>{
                              {CString::Text("1"), CString::Text("太郎"), CString()}}));
    auto* edit =
        static_cast<platform::null::RecordingEditBox*>(dlg.GetDlgItem(902)->Native()->AsEditBox());
    EXPECT_EQ(edit->limit, 30000);
    edit->LimitText(0);
    // A limit of 0 means the largest one, not an edit box that takes no text.
    EXPECT_EQ(edit->limit, 0x7FFFFFFE);
  });
}

}  // namespace
