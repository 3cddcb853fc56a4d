/*
 * Tests resample in its three filters and its filterless form, resizeCanvas with centredOffset,
 * cropTo and rotate against small synthetic pictures. The helpers numbered and greyNumbered give
 * neighbouring pixels different values, so a misplaced pixel shows, and makeImage builds any
 * picture from a per-pixel function. transposed serves both as a reference for pixel moves and to
 * check that resampling gives the same result along either axis. Expectations are exact pixel
 * values where an operation only moves pixels, hand-computed weights for short rows, and
 * statistical bounds (means, deviations, centroids) where rounding rules out exact values.
 */
#include "imaging/ops/geometry_ops.h"

#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <vector>

using namespace lumora::imaging;

namespace {

constexpr ResampleFilter kAllFilters[] = {ResampleFilter::Nearest, ResampleFilter::Bilinear,
                                          ResampleFilter::Bicubic};
constexpr ResampleFilter kSmoothFilters[] = {ResampleFilter::Bilinear, ResampleFilter::Bicubic};

// Used only to label SCOPED_TRACE output; "?" covers a value outside the three listed.
const char* filterName(ResampleFilter f) {
  switch (f) {
    case ResampleFilter::Nearest:
      return "nearest";
    case ResampleFilter::Bilinear:
      return "bilinear";
    case ResampleFilter::Bicubic:
      return "bicubic";
  }
  return "?";
}

// Calls at once per pixel in row-major order and stores the result through setPixel.
QImage makeImage(int w, int h, QImage::Format format, const std::function<QRgb(int, int)>& at) {
  QImage image(w, h, format);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.setPixel(x, y, at(x, y));
  return image;
}

// Every pixel distinct (alpha too), so any misplaced pixel shows.
QImage numbered(int w, int h, QImage::Format format = QImage::Format_ARGB32) {
  // Alpha is 255 minus the row-major index, so it stays distinct for up to 256 pixels; for width
  // 9, pixel (2, 1) has index 11 and alpha 244.
  return makeImage(w, h, format, [w](int x, int y) {
    return qRgba(x * 17 + 3, y * 29 + 5, (x + y * w) * 7 & 255, 255 - (x + y * w));
  });
}

// Writes bytes straight into the scanlines, wrapping modulo 256; row 0 of width 6 is 1, 14, 27,
// 40, 53, 66.
QImage greyNumbered(int w, int h) {
  QImage image(w, h, QImage::Format_Grayscale8);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.scanLine(y)[x] = uchar(x * 13 + y * 31 + 1);
  return image;
}

// Compares QRgb values from pixel(), so images of different formats count as equal when their
// colours match.
bool samePixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) return false;
  return true;
}

// Swaps the axes: output (y, x) takes input (x, y), and the input's format is kept.
QImage transposed(const QImage& image) {
  QImage out(image.height(), image.width(), image.format());
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      out.setPixel(y, x, image.pixel(x, y));
  return out;
}

// ---- resample ------------------------------------------------------------------------------

