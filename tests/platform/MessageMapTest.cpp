// Dispatch through message maps, without any window.
#include <gtest/gtest.h>

#include <string>

#include "platform/Wnd.h"

namespace {

class Commands : public CDialog {
 public:
  Commands() : CDialog(0) {}
  // Each handler appends its own word, so a missing, wrong or repeated dispatch shows in the final
  // string.
  std::string calls;
  void OnRules() { calls += "rules "; }
  void OnMenuCommand() { calls += "command "; }
  void OnChange() { calls += "change "; }

  DECLARE_MESSAGE_MAP()
};

constexpr UINT kEnChange = 0x0300;

BEGIN_MESSAGE_MAP(Commands, CDialog)
ON_BN_CLICKED(1006, OnRules)
ON_COMMAND(141, OnMenuCommand)
ON_CONTROL(kEnChange, 1003, OnChange)
END_MESSAGE_MAP()

TEST(MessageMap, CommandsReachTheirEntryByIdAndNotificationCode) {
  // wParam holds the id in its low word and the notification code in its high word: 1003 with
  // kEnChange is 0x030003EB. BN_CLICKED is 0, the same code that a menu command carries.
  const struct {
    const char* what;
    WPARAM wParam;
    std::string calls;
  } cases[] = {
      {"a click reaches its button's entry", MAKEWPARAM(1006, BN_CLICKED), "rules "},
      {"a click of another control reaches nothing", MAKEWPARAM(1007, BN_CLICKED), ""},
      {"a menu command reaches its entry", MAKEWPARAM(141, 0), "command "},
      {"another notification from that id does not", MAKEWPARAM(141, kEnChange), ""},
      {"a notification entry takes its own code", MAKEWPARAM(1003, kEnChange), "change "},
      {"and no other", MAKEWPARAM(1003, BN_CLICKED), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new dialog for each case, so that calls starts empty.
    Commands dlg;
    dlg.SendMessage(WM_COMMAND, c.wParam, 0);
    EXPECT_EQ(dlg.calls, c.calls);
  }
}

}  // namespace
