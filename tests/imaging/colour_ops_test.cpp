// Colour operations checked on small generated pictures: exact pixels where the operation is
// exact, and direction, monotony and energy where it is a matter of strength.
#include "imaging/ops/colour_ops.h"

#include <gtest/gtest.h>

#include <QColor>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace lumora::imaging;

namespace {

// A busy pattern in mid tones (so sharpening is not lost to clamping), optionally with a
// different alpha in every pixel.
QImage pattern(int w, int h, bool withAlpha) {
  // The format follows withAlpha, and the tests below expect ARGB32 input to come back as ARGB32
  // and opaque input as RGB32.
  QImage img(w, h, withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Red and green stay in 64..191 (64 plus a value modulo 128), clear of both clamps; at x=3,
      // y=2: (111 + 22) % 128 = 5, so r = 69.
      const int r = 64 + (x * 37 + y * 11) % 128;
      const int g = 64 + (x * 13 + y * 29) % 128;
      // Blue alternates 72 and 184 in a checkerboard, so every inner pixel has a strong blue
      // Laplacian for the blur and sharpen checks.
      const int b = ((x + y) % 2) ? 72 : 184;
      // Alpha covers the whole 0..255 range, so fully transparent pixels occur too; (0,0) gets
      // alpha 0.
      const int a = withAlpha ? (x * 23 + y * 41) % 256 : 255;
      img.setPixel(x, y, qRgba(r, g, b, a));
    }
  return img;
}

QImage flat(int w, int h, QRgb colour, QImage::Format format = QImage::Format_RGB32) {
  QImage img(w, h, format);
  img.fill(colour);
  return img;
}

// Sum of the squared 4-neighbour Laplacian over the inner pixels, all three colour channels.
double laplacianEnergy(const QImage& img) {
  double e = 0;
  // The one-pixel border is skipped, so every neighbour exists; images narrower or shorter than 3
  // give 0.
  for (int y = 1; y + 1 < img.height(); ++y)
    for (int x = 1; x + 1 < img.width(); ++x)
      for (int shift : {16, 8, 0}) {
        // The shifts 16, 8 and 0 pick red, green and blue; alpha (bits 24..31) never enters the
        // energy.
        auto v = [&](int px, int py) { return int((img.pixel(px, py) >> shift) & 0xFF); };
        // A flat area gives 0; a 60 among four 50s gives 4*60 - 200 = 40, which adds 1600.
        const int l = 4 * v(x, y) - v(x - 1, y) - v(x + 1, y) - v(x, y - 1) - v(x, y + 1);
        e += double(l) * l;
      }
  return e;
}

// Zero for any grey; orange (230, 120, 20) gives 230 - 20 = 210.
int chroma(QRgb p) {
  return std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)});
}

struct NamedOp {
  std::string name;
  std::function<QImage(const QImage&)> run;
};

// Every colour operation at a setting that changes the picture.
std::vector<NamedOp> changingOps() {
  // Every entry must alter the pattern, because AlphaAndSizeSurviveEveryOperation rejects an
  // output equal to its input.
  return {
      {"grey", [](const QImage& i) { return toGrey(i); }},
      {"brightness", [](const QImage& i) { return adjustColours(i, 300, 0, 0); }},
      {"contrast", [](const QImage& i) { return adjustColours(i, 0, -60, 0); }},
      {"saturation", [](const QImage& i) { return adjustColours(i, 0, 0, 400); }},
      {"all three", [](const QImage& i) { return adjustColours(i, -80, 40, -200); }},
      {"blur", [](const QImage& i) { return blur(i, 2); }},
      {"sharpen", [](const QImage& i) { return sharpen(i, 70); }},
  };
}

}  // namespace

TEST(ColourOps, NullAndEmptyInputGiveNullImage) {
  for (const auto& op : changingOps()) {
    EXPECT_TRUE(op.run(QImage()).isNull()) << op.name;
    // Zero width with a non-zero height still counts as empty input.
    EXPECT_TRUE(op.run(QImage(0, 5, QImage::Format_RGB32)).isNull()) << op.name;
  }
}

