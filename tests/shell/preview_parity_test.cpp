// What the preview shows is what the run writes. For a table of settings the preview of a
// 1200 x 900 source (with cropping on: the part of the preview inside the crop frame) is compared
// with the file the run writes for the same settings, scaled to the preview's size:
// - geometry: one scale for both sides (within a pixel), and every edge the two pictures show
//   (the source's halves, the border, the canvas) at the same place within one pixel, found
//   where the red or the green channel crosses mid-level along rows and columns;
// - colour: the mean difference at most 3 levels of 255 (both sides resample differently: the
//   preview from its cached 800 x 600 copy, the run from the full picture).
#include <QDir>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "imaging/ops/geometry_ops.h"
#include "preview_fixture.h"
#include "shell/dialogs/dialog_results.h"

namespace lumora {
namespace {

// Red steps down half way across, green half way down; blue runs across as a gradient, so that
// a picture turned or mirrored the wrong way shows in every colour.
QImage Source() {
  QImage Picture(1200, 900, QImage::Format_RGB32);
  for (int Y = 0; Y < Picture.height(); ++Y) {
    auto* Row = reinterpret_cast<QRgb*>(Picture.scanLine(Y));
    for (int X = 0; X < Picture.width(); ++X)
      Row[X] = qRgb(X < 600 ? 230 : 30, Y < 450 ? 210 : 40, 40 + 160 * X / 1199);
  }
  return Picture;
}

// Where the channel crosses mid-level between neighbouring samples, in pixels (centres at .5).
std::vector<double> Crossings(const std::vector<int>& Values) {
  constexpr double kMid = 127.5;
  std::vector<double> Found;
  for (size_t I = 0; I + 1 < Values.size(); ++I) {
    const double A = Values[I], B = Values[I + 1];
    if ((A < kMid) != (B < kMid)) Found.push_back(double(I) + 0.5 + (kMid - A) / (B - A));
  }
  return Found;
}

std::vector<int> Line(const QImage& Picture, bool AlongRow, int At, bool Red) {
  std::vector<int> Values;
  const int Length = AlongRow ? Picture.width() : Picture.height();
  for (int I = 0; I < Length; ++I) {
    const QRgb P = AlongRow ? Picture.pixel(I, At) : Picture.pixel(At, I);
    Values.push_back(Red ? qRed(P) : qGreen(P));
  }
  return Values;
}

void ExpectSamePicture(const QImage& Shown, const QImage& Written) {
  ASSERT_FALSE(Shown.isNull());
  ASSERT_FALSE(Written.isNull());
  // One scale for both sides.
  const double Scale = double(Shown.width()) / Written.width();
  EXPECT_NEAR(Shown.height(), Written.height() * Scale, 1.0)
      << "preview " << Shown.width() << " x " << Shown.height() << ", output " << Written.width()
      << " x " << Written.height();
  const QImage A = Shown.convertToFormat(QImage::Format_RGB32);
  const QImage B = imaging::resample(Written, Shown.size(), imaging::ResampleFilter::Bilinear)
                       .convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(A.size(), B.size());

  for (bool AlongRow : {true, false}) {
    const int Across = AlongRow ? A.height() : A.width();
    for (double Fraction : {0.25, 0.5, 0.75}) {
      const int At = int(Fraction * Across);
      for (bool Red : {true, false}) {
        SCOPED_TRACE(::testing::Message()
                     << (AlongRow ? "row " : "column ") << At << (Red ? " red" : " green"));
        const std::vector<double> Here = Crossings(Line(A, AlongRow, At, Red));
        const std::vector<double> There = Crossings(Line(B, AlongRow, At, Red));
        ASSERT_EQ(Here.size(), There.size());
        for (size_t I = 0; I < Here.size(); ++I)
          EXPECT_NEAR(Here[I], There[I], 1.0) << "edge " << I;
      }
    }
  }

  double Sum = 0;
  for (int Y = 0; Y < A.height(); ++Y) {
    const auto* Ra = reinterpret_cast<const QRgb*>(A.constScanLine(Y));
    const auto* Rb = reinterpret_cast<const QRgb*>(B.constScanLine(Y));
    for (int X = 0; X < A.width(); ++X)
      Sum += std::abs(qRed(Ra[X]) - qRed(Rb[X])) + std::abs(qGreen(Ra[X]) - qGreen(Rb[X])) +
             std::abs(qBlue(Ra[X]) - qBlue(Rb[X]));
  }
  EXPECT_LE(Sum / (3.0 * A.width() * A.height()), 3.0);
}

class PreviewParityTest : public PreviewFormTest {
 protected:
  void SetUp() override {
    PreviewFormTest::SetUp();
    // The completion dialog: no folder to open.
    Messages.OnDialog = [](QDialog&) { return int(drNo); };
  }

