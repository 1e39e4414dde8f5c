/*
 * Checks the committed icon byte by byte, then through Qt. The raw test reads the whole file,
 * decodes its two images by hand into top-down ARGB pixels and passes them to one staircase check
 * of shape, tones and white lines. The Qt test runs the same check on Qt's pixels and requires
 * them to equal the hand-decoded ones. Both walk one table of expected images, whose order must
 * match the file, since the second image's offset is computed from the first one's byte count.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The committed icon, found from this file because the test takes no arguments.
const std::filesystem::path kIcon =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "res" /
    "Quellmar.ico";

struct Expected {
  int size;
  // Header, palette, pixels and mask together: 40 + 1024 + 1024 + 128 = 2216 for size 32, and 40 +
  // 1024 + 256 + 64 = 1384 for size 16.
  std::uint32_t bytes;
  int steps;
  // Opaque height of each pixel column, left to right, as (columns, height) runs.
  std::vector<std::pair<int, int>> heights;
};

const Expected kImages[] = {
    {32, 2216, 4, {{8, 8}, {8, 16}, {8, 24}, {8, 32}}},
    {16, 1384, 3, {{5, 6}, {5, 11}, {6, 16}}},
};

enum class Tone { White, Blue, Green, Orange, Other };

// Pastel means light and unsaturated: every channel high, one clearly leading.
Tone ToneOf(QRgb c) {
  const int r = qRed(c), g = qGreen(c), b = qBlue(c);
  if (r == 255 && g == 255 && b == 255) return Tone::White;
  // White has no spread between its channels, so it must be taken before this line. (255, 200,
  // 150) passes with a minimum of 150 and a spread of 105, and ends as Orange.
  if (std::min({r, g, b}) < 120 || std::max({r, g, b}) - std::min({r, g, b}) < 40)
    return Tone::Other;
  if (b > r && b > g) return Tone::Blue;
  if (g > r && g > b) return Tone::Green;
  if (r > g && g > b) return Tone::Orange;
  // Reached by a tie for the highest channel, or by red leading with blue at or above green.
  return Tone::Other;
}

std::vector<std::uint8_t> ReadIcon() {
  // A file that cannot be opened gives an empty vector, which both tests rule out before decoding.
  std::ifstream in(kIcon, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads n bytes, at most 4, as a little-endian number, last byte first: A8 08 gives 0x08, then
// 0x08A8, which is 2216. Past the end, at() throws and the test fails.
std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | b.at(at + i);
  return v;
}

// Decodes one image top-down as ARGB, checking every header field on the way.
std::vector<QRgb> Decode(const std::vector<std::uint8_t>& file, int index, const Expected& e) {
  const std::size_t entry = 6 + 16 * index;
  // Computed from the table, not read from the file: 38 for the first image, 38 + 2216 = 2254 for
  // the second.
  const std::uint32_t offset = 6 + 16 * 2 + (index == 0 ? 0 : kImages[0].bytes);
  EXPECT_EQ(file.at(entry), e.size);
  EXPECT_EQ(file.at(entry + 1), e.size);
  EXPECT_EQ(Le(file, entry + 2, 2), 0u);  // colour count and reserved
  EXPECT_EQ(Le(file, entry + 4, 2), 1u);
  EXPECT_EQ(Le(file, entry + 6, 2), 8u);
  EXPECT_EQ(Le(file, entry + 8, 4), e.bytes);
  EXPECT_EQ(Le(file, entry + 12, 4), offset);

  const std::size_t h = offset;
  EXPECT_EQ(Le(file, h, 4), 40u);
  EXPECT_EQ(Le(file, h + 4, 4), std::uint32_t(e.size));
  EXPECT_EQ(Le(file, h + 8, 4), std::uint32_t(2 * e.size));
  EXPECT_EQ(Le(file, h + 12, 2), 1u);
  EXPECT_EQ(Le(file, h + 14, 2), 8u);
  EXPECT_EQ(Le(file, h + 16, 4), 0u);  // BI_RGB
  EXPECT_EQ(Le(file, h + 32, 4), 0u);  // colours used: all 256

  const std::size_t palette = h + 40, pixels = palette + 1024;
  const std::size_t mask = pixels + std::size_t(e.size) * e.size;
  // One bit per pixel in rows padded to 4 bytes, so 16 pixels take 4 bytes, not 2. The pixel rows
  // need no padding because both sizes are multiples of 4.
  const std::size_t maskStride = (e.size + 31) / 32 * 4;
  EXPECT_EQ(mask + maskStride * e.size, offset + e.bytes);
  EXPECT_EQ(Le(file, palette, 4), 0u);  // index 0 black, XORed under the mask
  int paletteAlpha = 0;
  for (int i = 0; i < 256; ++i) paletteAlpha += file.at(palette + 4 * i + 3) != 0;
  EXPECT_EQ(paletteAlpha, 0) << "palette entries with a non-zero fourth byte";

  std::vector<QRgb> argb(std::size_t(e.size) * e.size);
  int colourUnderMask = 0;
  for (int y = 0; y < e.size; ++y) {
    const int row = e.size - 1 - y;  // bottom-up
    for (int x = 0; x < e.size; ++x) {
      const std::uint8_t i = file.at(pixels + std::size_t(row) * e.size + x);
      // The leftmost pixel is the highest bit: x = 10 is bit 0x20 of byte 1.
      const bool clear = file.at(mask + row * maskStride + x / 8) & (0x80 >> x % 8);
      const std::size_t p = palette + 4 * std::size_t(i);
      colourUnderMask += clear && i != 0;
      // Palette entries are stored blue, green, red. Masked pixels become 0, while qRgb gives the
      // others alpha 255.
      argb[std::size_t(y) * e.size + x] =
          clear ? 0u : qRgb(file.at(p + 2), file.at(p + 1), file.at(p));
    }
  }
  EXPECT_EQ(colourUnderMask, 0);
  return argb;
}

// Transparent above the stairs, opaque below, pastel tones with white lines
// between blocks, and blocks facing each other across a line never alike.
void ExpectStaircase(const std::vector<QRgb>& argb, const Expected& e) {
  auto at = [&](int x, int y) { return argb[std::size_t(y) * e.size + x]; };
  std::vector<int> want;
  for (auto [columns, height] : e.heights) want.insert(want.end(), columns, height);
  std::vector<int> got;
  std::set<Tone> tones;
  for (int x = 0; x < e.size; ++x) {
    int y = 0;
    while (y < e.size && qAlpha(at(x, y)) == 0) ++y;
    // An empty column leaves y at e.size and counts as height 0.
    got.push_back(e.size - y);
    for (; y < e.size; ++y) {
      ASSERT_EQ(qAlpha(at(x, y)), 255) << "hole at x " << x << " y " << y;
      ASSERT_NE(ToneOf(at(x, y)), Tone::Other) << "x " << x << " y " << y;
      tones.insert(ToneOf(at(x, y)));
    }
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(std::set<int>(got.begin(), got.end()).size(), std::size_t(e.steps));
  // Other was ruled out above, so four tones means that white, blue, green and orange all occur.
  EXPECT_EQ(tones.size(), 4u);

  int unseparated = 0, alike = 0;
  for (int y = 0; y < e.size; ++y) {
    for (int x = 0; x < e.size; ++x) {
      for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
        if (x + 2 * dx >= e.size || y + 2 * dy >= e.size) continue;
        const QRgb a = at(x, y), mid = at(x + dx, y + dy), b = at(x + 2 * dx, y + 2 * dy);
        if (qAlpha(a) == 0 || qAlpha(mid) == 0 || ToneOf(a) == Tone::White) continue;
        // A b of 0, as Decode writes for a masked pixel, has tone Other and so never equals a.
        if (ToneOf(mid) != Tone::White)
          unseparated += ToneOf(mid) != ToneOf(a);
        else
          alike += ToneOf(b) == ToneOf(a);
      }
    }
  }
  EXPECT_EQ(unseparated, 0) << "tones touching without a white line";
  EXPECT_EQ(alike, 0) << "pixels of one tone on both sides of a line";
}

TEST(IconTest, FileHoldsTwoPaletteImagesOfStairs) {
  const std::vector<std::uint8_t> file = ReadIcon();
  // Keeps the fixed offsets in Decode within range: the file must have 38 + 2216 + 1384 = 3638
  // bytes.
  ASSERT_EQ(file.size(), 6u + 2 * 16 + kImages[0].bytes + kImages[1].bytes) << kIcon;
  EXPECT_EQ(Le(file, 0, 2), 0u);
  EXPECT_EQ(Le(file, 2, 2), 1u);
  ASSERT_EQ(Le(file, 4, 2), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(kImages[i].size);
    ExpectStaircase(Decode(file, i, kImages[i]), kImages[i]);
  }
}

TEST(IconTest, QtReadsTheSamePixels) {
  const std::vector<std::uint8_t> file = ReadIcon();
  ASSERT_FALSE(file.empty()) << kIcon;
  QImageReader reader(QString::fromStdString(kIcon.string()), "ico");
  ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
  ASSERT_EQ(reader.imageCount(), 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(kImages[i].size);
    ASSERT_TRUE(reader.jumpToImage(i));
    const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(kImages[i].size, kImages[i].size));
    std::vector<QRgb> argb;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) argb.push_back(image.pixel(x, y));
    ExpectStaircase(argb, kImages[i]);
    // Masked pixels are 0 from Decode, so Qt must give them no colour either.
    EXPECT_EQ(argb, Decode(file, i, kImages[i]));
  }
}

}  // namespace
