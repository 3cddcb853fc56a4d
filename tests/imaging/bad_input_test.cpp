// Hostile and broken files: every one must end in an error value of the right kind.
#include "encoders.h"
#include "read_helpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>

using namespace lumora::imaging;
using namespace lumora::testing;

namespace {

// Busy pixels, so that the image data and not the tables make up most of the file.
QByteArray smallJpeg() {
  // Each channel follows a different formula of x and y, so neighbouring pixels rarely repeat and
  // the compressed scan takes up most of the bytes. Cutting the file in half then lands inside the
  // image data and not in the tables.
  QImage noise(64, 64, QImage::Format_RGB32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      noise.setPixel(x, y, qRgb((x * 97 + y * 31) % 256, (x * y) % 256, (x ^ y) * 4));
  return encodeJpeg(noise);
}

// Colour type 2 is PNG truecolour, so 64 * 64 * 3 samples fill every row. Their values cycle
// through (i * 37) % 256.
QByteArray smallPng() {
  PngFixture f;
  f.width = 64;
  f.height = 64;
  f.colorType = 2;
  for (int i = 0; i < 64 * 64 * 3; ++i)
    f.samples.push_back(std::uint16_t((i * 37) % 256));
  return encodePng(f);
}

// Writes v big-endian, the byte order PNG and JPEG headers use. For example, 60000 = 0x0000EA60
// becomes the bytes 00 00 EA 60 at at..at+3.
void put32(QByteArray& bytes, qsizetype at, quint32 v) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
}

// A PNG whose header claims other dimensions, with a valid checksum so only the size lies.
QByteArray pngClaiming(quint32 width, quint32 height) {
  // IHDR always follows the 8-byte signature and its 4-byte length. So its type starts at 12,
  // width at 16, height at 20, and its 13 data bytes end at 29, where the CRC sits.
  QByteArray bytes = smallPng();
  put32(bytes, 16, width);
  put32(bytes, 20, height);
  // The CRC covers the chunk type and data, 4 + 13 = 17 bytes from offset 12. It is recomputed
  // after the patch so that only the dimensions are wrong.
  const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData() + 12), 17));
  put32(bytes, 29, crc);
  return bytes;
}

// A JPEG whose frame header claims other dimensions.
QByteArray jpegClaiming(int width, int height) {
  QByteArray bytes = smallJpeg();
  // The SOF0 marker is followed by a 2-byte length and a 1-byte precision. So the height is at
  // sof+5..6 and the width at sof+7..8, both big-endian. This relies on encodeJpeg writing a
  // baseline frame.
  const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
  bytes[sof + 5] = char(height >> 8), bytes[sof + 6] = char(height & 0xFF);
  bytes[sof + 7] = char(width >> 8), bytes[sof + 8] = char(width & 0xFF);
  return bytes;
}

QByteArray withBrokenImageData(QByteArray png) {
  // The IDAT type is followed by the deflate stream. Offset +10 is 6 bytes into the data, past the
  // 2-byte zlib header. Flipping bits there corrupts the compressed rows, and the chunk CRC is
  // left unchanged.
  const qsizetype idat = png.indexOf("IDAT");
  png[idat + 10] = char(png[idat + 10] ^ 0x5A);
  return png;
}

// A repeatable 4096-byte pattern with values 0..250. The cases below expect Corrupt for it under
// a.jpg and Unsupported under a.dat, so with no known signature the name decides the reader.
QByteArray garbage() {
  QByteArray bytes;
  for (int i = 0; i < 4096; ++i)
    bytes.append(char((i * 7919) % 251));
  return bytes;
}

struct BadCase {
  const char* name;
  QByteArray bytes;
  QString fileName;
  // The header-only read is expected to succeed when only the pixel data is damaged.
  std::optional<ErrorKind> infoKind;  // nullopt: the header alone is fine
  ErrorKind readKind;
};