TEST(ColourOps, AlphaAndSizeSurviveEveryOperation) {
  const QImage src = pattern(9, 7, true);
  for (const auto& op : changingOps()) {
    const QImage out = op.run(src);
    // ASSERT rather than EXPECT stops the pixel loop from reading outside an output of the wrong
    // size.
    ASSERT_EQ(out.size(), src.size()) << op.name;
    ASSERT_EQ(out.format(), QImage::Format_ARGB32) << op.name;
    // QImage equality compares pixels, so this fails only when the operation left every pixel
    // unchanged.
    EXPECT_NE(out, src) << op.name << " changed nothing, so the alpha check proves nothing";
    for (int y = 0; y < src.height(); ++y)
      for (int x = 0; x < src.width(); ++x)
        ASSERT_EQ(qAlpha(out.pixel(x, y)), qAlpha(src.pixel(x, y)))
            << op.name << " at " << x << "," << y;
  }
}

TEST(ColourOps, OpaqueInputOfAnyFormatGivesRgb32) {
  QImage grey8(4, 3, QImage::Format_Grayscale8);
  grey8.fill(90);
  // One palette entry, and fill(0) points every pixel at it, so the image is an opaque red.
  QImage indexed(4, 3, QImage::Format_Indexed8);
  indexed.setColorTable({qRgb(200, 10, 10)});
  indexed.fill(0);
  // None of these three sources is RGB32 or ARGB32, so the check needs a conversion to RGB32 from
  // each.
  for (const QImage& src :
       {grey8, indexed, pattern(4, 3, false).convertToFormat(QImage::Format_RGB888)})
    for (const auto& op : changingOps()) {
      const QImage out = op.run(src);
      EXPECT_EQ(out.format(), QImage::Format_RGB32) << op.name << " from " << src.format();
    }
}

TEST(ColourOps, NeutralParametersLeaveEveryPixelExact) {
  for (bool withAlpha : {false, true}) {
    const QImage src = pattern(11, 6, withAlpha);
    // Exact equality, alpha included, for both the opaque and the per-pixel-alpha pattern.
    EXPECT_EQ(adjustColours(src, 0, 0, 0), src) << withAlpha;
    EXPECT_EQ(blur(src, 0), src) << withAlpha;
    EXPECT_EQ(sharpen(src, 0), src) << withAlpha;
    // Out-of-range "zero" sides are clamped, not wrapped.
    EXPECT_EQ(blur(src, -3), src) << withAlpha;
    EXPECT_EQ(sharpen(src, -3), src) << withAlpha;
  }
}

TEST(ColourOps, GreyIsRoundedRec601Luma) {
  struct Case {
    QRgb in;
    int grey;
  };
  // Expected values use the weights 0.299, 0.587 and 0.114; 149.685 becoming 150 shows rounding to
  // nearest, not truncation.
  const Case cases[] = {
      {qRgb(255, 0, 0), 76},                                 // 76.245
      {qRgb(0, 255, 0), 150},                                // 149.685
      {qRgb(0, 0, 255), 29},                                 // 29.07
      {qRgb(255, 255, 255), 255},                            // weights sum to one
      {qRgb(0, 0, 0), 0},         {qRgb(10, 200, 30), 124},  // 2.99 + 117.4 + 3.42 = 123.81
  };
  for (const Case& c : cases) {
    const QRgb out = toGrey(flat(1, 1, c.in)).pixel(0, 0);
    EXPECT_EQ(out, qRgb(c.grey, c.grey, c.grey)) << std::hex << c.in;
  }
  // Only equality of the three channels is checked here; alpha is left to
  // AlphaAndSizeSurviveEveryOperation.
  const QImage g = toGrey(pattern(8, 8, true));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const QRgb p = g.pixel(x, y);
      ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << x << "," << y;
    }
}