 public:
  void Resize(int Rule, int Width, int Height) {
    Check("cb_resizeEnable");
    SetNumber("edt_resizeWidth", Width);
    SetNumber("edt_resizeHeight", Height);
    Choose("cbb_resizeRule", Rule);
  }
  void Percent(int Value) {
    Check("cb_resizeEnable");
    Click("btn_resizeByPercent");
    SetNumber("edt_percent", Value);
  }
  void Border(int Unit, int Width) {
    Check("cb_ApplyBorder");
    Choose("cb_BorderSameMethod", Unit);
    SetNumber("sedt_BorderWidth", Width);
  }
  void ManualCrop(double L, double T, double W, double H) {
    Check("cb_cropEnable");
    Click("btn_cropManual");
    SetNumber("edt_cropLeft", L);
    SetNumber("edt_cropTop", T);
    SetNumber("edt_cropWidth", W);
    SetNumber("edt_cropHeight", H);
  }
  void AutoCrop(int Ratio, const char* Orientation) {
    Check("cb_cropEnable");
    Choose("cbb_cropRatio", Ratio);
    Check(Orientation);
  }

  // The preview picture, or its part inside the crop frame (shown at its own size).
  QImage ShownPicture() {
    Preview().WaitForPreview();
    QCoreApplication::processEvents();
    QImage Shown = Preview().OriginBmp();
    if (!Control<QCheckBox>("cb_cropEnable").isChecked()) return Shown;
    EXPECT_DOUBLE_EQ(Preview().Zoom(), 100) << "crop cases are shown at the output's size";
    const QRectF Picture = Preview().View()->PictureRect();
    const QRectF Frame = Preview().CropFrame();
    const QRect Inside(qRound(Frame.x() - Picture.x()), qRound(Frame.y() - Picture.y()),
                       qRound(Frame.width()), qRound(Frame.height()));
    return Shown.copy(Inside & Shown.rect());
  }
  QImage Written(const QString& Folder) {
    QDir().mkpath(Folder);
    Control<QComboBox>("cbb_desFolder").setEditText(Folder);
    Form->ConvertClick();
    auto Read = imaging::readImage(Folder + "/source.png");
    EXPECT_TRUE(Read) << Folder.toStdString();
    return Read ? Read->pixels : QImage();
  }
};

struct ParityCase {
  const char* Name;
  std::function<void(PreviewParityTest&)> Apply;
};

TEST_F(PreviewParityTest, PreviewShowsWhatTheRunWrites) {
  const std::vector<ParityCase> Cases = {
      {"as it is (fitted into the view)", [](auto&) {}},
      {"fit 640 x 480", [](auto& T) { T.Resize(0, 640, 480); }},
      {"stretch 1000 x 400", [](auto& T) { T.Resize(1, 1000, 400); }},
      {"center 1000 x 1000", [](auto& T) { T.Resize(2, 1000, 1000); }},
      {"crop rule 500 x 500", [](auto& T) { T.Resize(3, 500, 500); }},
      {"50 %", [](auto& T) { T.Percent(50); }},
      {"150 %, fitted without resampling", [](auto& T) { T.Percent(150); }},
      {"border 24 pixels", [](auto& T) { T.Border(0, 24); }},
      {"border 5 % on fit 800 x 600",
       [](auto& T) {
         T.Resize(0, 800, 600);
         T.Border(1, 5);
       }},
      {"center with a border",
       [](auto& T) {
         T.Resize(2, 1000, 1000);
         T.Border(0, 10);
       }},
      {"rotated left", [](auto& T) { T.Panel().RotateSelectedImageClick(90); }},
      {"rotated right with a border",
       [](auto& T) {
         T.Panel().RotateSelectedImageClick(-90);
         T.Border(0, 20);
       }},
      {"brightness, contrast, saturation",
       [](auto& T) {
         T.SetNumber("edt_brightness", 40);
         T.SetNumber("edt_contrast", 20);
         T.SetNumber("edt_Saturation", -30);
       }},
      {"grayscale", [](auto& T) { T.Choose("cbb_GrayScale", 1); }},
      {"auto crop 16 x 9 lying",
       [](auto& T) {
         T.Resize(0, 640, 480);
         T.AutoCrop(8, "cb_cropLandscape");
       }},
      {"manual crop",
       [](auto& T) {
         T.Resize(0, 640, 480);
         T.ManualCrop(10, 20, 50, 60);
       }},
      {"auto crop 4 x 3 on a turned, bordered picture",
       [](auto& T) {
         T.Resize(0, 640, 480);
         T.Border(0, 10);
         T.Panel().RotateSelectedImageClick(90);
         T.AutoCrop(4, "cb_cropFit");
       }},
  };
  int Index = 0;
  for (const ParityCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    RestartForm();
    AddPictures({WritePicture("source.png", Source())});
    ShowPreviewOf(0);
    Click("ToPng");
    C.Apply(*this);
    const QImage Shown = ShownPicture();
    ExpectSamePicture(Shown, Written(Root.filePath(QString("out/%1").arg(Index++))));
  }
}

}  // namespace
}  // namespace lumora