TEST(GeometryOpsResample, FlatColourStaysExactlyFlatForEveryFilterAndSize) {
  // Input format, fill colour and the format resample must return; premultiplied input comes back
  // as ARGB32 and RGB888 as RGB32.
  struct FormatCase {
    QImage::Format in;
    QRgb colour;
    QImage::Format out;
  };
  const FormatCase formats[] = {
      {QImage::Format_RGB32, qRgb(200, 37, 91), QImage::Format_RGB32},
      {QImage::Format_ARGB32, qRgba(200, 100, 50, 128), QImage::Format_ARGB32},
      {QImage::Format_ARGB32_Premultiplied, qRgba(12, 250, 7, 255), QImage::Format_ARGB32},
      {QImage::Format_Grayscale8, qRgb(77, 77, 77), QImage::Format_Grayscale8},
      {QImage::Format_RGB888, qRgb(1, 254, 128), QImage::Format_RGB32},
  };
  // Sources and targets include 1 x 1 and extreme aspect changes such as 300 x 7 to 1000 x 3.
  const QSize sources[] = {{10, 10}, {37, 23}, {1, 1}, {300, 7}};
  const QSize targets[] = {{3, 3}, {30, 30}, {1, 1}, {11, 50}, {37, 2}, {1000, 3}};
  for (const auto& f : formats) {
    for (const QSize from : sources) {
      QImage source(from, f.in);
      source.fill(QColor::fromRgba(f.colour));
      for (const QSize to : targets) {
        for (const ResampleFilter filter : kAllFilters) {
          SCOPED_TRACE(testing::Message()
                       << filterName(filter) << " format " << f.in << " " << from.width() << "x"
                       << from.height() << " -> " << to.width() << "x" << to.height());
          const QImage out = resample(source, to, filter);
          ASSERT_EQ(out.size(), to);
          ASSERT_EQ(out.format(), f.out);
          for (int y = 0; y < to.height(); ++y)
            for (int x = 0; x < to.width(); ++x)
              ASSERT_EQ(out.pixel(x, y), f.colour) << x << "," << y;
        }
      }
    }
  }
}

TEST(GeometryOpsResample, SameSizeReturnsTheSamePixels) {
  const QImage pictures[] = {numbered(9, 7), numbered(9, 7, QImage::Format_RGB32),
                             greyNumbered(9, 7)};
  for (const QImage& picture : pictures) {
    for (const ResampleFilter filter : kAllFilters) {
      SCOPED_TRACE(filterName(filter));
      const QImage out = resample(picture, picture.size(), filter);
      EXPECT_EQ(out.format(), picture.format());
      EXPECT_TRUE(samePixels(out, picture));
    }
    // The filterless resampler must also return the picture unchanged at its own size.
    EXPECT_TRUE(samePixels(resampleWithoutFilter(picture, picture.size()), picture));
  }
}

TEST(GeometryOpsResample, NearestKeepsOnlyTheSourceColours) {
  const QRgb dark = qRgb(10, 20, 30), light = qRgb(240, 230, 220);
  const QImage board = makeImage(7, 5, QImage::Format_RGB32,
                                 [&](int x, int y) { return (x + y) % 2 ? light : dark; });
  using Resampler = std::function<QImage(const QImage&, QSize)>;
  // Both nearest-style resamplers are run through the same checks.
  const std::pair<const char*, Resampler> resamplers[] = {
      {"nearest", [](const QImage& i, QSize s) { return resample(i, s, ResampleFilter::Nearest); }},
      {"without filter", [](const QImage& i, QSize s) { return resampleWithoutFilter(i, s); }},
  };
  for (const auto& [name, run] : resamplers) {
    SCOPED_TRACE(name);
    // Three times larger: every source pixel becomes an exact 3 x 3 block.
    const QImage big = run(board, QSize(21, 15));
    ASSERT_EQ(big.size(), QSize(21, 15));
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 21; ++x)
        ASSERT_EQ(big.pixel(x, y), board.pixel(x / 3, y / 3)) << x << "," << y;
    // Shrinking picks pixels too: no averaged colour appears.
    const QImage small = run(big, QSize(8, 4));
    for (int y = 0; y < small.height(); ++y)
      for (int x = 0; x < small.width(); ++x) {
        const QRgb p = small.pixel(x, y);
        ASSERT_TRUE(p == dark || p == light) << x << "," << y;
      }
  }
}

TEST(GeometryOpsResample, NearestPicksThePixelUnderEachCentre) {
  const QImage row = greyNumbered(6, 1);  // 1, 14, 27, 40, 53, 66
  struct Case {
    int width;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {3, {14, 40, 66}},     // centres 1, 3, 5
      {4, {1, 27, 40, 66}},  // centres 0.75, 2.25, 3.75, 5.25
      {12, {1, 1, 14, 14, 27, 27, 40, 40, 53, 53, 66, 66}},
  };
  for (const auto& c : cases) {
    // A Grayscale8 input must keep its format, so the samples can be read as bytes.
    const QImage out = resampleWithoutFilter(row, QSize(c.width, 1));
    ASSERT_EQ(out.format(), QImage::Format_Grayscale8);
    std::vector<int> got;
    for (int x = 0; x < c.width; ++x)
      got.push_back(out.constScanLine(0)[x]);
    EXPECT_EQ(got, c.expected);
  }
}

