/*
 * Checks how TKtWatermarkStamper places and draws watermarks on generated pictures.
 * CreateWatermarkLayers builds the image and text layers from a TWatermarkInfo once, and
 * StampWatermarks then draws them into each image, inside the picture area that the blank scale
 * leaves. After each stamp, the tests read back each layer's geometry, font and visibility.
 * Stamped images are compared pixel by pixel with untouched copies through Changed and the
 * darkness helpers. Together these pin down fitting, alignment, margins, tiling, opacity, shadow
 * colour and blur, layer order, per-image text lines, a missing picture and indexed input. A
 * fixture gives each test its own temporary folder and stamper.
 */
#include "engine/watermark_stamp.h"

#include "watermark/fonts.h"
#include "watermark/image_layer.h"
#include "watermark/text_layer.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace lumora {
namespace {

// RGB32 is opaque, so pixels read back as 0xFFrrggbb and compare directly with the QRgb constants
// used in the tests.
QImage Solid(int W, int H, QRgb Colour) {
  QImage Image(W, H, QImage::Format_RGB32);
  Image.fill(QColor::fromRgba(Colour));
  return Image;
}

std::shared_ptr<TTextWatermarkInfo> TextMark(const QStringList& Lines, TAlignInfo Align,
                                             float Scale = 50) {
  // Black Arial with no edge, at opacity 100, so every glyph pixel differs clearly from a white
  // background.
  auto Info = std::make_shared<TTextWatermarkInfo>();
  Info->TextInfo.Text = Lines;
  Info->TextInfo.FontName = "Arial";
  Info->TextInfo.FontColor = 0xFF000000;
  Info->TextInfo.EdgeEnable = false;
  Info->TextInfo.IsPre = true;
  Info->Align = Align;
  Info->Scale = Scale;
  Info->Opacity = 100;
  return Info;
}

std::shared_ptr<TImageWatermarkInfo> ImageMark(const QString& Path, TAlignInfo Align,
                                               float Scale = 50) {
  auto Info = std::make_shared<TImageWatermarkInfo>();
  Info->ImageFileName = Path;
  Info->Align = Align;
  Info->Scale = Scale;
  Info->Opacity = 100;
  return Info;
}

// The bounding box of pixels that differ from the untouched background.
QRect Changed(const QImage& Stamped, const QImage& Original) {
  // Both copies go through RGB32, so a stamp that changed the image's format still compares by
  // colour alone; the box stays empty when no pixel changed.
  const QImage A = Stamped.convertToFormat(QImage::Format_RGB32);
  const QImage B = Original.convertToFormat(QImage::Format_RGB32);
  QRect Box;
  for (int Y = 0; Y < A.height(); ++Y)
    for (int X = 0; X < A.width(); ++X)
      if (A.pixel(X, Y) != B.pixel(X, Y)) Box |= QRect(X, Y, 1, 1);
  return Box;
}

class WatermarkStamp : public ::testing::Test {
 protected:
  // ASSERT in SetUp ends the test when the temporary folder could not be made, before any picture
  // is saved into it.
  void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
  QString Picture(int W, int H, QRgb Colour) {
    // The file name comes from the size alone, so a second picture of the same size in one test
    // overwrites the first.
    const QString Path = Dir.filePath(QStringLiteral("mark%1x%2.png").arg(W).arg(H));
    QImage Image(W, H, QImage::Format_ARGB32);
    Image.fill(QColor::fromRgba(Colour));
    EXPECT_TRUE(Image.save(Path));
    return Path;
  }
  QTemporaryDir Dir;
  TKtWatermarkStamper Stamper;
};

TEST_F(WatermarkStamp, BottomRightWithNegativeOffsetsOnA1200x800Image) {
  TWatermarkInfo Info;
  Info.IwmInfo = ImageMark(Picture(400, 100, 0xFFFF0000), {amButtomRight, -5, -5});
  ASSERT_TRUE(Stamper.CreateWatermarkLayers(&Info));
  const QImage Original = Solid(1200, 800, 0xFFFFFFFF);
  QImage Image = Original;
  // A blank scale of {0, 0} leaves no margins, so the picture area is the whole 1200 × 800 image.
  Stamper.StampWatermarks(&Info, Image, {0, 0});
  const TKtImageLayer* Layer = Stamper.ImageLayer();
  // Ratio 4 exceeds 1.5: width-constrained, 600 x 150 at (1200 - 600 - 60, 800 - 150 - 40).
  EXPECT_FLOAT_EQ(Layer->RectWidth(), 600);
  EXPECT_FLOAT_EQ(Layer->RectHeight(), 150);
  EXPECT_FLOAT_EQ(Layer->X(), 540);
  EXPECT_FLOAT_EQ(Layer->Y(), 610);
  EXPECT_EQ(Changed(Image, Original), QRect(540, 610, 600, 150));
  // A point inside the rectangle shows the picture's own red, drawn fully opaque.
  EXPECT_EQ(Image.pixel(800, 700), 0xFFFF0000u);
  EXPECT_FALSE(Layer->Visible());  // hidden between images
}

TEST_F(WatermarkStamp, TextIsFittedAndAlignedTheSameWay) {
  TWatermarkInfo Info;
  Info.TwmInfo = TextMark({"Watermark"}, {amButtomRight, -5, -5});
  Stamper.CreateWatermarkLayers(&Info);
  const QImage Original = Solid(1200, 800, 0xFFFFFFFF);
  QImage Image = Original;
  Stamper.StampWatermarks(&Info, Image, {0, 0});
  const TKtTextLayer* Layer = Stamper.TextLayer();
  // Asserting the wide ratio first makes sure the width-constrained branch, and so the 600 width,
  // applies here too.
  ASSERT_GT(Layer->Ratio(), 1.5f);
  EXPECT_NEAR(Layer->RectWidth(), 600, 1e-3);
  EXPECT_NEAR(Layer->X(), 540, 1e-3);
  // The bottom edge sits at 800 − 40, the same 5 % offset as the picture; the height itself
  // depends on the font.
  EXPECT_NEAR(Layer->Y() + Layer->RectHeight(), 760, 1e-3);
  // Re-rendered at the fitted size, within the 24..256 point range.
  EXPECT_GE(Layer->Font().pointSize(), 24);
  const QRect Ink = Changed(Image, Original);
  ASSERT_FALSE(Ink.isEmpty());
  EXPECT_TRUE(QRectF(540, Layer->Y(), 600, Layer->RectHeight()).contains(QRectF(Ink)));
  EXPECT_GT(Ink.width(), 450);  // the glyphs span most of the layer
}

TEST_F(WatermarkStamp, NothingIsDrawnInTheBlankMargins) {
  struct Case {
    const char* Name;
    TWrapMode Mode;
    TAlignInfo Align;
  };
  const Case Cases[] = {
      {"right aligned, pushed into the margin", wmManual, {amCenterRight, 10, 0}},
      {"tiles", wmTile, {amTopLeft, 0, 0}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TKtWatermarkStamper Run;
    TWatermarkInfo Info;
    Info.IwmInfo = ImageMark(Picture(100, 50, 0xFF0000FF), C.Align, 30);
    Info.IwmInfo->Mode = C.Mode;
    Info.IwmInfo->Gap = 50;
    // The rotated tiles cross the area's edges, so the clipping at both margins gets tested.
    Info.IwmInfo->rotate = C.Mode == wmTile ? 30 : 0;
    Run.CreateWatermarkLayers(&Info);
    const QImage Original = Solid(1200, 800, 0xFFFFFFFF);
    QImage Image = Original;
    Run.StampWatermarks(&Info, Image, {0.2f, 0});
    const QRect Ink = Changed(Image, Original);
    ASSERT_FALSE(Ink.isEmpty());
    EXPECT_GE(Ink.left(), 120);
    EXPECT_LE(Ink.right(), 1079);
    if (C.Mode == wmManual) {
      EXPECT_EQ(Ink.right(), 1079);  // clipped at the inner edge of the right margin
    } else {
      EXPECT_EQ(Ink.left(), 120);  // the pattern covers the whole picture area
      EXPECT_EQ(Ink.right(), 1079);
      // A tiled layer cannot be selected.
      EXPECT_FALSE(Run.ImageLayer()->Selectable());
    }
  }
}

TEST_F(WatermarkStamp, TileGridStartsAtTheImageCorner) {
  TWatermarkInfo Info;
  Info.IwmInfo = ImageMark(Picture(100, 50, 0xFF0000FF), {amTopLeft, 0, 0}, 30);
  Info.IwmInfo->Mode = wmTile;
  // The picture area is 960 wide, and scale 30 gives 288; the 2:1 picture makes that 144 high, and
  // with gap 100 each cell is twice the tile.
  Info.IwmInfo->Gap = 100;  // 288 x 144 tiles in 576 x 288 cells
  Stamper.CreateWatermarkLayers(&Info);
  QImage Image = Solid(1200, 800, 0xFFFFFFFF);
  Stamper.StampWatermarks(&Info, Image, {0.2f, 0});
  // Cells start at the image's corner: the first tile covers x 0..287 and is cut to 120..287 by
  // the margin. The gap fills 288..575, and the next tile starts at 576, which accounts for each
  // probe below.
  EXPECT_FLOAT_EQ(Stamper.ImageLayer()->UnitWidth(), 288);
  struct Probe {
    int X, Y;
    QRgb Want;
  };
  for (const Probe& P :
       {Probe{100, 50, 0xFFFFFFFF},  // margin
        Probe{200, 50, 0xFF0000FF},  // first tile, cut by the margin
        Probe{300, 50, 0xFFFFFFFF},  // its gap
        Probe{600, 300, 0xFF0000FF}, Probe{200, 200, 0xFFFFFFFF}, Probe{1000, 50, 0xFFFFFFFF}})
    EXPECT_EQ(Image.pixel(P.X, P.Y), P.Want) << P.X << "," << P.Y;
}

TEST_F(WatermarkStamp, OpacityZeroChangesNoPixel) {
  TWatermarkInfo Info;
  Info.IwmInfo = ImageMark(Picture(100, 100, 0xFF00FF00), {amCenter, 0, 0});
  Info.IwmInfo->Opacity = 0;
  Info.TwmInfo = TextMark({"Invisible"}, {amCenter, 0, 0});
  Info.TwmInfo->Opacity = 0;
  // A 50-thick edge at opacity 0 shows that the outline is scaled by the layer opacity as well.
  Info.TwmInfo->TextInfo.EdgeEnable = true;
  Info.TwmInfo->TextInfo.EdgeThickness = 50;
  Stamper.CreateWatermarkLayers(&Info);
  const QImage Original = Solid(600, 400, 0xFF808080);
  QImage Image = Original;
  Stamper.StampWatermarks(&Info, Image, {0, 0});
  EXPECT_EQ(Image, Original);
}

TEST_F(WatermarkStamp, ShadowColourIsReadAsBgrAndDrawnOpaque) {
  TWatermarkInfo Info;
  Info.TwmInfo = TextMark({"Shadow"}, {amCenter, 0, 0}, 60);
  Info.TwmInfo->TextInfo.FontColor = 0xFFFFFFFF;  // white on white: only the shadow shows
  auto Shadow = std::make_shared<TShadowInfo>();
  Shadow->Angle = 45;
  Shadow->Distance = 10;
  Shadow->Opacity = 100;
  Shadow->Blur = 0;
  // The low byte is read as red, so this value comes out red.
  Shadow->Color = 0x000000FF;  // red
  Info.TwmInfo->Shadow = Shadow;
  Stamper.CreateWatermarkLayers(&Info);
  QImage Image = Solid(800, 400, 0xFFFFFFFF);
  Stamper.StampWatermarks(&Info, Image, {0, 0});
  int Red = 0, Other = 0;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X) {
      const QRgb P = Image.pixel(X, Y);
      if (P == 0xFFFF0000u) ++Red;
      if (qRed(P) < 200) ++Other;  // anything not on the white-to-red line
    }
  // More than 500 pixels of exactly 0xFFFF0000 show the shadow is drawn in full red at opacity
  // 100, not blended toward white.
  EXPECT_GT(Red, 500);
  EXPECT_EQ(Other, 0);
}

// Only the shadow of a text, stamped black at opacity 100 and distance 0 under a transparent text
// on white: every pixel's darkness (255 - red) is the shadow's alpha there. Block is the text
// block's rectangle in the image (unrotated).
struct ShadowOnly {
  QImage Image;
  QRectF Block;
};

ShadowOnly StampShadowOnly(float Blur, float Rotate = 0, TWrapMode Mode = wmManual) {
  TWatermarkInfo Info;
  // Twelve spaces leave a gap much wider than six blur radii of the 200-pixel shadow.
  Info.TwmInfo = TextMark({"W            W"}, {amCenter, 0, 0}, Mode == wmTile ? 30 : 60);
  // A fully transparent text colour leaves only the shadow visible.
  Info.TwmInfo->TextInfo.FontColor = 0x00000000;
  Info.TwmInfo->Rotate = Rotate;
  Info.TwmInfo->Mode = Mode;
  Info.TwmInfo->Gap = 20;  // tiles: a cut at a cell's border shows against the next tile
  auto Shadow = std::make_shared<TShadowInfo>();
  Shadow->Angle = 0;
  Shadow->Distance = 0;
  Shadow->Opacity = 100;
  Shadow->Blur = Blur;
  Shadow->Color = 0x00000000;
  Info.TwmInfo->Shadow = Shadow;
  TKtWatermarkStamper Run;
  Run.CreateWatermarkLayers(&Info);
  ShadowOnly Out{Solid(900, 500, 0xFFFFFFFF), {}};
  Run.StampWatermarks(&Info, Out.Image, {0, 0});
  const TKtTextLayer* Layer = Run.TextLayer();
  // The text layer's unrotated rectangle, in image coordinates.
  Out.Block = QRectF(Layer->X(), Layer->Y(), Layer->RectWidth(), Layer->RectHeight());
  return Out;
}

// The shadow is black on white, so all three channels move together and red alone measures its
// alpha.
int Darkness(const QImage& Image, int X, int Y) {
  return 255 - qRed(Image.pixel(X, Y));
}

// The largest change of darkness between two neighbouring pixels, across and down.
int LargestStep(const QImage& Image) {
  int Step = 0;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X) {
      if (X > 0) Step = std::max(Step, std::abs(Darkness(Image, X, Y) - Darkness(Image, X - 1, Y)));
      if (Y > 0) Step = std::max(Step, std::abs(Darkness(Image, X, Y) - Darkness(Image, X, Y - 1)));
    }
  return Step;
}

