// The correction record's scaling, the two summaries' exact texts, and what ProcCorrection does
// to small generated pictures.
#include "engine/correction.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

using namespace lumora;

namespace {

QImage flat(int w, int h, QRgb colour) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(colour);
  return img;
}

// Left half black, right half white.
QImage stepEdge(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.setPixel(x, y, x < w / 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  return img;
}

// The share of the middle row that lies visibly between black and white.
double softShare(const QImage& img) {
  int soft = 0;
  const int y = img.height() / 2;
  for (int x = 0; x < img.width(); ++x) {
    const int v = qRed(img.pixel(x, y));
    if (v > 8 && v < 247) ++soft;
  }
  return double(soft) / img.width();
}

}  // namespace

TEST(CorrectionRecord, SlidersToRecord) {
  struct Case {
    TCorrectionSliders in;
    std::int32_t brightness, contrast, saturation, blur, sharpen;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, false}, 0, 0, 0, 0, 0},
      {{100, 0, 0, 0, false}, 512, 0, 0, 0, 0},    // the top of the range
      {{-100, 0, 0, 0, false}, -100, 0, 0, 0, 0},  // negatives are not scaled
      {{1, 0, 0, 0, false}, 5, 0, 0, 0, 0},        // 5.12
      {{0, 0, 100, 0, false}, 0, 0, 512, 0, 0},
      {{0, 0, -37, 0, false}, 0, 0, -37, 0, 0},
      {{0, 0, 3, 0, false}, 0, 0, 15, 0, 0},       // 15.36
      {{0, -100, 0, 0, false}, 0, -100, 0, 0, 0},  // contrast as it stands
      {{0, 100, 0, 0, false}, 0, 100, 0, 0, 0},
      {{0, 0, 0, 5, false}, 0, 0, 0, 0, 0},   // 0.5 -> 0: no blur at all
      {{0, 0, 0, 15, false}, 0, 0, 0, 2, 0},  // 1.5 -> 2
      {{0, 0, 0, 25, false}, 0, 0, 0, 2, 0},  // 2.5 -> 2
      {{0, 0, 0, 40, false}, 0, 0, 0, 4, 0},
      {{0, 0, 0, 100, false}, 0, 0, 0, 10, 0},
      {{0, 0, 0, -40, false}, 0, 0, 0, 0, 40},
      {{0, 0, 0, -100, false}, 0, 0, 0, 0, 100},
  };
  for (const Case& c : cases) {
    for (bool isPre : {false, true}) {
      const TCorrectionInfo r = BuildCorrectionInfo(c.in, isPre);
      SCOPED_TRACE(testing::Message() << c.in.Brightness << "/" << c.in.Contrast << "/"
                                      << c.in.Saturation << "/" << c.in.BlurSharpen);
      EXPECT_EQ(r.Brightness, c.brightness);
      EXPECT_EQ(r.Contrast, c.contrast);
      EXPECT_EQ(r.Saturation, c.saturation);
      EXPECT_EQ(r.Blur, c.blur);
      EXPECT_EQ(r.Sharpen, c.sharpen);
      EXPECT_EQ(r.IsPre, isPre);
      EXPECT_FALSE(r.Grayscale);
    }
  }
  EXPECT_TRUE(BuildCorrectionInfo({0, 0, 0, 0, true}, false).Grayscale);
}

TEST(CorrectionRecord, ScaledSlidersOverTheWholeRange) {
  // 1..100 land on 5..512, strictly increasing; the page never scales a negative value.
  std::int32_t last = 0;
  for (int b = 1; b <= 100; ++b) {
    const std::int32_t v = ScaleCorrectionSlider(b);
    EXPECT_EQ(v, int(std::lround(b * 5.12))) << b;  // no product of x.12 lies on a half
    EXPECT_GT(v, last) << b;
    last = v;
  }
  EXPECT_EQ(ScaleCorrectionSlider(1), 5);
  EXPECT_EQ(ScaleCorrectionSlider(100), 512);
  for (int b = -100; b <= 0; ++b)
    EXPECT_EQ(ScaleCorrectionSlider(b), b);
}