// Pixel centres line up (sample i covers [i, i + 1)), and shrinking widens the triangle.
TEST(GeometryOpsResample, BilinearRowsMatchHandComputedValues) {
  struct Case {
    std::vector<int> in;
    int width;
    std::vector<int> expected;
  };
  const Case cases[] = {
      // Doubling: centres at 0.25, 0.75 ... fall between source centres (edges repeat).
      {{0, 255}, 4, {0, 64, 191, 255}},
      // Halving: output 0 is centred on the border of samples 0 and 1 and the triangle reaches
      // two samples each way: 0.5 * 0 (edge repeated) + 0.375 * 100 + 0.125 * 200 = 62.5.
      {{0, 100, 200, 100}, 2, {63, 138}},
      // One output from a whole row: the triangle spans everything, the middle weighs 1 / 5.
      {{0, 0, 90, 0, 0}, 1, {18}},
  };
  for (const auto& c : cases) {
    QImage row(int(c.in.size()), 1, QImage::Format_Grayscale8);
    for (std::size_t i = 0; i < c.in.size(); ++i)
      row.scanLine(0)[i] = uchar(c.in[i]);
    const QImage out = resample(row, QSize(c.width, 1), ResampleFilter::Bilinear);
    std::vector<int> got;
    for (int x = 0; x < c.width; ++x)
      got.push_back(out.constScanLine(0)[x]);
    EXPECT_EQ(got, c.expected);
  }
}

// Both smooth filters interpolate: enlarged three times, every middle pixel of a 3 x 3 block sits
// on a source centre and keeps the source value exactly.
TEST(GeometryOpsResample, SmoothFiltersPassThroughSourceCentres) {
  // At exactly 3x, output pixel 3x + 1 has its centre at 3x + 1.5 in output units, which is x +
  // 0.5, the centre of source pixel x.
  const QImage picture = numbered(6, 5, QImage::Format_RGB32);
  for (const ResampleFilter filter : kSmoothFilters) {
    SCOPED_TRACE(filterName(filter));
    const QImage out = resample(picture, QSize(18, 15), filter);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x)
        ASSERT_EQ(out.pixel(3 * x + 1, 3 * y + 1), picture.pixel(x, y));
  }
}

// A 10:1 reduction of one-pixel stripes must average them, not pick every tenth.
TEST(GeometryOpsResample, LargeReductionOfStripesIsSmooth) {
  // Alternate black and white one-pixel columns (and rows below), whose true average is exactly
  // 127.5.
  const QImage columns = makeImage(6000, 40, QImage::Format_RGB32, [](int x, int) {
    return x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
  });
  const QImage rows = makeImage(40, 6000, QImage::Format_RGB32, [](int, int y) {
    return y % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
  });
  // At exactly 10:1 an unwidened filter straddles two stripes and happens to look right too;
  // the other ratios show its beat patterns.
  const std::pair<const QImage*, QSize> cases[] = {
      {&columns, {600, 4}}, {&columns, {700, 4}}, {&columns, {599, 3}},
      {&rows, {4, 600}},    {&rows, {3, 701}},
  };
  for (const auto& [source, size] : cases) {
    for (const ResampleFilter filter : kSmoothFilters) {
      SCOPED_TRACE(testing::Message()
                   << filterName(filter) << " " << size.width() << "x" << size.height());
      const QImage out = resample(*source, size, filter);
      ASSERT_EQ(out.size(), size);
      double sum = 0, sumSq = 0;
      int n = 0;
      for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
          const QRgb p = out.pixel(x, y);
          // The stripes are grey, so red must equal blue; only the red channel is then counted.
          ASSERT_EQ(qRed(p), qBlue(p));
          sum += qRed(p);
          sumSq += double(qRed(p)) * qRed(p);
          ++n;
        }
      const double mean = sum / n;
      // The max with 0 absorbs a tiny negative variance left by floating-point cancellation when
      // all values are equal.
      const double deviation = std::sqrt(std::max(0.0, sumSq / n - mean * mean));
      // A mean within 2 of 127.5 and a deviation below 2 rule out the beat patterns of picking or
      // under-widened sampling.
      EXPECT_NEAR(mean, 127.5, 2.0);
      EXPECT_LT(deviation, 2.0);
    }
  }
}

