/*
 * Compares what the dialog paints, pixel by pixel, with what the game state says it should show.
 * The tests set a known board through Inside, trigger a repaint or a real click within modal::Run,
 * then grab the client widget as an image. A platform::Probe records beeps, label changes and
 * repaint requests, so the order of effects is checked as well as the picture. Most coordinates
 * are built from the origin (26, 342) and 25-pixel cells, with row 0 at the bottom.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QTest>
#include <filesystem>

#include "game/GameDlg.h"
#include "platform/Probe.h"
#include "tests/game/Board.h"
#include "tests/game/GameDlgAccess.h"
#include "tests/ui/BlockColours.h"
#include "tests/ui/Modal.h"

namespace {

using platform::Event;

QWidget* Client(CWnd& dlg) { return platform::WidgetOf(dlg); }
QImage Shot(CWnd& dlg) { return Client(dlg)->grab().toImage(); }
QRgb Background(CWnd& dlg) { return Client(dlg)->palette().color(QPalette::Window).rgb(); }

using blockcolours::Fill;
using blockcolours::Outline;

// Every pixel of the board as the game's state says it must look: for each cell in play its
// block (outline ring, then inside) or the background.
void ExpectBoardPixels(const CGameDlg& d, const QImage& img, QRgb background) {
  // The origin is the bottom left of the board and rows count upwards, while image y grows
  // downwards. With originY 342 and height 25, row 0 covers y 317 to 341 and row 11 starts at y
  // 42.
  for (int c = 0; c < Inside(d).board.Columns(); ++c) {
    for (int r = 0; r < Inside(d).board.Rows(); ++r) {
      const int v = Inside(d).board.At(c, r);
      const int left = Inside(d).originX + Inside(d).cellWidth * c;
      const int top = Inside(d).originY - Inside(d).cellHeight * (r + 1);
      for (int y = top; y < top + Inside(d).cellHeight; ++y) {
        for (int x = left; x < left + Inside(d).cellWidth; ++x) {
          const bool ring = x == left || y == top || x == left + Inside(d).cellWidth - 1 ||
                            y == top + Inside(d).cellHeight - 1;
          // A negative cell value means empty and wins over the ring, so an empty cell shows the
          // background right up to its edges.
          const QRgb want = v < 0 ? background : ring ? Outline(v) : Fill(v);
          // Stops at the first wrong pixel, which keeps a shifted board from producing thousands
          // of failures. It leaves only this function, so the calling test goes on.
          ASSERT_EQ(img.pixel(x, y), want)
              << "cell " << c << "," << r << " pixel " << x << "," << y;
        }
      }
    }
  }
}

TEST(Painting, EveryBlockHasItsOutlineAndFillAndEmptyCellsShowTheBackground) {
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    // Holes, and two same-coloured blocks on top of each other, each with its own outline.
    Inside(dlg).board =
        testboard::Edited(Inside(dlg).board, {{3, 0, '2'}, {3, 1, '2'}, {5, 11, '.'}, {0, 0, '.'}});
    // Colours left beyond the board by an earlier deal are never shown.
    Inside(Inside(dlg).board).grid[20][0] = 1;
    Inside(Inside(dlg).board).grid[0][12] = 3;
    // RDW_UPDATENOW makes the painting happen within the call, before the image is taken.
    dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const QImage img = Shot(dlg);
    const QRgb bg = Background(dlg);
    ExpectBoardPixels(dlg, img, bg);
    // Column 3 starts at x = 26 + 3 * 25 = 101. The lower block covers y 317 to 341, so 317 is its
    // top ring, 316 the upper block's bottom ring and 318 is already fill.
    EXPECT_EQ(img.pixel(26 + 75, 341), Outline(2));           // lower block's bottom ring
    EXPECT_EQ(img.pixel(26 + 75 + 5, 342 - 25), Outline(2));  // its top ring
    EXPECT_EQ(img.pixel(26 + 75 + 5, 342 - 26), Outline(2));  // the upper block's bottom
    EXPECT_EQ(img.pixel(26 + 75 + 5, 342 - 24), Fill(2));
    // The strip above row 11, which starts at y 42. A block painted for the stray grid[0][12]
    // would cover y 17 to 41 and show up here.
    for (int y = 28; y < 42; ++y) {
      for (int x = 28; x < 520; ++x) ASSERT_EQ(img.pixel(x, y), bg) << x << "," << y;
    }
    // The board ends before x = 26 + 20 * 25 = 526. A block for the stray grid[20][0] would cover
    // x 526 to 550 at this height.
    for (int x = 530; x < 556; ++x) ASSERT_EQ(img.pixel(x, 330), bg) << x;
  });
}

TEST(Painting, ClickingPlaysTheTurnAndTheRepaintShowsTheSettledBoard) {
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    // A known board: columns of colour 0 and 1 alternating, with one group of colour 2.
    const Board alternating =
        testboard::Generated(Inside(dlg).board.Columns(), Inside(dlg).board.Rows(),
                             [](int c, int r) { return static_cast<char>('0' + (c + r) % 2); });
    // The base colour is (c + r) % 2, so no two neighbours match in it. The four blocks of colour
    // 2 are thus the only group a click can remove.
    Inside(dlg).board =
        testboard::Edited(alternating, {{4, 0, '2'}, {4, 1, '2'}, {5, 1, '2'}, {6, 1, '2'}});
    platform::Probe probe;
    // The point lies in cell (4, 0), about the middle: x = 138, y = 330.
    QTest::mouseClick(Client(dlg), Qt::LeftButton, {}, QPoint(26 + 4 * 25 + 12, 342 - 12));
    EXPECT_EQ(probe.events,
              (std::vector<Event>{platform::BeepEvent(50, 3), platform::BeepEvent(25, 30),
                                  platform::ControlTextEvent(1002, "POINT: 16"),
                                  platform::RepaintEvent(0x105)}));
    EXPECT_EQ(platform::WidgetOf(*dlg.GetDlgItem(1002))->property("text").toString(),
              QString("POINT: 16"));
    // Column 4 lost rows 0 and 1, so the block from row 2, of colour (4 + 2) % 2 = 0, drops two
    // rows.
    EXPECT_EQ(Inside(dlg).board.At(4, 0), 0);  // the block above fell into the gap
    ExpectBoardPixels(dlg, Shot(dlg), Background(dlg));
  });
}

// Lives at namespace scope so that the observer lambda can count without a capture.
int paints = 0;

TEST(Painting, ARepaintRequestHasPaintedWhenItReturns) {
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    // The first painting on screen must be over before the count starts, or it could be added to
    // the one expected.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(platform::FrameOf(dlg)));
    paints = 0;
    platform::SetPaintObserver([] { ++paints; });
    dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(paints, 1);
    // The observer is set for the whole platform layer, not for this dialog, so it is removed to
    // keep later tests from counting.
    platform::SetPaintObserver(nullptr);
  });
}

struct MissCase {
  const char* name;
  QPoint point;
  std::vector<Event> events;
  friend void PrintTo(const MissCase& c, std::ostream* os) { *os << c.name; }
};

class PaintingMiss : public testing::TestWithParam<MissCase> {};

TEST_P(PaintingMiss, APressOffTheBoardOrOnAnEmptyCellAsksForNoRepaint) {
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    // Empties the top right cell, the one the EmptyCell case presses. The cleared count must still
    // be 1 after the press.
    Inside(dlg).board = testboard::Edited(Inside(dlg).board, {{19, 11, '.'}});
    ASSERT_EQ(Inside(dlg).board.ClearedCount(), 1);
    platform::Probe probe;
    QTest::mouseClick(Client(dlg), Qt::LeftButton, {}, GetParam().point);
    EXPECT_EQ(probe.events, GetParam().events);
    EXPECT_EQ(Inside(dlg).board.ClearedCount(), 1);
  });
}

// The board covers x 26 to 525 and y 42 to 341, so x 540 is to its right and y 41 is one pixel
// above it. The third point is (504, 64), inside cell (19, 11); being on the board, it beeps
// before going to the default.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaintingMiss,
    testing::Values(MissCase{"OffTheBoard", {540, 200}, {platform::DefaultEvent()}},
                    MissCase{"AboveTheBoard", {100, 41}, {platform::DefaultEvent()}},
                    MissCase{"EmptyCell",
                             {26 + 19 * 25 + 3, 342 - 11 * 25 - 3},
                             {platform::BeepEvent(50, 3), platform::DefaultEvent()}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Painting, MinimisedShowsTheIconCentredInsteadOfTheBoard) {
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    platform::FrameOf(dlg)->showMinimized();
    ASSERT_TRUE(dlg.IsIconic());
    const QImage img = Shot(dlg);
    // The 32-pixel image of the committed icon, read independently of the layer.
    QImageReader reader(QString::fromStdString(std::filesystem::path(__FILE__)
                                                   .parent_path()
                                                   .parent_path()
                                                   .parent_path()
                                                   .append("res/Quellmar.ico")
                                                   .string()));
    QImage icon;
    // Takes the first image that is 32 pixels wide. If the file has none or cannot be read, the
    // size check after the loop fails.
    for (int i = 0; i < reader.imageCount() && icon.width() != 32; ++i) {
      reader.jumpToImage(i);
      icon = reader.read().convertToFormat(QImage::Format_ARGB32);
    }
    ASSERT_EQ(icon.size(), QSize(32, 32));
    const QRgb bg = Background(dlg);
    // (560 - 32 + 1) / 2 = 264 and (396 - 32 + 1) / 2 = 182.
    int opaque = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        // Partly transparent pixels are mixed with the background, so only fully opaque ones can
        // be compared exactly.
        if (qAlpha(icon.pixel(x, y)) == 255) {
          ++opaque;
          ASSERT_EQ(img.pixel(264 + x, 182 + y), icon.pixel(x, y) | 0xFF000000u) << x << "," << y;
        }
      }
    }
    // Keeps the loop from passing with hardly anything compared.
    EXPECT_GT(opaque, 100);
    // This point lies inside cell (0, 0), where a block would be if the board were painted.
    EXPECT_EQ(img.pixel(30, 330), bg);  // no block of the board
    platform::FrameOf(dlg)->showNormal();
  });
}

}  // namespace
