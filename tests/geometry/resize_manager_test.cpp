/*
 * Tests for the resize arithmetic and image steps of TKtResizeManager and the free helpers beside
 * it. Most size checks are tables of parameterised cases, each giving a stored picture size,
 * resize and border settings, and the expected widths and heights. The image tests then run the
 * steps in the order the pipeline test uses: ResampleImage, then ApplyBorderStep, then
 * ResizeImage, which places the bordered picture on the Center canvas. Out-parameters start at
 * sentinels such as -1, so a test can tell a value left untouched from one that was written.
 */
#include "geometry/resize_manager.h"
#include "geometry/border_manager.h"

#include "case_name.h"
#include "resize_fixtures.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>

namespace lumora {
namespace {

using test::Border;
using test::Box;
using test::CaseName;
using test::Percent;
using test::SizeInfo;

// Builds a size record in a given unit and resolution with the stretch rule, so the expected pixel
// sizes test only the unit conversion; the other fields keep the record's defaults.
std::shared_ptr<TResizeInfo> PhysicalBox(float W, float H, int Unit, int Resolution) {
  TResizeBySizeInfo Size;
  Size.Width = W;
  Size.Height = H;
  Size.Unit = static_cast<std::uint8_t>(Unit);
  Size.Resolution = Resolution;
  Size.Rule = 1;  // stretch: the result is the box itself
  return SizeInfo(Size);
}

// ---- GetResizeSize and GetResampleSize ----

struct SizeCase {
  const char* Name;
  int Ow, Oh;
  std::shared_ptr<TResizeInfo> Info;
  // The expected box from GetResizeSize. For Center and Crop this is the box itself, while the
  // Resample pair gives the picture size inside the box or covering it.
  int ResizeW, ResizeH;
  int ResampleW, ResampleH;
};
LUMORA_PRINT_CASE(SizeCase)

class ResizeSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(ResizeSizes, GiveTheBoxAndThePictureSize) {
  const SizeCase& C = GetParam();
  // Seeded with -1 so that a call which leaves an output alone fails the comparison instead of
  // passing by chance.
  int W = -1, H = -1;
  TKtResizeManager::GetResizeSize(C.Ow, C.Oh, C.Info.get(), W, H);
  EXPECT_EQ(W, C.ResizeW);
  EXPECT_EQ(H, C.ResizeH);
  // Reset so that the second call cannot pass on values the first call wrote.
  W = -1, H = -1;
  TKtResizeManager::GetResampleSize(C.Ow, C.Oh, C.Info.get(), W, H);
  EXPECT_EQ(W, C.ResampleW);
  EXPECT_EQ(H, C.ResampleH);
}

// Worked numbers: fitting 3000x4000 into 1024x768 scales by 768/4000 = 0.192, giving 576x768. 50
// percent of 101x99 gives 50.5 and 49.5, and both round to the even 50. 150 percent of 3x5 gives
// 4.5 to 4 and 7.5 to 8. 100 mm at 300 dpi is 100 / 25.4 x 300 = 1181.1, so 1181. Center 4000x3000
// in 1000x1000 scales by 0.25 to 1000x750, and Crop into 1500x1500 scales by 0.5 to 2000x1500.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResizeSizes,
    testing::Values(
        SizeCase{"no settings keep the image", 640, 480, nullptr, 640, 480, 640, 480},
        SizeCase{"no sub record keeps the image", 640, 480,
                 std::make_shared<TResizeInfo>(TResizeInfo{rtBySize, nullptr, 0, 0}), 640, 480, 640,
                 480},
        // Fit and the switch.
        SizeCase{"fit 4000x3000 into 1024x768", 4000, 3000, Box(1024, 768), 1024, 768, 1024, 768},
        SizeCase{"switch turns a standing box for a lying image", 4000, 3000,
                 Box(768, 1024, 0, 0, true), 1024, 768, 1024, 768},
        SizeCase{"switch turns a lying box for a standing image", 3000, 4000,
                 Box(1024, 768, 0, 0, true), 768, 1024, 768, 1024},
        SizeCase{"switch keeps a box of the image's orientation", 4000, 3000,
                 Box(1024, 768, 1, 0, true), 1024, 768, 1024, 768},
        SizeCase{"switch never turns for a square image", 1000, 1000, Box(768, 1024, 1, 0, true),
                 768, 1024, 768, 1024},
        SizeCase{"switch never turns a square box", 4000, 3000, Box(800, 800, 1, 0, true), 800, 800,
                 800, 800},
        SizeCase{"without switch a standing box stays", 4000, 3000, Box(768, 1024, 1), 768, 1024,
                 768, 1024},
        SizeCase{"fit a standing image into a lying box", 3000, 4000, Box(1024, 768), 576, 768, 576,
                 768},
        SizeCase{"fit enlarges", 100, 50, Box(1000, 1000), 1000, 500, 1000, 500},
        SizeCase{"fit keeps at least one pixel", 10000, 10, Box(100, 100), 100, 1, 100, 1},
        // Percent: nearest with halves to even, no lower bound.
        SizeCase{"50 percent of 101x99", 101, 99, Percent(50), 50, 50, 50, 50},
        SizeCase{"1 percent of 20x20", 20, 20, Percent(1), 0, 0, 0, 0},
        SizeCase{"150 percent of 3x5", 3, 5, Percent(150), 4, 8, 4, 8},
        // Units.
        SizeCase{"4x6 inches at 300 dpi", 10, 10, PhysicalBox(4, 6, 1, 300), 1200, 1800, 1200,
                 1800},
        SizeCase{"100x150 mm at 300 dpi", 10, 10, PhysicalBox(100, 150, 2, 300), 1181, 1772, 1181,
                 1772},
        SizeCase{"pixel box halves to even", 10, 10, PhysicalBox(2.5f, 3.5f, 0, 300), 2, 4, 2, 4},
        // Policy.
        SizeCase{"only reduce keeps a smaller image", 800, 600, Box(1024, 768, 1, 2), 800, 600, 800,
                 600},
        SizeCase{"only reduce lets a reduction through", 4000, 3000, Box(1024, 768, 1, 2), 1024,
                 768, 1024, 768},
        SizeCase{"only reduce refuses when one side grows", 800, 600, Box(700, 700, 1, 2), 800, 600,
                 800, 600},
        SizeCase{"only enlarge keeps a larger image", 4000, 3000, Box(1024, 768, 0, 1), 4000, 3000,
                 4000, 3000},
        SizeCase{"only enlarge refuses when one side shrinks", 800, 600, Box(1024, 500, 1, 1), 800,
                 600, 800, 600},
        SizeCase{"only enlarge lets an enlargement through", 800, 600, Box(1024, 768, 1, 1), 1024,
                 768, 1024, 768},
        // Center and Crop: the box, and the picture inside it or covering it.
        SizeCase{"center 4000x3000 into 1000x1000", 4000, 3000, Box(1000, 1000, 2), 1000, 1000,
                 1000, 750},
        SizeCase{"center with only reduce on a small image", 800, 600, Box(1024, 768, 2, 2), 800,
                 600, 800, 600},
        SizeCase{"crop 4000x3000 into 1500x1500", 4000, 3000, Box(1500, 1500, 3), 1500, 1500, 2000,
                 1500},
        // Computed exactly: a scale of one third as a double would lose a row (1333 x 999).
        SizeCase{"crop 4000x3000 into 1000x1000 covers the box exactly", 4000, 3000,
                 Box(1000, 1000, 3), 1000, 1000, 1333, 1000}),
    CaseName<SizeCase>);

TEST(ResizeSizesUntouched, WhenTheTypeDoesNotMatchTheRecord) {
  // A type other than the two kinds, or a sub-record of the other kind, computes nothing.
  TResizeInfo NoResize{kResizeNone, Box(100, 100)->PInfo, 0, 0};
  // Box and Percent are used here only for their sub-records, each paired with a type it does not
  // match.
  TResizeInfo Mismatch{rtBySize, Percent(50)->PInfo, 0, 0};
  for (const TResizeInfo* Info : {&NoResize, &Mismatch}) {
    // Odd sentinels that differ per side catch a write to either output, or a swap of the two.
    int W = -7, H = -9;
    TKtResizeManager::GetResizeSize(400, 300, Info, W, H);
    EXPECT_EQ(W, -7);
    EXPECT_EQ(H, -9);
    TKtResizeManager::GetResampleSize(400, 300, Info, W, H);
    EXPECT_EQ(W, -7);
    EXPECT_EQ(H, -9);
  }
}

// ---- FitCrop ----

struct FitCropCase {
  const char* Name;
  int Ow, Oh, Iw, Ih;
  int W, H;
};
LUMORA_PRINT_CASE(FitCropCase)

class ResizeFitCrop : public testing::TestWithParam<FitCropCase> {};

// FitCrop scales so that both sides cover the box, then truncates. The larger of the two ratios
// decides: 40x30 into 80x80 takes 80/30, so the width becomes 40 x 80 / 30 = 106.67, truncated to
// 106.
TEST_P(ResizeFitCrop, CoversTheBoxWithTruncatedSides) {
  const FitCropCase& C = GetParam();
  int W = -1, H = -1;
  TKtResizeManager::FitCrop(C.Ow, C.Oh, C.Iw, C.Ih, W, H);
  EXPECT_EQ(W, C.W);
  EXPECT_EQ(H, C.H);
}

// Zero source sides leave W and H at -1. The 10000x1 into 2x0 case scales the height to 0.0002,
// and the test expects it kept at one pixel.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResizeFitCrop,
    testing::Values(FitCropCase{"half scale", 4000, 3000, 1500, 1500, 2000, 1500},
                    // Exact: the deciding side fills the box, where a double scale of one third
                    // would truncate it to 999.
                    FitCropCase{"one third exactly", 4000, 3000, 1000, 1000, 1333, 1000},
                    FitCropCase{"standing image", 3000, 4000, 1000, 500, 1000, 1333},
                    FitCropCase{"enlarging by eight thirds", 40, 30, 80, 80, 106, 80},
                    FitCropCase{"sides at least one", 10000, 1, 2, 0, 2, 1},
                    FitCropCase{"zero width writes nothing", 0, 30, 80, 80, -1, -1},
                    FitCropCase{"zero height writes nothing", 40, 0, 80, 80, -1, -1}),
    CaseName<FitCropCase>);

