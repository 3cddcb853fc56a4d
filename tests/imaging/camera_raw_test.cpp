// Camera raw files are DNGs written here with libtiff: a Bayer mosaic in three flat bands, so the
// demosaiced colours and the white balance can be checked away from the band edges.
#include "read_helpers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <vector>

using namespace lumora::imaging;
using namespace lumora::testing;

namespace {

constexpr int kW = 64, kH = 48;
// The camera sees a neutral grey as R : G : B = 0.5 : 1 : 0.8.
constexpr float kNeutral[3] = {0.5f, 1.0f, 0.8f};
constexpr std::uint8_t kCfa[4] = {0, 1, 1, 2};  // RGGB

struct DngFixture {
  int orientation = 1;
  bool withShotData = true;
};

// Raw value of a CFA site in one of three bands: bright neutral (which auto-brightening makes
// white), neutral at a quarter of it, and a red that the camera's neutral does not cancel.
std::uint16_t rawSample(int x, int y) {
  const int c = kCfa[(y % 2) * 2 + x % 2];
  if (y < 16) return std::uint16_t(60000 * kNeutral[c]);
  if (y < 32) return std::uint16_t(15000 * kNeutral[c]);
  return c == 0 ? 20000 : std::uint16_t(4000 * kNeutral[c]);
}

// Exposure tags live in the EXIF IFD in cameras' files; a DNG may carry them in IFD 0 too,
// which libtiff writes once they are declared.
const TIFFFieldInfo kShotFields[] = {
    {33434, 1, 1, TIFF_RATIONAL, FIELD_CUSTOM, 1, 0, const_cast<char*>("ExposureTime")},
    {33437, 1, 1, TIFF_RATIONAL, FIELD_CUSTOM, 1, 0, const_cast<char*>("FNumber")},
    {37386, 1, 1, TIFF_RATIONAL, FIELD_CUSTOM, 1, 0, const_cast<char*>("FocalLength")},
};

QByteArray writeDng(const DngFixture& f) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("x.dng"));
  TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
  if (!tif) return {};
  TIFFMergeFieldInfo(tif, kShotFields, 3);
  TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kW);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kH);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_CFA);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kH);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, f.orientation);
  TIFFSetField(tif, TIFFTAG_MAKE, "Lumora");
  TIFFSetField(tif, TIFFTAG_MODEL, "LX-1");
  const std::uint16_t patternDim[2] = {2, 2};
  TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, patternDim);
  TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, kCfa);
  const std::uint8_t version[4] = {1, 4, 0, 0};
  TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
  TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "Lumora Test");
  // XYZ to linear sRGB: the camera's primaries are sRGB's, so no colour is bent on the way out.
  const float xyzToCamera[9] = {3.2406f, -1.5372f, -0.4986f, -0.9689f, 1.8758f,
                                0.0415f, 0.0557f,  -0.2040f, 1.0570f};
  TIFFSetField(tif, TIFFTAG_COLORMATRIX1, 9, xyzToCamera);
  TIFFSetField(tif, TIFFTAG_CALIBRATIONILLUMINANT1, 21);  // D65
  TIFFSetField(tif, TIFFTAG_ASSHOTNEUTRAL, 3, kNeutral);
  const std::uint32_t white = 65535;
  TIFFSetField(tif, TIFFTAG_WHITELEVEL, 1, &white);
  if (f.withShotData) {
    TIFFSetField(tif, TIFFTAG_DATETIME, "2021:03:04 05:06:07");
    TIFFSetField(tif, 33434, 1.0 / 125);
    TIFFSetField(tif, 33437, 5.6);
    TIFFSetField(tif, 37386, 35.0);
  }
  std::vector<std::uint16_t> row(kW);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x)
      row[size_t(x)] = rawSample(x, y);
    TIFFWriteScanline(tif, row.data(), std::uint32_t(y), 0);
  }
  TIFFClose(tif);
  return readFileBytes(path);
}

const QString kName = QStringLiteral("shot.dng");

