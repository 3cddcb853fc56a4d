/*
 * Checks the JPEG reader on pictures that encodeJpeg makes from the four-colour quadrants()
 * pattern. Each picture is decoded from memory or from a file, and the test compares the stored
 * parameters and the colour at each quadrant's centre. Cases cover every colour model, reduced
 * decodes, JFIF density, EXIF, IPTC and XMP blocks, and EXIF orientation. The metadata fixture
 * writes each picture to a temporary directory and has exiftool add tags to that file in place, so
 * those tests need exiftool; readInfo and readImage then read the tagged file.
 */
#include "encoders.h"
#include "read_helpers.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumora::imaging;
using namespace lumora::testing;

namespace {

// Centres of the four quadrants and their colours in quadrants().
struct Probe {
  // Fractions of the picture's width and height, so one probe set works at every decoded size;
  // at() turns them into pixel coordinates.
  double fx, fy;
  QRgb rgb;
};
// Listed top-left, top-right, bottom-left, bottom-right; each sits in the middle of its quadrant,
// away from the colour edges that JPEG blurs.
const Probe kQuadrantProbes[] = {{0.25, 0.25, qRgb(255, 0, 0)},
                                 {0.75, 0.25, qRgb(0, 255, 0)},
                                 {0.25, 0.75, qRgb(0, 0, 255)},
                                 {0.75, 0.75, qRgb(255, 255, 255)}};

// Truncates fraction times size, so 0.75 of a 64-wide picture is column 48 and 0.25 of 48 rows is
// row 12; fractions below 1 stay inside the picture.
QRgb at(const QImage& image, double fx, double fy) {
  return image.pixel(int(fx * image.width()), int(fy * image.height()));
}

// samples is the expected samplesPerPixel; grey selects both the Grayscale8 result and the
// green-only colour expectation.
struct ColorCase {
  const char* name;
  JpegColor color;
  bool progressive;
  int samples;
  bool grey;
};

TEST(ImagingJpegReader, DecodesEveryColourModelToItsColours) {
  const ColorCase cases[] = {
      {"grey", JpegColor::Grey, false, 1, true},
      {"rgb", JpegColor::Rgb, false, 3, false},
      {"rgb progressive", JpegColor::Rgb, true, 3, false},
      {"cmyk", JpegColor::Cmyk, false, 4, false},
      {"adobe inverted cmyk", JpegColor::AdobeCmyk, false, 4, false},
      {"adobe cmyk progressive", JpegColor::AdobeCmyk, true, 4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray file =
        encodeJpeg(quadrants(64, 48), {.color = c.color, .progressive = c.progressive});
    const auto image = decodeBytes(file);
    // A failed decode ends the whole test, not just this case.
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    EXPECT_EQ(image->params.format, FileFormat::Jpeg);
    EXPECT_EQ(image->params.samplesPerPixel, c.samples);
    EXPECT_EQ(image->params.bitsPerSample, 8);
    EXPECT_EQ(image->pixels.size(), QSize(64, 48));
    // Four-sample CMYK files still decode to RGB32, so only samplesPerPixel tells them apart from
    // RGB.
    EXPECT_EQ(image->pixels.format(), c.grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    for (const Probe& p : kQuadrantProbes) {
      // A grey file holds the green channel of the picture.
      const QRgb want = c.grey ? qRgb(qGreen(p.rgb), qGreen(p.rgb), qGreen(p.rgb)) : p.rgb;
      const QRgb got = at(image->pixels, p.fx, p.fy);
      // A tolerance of 10 absorbs JPEG loss but not a swapped or inverted channel.
      EXPECT_TRUE(near(got, want, 10))
          << rgbText(got).toStdString() << " for " << rgbText(want).toStdString();
    }
  }
}

TEST(ImagingJpegReader, ReducedDecodeNeverGoesBelowTheAskedSize) {
  struct Case {
    QSize stored, asked, decoded;
  };
  // The decoded size is the stored size divided by 8, 4, 2 or 1 and rounded up, taking the largest
  // divisor that still reaches the asked size in both directions and never enlarging. For 800x600,
  // 100x75 fits at 1/8, but 100x76 does not (600/8 = 75), so 1/4 gives 200x150; 401x300 rules out
  // 1/2 and leaves full size. For 801x601, 1/8 gives 101x76 by rounding up, and asking for 77 rows
  // moves to 1/4, which gives 201x151.
  const Case cases[] = {
      {{800, 600}, {}, {800, 600}},         {{800, 600}, {100, 75}, {100, 75}},
      {{800, 600}, {100, 76}, {200, 150}},  {{800, 600}, {400, 300}, {400, 300}},
      {{800, 600}, {401, 300}, {800, 600}}, {{800, 600}, {2000, 2000}, {800, 600}},
      {{801, 601}, {101, 76}, {101, 76}},   {{801, 601}, {101, 77}, {201, 151}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1x%2 asked %3x%4")
                     .arg(c.stored.width())
                     .arg(c.stored.height())
                     .arg(c.asked.width())
                     .arg(c.asked.height())
                     .toStdString());
    const QByteArray file = encodeJpeg(quadrants(c.stored.width(), c.stored.height()));
    ReadOptions options;
    // An empty QSize, as in the first case, asks for the full stored size.
    options.reduceTo = c.asked;
    const auto image = decodeBytes(file, QStringLiteral("x.jpg"), options);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image->pixels.size(), c.decoded);
    // The stored size is what the file holds, whatever was decoded.
    EXPECT_EQ(QSize(image->params.width, image->params.height), c.stored);
    // The probes are fractions, so they land in the same quadrants at every reduced size.
    for (const Probe& p : kQuadrantProbes)
      EXPECT_TRUE(near(at(image->pixels, p.fx, p.fy), p.rgb, 12));
  }
}

TEST(ImagingJpegReader, ResolutionFromJfifDensity) {
  struct Case {
    int unit, x, y, dpiX, dpiY;
  };
  // Unit 0 gives no resolution even with a 1:1 density, and unit 1 is taken as dots per inch. Unit
  // 2 is per centimetre, scaled by 2.54 and rounded: 118 becomes 299.72, so 300, and 40 becomes
  // 101.6, so 102.
  const Case cases[] = {{0, 1, 1, 0, 0}, {1, 300, 150, 300, 150}, {2, 118, 40, 300, 102}};
  for (const auto& c : cases) {
    const QByteArray file =
        encodeJpeg(quadrants(16, 16), {.densityUnit = c.unit, .densityX = c.x, .densityY = c.y});
    const auto info = infoOfBytes(file);
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info->dpiX, c.dpiX) << "unit " << c.unit;
    EXPECT_EQ(info->dpiY, c.dpiY) << "unit " << c.unit;
  }
}

// Metadata is written by exiftool, an encoder independent of ours.
class ImagingJpegMetadata : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so without exiftool these tests
  // fail rather than skip; that holds even for the test that never calls exiftool.
  void SetUp() override {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty())
        << "exiftool is missing: run scripts/deps.sh";
    ASSERT_TRUE(dir_.isValid());
  }
  // Encodes the picture, writes it under a new numbered name, then runs exiftool on it with
  // -overwrite_original so the tags land in that same file, waiting up to 30 seconds. The checks
  // are EXPECTs because an ASSERT cannot return from a function that returns a value, so the path
  // comes back even when a step failed.
  QString writeWithTags(const QImage& picture, const QStringList& tags,
                        const JpegFixture& fixture = {}) {
    const QString path = dir_.filePath(QStringLiteral("photo%1.jpg").arg(++count_));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encodeJpeg(picture, fixture));
    file.close();
    QProcess exiftool;
    exiftool.start(QStringLiteral("exiftool"),
                   QStringList{QStringLiteral("-q"), QStringLiteral("-overwrite_original")} + tags +
                       QStringList{path});
    EXPECT_TRUE(exiftool.waitForFinished(30000));
    EXPECT_EQ(exiftool.exitCode(), 0) << exiftool.readAllStandardError().toStdString();
    return path;
  }
  // Belongs to the fixture, so every test starts with a new directory and count_ at zero.
  QTemporaryDir dir_;
  int count_ = 0;
};

