/*
 * Builds small PNG fixtures for every colour type and bit depth, encodes them with encodePng and
 * decodes them again with decodeBytes. makeFixture fills the samples and, for palette images, the
 * palette. A test may then edit the fixture (transparency, physical size, gamma) before encoding
 * it. Each decoded pixel is compared with expectedPixel, which works from that same fixture's
 * samples, so the expectation never depends on the decoder under test. The last test also checks
 * that infoOfBytes reads the size, and reports no dpi, for a file with no physical size set.
 */
#include "encoders.h"
#include "read_helpers.h"

#include <gtest/gtest.h>

using namespace lumora::imaging;
using namespace lumora::testing;

namespace {

// An odd width makes packed rows end partway through a byte: 7 pixels take 7 bits at depth 1, 14
// at depth 2 and 28 at depth 4.
constexpr int kW = 7, kH = 5;

// Samples per pixel for each PNG colour type: grey (0) and palette (3) have one, grey+alpha (4)
// has two and RGB (2) has three. RGBA (6), and any other value, falls through to four.
int channelsOf(int colorType) {
  switch (colorType) {
    case 0:
    case 3:
      return 1;
    case 4:
      return 2;
    case 2:
      return 3;
    default:
      return 4;
  }
}

// Sample values spread over the whole range of the depth. 16-bit values are multiples of 257 so
// that their 8-bit equivalents are exact.
std::uint16_t sampleAt(int x, int y, int c, int depth, int levels) {
  // Example: x=2, y=1, c=0 with 4 levels gives (6 + 5 + 0) % 4 = 3.
  const int k = (x * 3 + y * 5 + c * 7) % levels;
  return depth == 16 ? std::uint16_t(k * 257) : std::uint16_t(k);
}

// interlaced defaults to off, so most table rows give only a name, a colour type and a depth.
struct PngCase {
  const char* name;
  int colorType, bitDepth;
  bool interlaced = false;
};

// What the pixel at (x, y) must decode to, computed from the samples independently of libpng.
QRgb expectedPixel(const PngFixture& f, int x, int y) {
  const int ch = channelsOf(f.colorType);
  // Samples are stored row by row and pixel by pixel, with ch samples for each pixel.
  const auto s = [&](int c) { return int(f.samples[size_t((y * f.width + x) * ch + c)]); };
  const int max = (1 << f.bitDepth) - 1;
  // At depth 2, max is 3 and a sample of 2 becomes 2 * 255 / 3 = 170. At depth 16, k * 257 divides
  // back to exactly k.
  const auto to8 = [&](int v) { return f.bitDepth == 16 ? v / 257 : v * 255 / max; };
  switch (f.colorType) {
    case 0: {
      const int g = to8(s(0));
      // The transparent level is matched against the raw sample before scaling, because it is
      // given at the file's own depth.
      return qRgba(g, g, g, s(0) == f.transparentGrey ? 0 : 255);
    }
    case 4:
      return qRgba(to8(s(0)), to8(s(0)), to8(s(0)), to8(s(1)));
    case 2: {
      const bool clear =
          s(0) == f.transparentRgb[0] && s(1) == f.transparentRgb[1] && s(2) == f.transparentRgb[2];
      return qRgba(to8(s(0)), to8(s(1)), to8(s(2)), clear ? 0 : 255);
    }
    case 3:
      // Palette samples are indices, so the expected colour, alpha included, is simply the table
      // entry.
      return f.palette[s(0)];
    default:
      return qRgba(to8(s(0)), to8(s(1)), to8(s(2)), to8(s(3)));
  }
}

PngFixture makeFixture(const PngCase& c) {
  PngFixture f;
  f.width = kW;
  f.height = kH;
  f.colorType = c.colorType;
  f.bitDepth = c.bitDepth;
  f.interlaced = c.interlaced;
  // Palettes get 2, 4 or at most 8 levels (depth 8 is capped by min(8, 3)). A 16-bit depth uses
  // 256 levels, which sampleAt multiplies by 257 to span 0 to 65535.
  const int levels = c.colorType == 3 ? (1 << std::min(c.bitDepth, 3))
                                      : (c.bitDepth == 16 ? 256 : 1 << c.bitDepth);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int ch = 0; ch < channelsOf(c.colorType); ++ch)
        f.samples.push_back(sampleAt(x, y, ch, c.bitDepth, levels));
  if (c.colorType == 3)
    for (int i = 0; i < levels; ++i)
      f.palette.append(qRgba(i * 30, 255 - i * 20, i * 7, 255));
  return f;
}