TEST(ImagingCameraRaw, DemosaicsWithTheCameraWhiteBalance) {
  const QByteArray dng = writeDng({});
  ASSERT_FALSE(dng.isEmpty());
  const auto image = decodeBytes(dng, kName);
  ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
  EXPECT_EQ(image->params.format, FileFormat::CameraRaw);
  ASSERT_EQ(image->pixels.size(), QSize(kW, kH));
  EXPECT_EQ(image->pixels.format(), QImage::Format_RGB32);

  const QRgb bright = image->pixels.pixel(32, 8);
  const QRgb grey = image->pixels.pixel(32, 24);
  const QRgb red = image->pixels.pixel(32, 40);
  SCOPED_TRACE((rgbText(bright) + " " + rgbText(grey) + " " + rgbText(red)).toStdString());
  EXPECT_TRUE(near(bright, qRgb(255, 255, 255), 4));
  // A quarter of white through the output gamma, and still neutral after the white balance.
  EXPECT_TRUE(near(grey, qRgb(qGreen(grey), qGreen(grey), qGreen(grey)), 6));
  EXPECT_GT(qGreen(grey), 100);
  EXPECT_LT(qGreen(grey), 150);
  EXPECT_GT(qRed(red), qGreen(red) + 80);
  EXPECT_GT(qRed(red), qBlue(red) + 80);
}

TEST(ImagingCameraRaw, HeaderGivesUprightSizeAndShotData) {
  struct Case {
    const char* name;
    int orientation;
    QSize upright;
  };
  const Case cases[] = {
      {"upright", 1, QSize(kW, kH)},
      {"turned right", 6, QSize(kH, kW)},
      {"upside down", 3, QSize(kW, kH)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray dng = writeDng({.orientation = c.orientation});
    const auto info = infoOfBytes(dng, kName);
    ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
    EXPECT_EQ(info->format, FileFormat::CameraRaw);
    EXPECT_EQ(QSize(info->width, info->height), c.upright);
    EXPECT_EQ(info->orientation, c.orientation);
    EXPECT_EQ(info->bitsPerSample, 16);
    EXPECT_EQ(info->exif.cameraModel, QStringLiteral("LX-1"));
    EXPECT_NEAR(info->exif.exposureTime, 1.0 / 125, 1e-6);
    EXPECT_NEAR(info->exif.fNumber, 5.6, 1e-4);
    EXPECT_NEAR(info->exif.focalLength, 35.0, 1e-4);
    EXPECT_EQ(info->exif.dateTimeOriginal, QStringLiteral("2021:03:04 05:06:07"));

    const auto image = decodeBytes(dng, kName);
    ASSERT_TRUE(image.ok());
    ASSERT_EQ(image->pixels.size(), c.upright);
    // The bright band was stored at the top.
    const QPoint brightAt = c.orientation == 6   ? QPoint(c.upright.width() - 4, 32)
                            : c.orientation == 3 ? QPoint(32, c.upright.height() - 4)
                                                 : QPoint(32, 4);
    EXPECT_TRUE(near(image->pixels.pixel(brightAt), qRgb(255, 255, 255), 4))
        << rgbText(image->pixels.pixel(brightAt)).toStdString();
  }

  const auto bare = infoOfBytes(writeDng({.withShotData = false}), kName);
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(bare->exif.exposureTime, -1);
  EXPECT_EQ(bare->exif.fNumber, 0);
  EXPECT_TRUE(bare->exif.dateTimeOriginal.isEmpty());
}

TEST(ImagingCameraRaw, HalfSizeWhenTheReductionAllows) {
  const QByteArray dng = writeDng({});
  struct Case {
    QSize reduceTo;
    QSize expected;
  };
  const Case cases[] = {
      {QSize(kW / 2, kH / 2), QSize(kW / 2, kH / 2)},
      {QSize(kW / 2 + 1, kH / 2), QSize(kW, kH)},
      {QSize(), QSize(kW, kH)},
  };
  for (const auto& c : cases) {
    ReadOptions options;
    options.reduceTo = c.reduceTo;
    const auto image = decodeBytes(dng, kName, options);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image->pixels.size(), c.expected);
    // The header still tells the full size.
    EXPECT_EQ(QSize(image->params.width, image->params.height), QSize(kW, kH));
  }
}