// ---- Target and output sizes ----

struct TargetCase {
  const char* Name;
  int Ow, Oh;
  std::shared_ptr<TResizeInfo> Resize;
  std::shared_ptr<TBorderInfo> Border;
  int TargetW, TargetH;  // GetTargertSize
  int OutputW, OutputH;  // GetOutputSize
};
LUMORA_PRINT_CASE(TargetCase)

class ResizeTargetSizes : public testing::TestWithParam<TargetCase> {};

// GetTargertSize reads the source size from reader params and GetOutputSize from plain ints. The
// table shows where the two differ on per-cent borders.
TEST_P(ResizeTargetSizes, AddTheBorderTheirOwnWay) {
  const TargetCase& C = GetParam();
  imaging::ReaderParams Params;
  Params.width = C.Ow;
  Params.height = C.Oh;
  int W = -1, H = -1;
  TKtResizeManager::GetTargertSize(C.Resize.get(), C.Border.get(), Params, W, H);
  EXPECT_EQ(W, C.TargetW) << "target width";
  EXPECT_EQ(H, C.TargetH) << "target height";
  W = -1, H = -1;
  GetOutputSize(C.Resize.get(), C.Border.get(), C.Ow, C.Oh, W, H);
  EXPECT_EQ(W, C.OutputW) << "output width";
  EXPECT_EQ(H, C.OutputH) << "output height";
}

