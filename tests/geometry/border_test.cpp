/*
 * Exercises the border helpers: the conversion of a TColor into an opaque QRgb, per-side widths in
 * pixels or in percent of the image, drawing the border around a picture, the engine's border step
 * and the blank share of the canvas it reports, panel conversions between the two units, and the
 * scaling of widths to a preview. The parameterised suites take case structs that
 * LUMORA_PRINT_CASE and CaseName label. The Border and Box fixtures build the info objects. The
 * cases read Border's arguments as left, right, top, bottom, then method (0 pixels, 1 percent),
 * whether the border is on, and colour.
 */
#include "base/color.h"
#include "geometry/border_manager.h"

#include "case_name.h"
#include "resize_fixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace lumora {
namespace {

using test::Border;
using test::Box;
using test::CaseName;

// ---- Colours ----

TEST(BorderColor, ConvertsBgrToOpaqueRgb) {
  // The low byte of a TColor is red and the third byte is blue, so 0x00123456 gives red 0x56,
  // green 0x34 and blue 0x12. The result is always opaque, and the top byte is not read as alpha.
  struct {
    TColor Color;
    QRgb Expected;
  } const Cases[] = {
      {0x000000FF, qRgb(255, 0, 0)}, {0x0000FF00, qRgb(0, 255, 0)},
      {0x00FF0000, qRgb(0, 0, 255)}, {0x00123456, qRgb(0x56, 0x34, 0x12)},
      {0xFF000000, qRgb(0, 0, 0)},  // the high byte is no alpha
  };
  for (const auto& C : Cases)
    EXPECT_EQ(ColorToRgb(C.Color), C.Expected) << std::hex << C.Color;
}

// ---- Widths and the border on pixels ----

struct WidthCase {
  const char* Name;
  // Border(1, 2, 3, 0, ...) is left 1, right 2, top 3, bottom 0, which gives the margins {1, 3, 2,
  // 0} in the order of Expected.
  std::shared_ptr<TBorderInfo> Info;
  QSize Image;
  QMargins Expected;  // left, top, right, bottom
};
LUMORA_PRINT_CASE(WidthCase)

class BorderWidths : public testing::TestWithParam<WidthCase> {};

// The test checks the computed margins first, and then checks that ApplyBorder draws exactly those
// margins on real pixels.
TEST_P(BorderWidths, AreAddedAroundThePicture) {
  const WidthCase& C = GetParam();
  EXPECT_EQ(GetBorderPixels(*C.Info, C.Image), C.Expected);

  const QImage Source = test::CodedPicture(C.Image.width(), C.Image.height());
  // QImage shares its data implicitly, so ApplyBorder must detach Image and leave Source free to
  // compare against.
  QImage Image = Source;
  TKtBorderManager::ApplyBorder(Image, C.Info.get());
  // The image grows by the margins on each side. For example, 4x3 with {1, 3, 2, 0} becomes 7x6.
  ASSERT_EQ(Image.size(), C.Image.grownBy(C.Expected));
  const QRect Picture(QPoint(C.Expected.left(), C.Expected.top()), C.Image);
  const QRgb Fill = ColorToRgb(C.Info->Color);
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X) {
      // Inside the rectangle shifted by the left and top margins, every pixel must be the source
      // pixel at the same offset. Everywhere else it must be the fill colour.
      const QRgb Expected =
          Picture.contains(X, Y) ? Source.pixel(X - Picture.x(), Y - Picture.y()) : Fill;
      ASSERT_EQ(Image.pixel(X, Y), Expected) << X << "," << Y;
    }
}

// For percent widths, left and right are taken from the width and top and bottom from the height.
// In the last case, 10% of 40 is 4 and 50% of 20 is 10. Halves round to even: 5% of 1010 is 50.5,
// giving 50, and 5% of 30 is 1.5, giving 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, BorderWidths,
    testing::Values(
        WidthCase{"pixels per side", Border(1, 2, 3, 0, 0, true, 0x00FF0000), {4, 3}, {1, 3, 2, 0}},
        WidthCase{"only the bottom", Border(0, 0, 0, 5, 0, true, 0x000000FF), {4, 3}, {0, 0, 0, 5}},
        WidthCase{"10 percent of 1000x500",
                  Border(10, 10, 10, 10, 1, true, 0x0000FF00),
                  {1000, 500},
                  {100, 50, 100, 50}},
        WidthCase{
            "5 percent of 1010 halves to even", Border(5, 5, 5, 5, 1), {1010, 30}, {50, 2, 50, 2}},
        WidthCase{"percent per side of width and height",
                  Border(10, 0, 50, 25, 1),
                  {40, 20},
                  {4, 10, 0, 5}}),
    CaseName<WidthCase>);

