/*
 * Checks the crop geometry. This covers turning the aspect ratio to suit the image, the crop
 * rectangle for auto and manual crops, the size functions that must agree with that rectangle, the
 * cutting of pixels, and the panel helpers that tie the manual edits together and keep the crop
 * frame on the picture. Auto and Manual each build a TCropInfo that holds only one of PCropAuto
 * and PCropManual. Manual values are percentages of the image.
 */
#include "geometry/crop.h"

#include "case_name.h"
#include "resize_fixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace lumora {
namespace {

using test::CaseName;

// Builds an auto crop with ratio W:H. The leading 0 of TCropAutoInfo is passed as given.
TCropInfo Auto(int W, int H, TCropOrientation Orientation = coFit) {
  TCropInfo Crop;
  Crop.PCropAuto = std::make_shared<TCropAutoInfo>(TCropAutoInfo{0, W, H, Orientation});
  return Crop;
}

TCropInfo Manual(int Left, int Top, int Width, int Height) {
  TCropInfo Crop;
  // TCropManualInfo takes Top before Left, so this helper swaps them, letting callers give left
  // first.
  Crop.PCropManual = std::make_shared<TCropManualInfo>(TCropManualInfo{Top, Left, Width, Height});
  return Crop;
}

// ---- Oriented ratio ----

struct OrientCase {
  const char* Name;
  TCropOrientation Orientation;
  int ImageW, ImageH;
  int W, H;
  int ExpectedW, ExpectedH;
};
LUMORA_PRINT_CASE(OrientCase)

class CropOrientRatio : public testing::TestWithParam<OrientCase> {};

// OrientCropRatio rewrites W and H in place.
TEST_P(CropOrientRatio, TurnsTheRatioAsAsked) {
  const OrientCase& C = GetParam();
  int W = C.W, H = C.H;
  OrientCropRatio(C.Orientation, C.ImageW, C.ImageH, W, H);
  EXPECT_EQ(W, C.ExpectedW);
  EXPECT_EQ(H, C.ExpectedH);
}

// Fit turns the ratio to match the image's orientation and leaves it alone on a square image.
// Horizontal always ends with W >= H, and vertical with H >= W.
INSTANTIATE_TEST_SUITE_P(
    Cases, CropOrientRatio,
    testing::Values(
        OrientCase{"fit turns a lying ratio for a standing image", coFit, 3000, 4000, 4, 3, 3, 4},
        OrientCase{"fit turns a standing ratio for a lying image", coFit, 4000, 3000, 2, 3, 3, 2},
        OrientCase{"fit keeps a matching ratio", coFit, 4000, 3000, 16, 9, 16, 9},
        OrientCase{"fit keeps the ratio on a square image", coFit, 500, 500, 4, 5, 4, 5},
        OrientCase{"horizontal lays a standing ratio", coHorizontal, 3000, 4000, 2, 3, 3, 2},
        OrientCase{"horizontal keeps a lying ratio", coHorizontal, 3000, 4000, 4, 3, 4, 3},
        OrientCase{"vertical stands a lying ratio", coVertical, 4000, 3000, 16, 9, 9, 16},
        OrientCase{"vertical keeps a standing ratio", coVertical, 4000, 3000, 5, 7, 5, 7}),
    CaseName<OrientCase>);

// ---- Crop rectangles and sizes ----

struct RectCase {
  const char* Name;
  TCropInfo Crop;
  QSize Image;
  QRect Expected;
};
LUMORA_PRINT_CASE(RectCase)

class CropRect : public testing::TestWithParam<RectCase> {};

// GetCropRect and ApplyCropToSize must agree, so a change to one needs the same change in the
// other.
TEST_P(CropRect, IsTheDocumentedRegion) {
  const RectCase& C = GetParam();
  EXPECT_EQ(GetCropRect(C.Crop, C.Image), C.Expected);
  // The size functions agree with the region.
  int W = C.Image.width(), H = C.Image.height();
  ApplyCropToSize(&C.Crop, W, H);
  EXPECT_EQ(QSize(W, H), C.Expected.size());
}

// Auto crops centre the largest region of the ratio and truncate. For 4:3 landscape on 3000x4000
// the height is 3000*3/4 = 2250 and the top is (4000-2250)/2 = 875. For 16:9 portrait on 1080 rows
// the width is 607.5, giving 607, and the left is 656.5, giving 656. Manual percentages round half
// to even: 10% of 1001 is 100.1, giving 100, 50% is 500.5, giving 500, and 30% of 15 is 4.5,
// giving 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, CropRect,
    testing::Values(
        RectCase{"4x3 fit on 3000x4000 is the whole image",
                 Auto(4, 3),
                 {3000, 4000},
                 {0, 0, 3000, 4000}},
        RectCase{"4x3 landscape on 3000x4000",
                 Auto(4, 3, coHorizontal),
                 {3000, 4000},
                 {0, 875, 3000, 2250}},
        RectCase{
            "square on 1001x600 truncates the offset", Auto(1, 1), {1001, 600}, {200, 0, 600, 600}},
        RectCase{
            "centring truncates rather than rounds", Auto(1, 1), {1003, 600}, {201, 0, 600, 600}},
        RectCase{"16x9 portrait on 1920x1080",
                 Auto(16, 9, coVertical),
                 {1920, 1080},
                 {656, 0, 607, 1080}},
        RectCase{"custom ratio with a zero term keeps the whole image",
                 Auto(0, 3),
                 {640, 480},
                 {0, 0, 640, 480}},
        RectCase{"manual 10 10 50 50 on 1001x1001 halves to even",
                 Manual(10, 10, 50, 50),
                 {1001, 1001},
                 {100, 100, 500, 500}},
        RectCase{"manual on a non-square image",
                 Manual(25, 10, 50, 80),
                 {400, 300},
                 {100, 30, 200, 240}},
        RectCase{"manual 30 percent of 15 rounds half to even",
                 Manual(30, 30, 30, 30),
                 {15, 15},
                 {4, 4, 4, 4}}),
    CaseName<RectCase>);