// Worked numbers: the centred picture is 1000x750 in a 1000x1000 box, so a 10 percent border adds
// 2 x 100 to the box width and 2 x 75 to its height, giving 1200x1150. The covering picture is
// 2000x1500 in 1500x1500, which adds 2 x 200 and 2 x 150 for 1900x1800. With no settings the
// output size is written as 0x0, while the target is the source size.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResizeTargetSizes,
    testing::Values(
        // The engine's output size needs border settings; a job always has them.
        TargetCase{"no settings", 4000, 3000, nullptr, nullptr, 4000, 3000, 0, 0},
        TargetCase{"border off", 4000, 3000, Box(1024, 768), Border(5, 5, 5, 5, 0, false), 1024,
                   768, 1024, 768},
        TargetCase{"pixel border", 4000, 3000, Box(1024, 768), Border(1, 2, 3, 4), 1027, 775, 1027,
                   775},
        TargetCase{"pixel border without resize", 640, 480, nullptr, Border(10, 10, 10, 10), 660,
                   500, 660, 500},
        // Naming counts per-cent values as pixels; the output size takes them of the picture.
        TargetCase{"percent border of the centred picture", 4000, 3000, Box(1000, 1000, 2),
                   Border(10, 10, 10, 10, 1), 1020, 1020, 1200, 1150},
        TargetCase{"percent border of the covering picture", 4000, 3000, Box(1500, 1500, 3),
                   Border(10, 10, 10, 10, 1), 1520, 1520, 1900, 1800},
        // Both sides are summed before rounding: 2 x 1.5 gives 3, not 2 + 2.
        TargetCase{"percent border rounds the sum of two sides", 150, 100, nullptr,
                   Border(1, 1, 1, 1, 1), 152, 102, 153, 102}),
    CaseName<TargetCase>);