TEST(WatermarkShadow, StrongBlurFadesWithoutShowingTheBlock) {
  struct Case {
    const char* Name;
    float Rotate;
    TWrapMode Mode;
  };
  // The 330-degree case turns the tiles the other way from the 30-degree placed case.
  for (const Case& C : {Case{"placed", 0, wmManual}, Case{"turned", 30, wmManual},
                        Case{"tiled", 0, wmTile}, Case{"tiled turned", 330, wmTile}}) {
    const QImage Image = StampShadowOnly(10, C.Rotate, C.Mode).Image;
    int Darkest = 0;
    for (int Y = 0; Y < Image.height(); ++Y)
      for (int X = 0; X < Image.width(); ++X)
        Darkest = std::max(Darkest, Darkness(Image, X, Y));
    // 60 is a floor that a faint or missing shadow would not reach.
    EXPECT_GT(Darkest, 60) << C.Name;  // the shadow is there
    // A 10-pixel blur of the 200-pixel shadow, stretched to the layer, changes by a few levels per
    // pixel; a cut at the block's or a tile cell's border jumps by ten or more.
    EXPECT_LE(LargestStep(Image), 6) << C.Name;
  }
}

TEST(WatermarkShadow, BlurSpreadsTheShadowInPlaceAndLeavesFarPixelsAlone) {
  const ShadowOnly Hard = StampShadowOnly(0);
  const ShadowOnly Soft = StampShadowOnly(10);
  // Blur must not move or resize the block itself, or the comparisons below would mix two
  // placements.
  ASSERT_EQ(Hard.Block, Soft.Block);
  const QRectF Block = Hard.Block;
  const double Scale = Block.width() / 200;  // image pixels per shadow pixel
  // Above 2, the margins of 2 × Scale used below span several image pixels.
  ASSERT_GT(Scale, 2);

  struct Ink {
    QRect Box;
    double Sum = 0, X = 0, Y = 0;
  };
  // Collects the box of every darkened pixel, its total darkness, and the darkness-weighted
  // centre, using pixel centres at +0.5.
  auto Measure = [](const QImage& Image) {
    Ink I;
    for (int Y = 0; Y < Image.height(); ++Y)
      for (int X = 0; X < Image.width(); ++X)
        if (const int D = Darkness(Image, X, Y); D > 0) {
          I.Box |= QRect(X, Y, 1, 1);
          I.Sum += D;
          I.X += D * (X + 0.5);
          I.Y += D * (Y + 0.5);
        }
    I.X /= I.Sum;
    I.Y /= I.Sum;
    return I;
  };
  const Ink Crisp = Measure(Hard.Image);
  const Ink Blurred = Measure(Soft.Image);

  // Blur 0: a hard-edged shadow inside the block.
  EXPECT_TRUE(Block.adjusted(-1, -1, 1, 1).contains(QRectF(Crisp.Box)));
  // A step above 60 between neighbours is the hard edge that blur 0 leaves.
  EXPECT_GT(LargestStep(Hard.Image), 60);

  // Blur 10: the shadow reaches beyond the block but not past three radii of it, and keeps its
  // centre and its weight: nothing is cut or shifted.
  EXPECT_LT(Blurred.Box.left(), Block.left() - 2 * Scale);
  EXPECT_LT(Blurred.Box.top(), Block.top() - 2 * Scale);
  EXPECT_GT(Blurred.Box.right(), Block.right() + 2 * Scale);
  EXPECT_GT(Blurred.Box.bottom(), Block.bottom() + 2 * Scale);
  // 31 shadow pixels is three radii of 10 with one to spare, scaled by Scale into image pixels.
  EXPECT_TRUE(Block.adjusted(-31 * Scale, -31 * Scale, 31 * Scale, 31 * Scale)
                  .contains(QRectF(Blurred.Box)));
  EXPECT_NEAR(Blurred.X, Crisp.X, 0.5);
  EXPECT_NEAR(Blurred.Y, Crisp.Y, 0.5);
  // The blur keeps the weight to within 6 %.
  EXPECT_NEAR(Blurred.Sum / Crisp.Sum, 1, 0.06);  // the faintest tail rounds to 0

  // The middle of the gap between the two letters lies far from both: untouched all the way
  // down the block and beyond.
  const int Middle = int(Block.center().x());
  for (int Y = 0; Y < Soft.Image.height(); ++Y)
    ASSERT_EQ(Darkness(Soft.Image, Middle, Y), 0) << "y " << Y;
}

