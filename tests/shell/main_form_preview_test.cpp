// The preview through the main window: the mode button and the two list modes, the module pages
// that need the preview, a double click on a thumbnail, the splitter's bounds, the output info
// bar for a table of settings, and the crop frame moved and resized with the mouse, kept inside
// the picture, with the sizing cursors over its handles.
#include <QAction>
#include <QFileDialog>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

#include "imagelist/preview_manager.h"
#include "preview_fixture.h"
#include "shell/module_list.h"

namespace lumora {
namespace {

class MainFormPreviewTest : public PreviewFormTest {
 protected:
  QStringList Pictures(int Count, QSize Size = QSize(300, 200)) {
    QStringList Files;
    for (int I = 0; I < Count; ++I)
      Files << WritePicture(QString("p%1.png").arg(I),
                            testing::quadrants(Size.width(), Size.height()));
    return Files;
  }
};

TEST_F(MainFormPreviewTest, ModeButtonSwitchesTheListAndNamesTheOtherMode) {
  AddPictures(Pictures(3));
  QToolButton& Button = *Panel().PreviewButton();
  EXPECT_EQ(Button.text(), "Preview");
  EXPECT_EQ(Button.toolTip(), "Show Preview Mode");
  EXPECT_FALSE(Panel().IsPreviewMode());
  EXPECT_FALSE(Preview().isVisible());
  EXPECT_EQ(View().selectionMode(), QAbstractItemView::ExtendedSelection);
  View().SelectRows({0, 2});

  Button.click();
  EXPECT_EQ(Button.text(), "Thumbnail");
  EXPECT_EQ(Button.toolTip(), "Show Thumbnail Mode");
  EXPECT_TRUE(Panel().IsPreviewMode());
  EXPECT_TRUE(Preview().isVisible());
  // One row of thumbnails with one selected entry, the one that was current.
  EXPECT_EQ(View().selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(View().SelectedRows(), QList<int>({2}));
  EXPECT_EQ(View().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(View().StripThumbnailSize(), kStripThumbnailSize);
  EXPECT_EQ(View().height(), kStripHeight);
  Preview().WaitForPreview();
  EXPECT_EQ(Preview().ShownFile(), Panel().ImageList().FileName(2));

  Button.click();
  EXPECT_EQ(Button.text(), "Preview");
  EXPECT_EQ(Button.toolTip(), "Show Preview Mode");
  EXPECT_FALSE(Preview().isVisible());
  EXPECT_EQ(View().selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_TRUE(Preview().OriginBmp().isNull());

  // The program reads the mode from the caption, whatever its letter case.
  Button.setText("THUMBNAIL");
  EXPECT_TRUE(Panel().IsPreviewMode());
}

TEST_F(MainFormPreviewTest, EditingPagesShowThePreviewAndOnlyFormatsOffersTheSwitch) {
  AddPictures(Pictures(1));
  QToolButton& Button = *Panel().PreviewButton();
  for (TEditModule Module : {edResize, edWatermark, edRename, edCorrect, edBorder, edCrop}) {
    SCOPED_TRACE(ModuleTitle(Module).toStdString());
    Form->CommonItemClick(edFormat);
    if (Panel().IsPreviewMode()) Button.click();
    Form->CommonItemClick(Module);
    EXPECT_TRUE(Panel().IsPreviewMode());
    EXPECT_FALSE(Button.isEnabled());
  }
  // Back on the format page the switch is offered again, and nothing switches back by itself.
  Form->CommonItemClick(edFormat);
  EXPECT_TRUE(Button.isEnabled());
  EXPECT_TRUE(Panel().IsPreviewMode());
  // An empty selection gets the first picture: preview mode always shows one.
  EXPECT_EQ(View().SelectedRow(), 0);
}

TEST_F(MainFormPreviewTest, DoubleClickOnAThumbnailOpensItsPreviewAndElsewhereAddsImages) {
  const QStringList Files = Pictures(3);
  AddPictures(Files);
  QCoreApplication::processEvents();
  const QPoint Third = View().visualRect(Panel().ImageList().index(2)).center();
  QTest::mouseDClick(View().viewport(), Qt::LeftButton, {}, Third);
  EXPECT_TRUE(Panel().IsPreviewMode());
  EXPECT_EQ(View().SelectedRows(), QList<int>({2}));
  Preview().WaitForPreview();
  EXPECT_EQ(Preview().ShownFile(), Files[2]);
  EXPECT_FALSE(Preview().OriginBmp().isNull());

  // Past the last thumbnail of the strip: the add dialog, as before.
  int Asked = 0;
  Messages.OnDialog = [&Asked](QDialog& Dialog) {
    Asked += qobject_cast<QFileDialog*>(&Dialog) != nullptr;
    return int(QDialog::Rejected);
  };
  const QRect Last = View().visualRect(Panel().ImageList().index(2));
  QTest::mouseDClick(View().viewport(), Qt::LeftButton, {},
                     QPoint(Last.right() + 40, Last.center().y()));
  EXPECT_EQ(Asked, 1);
}

TEST_F(MainFormPreviewTest, SplitterHoldsTheStripBetweenAFifthAndAHalfOfTheArea) {
  struct Case {
    int Dragged, Area, Held;
    QSize Thumbnail;
  };
  // A strip of 300 in 1000 gives 175 x 200 thumbnails; one of 100 is raised to 200.
  for (const Case& C :
       {Case{300, 1000, 300, QSize(175, 200)}, Case{100, 1000, 200, QSize(116, 133)},
        Case{700, 1000, 500, QSize(291, 333)}, Case{105, 500, 105, QSize(61, 70)}}) {
    SCOPED_TRACE(C.Dragged);
    EXPECT_EQ(ClampStripHeight(C.Dragged, C.Area), C.Held);
    EXPECT_EQ(StripThumbnailSize(C.Held), C.Thumbnail);
  }

  // Through the splitter: a strip dragged too small comes back to a fifth of the area.
  AddPictures(Pictures(2));
  ShowPreviewOf(0);
  auto& Splitter = Control<QSplitter>("spl_view");
  const int Area = Control<QWidget>("gp_view").height();
  const int Total = Splitter.height() - Splitter.handleWidth();
  Splitter.setSizes({Total - 40, 40});
  Panel().spl_viewMoved();
  const int Low = qRound(0.2 * Area);
  EXPECT_NEAR(View().height(), Low, 1);
  EXPECT_EQ(View().StripThumbnailSize(), StripThumbnailSize(View().height()));
}

TEST_F(MainFormPreviewTest, UnreadablePictureShowsWhyAndTheNextOneShows) {
  const QString Broken = Root.filePath("pictures/broken.jpg");
  WriteFile(Broken, QByteArray("\xFF\xD8\xFF\xE0 not really", 15));
  AddPictures({Broken, WritePicture("good.png", testing::quadrants(300, 200))});
  ShowPreviewOf(0);
  EXPECT_TRUE(Preview().OriginBmp().isNull());
  EXPECT_EQ(Preview().View()->EmptyText(), "Cannot read");
  EXPECT_FALSE(Preview().ZoomInAction()->isEnabled());
  ShowPreviewOf(1);
  EXPECT_EQ(Preview().OriginBmp().size(), QSize(300, 200));
  EXPECT_TRUE(Preview().View()->EmptyText().isEmpty());
}

TEST_F(MainFormPreviewTest, ZoomStepsReachTheOutputsOwnSizeAndFitGoesBack) {
  AddPictures({WritePicture("big.png", testing::quadrants(1200, 900)),
               WritePicture("other.png", testing::quadrants(1200, 900))});
  ShowPreviewOf(0);
  TPreviewView& ViewOf = *Preview().View();
  // Larger than the view: fitted.
  ASSERT_TRUE(Preview().Fited());
  const QSize Room = ViewOf.ViewSize();
  EXPECT_TRUE(ViewOf.PictureRect().width() <= Room.width() &&
              ViewOf.PictureRect().height() <= Room.height());
  const double Fitted = ViewOf.PictureRect().width();

  // Zooming in passes the output's own size exactly on its way: 1200 x 900 on screen, scrolled.
  for (int Press = 0; Press < 6 && ViewOf.PictureRect().width() < 1200; ++Press)
    Preview().ZoomIn();
  EXPECT_EQ(ViewOf.PictureRect().size(), QSizeF(1200, 900));
  EXPECT_GT(ViewOf.horizontalScrollBar()->maximum(), 0);
  EXPECT_FALSE(Preview().Fited());
  // A setting changed keeps the zoom.
  SetNumber("edt_brightness", 20);
  Preview().WaitForPreview();
  EXPECT_EQ(ViewOf.PictureRect().size(), QSizeF(1200, 900));
  Preview().ZoomOut();
  EXPECT_LT(ViewOf.PictureRect().width(), 1200);

  Preview().ZoomFit();
  EXPECT_TRUE(Preview().Fited());
  EXPECT_DOUBLE_EQ(ViewOf.PictureRect().width(), Fitted);
  // Another picture starts fitted.
  Preview().ZoomIn();
  View().SelectRows({1});
  Preview().WaitForPreview();
  EXPECT_TRUE(Preview().Fited());
  EXPECT_DOUBLE_EQ(ViewOf.PictureRect().width(), Fitted);
}

struct OutputInfoCase {
  const char* Name;
  QString File;
  std::function<void(MainFormPreviewTest&)> Apply;
  QString Expected;
};

TEST_F(MainFormPreviewTest, OutputInfoNamesTheSelectedOutputAndItsSize) {
  const QString Long = "a_very_long_holiday_picture_name_from_the_summer.png";
  const std::vector<OutputInfoCase> Cases = {
      {"thumbnail mode", "holiday.png", [](auto& T) { T.Panel().PreViewButtonClick(); }, ""},
      {"as it is", "holiday.png", [](auto&) {},
       "Output file name: holiday.jpg | Output image size: 400 x 300 pixel"},
      {"format", "holiday.png", [](auto& T) { T.Click("ToPng"); },
       "Output file name: holiday.png | Output image size: 400 x 300 pixel"},
      {"rename", "holiday.png",
       [](auto& T) {
         T.Choose("cbb_Preset", 0);
         T.template Control<QLineEdit>("edt_renameText").setText("trip");
       },
       "Output file name: trip.jpg | Output image size: 400 x 300 pixel"},
      {"resize by percent", "holiday.png",
       [](auto& T) {
         T.Check("cb_resizeEnable");
         T.Click("btn_resizeByPercent");
         T.SetNumber("edt_percent", 50);
       },
       "Output file name: holiday.jpg | Output image size: 200 x 150 pixel"},
      {"border", "holiday.png",
       [](auto& T) {
         T.Check("cb_ApplyBorder");
         T.Choose("cb_BorderSameMethod", 0);
         T.SetNumber("sedt_BorderWidth", 10);
       },
       "Output file name: holiday.jpg | Output image size: 420 x 320 pixel"},
      {"quarter turn", "holiday.png", [](auto& T) { T.Panel().RotateSelectedImageClick(90); },
       "Output file name: holiday.jpg | Output image size: 300 x 400 pixel"},
      {"half turn", "holiday.png",
       [](auto& T) {
         T.Panel().RotateSelectedImageClick(90);
         T.Panel().RotateSelectedImageClick(90);
       },
       "Output file name: holiday.jpg | Output image size: 400 x 300 pixel"},
      {"crop after the turn", "holiday.png",
       [](auto& T) {
         T.Panel().RotateSelectedImageClick(-90);
         T.Check("cb_cropEnable");
         T.Click("btn_cropManual");
         T.SetNumber("edt_cropWidth", 50);
         T.SetNumber("edt_cropHeight", 25);
       },
       "Output file name: holiday.jpg | Output image size: 150 x 100 pixel"},
      // Name and label together longer than 50: cut to 47 characters ending in "...".
      {"long name", Long, [](auto&) {},
       ("Output file name: " + Long.chopped(4) + ".jpg").left(44) +
           "... | Output image size: 400 x 300 pixel"},
  };
  for (const OutputInfoCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    RestartForm();
    AddPictures({WritePicture(C.File, testing::quadrants(400, 300))});
    ShowPreviewOf(0);
    C.Apply(*this);
    EXPECT_EQ(Panel().OutputInfo(), C.Expected);
  }
}

// The crop page in manual mode on a 600 x 450 picture shown at its own size.
class CropFrameTest : public MainFormPreviewTest {
 protected:
  void SetUp() override {
    MainFormPreviewTest::SetUp();
    AddPictures({WritePicture("frame.png", testing::quadrants(600, 450))});
    ShowPreviewOf(0);
    Form->CommonItemClick(edCrop);
    Check("cb_cropEnable");
    Click("btn_cropManual");
    SetManual(10, 10, 50, 50);
    ASSERT_DOUBLE_EQ(Preview().Zoom(), 100);
    Picture = Preview().View()->PictureRect();
  }
  void SetManual(double L, double T, double W, double H) {
    SetNumber("edt_cropLeft", L);
    SetNumber("edt_cropTop", T);
    SetNumber("edt_cropWidth", W);
    SetNumber("edt_cropHeight", H);
  }
  QRectF Edits() const {
    return QRectF(Control<QDoubleSpinBox>("edt_cropLeft").value(),
                  Control<QDoubleSpinBox>("edt_cropTop").value(),
                  Control<QDoubleSpinBox>("edt_cropWidth").value(),
                  Control<QDoubleSpinBox>("edt_cropHeight").value());
  }
  // The frame expected for edits in per-cents (whole numbers) over the picture.
  QRectF FrameOf(double L, double T, double W, double H) const {
    return QRectF(Picture.x() + Picture.width() * L / 100, Picture.y() + Picture.height() * T / 100,
                  Picture.width() * W / 100, Picture.height() * H / 100);
  }
  QWidget* Viewport() const { return Preview().View()->viewport(); }
  void Drag(QPoint From, QPoint To) {
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, From);
    QTest::mouseMove(Viewport(), To);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, To);
  }
  QRectF Picture;
};

TEST_F(CropFrameTest, FrameFollowsTheEditsAndTheEditsStayInsideThePicture) {
  EXPECT_EQ(Preview().CropFrame(), FrameOf(10, 10, 50, 50));
  SetNumber("edt_cropLeft", 30);
  EXPECT_EQ(Preview().CropFrame(), FrameOf(30, 10, 50, 50));
  // A width reaching past the right edge is cut back, and the frame with it.
  SetNumber("edt_cropWidth", 80);
  EXPECT_EQ(Edits(), QRectF(30, 10, 70, 50));
  EXPECT_EQ(Preview().CropFrame(), FrameOf(30, 10, 70, 50));
  // Crop off: no frame to edit, and the mouse changes nothing.
  Check("cb_cropEnable", false);
  Drag(FrameOf(30, 10, 70, 50).center().toPoint(), QPoint(5, 5));
  EXPECT_EQ(Edits(), QRectF(30, 10, 70, 50));
}

TEST_F(CropFrameTest, DraggedFrameMovesTheEditsAndStopsAtTheEdges) {
  const QPoint Centre = FrameOf(10, 10, 50, 50).center().toPoint();
  Drag(Centre, Centre + QPoint(60, 45));  // 10 % of each side
  EXPECT_NEAR(Edits().left(), 20, 0.01);
  EXPECT_NEAR(Edits().top(), 20, 0.01);
  EXPECT_EQ(Edits().size(), QSizeF(50, 50));

  // Far past the right and bottom edges: the frame ends at them.
  const QPoint Moved = Preview().CropFrame().center().toPoint();
  Drag(Moved, Moved + QPoint(2000, 2000));
  EXPECT_EQ(Edits(), QRectF(50, 50, 50, 50));
  EXPECT_EQ(Preview().CropFrame(), FrameOf(50, 50, 50, 50));
  // And past the left and top edges: at 0.
  const QPoint Back = Preview().CropFrame().center().toPoint();
  Drag(Back, Back - QPoint(2000, 2000));
  EXPECT_EQ(Edits(), QRectF(0, 0, 50, 50));
  EXPECT_EQ(Preview().CropFrame(), FrameOf(0, 0, 50, 50));
}

TEST_F(CropFrameTest, HandlesResizeTheFrameAndAnOverhangShrinksIt) {
  // The bottom-right handle 30 % further: width and height 80.
  const QRectF Frame = FrameOf(10, 10, 50, 50);
  Drag(Frame.bottomRight().toPoint(), (Frame.bottomRight() + QPointF(180, 135)).toPoint());
  EXPECT_EQ(Edits(), QRectF(10, 10, 80, 80));
  EXPECT_EQ(Preview().CropFrame(), FrameOf(10, 10, 80, 80));

  // The top-left handle dragged 50 pixels beyond the picture's corner: 590 x 455 pixels from
  // -8 % and -11 % (98 % and 101 % of the sides); the overhang comes off the size and the frame
  // starts at the corner.
  Drag(FrameOf(10, 10, 80, 80).topLeft().toPoint(),
       (Picture.topLeft() - QPointF(50, 50)).toPoint());
  EXPECT_EQ(Edits(), QRectF(0, 0, 98 - 8, 101 - 11));
  EXPECT_EQ(Preview().CropFrame(), FrameOf(0, 0, 90, 90));

  // The right-edge handle beyond the right edge: the width ends at it.
  const QRectF Now = Preview().CropFrame();
  Drag(QPoint(int(Now.right()), int(Now.center().y())),
       QPoint(int(Now.right()) + 500, int(Now.center().y())));
  EXPECT_EQ(Edits(), QRectF(0, 0, 100, 90));
  EXPECT_EQ(Preview().CropFrame(), FrameOf(0, 0, 100, 90));
}

TEST_F(CropFrameTest, SizingCursorsOverTheHandles) {
  const QRectF F = FrameOf(10, 10, 50, 50);
  struct Case {
    const char* Where;
    QPointF At;
    Qt::CursorShape Cursor;
  };
  const Case Cases[] = {
      {"top left", F.topLeft(), Qt::SizeFDiagCursor},
      {"bottom right", F.bottomRight(), Qt::SizeFDiagCursor},
      {"top right", F.topRight(), Qt::SizeBDiagCursor},
      {"bottom left", F.bottomLeft(), Qt::SizeBDiagCursor},
      {"top", QPointF(F.center().x(), F.top()), Qt::SizeVerCursor},
      {"bottom", QPointF(F.center().x(), F.bottom()), Qt::SizeVerCursor},
      {"left", QPointF(F.left(), F.center().y()), Qt::SizeHorCursor},
      {"right", QPointF(F.right(), F.center().y()), Qt::SizeHorCursor},
      {"inside", F.center(), Qt::SizeAllCursor},
      {"outside", F.topLeft() - QPointF(20, 20), Qt::ArrowCursor},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Where);
    QTest::mouseMove(Viewport(), C.At.toPoint());
    EXPECT_EQ(Preview().View()->ViewCursor(), C.Cursor);
  }
  // In automatic mode the frame is not the mouse's to move.
  Click("btn_cropAuto");
  QTest::mouseMove(Viewport(), F.topLeft().toPoint() - QPoint(20, 20));
  QTest::mouseMove(Viewport(), F.center().toPoint());
  EXPECT_EQ(Preview().View()->ViewCursor(), Qt::ArrowCursor);
  // On another page neither.
  Click("btn_cropManual");
  Form->CommonItemClick(edBorder);
  const QRectF Before = Preview().CropFrame();
  Drag(Before.center().toPoint(), Before.center().toPoint() + QPoint(50, 50));
  EXPECT_EQ(Preview().CropFrame(), Before);
}

}  // namespace
}  // namespace lumora