// Each output side is the maximum over all sizes, taken separately, so a landscape 4000x3000 and a
// portrait 3000x4000 give 4000x4000. A 1:1 fit auto crop trims each size to a square of its
// shorter side (3000, 3000, 500). The manual values act as per-cents of each size: 50 % of 4000
// wide and 25 % of 4000 high give 2000x1000.
TEST(ResizeLargestOutputSize, TakesEachSideOverTheListAfterTheCrop) {
  const QList<QSize> Sizes{{4000, 3000}, {3000, 4000}, {500, 500}};
  EXPECT_EQ(GetLargestOutputSize(Sizes, nullptr), QSize(4000, 4000));
  TCropInfo Square;
  Square.PCropAuto = std::make_shared<TCropAutoInfo>(TCropAutoInfo{1, 1, 1, coFit});
  EXPECT_EQ(GetLargestOutputSize(Sizes, &Square), QSize(3000, 3000));
  TCropInfo Manual;
  Manual.PCropManual = std::make_shared<TCropManualInfo>(TCropManualInfo{0, 0, 50, 25});
  EXPECT_EQ(GetLargestOutputSize(Sizes, &Manual), QSize(2000, 1000));
  EXPECT_EQ(GetLargestOutputSize({}, &Square), QSize(0, 0));
}

// ---- The Center canvas ----

struct CanvasCase {
  const char* Name;
  int Ow, Oh;
  std::shared_ptr<TResizeInfo> Resize;
  std::shared_ptr<TBorderInfo> Border;
  bool Applies;
  int W, H;
};
LUMORA_PRINT_CASE(CanvasCase)

class ResizeCenterCanvas : public testing::TestWithParam<CanvasCase> {};

// GetCenterCanvasSize returns whether a Center canvas applies; when it returns false, W and H keep
// their -1.
TEST_P(ResizeCenterCanvas, IsTheBoxGrownByTheBorder) {
  const CanvasCase& C = GetParam();
  int W = -1, H = -1;
  EXPECT_EQ(TKtResizeManager::GetCenterCanvasSize(C.Resize.get(), C.Border.get(), C.Ow, C.Oh, W, H),
            C.Applies);
  EXPECT_EQ(W, C.W);
  EXPECT_EQ(H, C.H);
}