TEST_F(WatermarkStamp, ImageWatermarkIsDrawnUnderTheText) {
  TWatermarkInfo Info;
  Info.TwmInfo = TextMark({"TOP"}, {amCenter, 0, 0}, 40);
  Info.IwmInfo = ImageMark(Picture(100, 100, 0xFFFF0000), {amCenter, 0, 0}, 100);
  Stamper.CreateWatermarkLayers(&Info);
  // The image layer comes first and the text second; -1 means no layer is current.
  EXPECT_EQ(Stamper.ImageLayerIndex(), 0);
  EXPECT_EQ(Stamper.TextLayerIndex(), 1);
  EXPECT_EQ(Stamper.LayerManager().CurrentLayer(), -1);
  QImage Image = Solid(400, 400, 0xFFFFFFFF);
  Stamper.StampWatermarks(&Info, Image, {0, 0});
  int Black = 0;
  for (int Y = 0; Y < 400; ++Y)
    for (int X = 0; X < 400; ++X)
      Black += Image.pixel(X, Y) == 0xFF000000u;
  // Black pixels only appear if the text is drawn over the red picture, which at scale 100 fills
  // the square image.
  EXPECT_GT(Black, 200);
  EXPECT_EQ(Image.pixel(2, 2), 0xFFFF0000u);  // the red picture fills the square image
}

