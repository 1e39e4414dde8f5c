// The main dialog at a scale factor of 2: the same logical geometry, and every logical pixel of
// the board and the icon covering exactly its 2 x 2 device pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QWidget>
#include <filesystem>
#include <string>

#include "game/GameDlg.h"
#include "tests/game/GameDlgAccess.h"
#include "tests/support/CaseName.h"
#include "tests/ui/BlockColours.h"
#include "tests/ui/Modal.h"

namespace {

// Grabs the running dialog as an image in device pixels and compares it pixel by pixel with
// colours worked out from logical geometry. Both tests build a dialog, act on it in the callback
// given to modal::Run and read the result through Shot, so the state must be set before the shot
// is taken. The constant has to equal the QT_SCALE_FACTOR that main sets before it creates the
// application.
constexpr int kScale = 2;

using blockcolours::Fill;
using blockcolours::Outline;

// The client area as device pixels.
QImage Shot(CWnd& dlg) {
  const QPixmap pixmap = platform::WidgetOf(dlg)->grab();
  EXPECT_EQ(pixmap.devicePixelRatio(), kScale);
  // RGB32 gives every pixel an alpha of 0xFF, so pixel() can be compared directly with opaque QRgb
  // values.
  return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

struct LevelCase {
  int level;
  // Cell edge in logical pixels. Level 3 has 33 columns of 15, which is 495 logical or 990 device
  // pixels, so its board is narrower than the 500 of the other levels.
  int cell;
  int columns, rows;
  friend void PrintTo(const LevelCase& c, std::ostream* os) { *os << "level " << c.level; }
};

class ScaledBoard : public testing::TestWithParam<LevelCase> {};

TEST_P(ScaledBoard, EachBlockCoversItsDevicePixelsWithATwoPixelOutline) {
  const LevelCase& want = GetParam();
  CGameDlg dlg;
  modal::Run(dlg, [&] {
    QWidget* client = platform::WidgetOf(dlg);
    EXPECT_EQ(client->size(), QSize(560, 396));
    Inside(dlg).level = want.level;
    Inside(dlg).Deal();
    ASSERT_EQ(Inside(dlg).cellWidth, want.cell);
    ASSERT_EQ(Inside(dlg).board.Columns(), want.columns);
    ASSERT_EQ(Inside(dlg).board.Rows(), want.rows);
    // One hole, so that the background between blocks is checked too.
    Inside(dlg).board = testboard::Edited(Inside(dlg).board, {{1, 0, '.'}});
    dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const QImage img = Shot(dlg);
    // Asserted, not just expected, because the loops below index pixels by these dimensions.
    ASSERT_EQ(img.size(), QSize(560 * kScale, 396 * kScale));
    const QRgb bg = client->palette().color(QPalette::Window).rgb();

    const int left = kScale * Inside(dlg).originX;
    const int bottom = kScale * Inside(dlg).originY;  // one past the lowest device row
    const int cell = kScale * Inside(dlg).cellWidth;
    for (int c = 0; c < Inside(dlg).board.Columns(); ++c) {
      for (int r = 0; r < Inside(dlg).board.Rows(); ++r) {
        const int v = Inside(dlg).board.At(c, r);
        const int x0 = left + cell * c;
        // Rows count upwards from the bottom while image y grows downwards. On level 1 the bottom
        // is 684 and a cell is 50, so row 0 starts at 634 and row 11 at 84.
        const int y0 = bottom - cell * (r + 1);
        for (int dy = 0; dy < cell; ++dy) {
          for (int dx = 0; dx < cell; ++dx) {
            // With a 50-pixel cell, offsets 0, 1, 48 and 49 on either axis belong to the outline,
            // and 2 to 47 on both to the fill.
            const bool ring =
                dx < kScale || dy < kScale || dx >= cell - kScale || dy >= cell - kScale;
            const QRgb pixel = img.pixel(x0 + dx, y0 + dy);
            // The negative value is tested first, so a hole must show background over its whole
            // cell, ring included.
            ASSERT_EQ(pixel, v < 0  ? bg
                             : ring ? Outline(v)
                                    : Fill(v))
                << "cell " << c << "," << r << " device pixel " << x0 + dx << "," << y0 + dy;
          }
        }
      }
    }

    // Nothing of the board lies beyond it: the device pixels that border it show no block.
    auto isBlock = [&](QRgb p) {
      for (int v = 0; v < 4; ++v) {
        if (p == Fill(v) || p == Outline(v)) return true;
      }
      return false;
    };
    // Right and bottom are one past the board, while left and top are its first pixels. That is
    // why the border checks read left - 1 and top - 1 but right and bottom unchanged: columns 51
    // and 1052 on level 1.
    const int right = left + cell * Inside(dlg).board.Columns(),
              top = bottom - cell * Inside(dlg).board.Rows();
    EXPECT_EQ(QSize(right - left, bottom - top),
              QSize(kScale * want.cell * want.columns, kScale * want.cell * want.rows));
    for (int y = top - 1; y <= bottom; ++y) {
      ASSERT_FALSE(isBlock(img.pixel(left - 1, y))) << "left of the board, y " << y;
      ASSERT_FALSE(isBlock(img.pixel(right, y))) << "right of the board, y " << y;
    }
    for (int x = left - 1; x <= right; ++x) {
      ASSERT_FALSE(isBlock(img.pixel(x, top - 1))) << "above the board, x " << x;
      ASSERT_FALSE(isBlock(img.pixel(x, bottom))) << "below the board, x " << x;
    }
  });
}

// 20 x 25 = 500 and 12 x 25 = 300 logical pixels: the level-1 board spans 1000 x 600 device
// pixels from device (52, 84).
INSTANTIATE_TEST_SUITE_P(Levels, ScaledBoard,
                         testing::Values(LevelCase{1, 25, 20, 12}, LevelCase{2, 20, 25, 15},
                                         LevelCase{3, 15, 33, 20}),
                         [](const auto& info) {
                           return support::CaseName("Level", info.param.level);
                         });

TEST(ScaledIcon, MinimisedShowsTheLargestImageWithEachPixelDoubled) {
  QImageReader reader(QString::fromStdString(
      (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "res" /
       "Quellmar.ico")
          .string()));
  QImage icon;
  for (int i = 0; i < reader.imageCount(); ++i) {
    ASSERT_TRUE(reader.jumpToImage(i));
    const QImage image = reader.read();
    // The strict comparison keeps the first of equally wide images, and a failed read, having
    // width 0, never replaces one.
    if (image.width() > icon.width()) icon = image.convertToFormat(QImage::Format_ARGB32);
  }
  ASSERT_EQ(icon.size(), QSize(32, 32));

  CGameDlg dlg;
  modal::Run(dlg, [&] {
    platform::FrameOf(dlg)->showMinimized();
    ASSERT_TRUE(dlg.IsIconic());
    const QImage img = Shot(dlg);
    const QRgb bg = platform::WidgetOf(dlg)->palette().color(QPalette::Window).rgb();
    // At (560 - 32 + 1) / 2 = 264 and (396 - 32 + 1) / 2 = 182 logical pixels.
    int opaque = 0;
    for (int y = 0; y < 32 * kScale; ++y) {
      for (int x = 0; x < 32 * kScale; ++x) {
        // Integer division maps device pixels 0 and 1 to source pixel 0, and 62 and 63 to 31.
        const QRgb source = icon.pixel(x / kScale, y / kScale);
        opaque += qAlpha(source) == 255;
        // Only fully opaque source pixels count as drawn; any lower alpha expects the plain
        // background.
        const QRgb want = qAlpha(source) == 255 ? source | 0xFF000000u : bg;
        ASSERT_EQ(img.pixel(264 * kScale + x, 182 * kScale + y), want)
            << "device pixel " << x << "," << y << " of the icon";
      }
    }
    // Guards against a blank icon, which would match the background everywhere. Each opaque source
    // pixel is counted four times, so this needs more than 100 of the 1024.
    EXPECT_GT(opaque, 400);
    platform::FrameOf(dlg)->showNormal();
  });
}

}  // namespace