TEST(CorrectionRecord, MiniModeScalesStoredValuesBothWays) {
  struct Case {
    std::int32_t stored, scaled;
  };
  const Case cases[] = {{100, 512}, {-100, -512}, {-1, -5}, {50, 256}, {-37, -189}, {0, 0}};
  for (const Case& c : cases) {
    TCorrectionInfo stored;
    stored.Brightness = c.stored;
    stored.Saturation = -c.stored;
    stored.Contrast = 33;
    stored.Blur = 3;
    stored.Grayscale = true;
    stored.IsPre = true;
    const TCorrectionInfo job = ScaleProfileCorrection(stored);
    EXPECT_EQ(job.Brightness, c.scaled) << c.stored;
    EXPECT_EQ(job.Saturation, -c.scaled) << c.stored;
    EXPECT_EQ(job.Contrast, 33);
    EXPECT_EQ(job.Blur, 3);
    EXPECT_TRUE(job.Grayscale);
    EXPECT_FALSE(job.IsPre);
  }
}

TEST(CorrectionRecord, PreviewDividesSharpenByItsScale) {
  struct Case {
    std::int32_t sharpen, blur, box, preview, expected;
  };
  const Case cases[] = {
      {40, 0, 1600, 800, 20},   // scale 2
      {50, 0, 1000, 800, 40},   // scale 1.25
      {5, 0, 1600, 800, 2},     // 2.5 -> 2
      {7, 0, 1600, 800, 4},     // 3.5 -> 4
      {100, 0, 400, 800, 200},  // a preview larger than the box sharpens more
      {1, 0, 3000, 1000, 0},    // rounds away entirely
      {30, 0, 0, 800, 30},      // no usable width: unchanged
      {0, 6, 6000, 800, 0},     // blur is never scaled
  };
  for (const Case& c : cases) {
    TCorrectionInfo panel;
    panel.Sharpen = c.sharpen;
    panel.Blur = c.blur;
    panel.Brightness = 77;
    const TCorrectionInfo pre = PreviewCorrectionInfo(panel, c.box, c.preview);
    EXPECT_EQ(pre.Sharpen, c.expected) << c.sharpen << " " << c.box << "/" << c.preview;
    EXPECT_EQ(pre.Blur, c.blur);
    EXPECT_EQ(pre.Brightness, 77);
    EXPECT_TRUE(pre.IsPre);
  }
}

TEST(CorrectionSummary, ExactTexts) {
  struct Case {
    TCorrectionSliders in;
    const char* full;
    const char* shortText;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, false}, "None", "None"},
      {{10, 5, 0, 0, false}, "Brightness: 10\rContrast: 5", "Brightness: 10\rContrast: 5"},
      {{10, 5, 3, 0, false},
       "Brightness: 10\rContrast: 5\rSaturation: 3",
       "Brightness: 10\r......"},
      {{0, 0, 0, 30, true}, "Blur: 30\rEffect: GrayScale", "Blur: 30\r......"},
      // A leading sharpen entry still reads "Blur: " once shortened.
      {{0, 0, 0, -30, true}, "Sharpen: 30\rEffect: GrayScale", "Blur: 30\r......"},
      {{0, 0, 0, -30, false}, "Sharpen: 30", "Sharpen: 30"},
      {{0, 0, 0, 0, true}, "Effect: GrayScale", "Effect: GrayScale"},
      {{-20, 0, 0, 0, true},
       "Brightness: -20\rEffect: GrayScale",
       "Brightness: -20\rEffect: GrayScale"},
      // One colour entry leaves room for the two-line blur entry; nothing after that.
      {{0, 0, 7, 40, false}, "Saturation: 7\rBlur: 40", "Saturation: 7\rBlur: 40"},
      {{0, -8, 0, -15, true},
       "Contrast: -8\rSharpen: 15\rEffect: GrayScale",
       "Contrast: -8\r......"},
      {{0, 4, 9, 0, true}, "Contrast: 4\rSaturation: 9\rEffect: GrayScale", "Contrast: 4\r......"},
      {{1, 2, 3, -4, true},
       "Brightness: 1\rContrast: 2\rSaturation: 3\rSharpen: 4\rEffect: GrayScale",
       "Brightness: 1\r......"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetCorrectionSummary(c.in), QString::fromLatin1(c.full)) << c.full;
    EXPECT_EQ(GetCorrectionShortSummary(c.in), QString::fromLatin1(c.shortText)) << c.full;
  }
}