TEST_F(WatermarkStamp, EachImageShowsItsOwnExpandedLines) {
  TWatermarkInfo Info;
  Info.TwmInfo = TextMark({"{Counter}"}, {amTopLeft, 0, 0});
  Info.TwmInfo->TextInfo.IsPre = false;
  Info.TwmInfo->TextInfo.WarterMarkList = {{"1"}, {"22"}, {"333"}};
  Stamper.CreateWatermarkLayers(&Info);
  QList<QImage> Stamped;
  for (int I = 0; I < 3; ++I) {
    Info.TwmInfo->TextInfo.Count = I;
    QImage Image = Solid(300, 100, 0xFFFFFFFF);
    Stamper.StampWatermarks(&Info, Image, {0, 0});
    EXPECT_EQ(Stamper.TextLayer()->Text(), Info.TwmInfo->TextInfo.WarterMarkList[I]);
    EXPECT_FALSE(Stamper.TextLayer()->Visible());
    Stamped << Image;
  }
  EXPECT_NE(Stamped[0], Stamped[1]);
  EXPECT_NE(Stamped[1], Stamped[2]);
  // After RemoveWatermarkLayers, the text index is back to -1 and the layer manager holds no
  // layers.
  Stamper.RemoveWatermarkLayers();
  EXPECT_EQ(Stamper.TextLayerIndex(), -1);
  EXPECT_EQ(Stamper.LayerManager().Count(), 0);
}

