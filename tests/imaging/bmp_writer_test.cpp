// The BMP writer, checked by reading its files back with our reader and with PIL.
#include "read_helpers.h"
#include "writer_test_helpers.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace lumora::testing {
namespace {

using imaging::TIOParamsVals;

// compression and jobBits go into the write parameters. bitCount and stored are what header bytes
// 28 and 30 must then hold.
struct BmpCase {
  const char* name;
  std::function<QImage()> picture;
  int compression;  // BMP_Compression
  int jobBits;      // BitsPerSample
  int bitCount;     // stored in the header
  quint32 stored;   // header compression: 0 none, 1 RLE8, 2 RLE4
  const char* pilMode;
};

class BmpWriterDepths : public ::testing::TestWithParam<BmpCase> {};

// Writes at 300 x 150 dpi and checks the header's bit count, its compression and the file-size
// field at offset 2. Then it compares pixels from our reader and from PIL. Only the PIL part is
// skipped when Python is missing.
TEST_P(BmpWriterDepths, ReadsBackExactlyWithOursAndPil) {
  const BmpCase& c = GetParam();
  const QImage picture = c.picture();
  TIOParamsVals params;
  params.BMP_Compression = c.compression;
  params.BitsPerSample = c.jobBits;
  params.DpiX = 300;
  params.DpiY = 150;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("out.bmp"));
  ASSERT_TRUE(imaging::writeImage(path, picture, params, nullptr));

  const QByteArray bytes = readFileBytes(path);
  ASSERT_GE(bytes.size(), 54);
  EXPECT_EQ(int(u16At(bytes, 28)), c.bitCount);
  EXPECT_EQ(u32At(bytes, 30), c.stored);
  EXPECT_EQ(u32At(bytes, 2), quint32(bytes.size()));

  auto ours = imaging::readImage(path);
  ASSERT_TRUE(ours) << ours.error().message.toStdString();
  EXPECT_EQ(ours->params.dpiX, 300);
  EXPECT_EQ(ours->params.dpiY, 150);
  expectSamePixels(picture, ours->pixels);

  const PilView pil = readWithPil(path);
  if (!pil.available) GTEST_SKIP() << "python3 with PIL is not available";
  EXPECT_EQ(pil.mode.toStdString(), c.pilMode);
  expectSamePixels(picture, pil);
  const QJsonArray dpi = pil.info.value(QLatin1String("dpi")).toArray();
  ASSERT_EQ(dpi.size(), 2);
  EXPECT_EQ(qRound(dpi.at(0).toDouble()), 300);
  EXPECT_EQ(qRound(dpi.at(1).toDouble()), 150);
}

// The lambda turns each case name into the test name. rgb24IgnoresRle expects RLE to be dropped
// for 24-bit output. smallTableAsJobsEightBits expects five colours to stay 8-bit RLE8. grey
// expects an 8-bit RLE8 file that PIL reads as mode L.
INSTANTIATE_TEST_SUITE_P(
    All, BmpWriterDepths,
    ::testing::Values(
        BmpCase{"rgb24", [] { return colourPicture(false); }, 0, 8, 24, 0, "RGB"},
        BmpCase{"rgb24IgnoresRle", [] { return colourPicture(false); }, 1, 8, 24, 0, "RGB"},
        BmpCase{"pal8", [] { return indexedPicture(200); }, 0, 8, 8, 0, "P"},
        BmpCase{"pal8Rle", [] { return indexedPicture(200); }, 1, 8, 8, 1, "P"},
        BmpCase{"pal4", [] { return indexedPicture(16); }, 0, 4, 4, 0, "P"},
        BmpCase{"pal4Rle", [] { return indexedPicture(13); }, 1, 4, 4, 2, "P"},
        BmpCase{"pal1", [] { return indexedPicture(2); }, 0, 1, 1, 0, "P"},
        BmpCase{"smallTableAsJobsEightBits", [] { return indexedPicture(5); }, 1, 8, 8, 1, "P"},
        BmpCase{"grey", [] { return greyPicture(); }, 1, 8, 8, 1, "L"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BmpWriter, KeepsThePicturesOwnResolutionWhenTheJobSetsNone) {
  QImage picture = colourPicture(false, 4, 3);
  // 11811 dots per metre is about 300 dpi.
  picture.setDotsPerMeterX(3780);   // 96 dpi
  picture.setDotsPerMeterY(11811);  // 300 dpi
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("res.bmp"));
  // The default parameters set no resolution, so the picture's own must reach the file.
  ASSERT_TRUE(imaging::writeImage(path, picture, TIOParamsVals{}, nullptr));
  auto info = imaging::readInfo(path);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->dpiX, 96);
  EXPECT_EQ(info->dpiY, 300);
}

// A device that refuses bytes is reported, not taken for success (shared by the writers here).
TEST(SimpleFormatWriters, ReportFailedDeviceWritesAsCannotOpen) {
  for (const char* name : {"x.bmp", "x.tga", "x.pcx"}) {
    SCOPED_TRACE(name);
    const imaging::FormatEntry* entry = imaging::writerForFileName(QString::fromLatin1(name));
    ASSERT_NE(entry, nullptr);
    QBuffer buffer;
    // Opened read-only, the buffer rejects every write. Each writer must then fail with
    // CannotOpen.
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    auto written = entry->write(buffer, indexedPicture(16), TIOParamsVals{}, nullptr);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, imaging::ErrorKind::CannotOpen);
  }
}

}  // namespace
}  // namespace lumora::testing