TEST(ImagingPngReader, EveryColourTypeAndDepthDecodesExactly) {
  const PngCase cases[] = {
      {"grey 1", 0, 1},
      {"grey 2", 0, 2},
      {"grey 4", 0, 4},
      {"grey 8", 0, 8},
      {"grey 16", 0, 16},
      {"grey+alpha 8", 4, 8},
      {"grey+alpha 16", 4, 16},
      {"rgb 8", 2, 8},
      {"rgb 16", 2, 16},
      {"rgba 8", 6, 8},
      {"rgba 16", 6, 16},
      {"palette 1", 3, 1},
      {"palette 2", 3, 2},
      {"palette 4", 3, 4},
      {"palette 8", 3, 8},
      {"rgb 8 interlaced", 2, 8, true},
      {"rgba 16 interlaced", 6, 16, true},
      {"grey 2 interlaced", 0, 2, true},
      {"palette 4 interlaced", 3, 4, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PngFixture f = makeFixture(c);
    const auto image = decodeBytes(encodePng(f));
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    EXPECT_EQ(image->params.format, FileFormat::Png);
    // The reported parameters describe the file (its depth and channel count), not the 8-bit
    // format the pixels are decoded to.
    EXPECT_EQ(image->params.bitsPerSample, c.bitDepth);
    EXPECT_EQ(image->params.samplesPerPixel, channelsOf(c.colorType));
    ASSERT_EQ(image->pixels.size(), QSize(kW, kH));
    // No transparency is added in this test, so only the two types that carry an alpha sample are
    // expected to decode with an alpha channel.
    const bool alpha = c.colorType == 4 || c.colorType == 6;
    EXPECT_EQ(image->pixels.hasAlphaChannel(), alpha);
    if (c.colorType == 0) {
      EXPECT_EQ(image->pixels.format(), QImage::Format_Grayscale8);
    }
    // ASSERT stops at the first wrong pixel, so one broken case reports a single position rather
    // than all 35.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        ASSERT_EQ(rgbText(image->pixels.pixel(x, y)), rgbText(expectedPixel(f, x, y)))
            << "at " << x << "," << y;
  }
}

TEST(ImagingPngReader, TransparencyChunksBecomeAlpha) {
  struct Case {
    const char* name;
    PngCase png;
    void (*addTransparency)(PngFixture&);
  };
  const Case cases[] = {
      {"palette with tRNS",
       {"", 3, 4},
       [](PngFixture& f) {
         // With 8 levels, index 1 occurs at (3, 0), since 9 % 8 = 1, so at least that pixel
         // becomes fully clear.
         f.palette[1] = qRgba(10, 20, 30, 0);
         f.palette[2] = qRgba(40, 50, 60, 128);
       }},
      {"grey with a transparent level", {"", 0, 4}, [](PngFixture& f) { f.transparentGrey = 3; }},
      {"rgb with a transparent colour",
       {"", 2, 8},
       [](PngFixture& f) {
         // Copies the first pixel's three samples, so pixel (0, 0) at least matches the
         // transparent colour.
         f.transparentRgb[0] = f.samples[0];
         f.transparentRgb[1] = f.samples[1];
         f.transparentRgb[2] = f.samples[2];
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PngFixture f = makeFixture(c.png);
    c.addTransparency(f);
    const auto image = decodeBytes(encodePng(f));
    ASSERT_TRUE(image.ok());
    EXPECT_TRUE(image->pixels.hasAlphaChannel());
    // Counting fully clear pixels makes the test fail if the transparency was dropped everywhere,
    // which the per-pixel comparison alone might not catch when alpha is ignored on both sides.
    int clear = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        ASSERT_EQ(rgbText(image->pixels.pixel(x, y)), rgbText(expectedPixel(f, x, y)));
        clear += qAlpha(image->pixels.pixel(x, y)) == 0;
      }
    EXPECT_GT(clear, 0);
  }
}

TEST(ImagingPngReader, PhysicalSizeGivesDpiAndGammaIsIgnored) {
  PngFixture f = makeFixture({"", 2, 8});
  // 11811 * 0.0254 = 299.9994, which must round to 300.
  f.physPerMetre = 11811;  // 300 dpi
  // A gamma far from 1 would visibly change pixels if it were applied. expectedPixel applies no
  // correction, so the comparison below checks that gamma is ignored.
  f.gamma = 0.2;
  const auto image = decodeBytes(encodePng(f));
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(image->params.dpiX, 300);
  EXPECT_EQ(image->params.dpiY, 300);
  EXPECT_EQ(rgbText(image->pixels.pixel(3, 2)), rgbText(expectedPixel(f, 3, 2)));

  // A fresh fixture with no physical size set.
  const auto info = infoOfBytes(encodePng(makeFixture({"", 2, 8})));
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info->dpiX, 0);
  EXPECT_EQ(QSize(info->width, info->height), QSize(kW, kH));
}

}  // namespace