TEST_F(WatermarkStamp, MissingPictureDrawsNothingAndTheRunGoesOn) {
  TWatermarkInfo Info;
  Info.IwmInfo = ImageMark(Dir.filePath("gone.png"), {amCenter, 0, 0});
  Info.TwmInfo = TextMark({"Still here"}, {amCenter, 0, 0});
  // CreateWatermarkLayers reports the missing picture as a failure, but the text layer is still
  // built.
  EXPECT_FALSE(Stamper.CreateWatermarkLayers(&Info));
  const QImage Original = Solid(400, 200, 0xFFFFFFFF);
  QImage Image = Original;
  Stamper.StampWatermarks(&Info, Image, {0, 0});
  EXPECT_FALSE(Changed(Image, Original).isEmpty());  // the text is still stamped
}

TEST_F(WatermarkStamp, IndexedImagesBecomePaintable) {
  TWatermarkInfo Info;
  Info.IwmInfo = ImageMark(Picture(10, 10, 0xFF00FF00), {amCenter, 0, 0});
  Stamper.CreateWatermarkLayers(&Info);
  QImage Image = Solid(100, 100, 0xFFFFFFFF).convertToFormat(QImage::Format_Indexed8);
  Stamper.StampWatermarks(&Info, Image, {0, 0});
  // The indexed image is converted in place to RGB32, so it can be painted on.
  EXPECT_EQ(Image.format(), QImage::Format_RGB32);
  EXPECT_EQ(Image.pixel(50, 50), 0xFF00FF00u);
}

