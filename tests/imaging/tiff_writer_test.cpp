// TIFF files written through the registry and the document writer, checked with libtiff's
// tiffinfo, our reader, PIL and exiftool.
#include "exiftool_helpers.h"
#include "imaging/document_writer.h"
#include "imaging/io/formats.h"
#include "read_helpers.h"
#include "tool_fixtures.h"
#include "writer_test_helpers.h"

#include <QBuffer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace lumora::imaging;
using namespace lumora::testing;

namespace {

// What tiffinfo says about each directory of a file.
struct DirInfo {
  // Each string holds the trimmed text after the first colon of the matching tiffinfo line. It
  // stays empty when the line is absent.
  QString compression;
  // Parsed with toInt, so this stays 0 when tiffinfo prints no such line or prints a non-number.
  // The same holds for samples.
  int bits = 0;
  int samples = 0;
  QString photometric;
  QString pageNumber;
  QString subfileType;
  QString resolution;
  QString group3Options;
};

// Runs tiffinfo on the file and turns its text into one DirInfo per page directory. A line
// containing "=== TIFF directory" starts a new entry. A "--- " line marks a subdirectory, whose
// fields are skipped until the next directory header. A failed run is only an EXPECT, so whatever
// output came back is still parsed.
QVector<DirInfo> tiffinfo(const QString& path) {
  const ToolRun run = runTool(QStringLiteral("tiffinfo"), {path});
  EXPECT_TRUE(run.ok) << run.output.toStdString();
  QVector<DirInfo> dirs;
  // Takes the text after the first colon, so "Bits/Sample: 8" gives "8". With no colon, indexOf
  // gives -1, the start becomes 0 and the whole line is returned.
  const auto valueOf = [](const QString& line) {
    return line.mid(line.indexOf(QLatin1Char(':')) + 1).trimmed();
  };
  bool subDirectory = false;  // tiffinfo also lists the EXIF directories of the pages
  for (const QString& raw : run.output.split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    if (line.contains(QLatin1String("=== TIFF directory"))) {  // the first line has a prefix
      dirs.append(DirInfo{});
      subDirectory = false;
    } else if (line.startsWith(QLatin1String("--- "))) {
      subDirectory = true;
    }
    // Lines before the first directory header, and every line of an EXIF subdirectory, must not
    // touch the page fields.
    if (dirs.isEmpty() || subDirectory) continue;
    DirInfo& d = dirs.last();
    // Matching is by prefix. If tiffinfo repeats a field within one directory, the later line
    // overwrites the earlier one.
    if (line.startsWith(QLatin1String("Compression Scheme:")))
      d.compression = valueOf(line);
    else if (line.startsWith(QLatin1String("Bits/Sample:")))
      d.bits = valueOf(line).toInt();
    else if (line.startsWith(QLatin1String("Samples/Pixel:")))
      d.samples = valueOf(line).toInt();
    else if (line.startsWith(QLatin1String("Photometric Interpretation:")))
      d.photometric = valueOf(line);
    else if (line.startsWith(QLatin1String("Page Number:")))
      d.pageNumber = valueOf(line);
    else if (line.startsWith(QLatin1String("Subfile Type:")))
      d.subfileType = valueOf(line);
    else if (line.startsWith(QLatin1String("Resolution:")))
      d.resolution = valueOf(line);
    else if (line.startsWith(QLatin1String("Group 3 Options:")))
      d.group3Options = valueOf(line);
  }
  return dirs;
}

// The mean difference per channel between what was written and what came back.
double meanError(const QImage& written, const QImage& decoded) {
  // Sums the absolute red, green and blue differences over the written picture's area and ignores
  // alpha. The decoded picture must be at least that large.
  double sum = 0;
  for (int y = 0; y < written.height(); ++y)
    for (int x = 0; x < written.width(); ++x) {
      const QRgb a = written.pixel(x, y), b = decoded.pixel(x, y);
      sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
             std::abs(qBlue(a) - qBlue(b));
    }
  // Divides by three channels times the pixel count. In a 64x40 picture where a single pixel is
  // off by 3 in red only, the result is 3 / 7680.
  return sum / (3.0 * written.width() * written.height());
}

// PilView keeps its pixels row by row, so pixel (x, y) sits at y * width + x. The product is taken
// in qsizetype before indexing.
QImage pilImage(const PilView& pil) {
  QImage image(pil.size, QImage::Format_ARGB32);
  for (int y = 0; y < pil.size.height(); ++y)
    for (int x = 0; x < pil.size.width(); ++x)
      image.setPixel(x, y, pil.pixels[qsizetype(y) * pil.size.width() + x]);
  return image;
}

// A picture JPEG keeps close, so that a tolerance still catches channel and palette mix-ups.
QImage smoothPicture(int width = 64, int height = 40) {
  // Red rises with x, green rises with y and blue falls with x. At the default width of 64, x = 32
  // gives red 127 and blue 168.
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 200 - x));
  return image;
}

