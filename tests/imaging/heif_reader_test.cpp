// HEIF and AVIF files written at test time by heif-enc, with whichever encoders libheif has here.
#include "encoders.h"
#include "read_helpers.h"
#include "tool_fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumora::imaging;
using namespace lumora::testing;

namespace {

// Lossless HEVC and AV1 still pass through YCbCr in libheif, which costs a step of rounding.
constexpr int kLosslessTolerance = 2;

// A patterned picture of many colours; with alpha the right half has alpha 96 and the left half is
// opaque.
QImage noisePicture(int w, int h, bool alpha) {
  QImage image(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.setPixel(x, y,
                     qRgba((x * 16) % 256, (y * 20) % 256, (x * y * 3) % 256,
                           alpha ? (x < w / 2 ? 255 : 96) : 255));
  return image;
}

QImage solid(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// A JPEG with an EXIF segment spliced in after its start marker.
QByteArray jpegWithExif(const QImage& picture, const QByteArray& exif) {
  // The segment is placed right after the two-byte start-of-image marker at offset 2.
  QByteArray jpeg = encodeJpeg(picture);
  QByteArray segment("\xFF\xE1", 2);
  // The length field counts its own two bytes, the six-byte identifier and the payload but not the
  // marker: a 100-byte payload gives 108, written high byte first as 0x00 0x6C.
  const int length = 2 + 6 + int(exif.size());
  segment.append(char(length >> 8)).append(char(length & 0xFF));
  segment.append("Exif\0\0", 6).append(exif);
  return jpeg.insert(2, segment);
}

// Writes test pictures as PNG inputs into a temporary directory and runs heif-enc on them, giving
// back the encoded bytes or an empty array.
class HeifFiles {
 public:
  HeifFiles() { EXPECT_TRUE(dir_.isValid()); }

  // Empty when heif-enc cannot write this kind of file here.
  QByteArray encode(const QList<QImage>& pictures, const QStringList& options,
                    const QString& suffix) {
    QStringList inputs;
    for (const QImage& picture : pictures) {
      // Inputs are numbered in order, in0.png, in1.png and so on, so heif-enc gets the pictures in
      // the order given.
      inputs << dir_.filePath(QStringLiteral("in%1.png").arg(inputs.size()));
      picture.save(inputs.back());
    }
    return run(inputs, options, suffix);
  }

  QByteArray encodeFromJpeg(const QByteArray& jpeg, const QString& suffix) {
    const QString in = dir_.filePath(QStringLiteral("in.jpg"));
    writeFileBytes(in, jpeg);
    return run({in}, {QStringLiteral("-q"), QStringLiteral("90")}, suffix);
  }

  // heif-enc's output from the last run, kept for the messages of skipped tests.
  QString lastOutput;

 private:
  QByteArray run(const QStringList& inputs, const QStringList& options, const QString& suffix) {
    // count_ gives every run a fresh output name, so one HeifFiles can encode several files.
    const QString out = dir_.filePath(QStringLiteral("out%1.%2").arg(count_++).arg(suffix));
    const ToolRun r =
        runTool(QStringLiteral("heif-enc"), QStringList(options) << inputs << "-o" << out);
    lastOutput = r.output;
    // A failed run gives an empty array, which the tests read as a missing encoder and skip.
    return r.ok ? readFileBytes(out) : QByteArray();
  }

  QTemporaryDir dir_;
  int count_ = 0;
};

::testing::AssertionResult closeTo(const QImage& got, const QImage& want, int tolerance) {
  // Reports the first pixel outside the tolerance, naming both colours.
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << "size " << got.width() << "x" << got.height();
  for (int y = 0; y < want.height(); ++y)
    for (int x = 0; x < want.width(); ++x)
      if (!near(got.pixel(x, y), want.pixel(x, y), tolerance))
        return ::testing::AssertionFailure()
               << "at " << x << "," << y << ": " << rgbText(got.pixel(x, y)).toStdString()
               << " instead of " << rgbText(want.pixel(x, y)).toStdString();
  return ::testing::AssertionSuccess();
}

// Options passed to heif-enc ahead of the inputs for the lossless cases.
const QStringList kLossless = {QStringLiteral("-L"), QStringLiteral("-p"),
                               QStringLiteral("chroma=444")};

TEST(ImagingHeifReader, LosslessHeicAndAvifDecodeToTheirPixels) {
  struct Case {
    const char* name;
    QString suffix;
    bool alpha;
  };
  const Case cases[] = {
      {"HEIC", QStringLiteral("heic"), false},
      {"HEIC with alpha", QStringLiteral("heic"), true},
      {"AVIF", QStringLiteral("avif"), false},
      {"AVIF with alpha", QStringLiteral("avif"), true},
  };
  HeifFiles files;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage picture = noisePicture(16, 12, c.alpha);
    const QByteArray file = files.encode({picture}, kLossless, c.suffix);
    if (file.isEmpty()) {
      // A skip inside the loop ends the whole test, so cases after a missing encoder are not
      // checked either.
      GTEST_SKIP() << "heif-enc cannot write " << c.name
                   << " on this machine: " << files.lastOutput.toStdString();
    }
    // Found by content, whatever the name.
    const auto info = infoOfBytes(file, QStringLiteral("picture"));
    ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
    EXPECT_EQ(info->format, FileFormat::Heif);
    EXPECT_EQ(QSize(info->width, info->height), QSize(16, 12));
    EXPECT_EQ(info->bitsPerSample, 8);
    EXPECT_EQ(info->samplesPerPixel, c.alpha ? 4 : 3);
    EXPECT_EQ(info->pageCount, 1);

    const auto image = decodeBytes(file, QStringLiteral("x.") + c.suffix);
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    EXPECT_EQ(image->pixels.format(), c.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    EXPECT_TRUE(closeTo(image->pixels, picture, kLosslessTolerance));
  }
}

TEST(ImagingHeifReader, EveryTopLevelImageIsAPage) {
  HeifFiles files;
  const QImage first = noisePicture(16, 12, false);
  const QImage second = solid(20, 10, qRgb(200, 30, 40));
  const QByteArray file = files.encode({first, second}, kLossless, QStringLiteral("heic"));
  if (file.isEmpty()) GTEST_SKIP() << "no HEIC encoder: " << files.lastOutput.toStdString();
  const auto info = infoOfBytes(file, QStringLiteral("x.heic"));
  ASSERT_TRUE(info.ok());
  // Each top-level image in the file counts as one page.
  EXPECT_EQ(info->pageCount, 2);
  // The header describes the primary image.
  EXPECT_EQ(QSize(info->width, info->height), QSize(16, 12));

  const QImage expected[] = {first, second};
  // Page 2 is past the two images and must fail.
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    // A fresh buffer for each page, so no read position carries over from the previous read.
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    const auto image = readImage(buffer, QStringLiteral("x.heic"), page, {});
    if (page == 2) {
      EXPECT_FALSE(image.ok());
      continue;
    }
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    EXPECT_TRUE(closeTo(image->pixels, expected[page], kLosslessTolerance));
    EXPECT_EQ(QSize(image->params.width, image->params.height), expected[page].size());
  }
}

TEST(ImagingHeifReader, ExifIsReadButNotAppliedAgain) {
  HeifFiles files;
  const QImage picture = quadrants(32, 16);
  // Orientation 6 in the EXIF block.
  const QByteArray exif = exifWithModelAndOrientation("Lumora H", 6);
  const QByteArray file = files.encodeFromJpeg(jpegWithExif(picture, exif), QStringLiteral("heic"));
  if (file.isEmpty()) GTEST_SKIP() << "no HEIC encoder: " << files.lastOutput.toStdString();
  const auto info = infoOfBytes(file, QStringLiteral("x.heic"));
  ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
  EXPECT_EQ(info->exif.cameraModel, QStringLiteral("Lumora H"));
  EXPECT_TRUE(info->exifBlock.startsWith("II*"));
  EXPECT_EQ(info->orientation, 6);

  // Only a rotation box in the container turns the picture (heif-enc may or may not turn the
  // EXIF orientation into one); the EXIF orientation itself is never applied again.
  const bool turned = file.contains("irot");
  const auto image = decodeBytes(file, QStringLiteral("x.heic"));
  ASSERT_TRUE(image.ok());
  const QSize upright = turned ? QSize(16, 32) : QSize(32, 16);
  // The reported width and height are the upright ones, matching the decoded pixels.
  EXPECT_EQ(QSize(info->width, info->height), upright);
  ASSERT_EQ(image->pixels.size(), upright);
  // Red is the stored top-left quadrant; a quarter turn right moves it to the top right.
  const QPoint redCentre = turned ? QPoint(12, 8) : QPoint(8, 4);
  EXPECT_TRUE(near(image->pixels.pixel(redCentre), qRgb(255, 0, 0), 24))
      << rgbText(image->pixels.pixel(redCentre)).toStdString();
}

TEST(ImagingHeifReader, ProbeNeedsAHeifBrand) {
  struct Case {
    const char* name;
    QByteArray head;
    bool heif;
  };
  using namespace Qt::StringLiterals;
  // Each head is a 24-byte ftyp box: a size, the type, a major brand, a minor version and two
  // compatible brands; a HEIF brand must appear among them.
  const Case cases[] = {
      {"heic major",
       "\0\0\0\x18"
       "ftypheic\0\0\0\0mif1heic"_ba,
       true},
      {"avif major",
       "\0\0\0\x18"
       "ftypavif\0\0\0\0mif1miaf"_ba,
       true},
      {"mif1 only compatible",
       "\0\0\0\x18"
       "ftypmiaf\0\0\0\0isommif1"_ba,
       true},
      {"MP4 video",
       "\0\0\0\x18"
       "ftypisom\0\0\0\0isomiso2"_ba,
       false},
      {"camera raw container",
       "\0\0\0\x18"
       "ftypcrx \0\0\0\x01"
       "crx isom"_ba,
       false},
      {"brand outside the ftyp box",
       "\0\0\0\x10"
       "ftypisom\0\0\0\0mif1"_ba,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray bytes = c.head;
    // Zero padding gives detection more bytes to read than the box alone.
    bytes.append(64, '\0');
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const FormatEntry* entry = detectFormat(buffer, QStringLiteral("x"));
    EXPECT_EQ(entry != nullptr && entry->format == FileFormat::Heif, c.heif);
  }
}

TEST(ImagingHeifReader, BrokenFilesFail) {
  HeifFiles files;
  const QByteArray file =
      files.encode({noisePicture(16, 12, false)}, kLossless, QStringLiteral("heic"));
  if (file.isEmpty()) GTEST_SKIP() << "no HEIC encoder: " << files.lastOutput.toStdString();
  // Cut at 12 and 40 bytes, at half and one byte short; every truncation must be reported as
  // Corrupt.
  for (qsizetype length : {qsizetype(12), qsizetype(40), file.size() / 2, file.size() - 1}) {
    SCOPED_TRACE(length);
    const auto image = decodeBytes(file.left(length), QStringLiteral("x.heic"));
    ASSERT_FALSE(image.ok());
    EXPECT_EQ(image.error().kind, ErrorKind::Corrupt) << image.error().message.toStdString();
  }
  // A valid ftyp box followed by filler bytes, so only the content after the box is broken.
  QByteArray garbage(
      "\0\0\0\x18"
      "ftypheic\0\0\0\0mif1heic",
      24);
  garbage.append(200, '\x33');
  const auto image = decodeBytes(garbage, QStringLiteral("x.heic"));
  ASSERT_FALSE(image.ok());
  EXPECT_EQ(image.error().kind, ErrorKind::Corrupt);

  ReadOptions limited;
  // One pixel below the 16 x 12 = 192 the file holds, so decoding must be refused as TooLarge.
  limited.pixelLimit = 16 * 12 - 1;
  const auto refused = decodeBytes(file, QStringLiteral("x.heic"), limited);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, ErrorKind::TooLarge);
}

}  // namespace