TEST_F(ImagingJpegMetadata, ExifFieldsComeBackThroughTheHeader) {
  const QString path = writeWithTags(
      quadrants(40, 30),
      {QStringLiteral("-EXIF:Model=Lumora Test Cam"), QStringLiteral("-EXIF:Software=Darkroom 2.1"),
       QStringLiteral("-EXIF:ExposureTime=0.004"), QStringLiteral("-EXIF:FNumber=2.8"),
       QStringLiteral("-EXIF:DateTimeOriginal=2011:09:06 14:05:09"),
       QStringLiteral("-EXIF:FocalLength=35"), QStringLiteral("-EXIF:XResolution=240"),
       QStringLiteral("-EXIF:YResolution=240"), QStringLiteral("-EXIF:ResolutionUnit=inches")});
  const auto info = readInfo(path);
  ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
  EXPECT_EQ(info->exif.cameraModel, QStringLiteral("Lumora Test Cam"));
  EXPECT_EQ(info->exif.software, QStringLiteral("Darkroom 2.1"));
  EXPECT_DOUBLE_EQ(info->exif.exposureTime, 0.004);
  EXPECT_DOUBLE_EQ(info->exif.fNumber, 2.8);
  EXPECT_EQ(info->exif.dateTimeOriginal, QStringLiteral("2011:09:06 14:05:09"));
  EXPECT_DOUBLE_EQ(info->exif.focalLength, 35.0);
  // The JFIF header states no unit, so the EXIF resolution counts.
  EXPECT_EQ(info->dpiX, 240);
  EXPECT_EQ(info->dpiY, 240);
  // The raw EXIF bytes are kept beside the parsed fields.
  EXPECT_FALSE(info->exifBlock.isEmpty());
}

