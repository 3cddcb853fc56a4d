// The pipeline's size decisions: a reduced JPEG decode must end exactly like a full one, with
// the same quality within a fraction of a decibel.
#include "engine/process_image.h"

#include "run_fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumora {
namespace {

// Smooth shading with fine detail, like a photograph: enough for a resampler to be judged by.
QImage PhotoLike(QSize Size) {
  // Format_RGB32 stores each scanline as QRgb words, so a row can be written through a QRgb
  // pointer.
  QImage Image(Size, QImage::Format_RGB32);
  for (int Y = 0; Y < Size.height(); ++Y) {
    auto* Row = reinterpret_cast<QRgb*>(Image.scanLine(Y));
    for (int X = 0; X < Size.width(); ++X) {
      const double Shade = 0.5 + 0.5 * std::sin(X * 0.013) * std::cos(Y * 0.011);
      const double Detail = 0.5 + 0.5 * std::sin(X * 0.21 + Y * 0.17);
      const int R = int(200 * Shade + 50 * Detail);
      const int G = int(160 * Shade + 60 * std::fabs(std::sin(Y * 0.05)));
      const int B = int(255 * (1 - Shade) * 0.8 + 40 * Detail);
      Row[X] = qRgb(std::min(R, 255), std::min(G, 255), std::min(B, 255));
    }
  }
  return Image;
}

// Returns the peak signal-to-noise ratio of the R, G and B bytes, with a peak of 255. It loops
// over A's size and reads B at the same coordinates, so B must be at least as large as A.
double Psnr(const QImage& A, const QImage& B) {
  const QImage X = A.convertToFormat(QImage::Format_RGB32);
  const QImage Y = B.convertToFormat(QImage::Format_RGB32);
  double Sum = 0;
  for (int Row = 0; Row < X.height(); ++Row)
    for (int Col = 0; Col < X.width(); ++Col) {
      const QRgb P = X.pixel(Col, Row), Q = Y.pixel(Col, Row);
      // Shifts 0, 8 and 16 select blue, green and red in a QRgb; the alpha byte is left out.
      for (int Shift : {0, 8, 16}) {
        const double D = double((P >> Shift) & 0xFF) - double((Q >> Shift) & 0xFF);
        Sum += D * D;
      }
    }
  const double Mse = Sum / (3.0 * X.width() * X.height());
  // The 1e-12 floor keeps identical images from dividing by zero; they score about 168 dB instead
  // of infinity.
  return 10 * std::log10(255.0 * 255.0 / std::max(Mse, 1e-12));
}

// A Lanczos-3 reduction by a whole factor (the kernel widened by it), computed in floating point:
// the quality reference both paths are measured against.
QImage LanczosReduced(const QImage& Source, int Factor) {
  constexpr double Pi = 3.14159265358979323846;
  // Dividing by Factor widens the kernel, so each side covers 3 * Factor source pixels. Below 1e-9
  // it returns 1 so it never computes 0/0.
  const auto Kernel = [&](double X) {
    X = std::fabs(X) / Factor;
    if (X < 1e-9) return 1.0;
    if (X >= 3) return 0.0;
    return 3 * std::sin(Pi * X) * std::sin(Pi * X / 3) / (Pi * Pi * X * X);
  };
  // Integer division, so 1600x1200 at Factor 4 becomes 400x300.
  const int W = Source.width() / Factor, H = Source.height() / Factor;
  // One pass per axis; a pixel's centre in source coordinates is (i + 0.5) * Factor - 0.5.
  const auto Pass = [&](const std::vector<double>& In, int InW, int InH, bool Horizontal) {
    const int OutW = Horizontal ? W : InW, OutH = Horizontal ? InH : H;
    std::vector<double> Out(size_t(OutW) * OutH * 3);
    for (int Y = 0; Y < OutH; ++Y)
      for (int X = 0; X < OutW; ++X) {
        const int I = Horizontal ? X : Y;
        const int Limit = Horizontal ? InW : InH;
        const double Centre = (I + 0.5) * Factor - 0.5;
        double Sum[3] = {0, 0, 0}, Weights = 0;
        // For Factor 4 and I = 0 the centre is 1.5, so S runs from int(-10.5) = -10 to int(13.5) +
        // 1 = 14. Out-of-range taps are clamped onto the edge pixels, which repeats the border.
        for (int S = int(Centre - 3 * Factor); S <= int(Centre + 3 * Factor) + 1; ++S) {
          const double Wt = Kernel(S - Centre);
          if (Wt == 0) continue;
          const int Clamped = std::clamp(S, 0, Limit - 1);
          const size_t At =
              Horizontal ? (size_t(Y) * InW + Clamped) * 3 : (size_t(Clamped) * InW + X) * 3;
          for (int C = 0; C < 3; ++C)
            Sum[C] += Wt * In[At + C];
          Weights += Wt;
        }
        // Dividing by the summed weights makes the taps add up to one near the edges and after
        // truncation.
        for (int C = 0; C < 3; ++C)
          Out[(size_t(Y) * OutW + X) * 3 + C] = Sum[C] / Weights;
      }
    return Out;
  };
  std::vector<double> Pixels(size_t(Source.width()) * Source.height() * 3);
  for (int Y = 0; Y < Source.height(); ++Y)
    for (int X = 0; X < Source.width(); ++X) {
      const QRgb P = Source.pixel(X, Y);
      const size_t At = (size_t(Y) * Source.width() + X) * 3;
      Pixels[At] = qRed(P);
      Pixels[At + 1] = qGreen(P);
      Pixels[At + 2] = qBlue(P);
    }
  // The horizontal pass gives W by Source.height(); the vertical pass then takes that as input,
  // with InW = W, and gives W by H.
  const auto Rows = Pass(Pixels, Source.width(), Source.height(), true);
  const auto Done = Pass(Rows, W, Source.height(), false);
  QImage Out(W, H, QImage::Format_RGB32);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      const size_t At = (size_t(Y) * W + X) * 3;
      // Lanczos lobes can overshoot, so values are rounded and then clamped into 0..255.
      const auto Byte = [](double V) { return std::clamp(int(std::lround(V)), 0, 255); };
      Out.setPixel(X, Y, qRgb(Byte(Done[At]), Byte(Done[At + 1]), Byte(Done[At + 2])));
    }
  return Out;
}