// The canvas is the box plus the border, so 1000 plus 10 on each side gives 1020. A missing or
// switched-off border leaves the box as it is. Nothing is written when the box equals the stored
// size, when the rule is not Center, when a percent resize is set, or when there are no settings.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResizeCenterCanvas,
    testing::Values(
        CanvasCase{"10 px border", 4000, 3000, Box(1000, 1000, 2), Border(10, 10, 10, 10), true,
                   1020, 1020},
        CanvasCase{"no border", 4000, 3000, Box(1000, 1000, 2), nullptr, true, 1000, 1000},
        CanvasCase{"border off", 4000, 3000, Box(1000, 1000, 2), Border(10, 10, 10, 10, 0, false),
                   true, 1000, 1000},
        // RW / 100 = 10.1 held as a 32-bit float is just above 10.1: 5 % gives 51 per side here
        // while the border step itself adds 50.
        CanvasCase{"percent factors as 32-bit floats", 1010, 505, Box(1010, 1010, 2),
                   Border(5, 5, 5, 5, 1), true, 1112, 1060},
        CanvasCase{"box equal to the stored size", 1000, 1000, Box(1000, 1000, 2),
                   Border(10, 10, 10, 10), false, -1, -1},
        CanvasCase{"other rules have no canvas", 4000, 3000, Box(1000, 1000, 3), nullptr, false, -1,
                   -1},
        CanvasCase{"percent resize has no canvas", 4000, 3000, Percent(50), nullptr, false, -1, -1},
        CanvasCase{"no settings", 4000, 3000, nullptr, nullptr, false, -1, -1}),
    CaseName<CanvasCase>);

// ---- Blank fraction ----

struct BlankCase {
  const char* Name;
  QSize Box, Picture;
  float X, Y;
};
LUMORA_PRINT_CASE(BlankCase)

class ResizeBlankFraction : public testing::TestWithParam<BlankCase> {};

// BlankFraction gives, for each axis, the share of the box the picture leaves uncovered, (box -
// picture) / box. For example, (1000 - 750) / 1000 = 0.25 and (800 - 300) / 800 = 0.625. A zero
// box gives 0 on both axes.
TEST_P(ResizeBlankFraction, IsTheShareOfTheBoxLeftBlank) {
  const BlankCase& C = GetParam();
  const TBlankScale Blank = BlankFraction(C.Box, C.Picture);
  EXPECT_FLOAT_EQ(Blank.X, C.X);
  EXPECT_FLOAT_EQ(Blank.Y, C.Y);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResizeBlankFraction,
    testing::Values(BlankCase{"centred landscape picture", {1000, 1000}, {1000, 750}, 0, 0.25f},
                    BlankCase{"after a 10 px border", {1020, 1020}, {1020, 770}, 0, 250.0f / 1020},
                    BlankCase{"centred standing picture", {800, 400}, {300, 400}, 0.625f, 0},
                    BlankCase{"picture fills the box", {640, 480}, {640, 480}, 0, 0},
                    BlankCase{"zero box stays zero", {0, 0}, {10, 10}, 0, 0}),
    CaseName<BlankCase>);

// ---- Panel units ----

struct UnitCase {
  const char* Name;
  double Value;
  int From, To, Resolution;
  double Expected;
};
LUMORA_PRINT_CASE(UnitCase)

class ResizeUnits : public testing::TestWithParam<UnitCase> {};

// Units are coded as 0 for pixels, 1 for inches and 2 for millimetres, as the case names show.
// Pixels convert through the resolution in dots per inch, and inches convert to millimetres by
// 25.4. For example, 1024 / 300 = 3.413 inches and 127 / 25.4 = 5 inches. A zero resolution or an
// unknown unit code returns the value unchanged.
TEST_P(ResizeUnits, ConvertWithTheResolution) {
  const UnitCase& C = GetParam();
  EXPECT_NEAR(ConvertResizeUnit(C.Value, C.From, C.To, C.Resolution), C.Expected, 5e-4);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResizeUnits,
                         testing::Values(UnitCase{"1024 pixels to inches", 1024, 0, 1, 300, 3.413},
                                         UnitCase{"768 pixels to inches", 768, 0, 1, 300, 2.56},
                                         UnitCase{"pixels to mm", 300, 0, 2, 300, 25.4},
                                         UnitCase{"inches to pixels", 3.5, 1, 0, 300, 1050},
                                         UnitCase{"inches to mm", 2, 1, 2, 300, 50.8},
                                         UnitCase{"mm to pixels", 100, 2, 0, 300, 1181.102},
                                         UnitCase{"mm to inches", 127, 2, 1, 300, 5},
                                         UnitCase{"same unit", 42, 2, 2, 300, 42},
                                         UnitCase{"no resolution leaves pixels", 1024, 0, 1, 0,
                                                  1024},
                                         UnitCase{"unknown unit", 1024, 0, 7, 300, 1024}),
                         CaseName<UnitCase>);