// The oversized claims pass the header read and fail only when decoding, with TooLarge. So the
// pixel limit is expected at decode time. 64 x 5000 is a plausible size whose data runs out, so it
// is Corrupt instead.
TEST(ImagingBadInput, EveryBrokenFileGivesAnErrorOfItsKind) {
  const QByteArray jpeg = smallJpeg();
  const QByteArray png = smallPng();
  const BadCase cases[] = {
      {"empty file", {}, QStringLiteral("a.jpg"), ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"garbage named as JPEG", garbage(), QStringLiteral("a.jpg"), ErrorKind::Corrupt,
       ErrorKind::Corrupt},
      {"garbage of no known kind", garbage(), QStringLiteral("a.dat"), ErrorKind::Unsupported,
       ErrorKind::Unsupported},
      {"JPEG cut in its header", jpeg.left(40), QStringLiteral("a.jpg"), ErrorKind::Corrupt,
       ErrorKind::Corrupt},
      {"JPEG cut in its image data", jpeg.left(jpeg.size() / 2), QStringLiteral("a.jpg"),
       std::nullopt, ErrorKind::Corrupt},
      {"JPEG claiming 65000 x 65000", jpegClaiming(65000, 65000), QStringLiteral("a.jpg"),
       std::nullopt, ErrorKind::TooLarge},
      {"JPEG claiming zero height", jpegClaiming(64, 0), QStringLiteral("a.jpg"),
       ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"PNG cut in its header", png.left(20), QStringLiteral("a.png"), ErrorKind::Corrupt,
       ErrorKind::Corrupt},
      {"PNG cut in its image data", png.left(png.size() / 2), QStringLiteral("a.png"), std::nullopt,
       ErrorKind::Corrupt},
      {"PNG claiming 60000 x 60000", pngClaiming(60000, 60000), QStringLiteral("a.png"),
       std::nullopt, ErrorKind::TooLarge},
      {"PNG claiming more rows than it holds", pngClaiming(64, 5000), QStringLiteral("a.png"),
       std::nullopt, ErrorKind::Corrupt},
      {"PNG with damaged image data", withBrokenImageData(png), QStringLiteral("a.png"),
       std::nullopt, ErrorKind::Corrupt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The lambda adds a check to every error produced: each must carry a non-empty message, not
    // only the right kind.
    expectReadErrors(c.bytes, c.fileName, c.infoKind, c.readKind, {},
                     [](const Error& error) { EXPECT_FALSE(error.message.isEmpty()); });
  }
}

TEST(ImagingBadInput, PixelLimitIsSettable) {
  ReadOptions options;
  // The limit is inclusive. 4095 refuses the 4096-pixel files, and 4096, set below, accepts them.
  options.pixelLimit = 64 * 64 - 1;
  for (const QByteArray& file : {smallJpeg(), smallPng()}) {
    const auto refused = decodeBytes(file, {}, options);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, ErrorKind::TooLarge);
  }
  options.pixelLimit = 64 * 64;
  for (const QByteArray& file : {smallJpeg(), smallPng()})
    EXPECT_TRUE(decodeBytes(file, {}, options).ok());
}

TEST(ImagingBadInput, AbortFlagStopsADecode) {
  // Three larger files: a progressive JPEG, a baseline JPEG, and a 600 x 400 greyscale PNG (colour
  // type 0) of constant 128. They are big enough for the decoder to report progress more than
  // once.
  const QByteArray big[] = {encodeJpeg(quadrants(1200, 900), {.progressive = true}),
                            encodeJpeg(quadrants(1200, 900)), [] {
                              PngFixture f;
                              f.width = 600;
                              f.height = 400;
                              f.colorType = 0;
                              f.samples.assign(600 * 400, 128);
                              return encodePng(f);
                            }()};
  for (const QByteArray& file : big) {
    // Set before the read.
    std::atomic<bool> abort{true};
    ReadOptions options;
    options.abort = &abort;
    auto image = decodeBytes(file, {}, options);
    ASSERT_FALSE(image.ok());
    EXPECT_EQ(image.error().kind, ErrorKind::Aborted);

    // Set while decoding, from the progress report.
    abort = false;
    int reports = 0;
    options.progress = [&](int) {
      // Setting the flag on the second report needs the decoder to check it again after it has
      // started. A check at the start alone would not catch it.
      if (++reports == 2) abort = true;
    };
    image = decodeBytes(file, {}, options);
    ASSERT_FALSE(image.ok());
    EXPECT_EQ(image.error().kind, ErrorKind::Aborted);
  }
}

// A missing path and a directory named like an image. Both the header read and the full read must
// report CannotOpen, not a format error.
TEST(ImagingBadInput, FilesThatCannotBeOpened) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString missing = dir.filePath(QStringLiteral("missing.jpg"));
  const QString folder = dir.filePath(QStringLiteral("folder.png"));
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const QString& path : {missing, folder}) {
    const auto info = readInfo(path);
    ASSERT_FALSE(info.ok());
    EXPECT_EQ(info.error().kind, ErrorKind::CannotOpen);
    const auto image = readImage(path);
    ASSERT_FALSE(image.ok());
    EXPECT_EQ(image.error().kind, ErrorKind::CannotOpen);
  }
}

// Single-page files accept only page 0; 1 and -1 are both refused. The same buffer is reused, so
// the final read must still succeed after two refused calls on it.
TEST(ImagingBadInput, OnlyPageZeroOfASinglePageFile) {
  const QByteArray files[] = {smallJpeg(), smallPng()};
  for (const QByteArray& file : files) {
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_FALSE(readImage(buffer, {}, 1, {}).ok());
    EXPECT_FALSE(readImage(buffer, {}, -1, {}).ok());
    EXPECT_TRUE(readImage(buffer, {}, 0, {}).ok());
  }
}

}  // namespace
