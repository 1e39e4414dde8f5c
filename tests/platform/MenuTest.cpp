/*
 * Exercises menus, command updates and radio groups without a running application. The update
 * tests share one path: a case sets the fields of Target, a CCmdUI is pointed at one menu item,
 * DoUpdate sends its id through Target's message map, and the item's flags are read back from the
 * menu. The menu tests load the real menu resource, so a change to its items or their order has to
 * be repeated in the expected values here. The radio group tests use only a template built in
 * memory.
 */
#include <gtest/gtest.h>

#include "platform/CmdUI.h"
#include "platform/Menu.h"
#include "platform/Radio.h"
#include "platform/Wnd.h"
#include "res/resource.h"
#include "tests/support/CaseName.h"

namespace {

// The unsigned form of -1 serves as the answer for a popup's id, for a position out of range and
// for a check or enable that found no item.
constexpr UINT kNone = static_cast<UINT>(-1);

// A window whose message map has, for each kind of entry, one command id.
class Target : public CWnd {
 public:
  static constexpr UINT kCommandAndUpdate = 200;
  static constexpr UINT kUpdateOnly = 201;
  static constexpr UINT kCommandOnly = 202;
  // Deliberately absent from the message map below; an entry for it would spoil the cases that
  // expect greying for want of a command.
  static constexpr UINT kNothing = 203;

  // What the update handlers do: -1 leaves it alone.
  int check = -1;
  int enable = -1;
  // Counts handler runs, because DoUpdate can return TRUE without having called the handler.
  int updates = 0;

  // Empty on purpose: its presence in the map is what keeps an item from being greyed
  // automatically.
  void OnCommand() {}
  void OnUpdate(CCmdUI* ui) {
    ++updates;
    if (check >= 0) ui->SetCheck(check);
    // 0 is a real call that disables, unlike -1, which makes no call and leaves the decision to
    // automatic disabling.
    if (enable >= 0) ui->Enable(enable);
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Target, CWnd)
ON_COMMAND(Target::kCommandAndUpdate, OnCommand)
ON_UPDATE_COMMAND_UI(Target::kCommandAndUpdate, OnUpdate)
ON_UPDATE_COMMAND_UI(Target::kUpdateOnly, OnUpdate)
ON_COMMAND(Target::kCommandOnly, OnCommand)
END_MESSAGE_MAP()

TEST(Menu, LoadsMenu129AsThreePopupsWithTheirItems) {
  CMenu bar;
  ASSERT_TRUE(bar.LoadMenu(IDR_MENU));
  ASSERT_EQ(bar.GetMenuItemCount(), 3);
  const char* titles[] = {"ファイル", "レベル", "ヘルプ"};
  // One row per popup, in menu order; the 0 in the first row is the separator between 137 and 133.
  const std::vector<std::vector<UINT>> ids = {{141, 137, 0, 133}, {130, 131, 132}, {134, 135}};
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(bar.GetMenuItemID(p), kNone) << "a popup has no id";
    EXPECT_EQ(bar.Items()[static_cast<std::size_t>(p)].text, CString::Text(titles[p]));
    CMenu* popup = bar.GetSubMenu(p);
    ASSERT_NE(popup, nullptr);
    // Must stop the test on a mismatch, since the loop runs to the popup's own count and would
    // index past the end of a shorter row of ids.
    ASSERT_EQ(popup->GetMenuItemCount(), static_cast<int>(ids[static_cast<std::size_t>(p)].size()));
    for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
      EXPECT_EQ(popup->GetMenuItemID(i),
                ids[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)]);
      EXPECT_EQ(popup->GetSubMenu(i), nullptr);
      // Nothing starts checked or greyed.
      EXPECT_EQ(popup->Items()[static_cast<std::size_t>(i)].flags & (MF_CHECKED | MF_GRAYED), 0u);
    }
  }
  EXPECT_EQ(bar.GetSubMenu(1)->Items()[0].text, CString::Text("レベル　１"));
  // The level items: an ideographic space and a full-width digit, as CP932 bytes.
  EXPECT_EQ(bar.GetSubMenu(1)->Items()[2].text.bytes(), "\x83\x8C\x83\x78\x83\x8B\x81\x40\x82\x52");
  EXPECT_EQ(bar.GetSubMenu(0)->Items()[1].text,
            CString("\x83\x6E\x83\x43\x83\x58\x83\x52\x83\x41..."));
  EXPECT_EQ(bar.GetMenuItemID(3), kNone);
  EXPECT_EQ(bar.GetMenuItemID(-1), kNone);
  EXPECT_EQ(bar.GetSubMenu(3), nullptr);
  EXPECT_FALSE(CMenu().LoadMenu(4711));
}

