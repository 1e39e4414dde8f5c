// The high-score view opened from the menu, over the null back end: its driver reads the rows
// the view shows. (The commands' other tests need no window and run over Win32 too.)
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/GameDlg.h"
#include "platform/null/Null.h"
#include "tests/game/GameDlgAccess.h"

namespace {

// The high scores show the file as it is when they open, not as it was at start-up: another
// running game may have saved since, or the player may have loaded another file.
TEST(HighScoreView, ShowsTheFileAsItIsNow) {
  CGameDlg dlg;
  const std::string path = "/quellmar/ranking.txt";
  auto& files = platform::null::FileStore();
  files.erase(path);
  Inside(Inside(dlg).store).rankingPath = CString(path);
  Inside(dlg).store.LoadRanking();
  files[path] = "Level 1\r\n1\t350\tABC\r\nLevel 2\r\nLevel 3\r\n1\t90\tXYZ\r\n2\t40\t\r\n";

  using Rows = std::vector<std::vector<std::string>>;
  const struct {
    int level;
    Rows rows;
  } cases[] = {
      {1, {{"1", "350", "ABC"}}},
      {2, {}},
      {3, {{"1", "90", "XYZ"}, {"2", "40", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    Inside(dlg).level = c.level;
    std::optional<Rows> shown;
    const platform::null::Driver previous =
        platform::null::SetDriver([&](platform::null::Window& ranking) {
          for (const auto& control : ranking.Controls()) {
            if (control->Id() != IDC_RANKING_LIST) continue;
            shown.emplace();
            for (const auto& row :
                 static_cast<platform::null::RecordingReportList*>(control->AsReportList())->rows) {
              shown->emplace_back();
              for (const CString& cell : row) shown->back().push_back(cell.bytes());
            }
          }
        });
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ID_HIGH_SCORE, 0));
    platform::null::SetDriver(previous);
    ASSERT_TRUE(shown.has_value()) << "the ranking view did not open";
    EXPECT_EQ(*shown, c.rows);
  }
  files.erase(path);
}

}  // namespace
