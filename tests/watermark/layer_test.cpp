/*
 * Tests the geometry and drawing of the base layer through PictureLayer, whose picture, shadow
 * picture and rectangle are set directly. The geometry cases drive alignment against a background,
 * scaling, handle drags, moves, hit tests, shadow offsets and tile cells, then read back position,
 * size and axis. The drawing cases paint into white QImage canvases with QPainter and probe single
 * pixels, often through both Render(P) and Render(P, origin). Expected values are worked by hand
 * from the rectangle and axis, with rotation turning clockwise about the axis.
 */
#include "layer_fixtures.h"

#include "watermark/tracker.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace lumora {
namespace {

using testing::Filled;
using testing::PictureLayer;
using testing::PixelAt;

struct AlignCase {
  const char* Name;
  TAlignMode Mode;
  int OffX, OffY;
  float BackW, BackH, LayerW, LayerH;
  QPointF Origin;
  float WantX, WantY;
};

TEST(LayerAlign, PlacesAgainstTheBackgroundAndCentresTheAxis) {
  // Centre: (400-100)/2=150 and (300-50)/2=125. The origin case adds (7,9) to (300,125), giving
  // (307,134). The rounding case computes (301-100)/2=100.5 and expects 100.
  const AlignCase Cases[] = {
      {"bottom right, negative offsets",
       amButtomRight,
       -10,
       -10,
       400,
       300,
       100,
       50,
       {0, 0},
       260,
       220},
      {"centre", amCenter, 0, 0, 400, 300, 100, 50, {0, 0}, 150, 125},
      {"centre rounds halves to even", amTopCenter, 0, 0, 301, 300, 100, 50, {0, 0}, 100, 0},
      {"offsets count in left modes too", amTopLeft, 5, 10, 400, 300, 100, 50, {0, 0}, 20, 30},
      {"origin shifts the result", amCenterRight, 0, 0, 400, 300, 100, 50, {7, 9}, 307, 134},
      {"bottom left", amButtomLeft, 0, 0, 400, 300, 100, 50, {0, 0}, 0, 250},
  };
  for (const AlignCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    PictureLayer Layer;
    Layer.Place(0, 0, C.LayerW, C.LayerH);
    // Rotating before aligning checks that Align keeps the angle and moves the axis to the new
    // centre.
    Layer.SetRotate(30);
    Layer.Align(C.BackW, C.BackH, {C.Mode, C.OffX, C.OffY}, C.Origin);
    EXPECT_FLOAT_EQ(Layer.X(), C.WantX);
    EXPECT_FLOAT_EQ(Layer.Y(), C.WantY);
    EXPECT_DOUBLE_EQ(Layer.Axis().x(), C.WantX + C.LayerW / 2);
    EXPECT_DOUBLE_EQ(Layer.Axis().y(), C.WantY + C.LayerH / 2);
    EXPECT_DOUBLE_EQ(Layer.Rotate(), 30);
  }
}

TEST(LayerResize, ScaleFitsInsideTheBackground) {
  struct Case {
    int PicW, PicH;
    float WantW, WantH;
  };
  // Scale 100 fits the picture's ratio into 800x600: ratio 2 fits as 800x400 and ratio 0.5 as
  // 300x600, replacing the 100x100 square.
  for (const Case& C : {Case{200, 100, 800, 400}, Case{100, 200, 300, 600}}) {
    PictureLayer Layer;
    Layer.SetPicture(Filled(C.PicW, C.PicH, 0xFFFF0000));
    Layer.Place(0, 0, 100, 100);
    Layer.Resize(amTopLeft, 100, 800, 600);
    EXPECT_FLOAT_EQ(Layer.RectWidth(), C.WantW);
    EXPECT_FLOAT_EQ(Layer.RectHeight(), C.WantH);
    EXPECT_FLOAT_EQ(Layer.X(), 0);
    EXPECT_FLOAT_EQ(Layer.Y(), 0);
  }
}

TEST(LayerResize, ScaleKeepsTheAnchorPoint) {
  PictureLayer Layer;
  Layer.SetPicture(Filled(20, 10, 0xFFFF0000));
  Layer.Place(100, 100, 100, 50);
  // Half of the 800x400 fit; the bottom-right corner, at (200,150) before the call, must stay put.
  Layer.Resize(amButtomRight, 50, 800, 600);  // 400 x 200
  EXPECT_FLOAT_EQ(Layer.X() + Layer.RectWidth(), 200);
  EXPECT_FLOAT_EQ(Layer.Y() + Layer.RectHeight(), 150);

  Layer.Place(100, 100, 100, 50);
  // A quarter of the fit gives 200x100 about the old centre (150,125), and the axis moves there
  // too.
  Layer.Resize(amCenter, 25, 800, 600);  // 200 x 100
  EXPECT_FLOAT_EQ(Layer.X() + Layer.RectWidth() / 2, 150);
  EXPECT_FLOAT_EQ(Layer.Y() + Layer.RectHeight() / 2, 125);
  EXPECT_EQ(Layer.Axis(), QPointF(150, 125));
}

TEST(LayerResize, ZeroGuardsAndAreaSize) {
  PictureLayer Layer;
  Layer.SetPicture(Filled(20, 10, 0xFFFF0000));
  Layer.Place(0, 0, 100, 50);
  // A zero background side leaves the size untouched.
  Layer.Resize(amTopLeft, 100, 800, 0);  // background height 0: nothing
  EXPECT_FLOAT_EQ(Layer.RectWidth(), 100);
  // With no background, the value is taken as an area: at ratio 2, 200x100 gives 20000.
  Layer.Resize(amTopLeft, 20000);  // area: 200 x 100
  EXPECT_FLOAT_EQ(Layer.RectWidth(), 200);
  EXPECT_FLOAT_EQ(Layer.RectHeight(), 100);
}

TEST(LayerResize, CornerDragKeepsTheRatio) {
  PictureLayer Layer;
  Layer.SetPicture(Filled(20, 10, 0xFFFF0000));
  Layer.Place(0, 0, 100, 50);
  // Dragged by (+30, +5): 30 / 5 = 6 exceeds the ratio 2, so the height decides.
  Layer.Resize(tnSE, 130, 55);
  // Height 55 times ratio 2 gives width 110; the top-left corner, opposite the dragged handle,
  // stays at (0,0).
  EXPECT_FLOAT_EQ(Layer.RectWidth(), 110);
  EXPECT_FLOAT_EQ(Layer.RectHeight(), 55);
  EXPECT_FLOAT_EQ(Layer.X(), 0);
  EXPECT_FLOAT_EQ(Layer.Y(), 0);
}

TEST(LayerResize, DragPastTheOppositeCornerStopsAtTheMinimumSize) {
  PictureLayer Layer;
  Layer.SetPicture(Filled(20, 10, 0xFFFF0000));  // minimum 2 x 1
  Layer.Place(0, 0, 100, 50);
  // The NW handle is dragged past the SE corner (100,50), so the size clamps to the minimum while
  // that corner stays put.
  Layer.Resize(tnNW, 500, 500);
  EXPECT_FLOAT_EQ(Layer.RectWidth(), Layer.MinWidth());
  EXPECT_FLOAT_EQ(Layer.RectHeight(), Layer.MinHeight());
  EXPECT_FLOAT_EQ(Layer.RectWidth(), 2);
  EXPECT_FLOAT_EQ(Layer.X() + Layer.RectWidth(), 100);
  EXPECT_FLOAT_EQ(Layer.Y() + Layer.RectHeight(), 50);
}

TEST(LayerResize, SideDragsWithAndWithoutAspect) {
  PictureLayer Layer;
  Layer.SetPicture(Filled(20, 10, 0xFFFF0000));
  Layer.Place(10, 10, 100, 50);
  // The left edge moves from 10 to 0, giving width 110; with the aspect kept, the height becomes
  // 110/2 = 55 and grows downward.
  Layer.Resize(tnCW, 0, 30);  // left edge out by 10
  EXPECT_FLOAT_EQ(Layer.RectWidth(), 110);
  EXPECT_FLOAT_EQ(Layer.RectHeight(), 55);
  EXPECT_FLOAT_EQ(Layer.X(), 0);
  EXPECT_FLOAT_EQ(Layer.Y(), 10);  // the top edge stays

  Layer.SetAspectRatio(false);
  Layer.Place(10, 10, 100, 50);
  // With the aspect off, only the height changes, as the bottom edge moves from 60 to 80.
  Layer.Resize(tnSC, 40, 80);  // bottom edge down by 20
  EXPECT_FLOAT_EQ(Layer.RectWidth(), 100);
  EXPECT_FLOAT_EQ(Layer.RectHeight(), 70);
}

TEST(LayerResize, RotatedHandleDragThenUpdateAxisDoesNotJump) {
  PictureLayer Layer;
  Layer.SetPicture(Filled(20, 10, 0xFFFF0000));
  Layer.Place(100, 100, 100, 50);
  Layer.SetRotate(90);
  // The top-left corner does not move on the screen when the bottom-right handle is dragged.
  const QPointF FixedBefore = Layer.AxisRotation(90).map(QPointF(Layer.X(), Layer.Y()));
  const QPointF HandleOnScreen =
      Layer.AxisRotation(90).map(QPointF(Layer.X() + 120, Layer.Y() + 60));
  Layer.Resize(tnSE, int(std::lround(HandleOnScreen.x())), int(std::lround(HandleOnScreen.y())));
  EXPECT_FLOAT_EQ(Layer.RectWidth(), 120);
  EXPECT_FLOAT_EQ(Layer.RectHeight(), 60);
  // Resize keeps the old axis, so the corner does not move; after UpdateAxis re-centres the axis,
  // the test still expects the corner to stay on screen.
  const QPointF FixedMid = Layer.AxisRotation(90).map(QPointF(Layer.X(), Layer.Y()));
  Layer.UpdateAxis();
  const QPointF FixedAfter = Layer.AxisRotation(90).map(QPointF(Layer.X(), Layer.Y()));
  EXPECT_NEAR(FixedMid.x(), FixedBefore.x(), 1e-3);
  EXPECT_NEAR(FixedAfter.x(), FixedBefore.x(), 1e-3);
  EXPECT_NEAR(FixedAfter.y(), FixedBefore.y(), 1e-3);
  EXPECT_NEAR(Layer.Axis().x(), Layer.X() + 60, 1e-3);
  EXPECT_NEAR(Layer.Axis().y(), Layer.Y() + 30, 1e-3);
}

TEST(LayerResize, UnitSizeFitsAndFloorsTheShorterSide) {
  PictureLayer Layer;
  Layer.SetPicture(Filled(40, 10, 0xFFFF0000));  // ratio 4
  // Half of the width 800 gives 400, and the height follows as 400/4 = 100.
  Layer.ResizeUnitImage(50, 800, 600);           // 800/600 < 4: width-constrained
  EXPECT_FLOAT_EQ(Layer.UnitWidth(), 400);
  EXPECT_FLOAT_EQ(Layer.UnitHeight(), 100);
  Layer.ResizeUnitImage(0.1f, 800, 600);  // 0.8 x 0.2: the height floors to one pixel
  EXPECT_FLOAT_EQ(Layer.UnitHeight(), 1);
  // The width follows the floored height: 1 times ratio 4.
  EXPECT_FLOAT_EQ(Layer.UnitWidth(), 4);
  EXPECT_FLOAT_EQ(Layer.X(), 0);  // position untouched
}

TEST(LayerMove, CursorDragShiftsRectangleAndAxis) {
  PictureLayer Layer;
  Layer.Place(10, 20, 100, 50);
  Layer.SetCursorOrigin(QPointF(5, 5));
  // The cursor moves from (5,5) to (15,2), a shift of (10,-3): the rectangle goes to (20,17), the
  // axis from (60,45) to (70,42), and the new cursor point becomes the origin.
  Layer.Move(15, 2);
  EXPECT_FLOAT_EQ(Layer.X(), 20);
  EXPECT_FLOAT_EQ(Layer.Y(), 17);
  EXPECT_EQ(Layer.Axis(), QPointF(70, 42));
  EXPECT_EQ(Layer.CursorOrigin(), QPointF(15, 2));
}

TEST(LayerHitTest, CursorInRectFollowsTheRotation) {
  PictureLayer Layer;
  Layer.Place(0, 0, 100, 100);  // axis (50, 50)
  EXPECT_TRUE(Layer.CursorInRect(0, 0));
  // The right and bottom edges are exclusive: x runs 0..99.
  EXPECT_FALSE(Layer.CursorInRect(100, 50));  // right edge outside
  EXPECT_FALSE(Layer.CursorInRect(50, 100));  // bottom edge outside
  Layer.SetRotate(45);
  // At 45 degrees, the corners of the original square fall outside the turned square.
  for (QPoint Corner : {QPoint(2, 2), QPoint(97, 2), QPoint(2, 97), QPoint(97, 97)})
    EXPECT_FALSE(Layer.CursorInRect(Corner.x(), Corner.y())) << Corner.x() << "," << Corner.y();
  // The turned square reaches 70.7 pixels from the centre along the axes.
  for (QPoint Inside : {QPoint(50, -15), QPoint(115, 50), QPoint(50, 50), QPoint(-15, 50)})
    EXPECT_TRUE(Layer.CursorInRect(Inside.x(), Inside.y())) << Inside.x() << "," << Inside.y();
}

TEST(LayerShadow, OffsetFromAngleAndDistance) {
  PictureLayer Layer;
  Layer.Place(0, 0, 200, 100);
  TShadowInfo Info;
  // y grows downward: angle 90 at distance 10 gives the offset (cos 90 x 10, sin 90 x 10) =
  // (0,10), and angle 180 gives (-10,0).
  Info.Angle = 90;
  Info.Distance = 10;
  Layer.UpdateShadowInfo(&Info);
  EXPECT_TRUE(Layer.ShadowEnable());
  EXPECT_FLOAT_EQ(Layer.ShadowX(), 0);  // not recomputed by UpdateShadowInfo
  Layer.UpdateShadowPosition();
  EXPECT_NEAR(Layer.ShadowX(), 0, 1e-5);
  EXPECT_NEAR(Layer.ShadowY(), 10, 1e-5);
  Layer.SetShadowAngle(400);  // out of range: the old offset stays
  EXPECT_NEAR(Layer.ShadowY(), 10, 1e-5);
  Layer.SetShadowAngle(180);
  EXPECT_NEAR(Layer.ShadowX(), -10, 1e-5);
  Layer.UpdateShadowInfo(nullptr);
  EXPECT_FALSE(Layer.ShadowEnable());
}

TEST(LayerTiles, GapLiesRightAndBelowThePicture) {
  PictureLayer Layer;
  Layer.SetPicture(Filled(20, 10, 0xFF0000FF));
  Layer.SetWrapMode(wmTile);
  EXPECT_FALSE(Layer.Selectable());
  Layer.SetSelectable(true);
  EXPECT_FALSE(Layer.Selectable());  // tiled layers cannot be picked
  // Area 5000 at ratio 2 gives 100x50.
  Layer.ResizeUnitImage(5000);       // 100 x 50
  // A gap of 20 widens the cell by 20 percent to 120x60, leaving transparent strips on the right
  // and bottom.
  Layer.SetUnitGap(20);
  Layer.UpdateUnitImage();
  ASSERT_EQ(Layer.UnitBmp().size(), QSize(120, 60));
  EXPECT_EQ(qAlpha(PixelAt(Layer.UnitBmp(), 0, 0)), 255);
  EXPECT_EQ(qAlpha(PixelAt(Layer.UnitBmp(), 99, 49)), 255);
  EXPECT_EQ(qAlpha(PixelAt(Layer.UnitBmp(), 100, 10)), 0);
  EXPECT_EQ(qAlpha(PixelAt(Layer.UnitBmp(), 10, 50)), 0);
  // Opacity is baked into the cells when tiled.
  Layer.SetOpacity(50);
  // Half of 255 is 127.5, hence the tolerance of 1.
  EXPECT_NEAR(qAlpha(PixelAt(Layer.UnitBmp(), 10, 10)), 128, 1);
}

// ---- drawing ----

QImage White(int W, int H) {
  return Filled(W, H, 0xFFFFFFFF);
}

TEST(LayerRender, OpacityMultipliesEachPixelsAlpha) {
  struct Case {
    int Opacity;
    QRgb Picture;
    QRgb Want;  // over opaque white
  };
  // Alpha 0x80 over white leaves green and blue at 255 x (1 - 128/255), about 127, the same as
  // opaque red at opacity 50, so picture alpha and opacity multiply.
  const Case Cases[] = {
      {0, 0xFFFF0000, 0xFFFFFFFF},
      {100, 0xFFFF0000, 0xFFFF0000},
      {100, 0x80FF0000, 0xFFFF7F7F},
      {50, 0xFFFF0000, 0xFFFF7F7F},
  };
  for (const Case& C : Cases) {
    // Both drawing paths are checked: Render(P) and Render(P, origin).
    for (bool Conversion : {false, true}) {
      SCOPED_TRACE(::testing::Message() << C.Opacity << " " << std::hex << C.Picture);
      PictureLayer Layer;
      Layer.SetPicture(Filled(10, 10, C.Picture));
      Layer.Place(5, 5, 10, 10);
      Layer.SetOpacity(C.Opacity);
      QImage Canvas = White(20, 20);
      {
        QPainter P(&Canvas);
        if (Conversion)
          Layer.Render(P, QPointF(0, 0));
        else
          Layer.Render(P);
      }
      const QRgb Got = PixelAt(Canvas, 10, 10);
      EXPECT_NEAR(qRed(Got), qRed(C.Want), 2);
      EXPECT_NEAR(qGreen(Got), qGreen(C.Want), 2);
      EXPECT_NEAR(qBlue(Got), qBlue(C.Want), 2);
      // (2,2) lies outside the layer, which spans 5..15.
      EXPECT_EQ(PixelAt(Canvas, 2, 2), 0xFFFFFFFFu);
    }
  }
}

TEST(LayerRender, TurnsClockwiseAboutTheAxisAndDrawsTheShadowUnderIt) {
  PictureLayer Layer;
  Layer.SetPicture(Filled(40, 20, 0xFFFF0000));
  Layer.SetShadowPicture(Filled(40, 20, 0xFF0000FF));
  Layer.Place(30, 40, 40, 20);           // axis (50, 50)
  TShadowInfo Shadow{0, 50, 100, 0, 0};  // angle 0: shadow 10 px to the right, unrotated
  Layer.UpdateShadowInfo(&Shadow);
  Layer.UpdateShadowPosition();
  Layer.SetRotate(90);
  QImage Canvas = White(100, 100);
  {
    QPainter P(&Canvas);
    Layer.Render(P, QPointF(0, 0));
  }
  // Turned 90 degrees about (50,50), the 40x20 picture covers x 40..60 and y 30..70.
  EXPECT_EQ(PixelAt(Canvas, 50, 33), 0xFFFF0000u);  // turned picture spans y 30..70
  EXPECT_EQ(PixelAt(Canvas, 35, 50), 0xFFFFFFFFu);  // unturned area outside it stays white
  // The offset turns with the layer: the shadow pokes out below, not to the right.
  EXPECT_EQ(PixelAt(Canvas, 50, 75), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(Canvas, 65, 50), 0xFFFFFFFFu);
}

TEST(LayerRender, ShadowMarginsGrowWithTheBlockInEveryDrawing) {
  // A 40 x 20 block (red) in a 10-pixel margin (green) on an 80 x 40 layer: stretched twice, so
  // the margin lies 20 pixels wide around the layer rectangle.
  QImage Shadow = Filled(60, 40, 0xFF00FF00);
  QPainter(&Shadow).fillRect(QRect(10, 10, 40, 20), QColor(Qt::red));
  PictureLayer Layer;
  // A transparent picture lets the shadow's red block show through at the layer centre.
  Layer.SetPicture(Filled(40, 20, 0x00000000));
  Layer.SetShadowPicture(Shadow, QMargins(10, 10, 10, 10));
  TShadowInfo Info{0, 0, 100, 0, 0};  // no offset, opaque
  Layer.UpdateShadowInfo(&Info);
  Layer.Place(100, 100, 80, 40);
  Layer.UpdateShadowPosition();
  struct Probe {
    int X, Y;
    QRgb Colour;
  };
  for (bool Preview : {true, false}) {
    QImage Canvas = White(300, 300);
    {
      QPainter P(&Canvas);
      if (Preview)
        Layer.Render(P);
      else
        Layer.Render(P, QPointF(0, 0));
    }
    // A 20-pixel margin around the rectangle 100..180 x 100..140 covers 80..200 x 80..160; the
    // first three probes fall inside it and the last three outside.
    for (const Probe& At :
         {Probe{140, 120, 0xFFFF0000}, Probe{85, 85, 0xFF00FF00}, Probe{195, 155, 0xFF00FF00},
          Probe{75, 120, 0xFFFFFFFF}, Probe{205, 120, 0xFFFFFFFF}, Probe{140, 165, 0xFFFFFFFF}})
      EXPECT_EQ(PixelAt(Canvas, At.X, At.Y), At.Colour)
          << (Preview ? "preview " : "run ") << At.X << "," << At.Y;
  }

  // Tiles of 80 x 40 in 160 x 80 cells: a margin that leaves one cell shows in its neighbour.
  Layer.SetWrapMode(wmTile);
  // Area 3200 at ratio 2 gives 80x40 tiles, and a gap of 100 doubles the cell to 160x80.
  Layer.ResizeUnitImage(3200);
  Layer.SetUnitGap(100);
  Layer.UpdateUnitImage();
  QImage Canvas = White(320, 160);
  {
    QPainter P(&Canvas);
    Layer.Render(P, QPointF(0, 0));
  }
  // The first tile spans 0..80 x 0..40, with its margin at -20..100 x -20..60. The next tile's
  // margin starts at x 140, the lower tile's at y 60, and (120,50) lies in none of them.
  for (const Probe& At : {Probe{40, 20, 0xFFFF0000}, Probe{90, 20, 0xFF00FF00},
                          Probe{150, 20, 0xFF00FF00},  // left margin of the next tile
                          Probe{40, 50, 0xFF00FF00}, Probe{40, 70, 0xFF00FF00},  // and below
                          Probe{120, 50, 0xFFFFFFFF}})
    EXPECT_EQ(PixelAt(Canvas, At.X, At.Y), At.Colour) << "tiles " << At.X << "," << At.Y;
}

TEST(LayerRender, InvisibleOrPictureLessLayersDrawNothing) {
  PictureLayer Layer;
  Layer.Place(0, 0, 20, 20);
  QImage Canvas = White(20, 20);
  {
    QPainter P(&Canvas);
    Layer.Render(P, QPointF(0, 0));  // no picture yet
    Layer.SetPicture(Filled(4, 4, 0xFF000000));
    Layer.SetVisible(false);
    Layer.Render(P, QPointF(0, 0));
    Layer.Render(P);
  }
  // The whole canvas is compared, so any stray pixel fails the test.
  EXPECT_EQ(Canvas, White(20, 20));
}

TEST(LayerRender, TilesFillOnlyTheClipFromTheOrigin) {
  PictureLayer Layer;
  Layer.SetPicture(Filled(10, 10, 0xFF000000));
  Layer.SetWrapMode(wmTile);
  // Area 100 at ratio 1 gives 10x10 tiles; a gap of 100 doubles them to 20x20 cells.
  Layer.ResizeUnitImage(100);  // 10 x 10 tiles
  Layer.SetUnitGap(100);       // 20 x 20 cells
  Layer.UpdateUnitImage();
  QImage Canvas = White(100, 100);
  {
    QPainter P(&Canvas);
    P.setClipRect(QRect(20, 20, 60, 60));
    // Tiles start at the origin (20,20): (25,25) lies in the first tile, (35,25) in its gap, and
    // (45,45) in the cell at (40,40).
    Layer.Render(P, QPointF(20, 20));
  }
  EXPECT_EQ(PixelAt(Canvas, 10, 10), 0xFFFFFFFFu);  // outside the clip
  EXPECT_EQ(PixelAt(Canvas, 90, 90), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(Canvas, 25, 25), 0xFF000000u);  // first tile at the origin
  EXPECT_EQ(PixelAt(Canvas, 35, 25), 0xFFFFFFFFu);  // its gap
  EXPECT_EQ(PixelAt(Canvas, 45, 45), 0xFF000000u);  // next cell diagonally
}

TEST(LayerRender, SelectionFrameOnlyWhenSelectedAndSelectable) {
  PictureLayer Layer;
  Layer.Place(20, 40, 40, 20);
  for (bool Selected : {false, true}) {
    Layer.SetSelected(Selected);
    QImage Canvas = White(100, 100);
    {
      QPainter P(&Canvas);
      Layer.Render(P);
    }
    // The rotate handle sits 32 px above the top edge, centred.
    const bool Drawn = PixelAt(Canvas, 40, 12) != 0xFFFFFFFFu;
    EXPECT_EQ(Drawn, Selected);
  }
}

}  // namespace
}  // namespace lumora