// The bounds are 1 and 9999 pixels expressed in the chosen unit: divided by 300 for inches, and
// multiplied by 25.4 / 300 for millimetres, where 9999 x 25.4 = 253974.6.
TEST(ResizeUnitBounds, AreOneTo9999PixelsInEachUnit) {
  double Min = 0, Max = 0;
  GetResizeUnitBounds(0, 300, Min, Max);
  EXPECT_DOUBLE_EQ(Min, 1);
  EXPECT_DOUBLE_EQ(Max, 9999);
  GetResizeUnitBounds(1, 300, Min, Max);
  EXPECT_DOUBLE_EQ(Min, 1.0 / 300);
  EXPECT_DOUBLE_EQ(Max, 9999.0 / 300);
  GetResizeUnitBounds(2, 300, Min, Max);
  EXPECT_DOUBLE_EQ(Min, 25.4 / 300);
  EXPECT_NEAR(Max, 253974.6 / 300, 1e-9);
}

// ---- The image steps ----

bool IsRed(QRgb P) {
  // Checks for red with a margin of a few levels per channel, so small changes from resampling do
  // not fail the check.
  return qRed(P) >= 250 && qGreen(P) <= 5 && qBlue(P) <= 5;
}

// cacheKey stays equal only when the image was neither replaced nor written to, so an equal key
// shows that no step touched it. None of these settings needs any work: no settings, a type of
// none, a fit box equal to the 40x30 source, and 100 percent.
TEST(ResizeResampleImage, LeavesTheImageAloneWithoutWork) {
  const QImage Original = test::CodedPicture(40, 30);
  const auto NoResize =
      std::make_shared<TResizeInfo>(TResizeInfo{kResizeNone, Box(10, 10)->PInfo, 0, 0});
  for (const auto& Info : {std::shared_ptr<TResizeInfo>(), NoResize, Box(40, 30), Percent(100)}) {
    QImage Image = Original;
    TKtResizeManager::ResampleImage(Info.get(), Image);
    EXPECT_EQ(Image.cacheKey(), Original.cacheKey());
  }
}

// Center in a 10x10 box scales 40x30 by 0.25 to 10x7.5, and the test expects 10x7. The canvas is
// left for ResizeImage.
TEST(ResizeResampleImage, ResizesByPercentAndBySize) {
  QImage Image = test::CodedPicture(101, 99);
  TKtResizeManager::ResampleImage(Percent(50).get(), Image);
  EXPECT_EQ(Image.size(), QSize(50, 50));

  Image = test::CodedPicture(40, 30);
  TKtResizeManager::ResampleImage(Box(10, 10, 2).get(), Image);
  EXPECT_EQ(Image.size(), QSize(10, 7)) << "Center resamples inside the box, no canvas yet";
}

// The filter code is taken from the percent record. A 2x1 pair at 200 percent becomes 4x2, and
// only filter 0 leaves every first-row pixel at 0 or 255; filters 1 and 2 are expected to blend a
// grey in between.
TEST(ResizeResampleImage, FollowsTheFilterCode) {
  // Doubling a black and white pair: only nearest keeps the hard edge.
  QImage Pair(2, 1, QImage::Format_RGB32);
  Pair.setPixel(0, 0, qRgb(0, 0, 0));
  Pair.setPixel(1, 0, qRgb(255, 255, 255));
  for (int Filter : {0, 1, 2}) {
    QImage Image = Pair;
    TKtResizeManager::ResampleImage(Percent(200, Filter).get(), Image);
    ASSERT_EQ(Image.size(), QSize(4, 2));
    bool OnlyHard = true;
    for (int X = 0; X < 4; ++X) {
      const int Grey = qGreen(Image.pixel(X, 0));
      OnlyHard = OnlyHard && (Grey == 0 || Grey == 255);
    }
    EXPECT_EQ(OnlyHard, Filter == 0) << "filter " << Filter;
  }
}

