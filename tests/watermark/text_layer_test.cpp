/*
 * Exercises the watermark text layer through its public API: font family and style resolution,
 * font size from the layer height, the rendered picture's size, margins, alignment and outline
 * colour, the working-size limit, empty text, stamped text and the drop shadow with its alpha-only
 * blur. Helpers build a preset TTextInfo, measure the layer's font at 72 pixels, and scan rendered
 * images for ink bounds or partly transparent pixels. Each test builds a fresh TKtTextLayer,
 * drives it through UpdateTextInfo or setters, and reads Bmp, ShadowBmp and the measuring getters
 * right after, so those calls must rebuild the pictures before returning.
 */
#include "layer_fixtures.h"

#include "watermark/fonts.h"
#include "watermark/text_layer.h"
#include "watermark/text_shadow_proc.h"

#include <QFontInfo>
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <set>

namespace lumora {
namespace {

using testing::PixelAt;

// IsPre true makes the layer show these lines themselves rather than an entry of WarterMarkList,
// as the stamping test shows; the outline is switched off with zero thickness.
TTextInfo LinesInfo(const QStringList& Lines) {
  TTextInfo Info;
  Info.Text = Lines;
  Info.IsPre = true;
  Info.FontName = "Arial";
  Info.EdgeEnable = false;
  Info.EdgeThickness = 0;
  Info.FontColor = 0xFF000000;
  return Info;
}

// Copies the layer's resolved font and pins it to 72 pixels, the logical height a default layer
// reports, so expected sizes and margins can be derived from these metrics.
QFontMetricsF Metrics72(const TKtTextLayer& Layer) {
  QFont Font = Layer.Font();
  Font.setPixelSize(72);
  return QFontMetricsF(Font);
}

// Columns [Left, Right] and rows of visible ink inside a band of rows.
struct Ink {
  int Left = -1, Right = -1, Top = -1;
};
// Converting to ARGB32 lets qAlpha read real alpha whatever the source format; the row band is
// clamped to the image, and a pixel counts as ink above alpha 128. With no ink all fields stay -1,
// which callers detect through Left.
Ink InkIn(const QImage& Image, int Y0, int Y1) {
  const QImage I = Image.convertToFormat(QImage::Format_ARGB32);
  Ink Result;
  for (int Y = std::max(0, Y0); Y < std::min(I.height(), Y1); ++Y)
    for (int X = 0; X < I.width(); ++X)
      if (qAlpha(I.pixel(X, Y)) > 128) {
        // The Left < 0 test is needed because the -1 start value would otherwise never be
        // replaced.
        if (Result.Left < 0 || X < Result.Left) Result.Left = X;
        if (X > Result.Right) Result.Right = X;
        if (Result.Top < 0) Result.Top = Y;
      }
  return Result;
}

TEST(TextLayerFont, ArialResolvesAndAMissingFamilyKeepsTheFont) {
  const auto Arial = ResolveFontFamily("Arial");
  ASSERT_TRUE(Arial.has_value());
  // An unknown family yields no value at all rather than a substitute, which the layer relies on
  // below.
  EXPECT_EQ(*Arial, QStringLiteral("Liberation Sans"));
  EXPECT_FALSE(ResolveFontFamily("No Such Family Anywhere").has_value());

  TKtTextLayer Layer;
  TTextInfo Info = LinesInfo({"Text"});
  Info.FontStyle = kFontBold;
  Layer.UpdateTextInfo(Info);
  EXPECT_EQ(QFontInfo(Layer.Font()).family(), QStringLiteral("Liberation Sans"));
  EXPECT_TRUE(Layer.Font().bold());
  EXPECT_EQ(Layer.LogicalFontHeight(), 72);
  // An unresolvable family leaves the whole previous font in place, so the style reset to 0 in the
  // same update is not applied either.
  Info.FontName = "No Such Family Anywhere";
  Info.FontStyle = 0;
  Layer.UpdateTextInfo(Info);
  EXPECT_EQ(Layer.Font().family(), QStringLiteral("Liberation Sans"));
  EXPECT_TRUE(Layer.Font().bold());  // the previous font, style included
}

TEST(TextLayerFont, StyleFallbackPicksADrawableFace) {
  struct Case {
    const char* Name;
    std::set<int> Offered;
    bool B, I, U, S;
    int Want;
  };
  // Offered holds the style bitmasks the family can draw; for example pressing bold and underline
  // with every face offered gives 1 | 4 = 5.
  const Case Cases[] = {
      {"regular offered, nothing pressed", {0, 1, 2, 4, 8}, false, false, false, false, 0},
      {"toggles add offered bits", {0, 1, 2, 4, 8}, true, false, true, false, 5},
      {"a pressed style the family lacks is left out", {0, 4, 8}, true, true, false, false, 0},
      {"bold-only family", {1, 3}, false, false, false, false, 1},
      {"italic-only family", {2}, false, false, false, false, 2},
      {"bold italic only: bold added, then italic", {3}, false, false, false, false, 0},
      {"bold is kept once it is offered", {1, 2, 3}, false, true, false, false, 3},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Stands in for the font database so ResolveFontStyle can be checked against each offered set.
    auto Available = [&](std::int32_t Style) { return C.Offered.count(Style) > 0; };
    EXPECT_EQ(ResolveFontStyle(Available, C.B, C.I, C.U, C.S), C.Want);
  }
  // The real database: Liberation Sans offers every face.
  EXPECT_TRUE(FontStyleAvailable("Liberation Sans", 0));
  EXPECT_TRUE(FontStyleAvailable("Liberation Sans", kFontBold | kFontItalic));
}

TEST(TextLayerFont, SizeFollowsTheLayerHeightWithinLimits) {
  struct Case {
    int Lines;
    float Height;
    int WantEm;
  };
  // Expected em sizes: 50 is 100 split over 2 lines, while the 10-line and 400-high cases land on
  // the limits, 24 and 256.
  for (const Case& C : {Case{10, 100, 24}, Case{1, 400, 256}, Case{2, 100, 50}}) {
    TKtTextLayer Layer;
    Layer.SetAspectRatio(false);
    Layer.SetHeight(C.Height);
    QStringList Lines;
    for (int I = 0; I < C.Lines; ++I)
      Lines << "x";
    Layer.SetText(Lines);
    EXPECT_EQ(Layer.Font().pointSize(), C.WantEm) << C.Lines << " lines, " << C.Height;
    // Logical height is the point size at 96 dpi, e.g. 24 gives 32 and 50 gives 66.67, rounded to
    // 67.
    EXPECT_EQ(Layer.LogicalFontHeight(), std::lround(C.WantEm * 96.0 / 72.0));
  }
}

TEST(TextLayerPicture, OneLineSizeAndTopMargin) {
  TKtTextLayer Layer;
  Layer.UpdateTextInfo(LinesInfo({"Text"}));
  const QFontMetricsF M = Metrics72(Layer);
  // A is the unit the layer's outline room and margins scale with.
  const double A = 0.4 * M.horizontalAdvance("a");
  const double W = Layer.LineWidth("Text");
  EXPECT_GT(W, M.horizontalAdvance("Text"));  // room for the outline on both sides
  ASSERT_FALSE(Layer.Bmp().isNull());
  EXPECT_EQ(Layer.Bmp().width(), std::lround(W));
  // Height is the line height plus one edge gap; if "a" were 40 pixels wide, A would be 16 and the
  // gap 6.4.
  EXPECT_NEAR(Layer.Bmp().height(), M.height() + 0.4 * A, 0.5);
  EXPECT_NEAR(Layer.EdgeHeight(), 0.4 * A, 1e-3);
  EXPECT_NEAR(Layer.Ratio(), double(Layer.Bmp().width()) / Layer.Bmp().height(), 1e-5);
  const Ink Drawn = InkIn(Layer.Bmp(), 0, Layer.Bmp().height());
  // Ink starts below the top edge gap and after column 0, so the picture keeps a margin on both of
  // those sides.
  EXPECT_GE(Drawn.Top, int(Layer.EdgeHeight()));
  EXPECT_GT(Drawn.Left, 0);
}

TEST(TextLayerPicture, LinesAlignWithinTheBlock) {
  for (TStringAlign Align : {saLeft, saCenter, saRight}) {
    SCOPED_TRACE(int(Align));
    TKtTextLayer Layer;
    TTextInfo Info = LinesInfo({"H", "HHHH", "HH"});
    Info.FontAlign = Align;
    Layer.UpdateTextInfo(Info);
    const QImage& Bmp = Layer.Bmp();
    ASSERT_FALSE(Bmp.isNull());
    const int L = Layer.LogicalFontHeight();
    const double E = Layer.EdgeHeight();
    Ink Lines[3];
    for (int I = 0; I < 3; ++I) {
      const int Top = int(I * L + (I + 1) * E);
      Lines[I] = InkIn(Bmp, Top + L / 4, Top + L * 3 / 4);
      ASSERT_GE(Lines[I].Left, 0);
    }
    for (int I = 0; I < 3; I += 2) {
      if (Align == saLeft) {
        EXPECT_NEAR(Lines[I].Left, Lines[1].Left, 1);
      }
      if (Align == saRight) {
        EXPECT_NEAR(Lines[I].Right, Lines[1].Right, 1);
      }
      if (Align == saCenter) {
        // Comparing Left + Right compares twice the midpoints, hence a tolerance of 2.
        EXPECT_NEAR(Lines[I].Left + Lines[I].Right, Lines[1].Left + Lines[1].Right, 2);
      }
    }
    // The widest line's box spans the picture.
    EXPECT_EQ(Bmp.width(), std::lround(Layer.LineWidth("HHHH")));
  }
}

TEST(TextLayerPicture, PenWidthFollowsTheThickness) {
  for (float Thickness : {0.f, 40.f, 100.f}) {
    TKtTextLayer Layer;
    TTextInfo Info = LinesInfo({"Text"});
    Info.EdgeEnable = true;
    Info.EdgeThickness = Thickness;
    Layer.UpdateTextInfo(Info);
    const double A = 0.4 * Metrics72(Layer).horizontalAdvance("a");
    // Thickness is a percentage of A: 0 gives no pen, 100 gives exactly A.
    EXPECT_NEAR(Layer.PenWidth(), A * Thickness / 100, 1e-6) << Thickness;
  }
}

TEST(TextLayerPicture, OutlineIsDrawnInTheEdgeColour) {
  TKtTextLayer Layer;
  TTextInfo Info = LinesInfo({"O"});
  Info.EdgeEnable = true;
  Info.EdgeThickness = 100;
  Info.EdgeColor = 0xFFFF0000;
  Info.FontColor = 0xFF0000FF;
  Layer.UpdateTextInfo(Info);
  const QImage Bmp = Layer.Bmp().convertToFormat(QImage::Format_ARGB32);
  // Only exact colour matches count, so blended pixels on the glyph borders are ignored and each
  // count measures solid outline or solid fill.
  int Red = 0, Blue = 0;
  for (int Y = 0; Y < Bmp.height(); ++Y)
    for (int X = 0; X < Bmp.width(); ++X) {
      const QRgb P = Bmp.pixel(X, Y);
      if (P == 0xFFFF0000u) ++Red;
      if (P == 0xFF0000FFu) ++Blue;
    }
  EXPECT_GT(Red, 100);
  EXPECT_GT(Blue, 100);
}

TEST(TextLayerPicture, WorkingSizeLimitKeepsHalfTheLayerHeight) {
  const QStringList Long = {"A rather long watermark line of text"};
  TKtTextLayer Layer;
  Layer.UpdateTextInfo(LinesInfo(Long));
  TKtTextLayer Unlimited;
  // A 6000 x 6000 working size lifts the limit, giving the picture's natural size for comparison.
  Unlimited.SetThumbSize(6000, 6000);
  Unlimited.UpdateTextInfo(LinesInfo(Long));
  const QSize Natural = Unlimited.Bmp().size();
  ASSERT_GT(Natural.width(), 1000);
  // The editor's 1000 x 1000 limit: width 1000, proportions kept (sides truncated).
  EXPECT_EQ(Layer.Bmp().width(), 1000);
  // The reduced height is truncated, not rounded.
  EXPECT_EQ(Layer.Bmp().height(), int(Natural.height() * (1000.0 / Natural.width())));

  // A tall layer: the reduced picture would be less than half its height.
  TKtTextLayer Tall;
  Tall.SetAspectRatio(false);
  Tall.SetHeight(400);
  Tall.UpdateTextInfo(LinesInfo(Long));
  // A layer 400 high keeps at least 200 picture rows, half its height.
  EXPECT_EQ(Tall.Bmp().height(), 200);
  // The width follows the ratio the layer had before the rebuild (1 for a new layer).
  EXPECT_EQ(Tall.Bmp().width(), 200);

  // Pictures below the limit in both directions stay as drawn.
  TKtTextLayer Small;
  Small.UpdateTextInfo(LinesInfo({"Hi"}));
  // "Hi" stays below the limit, so its width is the plain rounded line width.
  EXPECT_EQ(Small.Bmp().width(), std::lround(Small.LineWidth("Hi")));
}

TEST(TextLayerPicture, EmptyListsKeepOrDropThePicture) {
  TKtTextLayer Layer;
  Layer.UpdateTextInfo(LinesInfo({"Text"}));
  const QImage Before = Layer.Bmp();
  Layer.UpdateTextInfo(LinesInfo({}));
  // UpdateTextInfo ignores an empty list and keeps the old picture, while SetText with an empty
  // list clears it.
  EXPECT_EQ(Layer.Bmp(), Before);
  Layer.SetText({});
  EXPECT_TRUE(Layer.Bmp().isNull());
}

TEST(TextLayerPicture, StampingShowsTheLinesOfTheImageBeingStamped) {
  TKtTextLayer Layer;
  TTextInfo Info = LinesInfo({"{Counter}"});
  Info.IsPre = false;
  Info.WarterMarkList = {{"1"}, {"22"}, {"333"}};
  // Count is a zero-based index into WarterMarkList, so 2 selects "333" while IsPre is false.
  Info.Count = 2;
  Layer.UpdateTextInfo(Info);
  EXPECT_EQ(Layer.Text(), QStringList{"333"});
  Info.IsPre = true;
  Layer.UpdateTextInfo(Info);
  EXPECT_EQ(Layer.Text(), QStringList{"{Counter}"});
}

// Only blur and colour vary between tests; angle, distance and opacity are fixed.
TShadowInfo ShadowOf(float Blur, TColor Colour) {
  TShadowInfo Shadow;
  Shadow.Angle = 45;
  Shadow.Distance = 5;
  Shadow.Opacity = 85;
  Shadow.Blur = Blur;
  Shadow.Color = Colour;
  return Shadow;
}

// Pixels with alpha strictly between 10 and 245 are the soft fringe that blurring widens.
int PartialAlphaPixels(const QImage& Image) {
  int Count = 0;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X) {
      const int A = qAlpha(Image.pixel(X, Y));
      Count += A > 10 && A < 245;
    }
  return Count;
}

TEST(TextLayerShadow, BuiltTwoHundredWideInTheOpaqueShadowColour) {
  TKtTextLayer Layer;
  Layer.UpdateTextInfo(LinesInfo({"Shadow"}));
  EXPECT_TRUE(Layer.ShadowBmp().isNull());           // off until enabled
  const TShadowInfo Hard = ShadowOf(0, 0x000000FF);  // red as 0x00BBGGRR
  Layer.UpdateShadowInfo(&Hard);
  const QImage Shadow = Layer.ShadowBmp();
  ASSERT_EQ(Shadow.width(), 200);
  const QSizeF Block = Layer.MeasureText();
  // The block is scaled to 200 wide, e.g. a 400 x 100 block gives a shadow 50 high.
  EXPECT_EQ(Shadow.height(), std::lround(Block.height() / (Block.width() / 200)));
  int Solid = 0;
  for (int Y = 0; Y < Shadow.height(); ++Y)
    for (int X = 0; X < Shadow.width(); ++X) {
      const QRgb P = Shadow.pixel(X, Y);
      EXPECT_EQ(P & 0x00FFFFFFu, 0x00FF0000u);  // even transparent pixels carry red
      Solid += qAlpha(P) == 255;
    }
  EXPECT_GT(Solid, 50);
  // The offset is recomputed from the picture's ratio and the layer size.
  EXPECT_GT(Layer.ShadowX(), 0);

  const TShadowInfo Soft = ShadowOf(4, 0x000000FF);
  Layer.UpdateShadowInfo(&Soft);
  EXPECT_GT(PartialAlphaPixels(Layer.ShadowBmp()), 2 * PartialAlphaPixels(Shadow));
  // Blurred, the 200-pixel block gets room for three radii around it, and the fade ends before
  // the picture's border: nothing is cut.
  const QImage Blurred = Layer.ShadowBmp();
  // Blur 4 gives margins of three radii, 3 x 4 = 12, on every side.
  EXPECT_EQ(Layer.ShadowMargins(), QMargins(12, 12, 12, 12));
  EXPECT_EQ(Blurred.size(), Shadow.size() + QSize(24, 24));
  for (int Y = 0; Y < Blurred.height(); ++Y)
    for (int X = 0; X < Blurred.width(); ++X)
      if (X == 0 || Y == 0 || X == Blurred.width() - 1 || Y == Blurred.height() - 1) {
        ASSERT_EQ(qAlpha(Blurred.pixel(X, Y)), 0) << X << "," << Y;
      }
  Layer.SetShadowBlur(0);
  // With blur back at 0 the rebuilt shadow equals the unblurred one and the margins vanish.
  EXPECT_EQ(Layer.ShadowBmp(), Shadow);  // rebuilt on a blur change
  EXPECT_EQ(Layer.ShadowMargins(), QMargins());
}

TEST(TextShadowProc, BlursOnlyTheAlpha) {
  QImage Bmp(21, 21, QImage::Format_ARGB32);
  Bmp.fill(0x00000000);
  for (int Y = 8; Y < 13; ++Y)
    for (int X = 8; X < 13; ++X)
      Bmp.setPixel(X, Y, 0xFF0000FF);
  QImage Same = Bmp;
  // Radius 0 only sets the colour of fully transparent pixels and leaves every alpha as it was.
  TKtTextShadowPRoc::Shared().ShadowPRoc(Same, 0, 0xFFFF0000);
  EXPECT_EQ(qAlpha(Same.pixel(7, 10)), 0);
  EXPECT_EQ(Same.pixel(7, 10), 0x00FF0000u);  // colour filled in, alpha untouched
  EXPECT_EQ(Same.pixel(10, 10), 0xFF0000FFu);

  TKtTextShadowPRoc::Shared().ShadowPRoc(Bmp, 2, 0xFFFF0000);
  // Pixel (6, 10) lies two columns left of the square, which starts at X = 8, within the radius of
  // 2.
  EXPECT_GT(qAlpha(Bmp.pixel(6, 10)), 0);
  EXPECT_EQ(Bmp.pixel(6, 10) & 0x00FFFFFFu, 0x00FF0000u);  // spreads in the shadow colour
  // The 5 x 5 square is too small to keep full alpha at its centre once blurred.
  EXPECT_LT(qAlpha(Bmp.pixel(10, 10)), 255);
  EXPECT_EQ(Bmp.pixel(10, 10) & 0x00FFFFFFu, 0x000000FFu);  // own colour kept
  // The corner is beyond the blur radius, so it stays fully transparent.
  EXPECT_EQ(qAlpha(Bmp.pixel(0, 0)), 0);
}

}  // namespace
}  // namespace lumora
