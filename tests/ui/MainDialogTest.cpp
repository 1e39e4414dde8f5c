/*
 * Checks the main dialog as it stands once initialised, and each way of ending it. A test hands
 * modal::Run a script, which runs inside the dialog's own modal loop and reads widgets through
 * platform and private state through Inside. The end cases supply their own action and compare the
 * value DoModal returns. They also compare the ranking file's bytes from before and after, so they
 * rely on nothing else changing that file meanwhile.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/GameDlg.h"
#include "platform/Files.h"
#include "platform/Menu.h"
#include "platform/Probe.h"
#include "tests/game/GameDlgAccess.h"
#include "tests/ui/Modal.h"

namespace {

QWidget* Item(CWnd& dlg, int id) { return platform::WidgetOf(*dlg.GetDlgItem(id)); }
QWidget* Client(CWnd& dlg) { return platform::WidgetOf(dlg); }

// ranking.txt beside this test program: the dialog may read it but must never write it.
std::string RankingFileState() {
  auto path = std::filesystem::path(platform::ExecutablePath()).parent_path() / "ranking.txt";
  std::ifstream in(path, std::ios::binary);
  // A missing file gets its own marker, so creating one shows up as a change, even if it is empty.
  if (!in) return "<none>";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(MainDialog, GeometryOfTheTemplateAndTheMeasuredBoard) {
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    EXPECT_EQ(Client(dlg)->size(), QSize(560, 396));
    // Both corners are inclusive: 23 to 527 is 505 pixels wide, the same as areaWidth below. With
    // 25-pixel cells that gives 20 whole columns, and 313 pixels of height give 12 rows.
    EXPECT_EQ(Item(dlg, 1001)->geometry(), QRect(QPoint(23, 24), QPoint(527, 344)));
    EXPECT_EQ(Inside(dlg).originX, 26);
    EXPECT_EQ(Inside(dlg).originY, 342);
    EXPECT_EQ(Inside(dlg).areaWidth, 505);
    EXPECT_EQ(Inside(dlg).areaHeight, 313);
    EXPECT_EQ(Inside(dlg).level, 1);
    EXPECT_EQ(Inside(dlg).board.Columns(), 20);
    EXPECT_EQ(Inside(dlg).board.Rows(), 12);
    QDialog* frame = platform::FrameOf(dlg);
    EXPECT_EQ(frame->windowTitle(), QString("Quellmar"));
    EXPECT_EQ(frame->minimumSize(), frame->maximumSize());
    EXPECT_FALSE(frame->windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowCloseButtonHint);
    // Centred on the screen once initialisation has measured the board.
    const QRect screen = frame->screen()->availableGeometry();
    // Measured on the client area, which lies below the menu bar, so its centre sits lower than
    // that of the whole window. The vertical check therefore allows more than the horizontal one.
    const QPoint centre = Client(dlg)->mapToGlobal(Client(dlg)->rect().center());
    EXPECT_LE(std::abs(centre.x() - screen.center().x()), 2);
    EXPECT_LE(std::abs(centre.y() - screen.center().y()), 15);
  });
}

TEST(MainDialog, StartsWithABlankScoreLineTheAboutItemAndTheIcon) {
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    auto* score = qobject_cast<QLabel*>(Item(dlg, 1002));
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->text(), QString());
    EXPECT_EQ(score->geometry(), QRect(QPoint(71, 362), QPoint(245, 380)));

    auto* ok = qobject_cast<QPushButton*>(Item(dlg, IDOK));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QString("終了"));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(platform::FrameOf(dlg)->focusWidget(), ok);

    CMenu* menu = dlg.GetSystemMenu(FALSE);
    ASSERT_NE(menu, nullptr);
    const int n = menu->GetMenuItemCount();
    // Guards the index n - 2 below.
    ASSERT_GE(n, 2);
    EXPECT_EQ(menu->Items()[n - 2].flags, MF_SEPARATOR);
    EXPECT_EQ(menu->GetMenuItemID(n - 1), 16u);
    EXPECT_EQ(menu->Items()[n - 1].text, CString::Text("バージョン情報 Quellmar(&A)..."));

    const QList<QSize> sizes = platform::FrameOf(dlg)->windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
  });
}

struct EndCase {
  const char* name;
  // Runs inside the modal loop. If it fails to end the dialog, Run returns kLeftOpen, which
  // matches neither expected result.
  std::function<void(CGameDlg&)> act;
  INT_PTR result;
  friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

class MainDialogEnd : public testing::TestWithParam<EndCase> {};

TEST_P(MainDialogEnd, EndsTheDialogAndLeavesTheRankingFileAlone) {
  const std::string before = RankingFileState();
  CGameDlg dlg;
  EXPECT_EQ(modal::Run(dlg, [&] { GetParam().act(dlg); }), GetParam().result);
  EXPECT_EQ(RankingFileState(), before);
  // The window is gone and its drawing tools with it.
  EXPECT_EQ(platform::FrameOf(dlg), nullptr);
  EXPECT_FALSE(Inside(dlg).HoldsDrawingTools());
}

// Enter gives the same result as the quit button because that button is the default; Esc and the
// close box both cancel.
INSTANTIATE_TEST_SUITE_P(
    Ways, MainDialogEnd,
    testing::Values(
        EndCase{"Enter", [](CGameDlg& d) { QTest::keyClick(platform::FrameOf(d), Qt::Key_Return); },
                IDOK},
        EndCase{"Esc", [](CGameDlg& d) { QTest::keyClick(platform::FrameOf(d), Qt::Key_Escape); },
                IDCANCEL},
        EndCase{"CloseBox", [](CGameDlg& d) { platform::FrameOf(d)->close(); }, IDCANCEL},
        EndCase{"QuitButton", [](CGameDlg& d) { QTest::mouseClick(Item(d, IDOK), Qt::LeftButton); },
                IDOK}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
