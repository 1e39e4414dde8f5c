// The desktop's icons (res/desktop/icons, installed into the hicolor theme) against the two
// images of res/Quellmar.ico: the same pictures at 16 and 32 pixels, the 32-pixel staircase
// enlarged pixel for pixel at 64, 128 and 256, and its four steps at 48.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QString>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kRes =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "res";

// ARGB with every transparent pixel the same, so that images compare by what they show.
QImage Normalised(const QImage& source) {
  QImage image = source.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) == 0) image.setPixel(x, y, 0);
    }
  }
  return image;
}

// Finds the image by its width, not by its place in the file. The result is a null image if none
// matches, so callers check it before reading pixels.
QImage IcoImage(int size) {
  QImageReader reader(QString::fromStdString((kRes / "Quellmar.ico").string()), "ico");
  for (int i = 0; i < reader.imageCount(); ++i) {
    if (!reader.jumpToImage(i)) break;
    const QImage image = reader.read();
    if (image.width() == size) return Normalised(image);
  }
  return {};
}

// A missing PNG gives a null image, which passes through Normalised unchanged and then fails the
// caller's size check.
QImage ReadThemeIcon(int size) {
  const std::string name = "quellmar-" + std::to_string(size) + ".png";
  return Normalised(QImage(QString::fromStdString((kRes / "desktop" / "icons" / name).string())));
}

struct SizeCase {
  int size;
  // Must divide size without remainder, because the test takes their quotient as an integer
  // factor.
  int from;  // the .ico image it is drawn from
  friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.size << " px"; }
};

class ThemeIcon : public testing::TestWithParam<SizeCase> {};

TEST_P(ThemeIcon, IsTheIcoImageEnlargedPixelForPixel) {
  const auto [size, from] = GetParam();
  const QImage source = IcoImage(from);
  ASSERT_EQ(source.size(), QSize(from, from));
  const QImage icon = ReadThemeIcon(size);
  ASSERT_EQ(icon.size(), QSize(size, size));
  const int factor = size / from;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // For 128 from 32 the factor is 4, so icon pixel (9, 5) must equal source pixel (2, 1).
      ASSERT_EQ(icon.pixel(x, y), source.pixel(x / factor, y / factor)) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ThemeIcon,
                         testing::Values(SizeCase{16, 16}, SizeCase{32, 32}, SizeCase{64, 32},
                                         SizeCase{128, 32}, SizeCase{256, 32}),
                         [](const auto& info) { return std::to_string(info.param.size); });

// 48 is not a whole multiple of 32, so this icon cannot be compared pixel for pixel. Its outline
// and its set of colours are checked instead.
TEST(ThemeIcon48, HasTheFourStepsInTheColoursOfTheStaircase) {
  const QImage source = IcoImage(32);
  ASSERT_FALSE(source.isNull());
  std::set<QRgb> colours;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) colours.insert(source.pixel(x, y));
  }
  const QImage icon = ReadThemeIcon(48);
  ASSERT_EQ(icon.size(), QSize(48, 48));
  std::vector<int> heights, want;
  std::set<QRgb> used;
  for (int x = 0; x < 48; ++x) {
    int y = 0;
    while (y < 48 && qAlpha(icon.pixel(x, y)) == 0) ++y;
    // y is the first opaque row, or 48 in an empty column, which gives height 0.
    heights.push_back(48 - y);
    for (; y < 48; ++y) {
      ASSERT_EQ(qAlpha(icon.pixel(x, y)), 255) << "hole at " << x << "," << y;
      used.insert(icon.pixel(x, y));
    }
    // Four steps of 12 columns, each 12 pixels higher: x = 13 gives 24 and x = 47 gives 48.
    want.push_back(12 * (x / 12 + 1));
  }
  EXPECT_EQ(heights, want);
  // Only opaque pixels were collected, while the source's set also holds the 0 that Normalised
  // gives transparent ones. With it added, equal sets mean no colour is extra and none is missing.
  used.insert(0);
  EXPECT_EQ(used, colours);
}

}  // namespace