// So many source samples per output that every single weight is below the fixed-point unit:
// the weights must still add up to the average, not to whichever sample gets the remainder.
TEST(GeometryOpsResample, HugeReductionStillAveragesEverySample) {
  // 20000 zeros then 20000 samples of 200, so the one-pixel average is 100.
  QImage row(40000, 1, QImage::Format_Grayscale8);
  for (int x = 0; x < row.width(); ++x)
    row.scanLine(0)[x] = x < 20000 ? 0 : 200;
  const QImage column = transposed(row);
  for (const ResampleFilter filter : kSmoothFilters) {
    SCOPED_TRACE(filterName(filter));
    // A row and its transposed column test the horizontal and vertical passes separately.
    EXPECT_NEAR(resample(row, QSize(1, 1), filter).constScanLine(0)[0], 100, 1);
    EXPECT_NEAR(resample(column, QSize(1, 1), filter).constScanLine(0)[0], 100, 1);
    const QImage halves = resample(row, QSize(2, 1), filter);
    // Loose bounds, 30 and 170, leave room for the filter reaching across the middle into the
    // other half.
    EXPECT_LE(halves.constScanLine(0)[0], 30);
    EXPECT_GE(halves.constScanLine(0)[1], 170);
  }
}

// Red opaque square on transparent black: the pixels around it fade out but stay red.
TEST(GeometryOpsResample, TransparentSurroundingsLeaveNoDarkFringe) {
  // A 4 x 4 opaque red square at columns and rows 4 to 7 inside a 12 x 12 transparent black field.
  const QImage picture = makeImage(12, 12, QImage::Format_ARGB32, [](int x, int y) {
    return x >= 4 && x < 8 && y >= 4 && y < 8 ? qRgba(255, 0, 0, 255) : qRgba(0, 0, 0, 0);
  });
  const QSize sizes[] = {{5, 5}, {7, 9}, {40, 40}, {31, 17}};
  for (const QSize size : sizes) {
    for (const ResampleFilter filter : kSmoothFilters) {
      SCOPED_TRACE(testing::Message()
                   << filterName(filter) << " " << size.width() << "x" << size.height());
      const QImage out = resample(picture, size, filter);
      ASSERT_EQ(out.format(), QImage::Format_ARGB32);
      int partial = 0;
      for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
          const QRgb p = out.pixel(x, y);
          // Fully transparent pixels carry no colour and are skipped; any other must be pure red,
          // so the transparent black never darkens the edge.
          if (qAlpha(p) == 0) continue;
          if (qAlpha(p) < 255) ++partial;
          ASSERT_EQ(qRgb(qRed(p), qGreen(p), qBlue(p)), qRgb(255, 0, 0))
              << x << "," << y << " alpha " << qAlpha(p);
        }
      // At least one partly transparent pixel shows the edge was blended, not cut off.
      EXPECT_GT(partial, 0);
    }
  }
}