// The border is opaque even on a fully transparent ARGB picture. 0x00336699 becomes qRgba(0x99,
// 0x66, 0x33, 255), while the picture's own pixels keep alpha 0.
TEST(BorderApply, FillsOpaqueAndKeepsThePicturesAlpha) {
  QImage Image(3, 3, QImage::Format_ARGB32);
  Image.fill(qRgba(10, 20, 30, 0));
  TKtBorderManager::ApplyBorder(Image, Border(1, 1, 1, 1, 0, true, 0x00336699).get());
  ASSERT_EQ(Image.size(), QSize(5, 5));
  EXPECT_EQ(Image.pixel(0, 0), qRgba(0x99, 0x66, 0x33, 255));
  // After the 1 px shift, (2, 2) is the centre of the original 3x3 picture.
  EXPECT_EQ(qAlpha(Image.pixel(2, 2)), 0);
}

TEST(BorderApply, LeavesTheImageAloneWhenOff) {
  const QImage Original = test::CodedPicture(6, 4);
  // Four cases are checked: no info at all, a border switched off, all-zero widths, and
  // percentages that round to zero.
  for (const auto& Info : {std::shared_ptr<TBorderInfo>(), Border(5, 5, 5, 5, 0, false),
                           Border(0, 0, 0, 0), Border(1, 1, 1, 1, 1)}) {
    // The last one: 1 % of 6 x 4 rounds to nothing on every side.
    QImage Image = Original;
    TKtBorderManager::ApplyBorder(Image, Info.get());
    // An equal cacheKey shows that the image was never detached or replaced.
    EXPECT_EQ(Image.cacheKey(), Original.cacheKey());
  }
}

TEST(BorderPreview, TakesTheValuesAsPixelsWhetherOnOrNot) {
  QImage Image = test::CodedPicture(10, 10);
  // The preview reads the values as pixels even though this border is in percent and switched off.
  // The width grows by left 2 plus right 3 to 15, and the height by top 4 plus bottom 5 to 19.
  TKtBorderManager::PreviewBorder(Image, *Border(2, 3, 4, 5, 1, false, 0x00FF0000));
  ASSERT_EQ(Image.size(), QSize(15, 19));
  EXPECT_EQ(Image.pixel(0, 0), qRgb(0, 0, 255));
  // (2, 4) is the first picture pixel after the left and top offsets.
  EXPECT_EQ(Image.pixel(2, 4), test::CodedPicture(10, 10).pixel(0, 0));
}

// ---- The engine's border step ----

struct StepCase {
  const char* Name;
  std::shared_ptr<TResizeInfo> Resize;
  std::shared_ptr<TBorderInfo> Border;
  // Stored is the size handed to the step; Working is the size of the image the step grows.
  QSize Stored, Working;
  QSize After;
  // These are the expected blank shares of the canvas on each axis.
  float X, Y;
};
LUMORA_PRINT_CASE(StepCase)

class BorderStep : public testing::TestWithParam<StepCase> {};

TEST_P(BorderStep, RecordsTheBlankShareOfTheCanvas) {
  const StepCase& C = GetParam();
  QImage Image = test::SolidPicture(C.Working.width(), C.Working.height(), qRgb(255, 0, 0));
  // ApplyBorderStep grows Image in place and returns the blank shares.
  const TBlankScale Blank = ApplyBorderStep(C.Resize.get(), C.Border.get(), C.Stored, Image);
  EXPECT_EQ(Image.size(), C.After);
  EXPECT_FLOAT_EQ(Blank.X, C.X);
  EXPECT_FLOAT_EQ(Blank.Y, C.Y);
}