QImage blackWhitePicture() {
  // Index 0 becomes white and index 1 black, which is the layout the "min-is-white" photometric
  // expected below describes.
  QImage image = indexedPicture(2);
  image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  return image;
}

// Two colours that are neither black nor white: the darker must come out black.
QImage twoTonePicture() {
  // Pixels where (x + y) % 3 is zero are dark blue and the rest are yellow, so the pattern repeats
  // every three pixels along a diagonal.
  QImage image(37, 9, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, (x + y) % 3 ? qRgb(230, 220, 40) : qRgb(20, 30, 120));
  return image;
}

// A picture of at most two colours in black and white: the darker one black.
QImage fullyBilevel(const QImage& twoTone) {
  // Finds the darkest and lightest qGray values. Every pixel equal to the darkest becomes black
  // and every other pixel white. A one-colour picture falls back to a threshold of 128 instead.
  const QImage rgb = twoTone.convertToFormat(QImage::Format_RGB32);
  int darkest = 255, lightest = 0;
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x) {
      darkest = std::min(darkest, qGray(rgb.pixel(x, y)));
      lightest = std::max(lightest, qGray(rgb.pixel(x, y)));
    }
  QImage expected(rgb.size(), QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x) {
      const int g = qGray(rgb.pixel(x, y));
      // For the two-tone picture, qGray gives 40 for the blue and 195 for the yellow, so the blue
      // pixels come out black.
      const bool black = darkest != lightest ? g == darkest : g < 128;
      expected.setPixel(x, y, black ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
  return expected;
}

// The colours of an indexed or two-tone picture in 16-pixel blocks, which JPEG keeps close (the
// pixel-wide patterns of the originals are what JPEG loses most).
QImage blockyLike(const QImage& picture) {
  // Uses the colour table when there is one. Otherwise it collects the distinct colours in the
  // order they first appear.
  QVector<QRgb> table = picture.colorTable();
  if (table.isEmpty()) {
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        if (!table.contains(picture.pixel(x, y))) table.append(picture.pixel(x, y));
  }
  // Colours 16-pixel blocks as ((x / 16) * 37 + (y / 16) * 53) % n. With two colours, block (1, 2)
  // gives 143 % 2, which is 1. Converting back to the source format keeps the same depth path
  // through the writer.
  QImage image(64, 48, QImage::Format_Indexed8);
  image.setColorTable(table);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.scanLine(y)[x] = uchar(((x / 16) * 37 + (y / 16) * 53) % table.size());
  return image.convertToFormat(picture.format());
}

enum class Kind { Lossless, Fax, Jpeg };

// Codes 1 to 4 are the fax schemes and 6 and 7 are JPEG. Every other code, including 0, 5, 8, 9,
// 10 and out-of-range values, is checked as lossless.
Kind kindOf(int compression) {
  if (compression >= 1 && compression <= 4) return Kind::Fax;
  if (compression == 6 || compression == 7) return Kind::Jpeg;
  return Kind::Lossless;
}

// Every compression of the list with every depth a conversion hands over. Lossless schemes keep
// the depth and the pixels exactly; the fax schemes store black and white; JPEG stores 8-bit grey
// or colour.
TEST(TiffWriterCompressions, EveryCompressionWithEveryDepth) {
  // One input picture together with what tiffinfo must report for it under a lossless scheme.
  struct Depth {
    const char* name;
    QImage picture;
    int bits, samples;
    const char* photometric;  // as stored without fax or JPEG
    bool greyJpeg;            // stored as grey under JPEG
  };
  const Depth depths[] = {
      {"rgb", smoothPicture(), 8, 3, "RGB color", false},
      {"rgba", smoothPicture().convertToFormat(QImage::Format_ARGB32), 8, 4, "RGB color", false},
      {"grey", greyPicture(), 8, 1, "min-is-black", true},
      {"palette256", indexedPicture(200), 8, 1, "palette color (RGB from colormap)", false},
      {"palette16", indexedPicture(16), 4, 1, "palette color (RGB from colormap)", false},
      {"palette2", indexedPicture(2), 1, 1, "palette color (RGB from colormap)", false},
      {"blackwhite", blackWhitePicture(), 1, 1, "min-is-white", true},
      {"twotone", twoTonePicture(), 8, 3, "RGB color", false},
  };
  // The scheme name tiffinfo prints, indexed by compression code. Codes 2 and 3 share a name and
  // differ only in their Group 3 options, which are checked below.
  const char* schemes[] = {"None",          "CCITT RLE",    "CCITT Group 3", "CCITT Group 3",
                           "CCITT Group 4", "LZW",          "JPEG",          "JPEG",
                           "PackBits",      "AdobeDeflate", "Deflate"};
  // Make the alpha of the RGBA picture vary so that a lost or premultiplied channel shows.
  QImage& rgba = const_cast<QImage&>(depths[1].picture);
  // Alpha follows (x * 9 + y) & 0xFF, so x = 10, y = 3 gives 93, and neighbouring pixels differ.
  for (int y = 0; y < rgba.height(); ++y)
    for (int x = 0; x < rgba.width(); ++x) {
      const QRgb c = rgba.pixel(x, y);
      rgba.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), (x * 9 + y) & 0xFF));
    }

  QTemporaryDir dir;
  for (int compression = 0; compression <= 10; ++compression) {
    const Kind kind = kindOf(compression);
    for (const Depth& d : depths) {
      SCOPED_TRACE(QStringLiteral("compression %1, %2").arg(compression).arg(d.name).toStdString());
      // The code and depth name keep each file in the shared temporary directory distinct.
      const QString path = dir.filePath(QStringLiteral("c%1-%2.tif").arg(compression).arg(d.name));
      TIOParamsVals params;
      params.TIFF_Compression = compression;
      params.TIFF_JPEGQuality = 95;
      // Under JPEG, the indexed pictures and the two-tone picture are replaced by blocky versions
      // so the tolerance stays meaningful.
      const bool patterned = d.picture.format() == QImage::Format_Indexed8 ||
                             QStringLiteral("twotone") == QLatin1String(d.name);
      const QImage picture = kind == Kind::Jpeg && patterned ? blockyLike(d.picture) : d.picture;
      auto written = writeImage(path, picture, params);
      ASSERT_TRUE(written) << written.error().message.toStdString();

      const QVector<DirInfo> info = tiffinfo(path);
      ASSERT_EQ(info.size(), 1);
      EXPECT_EQ(info[0].compression.toStdString(), schemes[compression]);
      auto back = readImage(path);
      ASSERT_TRUE(back) << back.error().message.toStdString();
      // PIL is consulted only for codes 0, 3, 6 and 9. The other codes keep a default-constructed
      // PilView, and the later pil.available checks decide whether it is used.
      const PilView pil = compression % 3 == 0 ? readWithPil(path) : PilView{};

      if (kind == Kind::Fax) {
        EXPECT_EQ(info[0].bits, 1);
        // Only code 3 must report Group 3 options beginning with "2-d"; code 2 must not.
        EXPECT_EQ(info[0].group3Options.startsWith(QLatin1String("2-d")), compression == 3)
            << info[0].group3Options.toStdString();
        EXPECT_EQ(info[0].photometric, QStringLiteral("min-is-white"));
        const QImage& stored = back->pixels;
        for (int y = 0; y < stored.height(); ++y)
          for (int x = 0; x < stored.width(); ++x) {
            // Alpha is masked off: every stored pixel must be pure black or pure white.
            const QRgb c = stored.pixel(x, y) & 0xFFFFFFu;
            ASSERT_TRUE(c == 0 || c == 0xFFFFFFu) << "at " << x << "," << y;
          }
        // Two-colour pictures map exactly: the darker colour to black.
        if (QStringLiteral("blackwhite") == QLatin1String(d.name) ||
            QStringLiteral("palette2") == QLatin1String(d.name) ||
            QStringLiteral("twotone") == QLatin1String(d.name)) {
          // Pictures with exactly two colours must match fullyBilevel pixel for pixel.
          expectSamePixels(fullyBilevel(d.picture), stored);
        }
        // The stored picture is already bilevel, so fullyBilevel returns it unchanged unless it is
        // a single colour. PIL must decode the same pixels.
        if (pil.available) expectSamePixels(fullyBilevel(stored), pil);
      } else if (kind == Kind::Jpeg) {
        // Grey and black-and-white inputs must be stored as 8-bit min-is-black, and everything
        // else as YCbCr.
        EXPECT_EQ(info[0].bits, 8);
        EXPECT_EQ(info[0].photometric,
                  d.greyJpeg ? QStringLiteral("min-is-black") : QStringLiteral("YCbCr"));
        // Alpha is merged over white; palettes are expanded.
        QImage expected = picture.convertToFormat(QImage::Format_ARGB32);
        QImage flat(expected.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        for (int y = 0; y < expected.height(); ++y)
          for (int x = 0; x < expected.width(); ++x) {
            const QRgb c = expected.pixel(x, y);
            const int a = qAlpha(c);
            // Blends over white with rounding. v = 0 at a = 128 gives (255 * 127 + 127) / 255 =
            // 127, and a = 255 keeps v.
            const auto mix = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
            flat.setPixel(x, y, qRgb(mix(qRed(c)), mix(qGreen(c)), mix(qBlue(c))));
          }
        // Chroma subsampling blurs the block edges; a channel or palette mix-up costs tens.
        const double tolerance = 6;
        // The blended original, not the raw picture, is the reference, since the decoded JPEG has
        // no alpha.
        EXPECT_LT(meanError(flat, back->pixels), tolerance);
        if (pil.available) {
          ASSERT_TRUE(pil.error.isEmpty()) << pil.error.toStdString();
          EXPECT_LT(meanError(flat, pilImage(pil)), tolerance);
        }
      } else {
        // Lossless schemes must keep the input's depth, sample count and photometric, and every
        // pixel.
        EXPECT_EQ(info[0].bits, d.bits);
        EXPECT_EQ(info[0].samples, d.samples);
        EXPECT_EQ(info[0].photometric.toStdString(), d.photometric);
        expectSamePixels(d.picture, back->pixels);
        if (pil.available) expectSamePixels(d.picture, pil);
      }
    }
  }
}