TEST(Menu, CheckAndEnableByCommandSearchThePopupsAndReturnThePreviousState) {
  CMenu bar;
  ASSERT_TRUE(bar.LoadMenu(IDR_MENU));
  // Points at the popup held by the bar, so a change made through either one shows in the other.
  CMenu* levels = bar.GetSubMenu(1);
  EXPECT_EQ(bar.CheckMenuItem(131, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(levels->Items()[1].flags & MF_CHECKED, MF_CHECKED);
  // Position 1 of this popup is command 131, so the state returned is the check mark set through
  // the bar above.
  EXPECT_EQ(levels->CheckMenuItem(1, MF_BYPOSITION | MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(levels->Items()[1].flags & MF_CHECKED, 0u);

  EXPECT_EQ(bar.EnableMenuItem(135, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED), MF_ENABLED);
  EXPECT_EQ(bar.GetSubMenu(2)->Items()[1].flags & (MF_GRAYED | MF_DISABLED),
            MF_GRAYED | MF_DISABLED);
  EXPECT_EQ(bar.EnableMenuItem(135, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED | MF_DISABLED);
  // A command id is never a separator's 0, and positions end with the menu.
  EXPECT_EQ(bar.CheckMenuItem(0, MF_BYCOMMAND | MF_CHECKED), kNone);
  EXPECT_EQ(bar.CheckMenuItem(999, MF_BYCOMMAND | MF_CHECKED), kNone);
  // The popup has three items at positions 0 to 2, which makes 3 the first position past the end.
  EXPECT_EQ(levels->EnableMenuItem(3, MF_BYPOSITION | MF_GRAYED), kNone);
}

struct UpdateCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  UINT id;
  int check, enable;
  BOOL autoDisable;
  UINT flagsAfter;  // MF_CHECKED and MF_GRAYED | MF_DISABLED of the item
  // Expected result of DoUpdate: it follows whether an update handler ran, not whether the item
  // ended up enabled.
  BOOL handled;
  friend void PrintTo(const UpdateCase& c, std::ostream* os) { *os << c.name; }
};

class CmdUIUpdate : public testing::TestWithParam<UpdateCase> {};

TEST_P(CmdUIUpdate, SetsTheItemAsTheHandlersAndTheMapSay) {
  const UpdateCase& c = GetParam();
  CMenu menu;
  menu.AppendMenu(MF_STRING, 1, "before");
  menu.AppendMenu(MF_STRING, c.id, "item");
  Target target;
  target.check = c.check;
  target.enable = c.enable;
  CCmdUI ui;
  ui.m_pMenu = &menu;
  ui.m_nIndex = 1;
  ui.m_nIndexMax = 2;
  ui.m_nID = c.id;
  EXPECT_EQ(ui.DoUpdate(&target, c.autoDisable), c.handled);
  EXPECT_EQ(menu.Items()[1].flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED), c.flagsAfter);
  EXPECT_EQ(menu.Items()[0].flags, MF_STRING) << "only the item at m_nIndex changes";
}

constexpr UINT kGrey = MF_GRAYED | MF_DISABLED;

// With id 201 and check 1, the handler checks the item but never calls Enable; no command handler
// exists, so automatic disabling adds kGrey to MF_CHECKED. With enable 1 on the same id, the
// handler's own call counts instead and the flags end at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CmdUIUpdate,
    testing::Values(
        UpdateCase{"CheckedByItsHandlerAndEnabledByItsCommand", Target::kCommandAndUpdate, 1, -1,
                   TRUE, MF_CHECKED, TRUE},
        UpdateCase{"UncheckedAndEnabled", Target::kCommandAndUpdate, 0, -1, TRUE, 0, TRUE},
        UpdateCase{"NoCommandIsGreyed", Target::kNothing, -1, -1, TRUE, kGrey, FALSE},
        UpdateCase{"UpdateWithoutCommandIsGreyed", Target::kUpdateOnly, 1, -1, TRUE,
                   MF_CHECKED | kGrey, TRUE},
        UpdateCase{"TheHandlersEnableWins", Target::kUpdateOnly, -1, 1, TRUE, 0, TRUE},
        UpdateCase{"TheHandlersDisableWins", Target::kCommandAndUpdate, -1, 0, TRUE, kGrey, TRUE},
        UpdateCase{"CommandAloneIsEnabled", Target::kCommandOnly, -1, -1, TRUE, 0, FALSE},
        UpdateCase{"NoAutoDisablingLeavesIt", Target::kNothing, -1, -1, FALSE, 0, FALSE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CmdUI, LeavesAPopupEntryAndSeparatorIdsAlone) {
  CMenu bar;
  ASSERT_TRUE(bar.LoadMenu(IDR_MENU));
  Target target;
  // Both values would leave a visible mark on the entry if they were applied.
  target.check = 1;
  target.enable = 0;
  CCmdUI ui;
  ui.m_pMenu = &bar;
  ui.m_nIndex = 0;
  ui.m_nIndexMax = 3;
  ui.m_pSubMenu = bar.GetSubMenu(0);
  ui.m_nID = Target::kCommandAndUpdate;
  EXPECT_TRUE(ui.DoUpdate(&target, TRUE));
  EXPECT_EQ(target.updates, 1);
  EXPECT_EQ(bar.Items()[0].flags, MF_POPUP) << "a popup's entry is neither checked nor greyed";

  ui.m_pSubMenu = nullptr;
  // These ids must stop before the handler even though it would act on them; the last two share
  // the low 16 bits 0xFFFF.
  for (UINT id : {0u, 0xFFFFu, 0x1FFFFu}) {
    ui.m_nID = id;
    EXPECT_TRUE(ui.DoUpdate(&target, TRUE)) << id;
  }
  // Still 1 from the popup's update, so the three TRUE results came without a handler call.
  EXPECT_EQ(target.updates, 1);
  EXPECT_EQ(bar.Items()[0].flags, MF_POPUP);
}

// A template of three radio groups, with a static, a push button and a group box among them.
const platform::DialogTemplate kRadios{
    1,
    0,
    0,
    100,
    100,
    WS_POPUP,
    0,
    0,
    "radios",
    8,
    "MS UI Gothic",
    0,
    false,
    1,
    {
        {platform::ItemClass::Button, 10, "a", 0, 0, 1, 1, WS_GROUP | BS_AUTORADIOBUTTON},
        {platform::ItemClass::Static, 11, "s", 0, 0, 1, 1, SS_LEFT},
        {platform::ItemClass::Button, 12, "b", 0, 0, 1, 1, BS_AUTORADIOBUTTON},
        {platform::ItemClass::Button, 13, "push", 0, 0, 1, 1, WS_GROUP},
        {platform::ItemClass::Button, 14, "c", 0, 0, 1, 1, WS_GROUP | BS_AUTORADIOBUTTON},
        {platform::ItemClass::Button, 15, "d", 0, 0, 1, 1, BS_AUTORADIOBUTTON},
        {platform::ItemClass::Button, -1, "", 0, 0, 1, 1, BS_GROUPBOX},
        {platform::ItemClass::Button, 16, "e", 0, 0, 1, 1, BS_RADIOBUTTON},
        {platform::ItemClass::Edit, 17, "", 0, 0, 1, 1, WS_GROUP | ES_MULTILINE},
        {platform::ItemClass::Button, 18, "f", 0, 0, 1, 1, BS_AUTORADIOBUTTON},
    }};

struct GroupCase {
  // A control id, not an index into the template.
  int first;
  std::vector<int> ids;
  friend void PrintTo(const GroupCase& c, std::ostream* os) { *os << "from " << c.first; }
};

class RadioGroupOf : public testing::TestWithParam<GroupCase> {};

TEST_P(RadioGroupOf, RunsToTheNextGroupAndSkipsOtherControls) {
  std::vector<int> ids;
  for (const platform::DialogItem* item : platform::RadioGroup(kRadios, GetParam().first)) {
    ids.push_back(item->id);
  }
  EXPECT_EQ(ids, GetParam().ids);
}

// From 14 the walk takes 14 and 15, passes over the group box, takes 16 and stops at 17, which has
// WS_GROUP. From 12 it does not go back to 10. From 17 the edit control only opens the group:
// ES_MULTILINE has the same value as BS_RADIOBUTTON, so the control's class has to be checked as
// well as its style.
INSTANTIATE_TEST_SUITE_P(Cases, RadioGroupOf,
                         testing::Values(GroupCase{10, {10, 12}}, GroupCase{14, {14, 15, 16}},
                                         GroupCase{12, {12}}, GroupCase{13, {}},
                                         GroupCase{17, {18}}, GroupCase{99, {}}),
                         [](const auto& info) {
                           return support::CaseName("From", info.param.first);
                         });

}  // namespace