TEST(WatermarkFontStyle, FallbackForTheInstalledFamily) {
  // Liberation Sans offers all four faces: the toggles decide.
  EXPECT_EQ(BuildFontStyle("Arial", false, false, false, false), 0);
  EXPECT_EQ(BuildFontStyle("Arial", true, true, false, true), kFontBold | kFontItalic | 8);
  // An empty family name still keeps the bold toggle.
  EXPECT_EQ(BuildFontStyle("", true, false, false, false), kFontBold);
}

// Stamps a few realistic pictures for a person to look at; the checks only guard that the text
// landed inside the picture area.
TEST_F(WatermarkStamp, SamplesForReview) {
  // Written under gtest's TempDir, and not removed by the test, so the samples can be opened
  // afterwards.
  const QString Out =
      QDir(QString::fromStdString(::testing::TempDir())).filePath("lumora_watermark_samples");
  QDir().mkpath(Out);
  QImage Background(1200, 800, QImage::Format_RGB32);
  {
    QPainter P(&Background);
    QLinearGradient G(0, 0, 1200, 800);
    G.setColorAt(0, QColor(30, 90, 160));
    G.setColorAt(1, QColor(230, 190, 120));
    P.fillRect(Background.rect(), G);
  }
  struct Sample {
    const char* File;
    float Rotate;
    TWrapMode Mode;
    TBlankScale Blank;
    float Blur;
  };
  for (const Sample& S : {Sample{"outline_shadow.png", 0, wmManual, {0, 0}, 4},
                          Sample{"outline_soft_shadow.png", 0, wmManual, {0, 0}, 10},
                          Sample{"rotated.png", 30, wmManual, {0.1f, 0}, 4},
                          Sample{"rotated_soft_shadow.png", 30, wmManual, {0.1f, 0}, 10},
                          Sample{"tiled.png", 330, wmTile, {0, 0.1f}, 4}}) {
    auto Shadow = std::make_shared<TShadowInfo>();
    Shadow->Angle = 45;
    Shadow->Distance = 5;
    Shadow->Opacity = 85;
    Shadow->Blur = S.Blur;
    Shadow->Color = 0x00000000;
    TKtWatermarkStamper Run;
    TWatermarkInfo Info;
    // Unrotated samples sit bottom-right with -3 offsets; rotated ones are centred. Tiles use
    // scale 20 and the others 50.
    Info.TwmInfo = TextMark(
        {"Lumora", "sample watermark"},
        {S.Rotate == 0 ? amButtomRight : amCenter, S.Rotate == 0 ? -3 : 0, S.Rotate == 0 ? -3 : 0},
        S.Mode == wmTile ? 20 : 50);
    Info.TwmInfo->TextInfo.FontColor = 0xFFFFFFFF;
    Info.TwmInfo->TextInfo.FontAlign = saCenter;
    Info.TwmInfo->TextInfo.FontStyle = kFontBold;
    Info.TwmInfo->TextInfo.EdgeEnable = true;
    Info.TwmInfo->TextInfo.EdgeThickness = 20;
    Info.TwmInfo->TextInfo.EdgeColor = 0xFF203040;
    Info.TwmInfo->Shadow = Shadow;
    // Tiles are drawn at opacity 40 so the background stays readable under the repeated text.
    Info.TwmInfo->Opacity = S.Mode == wmTile ? 40 : 85;
    Info.TwmInfo->Rotate = S.Rotate;
    Info.TwmInfo->Mode = S.Mode;
    Info.TwmInfo->Gap = 40;
    Run.CreateWatermarkLayers(&Info);
    QImage Image = Background;
    Run.StampWatermarks(&Info, Image, S.Blank);
    // PictureArea gives the area left by the blank scale for this image size; every changed pixel,
    // shadow and outline included, must lie inside it.
    const QRectF Area = TKtWatermarkStamper::PictureArea(Image.size(), S.Blank);
    const QRect Ink = Changed(Image, Background);
    EXPECT_TRUE(Area.contains(QRectF(Ink))) << S.File;
    EXPECT_TRUE(Image.save(QDir(Out).filePath(S.File))) << S.File;
  }
}

}  // namespace
}  // namespace lumora