TEST(TiffWriterCompressions, OutOfRangeIsUncompressed) {
  QTemporaryDir dir;
  // Codes below 0 or above 10 must fall back to no compression rather than fail.
  for (int compression : {-1, 11, 99}) {
    SCOPED_TRACE(compression);
    // Adding 10 makes the names x9, x21 and x109, so the names stay distinct and free of a minus
    // sign.
    const QString path = dir.filePath(QStringLiteral("x%1.tif").arg(compression + 10));
    TIOParamsVals params;
    params.TIFF_Compression = compression;
    ASSERT_TRUE(writeImage(path, indexedPicture(16), params));
    const QVector<DirInfo> info = tiffinfo(path);
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info[0].compression, QStringLiteral("None"));
  }
}

// ZIP levels and JPEG quality reach the encoder: they change the size of the same picture.
TEST(TiffWriterCompressions, ZipLevelAndJpegQualityChangeTheSize) {
  QTemporaryDir dir;
  // Compressible but not trivially: long runs broken by a slowly varying pattern.
  QImage picture(400, 300, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      picture.setPixel(
          x, y, qRgb((x / 7 * 13) & 0xFF, (y / 5 * 29 + x / 50) & 0xFF, ((x ^ y) / 16 * 7) & 0xFF));
  // Writes with the given code, ZIP level and JPEG quality and returns the file size. EXPECT is
  // used instead of ASSERT because gtest's ASSERT needs a void function. Exact pixels are checked
  // only for the lossless code 9.
  const auto sizeWith = [&](const char* name, int compression, int zip, int quality) {
    const QString path = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".tif"));
    TIOParamsVals params;
    params.TIFF_Compression = compression;
    params.TIFF_ZIPCompression = zip;
    params.TIFF_JPEGQuality = quality;
    EXPECT_TRUE(writeImage(path, picture, params));
    auto back = readImage(path);
    EXPECT_TRUE(back);
    if (back && compression == 9) {
      expectSamePixels(picture, back->pixels);
    }
    return QFileInfo(path).size();
  };
  // Code 9 with ZIP levels 0, 1 and 2: the sizes must not grow with the level, and the lowest
  // level must be strictly larger than the highest.
  const qint64 fastest = sizeWith("fastest", 9, 0, 80);
  const qint64 normal = sizeWith("normal", 9, 1, 80);
  const qint64 max = sizeWith("max", 9, 2, 80);
  EXPECT_GE(fastest, normal);
  EXPECT_GE(normal, max);
  EXPECT_GT(fastest, max);
  // Under JPEG, quality 20 must give a smaller file than quality 95 for the same picture.
  EXPECT_LT(sizeWith("q20", 7, 1, 20), sizeWith("q95", 7, 1, 95));
}

