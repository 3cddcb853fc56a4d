// The PCX writer, checked by reading its files back with our reader and with PIL.
#include "read_helpers.h"
#include "writer_test_helpers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace lumora::testing {
namespace {

using imaging::TIOParamsVals;

// Builds a two-entry indexed picture with black and white in either order, so the mono cases cover
// a table that starts with white as well as one that starts with black.
QImage blackAndWhite(bool whiteFirst) {
  QImage image = indexedPicture(2);
  image.setColorTable(whiteFirst ? QVector<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)}
                                 : QVector<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)});
  return image;
}

// One test row: the picture to write, the BitsPerSample asked of the writer, and what header byte
// 3 (bits per plane), header byte 65 (planes) and PIL's mode must then read.
struct PcxCase {
  const char* name;
  std::function<QImage()> picture;
  int jobBits;  // BitsPerSample
  int bitsPerPlane;
  int planes;
  const char* pilMode;
};

class PcxWriterDepths : public ::testing::TestWithParam<PcxCase> {};

TEST_P(PcxWriterDepths, ReadsBackExactlyWithOursAndPil) {
  const PcxCase& c = GetParam();
  const QImage picture = c.picture();
  TIOParamsVals params;
  params.DpiX = 300;
  params.DpiY = 72;
  params.BitsPerSample = c.jobBits;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("out.pcx"));
  ASSERT_TRUE(imaging::writeImage(path, picture, params, nullptr));

  const QByteArray bytes = readFileBytes(path);
  // The PCX header alone takes 128 bytes, so a shorter file cannot hold the fields checked below.
  ASSERT_GE(bytes.size(), 128);
  EXPECT_EQ(int(quint8(bytes[2])), 1);  // run-length coded
  EXPECT_EQ(int(quint8(bytes[3])), c.bitsPerPlane);
  EXPECT_EQ(int(quint8(bytes[65])), c.planes);
  const quint32 bytesPerLine = u16At(bytes, 66);
  EXPECT_EQ(bytesPerLine % 2, 0u);
  // Each plane row is rounded up to a whole number of 16-bit words: a 140-pixel row at 1 bit gives
  // (140 + 15) / 16 * 2 = 18 bytes.
  EXPECT_EQ(bytesPerLine, (quint32(picture.width()) * c.bitsPerPlane + 15) / 16 * 2);

  auto ours = imaging::readImage(path);
  ASSERT_TRUE(ours) << ours.error().message.toStdString();
  EXPECT_EQ(ours->params.dpiX, 300);
  EXPECT_EQ(ours->params.dpiY, 72);
  expectSamePixels(picture, ours->pixels);

  const PilView pil = readWithPil(path);
  // The skip comes after our own reader's checks, so those still count when PIL is missing.
  if (!pil.available) GTEST_SKIP() << "python3 with PIL is not available";
  EXPECT_EQ(pil.mode.toStdString(), c.pilMode);
  expectSamePixels(picture, pil);
  // PIL reports the resolution as an [x, y] pair, which must keep the unequal 300 and 72.
  const QJsonArray dpi = pil.info.value(QLatin1String("dpi")).toArray();
  ASSERT_EQ(dpi.size(), 2);
  EXPECT_EQ(dpi.at(0).toInt(), 300);
  EXPECT_EQ(dpi.at(1).toInt(), 72);
}

// Each case runs under its name field.
INSTANTIATE_TEST_SUITE_P(
    All, PcxWriterDepths,
    ::testing::Values(PcxCase{"rgb24", [] { return colourPicture(false); }, 8, 8, 3, "RGB"},
                      PcxCase{"pal8", [] { return indexedPicture(200); }, 8, 8, 1, "P"},
                      PcxCase{"grey", [] { return greyPicture(); }, 8, 8, 1, "L"},
                      PcxCase{"planar4", [] { return indexedPicture(16); }, 4, 1, 4, "P"},
                      PcxCase{"colouredTwoAsPlanar4", [] { return indexedPicture(2); }, 1, 1, 4,
                              "P"},
                      PcxCase{"mono", [] { return blackAndWhite(false); }, 1, 1, 1, "1"},
                      PcxCase{"monoWhiteFirst", [] { return blackAndWhite(true); }, 1, 1, 1, "1"},
                      // Every byte value, so runs of one byte >= 0xC0 must be escaped.
                      PcxCase{"allByteValues",
                              [] {
                                QImage image(256, 3, QImage::Format_Indexed8);
                                QVector<QRgb> table;
                                for (int i = 0; i < 256; ++i)
                                  table.append(qRgb(i, 255 - i, i / 2));
                                image.setColorTable(table);
                                // XOR with a fixed row number only reorders 0 to 255, so every row
                                // of 256 pixels holds every byte value once.
                                for (int y = 0; y < 3; ++y)
                                  for (int x = 0; x < 256; ++x)
                                    image.scanLine(y)[x] = uchar(x ^ y);
                                return image;
                              },
                              8, 8, 1, "P"}),
    [](const auto& info) { return std::string(info.param.name); });

// A width of 70000 is more than a 16-bit header field can store, so the write must fail and leave
// any earlier file at the path untouched.
TEST(PcxWriter, RefusesSizesTheHeaderCannotHoldAndKeepsTheOldFile) {
  expectRefusedWriteKeepsTarget(QStringLiteral("wide.pcx"), QImage(70000, 1, QImage::Format_RGB32),
                                TIOParamsVals{});
}

}  // namespace
}  // namespace lumora::testing