// An untagged file gives -1 for exposure time, 0 for f-number, empty strings and orientation 1,
// the upright default.
TEST_F(ImagingJpegMetadata, AbsentExifGivesTheAbsentValues) {
  const auto info = infoOfBytes(encodeJpeg(quadrants(8, 8)));
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info->exif.exposureTime, -1);
  EXPECT_EQ(info->exif.fNumber, 0);
  EXPECT_TRUE(info->exif.cameraModel.isEmpty());
  EXPECT_TRUE(info->exif.dateTimeOriginal.isEmpty());
  EXPECT_EQ(info->orientation, 1);
}

TEST_F(ImagingJpegMetadata, IptcAndXmpBlocksAreKept) {
  const QString path = writeWithTags(
      quadrants(16, 16),
      {QStringLiteral("-IPTC:Keywords=lighthouse"), QStringLiteral("-XMP-dc:Title=Sunset")});
  const auto info = readInfo(path);
  ASSERT_TRUE(info.ok());
  // IPTC and XMP come back as raw blocks, so the test only searches them for the written text; the
  // XMP check accepts either a packet wrapper or the bare x:xmpmeta element.
  EXPECT_TRUE(info->iptcBlock.contains("lighthouse"));
  EXPECT_TRUE(info->xmpBlock.contains("Sunset"));
  EXPECT_TRUE(info->xmpBlock.startsWith("<?xpacket") || info->xmpBlock.contains("x:xmpmeta"));
}

TEST_F(ImagingJpegMetadata, SidewaysPhotosAreTurnedUpright) {
  // Where each stored quadrant colour ends up in the upright picture.
  struct Case {
    int orientation;
    QSize upright;
    QRgb topLeft, topRight, bottomLeft;
  };
  const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255),
             white = qRgb(255, 255, 255);
  // The stored quadrants are red, green, blue and white from the top-left. Orientation 6 turns the
  // 64x48 picture a quarter turn clockwise into 48x64: the stored bottom-left blue goes to the
  // top-left and the red top-left goes to the top-right. Orientation 5 transposes, so blue and
  // green trade corners while red stays.
  const Case cases[] = {
      {1, {64, 48}, red, green, blue}, {3, {64, 48}, white, blue, green},
      {6, {48, 64}, blue, red, white}, {8, {48, 64}, green, white, red},
      {5, {48, 64}, red, blue, green},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    const QString path = writeWithTags(
        quadrants(64, 48), {QStringLiteral("-EXIF:Orientation#=%1").arg(c.orientation)});
    const auto info = readInfo(path);
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(QSize(info->width, info->height), c.upright);
    EXPECT_EQ(info->orientation, c.orientation);
    const auto image = readImage(path);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image->pixels.size(), c.upright);
    EXPECT_TRUE(near(at(image->pixels, 0.25, 0.25), c.topLeft, 12));
    EXPECT_TRUE(near(at(image->pixels, 0.75, 0.25), c.topRight, 12));
    EXPECT_TRUE(near(at(image->pixels, 0.25, 0.75), c.bottomLeft, 12));
  }
}

// The hint is compared with the upright size: stored 800x600 turns into 600x800, and 75x100 is
// reached at 1/8. Compared with the stored size instead, 100 rows would not fit into 75 and the
// decode would fall back to 1/4, which is 150x200 upright.
TEST_F(ImagingJpegMetadata, ReduceHintIsMeasuredUpright) {
  const QString path = writeWithTags(quadrants(800, 600), {QStringLiteral("-EXIF:Orientation#=6")});
  ReadOptions options;
  options.reduceTo = QSize(75, 100);
  const auto image = readImage(path, 0, options);
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(image->pixels.size(), QSize(75, 100));
}

}  // namespace
