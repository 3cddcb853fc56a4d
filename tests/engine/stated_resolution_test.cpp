// The resolution a run's outputs state, read back by exiftool: the job's when it sets one, else
// the source's, and none for a source without one.
#include "engine/image_manager.h"

#include "imaging/registry.h"
#include "run_fixtures.h"
#include "scripted_observer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace lumora {
namespace {

// exiftool's view of each file's resolution, as "N dpi" or "none", whatever the format's tags.
QStringList StatedResolutions(const QStringList& Paths) {
  QProcess Tool;
  // -j prints one JSON object per file, including its SourceFile, and -n gives plain numbers
  // instead of formatted text; only the resolution tags are requested.
  Tool.start(QStringLiteral("exiftool"), QStringList{"-j", "-n", "-XResolution", "-ResolutionUnit",
                                                     "-PixelsPerUnitX", "-PixelsPerMeterX"} +
                                             Paths);
  // On timeout the list comes back empty, which fails the comparison with the three expected
  // entries.
  if (!Tool.waitForFinished(60000)) return {};
  QStringList Stated;
  for (const QJsonValue Entry : QJsonDocument::fromJson(Tool.readAllStandardOutput()).array()) {
    const QJsonObject Tags = Entry.toObject();
    const QString Ext = QFileInfo(Tags.value("SourceFile").toString()).suffix();
    const auto Dpi = [](double Value) { return QStringLiteral("%1 dpi").arg(std::lround(Value)); };
    const auto PerMetre = [&](const char* Tag) {
      const double Value = Tags.value(QLatin1String(Tag)).toDouble();
      // Pixels per metre to dpi: 11811 × 0.0254 = 299.999, rounded to "300 dpi". A missing tag
      // reads as 0 and gives "none".
      return Value > 0 ? Dpi(Value * 0.0254) : QStringLiteral("none");
    };
    const double X = Tags.value("XResolution").toDouble();
    // A missing ResolutionUnit reads as -1, which matches no unit and is stated as none.
    const int Unit = Tags.value("ResolutionUnit").toInt(-1);
    if (Ext == "png")
      Stated << PerMetre("PixelsPerUnitX");
    else if (Ext == "bmp")
      Stated << PerMetre("PixelsPerMeterX");
    else if (Ext == "jpg")
      Stated << (Unit == 1 ? Dpi(X) : QStringLiteral("none"));  // JFIF: 1 inches, 0 none
    else if (Ext == "tif")
      Stated << (Unit == 2 ? Dpi(X) : QStringLiteral("none"));  // 2 inches, 1 none
    else
      Stated << (X > 0 ? Dpi(X) : QStringLiteral("none"));  // pcx, psd
  }
  return Stated;
}

TEST(StatedResolution, TheSourcesOrTheJobsNeverADefault) {
  ASSERT_FALSE(QStandardPaths::findExecutable("exiftool").isEmpty())
      << "exiftool is missing: run scripts/deps.sh";
  QTemporaryDir Dir;
  const auto Source = [&](const char* Name, int Dpi) {
    imaging::TIOParamsVals Params;
    Params.DpiX = Params.DpiY = Dpi;
    const QString Path = Dir.filePath(Name);
    EXPECT_TRUE(imaging::writeImage(Path, test::Gradient(QSize(40, 30)), Params));
    return Path;
  };
  // A 200 dpi jpg, a 72 dpi png, and a png written with kNoResolution.
  const QStringList Sources = {Source("s200.jpg", 200), Source("s72.png", 72),
                               Source("none.png", imaging::kNoResolution)};
  const struct {
    TImageFormat Format;
    const char* Ext;
  } Formats[] = {{ifJpg, "jpg"}, {ifPng, "png"}, {ifTiff, "tif"},
                 {ifBmp, "bmp"}, {ifPcx, "pcx"}, {ifPsd, "psd"}};
  // Indexed below by the job's TImageFormat, so the order has to follow that enum.
  const TFormatInfo Records[] = {TJpgFormatInfo{}, TBmpFormatInfo{},
                                 TPngFormatInfo{}, TPdfFormatInfo{},
                                 TTgaFormatInfo{}, TTiffFormatInfo{.Compression = 5},
                                 TGifFormatInfo{}, TPsdFormatInfo{},
                                 TPcxFormatInfo{}, TIcoFormatInfo{}};
  for (const auto& F : Formats) {
    for (const int JobDpi : {0, 150}) {
      SCOPED_TRACE(std::string(F.Ext) + (JobDpi ? " job 150" : " no job resolution"));
      QStringList Outputs;
      for (const QString& S : Sources)
        Outputs << Dir.filePath(QStringLiteral("out%1/").arg(JobDpi) + QFileInfo(S).baseName() +
                                u'.' + F.Ext);
      QDir().mkpath(Dir.filePath(QStringLiteral("out%1").arg(JobDpi)));
      TConvertInfo Job = test::EachImageJob(Sources, Outputs, F.Format);
      Job.PFormatInfo = std::make_shared<TFormatInfo>(Records[F.Format]);
      if (JobDpi) {
        // Stretching to 40 × 30, the sources' own size, leaves the pixels as they are while
        // carrying the job's 150 dpi.
        Job.PSizeInfo = test::Stretch(40, 30);
        Job.PSizeInfo->bySize()->Resolution = JobDpi;
      }
      TKtImageManager Manager;
      test::TScriptedObserver Observer;
      // ASSERT ends the round before exiftool reads files that were never written.
      ASSERT_EQ(Manager.ConvertImages(Job, Observer).Converted, 3);
      const QStringList Expected =
          JobDpi ? QStringList(3, "150 dpi") : QStringList{"200 dpi", "72 dpi", "none"};
      EXPECT_EQ(StatedResolutions(Outputs).join(", ").toStdString(),
                Expected.join(", ").toStdString());
    }
  }
}

}  // namespace
}  // namespace lumora