// The two passes may run in either order; a transposed picture must give the transposed result
// whichever order each one takes.
TEST(GeometryOpsResample, TransposingCommutesWithResampling) {
  // The first five columns are fully transparent and alpha varies elsewhere, so unpremultiplying
  // at low alpha is exercised too.
  const QImage picture = makeImage(37, 23, QImage::Format_ARGB32, [](int x, int y) {
    return qRgba((x * 37 + y * 11) & 255, (x * x + y) & 255, (y * 23) & 255,
                 x < 5 ? 0 : 255 - (x + y) % 50);
  });
  const QSize sizes[] = {{11, 50}, {74, 5}, {12, 8}, {90, 60}};
  for (const QSize size : sizes) {
    for (const ResampleFilter filter : kAllFilters) {
      SCOPED_TRACE(testing::Message()
                   << filterName(filter) << " " << size.width() << "x" << size.height());
      const QImage direct = resample(picture, size, filter);
      // Transposes, resamples to the transposed size, then transposes back, which must match the
      // direct result.
      const QImage viaTranspose =
          transposed(resample(transposed(picture), size.transposed(), filter));
      ASSERT_EQ(direct.size(), viaTranspose.size());
      for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
          const QRgb a = direct.pixel(x, y), b = viaTranspose.pixel(x, y);
          // Alpha decides how exact the unpremultiplied colour can be.
          const int tolerance = qAlpha(a) == 0 ? 255 : 1 + 255 / qAlpha(a);
          ASSERT_LE(std::abs(qAlpha(a) - qAlpha(b)), 1) << x << "," << y;
          ASSERT_LE(std::abs(qRed(a) - qRed(b)), tolerance) << x << "," << y;
          ASSERT_LE(std::abs(qGreen(a) - qGreen(b)), tolerance) << x << "," << y;
          ASSERT_LE(std::abs(qBlue(a) - qBlue(b)), tolerance) << x << "," << y;
        }
    }
  }
}

TEST(GeometryOpsResample, RefusesNullPicturesAndEmptySizes) {
  const QImage picture = numbered(4, 4);
  // Zero and negative dimensions must give a null image from every resampler.
  const QSize bad[] = {{0, 5}, {5, 0}, {-1, 3}};
  for (const QSize size : bad) {
    for (const ResampleFilter filter : kAllFilters)
      EXPECT_TRUE(resample(picture, size, filter).isNull());
    EXPECT_TRUE(resampleWithoutFilter(picture, size).isNull());
  }
  EXPECT_TRUE(resample(QImage(), QSize(3, 3), ResampleFilter::Bilinear).isNull());
  EXPECT_TRUE(resampleWithoutFilter(QImage(), QSize(3, 3)).isNull());
}

// ---- canvas and crop ------------------------------------------------------------------------

