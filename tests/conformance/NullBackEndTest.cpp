// What the null back end does in place of a player: the tests that link it rely on it.
#include <gtest/gtest.h>

#include "platform/Effects.h"
#include "platform/null/Null.h"
#include "tests/conformance/Harness.h"

namespace {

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
  EXPECT_EQ(harness::Run(dlg, [] {}), IDCANCEL);
  INT_PTR closed = harness::Run(dlg, [&] {
    static_cast<platform::null::Window*>(dlg.Native())->Send(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_TRUE(static_cast<platform::null::Window*>(dlg.Native())->Ended());
  });
  EXPECT_EQ(closed, IDCANCEL);
}

}  // namespace