// Case one: 4000x3000 centred in a 1000 box becomes 1000x750, leaving 250 rows blank. The 10 px
// border makes the canvas 1000 + 20 high, so Y is 250/1020, and 250/1000 without the border. Case
// three: 10% of 50 is 5 per side, so the image becomes 60 wide, and X is 50 blank over 100 + 10. A
// fit box and no resize leave nothing blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, BorderStep,
    testing::Values(
        StepCase{"center 1000 box with a 10 px border",
                 Box(1000, 1000, 2),
                 Border(10, 10, 10, 10),
                 {4000, 3000},
                 {1000, 750},
                 {1020, 770},
                 0,
                 250.0f / 1020},
        StepCase{"center without border",
                 Box(1000, 1000, 2),
                 Border(10, 10, 10, 10, 0, false),
                 {4000, 3000},
                 {1000, 750},
                 {1000, 750},
                 0,
                 0.25f},
        StepCase{"center with a percent border",
                 Box(100, 100, 2),
                 Border(10, 10, 0, 0, 1),
                 {40, 80},
                 {50, 100},
                 {60, 100},
                 50.0f / 110,
                 0},
        StepCase{"fit leaves nothing blank",
                 Box(1024, 768),
                 Border(10, 10, 10, 10),
                 {4000, 3000},
                 {1024, 768},
                 {1044, 788},
                 0,
                 0},
        StepCase{"no resize", nullptr, Border(3, 3, 3, 3), {64, 48}, {64, 48}, {70, 54}, 0, 0}),
    CaseName<StepCase>);

// ---- Panel conversions ----

TEST(BorderConvert, SwitchesUnitsAgainstTheReferenceSize) {
  // ToMethod 1 turns pixels into percent and 0 turns percent back into pixels. Left and right are
  // measured against the width, and top and bottom against the height. Halves round to even: 5,
  // 15, 25 and 35 percent of 10 give 0, 2, 2 and 4. A zero width leaves all four values unchanged,
  // while a zero height only keeps top and bottom.
  struct {
    const char* Name;
    TBorderInfo Values;  // Left, Right, Top, Bottom
    int ToMethod;
    QSize Reference;
    int Expected[4];
  } const Cases[] = {
      {"120 px of 1200 is 10 %", {120, 120, 50, 50}, 1, {1200, 500}, {10, 10, 10, 10}},
      {"10 % of 1200 is 120 px", {10, 10, 10, 10}, 0, {1200, 500}, {120, 120, 50, 50}},
      {"halves go to even", {5, 15, 25, 35}, 0, {10, 10}, {0, 2, 2, 4}},
      {"zero width converts nothing", {120, 120, 50, 50}, 1, {0, 500}, {120, 120, 50, 50}},
      {"zero height keeps top and bottom", {120, 120, 50, 50}, 1, {1200, 0}, {10, 10, 50, 50}},
  };
  for (const auto& C : Cases) {
    TBorderInfo Values = C.Values;
    ConvertBorderValues(Values, C.ToMethod, C.Reference);
    EXPECT_EQ(Values.Left, C.Expected[0]) << C.Name;
    EXPECT_EQ(Values.Right, C.Expected[1]) << C.Name;
    EXPECT_EQ(Values.Top, C.Expected[2]) << C.Name;
    EXPECT_EQ(Values.Bottom, C.Expected[3]) << C.Name;
  }
  // The simple page converts its one width the same way, and back again.
  EXPECT_EQ(BorderPixelsToPercent(120, 1200), 10);
  EXPECT_EQ(BorderPercentToPixels(10, 1200), 120);
  // A zero reference returns the value unchanged instead of dividing by it.
  EXPECT_EQ(BorderPixelsToPercent(120, 0), 120);
}

// Widths are scaled by preview over resampled size, here one half. Pixels 20, 10, 21 and 3 become
// 10, 5, 10 and 2, with 10.5 and 1.5 rounding to even. Percent values are first taken of the
// resampled size: 10% of 750 is 75, which halves to 37.5 and rounds to 38. An empty preview keeps
// the scale at one.
TEST(BorderPreviewWidths, ScaleToThePreviewPicture) {
  struct {
    const char* Name;
    std::shared_ptr<TBorderInfo> Info;
    QSize Resampled, Preview;
    QMargins Expected;
  } const Cases[] = {
      {"pixels at half size", Border(20, 21, 10, 3), {1000, 750}, {500, 375}, {10, 5, 10, 2}},
      {"percent of the resampled size",
       Border(10, 5, 10, 2, 1),
       {1000, 750},
       {500, 375},
       {50, 38, 25, 8}},
      {"no preview picture keeps the scale at one",
       Border(20, 20, 10, 10),
       {1000, 750},
       {0, 0},
       {20, 10, 20, 10}},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(GetPreviewBorderWidths(*C.Info, C.Resampled, C.Preview), C.Expected) << C.Name;
}

}  // namespace
}  // namespace lumora
