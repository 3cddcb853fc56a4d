#include "layer_fixtures.h"

#include "watermark/crop_layer.h"
#include "watermark/layer_manager.h"
#include "watermark/tracker.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace lumora {
namespace {

using testing::PictureLayer;
using testing::PixelAt;

TEST(Tracker, HandleHitOrderOnATinyLayer) {
  PictureLayer Layer;
  Layer.Place(100, 100, 10, 10);
  struct Case {
    int X, Y;
    TTrackerNode Want;
  };
  const Case Cases[] = {
      {103, 98, tnNC},      // inside both tnNW and tnNC: the higher ordinal wins
      {105, 72, tnRotate},  // rotate handle spans x 101..109, y 68..76
      {109, 72, tnNone},    // its right edge is outside
      {105, 76, tnNone},    // and its bottom edge
      {101, 68, tnRotate}, {112, 112, tnSE}, {96, 96, tnNW}, {95, 96, tnNone}, {105, 90, tnNone},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(Layer.CursorInTracker(C.X, C.Y), C.Want) << C.X << "," << C.Y;

  Layer.Tracker().SetDrawRotate(false);
  EXPECT_EQ(Layer.CursorInTracker(105, 72), tnNone);
}

TEST(Tracker, RotateHandleWinsOverOverlappingResizeHandles) {
  PictureLayer Layer;
  Layer.Place(100, 100, 10, 2);  // so flat that tnNC almost reaches the rotate handle
  Layer.Tracker().SetRectHeight(70);
  EXPECT_EQ(Layer.CursorInTracker(105, 70), tnRotate);
  Layer.Tracker().SetDrawRotate(false);
  EXPECT_EQ(Layer.CursorInTracker(105, 70), tnSC);
}

TEST(Tracker, HitTestWorksInTheLayersOwnFrame) {
  PictureLayer Layer;
  Layer.Place(100, 100, 40, 20);  // axis (120, 110), top-middle handle at (120, 100)
  Layer.SetRotate(90);
  // Turned 90 degrees clockwise about the axis, the top-middle handle sits right of the centre.
  EXPECT_EQ(Layer.CursorInTracker(130, 110), tnNC);
  EXPECT_EQ(Layer.CursorInTracker(120, 100), tnNone);
  EXPECT_EQ(Layer.CursorInTracker(158, 110), tnRotate);  // 38 px from the axis
}

TEST(LayerManager, ImagesStayUnderTextAndTheNewLayerIsCurrent) {
  TKtLayerManager Manager;
  EXPECT_EQ(Manager.AddLayer(ltText), 0);
  EXPECT_EQ(Manager.AddLayer(ltText), 1);
  EXPECT_EQ(Manager.AddLayer(ltImage), 0);
  EXPECT_EQ(Manager.CurrentLayer(), 0);
  EXPECT_EQ(Manager.GetLayer(0)->LayerType(), ltImage);
  EXPECT_EQ(Manager.AddLayer(ltImage), 1);
  EXPECT_EQ(Manager.AddLayer(ltText), 4);
  EXPECT_EQ(Manager.AddLayer(ltNone), -1);
  EXPECT_EQ(Manager.Count(), 5);
  const TLayerType Want[] = {ltImage, ltImage, ltText, ltText, ltText};
  for (int I = 0; I < 5; ++I)
    EXPECT_EQ(Manager.GetLayer(I)->LayerType(), Want[I]);
  EXPECT_EQ(Manager.GetLayer(5), nullptr);
  EXPECT_EQ(Manager.GetLayer(-1), nullptr);
  // ltNone made nothing current, and nothing stays selected.
  EXPECT_EQ(Manager.CurrentLayer(), -1);
  for (int I = 0; I < 5; ++I)
    EXPECT_FALSE(Manager.GetLayer(I)->Layer()->Selected());

  Manager.SetCurrentLayer(3);
  int Selected = 0;
  for (int I = 0; I < 5; ++I)
    Selected += Manager.GetLayer(I)->Layer()->Selected();
  EXPECT_EQ(Selected, 1);
  EXPECT_TRUE(Manager.GetLayer(3)->Layer()->Selected());
}

TEST(LayerManager, RemoveKeepsOrAdjustsTheCurrentIndex) {
  TKtLayerManager Manager;
  Manager.AddLayer(ltImage);
  Manager.AddLayer(ltText);
  Manager.AddLayer(ltText);  // current 2
  Manager.RemoveLayer(-1);
  Manager.RemoveLayer(3);
  EXPECT_EQ(Manager.Count(), 3);
  Manager.RemoveLayer(0);  // an earlier entry: the current index is not shifted
  EXPECT_EQ(Manager.Count(), 2);
  EXPECT_EQ(Manager.CurrentLayer(), 2);
  EXPECT_EQ(Manager.LayerCurrent(), nullptr);
  Manager.SetCurrentLayer(1);
  Manager.RemoveSelectedLayer();
  EXPECT_EQ(Manager.CurrentLayer(), -1);
  EXPECT_EQ(Manager.Count(), 1);
  Manager.RemoveAllLayer();
  EXPECT_EQ(Manager.Count(), 0);
}

TEST(LayerManager, SelectLayerPicksTheTopmostSelectableLayer) {
  TKtLayerManager Manager;
  Manager.AddLayer(ltText);
  Manager.AddLayer(ltText);
  TKtLayer* Lower = Manager.GetLayer(0)->Layer();
  TKtLayer* Upper = Manager.GetLayer(1)->Layer();
  Lower->MoveTo(0, 0);  // 100 x 100 each, overlapping in (50..100, 50..100)
  Upper->MoveTo(50, 50);
  Manager.SelectLayer(75, 75);
  EXPECT_EQ(Manager.CurrentLayer(), 1);
  EXPECT_EQ(Manager.LayerSelected(), Manager.GetLayer(1));
  Manager.SelectLayer(25, 25);
  EXPECT_EQ(Manager.CurrentLayer(), 0);
  EXPECT_FALSE(Upper->Selected());
  Manager.SelectLayer(300, 300);
  EXPECT_EQ(Manager.CurrentLayer(), -1);

  Lower->SetWrapMode(wmTile);
  Upper->SetWrapMode(wmTile);
  Manager.SelectLayer(75, 75);
  EXPECT_EQ(Manager.CurrentLayer(), -1);  // tiled layers cannot be picked
  Manager.SetCurrentLayer(0);
  EXPECT_EQ(Manager.LayerSelected(), nullptr);
}

TEST(CropLayer, DarkensOutsideTheFrameOnly) {
  TKtCropLayer Crop;
  EXPECT_FALSE(Crop.AspectRatio());
  EXPECT_FALSE(Crop.Tracker().DrawRotate());
  Crop.SetWidth(40);
  Crop.SetHeight(30);
  Crop.MoveTo(20, 20);
  QImage Canvas = testing::Filled(100, 100, 0xFFFFFFFF);
  {
    QPainter P(&Canvas);
    Crop.Render(QRectF(-1, -1, 102, 102), P);
  }
  const QRgb Outside = PixelAt(Canvas, 10, 10);
  EXPECT_NEAR(qRed(Outside), 127, 2);
  EXPECT_EQ(qRed(Outside), qBlue(Outside));
  EXPECT_EQ(PixelAt(Canvas, 40, 35), 0xFFFFFFFFu);
  EXPECT_NEAR(qRed(PixelAt(Canvas, 61, 35)), 127, 2);

  // Selected: the handles show, the rotate handle does not.
  Crop.SetSelected(true);
  Canvas.fill(0xFFFFFFFF);
  {
    QPainter P(&Canvas);
    Crop.Render(QRectF(-1, -1, 102, 102), P);
  }
  EXPECT_EQ(PixelAt(Canvas, 40, 20), 0xFFFFFFFFu);    // inside the white top-middle handle
  EXPECT_NE(PixelAt(Canvas, 30, 20), 0xFFFFFFFFu);    // the frame line
  EXPECT_NEAR(qRed(PixelAt(Canvas, 40, 0)), 127, 2);  // no rotate handle above
}

}  // namespace
}  // namespace lumora