TEST(TiffWriterResolution, JobResolutionWinsOverThePictures) {
  // The values of each ResolutionCase are checked inside expectJobResolution. Here only the unit
  // tiffinfo reports is checked, for every case.
  for (const ResolutionCase c :
       {ResolutionCase{300, 150, 3937, 300, 150}, ResolutionCase{0, 0, 3937, 100, 100},
        ResolutionCase{0, 72, 11811, 72, 72}}) {
    SCOPED_TRACE(c.dpiX);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.tif"));
    ASSERT_NO_FATAL_FAILURE(expectJobResolution(path, smoothPicture(16, 8), c));
    const QVector<DirInfo> dirs = tiffinfo(path);
    ASSERT_EQ(dirs.size(), 1);
    EXPECT_TRUE(dirs[0].resolution.endsWith(QLatin1String("pixels/inch")))
        << dirs[0].resolution.toStdString();
  }
}

// A one-document run: pages of different sizes, depths and compressions in one file, each
// written as it arrives.
TEST(TiffWriterDocument, ThreePagesThroughTheDocumentWriter) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("doc.tif"));
  struct PageCase {
    QImage picture;
    int compression;
  };
  // The pages use LZW, AdobeDeflate and no compression, and their sizes differ. The last page is a
  // 16-colour palette, expected at 4 bits.
  const PageCase pages[] = {
      {colourPicture(false), 5}, {greyPicture(40, 30), 9}, {indexedPicture(16, 23, 17), 0}};
  // The middle page carries EXIF: its own EXIF directory must not join the chain of pages.
  ReaderParams withExif;
  withExif.exifBlock = exifWithModelAndOrientation("Cam 9", 1);
  auto writer = DocumentWriter::open(path);
  ASSERT_TRUE(writer) << writer.error().message.toStdString();
  for (int i = 0; i < 3; ++i) {
    const PageCase& p = pages[i];
    TIOParamsVals params;
    params.TIFF_Compression = p.compression;
    // Only the second page gets reader parameters, so only it carries the EXIF block.
    auto appended = writer.value()->append(p.picture, params, i == 1 ? &withExif : nullptr);
    ASSERT_TRUE(appended) << appended.error().message.toStdString();
  }
  // Nothing is at the path before close.
  EXPECT_FALSE(QFileInfo::exists(path));
  ASSERT_TRUE(writer.value()->close());

  const QVector<DirInfo> info = tiffinfo(path);
  // The EXIF subdirectory of page 1 is skipped by the tiffinfo parser, so exactly three page
  // directories must remain.
  ASSERT_EQ(info.size(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // tiffinfo prints the page number as index and count, for example "1-3" for the second page.
    EXPECT_EQ(info[i].pageNumber, QStringLiteral("%1-3").arg(i));
    EXPECT_TRUE(info[i].subfileType.startsWith(QLatin1String("multi-page document")))
        << info[i].subfileType.toStdString();
    auto back = readImage(path, i);
    ASSERT_TRUE(back) << back.error().message.toStdString();
    EXPECT_EQ(back->params.pageCount, 3);
    // The EXIF model must come back on page 1 only, and the other pages must have none.
    EXPECT_EQ(back->params.exif.cameraModel, i == 1 ? QStringLiteral("Cam 9") : QString());
    expectSamePixels(pages[i].picture, back->pixels);
  }
  EXPECT_EQ(info[0].compression, QStringLiteral("LZW"));
  EXPECT_EQ(info[1].compression, QStringLiteral("AdobeDeflate"));
  EXPECT_EQ(info[2].bits, 4);

  // Opens the file with PIL, seeks to each frame and loads it, then prints the frame count and
  // each frame's size as JSON.
  static const char* script =
      "import sys, json\nfrom PIL import Image\n"
      "im = Image.open(sys.argv[1])\nsizes = []\n"
      "for i in range(im.n_frames):\n"
      "    im.seek(i); im.load(); sizes.append(list(im.size))\n"
      "print(json.dumps({'frames': im.n_frames, 'sizes': sizes}))";
  const QJsonObject pil = runPil(script, {path}).output;
  // An empty JSON object means PIL could not run, and the test ends without its checks.
  if (pil.isEmpty()) return;  // PIL missing
  EXPECT_EQ(pil.value(QLatin1String("frames")).toInt(), 3);
  const QJsonArray sizes = pil.value(QLatin1String("sizes")).toArray();
  ASSERT_EQ(sizes.size(), 3);
  // Only the widths are compared against what was written.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(sizes[i].toArray().at(0).toInt(), pages[i].picture.width());
}