TEST(CropSize, WithoutCropAndWithPanelDecimals) {
  int W = 1234, H = 567;
  // A null crop leaves the size as it was.
  ApplyCropToSize(nullptr, W, H);
  EXPECT_EQ(QSize(W, H), QSize(1234, 567));
  // The panel's edits may carry decimals: 33.5 % of 200 is 67, 12.25 % of 200 is 24.5 -> 24.
  W = 200, H = 200;
  // The two arguments are the width and height percentages, and the result rounds half to even.
  ApplyManualCropToSize(33.5, 12.25, W, H);
  EXPECT_EQ(QSize(W, H), QSize(67, 24));
}

// ---- The crop step on pixels ----

struct ImageCase {
  const char* Name;
  TCropInfo Crop;
  QSize Image;
  QRect Region;  // where the result's pixels come from
};
LUMORA_PRINT_CASE(ImageCase)

class CropImageStep : public testing::TestWithParam<ImageCase> {};

// Each result pixel must come from the region at the same offset, so the cut keeps both edges of
// the region.
TEST_P(CropImageStep, CutsTheRegionInclusively) {
  const ImageCase& C = GetParam();
  const QImage Source = test::CodedPicture(C.Image.width(), C.Image.height());
  QImage Image = Source;
  CropImage(&C.Crop, Image);
  ASSERT_EQ(Image.size(), C.Region.size());
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X)
      ASSERT_EQ(Image.pixel(X, Y), Source.pixel(C.Region.x() + X, C.Region.y() + Y))
          << X << "," << Y;
}

// 1:1 on 9x6 is 6x6 at (9-6)/2 = 1.5, giving 1. For 4:3 on 30x40 the height is 22.5, giving 22, at
// (40-22)/2 = 9. Manual(80, 0, 50, 100) on 20x10 starts at 16 and asks for 10 columns, but only 4
// remain.
INSTANTIATE_TEST_SUITE_P(
    Cases, CropImageStep,
    testing::Values(
        ImageCase{"square on 9x6", Auto(1, 1), {9, 6}, {1, 0, 6, 6}},
        ImageCase{"4x3 landscape on 30x40", Auto(4, 3, coHorizontal), {30, 40}, {0, 9, 30, 22}},
        ImageCase{"manual", Manual(10, 20, 50, 50), {20, 10}, {2, 2, 10, 5}},
        ImageCase{
            "manual past the edge is clipped", Manual(80, 0, 50, 100), {20, 10}, {16, 0, 4, 10}}),
    CaseName<ImageCase>);

