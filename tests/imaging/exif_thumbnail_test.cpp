// The EXIF thumbnail a JPEG keeps from its source: brought up to date with the written picture on
// request, left alone otherwise. exiftool writes the sources' thumbnails and extracts ours.
#include "imaging/metadata_writer.h"
#include "read_helpers.h"
#include "tool_fixtures.h"
#include "writer_test_helpers.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumora::imaging;
using namespace lumora::testing;

namespace {

QImage filled(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// Left half red, right half blue: a thumbnail shows whether it was made from this picture, the
// right way round.
QImage redBlue(int width, int height) {
  QImage image = filled(width, height, qRgb(230, 20, 20));
  for (int y = 0; y < height; ++y)
    for (int x = width / 2; x < width; ++x)
      image.setPixel(x, y, qRgb(20, 20, 230));
  return image;
}

// Every pixel different: a thumbnail of it compresses badly.
QImage noise(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  quint32 state = 12345;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      image.setPixel(x, y, QRgb(state >> 8) | 0xFF000000u);
    }
  return image;
}

QByteArray exiftoolOutput(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral("exiftool"), arguments);
  process.waitForFinished(60000);
  return process.readAllStandardOutput();
}

QByteArray thumbnailOf(const QString& path) {
  return exiftoolOutput({QStringLiteral("-b"), QStringLiteral("-ThumbnailImage"), path});
}

QString modelOf(const QString& path) {
  return QString::fromUtf8(
             exiftoolOutput({QStringLiteral("-s3"), QStringLiteral("-EXIF:Model"), path}))
      .trimmed();
}

Image decode(const QByteArray& jpeg) {
  QBuffer buffer;
  buffer.setData(jpeg);
  buffer.open(QIODevice::ReadOnly);
  auto image = readImage(buffer, QStringLiteral("t.jpg"), 0, {});
  if (!image) return {};
  return image.value();
}

class ExifThumbnail : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty())
        << "exiftool is missing: run scripts/deps.sh";
    ASSERT_TRUE(dir_.isValid());
  }

  QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

  // A JPEG source tagged by exiftool (`tags`), with `thumbnail` as its EXIF thumbnail when given.
  ReaderParams source(const char* name, const QStringList& tags, const QImage& thumbnail = {}) {
    const QString file = path(name);
    EXPECT_TRUE(writeImage(file, filled(40, 30, qRgb(40, 160, 40)), TIOParamsVals{}, nullptr));
    QStringList arguments{QStringLiteral("-overwrite_original")};
    arguments += tags;
    if (!thumbnail.isNull()) {
      const QString thumbFile = file + QStringLiteral(".thumb.jpg");
      EXPECT_TRUE(writeImage(thumbFile, thumbnail, TIOParamsVals{}, nullptr));
      arguments += QStringLiteral("-ThumbnailImage<=") + thumbFile;
    }
    arguments += file;
    const ToolRun tagged = runTool(QStringLiteral("exiftool"), arguments);
    EXPECT_TRUE(tagged.ok) << tagged.output.toStdString();
    auto info = readInfo(file);
    EXPECT_TRUE(info);
    return info ? info.value() : ReaderParams{};
  }

  QTemporaryDir dir_;
};