// A single-page file is not marked as a page of a larger document.
TEST(TiffWriterDocument, OnePageFileHasPageCountOne) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("one.tif"));
  // Default parameters write a single page, which must carry page number "0-1".
  ASSERT_TRUE(writeImage(path, greyPicture(), TIOParamsVals{}));
  const QVector<DirInfo> info = tiffinfo(path);
  ASSERT_EQ(info.size(), 1);
  EXPECT_EQ(info[0].pageNumber, QStringLiteral("0-1"));
  EXPECT_FALSE(info[0].subfileType.startsWith(QLatin1String("multi-page")))
      << info[0].subfileType.toStdString();
}

// The source is a sideways photo with EXIF, IPTC and XMP, tagged by exiftool; our reader turns it
// upright, and the written file must say it is upright.
TEST(TiffWriterMetadata, KeptOrDroppedAsTheParametersSay) {
  QTemporaryDir dir;
  Image source;
  ASSERT_NO_FATAL_FAILURE(makeSidewaysSource(
      dir.filePath(QStringLiteral("source.jpg")), smoothPicture(40, 24),
      {QStringLiteral("-EXIF:Make=Maker"),
       QStringLiteral("-EXIF:DateTimeOriginal=2024:05:06 07:08:09"),
       QStringLiteral("-EXIF:ExposureTime=0.004"), QStringLiteral("-EXIF:ImageDescription=Quay")},
      source));

  struct Case {
    const char* name;
    bool resetExif, clearIptc;
    int compression;
  };
  // Each case pairs a metadata choice with a different compression: keep uses LZW, reset uses none
  // and clear uses JPEG.
  for (const Case c : {Case{"keep", false, false, 5}, Case{"reset", true, false, 0},
                       Case{"clear", false, true, 7}}) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".tif"));
    TIOParamsVals params;
    params.ResetExif = c.resetExif;
    params.ClearIptc = c.clearIptc;
    params.TIFF_Compression = c.compression;
    // The source's own parameters are passed as metadata, so its EXIF, IPTC and XMP can reach the
    // file.
    ASSERT_TRUE(writeImage(path, source.pixels, params, &source.params));
    const QJsonObject tags = exiftoolTags(
        path, {QStringLiteral("-EXIF:Make"), QStringLiteral("-EXIF:DateTimeOriginal"),
               QStringLiteral("-EXIF:ExposureTime"), QStringLiteral("-EXIF:ImageDescription"),
               QStringLiteral("-ImageWidth"), QStringLiteral("-ImageHeight")});
    // IPTC is stored as the LONG array readers expect.
    const ToolRun validated = runTool(
        QStringLiteral("exiftool"),
        {QStringLiteral("-validate"), QStringLiteral("-warning"), QStringLiteral("-a"), path});
    EXPECT_FALSE(validated.output.contains(QLatin1String("Non-standard format")))
        << validated.output.toStdString();
    // The 40x24 source was sideways and our reader turned it upright, so the file must be 24 wide
    // and 40 high.
    EXPECT_EQ(tags.value(QLatin1String("ImageWidth")).toInt(), 24);
    EXPECT_EQ(tags.value(QLatin1String("ImageHeight")).toInt(), 40);
    expectSidewaysSourceTags(tags, QSize(24, 40), c.resetExif, c.clearIptc);
    // Resetting EXIF must drop every source EXIF tag, including ExifImageWidth.
    if (c.resetExif) {
      for (const char* gone :
           {"Make", "DateTimeOriginal", "ExposureTime", "ImageDescription", "ExifImageWidth"})
        EXPECT_FALSE(tags.contains(QLatin1String(gone))) << gone;
    } else {
      EXPECT_EQ(tags.value(QLatin1String("Make")).toString(), QStringLiteral("Maker"));
      EXPECT_EQ(tags.value(QLatin1String("DateTimeOriginal")).toString(),
                QStringLiteral("2024:05:06 07:08:09"));
      // libtiff takes rationals as floats.
      EXPECT_NEAR(tags.value(QLatin1String("ExposureTime")).toDouble(), 0.004, 1e-7);
      EXPECT_EQ(tags.value(QLatin1String("ImageDescription")).toString(), QStringLiteral("Quay"));
    }

    // Read again, the picture stays upright and its metadata is seen by our reader too.
    auto back = readImage(path);
    ASSERT_TRUE(back) << back.error().message.toStdString();
    EXPECT_EQ(back->pixels.size(), QSize(24, 40));
    EXPECT_EQ(back->params.orientation, 1);
    // IPTC must be missing only when cleared, and XMP only when EXIF is reset.
    EXPECT_EQ(back->params.iptcBlock.isEmpty(), c.clearIptc);
    EXPECT_EQ(back->params.xmpBlock.isEmpty(), c.resetExif);
  }
}