TEST(ResizeResampleImage, CropRuleCutsAroundTheCentre) {
  // 40x30 into 15x15 covers at half scale, 20x15; the cut starts trunc(5 / 2) = 2 columns in.
  const QImage Source = test::CodedPicture(40, 30);
  QImage Image = Source;
  TKtResizeManager::ResampleImage(Box(15, 15, 3).get(), Image);
  // The expected image comes from the same resampler with the bilinear filter, so the comparison
  // tests only where the cut is placed, pixel for pixel.
  const QImage Covering =
      imaging::resample(Source, QSize(20, 15), imaging::ResampleFilter::Bilinear);
  ASSERT_FALSE(Covering.isNull());
  // Both sides are converted to one format, so a different internal format from the resampler does
  // not fail the equality.
  EXPECT_EQ(Image.convertToFormat(QImage::Format_RGB32),
            Covering.copy(2, 0, 15, 15).convertToFormat(QImage::Format_RGB32));
}

TEST(ResizeResampleImage, CropRuleCoversTheWholeBox) {
  // As 4000x3000 into 1000x1000: the picture becomes 13x10 and is cut to the 10x10 box, no row
  // of background left (a scale of one third held as a double would make it 13x9).
  for (QRgb Background : {qRgb(255, 255, 255), qRgb(0, 0, 255)}) {
    QImage Image = test::SolidPicture(40, 30, qRgb(255, 0, 0));
    TKtResizeManager::ResampleImage(Box(10, 10, 3).get(), Image, Background);
    // Every pixel of the 10x10 result must be the red source, whichever background was passed, so
    // a leftover background row would show.
    ASSERT_EQ(Image.size(), QSize(10, 10));
    for (int X = 0; X < 10; ++X)
      for (int Y = 0; Y < 10; ++Y)
        EXPECT_TRUE(IsRed(Image.pixel(X, Y))) << X << "," << Y;
  }
}

TEST(ResizeResampleImage, CropRuleCutsAPictureThatAlreadyCoversTheBox) {
  // 40x40 into 40x20 covers at scale 1: nothing to resample, yet the box must be cut out.
  const QImage Source = test::CodedPicture(40, 40);
  QImage Image = Source;
  TKtResizeManager::ResampleImage(Box(40, 20, 3).get(), Image);
  // Scale 1 leaves 40x40, and the 20 spare rows are split evenly, so the cut starts (40 - 20) / 2
  // = 10 rows down.
  EXPECT_EQ(Image.convertToFormat(QImage::Format_RGB32),
            Source.copy(0, 10, 40, 20).convertToFormat(QImage::Format_RGB32));
}

TEST(ResizeResampleImage, ReducedDecodeEndsAtTheFullDecodeSize) {
  // A 401x301 source decoded at a quarter (101x76) still ends at the sizes the stored size gives.
  struct Case {
    const char* Name;
    std::shared_ptr<TResizeInfo> Info;
    QSize Expected;
  };
  for (const Case& C :
       {Case{"fit", Box(100, 100, 0), QSize(100, 75)}, Case{"percent", Percent(10), QSize(40, 30)},
        Case{"crop", Box(50, 50, 3), QSize(50, 50)}}) {
    SCOPED_TRACE(C.Name);
    QImage Image = test::CodedPicture(101, 76);
    // The last argument is the stored full-decode size, and the targets follow from it. Fitting
    // 401x301 into 100x100 scales by 100/401 to give 100x75, 10 percent gives 40.1x30.1 and so
    // 40x30, and Crop fills the 50x50 box.
    TKtResizeManager::ResampleImage(C.Info.get(), Image, qRgb(255, 255, 255), QSize(401, 301));
    EXPECT_EQ(Image.size(), C.Expected);
  }
}