TEST_F(ExifThumbnail, ReplacedKeptOrDroppedAsTheParametersSay) {
  const QImage oldThumbnail = filled(64, 48, qRgb(40, 160, 40));
  const ReaderParams withThumbnail =
      source("thumb.jpg", {QStringLiteral("-EXIF:Model=Cam 7")}, oldThumbnail);
  ASSERT_FALSE(thumbnailOf(path("thumb.jpg")).isEmpty());
  const QByteArray sourceThumbnail = thumbnailOf(path("thumb.jpg"));
  const ReaderParams withoutThumbnail = source("plain.jpg", {QStringLiteral("-EXIF:Model=Cam 7")});
  ASSERT_TRUE(thumbnailOf(path("plain.jpg")).isEmpty());

  struct Case {
    const char* name;
    const ReaderParams* source;
    QImage picture;
    bool update, resetExif;
    QSize thumbnailSize;  // empty: the file has no thumbnail
    bool keepsOld;
  };
  const QImage wide = redBlue(300, 100);
  const QImage tall = redBlue(90, 240);
  const QImage tiny = redBlue(40, 20);
  for (const Case& c : {
           Case{"wide", &withThumbnail, wide, true, false, QSize(160, 53), false},
           Case{"tall", &withThumbnail, tall, true, false, QSize(45, 120), false},
           // Smaller than the box: not enlarged.
           Case{"tiny", &withThumbnail, tiny, true, false, QSize(40, 20), false},
           Case{"off", &withThumbnail, wide, false, false, oldThumbnail.size(), true},
           Case{"reset", &withThumbnail, wide, true, true, QSize(), false},
           Case{"noThumbnail", &withoutThumbnail, wide, true, false, QSize(), false},
       }) {
    SCOPED_TRACE(c.name);
    const QString file = path(c.name) + QStringLiteral(".jpg");
    TIOParamsVals params;
    params.UpdateExifThumbnail = c.update;
    params.ResetExif = c.resetExif;
    auto written = writeImage(file, c.picture, params, c.source);
    ASSERT_TRUE(written) << written.error().message.toStdString();

    auto info = readInfo(file);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->exifBlock.isEmpty(), c.resetExif);
    EXPECT_EQ(modelOf(file), c.resetExif ? QString() : QStringLiteral("Cam 7"));

    const QByteArray thumbnail = thumbnailOf(file);
    if (c.thumbnailSize.isEmpty()) {
      EXPECT_TRUE(thumbnail.isEmpty());
      continue;
    }
    if (c.keepsOld) {
      EXPECT_EQ(thumbnail, sourceThumbnail);
    }
    const Image shown = decode(thumbnail);
    ASSERT_EQ(shown.pixels.size(), c.thumbnailSize);
    if (c.keepsOld) continue;
    // No metadata inside the thumbnail itself.
    EXPECT_TRUE(shown.params.exifBlock.isEmpty());
    const int w = shown.pixels.width(), h = shown.pixels.height();
    for (int y : {1, h / 2, h - 2}) {
      EXPECT_TRUE(near(shown.pixels.pixel(2, y), qRgb(230, 20, 20), 40)) << "left, row " << y;
      EXPECT_TRUE(near(shown.pixels.pixel(w - 3, y), qRgb(20, 20, 230), 40)) << "right, row " << y;
    }
    // IFD1 describes a JPEG thumbnail with a resolution, and nothing of an uncompressed one.
    const QString tags =
        QString::fromUtf8(exiftoolOutput({QStringLiteral("-a"), QStringLiteral("-IFD1:all"),
                                          QStringLiteral("-s"), QStringLiteral("-n"), file}));
    EXPECT_TRUE(tags.contains(QStringLiteral("Compression"))) << tags.toStdString();
    EXPECT_TRUE(tags.contains(QStringLiteral("XResolution"))) << tags.toStdString();
    EXPECT_TRUE(tags.contains(QStringLiteral("ResolutionUnit"))) << tags.toStdString();
    EXPECT_FALSE(tags.contains(QStringLiteral("StripOffsets"))) << tags.toStdString();
  }
}

// A source whose EXIF nearly fills the APP1 segment: the new thumbnail would overflow it, so the
// thumbnail goes and the rest stays.
TEST_F(ExifThumbnail, DroppedWhenItWouldNotFitTheSegment) {
  const QString comment(60000, QLatin1Char('x'));
  const ReaderParams full =
      source("full.jpg",
             {QStringLiteral("-EXIF:Model=Cam 7"), QStringLiteral("-EXIF:UserComment=") + comment},
             filled(8, 8, qRgb(40, 160, 40)));
  ASSERT_FALSE(thumbnailOf(path("full.jpg")).isEmpty());

  // As large as a thumbnail gets, and not shrunk: its noise survives in full.
  const QImage picture = noise(160, 120);
  const QByteArray exif = updatedExif(full.exifBlock, 1, picture, true);
  ASSERT_FALSE(exif.isEmpty());
  EXPECT_LE(exif.size() + 6, 65533);

  TIOParamsVals params;
  params.UpdateExifThumbnail = true;
  const QString file = path("out.jpg");
  ASSERT_TRUE(writeImage(file, picture, params, &full));
  EXPECT_EQ(modelOf(file), QStringLiteral("Cam 7"));
  EXPECT_EQ(QString::fromUtf8(
                exiftoolOutput({QStringLiteral("-s3"), QStringLiteral("-EXIF:UserComment"), file}))
                .trimmed(),
            comment);
  EXPECT_TRUE(thumbnailOf(file).isEmpty());
}

}  // namespace