TEST(TiffWriterDevice, FailedDeviceWritesAreCannotOpen) {
  struct Case {
    const char* name;
    qint64 room;
    int compression;
  };
  // Each case gives the device a different number of bytes of room, so the write fails at the
  // stage the case name gives. Each failure must be reported as CannotOpen.
  for (const Case c : {Case{"nothing", 0, 0}, Case{"header only", 16, 5}, Case{"mid-page", 2000, 0},
                       Case{"mid-page jpeg", 600, 7}, Case{"directory", 36140, 0}}) {
    SCOPED_TRACE(c.name);
    FillingBuffer device(c.room);
    ASSERT_TRUE(device.open(QIODevice::ReadWrite));
    TIOParamsVals params;
    params.TIFF_Compression = c.compression;
    // A 301x40 colour picture is written straight to the device through the TIFF format, with no
    // metadata.
    auto written = tiffFormat().write(device, colourPicture(false, 301, 40), params, nullptr);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, ErrorKind::CannotOpen) << written.error().message.toStdString();
  }
  // A read-only device fails the same way.
  QBuffer readOnly;
  // A read-only buffer must fail with the same error kind as a device that runs out of room.
  ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
  auto written = tiffFormat().write(readOnly, greyPicture(), TIOParamsVals{}, nullptr);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind, ErrorKind::CannotOpen);
}

}  // namespace
