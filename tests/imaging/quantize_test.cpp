// Colour reduction on small generated pictures: exact when the colours already fit, a bounded
// palette otherwise, and a dither whose local average follows the source.
#include "imaging/ops/quantize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace lumora::imaging;

namespace {

// `count` distinct colours spread over the picture in an irregular order.
QImage fewColours(int count, QImage::Format format) {
  QImage img(37, 23, format);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const int n = ((x + y * img.width()) * 101) % count;  // every colour appears
      const int v = count == 2 ? n * 255 : n * 251 / count;
      // Alpha varies so the test shows it is ignored.
      img.setPixel(x, y, qRgba(v, (n * 97) % 256, 255 - v, 40 + (x % 5) * 50));
    }
  return img;
}

QImage gradient(int w, int h, const std::function<QRgb(int)>& colourAt) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.setPixel(x, y, colourAt(x * 255 / (w - 1)));
  return img;
}

int channelDiff(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
         std::abs(qBlue(a) - qBlue(b));
}

// Largest per-channel difference between the mean colours of matching 8x8 blocks.
double worstBlockMeanError(const QImage& source, const QImage& reduced) {
  double worst = 0;
  for (int by = 0; by + 8 <= source.height(); by += 8)
    for (int bx = 0; bx + 8 <= source.width(); bx += 8) {
      double s[3] = {}, r[3] = {};
      for (int y = by; y < by + 8; ++y)
        for (int x = bx; x < bx + 8; ++x) {
          const QRgb a = source.pixel(x, y), b = reduced.pixel(x, y);
          s[0] += qRed(a), s[1] += qGreen(a), s[2] += qBlue(a);
          r[0] += qRed(b), r[1] += qGreen(b), r[2] += qBlue(b);
        }
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(s[c] - r[c]) / 64.0);
    }
  return worst;
}

}  // namespace

