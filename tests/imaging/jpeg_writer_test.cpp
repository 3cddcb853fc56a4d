// JPEG files written through the registry and checked with our reader, PIL and exiftool.
#include "exiftool_helpers.h"
#include "read_helpers.h"
#include "tool_fixtures.h"
#include "writer_test_helpers.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumora::imaging;
using namespace lumora::testing;

namespace {

// A smooth picture: JPEG keeps it close, so a tolerance catches channel mix-ups.
QImage smoothPicture(int width = 48, int height = 32) {
  // Red rises with x and green with y, while blue stays at 200: at width 48, column 47 gets
  // 47*255/48 = 249.
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 200));
  return image;
}

// Passing the source ReaderParams lets the writer carry over a read file's metadata, as the
// metadata test does; the default null gives no source.
Result<bool> writeJpeg(const QString& path, const QImage& picture, const TIOParamsVals& params,
                       const ReaderParams* source = nullptr) {
  return writeImage(path, picture, params, source);
}

// Alpha is forced to 0xFF on both sides, so a written picture with alpha is compared only by
// colour against the opaque decode. The ASSERT stops at the first bad pixel but returns only from
// this helper, so the calling test goes on.
void expectNear(const QImage& written, const QImage& decoded, int tolerance) {
  ASSERT_EQ(decoded.size(), written.size());
  for (int y = 0; y < written.height(); ++y)
    for (int x = 0; x < written.width(); ++x)
      ASSERT_TRUE(
          near(decoded.pixel(x, y) | 0xFF000000u, written.pixel(x, y) | 0xFF000000u, tolerance))
          << "at " << x << "," << y << ": " << rgbText(decoded.pixel(x, y)).toStdString() << " for "
          << rgbText(written.pixel(x, y)).toStdString();
}

// Asks PIL for the mode, the progressive flag and the dpi pair as JSON; callers take an empty
// object to mean PIL could not run, and skip those checks.
QJsonObject pilJpegInfo(const QString& path) {
  static const char* script =
      "import sys, json\nfrom PIL import Image\n"
      "im = Image.open(sys.argv[1])\n"
      "print(json.dumps({'mode': im.mode, 'progressive': "
      "bool(im.info.get('progressive')), 'dpi': "
      "list(im.info.get('dpi', ()))}))";
  return runPil(script, {path}).output;
}

TEST(JpegWriterOptions, QualityProgressiveAndHuffmanTablesShowInTheFile) {
  struct Case {
    const char* name;
    int quality;
    bool progressive, optimal;
  };
  QTemporaryDir dir;
  const QImage picture = colourPicture(false, 120, 40);
  QMap<QString, qint64> sizes;
  QImage baseline;
  // The order matters: the first q95 case sets baseline, and the optimised and progressive q95
  // files must then decode to exactly the same pixels.
  for (const Case c : {Case{"q20", 20, false, false}, Case{"q95", 95, false, false},
                       Case{"q95opt", 95, false, true}, Case{"q95prog", 95, true, false}}) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".jpg"));
    TIOParamsVals params;
    params.JPEG_Quality = c.quality;
    params.JPEG_Progressive = c.progressive;
    params.JPEG_OptimalHuffman = c.optimal;
    auto written = writeJpeg(path, picture, params);
    ASSERT_TRUE(written) << written.error().message.toStdString();
    sizes[QString::fromLatin1(c.name)] = QFileInfo(path).size();
    auto back = readImage(path);
    ASSERT_TRUE(back) << back.error().message.toStdString();
    EXPECT_EQ(back->pixels.format(), QImage::Format_RGB32);
    EXPECT_EQ(back->pixels.size(), picture.size());
    // Progressive scans and optimised tables change only the entropy coding, not the pixels.
    if (c.quality == 95 && !baseline.isNull())
      EXPECT_EQ(back->pixels, baseline);
    else if (c.quality == 95)
      baseline = back->pixels;
    const QJsonObject pil = pilJpegInfo(path);
    if (pil.isEmpty()) continue;
    EXPECT_EQ(pil.value(QLatin1String("mode")).toString(), QStringLiteral("RGB"));
    EXPECT_EQ(pil.value(QLatin1String("progressive")).toBool(), c.progressive);
  }
  // Lower quality must give a smaller file, and optimised Huffman tables a smaller file than the
  // default tables at the same quality.
  EXPECT_LT(sizes.value(QStringLiteral("q20")), sizes.value(QStringLiteral("q95")));
  EXPECT_LT(sizes.value(QStringLiteral("q95opt")), sizes.value(QStringLiteral("q95")));
}