// Sets Rule to 0 and Filter to the given value on the by-size record of the test::Stretch fixture;
// the cases use Filter 0, 1 and 2.
std::shared_ptr<TResizeInfo> Fit(int W, int H, int Filter) {
  auto Info = test::Stretch(W, H);
  auto* S = Info->bySize();
  S->Rule = 0;
  S->Filter = Filter;
  return Info;
}

// Encodes a 1600x1200 image at JPEG quality 95. It then runs both a full decode and a decode at
// the size ReducedDecodeSize picks through ProcessImage. Both must land on the same 400x300 size,
// and their quality is compared against a reference made from the uncompressed original.
TEST(ProcessImageReducedDecode, EndsAtTheFullDecodeSizeAndQuality) {
  QTemporaryDir Dir;
  const QImage Original = PhotoLike({1600, 1200});
  imaging::TIOParamsVals Params;
  Params.JPEG_Quality = 95;
  const QString Path = Dir.filePath(QStringLiteral("photo.jpg"));
  ASSERT_TRUE(imaging::writeImage(Path, Original, Params));
  auto Info = imaging::readInfo(Path);
  ASSERT_TRUE(Info);

  for (int Filter : {1, 2}) {
    SCOPED_TRACE(Filter);
    TConvertInfo Job;
    Job.PSizeInfo = Fit(400, 300, Filter);
    // In the table test below, this target gives 400x300 for Filter 1 and 800x600 for Filter 2.
    const QSize Reduced = ReducedDecodeSize(Job, Info.value(), kAllSteps);
    ASSERT_FALSE(Reduced.isEmpty());

    auto Full = imaging::readImage(Path);
    ASSERT_TRUE(Full);
    imaging::ReadOptions Options;
    Options.reduceTo = Reduced;
    auto Small = imaging::readImage(Path, 0, Options);
    ASSERT_TRUE(Small);
    // Without this check the test could pass while the decoder ignores reduceTo.
    ASSERT_LT(Small->pixels.width(), Full->pixels.width()) << "the decoder really reduced";

    // Both calls get the file's stored size, so the reduced path knows the true original
    // dimensions even though its pixels are smaller.
    const QSize Stored(Info->width, Info->height);
    QImage FullPath = Full->pixels, ReducedPath = Small->pixels;
    ProcessImage(FullPath, Stored, psResample, 0, Job, nullptr);
    ProcessImage(ReducedPath, Stored, psResample, 0, Job, nullptr);
    ASSERT_EQ(ReducedPath.size(), FullPath.size());
    EXPECT_EQ(ReducedPath.size(), QSize(400, 300));

    // Factor 4 is 1600 / 400. The reference comes from Original, so both paths carry the JPEG
    // loss.
    const QImage Reference = LanczosReduced(Original, 4);
    // The reduced path may score up to 0.3 dB below the full path; scoring higher also passes.
    EXPECT_GE(Psnr(ReducedPath, Reference), Psnr(FullPath, Reference) - 0.3)
        << Psnr(ReducedPath, Reference) << " " << Psnr(FullPath, Reference);
  }
}

// The source is a 1600x1200 JPEG. Filter 1 with target 400x300 decodes at the target size. Filter
// 2 decodes at twice the target, so 800x600, and for target 800x600 that is the full 1600x1200. A
// target larger than half, Filter 0, a PNG, kOnePdfSteps or no resize record all give an empty
// size.
TEST(ProcessImageReducedDecode, OnlyForJpegsShrunkByHalfWithASmoothingFilter) {
  imaging::ReaderParams Jpeg;
  Jpeg.format = imaging::FileFormat::Jpeg;
  Jpeg.width = 1600;
  Jpeg.height = 1200;
  // Png is copied from Jpeg so the format is the only difference.
  imaging::ReaderParams Png = Jpeg;
  Png.format = imaging::FileFormat::Png;
  struct Case {
    const char* Name;
    std::shared_ptr<TResizeInfo> Resize;
    const imaging::ReaderParams* Source;
    std::uint8_t Steps;
    QSize Expected;
  };
  for (const Case& C : {Case{"bilinear quarter", Fit(400, 300, 1), &Jpeg, kAllSteps, {400, 300}},
                        Case{"bicubic quarter", Fit(400, 300, 2), &Jpeg, kAllSteps, {800, 600}},
                        Case{"bicubic half", Fit(800, 600, 2), &Jpeg, kAllSteps, {1600, 1200}},
                        Case{"less than half", Fit(900, 700, 1), &Jpeg, kAllSteps, {}},
                        Case{"nearest", Fit(400, 300, 0), &Jpeg, kAllSteps, {}},
                        Case{"png", Fit(400, 300, 1), &Png, kAllSteps, {}},
                        Case{"one pdf", Fit(400, 300, 1), &Jpeg, kOnePdfSteps, {}},
                        Case{"no resize", nullptr, &Jpeg, kAllSteps, {}}}) {
    // Each case gets a fresh job with only PSizeInfo set.
    TConvertInfo Job;
    Job.PSizeInfo = C.Resize;
    EXPECT_EQ(ReducedDecodeSize(Job, *C.Source, C.Steps), C.Expected) << C.Name;
  }
}

}  // namespace
}  // namespace lumora