TEST(ColourOps, BrightnessIsMonotonicAndClamped) {
  const QImage src = pattern(16, 16, false);
  // Starts one step below the loop's first value, so each setting from -448 to 512 is compared
  // with the one 64 below it.
  QImage previous = adjustColours(src, -512, 0, 0);
  for (int b = -448; b <= 512; b += 64) {
    const QImage cur = adjustColours(src, b, 0, 0);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const QRgb p = previous.pixel(x, y), c = cur.pixel(x, y);
        ASSERT_TRUE(qRed(c) >= qRed(p) && qGreen(c) >= qGreen(p) && qBlue(c) >= qBlue(p))
            << "brightness " << b << " at " << x << "," << y;
      }
    previous = cur;
  }
  // Direction on a mid grey; the extremes clamp instead of wrapping.
  const QImage mid = flat(1, 1, qRgb(128, 128, 128));
  EXPECT_GT(qRed(adjustColours(mid, 100, 0, 0).pixel(0, 0)), 128);
  EXPECT_LT(qRed(adjustColours(mid, -100, 0, 0).pixel(0, 0)), 128);
  EXPECT_EQ(adjustColours(flat(1, 1, qRgb(250, 250, 250)), 512, 0, 0).pixel(0, 0),
            qRgb(255, 255, 255));
  EXPECT_EQ(adjustColours(flat(1, 1, qRgb(5, 5, 5)), -512, 0, 0).pixel(0, 0), qRgb(0, 0, 0));
  // A setting far above 512 gives the same result as 512, so the parameter is clamped at 512.
  EXPECT_EQ(adjustColours(mid, 100000, 0, 0), adjustColours(mid, 512, 0, 0));
}

TEST(ColourOps, ContrastSpreadsOrGathersAroundMidGrey) {
  // Both pixels are grey and lie 67.5 and 62.5 from 127.5, so red alone shows the result.
  QImage src(2, 1, QImage::Format_RGB32);
  src.setPixel(0, 0, qRgb(60, 60, 60));
  src.setPixel(1, 0, qRgb(190, 190, 190));
  struct Case {
    int contrast;
    int dark, light;  // expected red levels of the two pixels
  };
  const Case cases[] = {
      {50, 0, 253},      // gain 2: (60 - 127.5) * 2 + 127.5 = -7.5 -> 0; 252.5 -> 253
      {-50, 94, 159},    // gain 0.5: 93.75, 158.75
      {-100, 128, 128},  // flat: 127.5 rounds up
      {100, 0, 255},     // hard threshold
  };
  for (const Case& c : cases) {
    const QImage out = adjustColours(src, 0, c.contrast, 0);
    EXPECT_EQ(qRed(out.pixel(0, 0)), c.dark) << c.contrast;
    EXPECT_EQ(qRed(out.pixel(1, 0)), c.light) << c.contrast;
  }
  // Larger contrast never narrows the spread.
  int lastSpread = -1;
  // Eleven settings from -100 to 100; lastSpread starts at -1, so the first comparison always
  // passes.
  for (int c = -100; c <= 100; c += 20) {
    const QImage out = adjustColours(src, 0, c, 0);
    const int spread = qRed(out.pixel(1, 0)) - qRed(out.pixel(0, 0));
    EXPECT_GE(spread, lastSpread) << c;
    lastSpread = spread;
  }
}

