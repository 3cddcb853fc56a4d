// The preview's cache and plan: the cache window around the strip, reduced pictures read in the
// background, entries dropped and looked up by exact path; and the sizes, fit and zoom the
// settings give the preview picture, which the rendered picture must match.
#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include "encoders.h"
#include "imagelist/preview_manager.h"
#include "imagelist/preview_render.h"
#include "resize_fixtures.h"

namespace lumora {
namespace {

void WriteFile(const QString& Path, const QByteArray& Bytes) {
  QFile File(Path);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  File.write(Bytes);
}

QStringList Sorted(QStringList List) {
  List.sort();
  return List;
}

// ---- Cache ----

TEST(PreviewCache, WindowHoldsTheEntriesAroundTheCentreAndTheSelection) {
  TKtPreviewmanager Cache;
  Cache.Initialize(800, 800, 10, 20, imaging::ResampleFilter::Bilinear);
  QStringList Files;
  for (int I = 0; I < 100; ++I)
    Files << QString("/missing/picture_%1.jpg").arg(I, 3, 10, QChar('0'));

  // Entry 50 at the strip's left edge: entries 40 to 70.
  Cache.PreviewCenterChange(50, Files);
  EXPECT_EQ(Sorted(Cache.CachedFiles()), Files.mid(40, 31));

  // Near the start, with the selected entry far away: 0 to 25, and the selection.
  Cache.PreviewCenterChange(5, Files, Files[90]);
  EXPECT_EQ(Sorted(Cache.CachedFiles()), Files.mid(0, 26) << Files[90]);

  // Nothing in sight but the selection.
  Cache.PreviewCenterChange(-1, Files, Files[90]);
  EXPECT_EQ(Cache.CachedFiles(), QStringList({Files[90]}));
  Cache.WaitForDone();
}

TEST(PreviewCache, ReadsReducedPicturesInTheBackground) {
  QTemporaryDir Dir;
  const QString Large = Dir.filePath("large.jpg");
  WriteFile(Large, testing::encodeJpeg(testing::quadrants(1600, 1200)));
  const QString Small = Dir.filePath("small.jpg");
  WriteFile(Small, testing::encodeJpeg(testing::quadrants(300, 200)));
  const QString Broken = Dir.filePath("broken.jpg");
  WriteFile(Broken, QByteArray("\xFF\xD8\xFF\xE0 not really", 15));

  TKtPreviewmanager Cache;
  Cache.Initialize(800, 800, 10, 20, imaging::ResampleFilter::Bilinear);
  QSignalSpy Loaded(&Cache, &TKtPreviewmanager::PreviewLoaded);
  QSignalSpy Failed(&Cache, &TKtPreviewmanager::PreviewFailed);
  // Not read yet: nothing now, the picture later.
  EXPECT_TRUE(Cache.GetPreview(Large).Picture.isNull());
  Cache.PreviewCenterChange(0, {Large, Small, Broken}, Large);
  Cache.WaitForDone();

  const TPreviewPicture Reduced = Cache.GetPreview(Large);
  EXPECT_EQ(Reduced.Picture.size(), QSize(800, 600));
  EXPECT_EQ(Reduced.Stored, QSize(1600, 1200));
  // The top-left quadrant is still red after the reduction.
  EXPECT_GT(qRed(Reduced.Picture.pixel(100, 100)), 200);
  EXPECT_LT(qGreen(Reduced.Picture.pixel(100, 100)), 60);
  const TPreviewPicture Kept = Cache.GetPreview(Small);
  EXPECT_EQ(Kept.Picture.size(), QSize(300, 200));
  EXPECT_EQ(Kept.Stored, QSize(300, 200));
  EXPECT_TRUE(Cache.GetPreview(Broken).Picture.isNull());
  EXPECT_FALSE(Cache.GetPreview(Broken).Error.isEmpty());

  QStringList Announced;
  for (const QList<QVariant>& Call : Loaded)
    Announced << Call[0].toString();
  EXPECT_EQ(Sorted(Announced), Sorted({Large, Small}));
  ASSERT_EQ(Failed.size(), 1);
  EXPECT_EQ(Failed[0][0].toString(), Broken);
  // Two 4-byte pictures, and nothing for the broken file.
  EXPECT_EQ(Cache.CachedBytes(), (800 * 600 + 300 * 200) * 4);
}

TEST(PreviewCache, EntriesAreFoundByTheExactPathAndDroppedOnRequest) {
  QTemporaryDir Dir;
  const QString Real = Dir.filePath("real.jpg");
  WriteFile(Real, testing::encodeJpeg(testing::quadrants(64, 48)));
  TKtPreviewmanager Cache;
  EXPECT_TRUE(Cache.CreatePreview("/p/a.jpg"));
  EXPECT_FALSE(Cache.CreatePreview("/p/a.jpg"));
  EXPECT_TRUE(Cache.CreatePreview("/p/A.jpg"));
  EXPECT_EQ(Cache.IndexOfPreview("/p/a.jpg"), 0);
  EXPECT_EQ(Cache.IndexOfPreview("/p/A.jpg"), 1);
  EXPECT_EQ(Cache.IndexOfPreview("/p/b.jpg"), -1);
  Cache.RemovePreview("/p/a.jpg");
  EXPECT_FALSE(Cache.PreviewExists("/p/a.jpg"));
  EXPECT_EQ(Cache.IndexOfPreview("/p/A.jpg"), 0);

  // A picture whose entry went while it was being read is not taken in.
  QSignalSpy Loaded(&Cache, &TKtPreviewmanager::PreviewLoaded);
  Cache.CreatePreview(Real);
  Cache.RemoveAllPreview();
  Cache.WaitForDone();
  QCoreApplication::processEvents();
  EXPECT_EQ(Cache.Count(), 0);
  EXPECT_TRUE(Loaded.isEmpty());
}

TEST(PreviewCache, FitIsNeededWhenEitherSideIsLarger) {
  EXPECT_TRUE(TKtPreviewmanager::IsNeededToFit(4000, 3000, 900, 700));
  EXPECT_FALSE(TKtPreviewmanager::IsNeededToFit(800, 600, 900, 700));
  EXPECT_TRUE(TKtPreviewmanager::IsNeededToFit(800, 600, 700, 900));
  EXPECT_FALSE(TKtPreviewmanager::IsNeededToFit(900, 700, 900, 700));
}

// ---- Plan ----

struct PlanCase {
  const char* Name;
  QSize Stored;
  float Angle;
  std::shared_ptr<TResizeInfo> Resize;
  std::shared_ptr<TBorderInfo> Border;
  QSize View;
  QSize Resample;  // the picture after the resample step
  QSize Picture;   // the finished picture
  bool Fited;
  double Zoom;
  TBlankScale Blank;
};

TEST(PreviewPlan, SizesFitAndZoomFollowTheSettings) {
  const QSize View(900, 700);
  const std::vector<PlanCase> Cases = {
      // Reduced to 800 x 600; the output is larger than the view.
      {"no resize",
       {4000, 3000},
       0,
       nullptr,
       nullptr,
       View,
       {800, 600},
       {800, 600},
       true,
       112.5,
       {}},
      // At its own size, 100 %.
      {"small", {800, 600}, 0, nullptr, nullptr, View, {800, 600}, {800, 600}, false, 100, {}},
      // Turned: 800 x 600 against the view's sides exchanged.
      {"small turned",
       {800, 600},
       90,
       nullptr,
       nullptr,
       View,
       {800, 600},
       {600, 800},
       true,
       87.5,
       {}},
      // Not fitted when turned: shown at the output's size, not its unturned width.
      {"turned at its size",
       {400, 300},
       90,
       nullptr,
       nullptr,
       View,
       {400, 300},
       {300, 400},
       false,
       100,
       {}},
      // The box brought into 800 x 800, the picture centred on it.
      {"center",
       {4000, 3000},
       0,
       test::Box(1000, 1000, 2),
       nullptr,
       View,
       {800, 600},
       {800, 800},
       true,
       87.5,
       {0, 0.25f}},
      // The border in preview pixels (10 at 1000 is 8 at 800), on the box.
      {"center with border",
       {4000, 3000},
       0,
       test::Box(1000, 1000, 2),
       test::Border(10, 10, 10, 10),
       View,
       {800, 600},
       {816, 816},
       true,
       700.0 / 8.16,
       {0, 200.0f / 816}},
      // Covering the box, then cut to it.
      {"crop rule",
       {4000, 3000},
       0,
       test::Box(1500, 1500, 3),
       nullptr,
       View,
       {1066, 800},
       {800, 800},
       true,
       87.5,
       {}},
      {"stretch",
       {4000, 3000},
       0,
       test::Box(1000, 400, 1),
       nullptr,
       View,
       {800, 320},
       {800, 320},
       true,
       112.5,
       {}},
      // A percent output that needs fitting is not resampled; a small one is.
      {"percent fitted",
       {4000, 3000},
       0,
       test::Percent(50),
       nullptr,
       View,
       {800, 600},
       {800, 600},
       true,
       112.5,
       {}},
      {"percent small",
       {4000, 3000},
       0,
       test::Percent(10),
       nullptr,
       View,
       {400, 300},
       {400, 300},
       false,
       100,
       {}},
      // Percent widths of the resampled size, scaled to the preview: 5 % of 1000 is 50, 40 at 800.
      {"percent border",
       {4000, 3000},
       0,
       test::Box(1000, 750),
       test::Border(5, 5, 5, 5, 1),
       View,
       {800, 600},
       {880, 660},
       true,
       900.0 / 8.8,
       {}},
  };
  for (const PlanCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TConvertInfo Job;
    Job.PSizeInfo = C.Resize;
    Job.PBorder = C.Border ? C.Border : std::make_shared<TBorderInfo>();
    const TPreviewPlan Plan = PlanPreview(C.Stored, C.Angle, Job, C.View);
    EXPECT_EQ(Plan.Resample, C.Resample);
    EXPECT_EQ(Plan.Picture, C.Picture);
    EXPECT_EQ(Plan.Fited, C.Fited);
    EXPECT_NEAR(Plan.Zoom, C.Zoom, 1e-3);
    EXPECT_FLOAT_EQ(Plan.Blank.X, C.Blank.X);
    EXPECT_FLOAT_EQ(Plan.Blank.Y, C.Blank.Y);
    // The pixels come out at the size the frame and the zoom were placed for.
    const QImage Rendered =
        RenderPreview(test::CodedPicture(Plan.Source.width(), Plan.Source.height()), Plan);
    EXPECT_EQ(Rendered.size(), Plan.Picture);
  }
}

TEST(PreviewPlan, SharpenIsScaledToThePreviewAndBlurIsNot) {
  TConvertInfo Job;
  Job.PSizeInfo = test::Box(1600, 1200);
  Job.PBorder = std::make_shared<TBorderInfo>();
  TCorrectionInfo Correct;
  Correct.Sharpen = 40;
  Job.PCorrect = std::make_shared<TCorrectionInfo>(Correct);
  // Box 1600 wide, preview picture 800 wide: half the sharpening.
  TPreviewPlan Plan = PlanPreview({4000, 3000}, 0, Job, {900, 700});
  ASSERT_TRUE(Plan.Correction);
  EXPECT_TRUE(Plan.Correction->IsPre);
  EXPECT_EQ(Plan.Correction->Sharpen, 20);
  Correct = {};
  Correct.Blur = 4;
  Job.PCorrect = std::make_shared<TCorrectionInfo>(Correct);
  Plan = PlanPreview({4000, 3000}, 0, Job, {900, 700});
  EXPECT_EQ(Plan.Correction->Blur, 4);
}

TEST(PreviewRenderer, OnlyTheLatestWaitingRequestIsRendered) {
  TPreviewRenderer Renderer;
  QList<quint64> Delivered;
  QObject::connect(&Renderer, &TPreviewRenderer::Rendered,
                   [&Delivered](quint64 Serial, const QImage&) { Delivered << Serial; });
  TConvertInfo Job;
  Job.PBorder = std::make_shared<TBorderInfo>();
  const TPreviewPlan Plan = PlanPreview({600, 400}, 0, Job, {900, 700});
  const QImage Source = test::CodedPicture(600, 400);
  for (quint64 Serial = 1; Serial <= 5; ++Serial)
    Renderer.Request(Serial, Source, Plan);
  Renderer.Flush();
  // The first went at once; of the four that came while it rendered only the last is made.
  EXPECT_EQ(Delivered, QList<quint64>({1, 5}));
  EXPECT_FALSE(Renderer.Busy());
}

}  // namespace
}  // namespace lumora