// Four crops cut nothing: no crop, the whole picture, zero width, and a start at the right edge.
// In each case the image must keep its shared data.
TEST(CropImageStep, LeavesTheImageAloneWhenNothingIsCut) {
  const QImage Original = test::CodedPicture(20, 10);
  const TCropInfo Whole = Manual(0, 0, 100, 100);
  const TCropInfo Empty = Manual(10, 10, 0, 50);
  const TCropInfo Outside = Manual(100, 0, 20, 100);
  for (const TCropInfo* Crop : {static_cast<const TCropInfo*>(nullptr), &Whole, &Empty, &Outside}) {
    QImage Image = Original;
    CropImage(Crop, Image);
    EXPECT_EQ(Image.cacheKey(), Original.cacheKey());
  }
}

// ---- Panel arithmetic ----

TEST(CropManualEdits, CutWidthAndHeightBackToThePicture) {
  // CoupleCropManual shortens width to 100 minus left and height to 100 minus top when they
  // overrun. For example, left 30 with width 80 gives width 70, and a frame ending exactly at 100
  // stays as it is.
  struct {
    double Left, Top, Width, Height, ExpectedWidth, ExpectedHeight;
  } const Cases[] = {
      {30, 0, 80, 100, 70, 100},  // typing width 80 with left 30
      {0, 45.5, 100, 60, 100, 54.5},
      {20, 20, 80, 80, 80, 80},  // ends exactly at the edge
  };
  for (const auto& C : Cases) {
    double Width = C.Width, Height = C.Height;
    CoupleCropManual(C.Left, C.Top, Width, Height);
    EXPECT_DOUBLE_EQ(Width, C.ExpectedWidth);
    EXPECT_DOUBLE_EQ(Height, C.ExpectedHeight);
  }
}

// Moving the frame keeps its size and pushes it back inside 0..100. Left 70 with width 40 becomes
// 60, and top 90.25 with height 50 becomes 50. The return value says whether anything moved.
TEST(CropFrameMoved, KeepsTheFrameOnThePicture) {
  struct {
    const char* Name;
    double Left, Top, Width, Height;
    double ExpectedLeft, ExpectedTop;
    bool Clamped;
  } const Cases[] = {
      {"inside", 10.5, 20, 50, 50, 10.5, 20, false},
      {"beyond the right edge", 70, 10, 40, 50, 60, 10, true},
      {"beyond the bottom edge", 0, 90.25, 40, 50, 0, 50, true},
      {"left of the picture", -3, 10, 40, 50, 0, 10, true},
      {"above the picture", 5, -0.5, 40, 50, 5, 0, true},
  };
  for (const auto& C : Cases) {
    double Left = C.Left, Top = C.Top;
    EXPECT_EQ(ClampCropFramePosition(Left, Top, C.Width, C.Height), C.Clamped) << C.Name;
    EXPECT_DOUBLE_EQ(Left, C.ExpectedLeft) << C.Name;
    EXPECT_DOUBLE_EQ(Top, C.ExpectedTop) << C.Name;
  }
}

// Resizing shrinks the frame instead of moving it. An overhang of 10 on the left gives left 0 and
// width 40, and left 70 with width 50 is cut to width 30. The return value says whether anything
// changed.
TEST(CropFrameResized, ShrinksTheFrameToThePicture) {
  struct {
    const char* Name;
    int Rect[4];      // left, top, width, height
    int Expected[4];  // after clamping
    bool Clamped;
  } const Cases[] = {
      {"inside", {10, 10, 50, 50}, {10, 10, 50, 50}, false},
      {"overhang on the left", {-10, 0, 50, 40}, {0, 0, 40, 40}, true},
      {"overhang at the top", {5, -20, 50, 60}, {5, 0, 50, 40}, true},
      {"past the right edge", {70, 0, 50, 40}, {70, 0, 30, 40}, true},
      {"past the bottom edge", {0, 60, 50, 45}, {0, 60, 50, 40}, true},
      {"start beyond the picture", {110, 0, 30, 40}, {100, 0, 20, 40}, true},
  };
  for (const auto& C : Cases) {
    int Left = C.Rect[0], Top = C.Rect[1], Width = C.Rect[2], Height = C.Rect[3];
    EXPECT_EQ(ClampCropFrameRect(Left, Top, Width, Height), C.Clamped) << C.Name;
    EXPECT_EQ(Left, C.Expected[0]) << C.Name;
    EXPECT_EQ(Top, C.Expected[1]) << C.Name;
    EXPECT_EQ(Width, C.Expected[2]) << C.Name;
    EXPECT_EQ(Height, C.Expected[3]) << C.Name;
  }
}

}  // namespace
}  // namespace lumora