TEST(ColourOps, SaturationMovesAwayFromOrTowardsGrey) {
  const QImage src = pattern(8, 8, false);
  const QImage less = adjustColours(src, 0, 0, -256);
  const QImage none = adjustColours(src, 0, 0, -512);
  const QImage more = adjustColours(src, 0, 0, 256);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const QRgb s = src.pixel(x, y);
      ASSERT_LE(chroma(less.pixel(x, y)), chroma(s)) << x << "," << y;
      // One level of slack, because each channel rounds to an integer on its own.
      ASSERT_LE(chroma(none.pixel(x, y)), 1) << x << "," << y;  // grey up to rounding
      ASSERT_GE(chroma(more.pixel(x, y)), chroma(s)) << x << "," << y;
    }
  // The grey that -512 reaches is the luma, as the grey operation computes it.
  const QRgb orange = qRgb(230, 120, 20);
  // Orange's luma is 0.299*230 + 0.587*120 + 0.114*20 = 141.49, so both paths must give (141, 141,
  // 141).
  EXPECT_EQ(adjustColours(flat(1, 1, orange), 0, 0, -512).pixel(0, 0),
            toGrey(flat(1, 1, orange)).pixel(0, 0));
  // +512 doubles each channel's distance from the luma 141.49: 318.5, 98.51, -101.49.
  const QRgb doubled = adjustColours(flat(1, 1, orange), 0, 0, 512).pixel(0, 0);
  // 318.5 clamps to 255, 98.51 rounds to 99 and -101.49 clamps to 0.
  EXPECT_EQ(doubled, qRgb(255, 99, 0));
}

