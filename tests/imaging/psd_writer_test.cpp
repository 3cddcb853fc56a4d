// The PSD writer, checked by reading its files back with our reader, PIL and ImageMagick, and by
// walking the file's sections.
#include "imaging/io/formats.h"
#include "imaging/metadata.h"
#include "read_helpers.h"
#include "tool_fixtures.h"
#include "writer_test_helpers.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace lumora::testing {
namespace {

using imaging::ErrorKind;
using imaging::TIOParamsVals;

// Reads two bytes at at as a big-endian unsigned value.
quint32 be16At(const QByteArray& b, qsizetype at) {
  return quint32(quint8(b[at])) << 8 | quint8(b[at + 1]);
}
quint32 be32At(const QByteArray& b, qsizetype at) {
  // Two big-endian 16-bit halves, high half first.
  return be16At(b, at) << 16 | be16At(b, at + 2);
}

// The sections of a written file, checked to follow each other and to end with the image data.
struct PsdLayout {
  int channels = 0;
  int mode = 0;
  QByteArray resources;
  int compression = -1;
  // Assumes 16-bit table entries, so it only fits version 1 files, which the test checks first.
  quint64 tableSum = 0;    // the compressed row lengths added up
  qsizetype dataLeft = 0;  // bytes after the row length table
};

// Skips each length-prefixed section by its stated length to reach the compression field and the
// row table of channels times height entries.
PsdLayout walk(const QByteArray& b, int height) {
  PsdLayout l;
  l.channels = int(be16At(b, 12));
  l.mode = int(be16At(b, 24));
  qsizetype at = 26;
  at += 4 + be32At(b, at);  // colour mode data
  const quint32 resourceLength = be32At(b, at);
  l.resources = b.mid(at + 4, resourceLength);
  at += 4 + resourceLength;
  at += 4 + be32At(b, at);  // layers
  l.compression = int(be16At(b, at));
  at += 2;
  const qsizetype rows = qsizetype(l.channels) * height;
  for (qsizetype i = 0; i < rows; ++i)
    l.tableSum += be16At(b, at + 2 * i);
  // Whatever follows the table; equal to tableSum when the packed data fills the file exactly.
  l.dataLeft = b.size() - at - 2 * rows;
  return l;
}

// ImageMagick's view of a file: "width height channels", empty when it cannot be asked.
QString identify(const QString& path) {
  // An empty result means the tool is absent; a failed run returns text starting with "failed: "
  // so the comparison fails visibly.
  if (QStandardPaths::findExecutable(QStringLiteral("identify")).isEmpty()) return {};
  QProcess process;
  process.start(QStringLiteral("identify"),
                {QStringLiteral("-format"), QStringLiteral("%w %h %[channels]\\n"), path});
  if (!process.waitForFinished(60000) || process.exitCode() != 0)
    return QStringLiteral("failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
  return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}

// A width of 301 makes one flat run longer than a 128-byte packet, and the single different pixel
// is the last byte of each channel's last row.
QImage flatPicture() {
  QImage image(301, 3, QImage::Format_ARGB32);
  image.fill(qRgba(10, 200, 30, 90));
  image.setPixel(300, 2, qRgba(1, 2, 3, 4));
  return image;
}

struct PsdCase {
  const char* name;
  std::function<QImage()> picture;
  int channels;
  // Values read back from header offsets 12 and 24.
  int mode;  // 1 grey, 3 RGB
  const char* pilMode;
  const char* magickChannels;
};

class PsdWriterPictures : public ::testing::TestWithParam<PsdCase> {};

// The same picture must come back exactly from our reader and from PIL, while ImageMagick is asked
// only for size and channels.
TEST_P(PsdWriterPictures, ReadBackExactlyByOursPilAndImageMagick) {
  const PsdCase& c = GetParam();
  const QImage picture = c.picture();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("out.psd"));
  ASSERT_TRUE(imaging::writeImage(path, picture, TIOParamsVals{}, nullptr));

  const QByteArray bytes = readFileBytes(path);
  // The signature and version 1, which walk's 16-bit table reading relies on.
  ASSERT_TRUE(bytes.startsWith(QByteArray("8BPS\0\x01", 6)));
  const PsdLayout layout = walk(bytes, picture.height());
  EXPECT_EQ(layout.channels, c.channels);
  EXPECT_EQ(layout.mode, c.mode);
  EXPECT_EQ(be16At(bytes, 22), 8u);
  EXPECT_EQ(layout.compression, 1);
  // Every compressed byte is accounted for by the table, and nothing trails.
  EXPECT_EQ(layout.tableSum, quint64(layout.dataLeft));

  auto ours = imaging::readImage(path);
  ASSERT_TRUE(ours) << ours.error().message.toStdString();
  EXPECT_EQ(ours->pixels.hasAlphaChannel(), c.channels == 4);
  expectSamePixels(picture, ours->pixels);

  // The composite is ImageMagick's first image; a picture with alpha also has its layer.
  const QString magick = identify(path + QStringLiteral("[0]"));
  if (!magick.isEmpty()) {
    EXPECT_EQ(magick.toStdString(), QStringLiteral("%1 %2 %3")
                                        .arg(picture.width())
                                        .arg(picture.height())
                                        .arg(QLatin1String(c.magickChannels))
                                        .toStdString());
  }

  const PilView pil = readWithPil(path);
  // Skipped last, so our reader and ImageMagick have already been checked.
  if (!pil.available) GTEST_SKIP() << "python3 with PIL is not available";
  EXPECT_EQ(pil.mode.toStdString(), c.pilMode);
  expectSamePixels(picture, pil);
}

INSTANTIATE_TEST_SUITE_P(
    All, PsdWriterPictures,
    ::testing::Values(
        PsdCase{"rgb", [] { return colourPicture(false); }, 3, 3, "RGB", "srgb"},
        PsdCase{"rgba", [] { return colourPicture(true); }, 4, 3, "RGBA", "srgba"},
        PsdCase{"grey", [] { return greyPicture(); }, 1, 1, "L", "gray"},
        PsdCase{"indexedAsRgb", [] { return indexedPicture(200); }, 3, 3, "RGB", "srgb"},
        // Runs longer than a packet, then a single odd pixel at the very end.
        PsdCase{"flatRuns", flatPicture, 4, 3, "RGBA", "srgba"},
        PsdCase{"onePixelWide", [] { return colourPicture(true, 1, 4); }, 4, 3, "RGBA", "srgba"},
        PsdCase{"threeWide", [] { return colourPicture(false, 3, 2); }, 3, 3, "RGB", "srgb"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PsdWriter, ResolutionComesFromTheJobElseThePicture) {
  QImage picture = colourPicture(false, 5, 4);
  // 11811 dots per metre times 0.0254 is about 300 dpi; 3937 gives about 100.
  picture.setDotsPerMeterX(11811);  // 300 dpi
  picture.setDotsPerMeterY(3937);   // 100 dpi
  struct Case {
    const char* name;
    int jobX, jobY, wantX, wantY;
  };
  for (const Case& c : {Case{"picture's own", 0, 0, 300, 100}, Case{"job's", 150, 75, 150, 75},
                        Case{"job's one value for both", 200, 0, 200, 200}}) {
    SCOPED_TRACE(c.name);
    TIOParamsVals params;
    params.DpiX = c.jobX;
    params.DpiY = c.jobY;
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    ASSERT_TRUE(imaging::psdFormat().write(buffer, picture, params, nullptr));
    auto info = imaging::psdFormat().info(buffer);
    ASSERT_TRUE(info) << info.error().message.toStdString();
    EXPECT_EQ(info->dpiX, c.wantX);
    EXPECT_EQ(info->dpiY, c.wantY);
  }
}

TEST(PsdWriter, SourceMetadataIsKeptUnlessTheJobDropsIt) {
  imaging::ReaderParams source;
  source.orientation = 6;
  source.exifBlock = exifWithModelAndOrientation("Lumora Cam", 6);
  source.iptcBlock = QByteArray("\x1C\x02\x19\x00\x05tower", 10);
  // 27 bytes, so the resource gets a pad byte, yet the block must read back without it.
  source.xmpBlock = QByteArray("<x:xmpmeta>odd</x:xmpmeta>x");  // odd length: padded
  struct Case {
    const char* name;
    bool clearIptc, resetExif;
  };
  for (const Case& c : {Case{"keep all", false, false}, Case{"clear IPTC", true, false},
                        Case{"reset EXIF", false, true}}) {
    SCOPED_TRACE(c.name);
    TIOParamsVals params;
    params.ClearIptc = c.clearIptc;
    params.ResetExif = c.resetExif;
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    ASSERT_TRUE(imaging::psdFormat().write(buffer, colourPicture(false, 7, 3), params, &source));
    auto info = imaging::psdFormat().info(buffer);
    ASSERT_TRUE(info) << info.error().message.toStdString();
    EXPECT_EQ(info->iptcBlock, c.clearIptc ? QByteArray() : source.iptcBlock);
    EXPECT_EQ(info->xmpBlock, c.resetExif ? QByteArray() : source.xmpBlock);
    if (c.resetExif) {
      EXPECT_TRUE(info->exifBlock.isEmpty());
    } else {
      // The pixels arrive upright, so the kept EXIF must say so.
      const imaging::ExifSummary exif = imaging::parseExif(info->exifBlock);
      EXPECT_TRUE(exif.valid);
      // The source said 6, but the written EXIF must say 1.
      EXPECT_EQ(exif.orientation, 1);
      EXPECT_EQ(info->exif.cameraModel, QStringLiteral("Lumora Cam"));
    }
    // The pixels after the resources still decode.
    auto image = imaging::psdFormat().read(buffer, 0, {});
    ASSERT_TRUE(image) << image.error().message.toStdString();
    expectSamePixels(colourPicture(false, 7, 3), image->pixels);
  }
}

TEST(PsdWriter, FailedDeviceWriteIsReported) {
  QBuffer buffer;
  // The buffer is open but read-only, so the first write fails.
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  auto written = imaging::psdFormat().write(buffer, colourPicture(true), TIOParamsVals{}, nullptr);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind, ErrorKind::CannotOpen);
}

TEST(PsdWriter, RefusesSidesTheFileCannotHoldAndKeepsTheOldFile) {
  // One column wider than 30000, the largest side a version 1 PSD allows.
  expectRefusedWriteKeepsTarget(QStringLiteral("wide.psd"), QImage(30001, 1, QImage::Format_RGB32),
                                TIOParamsVals{});
}

}  // namespace
}  // namespace lumora::testing