TEST(QuantizeTest, PictureThatFitsKeepsItsColoursExactly) {
  struct Case {
    int maxColours;
    int colours;
    QImage::Format format;
  };
  const Case cases[] = {
      {256, 256, QImage::Format_RGB32}, {256, 200, QImage::Format_ARGB32},
      {16, 16, QImage::Format_ARGB32},  {16, 5, QImage::Format_RGB888},
      {2, 2, QImage::Format_RGB32},     {2, 1, QImage::Format_RGB888},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("max " + std::to_string(c.maxColours) + ", colours " + std::to_string(c.colours));
    const QImage source = fewColours(c.colours, c.format);
    const QImage out = reduceColours(source, c.maxColours);
    ASSERT_EQ(out.format(), QImage::Format_Indexed8);
    ASSERT_EQ(out.size(), source.size());
    EXPECT_EQ(out.colorCount(), c.colours);
    const QImage expected = source.convertToFormat(QImage::Format_ARGB32);
    int wrong = 0;
    for (int y = 0; y < source.height(); ++y)
      for (int x = 0; x < source.width(); ++x) {
        const QRgb want = expected.pixel(x, y);
        if ((out.pixel(x, y) & 0xffffff) != (want & 0xffffff) || qAlpha(out.pixel(x, y)) != 255)
          ++wrong;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(QuantizeTest, BlackAndWhiteScanStaysExactAtTwoColours) {
  QImage scan(64, 48, QImage::Format_Grayscale8);
  for (int y = 0; y < scan.height(); ++y)
    for (int x = 0; x < scan.width(); ++x)
      scan.setPixel(x, y, ((x / 3 + y / 5) % 3 == 0) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  const QImage out = reduceColours(scan, 2);
  ASSERT_EQ(out.format(), QImage::Format_Indexed8);
  ASSERT_EQ(out.colorCount(), 2);
  for (int y = 0; y < scan.height(); ++y)
    for (int x = 0; x < scan.width(); ++x)
      ASSERT_EQ(out.pixel(x, y), scan.pixel(x, y)) << x << "," << y;
}

TEST(QuantizeTest, TooManyColoursGiveABoundedPalette) {
  QImage noisy(100, 80, QImage::Format_RGB32);
  uint32_t state = 12345;
  for (int y = 0; y < noisy.height(); ++y)
    for (int x = 0; x < noisy.width(); ++x) {
      state = state * 1664525u + 1013904223u;
      noisy.setPixel(x, y, state >> 8);
    }
  for (int maxColours : {256, 16, 2, 3}) {
    SCOPED_TRACE(maxColours);
    const QImage out = reduceColours(noisy, maxColours);
    ASSERT_EQ(out.format(), QImage::Format_Indexed8);
    EXPECT_EQ(out.size(), noisy.size());
    EXPECT_GE(out.colorCount(), 2);
    EXPECT_LE(out.colorCount(), maxColours);
    // Every pixel refers to a table entry.
    int outside = 0;
    for (int y = 0; y < out.height(); ++y)
      for (int x = 0; x < out.width(); ++x)
        if (out.pixelIndex(x, y) >= out.colorCount()) ++outside;
    EXPECT_EQ(outside, 0);
  }
}

TEST(QuantizeTest, GradientIsDitheredAndKeepsItsLocalAverage) {
  struct Case {
    const char* name;
    int width;  // over a million pixels, the palette is chosen from a sample
    int maxColours;
    std::function<QRgb(int)> colourAt;
    double meanBound;   // average per-pixel error, summed over the channels
    double blockBound;  // worst 8x8 block mean, per channel
  };
  const Case cases[] = {
      {"grey to 16", 512, 16, [](int v) { return qRgb(v, v, v); }, 40, 5},
      {"warm to 16", 512, 16, [](int v) { return qRgb(v, 64 + v / 2, 200 - v * 3 / 4); }, 40, 5},
      // Two colours are the picture's extremes, and the dither renders every tone between.
      {"grey to 2", 512, 2, [](int v) { return qRgb(v, v, v); }, 400, 6},
      {"large warm to 16", 18000, 16, [](int v) { return qRgb(v, 64 + v / 2, 200 - v * 3 / 4); },
       40, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage source = gradient(c.width, 64, c.colourAt);
    const QImage out = reduceColours(source, c.maxColours);
    ASSERT_EQ(out.format(), QImage::Format_Indexed8);
    ASSERT_LE(out.colorCount(), c.maxColours);
    if (c.maxColours == 2) {
      EXPECT_EQ(out.color(0) & 0xffffff, source.pixel(0, 0) & 0xffffff);
      EXPECT_EQ(out.color(1) & 0xffffff, source.pixel(c.width - 1, 0) & 0xffffff);
    }

    double error = 0;
    for (int y = 0; y < source.height(); ++y)
      for (int x = 0; x < source.width(); ++x)
        error += channelDiff(source.pixel(x, y), out.pixel(x, y));
    EXPECT_LT(error / (source.width() * source.height()), c.meanBound);
    EXPECT_LT(worstBlockMeanError(source, out), c.blockBound);

    // Plain nearest-colour mapping gives one flat tile per entry plus one at each boundary,
    // fewer than twice the palette; the dither mixes neighbouring entries in many patterns.
    std::set<std::vector<int>> tiles;
    for (int bx = 0; bx + 4 <= out.width(); bx += 4) {
      std::vector<int> tile;
      for (int y = 0; y < 4; ++y)
        for (int x = bx; x < bx + 4; ++x)
          tile.push_back(out.pixelIndex(x, y));
      tiles.insert(tile);
    }
    EXPECT_GT(tiles.size(), 2u * size_t(c.maxColours) + 4);
  }
}

TEST(QuantizeTest, NullPictureAndBadCountsGiveNull) {
  const QImage picture = fewColours(4, QImage::Format_RGB32);
  EXPECT_TRUE(reduceColours(QImage(), 16).isNull());
  EXPECT_TRUE(reduceColours(QImage(0, 5, QImage::Format_RGB32), 16).isNull());
  for (int bad : {-1, 0, 1, 257, 1000}) {
    SCOPED_TRACE(bad);
    EXPECT_TRUE(reduceColours(picture, bad).isNull());
  }
}