TEST(ImagingCameraRaw, OnlyRawNamesMakeATiffRaw) {
  const QByteArray dng = writeDng({});
  const struct {
    const char* name;
    FileFormat format;
  } cases[] = {
      {"a.tif", FileFormat::Tiff},      {"a.tiff", FileFormat::Tiff},
      {"a", FileFormat::Tiff},          {"a.jpg", FileFormat::Tiff},
      {"a.dng", FileFormat::CameraRaw}, {"a.NEF", FileFormat::CameraRaw},
      {"a.cr2", FileFormat::CameraRaw}, {"a.arw", FileFormat::CameraRaw},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QBuffer buffer;
    buffer.setData(dng);
    buffer.open(QIODevice::ReadOnly);
    const FormatEntry* entry = detectFormat(buffer, QString::fromLatin1(c.name));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->format, c.format);
  }
  // The other raw containers by their signatures.
  using namespace Qt::StringLiterals;
  for (const QByteArray& head : {"II\x1A\0\0\0HEAPCCDR"_ba, "FUJIFILMCCD-RAW 0201"_ba,
                                 "IIRO\x08\0\0\0"_ba, "IIU\0\x08\0\0\0"_ba,
                                 "\0\0\0\x18"
                                 "ftypcrx \0\0\0\x01"_ba}) {
    QByteArray bytes = head;
    bytes.append(64, '\0');
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const FormatEntry* entry = detectFormat(buffer, QStringLiteral("x.raf"));
    ASSERT_NE(entry, nullptr) << head.toHex().toStdString();
    EXPECT_EQ(entry->format, FileFormat::CameraRaw);
  }
}

// The file with its raw strip moved to start `fromEnd` bytes before the end, so that the strip
// runs past the end of the file as it would in a file cut short. libtiff writes the strip before
// the directory, so a plain cut would lose the directory first.
QByteArray stripRunningPastTheEnd(QByteArray dng, int fromEnd) {
  const auto u16 = [&](qsizetype at) { return quint16(uchar(dng[at]) | uchar(dng[at + 1]) << 8); };
  const auto u32 = [&](qsizetype at) { return quint32(u16(at) | quint32(u16(at + 2)) << 16); };
  const qsizetype ifd = u32(4);
  for (int i = 0; i < u16(ifd); ++i) {
    const qsizetype entry = ifd + 2 + 12 * i;
    if (u16(entry) != TIFFTAG_STRIPOFFSETS) continue;
    const quint32 offset = quint32(dng.size() - fromEnd);
    for (int b = 0; b < 4; ++b)
      dng[entry + 8 + b] = char(offset >> (8 * b));
  }
  return dng;
}

TEST(ImagingCameraRaw, BrokenFilesFail) {
  const QByteArray dng = writeDng({});
  QByteArray noRaw = dng.left(8);
  noRaw.append(4000, '\0');
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"cut in the header", dng.left(12)},
      {"cut in the raw strip", dng.left(8 + kW * kH)},
      {"cut in the directory", dng.left(dng.size() - 200)},
      {"cut one byte short", dng.left(dng.size() - 1)},
      {"strip running past the end", stripRunningPastTheEnd(dng, kW * kH)},
      {"a TIFF header and nothing in it", noRaw},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto image = decodeBytes(c.bytes, kName);
    ASSERT_FALSE(image.ok());
    EXPECT_TRUE(image.error().kind == ErrorKind::Corrupt ||
                image.error().kind == ErrorKind::Unsupported)
        << image.error().message.toStdString();
  }
}

TEST(ImagingCameraRaw, LimitAndAbortAreHonoured) {
  const QByteArray dng = writeDng({});
  ReadOptions limited;
  limited.pixelLimit = kW * kH - 1;
  const auto refused = decodeBytes(dng, kName, limited);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, ErrorKind::TooLarge);

  expectAbortFromReport(dng, kName, 3);
}

}  // namespace