TEST(ResizeResizeImage, CentresThePictureOnTheBackground) {
  // 400x300 stored, Center 100x100 with a 1 px border: the working image is 102x77 by now, the
  // canvas 102x102 with the picture trunc(25 / 2) = 12 rows down.
  QImage Image(102, 77, QImage::Format_ARGB32);
  Image.fill(qRgba(255, 0, 0, 255));
  Image.setPixel(5, 5, qRgba(0, 0, 0, 0));
  TResizeBySizeInfo Size;
  Size.Width = 100;
  Size.Height = 100;
  Size.Rule = 2;
  Size.Background = 0x0000FF00;  // green as 0x00BBGGRR
  TKtResizeManager::ResizeImage(SizeInfo(Size).get(), Border(1, 1, 1, 1).get(), Image,
                                QSize(400, 300));
  ASSERT_EQ(Image.size(), QSize(102, 102));
  for (int Y = 0; Y < 102; ++Y) {
    const bool Picture = Y >= 12 && Y < 12 + 77;
    // Only columns 0 and 101 are checked. The picture spans the full 102 width, so in each row
    // those columns are either picture or background.
    for (int X = 0; X < 102; X += 101) {
      const QRgb P = Image.pixel(X, Y);
      if (Picture)
        EXPECT_EQ(P, qRgba(255, 0, 0, 255)) << X << "," << Y;
      else
        EXPECT_EQ(P, qRgba(0, 255, 0, 255)) << X << "," << Y;
    }
  }
  // Row 5 of the working image lands at 5 + 12 = 17 on the canvas.
  EXPECT_EQ(qAlpha(Image.pixel(5, 17)), 0) << "the picture keeps its own alpha";
}

TEST(ResizeResizeImage, LeavesOtherRulesAndTheStoredSizeAlone) {
  const QImage Original = test::CodedPicture(50, 40);
  for (const auto& Info :
       {Box(100, 100, 0), Box(100, 100, 1), Box(100, 100, 3), Percent(50), Box(400, 300, 2)}) {
    QImage Image = Original;
    TKtResizeManager::ResizeImage(Info.get(), Border(5, 5, 5, 5).get(), Image, QSize(400, 300));
    EXPECT_EQ(Image.cacheKey(), Original.cacheKey());
  }
}

TEST(ResizePipeline, CenterWithABorderAtFullSize) {
  // 4000x3000 into a 1000x1000 Center box with a 10 px border, through the engine's three steps.
  QImage Image = test::SolidPicture(4000, 3000, qRgb(255, 0, 0));
  const QSize Stored = Image.size();
  const auto Resize = Box(1000, 1000, 2);
  const auto Frame = Border(10, 10, 10, 10, 0, true, 0x00FF0000);

  // ResampleImage gives the picture inside the box, GetResizeSize on the stored size gives the box
  // itself, and BlankFraction relates the two.
  TKtResizeManager::ResampleImage(Resize.get(), Image);
  ASSERT_EQ(Image.size(), QSize(1000, 750));
  int Bw = 0, Bh = 0;
  TKtResizeManager::GetResizeSize(Stored.width(), Stored.height(), Resize.get(), Bw, Bh);
  const TBlankScale BeforeBorder = BlankFraction(QSize(Bw, Bh), Image.size());
  EXPECT_FLOAT_EQ(BeforeBorder.X, 0);
  EXPECT_FLOAT_EQ(BeforeBorder.Y, 0.25f);

  // ApplyBorderStep grows the picture by 10 on each side and returns the blank fraction against
  // the box grown by the same border: (1020 - 770) / 1020.
  const TBlankScale AfterBorder = ApplyBorderStep(Resize.get(), Frame.get(), Stored, Image);
  ASSERT_EQ(Image.size(), QSize(1020, 770));
  EXPECT_FLOAT_EQ(AfterBorder.X, 0);
  EXPECT_FLOAT_EQ(AfterBorder.Y, 250.0f / 1020);

  // Center then pads to the 1020x1020 canvas, placing the bordered picture trunc(250 / 2) = 125
  // rows down.
  TKtResizeManager::ResizeImage(Resize.get(), Frame.get(), Image, Stored);
  ASSERT_EQ(Image.size(), QSize(1020, 1020));
  EXPECT_EQ(Image.pixel(500, 0), qRgb(255, 255, 255)) << "Center background";
  // Row 125 is the first border row, and the border colour 0x00FF0000 is expected to read back as
  // blue.
  EXPECT_EQ(Image.pixel(500, 125), qRgb(0, 0, 255)) << "border";
  EXPECT_TRUE(IsRed(Image.pixel(500, 500)));
}

}  // namespace
}  // namespace lumora
