// PNG files written through the registry and decoded again by our reader and by PIL; and what
// both the PNG and JPEG encoders do when the device fails.
#include "imaging/io/formats.h"
#include "read_helpers.h"
#include "writer_test_helpers.h"

#include <QBuffer>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

#include <utility>

using namespace lumora::imaging;
using namespace lumora::testing;

namespace {

// Palette entry 1 is made fully clear and entry 3 half clear, so the writer has to store alpha for
// the palette, and PIL is expected to see transparency.
QImage translucentPalette() {
  QImage image = indexedPicture(5, 33, 4);
  QVector<QRgb> table = image.colorTable();
  table[1] = qRgba(10, 20, 30, 0);
  table[3] = qRgba(200, 100, 50, 128);
  image.setColorTable(table);
  return image;
}

// Reads a big-endian 32-bit value, as PNG stores chunk lengths.
quint32 be32(const QByteArray& b, qsizetype at) {
  return (quint32(uchar(b[at])) << 24) | (quint32(uchar(b[at + 1])) << 16) |
         (quint32(uchar(b[at + 2])) << 8) | quint32(uchar(b[at + 3]));
}

// The chunks of a PNG file by type; IDAT parts are joined.
QMap<QByteArray, QByteArray> chunksOf(const QByteArray& file) {
  QMap<QByteArray, QByteArray> chunks;
  // Starts past the 8-byte signature. Each chunk costs 12 bytes (length, type, CRC) plus its data,
  // and the loop ends once fewer than 12 bytes remain.
  for (qsizetype at = 8; at + 12 <= file.size();) {
    const qsizetype length = be32(file, at);
    const QByteArray type = file.mid(at + 4, 4);
    // += joins repeated chunk types, so IDAT data split across chunks becomes one zlib stream.
    chunks[type] += file.mid(at + 8, length);
    at += 12 + length;
  }
  return chunks;
}

// PIL's view of the header: the interlace flag and whether a transparency table is there.
QJsonObject pilHeader(const QString& path) {
  // Prints interlace (0 when PIL leaves the key out) and whether PIL found a transparency entry,
  // as one JSON object.
  static const char* script =
      "import sys, json\nfrom PIL import Image\n"
      "im = Image.open(sys.argv[1])\n"
      "print(json.dumps({'interlace': im.info.get('interlace', 0), "
      "'transparency': 'transparency' in im.info}))";
  return runPil(script, {path}).output;
}

struct PngWriteCase {
  const char* name;
  QImage picture;
  int filter = 0;
  bool interlaced = false;
  // bitsPerSample is what the writer is asked for; bitDepth and colourType are what the IHDR must
  // then hold. For example, Palette16 asks for 4 bits and expects depth 4 with type 3.
  int bitsPerSample = 8;
  int bitDepth;    // in the IHDR
  int colourType;  // in the IHDR
  const char* pilMode;
  bool transparency = false;
};

class PngWriterTest : public ::testing::TestWithParam<PngWriteCase> {};

TEST_P(PngWriterTest, PixelsSurviveOurReaderAndPil) {
  const PngWriteCase& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("out.png"));
  TIOParamsVals params;
  params.PNG_Filter = c.filter;
  params.PNG_Interlaced = c.interlaced;
  params.BitsPerSample = c.bitsPerSample;
  auto written = writeImage(path, c.picture, params, nullptr);
  ASSERT_TRUE(written) << written.error().message.toStdString();

  const QByteArray bytes = readFileBytes(path);
  // 33 bytes is the 8-byte signature plus the 25-byte IHDR chunk (12 of framing and 13 of data).
  // This makes offsets 24, 25 and 28 the bit depth, colour type and interlace method.
  ASSERT_GT(bytes.size(), 33);
  EXPECT_EQ(int(uchar(bytes[24])), c.bitDepth);
  EXPECT_EQ(int(uchar(bytes[25])), c.colourType);
  EXPECT_EQ(int(uchar(bytes[28])), c.interlaced ? 1 : 0);

  // Our own reader is checked before PIL, so a machine without PIL still runs these checks before
  // the test skips.
  auto ours = readImage(path);
  ASSERT_TRUE(ours) << ours.error().message.toStdString();
  expectSamePixels(c.picture, ours->pixels);

