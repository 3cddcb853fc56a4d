// The TGA writer, checked by reading its files back with our reader and with PIL.
#include "read_helpers.h"
#include "writer_test_helpers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace lumora::testing {
namespace {

using imaging::TIOParamsVals;

// One parameter row: how to build the picture, whether to ask for RLE, and the header bytes and
// PIL mode the written file must then carry.
struct TgaCase {
  const char* name;
  // Built inside each test run rather than once, so every case starts from a fresh image.
  std::function<QImage()> picture;
  bool compressed;
  int type;       // header image type
  int depth;      // bits per pixel
  int alphaBits;  // descriptor attribute bits
  const char* pilMode;
};

class TgaWriterDepths : public ::testing::TestWithParam<TgaCase> {};

TEST_P(TgaWriterDepths, ReadsBackExactlyWithOursAndPil) {
  const TgaCase& c = GetParam();
  const QImage picture = c.picture();
  TIOParamsVals params;
  // Compression is the only writer option a case sets; type, depth and palette follow from the
  // picture itself.
  params.TGA_Compressed = c.compressed;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("out.tga"));
  ASSERT_TRUE(imaging::writeImage(path, picture, params, nullptr));

  const QByteArray bytes = readFileBytes(path);
  // 18 is the fixed TGA header and 26 the TGA 2.0 footer, so a shorter file cannot hold both.
  ASSERT_GE(bytes.size(), 18 + 26);
  EXPECT_EQ(int(quint8(bytes[2])), c.type);
  EXPECT_EQ(int(quint8(bytes[16])), c.depth);
  // Bit 0x20 of the descriptor marks a top-left origin; the low bits carry the alpha depth, e.g.
  // 0x28 for argb32.
  EXPECT_EQ(int(quint8(bytes[17])), 0x20 | c.alphaBits);  // top row first
  EXPECT_TRUE(bytes.endsWith(QByteArray("TRUEVISION-XFILE.\0", 18)));

  auto ours = imaging::readImage(path);
  ASSERT_TRUE(ours) << ours.error().message.toStdString();
  expectSamePixels(picture, ours->pixels);

  const PilView pil = readWithPil(path);
  // The skip comes after our own reader's checks, so those still count without PIL.
  if (!pil.available) GTEST_SKIP() << "python3 with PIL is not available";
  EXPECT_EQ(pil.mode.toStdString(), c.pilMode);
  expectSamePixels(picture, pil);
  EXPECT_EQ(pil.info.value(QLatin1String("compression")).toString(),
            c.compressed ? QStringLiteral("tga_rle") : QString());
  EXPECT_EQ(pil.info.value(QLatin1String("orientation")).toInt(), 1);  // PIL's top-left
}

// Uncompressed cases use types 1, 2 and 3; their RLE forms are 9, 10 and 11, which is 8 higher.
INSTANTIATE_TEST_SUITE_P(
    All, TgaWriterDepths,
    ::testing::Values(
        TgaCase{"rgb24", [] { return colourPicture(false); }, false, 2, 24, 0, "RGB"},
        TgaCase{"rgb24Rle", [] { return colourPicture(false); }, true, 10, 24, 0, "RGB"},
        TgaCase{"argb32", [] { return colourPicture(true); }, false, 2, 32, 8, "RGBA"},
        TgaCase{"argb32Rle", [] { return colourPicture(true); }, true, 10, 32, 8, "RGBA"},
        TgaCase{"mapped", [] { return indexedPicture(200); }, false, 1, 8, 0, "P"},
        TgaCase{"mappedRle", [] { return indexedPicture(7); }, true, 9, 8, 0, "P"},
        TgaCase{"grey", [] { return greyPicture(); }, false, 3, 8, 0, "L"},
        TgaCase{"greyRle", [] { return greyPicture(); }, true, 11, 8, 0, "L"}),
    [](const auto& info) { return std::string(info.param.name); });

// The TGA header stores width in 16 bits, so 70000 columns cannot be written, and the file already
// at the target must survive the refusal.
TEST(TgaWriter, RefusesSizesTheHeaderCannotHoldAndKeepsTheOldFile) {
  expectRefusedWriteKeepsTarget(QStringLiteral("wide.tga"), QImage(70000, 1, QImage::Format_RGB32),
                                TIOParamsVals{});
}

}  // namespace
}  // namespace lumora::testing