TEST(ColourOps, BlurSoftensAndSharpenHardens) {
  for (bool withAlpha : {false, true}) {
    // Opaque alpha in the check so that the alpha weighting cannot skew the comparison.
    const QImage src =
        pattern(24, 20, false)
            .convertToFormat(withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const double base = laplacianEnergy(src);
    const double blurred1 = laplacianEnergy(blur(src, 1));
    const double blurred3 = laplacianEnergy(blur(src, 3));
    // Blur at radius 1 must at least halve the energy and radius 3 must lower it further; sharpen
    // 30 must raise it by over 20% and 90 by more.
    EXPECT_LT(blurred1, base * 0.5) << withAlpha;
    EXPECT_LT(blurred3, blurred1) << withAlpha;
    const double sharp30 = laplacianEnergy(sharpen(src, 30));
    const double sharp90 = laplacianEnergy(sharpen(src, 90));
    EXPECT_GT(sharp30, base * 1.2) << withAlpha;
    EXPECT_GT(sharp90, sharp30) << withAlpha;
  }
}

TEST(ColourOps, FlatPicturesStayFlat) {
  for (QRgb colour : {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(37, 150, 201)}) {
    const QImage src = flat(13, 9, colour);
    // A radius of 10 is larger than the 13 x 9 picture, so the border handling must not bring in
    // any outside value.
    EXPECT_EQ(blur(src, 10), src) << std::hex << colour;
    EXPECT_EQ(sharpen(src, 100), src) << std::hex << colour;
  }
}

TEST(ColourOps, SharpenAtFullIntensityIsTheFivePointKernel) {
  // One brighter pixel on grey: the centre gains 4 times the step, each neighbour loses it once.
  QImage src = flat(5, 5, qRgb(50, 50, 50));
  src.setPixel(2, 2, qRgb(60, 60, 60));
  const QImage out = sharpen(src, 100);
  // The centre gets 4*60 - 4*50 = 40 on top of its 60, giving 100; each direct neighbour gets 4*50
  // - 60 - 150 = -10.
  EXPECT_EQ(qRed(out.pixel(2, 2)), 60 + 4 * 10);
  EXPECT_EQ(qRed(out.pixel(1, 2)), 50 - 10);
  EXPECT_EQ(qRed(out.pixel(2, 3)), 50 - 10);
  EXPECT_EQ(qRed(out.pixel(1, 1)), 50);  // diagonal: not a neighbour
  // Half intensity, edge pixel: the missing neighbour counts as the pixel itself.
  QImage edge = flat(3, 1, qRgb(100, 100, 100));
  edge.setPixel(0, 0, qRgb(120, 120, 120));
  // Worked through: 4*120 - 120 (missing left) - 100 - 120 (missing up) - 120 (missing down) = 20,
  // and half of that added to 120 gives 130.
  EXPECT_EQ(qRed(sharpen(edge, 50).pixel(0, 0)), 130);  // 120 + 0.5 * 20
}

TEST(ColourOps, TransparentColourDoesNotBleed) {
  // Left half: red, fully transparent (invisible); right half: opaque blue.
  QImage src(10, 4, QImage::Format_ARGB32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 10; ++x)
      src.setPixel(x, y, x < 5 ? qRgba(255, 0, 0, 0) : qRgba(0, 0, 255, 255));
  // Only the opaque right half is checked: the transparent red must carry no weight, or its colour
  // would tint the blue next to the edge.
  for (const QImage& out : {blur(src, 3), sharpen(src, 100)})
    for (int y = 0; y < 4; ++y)
      for (int x = 5; x < 10; ++x)
        ASSERT_EQ(out.pixel(x, y), qRgba(0, 0, 255, 255)) << x << "," << y;
}

TEST(ColourOps, ChannelBlurSpreadsADotSymmetricallyAndKeepsItsTotal) {
  // The stride leaves 5 padding bytes after each 31-byte row; the blur must honour the stride and
  // leave them alone.
  const int w = 31, h = 31, stride = 36;
  std::vector<std::uint8_t> buf(size_t(stride) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = w; x < stride; ++x)
      buf[size_t(y) * stride + x] = 0xAB;  // row padding must stay untouched
  buf[size_t(15) * stride + 15] = 255;
  buf[size_t(15) * stride + 16] = 255;
  buf[size_t(16) * stride + 15] = 255;
  buf[size_t(16) * stride + 16] = 255;  // a 2 x 2 dot centred on (15.5, 15.5)
  // Works in place on a single 8-bit channel, with 2.5 as its radius.
  gaussianBlurChannel(buf.data(), w, h, stride, 2.5);

  auto at = [&](int x, int y) { return int(buf[size_t(y) * stride + x]); };
  long total = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      total += at(x, y);
  // Within 5% of 1020 (969 to 1071): a little rounding loss is allowed, but not lost or gained
  // mass.
  EXPECT_NEAR(double(total), 4 * 255.0, 4 * 255.0 * 0.05);
  EXPECT_LT(at(15, 15), 255);
  EXPECT_GT(at(12, 15), 0);
  // The dot's centre is at 15.5, so columns 15 - d and 16 + d are mirror images; the third check
  // makes the horizontal and vertical fall-off equal.
  for (int d = 0; d <= 5; ++d) {
    // Mirror images about the dot's centre, horizontally, vertically and across the diagonal.
    EXPECT_EQ(at(15 - d, 15), at(16 + d, 15)) << d;
    EXPECT_EQ(at(15, 15 - d), at(15, 16 + d)) << d;
    EXPECT_EQ(at(15 - d, 15), at(15, 15 - d)) << d;
  }
  EXPECT_GT(at(14, 15), at(12, 15));  // falls off with distance
  for (int y = 0; y < h; ++y)
    for (int x = w; x < stride; ++x)
      ASSERT_EQ(buf[size_t(y) * stride + x], 0xAB);
}

TEST(ColourOps, ChannelBlurIgnoresNonPositiveRadiusAndKeepsFlatData) {
  std::vector<std::uint8_t> dot(25, 0);
  dot[12] = 200;
  // Zero, a negative radius and NaN must each leave the buffer exactly as it was.
  for (double r : {0.0, -1.0, std::nan("")}) {
    auto copy = dot;
    gaussianBlurChannel(copy.data(), 5, 5, 5, r);
    EXPECT_EQ(copy, dot) << r;
  }
  std::vector<std::uint8_t> level(40, 77);
  // Width equals stride here, so there is no padding; every value must stay 77, so the weights add
  // up to one without rounding drift.
  gaussianBlurChannel(level.data(), 8, 5, 8, 3.7);
  EXPECT_EQ(level, std::vector<std::uint8_t>(40, 77));
}