  const PilView pil = readWithPil(path);
  if (!pil.available) GTEST_SKIP() << "python3 with PIL is not available";
  EXPECT_EQ(pil.mode.toStdString(), c.pilMode);
  expectSamePixels(c.picture, pil);
  const QJsonObject header = pilHeader(path);
  EXPECT_EQ(header.value(QLatin1String("interlace")).toInt(), c.interlaced ? 1 : 0);
  EXPECT_EQ(header.value(QLatin1String("transparency")).toBool(), c.transparency);
}

// Each case is named after its name field, so failures show as, for example,
// Depths/PngWriterTest.Palette16.
INSTANTIATE_TEST_SUITE_P(
    Depths, PngWriterTest,
    ::testing::Values(
        PngWriteCase{"Rgb", colourPicture(false), 0, false, 8, 8, 2, "RGB"},
        PngWriteCase{"RgbInterlaced", colourPicture(false, 37, 19), 5, true, 8, 8, 2, "RGB"},
        PngWriteCase{"Rgba", colourPicture(true), 2, false, 8, 8, 6, "RGBA"},
        PngWriteCase{"RgbaInterlaced", colourPicture(true, 37, 19), 1, true, 8, 8, 6, "RGBA"},
        PngWriteCase{"Grey", greyPicture(), 4, false, 8, 8, 0, "L"},
        PngWriteCase{"Palette256", indexedPicture(256), 0, false, 8, 8, 3, "P"},
        PngWriteCase{"Palette16", indexedPicture(16), 0, false, 4, 4, 3, "P"},
        PngWriteCase{"Palette2Interlaced", indexedPicture(2, 37, 19), 0, true, 1, 1, 3, "P"},
        PngWriteCase{"PaletteTranslucent", translucentPalette(), 3, false, 8, 8, 3, "P", true}),
    [](const auto& info) { return std::string(info.param.name); });

// With no compression the row filter bytes can be read straight from the stored data.
TEST(PngWriterFilter, FixedFiltersAreUsedOnEveryRow) {
  struct Case {
    int param;
    int filterByte;  // None 0, Sub 1, Up 2, Average 3, Paeth 4
  };
  const QImage picture = colourPicture(false, 40, 6);
  // The parameter is not the filter byte itself: parameter 2 must give Paeth (4), 3 must give Up
  // (2), and 4 must give Average (3).
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 4}, Case{3, 2}, Case{4, 3}}) {
    SCOPED_TRACE(c.param);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.png"));
    TIOParamsVals params;
    params.PNG_Filter = c.param;
    params.PNG_Compression = 0;
    ASSERT_TRUE(writeImage(path, picture, params, nullptr));
    const QByteArray idat = chunksOf(readFileBytes(path)).value("IDAT");
    // Each row is one filter byte plus 3 bytes per RGB pixel: 40 pixels wide gives 121 bytes, and
    // 6 rows give 726.
    const qsizetype stride = 1 + picture.width() * 3;
    QByteArray raw(stride * picture.height(), '\0');
    uLongf rawSize = uLongf(raw.size());
    // Decompressing into a buffer of exactly the expected size, and then requiring that size back,
    // shows the stream holds neither more nor fewer row bytes.
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize,
                         reinterpret_cast<const Bytef*>(idat.constData()), uLong(idat.size())),
              Z_OK);
    ASSERT_EQ(qsizetype(rawSize), raw.size());
    for (int y = 0; y < picture.height(); ++y)
      EXPECT_EQ(int(uchar(raw[y * stride])), c.filterByte) << "row " << y;
    auto back = readImage(path);
    ASSERT_TRUE(back);
    expectSamePixels(picture, back->pixels);
  }
}