TEST(ProcCorrection, MissingArgumentsOrNothingToDoLeaveThePicture) {
  QImage grey8(5, 4, QImage::Format_Grayscale8);
  grey8.fill(99);
  const QImage before = grey8;
  TCorrectionInfo none;
  TCorrectionInfo some;
  some.Brightness = 200;

  ProcCorrection(nullptr, &grey8);
  ProcCorrection(&some, nullptr);
  ProcCorrection(&none, &grey8);
  EXPECT_EQ(grey8.format(), QImage::Format_Grayscale8);
  EXPECT_EQ(grey8, before);

  // Values that mean nothing (blur rounded to 0, a damaged negative blur) cost nothing either.
  TCorrectionInfo negative;
  negative.Blur = -3;
  negative.Sharpen = -3;
  ProcCorrection(&negative, &grey8);
  EXPECT_EQ(grey8, before);

  QImage null;
  ProcCorrection(&some, &null);
  EXPECT_TRUE(null.isNull());
}

TEST(ProcCorrection, GreyComesBeforeTheColourAdjustment) {
  // Grey first: pure red -> 76, then +128 levels -> 204 in every channel. Brightening first
  // would clip red at 255 and give a lighter grey.
  QImage img = flat(3, 2, qRgb(255, 0, 0));
  TCorrectionInfo c;
  c.Grayscale = true;
  c.Brightness = 512;
  ProcCorrection(&c, &img);
  EXPECT_EQ(img, flat(3, 2, qRgb(204, 204, 204)));
}

TEST(ProcCorrection, StepsThatApplyChangeThePicture) {
  struct Case {
    const char* name;
    TCorrectionInfo info;
  };
  auto with = [](auto set) {
    TCorrectionInfo c;
    set(c);
    return c;
  };
  const Case cases[] = {
      {"contrast", with([](TCorrectionInfo& c) { c.Contrast = 50; })},
      {"saturation", with([](TCorrectionInfo& c) { c.Saturation = -512; })},
      {"sharpen", with([](TCorrectionInfo& c) { c.Sharpen = 60; })},
      // Radius 2 at the blur width would vanish between the 15-pixel blocks of this picture.
      {"blur", with([](TCorrectionInfo& c) { c.Blur = 10; })},
      {"preview blur", with([](TCorrectionInfo& c) {
         c.Blur = 2;
         c.IsPre = true;
       })},
  };
  QImage src(40, 30, QImage::Format_RGB32);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      src.setPixel(x, y, qRgb(60 + (x * 7) % 120, 200 - (y * 5) % 90, (x + y) % 2 ? 90 : 170));
  for (const Case& c : cases) {
    QImage img = src;
    ProcCorrection(&c.info, &img);
    EXPECT_EQ(img.size(), src.size()) << c.name;
    EXPECT_NE(img, src) << c.name;
  }
}

TEST(ProcCorrection, ConversionBlurHasTheSameStrengthAtAnyWidth) {
  TCorrectionInfo c;
  c.Blur = 4;
  QImage narrow = stepEdge(600, 8);
  QImage wide = stepEdge(6000, 8);
  ProcCorrection(&c, &narrow);
  ProcCorrection(&c, &wide);
  ASSERT_EQ(wide.size(), QSize(6000, 8));
  const double narrowShare = softShare(narrow);
  EXPECT_GT(narrowShare, 0.01);
  EXPECT_NEAR(softShare(wide), narrowShare, narrowShare * 0.2);

  // The preview blurs at its own size: on a wide picture the same radius is much weaker.
  QImage preview = stepEdge(6000, 8);
  c.IsPre = true;
  ProcCorrection(&c, &preview);
  EXPECT_LT(softShare(preview), narrowShare / 5);
}

TEST(ProcCorrection, ConversionBlurKeepsOddSizes) {
  TCorrectionInfo c;
  c.Blur = 1;
  for (QSize size : {QSize(601, 3), QSize(7, 5), QSize(6000, 4), QSize(1, 1)}) {
    QImage img = stepEdge(size.width(), size.height());
    ProcCorrection(&c, &img);
    EXPECT_EQ(img.size(), size) << size.width() << "x" << size.height();
  }
}