TEST(GeometryOpsCanvas, PlacesThePictureAndFillsTheRestOpaque) {
  const QImage picture = numbered(5, 4);
  // Its alpha byte is zero, yet the test expects 0xFF336699 wherever the canvas shows.
  const QRgb fill = 0x00336699;  // no alpha given: the canvas makes it opaque
  struct Case {
    QSize size;
    QPoint offset;
  };
  const Case cases[] = {
      {{9, 8}, {0, 0}},  {{9, 8}, {3, 2}}, {{3, 3}, {-1, -2}}, {{6, 6}, {-4, 3}},
      {{4, 4}, {10, 0}}, {{5, 4}, {0, 0}}, {{2, 9}, {-3, -6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " at "
                                    << c.offset.x() << "," << c.offset.y());
    const QImage out = resizeCanvas(picture, c.size, c.offset, fill);
    ASSERT_EQ(out.size(), c.size);
    ASSERT_EQ(out.format(), QImage::Format_ARGB32);
    for (int y = 0; y < c.size.height(); ++y)
      for (int x = 0; x < c.size.width(); ++x) {
        const QPoint from(x - c.offset.x(), y - c.offset.y());
        // A canvas pixel maps back to picture coordinates by subtracting the offset; outside the
        // picture it must be the opaque fill.
        const QRgb expected = picture.rect().contains(from) ? picture.pixel(from) : 0xFF336699u;
        ASSERT_EQ(out.pixel(x, y), expected) << x << "," << y;
      }
  }
}

TEST(GeometryOpsCanvas, KeepsTransparentPixelsAndTurnsGreyIntoColour) {
  QImage clear(2, 2, QImage::Format_ARGB32);
  clear.fill(Qt::transparent);
  const QImage onCanvas = resizeCanvas(clear, QSize(4, 2), QPoint(1, 0), qRgb(255, 0, 0));
  // A transparent picture pixel stays 0 on the canvas instead of taking the fill.
  EXPECT_EQ(onCanvas.pixel(1, 0), 0u);
  EXPECT_EQ(onCanvas.pixel(3, 1), qRgb(255, 0, 0));

  const QImage grey = resizeCanvas(greyNumbered(3, 3), QSize(5, 5), QPoint(1, 1), qRgb(0, 0, 255));
  // Placing grey on a coloured fill gives RGB32; pixel (1, 1) is source (0, 0), value 1.
  EXPECT_EQ(grey.format(), QImage::Format_RGB32);
  EXPECT_EQ(grey.pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(grey.pixel(1, 1), qRgb(1, 1, 1));
}

// The resize rules' worked examples: pictures centred on their box, halves truncated.
TEST(GeometryOpsCanvas, CentredOffsetTruncatesTowardsZero) {
  struct Case {
    QSize picture, canvas;
    QPoint expected;
  };
  // Offsets are (canvas - picture) / 2 truncated toward zero: 1000 - 1333 = -333 gives -166, and
  // 1000 - 999 = 1 gives 0.
  const Case cases[] = {
      {{1333, 999}, {1000, 1000}, {-166, 0}},   // crop rule: 4000 x 3000 into 1000 x 1000
      {{2000, 1500}, {1500, 1500}, {-250, 0}},  // crop rule: 4000 x 3000 into 1500 x 1500
      {{1020, 770}, {1020, 1020}, {0, 125}},    // centre rule with a 10 px border
      {{5, 5}, {8, 8}, {1, 1}},
      {{8, 8}, {5, 5}, {-1, -1}},  // -1.5 truncates to -1, not -2
      {{7, 4}, {7, 4}, {0, 0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(centredOffset(c.picture, c.canvas), c.expected);
}

// 1333 x 999 centred on 1000 x 1000: one row, the last, takes the background colour.
TEST(GeometryOpsCanvas, CropRuleLeavesOneBackgroundRow) {
  const QImage picture = makeImage(1333, 999, QImage::Format_RGB32,
                                   [](int x, int y) { return qRgb(x & 255, y & 255, 200); });
  const QSize box(1000, 1000);
  // The offset is (-166, 0), so canvas column x shows picture column x + 166, rows 0 to 998 come
  // from the picture and row 999 is background.
  const QImage out = resizeCanvas(picture, box, centredOffset(picture.size(), box), qRgb(1, 2, 3));
  for (int x = 0; x < 1000; ++x) {
    ASSERT_EQ(out.pixel(x, 999), qRgb(1, 2, 3));
    ASSERT_EQ(out.pixel(x, 998), picture.pixel(x + 166, 998));
    ASSERT_EQ(out.pixel(x, 0), picture.pixel(x + 166, 0));
  }
}

TEST(GeometryOpsCrop, CutsTheRectangleClippedToThePicture) {
  const QImage picture = numbered(6, 5);
  struct Case {
    QRect rect;
    QRect kept;  // empty: nothing is left
  };
  const Case cases[] = {
      {{1, 1, 3, 2}, {1, 1, 3, 2}},   {{0, 0, 6, 5}, {0, 0, 6, 5}}, {{-2, -1, 4, 3}, {0, 0, 2, 2}},
      {{4, 3, 10, 10}, {4, 3, 2, 2}}, {{6, 0, 2, 2}, {}},           {{2, 2, 0, 3}, {}},
      {{-5, -5, 3, 3}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rect.x() << "," << c.rect.y() << " " << c.rect.width()
                                    << "x" << c.rect.height());
    const QImage out = cropTo(picture, c.rect);
    if (c.kept.isEmpty()) {
      EXPECT_TRUE(out.isNull());
      continue;
    }
    ASSERT_EQ(out.size(), c.kept.size());
    EXPECT_EQ(out.format(), QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y)
      for (int x = 0; x < out.width(); ++x)
        ASSERT_EQ(out.pixel(x, y), picture.pixel(x + c.kept.x(), y + c.kept.y()));
  }
  // A grey crop keeps Grayscale8, and its first pixel is source pixel (1, 1).
  const QImage grey = cropTo(greyNumbered(4, 4), QRect(1, 1, 2, 2));
  EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);
  EXPECT_EQ(grey.constScanLine(0)[0], greyNumbered(4, 4).constScanLine(1)[1]);
  // A null picture or an empty canvas size gives a null image.
  EXPECT_TRUE(cropTo(QImage(), QRect(0, 0, 1, 1)).isNull());
  EXPECT_TRUE(resizeCanvas(QImage(), QSize(2, 2), QPoint(), 0).isNull());
  EXPECT_TRUE(resizeCanvas(picture, QSize(0, 2), QPoint(), 0).isNull());
}

// ---- rotate ---------------------------------------------------------------------------------

TEST(GeometryOpsRotate, QuarterTurnsAreExactPixelMoves) {
  // Where destination (x, y) comes from, for a source of w x h; counter-clockwise is positive.
  using Source = std::function<QPoint(int x, int y, int w, int h)>;
  const Source none = [](int x, int y, int, int) { return QPoint(x, y); };
  // A counter-clockwise quarter turn brings the rightmost source column to the top row:
  // destination (x, 0) reads source (w - 1, x).
  const Source left = [](int x, int y, int w, int) { return QPoint(w - 1 - y, x); };
  const Source half = [](int x, int y, int w, int h) { return QPoint(w - 1 - x, h - 1 - y); };
  const Source right = [](int x, int y, int, int h) { return QPoint(y, h - 1 - x); };
  const std::pair<double, Source> cases[] = {
      {90, left},   {-270, left}, {450, left},  {180, half}, {-180, half}, {540, half},
      {270, right}, {-90, right}, {630, right}, {0, none},   {360, none},  {-720, none},
  };
  const int w = 5, h = 3;
  const QImage pictures[] = {numbered(w, h), numbered(w, h, QImage::Format_RGB32),
                             greyNumbered(w, h)};
  for (const QImage& picture : pictures) {
    for (const auto& [angle, source] : cases) {
      SCOPED_TRACE(testing::Message() << angle << " degrees, format " << picture.format());
      const QImage out = rotate(picture, angle, qRgb(255, 0, 0));
      ASSERT_EQ(out.format(), picture.format());
      // |angle| mod 180 equal to 90 swaps width and height; -270 and 630 both give 90, while 540
      // gives 0.
      const bool sideways = std::fmod(std::fabs(angle), 180.0) == 90.0;
      ASSERT_EQ(out.size(), sideways ? QSize(h, w) : QSize(w, h));
      for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
          ASSERT_EQ(out.pixel(x, y), picture.pixel(source(x, y, w, h))) << x << "," << y;
    }
  }
}

TEST(GeometryOpsRotate, CanvasIsTheRoundedBoundingBox) {
  struct Case {
    double angle;
    QSize source, expected;
  };
  const Case cases[] = {
      {30, {60, 40}, {72, 65}},                                         // 51.96 + 20, 30 + 34.64
      {-30, {60, 40}, {72, 65}},         {45, {100, 100}, {141, 141}},  // 141.42
      {90.0001, {600, 400}, {400, 600}},  // overhangs by a hundredth of a pixel only
      {89.9999, {600, 400}, {400, 600}}, {179.9999, {600, 400}, {600, 400}},
      {390, {60, 40}, {72, 65}},         {0.5, {1, 1}, {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    QImage picture(c.source, QImage::Format_RGB32);
    picture.fill(qRgb(9, 9, 9));
    EXPECT_EQ(rotate(picture, c.angle, qRgb(0, 0, 0)).size(), c.expected);
  }
}

// A mark near the top-left corner ends where the rotation about the centre puts it; the corners
// of the canvas take the background, the middle keeps the picture, and the edges are blended.
TEST(GeometryOpsRotate, AnyAngleFollowsTheRotationMatrix) {
  const QRgb grey = qRgb(128, 128, 128), red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
  // A 3 x 3 red mark at columns and rows 4 to 6, centred at (5.5, 5.5), on grey.
  const QImage picture = makeImage(60, 40, QImage::Format_RGB32, [&](int x, int y) {
    return x >= 4 && x < 7 && y >= 4 && y < 7 ? red : grey;
  });
  for (const double angle : {30.0, -30.0, 135.0}) {
    SCOPED_TRACE(angle);
    const QImage out = rotate(picture, angle, blue);
    ASSERT_EQ(out.format(), QImage::Format_RGB32);
    // Counter-clockwise on screen, y pointing down, is QTransform's negative angle.
    const QTransform turn = QTransform()
                                .translate(out.width() / 2.0, out.height() / 2.0)
                                .rotate(-angle)
                                .translate(-picture.width() / 2.0, -picture.height() / 2.0);
    const QPointF expected = turn.map(QPointF(5.5, 5.5));
    double sx = 0, sy = 0, total = 0;
    int blended = 0;
    for (int y = 0; y < out.height(); ++y)
      for (int x = 0; x < out.width(); ++x) {
        const QRgb p = out.pixel(x, y);
        // Red minus green is zero for grey, blue and their blends, so only the mark weighs in the
        // centroid.
        const double redness = std::max(0, qRed(p) - qGreen(p));
        sx += redness * (x + 0.5);
        sy += redness * (y + 0.5);
        total += redness;
        // A grey-on-blue blend keeps red equal to green but below 128, the grey level.
        if (qRed(p) == qGreen(p) && qGreen(p) > 0 && qGreen(p) < 128) ++blended;  // grey on blue
      }
    ASSERT_GT(total, 0);
    EXPECT_NEAR(sx / total, expected.x(), 0.5);
    EXPECT_NEAR(sy / total, expected.y(), 0.5);
    EXPECT_EQ(out.pixel(0, 0), blue);
    EXPECT_EQ(out.pixel(out.width() - 1, out.height() - 1), blue);
    // The picture's centre (30, 20) maps to the canvas centre and must stay grey.
    EXPECT_EQ(out.pixel(turn.map(QPointF(30, 20)).toPoint()), grey);
    EXPECT_GT(blended, 0);
  }
}

TEST(GeometryOpsRotate, TransparentPicturesGetAnOpaqueBackground) {
  QImage picture(20, 10, QImage::Format_ARGB32);
  // Fully transparent green, so any green in the output would come from the invisible colour.
  picture.fill(qRgba(0, 255, 0, 0));
  const QRgb background = qRgb(200, 0, 30);
  const QImage out = rotate(picture, 20, background);
  ASSERT_EQ(out.format(), QImage::Format_ARGB32);
  EXPECT_EQ(out.pixel(0, 0), background);
  // The corners take the opaque background while the rotated picture's middle keeps alpha 0.
  EXPECT_EQ(qAlpha(out.pixel(out.width() / 2, out.height() / 2)), 0);
  // Along the edges the background fades in with its own colour: the invisible green of the
  // transparent pixels never shows.
  int partial = 0;
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      const QRgb p = out.pixel(x, y);
      if (qAlpha(p) == 0) continue;
      partial += qAlpha(p) < 255;
      // Colour under low alpha is only as exact as 8-bit premultiplied values allow.
      const int tolerance = 1 + 255 / qAlpha(p);
      ASSERT_EQ(qGreen(p), 0) << x << "," << y;
      ASSERT_NEAR(qRed(p), qRed(background), tolerance) << x << "," << y;
      ASSERT_NEAR(qBlue(p), qBlue(background), tolerance) << x << "," << y;
    }
  EXPECT_GT(partial, 0);
  // A NaN or infinite angle, or a null picture, gives a null image.
  EXPECT_TRUE(rotate(picture, std::nan(""), 0).isNull());
  EXPECT_TRUE(rotate(picture, INFINITY, 0).isNull());
  EXPECT_TRUE(rotate(QImage(), 30, 0).isNull());
}

}  // namespace
