// WebP files written at test time by cwebp, img2webp and webpmux.
#include "encoders.h"
#include "read_helpers.h"
#include "simple_format_helpers.h"
#include "tool_fixtures.h"

#include "imaging/orientation.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

using namespace lumora::imaging;
using namespace lumora::testing;

namespace {

// Name handed to the readers; the first test's info call passes an empty name instead, so WebP has
// to be recognised from the bytes alone.
const QString kName = QStringLiteral("x.webp");

// Every alpha level that matters (clear, barely there, half, opaque) under varied colours.
QImage alphaPicture(int w, int h) {
  // Alpha follows the diagonal index (x + y) % 5, so (0,0) is fully clear, (1,0) gets 1, (2,1)
  // gets 254 and every level recurs every five pixels along a row.
  static constexpr int alphas[] = {0, 1, 128, 254, 255};
  QImage image(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.setPixel(x, y,
                     qRgba((x * 37 + y * 11) % 256, (x * 5 + y * 29) % 256, (x * y * 7) % 256,
                           alphas[(x + y) % 5]));
  return image;
}

// Each instance owns one temporary directory that holds the PNG inputs, the encoded outputs and
// the files webpmux reads and writes; it is removed when the instance goes.
class WebpFiles {
 public:
  WebpFiles() { EXPECT_TRUE(dir_.isValid()); }

  // Encodes the pictures with the tool: cwebp for one, img2webp for an animation.
  QByteArray encode(const QList<QImage>& pictures, const QStringList& options) {
    // Inputs are numbered from in0.png on each call, so a later call overwrites the earlier inputs
    // once they have been encoded.
    QStringList inputs;
    for (const QImage& picture : pictures) {
      inputs << path(QStringLiteral("in%1.png").arg(inputs.size()));
      EXPECT_TRUE(picture.save(inputs.back()));
    }
    // count_ numbers the outputs, so files from earlier encode calls in the same test are never
    // overwritten.
    const QString out = path(QStringLiteral("out%1.webp").arg(count_++));
    // The number of pictures picks the tool: one picture goes to cwebp, more go to img2webp as an
    // animation.
    const ToolRun run =
        pictures.size() == 1
            ? runTool(QStringLiteral("cwebp"),
                      QStringList{QStringLiteral("-quiet")} << options << inputs << "-o" << out)
            : runTool(QStringLiteral("img2webp"), QStringList(options) << inputs << "-o" << out);
    // A missing tool fails here with its "is not installed" message in the output.
    EXPECT_TRUE(run.ok) << run.output.toStdString();
    return readFileBytes(out);
  }

  // Adds an EXIF or XMP chunk with webpmux.
  QByteArray withChunk(const QByteArray& webp, const char* kind, const QByteArray& payload) {
    // The names are fixed, so each call overwrites the last one's files; chained calls still work
    // because each returns the bytes of its output before the next call writes.
    const QString in = path(QStringLiteral("mux-in.webp")), chunk = path(QStringLiteral("chunk")),
                  out = path(QStringLiteral("mux-out.webp"));
    EXPECT_TRUE(writeFileBytes(in, webp) && writeFileBytes(chunk, payload));
    const ToolRun run = runTool(
        QStringLiteral("webpmux"),
        {QStringLiteral("-set"), QString::fromLatin1(kind), chunk, in, QStringLiteral("-o"), out});
    EXPECT_TRUE(run.ok) << run.output.toStdString();
    return readFileBytes(out);
  }

 private:
  QString path(const QString& name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
  int count_ = 0;
};

::testing::AssertionResult sameImage(const QImage& got, const QImage& want) {
  // On a size mismatch only the decoded size is reported.
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << "size " << got.width() << "x" << got.height();
  for (int y = 0; y < want.height(); ++y)
    for (int x = 0; x < want.width(); ++x) {
      const QRgb g = got.pixel(x, y), w = want.pixel(x, y);
      // Colour under a fully clear pixel carries no information.
      if (qAlpha(w) == 0 ? qAlpha(g) == 0 : g == w) continue;
      return ::testing::AssertionFailure()
             << "at " << x << "," << y << ": " << rgbText(g).toStdString() << " instead of "
             << rgbText(w).toStdString();
    }
  return ::testing::AssertionSuccess();
}

TEST(ImagingWebpReader, LosslessAlphaIsExact) {
  WebpFiles files;
  const QImage picture = alphaPicture(13, 9);
  const QByteArray webp =
      files.encode({picture}, {QStringLiteral("-lossless"), QStringLiteral("-exact")});
  const auto info = infoOfBytes(webp, QString());
  ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
  EXPECT_EQ(info->format, FileFormat::WebP);
  EXPECT_EQ(QSize(info->width, info->height), QSize(13, 9));
  // Four samples because the picture carries alpha.
  EXPECT_EQ(info->samplesPerPixel, 4);
  EXPECT_EQ(info->pageCount, 1);

  const auto image = decodeBytes(webp, kName);
  ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
  EXPECT_EQ(image->pixels.format(), QImage::Format_ARGB32);
  EXPECT_TRUE(sameImage(image->pixels, picture));
  // -exact keeps the colour under clear pixels too.
  EXPECT_EQ(image->pixels.pixel(0, 0), picture.pixel(0, 0));
}

TEST(ImagingWebpReader, LossyOpaqueIsClose) {
  WebpFiles files;
  // Quality 95 is lossy, so only the centre of each 32 x 24 quarter is checked, within a
  // tolerance.
  const QByteArray webp = files.encode({quadrants(64, 48)}, {QStringLiteral("-q"), "95"});
  const auto image = decodeBytes(webp, kName);
  ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
  // An opaque lossy file decodes without an alpha channel, with three samples per pixel.
  EXPECT_EQ(image->pixels.format(), QImage::Format_RGB32);
  EXPECT_EQ(image->params.samplesPerPixel, 3);
  ASSERT_EQ(image->pixels.size(), QSize(64, 48));
  const struct {
    QPoint at;
    QRgb colour;
  } centres[] = {{{16, 12}, qRgb(255, 0, 0)},
                 {{48, 12}, qRgb(0, 255, 0)},
                 {{16, 36}, qRgb(0, 0, 255)},
                 {{48, 36}, qRgb(255, 255, 255)}};
  for (const auto& c : centres)
    EXPECT_TRUE(near(image->pixels.pixel(c.at), c.colour, 12))
        << rgbText(image->pixels.pixel(c.at)).toStdString();
}

TEST(ImagingWebpReader, AnimationFramesAreComposed) {
  // Each frame changes only part of the last, so the encoder stores sub-rectangles that the
  // reader must compose; the last frame clears a block.
  QImage frame0(24, 16, QImage::Format_ARGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x)
      frame0.setPixel(x, y, qRgb(x * 10, y * 15, 90));
  // Frames build on each other: frame1 adds a red 8 x 8 block at (4,4), frame2 then clears a 6 x 4
  // block at (16,2).
  QImage frame1 = frame0;
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < 12; ++x)
      frame1.setPixel(x, y, qRgb(250, 10, 10));
  QImage frame2 = frame1;
  for (int y = 2; y < 6; ++y)
    for (int x = 16; x < 22; ++x)
      frame2.setPixel(x, y, qRgba(0, 0, 0, 0));
  const QImage frames[] = {frame0, frame1, frame2};

  WebpFiles files;
  const QByteArray webp = files.encode({frame0, frame1, frame2}, {QStringLiteral("-lossless")});
  const auto info = infoOfBytes(webp, kName);
  ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
  EXPECT_EQ(info->pageCount, 3);
  EXPECT_EQ(QSize(info->width, info->height), QSize(24, 16));

  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    // Each page is read from a fresh buffer at offset 0.
    QBuffer buffer;
    buffer.setData(webp);
    buffer.open(QIODevice::ReadOnly);
    const auto image = readImage(buffer, kName, page, {});
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    EXPECT_TRUE(sameImage(image->pixels, frames[page]));
    // Only frame2 has clear pixels, so only its decode should carry an alpha channel.
    EXPECT_EQ(image->pixels.hasAlphaChannel(), page == 2);
  }
  QBuffer buffer;
  buffer.setData(webp);
  buffer.open(QIODevice::ReadOnly);
  // Pages run from 0 to 2, so page 3 must be refused.
  EXPECT_FALSE(readImage(buffer, kName, 3, {}).ok());
}

TEST(ImagingWebpReader, ExifTurnsThePictureAndXmpIsKept) {
  WebpFiles files;
  const QImage picture = alphaPicture(13, 9);
  const QByteArray exif = exifWithModelAndOrientation("Lumora W", 6);
  const QByteArray xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
  QByteArray webp =
      files.encode({picture}, {QStringLiteral("-lossless"), QStringLiteral("-exact")});
  // The EXIF chunk goes in first and XMP is added to that result.
  webp = files.withChunk(files.withChunk(webp, "exif", exif), "xmp", xmp);

  const auto info = infoOfBytes(webp, kName);
  ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
  // Orientation 6 turns the picture a quarter turn, so the reported size swaps 13 x 9 to 9 x 13.
  EXPECT_EQ(QSize(info->width, info->height), QSize(9, 13));
  EXPECT_EQ(info->orientation, 6);
  EXPECT_EQ(info->exif.cameraModel, QStringLiteral("Lumora W"));
  // The EXIF block must come back byte for byte as written.
  EXPECT_EQ(info->exifBlock, exif);
  EXPECT_EQ(info->xmpBlock, xmp);

  const auto image = decodeBytes(webp, kName);
  ASSERT_TRUE(image.ok());
  EXPECT_TRUE(sameImage(image->pixels, applyOrientation(picture, 6)));
}

TEST(ImagingWebpReader, BrokenFilesFail) {
  WebpFiles files;
  const QByteArray still =
      files.encode({alphaPicture(13, 9)}, {QStringLiteral("-lossless"), QStringLiteral("-exact")});
  const QByteArray lossy = files.encode({quadrants(32, 16)}, {QStringLiteral("-q"), "80"});
  const QByteArray animation = files.encode({quadrants(16, 8), alphaPicture(16, 8)}, {});
  for (const QByteArray& file : {still, lossy, animation})
    expectEveryCutFails(file, kName);

  // The chunk's size field is taken from the filler, 0x5A5A5A5A, far beyond the 64 bytes present.
  QByteArray garbage("RIFF\x40\0\0\0WEBPVP8 ", 16);
  garbage.append(64, '\x5A');
  const auto image = decodeBytes(garbage, kName);
  ASSERT_FALSE(image.ok());
  EXPECT_EQ(image.error().kind, ErrorKind::Corrupt);
}

TEST(ImagingWebpReader, LimitAndAbortAreHonoured) {
  WebpFiles files;
  // Noise keeps the file larger than one slice of input, so the still decode reports progress.
  QImage noise(256, 256, QImage::Format_RGB32);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      noise.setPixel(x, y, qRgb((x * 97 + y * 31) % 256, (x * y) % 256, (x ^ y) * 4 % 256));
  // Quality 100 is still lossy, so this still goes through the lossy decoder.
  const QByteArray still = files.encode({noise}, {QStringLiteral("-q"), "100"});
  const QByteArray animation =
      files.encode({quadrants(16, 8), alphaPicture(16, 8), noise.scaled(16, 8)}, {});

  for (const auto& [file, pixels, page] :
       {std::tuple{still, 256 * 256, 0}, std::tuple{animation, 16 * 8, 2}}) {
    ReadOptions limited;
    // One pixel under the page's size, so the limit alone refuses it, e.g. 127 for a 128-pixel
    // frame.
    limited.pixelLimit = pixels - 1;
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    const auto refused = readImage(buffer, kName, page, limited);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, ErrorKind::TooLarge);

    std::atomic<bool> abort{false};
    ReadOptions options;
    options.abort = &abort;
    // The first progress report raises the abort flag, so the reader must check the flag after
    // reporting and stop with Aborted rather than finish.
    options.progress = [&](int) { abort = true; };
    const auto stopped = readImage(buffer, kName, page, options);
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.error().kind, ErrorKind::Aborted);
  }
}

}  // namespace