TEST(JpegWriterDepth, GreyStaysOneComponentAndColoursKeepTheirChannels) {
  QTemporaryDir dir;
  // The ramp x*6 reaches 234 at column 39, still inside a byte.
  QImage grey(40, 24, QImage::Format_Grayscale8);
  for (int y = 0; y < grey.height(); ++y)
    for (int x = 0; x < grey.width(); ++x)
      grey.scanLine(y)[x] = uchar(x * 6);
  QImage alpha = smoothPicture().convertToFormat(QImage::Format_ARGB32);
  // Alpha is dropped and the colour kept: the alpha byte must not leak into a channel.
  for (int y = 0; y < alpha.height(); ++y)
    for (int x = 0; x < alpha.width(); ++x) {
      const QRgb c = alpha.pixel(x, y);
      alpha.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), (x * 5) & 0xFF));
    }
  struct Case {
    const char* name;
    QImage picture;
    QImage::Format ourFormat;
    const char* pilMode;
  };
  // Each case names the format our reader must return and the PIL mode: grey stays one sample in L
  // mode, while both RGB and ARGB input come back as three-sample RGB32.
  for (const Case& c : {Case{"grey", grey, QImage::Format_Grayscale8, "L"},
                        Case{"rgb", smoothPicture(), QImage::Format_RGB32, "RGB"},
                        Case{"argb", alpha, QImage::Format_RGB32, "RGB"}}) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".jpg"));
    TIOParamsVals params;
    params.JPEG_Quality = 95;
    ASSERT_TRUE(writeJpeg(path, c.picture, params));
    auto back = readImage(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels.format(), c.ourFormat);
    EXPECT_EQ(back->params.samplesPerPixel, c.ourFormat == QImage::Format_Grayscale8 ? 1 : 3);
    expectNear(c.picture, back->pixels, 12);
    const PilView pil = readWithPil(path);
    if (!pil.available) continue;
    EXPECT_EQ(pil.mode.toStdString(), c.pilMode);
    ASSERT_EQ(pil.size, c.picture.size());
    // PIL pixels are row-major; they are checked on a sparse grid of every seventh row and fifth
    // column against the opaque written colour.
    for (int y = 0; y < c.picture.height(); y += 7)
      for (int x = 0; x < c.picture.width(); x += 5)
        EXPECT_TRUE(
            near(pil.pixels[y * c.picture.width() + x], c.picture.pixel(x, y) | 0xFF000000u, 12))
            << x << "," << y;
  }
}

TEST(JpegWriterDpi, JobResolutionWinsOverThePictures) {
  // The second case gives no job resolution, so its expected 100 dpi comes from the picture's own
  // resolution.
  for (const ResolutionCase c :
       {ResolutionCase{300, 150, 3937, 300, 150}, ResolutionCase{0, 0, 3937, 100, 100}}) {
    SCOPED_TRACE(c.dpiX);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.jpg"));
    ASSERT_NO_FATAL_FAILURE(expectJobResolution(path, smoothPicture(16, 8), c));
    const QJsonObject pil = pilJpegInfo(path);
    if (pil.isEmpty()) continue;
    // PIL's dpi list must show the same expected pair.
    const QJsonArray dpi = pil.value(QLatin1String("dpi")).toArray();
    ASSERT_EQ(dpi.size(), 2);
    EXPECT_EQ(dpi[0].toInt(), c.expectX);
    EXPECT_EQ(dpi[1].toInt(), c.expectY);
  }
}

// The source is a sideways photo with EXIF, IPTC and XMP, tagged by exiftool; our reader turns
// it upright, and the written file must not turn it again.
TEST(JpegWriterMetadata, KeptOrDroppedAsTheParametersSay) {
  // source holds the picture as our reader returns it, upright at 24x40, with the reader params
  // that carry its tags into each written file.
  QTemporaryDir dir;
  Image source;
  ASSERT_NO_FATAL_FAILURE(makeSidewaysSource(dir.filePath(QStringLiteral("source.jpg")),
                                             smoothPicture(40, 24), {}, source));

  struct Case {
    const char* name;
    bool resetExif, clearIptc;
  };
  for (const Case c :
       {Case{"keep", false, false}, Case{"reset", true, false}, Case{"clear", false, true}}) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".jpg"));
    TIOParamsVals params;
    params.ResetExif = c.resetExif;
    params.ClearIptc = c.clearIptc;
    // Every case writes the same upright pixels; ResetExif and ClearIptc decide which of the
    // source's tags survive, and exiftool reads them back from the new file.
    ASSERT_TRUE(writeJpeg(path, source.pixels, params, &source.params));
    expectSidewaysSourceTags(exiftoolTags(path), QSize(24, 40), c.resetExif, c.clearIptc);

    // Read again, the picture stays upright.
    auto back = readImage(path);
    ASSERT_TRUE(back);
    // Reading back at 24x40 shows the written file carries no turn for the reader to apply again.
    EXPECT_EQ(back->pixels.size(), QSize(24, 40));
    expectNear(source.pixels, back->pixels, 12);
  }
}

}  // namespace