TEST(PngWriterCompression, LevelTradesSizeAndKeepsPixels) {
  QTemporaryDir dir;
  const QImage picture = colourPicture(false);
  // sizes[0] holds the size of the level 0 file and sizes[1] the size of the level 9 file.
  qint64 sizes[2] = {};
  for (int level : {0, 9}) {
    const QString path = dir.filePath(QStringLiteral("c%1.png").arg(level));
    TIOParamsVals params;
    params.PNG_Compression = level;
    ASSERT_TRUE(writeImage(path, picture, params, nullptr));
    sizes[level ? 1 : 0] = QFileInfo(path).size();
    auto back = readImage(path);
    ASSERT_TRUE(back);
    expectSamePixels(picture, back->pixels);
  }
  // Stored blocks hold every filtered byte.
  EXPECT_GT(sizes[0], qint64(picture.width()) * picture.height() * 3);
  // Level 9 must come out below the raw RGB size, which relies on colourPicture being
  // compressible.
  EXPECT_LT(sizes[1], qint64(picture.width()) * picture.height() * 3);
}

TEST(PngWriterDpi, JobResolutionWinsOverThePictures) {
  struct Case {
    int dpiX, dpiY, dotsPerMeter;
    std::pair<int, int> expected;
  };
  for (const Case& c : {Case{300, 150, 0, std::pair{300, 150}},
                        Case{0, 0, 3937, std::pair{100, 100}},  // the picture's own
                        Case{72, 72, 3937, std::pair{72, 72}}}) {
    SCOPED_TRACE(c.dpiX);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.png"));
    QImage picture = greyPicture(9, 3);
    picture.setDotsPerMeterX(c.dotsPerMeter);
    picture.setDotsPerMeterY(c.dotsPerMeter);
    TIOParamsVals params;
    params.DpiX = c.dpiX;
    params.DpiY = c.dpiY;
    ASSERT_TRUE(writeImage(path, picture, params, nullptr));
    auto info = readInfo(path);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->dpiX, c.expected.first);
    EXPECT_EQ(info->dpiY, c.expected.second);
    const PilView pil = readWithPil(path);
    // Without PIL, only the PIL half of this case is skipped; the other cases still run.
    if (!pil.available) continue;
    const QJsonArray dpi = pil.info.value(QLatin1String("dpi")).toArray();
    ASSERT_EQ(dpi.size(), 2);
    // PIL reports dpi as a float derived from dots per metre, hence the half-dot tolerance.
    EXPECT_NEAR(dpi[0].toDouble(), c.expected.first, 0.5);
    EXPECT_NEAR(dpi[1].toDouble(), c.expected.second, 0.5);
  }
}

TEST(PngWriterErrors, RefusedPictureLeavesTheOldFile) {
  // A palette picture without any colours cannot be stored.
  QImage empty(4, 4, QImage::Format_Indexed8);
  // Every index is 0 while the colour table stays empty.
  empty.fill(0);
  expectRefusedWriteKeepsTarget(QStringLiteral("old.png"), empty, TIOParamsVals{});
}

TEST(PngWriterErrors, IndexPastThePaletteIsRefused) {
  QImage picture = indexedPicture(4, 8, 2);
  // Index 9 is written into row 1 at column 5, past the end of a 4-entry palette.
  picture.scanLine(1)[5] = 9;
  QTemporaryDir dir;
  auto written = writeImage(dir.filePath(QStringLiteral("x.png")), picture, {}, nullptr);
  ASSERT_FALSE(written);
  // The refused write must leave nothing in the directory, not even a partial file.
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

}  // namespace

namespace {

// A device that refuses the bytes must fail the write as an I/O error, for both encoders.
TEST(WriterDeviceErrors, FailedDeviceWriteIsReported) {
  struct Case {
    const char* name;
    const FormatEntry& entry;
    QImage picture;
  };
  for (const Case& c : {Case{"png", pngFormat(), colourPicture(true)},
                        Case{"png-palette", pngFormat(), indexedPicture(16)},
                        Case{"jpeg", jpegFormat(), colourPicture(false)},
                        Case{"jpeg-grey", jpegFormat(), greyPicture()}}) {
    SCOPED_TRACE(c.name);
    QBuffer buffer;
    // The buffer is opened read-only, so every write to it fails. Both encoders must report this
    // as CannotOpen.
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    auto written = c.entry.write(buffer, c.picture, TIOParamsVals{}, nullptr);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, ErrorKind::CannotOpen) << written.error().message.toStdString();
  }
}

}  // namespace
