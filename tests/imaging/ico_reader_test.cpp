// Icons and cursors written byte by byte here (PNG images through the independent encoder), so
// every pixel the reader returns, transparency included, can be checked exactly.
#include "dib_fixtures.h"
#include "encoders.h"
#include "read_helpers.h"

#include "imaging/io/formats.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace lumora::imaging;
using namespace lumora::testing;

namespace {

// An icon bitmap: the colour rows, then the AND mask, both bottom-up, under a 40-byte header
// whose height counts both.
struct Dib {
  // Only the low byte of width reaches the directory record (see dibResource), but the full value
  // goes into the 40-byte header, so widths of 256 or more stay exact there.
  int width = 0;
  int height = 0;
  // Any depth may be written, including ones the reader rejects; 16 means 5-5-5 and 32 carries
  // alpha in the top byte.
  int bpp = 32;
  std::vector<QRgb> palette;  // written whole; colorsUsed says how many when it is short
  // A palette index, a raw 16-bit value, 0xRRGGBB or 0xAARRGGBB.
  std::function<quint32(int x, int y)> value = [](int, int) { return 0u; };
  // True sets the pixel's bit in the AND mask; the reader is expected to clear such pixels to 0
  // unless 32-bit alpha overrides the mask.
  std::function<bool(int x, int y)> transparent = [](int, int) { return false; };
  // False drops the mask rows, but the header height still counts them, so the bitmap claims more
  // data than it holds.
  bool withMask = true;
  // Written straight into the header's planes field, so a value other than 1 can be tested.
  int planes = 1;
  // Only the header field changes; the pixels are still packed uncompressed, so the reader must
  // refuse by the field alone.
  quint32 compression = 0;
  int storedHeight = 0;             // 0: twice the height
  quint32 colorsUsed = 0xFFFFFFFF;  // all ones: the palette's size when shorter than 2^bpp
};

// Serialises a Dib as it sits inside an icon: the header, then the palette, then the colour rows,
// then the optional mask, with nothing between them.
QByteArray dibBytes(const Dib& d) {
  QByteArray out;
  le32(out, 40);
  le32(out, quint32(d.width));
  le32(out, quint32(d.storedHeight ? d.storedHeight : 2 * d.height));
  le16(out, quint32(d.planes));
  le16(out, quint32(d.bpp));
  le32(out, d.compression);
  // The image size and the two resolutions, left at zero.
  le32(out, 0);
  le32(out, 0);
  le32(out, 0);
  // For depths up to 8 a palette shorter than 2^bpp is short; e.g. 6 entries at 4 bits gives 6 <
  // 16, so colorsUsed becomes 6, while 256 entries at 8 bits gives 0, the full-table value. Above
  // 8 bits the first test fails, so the shift is never evaluated.
  const bool shortPalette = d.bpp <= 8 && d.palette.size() < (size_t(1) << d.bpp);
  le32(out,
       d.colorsUsed != 0xFFFFFFFF ? d.colorsUsed : (shortPalette ? quint32(d.palette.size()) : 0));
  // Important colours, left at zero.
  le32(out, 0);
  // Palette entries go out as blue, green, red and a zero byte, four bytes each.
  for (QRgb c : d.palette)
    out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
  out += packRows(d.width, d.height, d.bpp, d.value);
  // The mask is packed like a 1-bit colour plane of the same size, bit 1 where the pixel is
  // transparent.
  if (d.withMask)
    out +=
        packRows(d.width, d.height, 1, [&](int x, int y) { return quint32(d.transparent(x, y)); });
  return out;
}

// One directory record and its data. The record's fields are written as given, lies included.
struct Resource {
  QByteArray data;
  int dirWidth = 16;  // 0 stands for 256
  int dirHeight = 16;
  // Icons store planes here and cursors store the hotspot's x; the cursor tests put values here
  // that would be nonsense as planes.
  int planesOrHotX = 1;
  // Bits per pixel for icons, hotspot y for cursors; dibResource fills in the DIB's true depth,
  // which tests may overwrite with a wrong one.
  int bitsOrHotY = 32;
  std::optional<quint32> size;    // the data's size unless given
  std::optional<quint32> offset;  // where the data lands unless given
};

// Builds a whole file: a 6-byte header (reserved 0, type 1 for icon or 2 for cursor, count), one
// 16-byte record per resource, then every resource's data back to back in record order.
QByteArray iconFile(const std::vector<Resource>& resources, int type = 1,
                    std::optional<int> count = std::nullopt) {
  QByteArray dir;
  le16(dir, 0);
  le16(dir, quint32(type));
  // An explicit count lets the header claim more records than are written, as LyingCount does.
  le16(dir, quint32(count.value_or(int(resources.size()))));
  QByteArray data;
  // Data starts right after the directory; with two resources that is 6 + 2 * 16 = 38, so the
  // first offset is 38 and the second 38 plus the first data's size.
  const qsizetype dataStart = 6 + 16 * qsizetype(resources.size());
  for (const Resource& r : resources) {
    // Width and height are single bytes, so char() keeps only their low 8 bits; the colour count
    // and reserved byte are always written as zero.
    dir.append(char(r.dirWidth)).append(char(r.dirHeight)).append('\0').append('\0');
    le16(dir, quint32(r.planesOrHotX));
    le16(dir, quint32(r.bitsOrHotY));
    // An overridden size or offset is written as given, which lets tests point a record outside
    // the file.
    le32(dir, r.size.value_or(quint32(r.data.size())));
    le32(dir, r.offset.value_or(quint32(dataStart + data.size())));
    data += r.data;
  }
  return dir + data;
}

// Wraps a Dib as a resource whose record tells the truth: width and height masked to a byte (256
// becomes 0), planes left at 1 and the DIB's real depth.
Resource dibResource(const Dib& d) {
  Resource r;
  r.data = dibBytes(d);
  r.dirWidth = d.width & 0xFF;
  r.dirHeight = d.height & 0xFF;
  r.bitsOrHotY = d.bpp;
  return r;
}

// The record claims 32 bits whatever the PNG's colour type, so ranking tests show whether the
// reader takes the depth from the PNG itself.
Resource pngResource(const PngFixture& f) {
  Resource r;
  r.data = encodePng(f);
  r.dirWidth = f.width & 0xFF;
  r.dirHeight = f.height & 0xFF;
  r.bitsOrHotY = 32;
  return r;
}

// Checks size and then the exact non-premultiplied ARGB32 value of every pixel; ASSERT_EQ returns
// from this helper on a size mismatch, so the pixel loop never indexes past the image.
void expectPixels(const QImage& got, int width, int height,
                  const std::function<QRgb(int, int)>& want) {
  ASSERT_EQ(got.size(), QSize(width, height));
  EXPECT_EQ(got.format(), QImage::Format_ARGB32);
  int wrong = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (got.pixel(x, y) != want(x, y) && ++wrong <= 5)
        ADD_FAILURE() << "at " << x << "," << y << ": " << rgbText(got.pixel(x, y)).toStdString()
                      << " instead of " << rgbText(want(x, y)).toStdString();
}

// Reads one page from bytes in memory through the same readImage entry point as files, with the
// name and options passed along.
Result<Image> readPage(const QByteArray& bytes, int page, const QString& name = "x.ico",
                       const ReadOptions& options = {}) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  return readImage(buffer, name, page, options);
}

// One decode case: the resource to wrap in a one-image icon, the pixels it must decode to, and the
// depth that info must report for it.
struct PixelCase {
  const char* name;
  Resource resource;
  int width;
  int height;
  std::function<QRgb(int, int)> expected;
  int bitsPerSample;
  int samplesPerPixel;
};

// A paletted case: the colour of index(x, y), cleared where the mask is set.
PixelCase palettedCase(const char* name, Dib d) {
  const std::vector<QRgb> palette = d.palette;
  const auto index = d.value;
  const auto transparent = d.transparent;
  return {name,
          dibResource(d),
          d.width,
          d.height,
          [=](int x, int y) { return transparent(x, y) ? 0u : palette[index(x, y)]; },
          d.bpp,
          1};
}

std::vector<PixelCase> pixelCases() {
  std::vector<PixelCase> cases;
  // Marks column 0 and row 0 transparent, a pattern that changes along both axes, so a row order
  // or column order mistake shows.
  const auto border = [](int x, int y) { return x == 0 || y == 0; };
  {
    Dib d;
    d.width = 9;  // a colour row spilling into a second byte
    d.height = 3;
    d.bpp = 1;
    d.palette = {qRgb(10, 20, 30), qRgb(200, 100, 50)};
    // A checkerboard of indices 0 and 1, so each bit of both bytes of a row alternates.
    d.value = [](int x, int y) { return quint32((x + y) % 2); };
    d.transparent = border;
    cases.push_back(palettedCase("1-bit", d));
  }
  {
    Dib d;
    d.width = 5;
    d.height = 3;
    d.bpp = 4;
    // Six entries against the 16 a 4-bit index can address, so the header carries colorsUsed = 6
    // and indices stay in 0..5.
    d.palette = rampPalette(6);
    d.value = [](int x, int y) { return quint32((x * 3 + y * 5) % 6); };
    d.transparent = [](int x, int y) { return x == 4 && y == 1; };
    cases.push_back(palettedCase("4-bit, short palette", d));
  }
  {
    Dib d;
    d.width = 3;
    d.height = 4;
    d.bpp = 8;
    d.palette = rampPalette(256);
    // Indices run from 250 at (0,0) to 255 at (2,3), so the last palette entries are used.
    d.value = [](int x, int y) { return quint32(250 + x + y); };
    d.transparent = [](int x, int) { return x == 2; };
    cases.push_back(palettedCase("8-bit", d));
  }
  {
    // 5-5-5: 31 -> 255, 10 -> round(10 * 255 / 31) = 82.
    Dib d;
    d.width = 3;
    d.height = 2;
    d.bpp = 16;
    const quint32 v[2][3] = {{0x7C00, 10 << 5, 31}, {0x7FFF, 0, 10 << 10}};
    const QRgb want[2][3] = {{qRgb(255, 0, 0), qRgb(0, 82, 0), qRgb(0, 0, 255)},
                             {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(82, 0, 0)}};
    // The two arrays are captured by copy into both lambdas, so they outlive this block.
    d.value = [=](int x, int y) { return v[y][x]; };
    d.transparent = [](int x, int y) { return x == 1 && y == 1; };
    cases.push_back({"16-bit", dibResource(d), 3, 2,
                     [=](int x, int y) { return x == 1 && y == 1 ? 0u : want[y][x]; }, 5, 3});
  }
  {
    // 35 pixels need two 32-bit words per mask row.
    Dib d;
    d.width = 35;
    d.height = 2;
    d.bpp = 24;
    // Red is 7x (up to 238 at x = 34), green 90y and blue x xor 5, so every column and row differs
    // in some channel.
    const auto colour = [](int x, int y) { return quint32(x * 7 << 16 | y * 90 << 8 | (x ^ 5)); };
    // The pattern depends on y, and x = 34 puts a set bit into the second mask word of every row.
    const auto transparent = [](int x, int y) { return x % 3 == y || x == 34; };
    d.value = colour;
    d.transparent = transparent;
    cases.push_back(
        {"24-bit, two words of mask per row", dibResource(d), 35, 2,
         [=](int x, int y) { return transparent(x, y) ? 0u : 0xFF000000u | colour(x, y); }, 8, 3});
  }
  {
    // Alpha in the pixels wins over a mask that would clear them all.
    Dib d;
    d.width = 4;
    d.height = 2;
    d.bpp = 32;
    const auto pixel = [](int x, int y) {
      // Alpha 0, 1, 0x80 and 0xFF per column; the expected value is the stored pixel itself, so
      // the reader must neither premultiply nor apply the mask, which here marks every pixel
      // transparent.
      const quint32 alpha[] = {0, 1, 0x80, 0xFF};
      return alpha[x] << 24 | quint32(0x10 * (x + 1)) << 16 | quint32(0x20 + y) << 8 | 0x33;
    };
    d.value = pixel;
    d.transparent = [](int, int) { return true; };
    cases.push_back({"32-bit with alpha", dibResource(d), 4, 2, pixel, 8, 4});
    // The same pixels with no mask rows at all must still decode, since alpha already gives the
    // transparency.
    d.withMask = false;
    cases.push_back({"32-bit with alpha and no mask", dibResource(d), 4, 2, pixel, 8, 4});
  }
  {
    // Alpha zero everywhere was never meant as alpha: the mask decides.
    Dib d;
    d.width = 3;
    d.height = 3;
    d.bpp = 32;
    // The top byte is zero for every pixel; e.g. (2,1) is 0x804011, expected as 0xFF804011 unless
    // on the border.
    const auto colour = [](int x, int y) { return quint32(0x400000 * x + 0x4000 * y + 0x11); };
    d.value = colour;
    d.transparent = border;
    cases.push_back({"32-bit, alpha all zero", dibResource(d), 3, 3,
                     [=](int x, int y) { return border(x, y) ? 0u : 0xFF000000u | colour(x, y); },
                     8, 4});
  }
  {
    PngFixture f;
    f.width = 3;
    f.height = 2;
    // Colour type 6 is 8-bit RGBA, four samples per pixel in row order, which the expected lambda
    // indexes as (y * 3 + x) * 4.
    f.colorType = 6;
    f.samples = {255, 0, 0, 255, 0,   255, 0,   128, 0, 0, 255, 0,
                 1,   2, 3, 4,   250, 251, 252, 255, 9, 8, 7,   6};
    const std::vector<std::uint16_t> s = f.samples;
    cases.push_back({"PNG", pngResource(f), 3, 2,
                     [=](int x, int y) {
                       const size_t i = size_t(y * 3 + x) * 4;
                       return qRgba(s[i], s[i + 1], s[i + 2], s[i + 3]);
                     },
                     8, 4});
  }
  return cases;
}

// Each case goes through both info and a full decode of a one-image icon named a.ico.
TEST(ImagingIcoReader, DecodesEveryDepthWithItsMask) {
  for (const PixelCase& c : pixelCases()) {
    SCOPED_TRACE(c.name);
    const QByteArray file = iconFile({c.resource});
    const auto info = infoOfBytes(file, QStringLiteral("a.ico"));
    ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
    EXPECT_EQ(info->format, FileFormat::Ico);
    EXPECT_EQ(info->width, c.width);
    EXPECT_EQ(info->height, c.height);
    EXPECT_EQ(info->bitsPerSample, c.bitsPerSample);
    EXPECT_EQ(info->samplesPerPixel, c.samplesPerPixel);
    EXPECT_EQ(info->pageCount, 1);

    const auto image = decodeBytes(file, QStringLiteral("a.ico"));
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    EXPECT_EQ(image->params.format, FileFormat::Ico);
    expectPixels(image->pixels, c.width, c.height, c.expected);
  }
}

// A solid image of one colour, as a DIB of the given depth or as a PNG of the given colour type.
Resource solid(int width, int height, int bpp, QRgb colour) {
  Dib d;
  d.width = width;
  d.height = height;
  d.bpp = bpp;
  if (bpp <= 8) d.palette = {colour};
  const quint32 v = bpp <= 8 ? 0u : (bpp == 32 ? colour : colour & 0xFFFFFF);
  d.value = [=](int, int) { return v; };
  return dibResource(d);
}

// Grey (type 0) takes the green channel, palette (type 3) uses index 0 into a one-entry palette,
// and the remaining types write RGB, adding an opaque alpha for type 6.
Resource solidPng(int width, int height, int colorType, QRgb colour) {
  PngFixture f;
  f.width = width;
  f.height = height;
  f.colorType = colorType;
  for (int i = 0; i < width * height; ++i) {
    switch (colorType) {
      case 0:
        f.samples.push_back(std::uint16_t(qGreen(colour)));
        break;
      case 3:
        f.samples.push_back(0);
        break;
      default:
        f.samples.insert(f.samples.end(),
                         {std::uint16_t(qRed(colour)), std::uint16_t(qGreen(colour)),
                          std::uint16_t(qBlue(colour))});
        if (colorType == 6) f.samples.push_back(255);
    }
  }
  f.palette = {colour};
  return pngResource(f);
}

// Each index gets its own red and blue; e.g. 0 gives (10, 128, 255) and 3 gives (130, 128, 135),
// so a pixel names the image it came from.
QRgb colourOf(int i) {
  return qRgb(40 * i + 10, 0x80, 0xFF - 40 * i);
}

// Ranking goes by the decoded image's own size first and its own depth second, never by the
// directory's claims, and the remaining pages keep directory order.
TEST(ImagingIcoReader, PageZeroIsTheLargestThenDeepestImage) {
  struct Case {
    const char* name;
    std::vector<Resource> resources;  // image i is filled with colourOf(i)
    int best;
    QSize size;
  };
  // The bitmap is 4x4 though the record claims 256x256, so the honest 16x16 4-bit image must win.
  Resource lyingSize = solid(4, 4, 32, colourOf(0));
  lyingSize.dirWidth = lyingSize.dirHeight = 0;  // claims 256 x 256
  // Claims 32 bits but holds 8, while the next claims 4 but holds 24, so only the real depths pick
  // index 1.
  Resource lyingDepth = solid(16, 16, 8, colourOf(0));
  lyingDepth.bitsOrHotY = 32;
  Resource honest24 = solid(16, 16, 24, colourOf(1));
  honest24.bitsOrHotY = 4;
  // In the first case both 32x32 images beat the others by size and the 24-bit one beats the 8-bit
  // one by depth, giving index 2.
  const Case cases[] = {
      {"size first, then depth",
       {solid(16, 16, 32, colourOf(0)), solid(32, 32, 8, colourOf(1)),
        solid(32, 32, 24, colourOf(2)), solid(24, 24, 32, colourOf(3))},
       2,
       QSize(32, 32)},
      {"0 in the directory is 256, but the bitmap's own size counts",
       {lyingSize, solid(16, 16, 4, colourOf(1))},
       1,
       QSize(16, 16)},
      {"the bitmap's own depth counts", {lyingDepth, honest24}, 1, QSize(16, 16)},
      {"RGBA PNG deeper than 24-bit",
       {solid(16, 16, 24, colourOf(0)), solidPng(16, 16, 6, colourOf(1))},
       1,
       QSize(16, 16)},
      {"palette PNG shallower than 24-bit",
       {solidPng(16, 16, 3, colourOf(0)), solid(16, 16, 24, colourOf(1))},
       1,
       QSize(16, 16)},
      {"palette PNG deeper than 4-bit",
       {solid(16, 16, 4, colourOf(0)), solidPng(16, 16, 3, colourOf(1))},
       1,
       QSize(16, 16)},
      {"larger PNG beats a deeper bitmap",
       {solid(16, 16, 32, colourOf(0)), solidPng(20, 20, 3, colourOf(1))},
       1,
       QSize(20, 20)},
      {"a tie keeps the first",
       {solid(16, 16, 24, colourOf(0)), solid(16, 16, 24, colourOf(1))},
       0,
       QSize(16, 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray file = iconFile(c.resources);
    const auto info = infoOfBytes(file);
    ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
    EXPECT_EQ(QSize(info->width, info->height), c.size);
    EXPECT_EQ(info->pageCount, int(c.resources.size()));

    // Page 0 is the best image; the others follow in directory order.
    std::vector<int> order{c.best};
    for (int i = 0; i < int(c.resources.size()); ++i)
      if (i != c.best) order.push_back(i);
    for (int page = 0; page < int(order.size()); ++page) {
      SCOPED_TRACE(page);
      const auto image = readPage(file, page);
      ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
      EXPECT_EQ(image->params.pageCount, int(c.resources.size()));
      // Pixel (1,1) lies inside the smallest image used here, 4x4, and its colour tells which
      // resource the page came from.
      EXPECT_EQ(image->pixels.pixel(1, 1), colourOf(order[size_t(page)]));
    }
    // One page past the count is an error, not an empty image.
    const auto past = readPage(file, int(order.size()));
    ASSERT_FALSE(past.ok());
    EXPECT_EQ(past.error().kind, ErrorKind::Corrupt);
  }
}

// Cursors keep their hotspot where icons keep planes and depth: neither may be read as such.
TEST(ImagingIcoReader, CursorsWithHotspots) {
  // Hotspot values 7 and 200 would be an impossible planes count and depth in an icon, so the
  // reader must not judge cursors by them; the 24-bit image must still rank above the 8-bit one as
  // page 0.
  Dib small;
  small.width = 8;
  small.height = 8;
  small.bpp = 8;
  small.palette = {colourOf(0)};
  Resource first = dibResource(small);
  first.planesOrHotX = 7;
  first.bitsOrHotY = 200;
  Dib arrow;
  arrow.width = 8;
  arrow.height = 8;
  arrow.bpp = 24;
  arrow.value = [](int x, int y) { return quint32(x * 30 << 16 | y * 30); };
  arrow.transparent = [](int x, int y) { return x > y; };
  Resource second = dibResource(arrow);
  second.planesOrHotX = 3;
  second.bitsOrHotY = 2;
  const QByteArray file = iconFile({first, second}, 2);

  // The cursor must be recognised from its contents whether the name says cursor, says nothing, or
  // says icon.
  for (const QString& name : {QStringLiteral("pointer.cur"), QString(), QStringLiteral("x.ico")}) {
    SCOPED_TRACE(name.toStdString());
    const auto info = infoOfBytes(file, name);
    ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
    EXPECT_EQ(info->format, FileFormat::Cur);
    EXPECT_EQ(info->bitsPerSample, 8);
    EXPECT_EQ(info->samplesPerPixel, 3);
    const auto image = readPage(file, 0, name);
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    EXPECT_EQ(image->params.format, FileFormat::Cur);
    expectPixels(image->pixels, 8, 8,
                 [](int x, int y) { return x > y ? 0u : qRgb(x * 30, 0, y * 30); });
  }
}

// An icon written by ImageMagick, each of its images checked against ImageMagick's own decode.
TEST(ImagingIcoReader, MatchesImageMagick) {
  // ImageMagick is found on the PATH; without it the test is skipped rather than failed.
  const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
  if (convert.isEmpty()) GTEST_SKIP() << "ImageMagick is not installed";
  QTemporaryDir dir;
  PngFixture f;
  f.width = 64;
  f.height = 64;
  f.colorType = 6;
  // Columns below 16 are fully transparent, the rest opaque in the top half and half transparent
  // below, so alpha handling shows in every size.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      f.samples.insert(f.samples.end(), {std::uint16_t(x * 4), std::uint16_t(y * 4), 200,
                                         std::uint16_t(x < 16 ? 0 : (y < 32 ? 255 : 128))});
  QFile source(dir.filePath(QStringLiteral("source.png")));
  ASSERT_TRUE(source.open(QIODevice::WriteOnly));
  source.write(encodePng(f));
  source.close();
  const QString ico = dir.filePath(QStringLiteral("x.ico"));
  // Writes one icon holding 48, 32 and 16 pixel versions of the source.
  ASSERT_EQ(QProcess::execute(convert, {source.fileName(), QStringLiteral("-define"),
                                        QStringLiteral("icon:auto-resize=48,32,16"), ico}),
            0);
  // ImageMagick's own decode of each icon image goes to frame-0.png, frame-1.png and frame-2.png.
  ASSERT_EQ(QProcess::execute(convert, {ico, dir.filePath(QStringLiteral("frame-%d.png"))}), 0);

  const auto info = readInfo(ico);
  ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
  EXPECT_EQ(info->pageCount, 3);
  EXPECT_EQ(QSize(info->width, info->height), QSize(48, 48));
  std::vector<QImage> frames;
  for (int i = 0; i < 3; ++i) {
    const auto frame = readImage(dir.filePath(QStringLiteral("frame-%1.png").arg(i)));
    ASSERT_TRUE(frame.ok()) << frame.error().message.toStdString();
    // The frames are converted to ARGB32 so their pixels compare directly with the reader's
    // output.
    frames.push_back(frame->pixels.convertToFormat(QImage::Format_ARGB32));
  }
  int widthOfPage0 = 0;
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    const auto image = readImage(ico, page);
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    if (page == 0) widthOfPage0 = image->pixels.width();
    const QImage* same = nullptr;
    // Frames are matched by size, not index, since the reader's page order need not match
    // ImageMagick's frame order; the three sizes differ, so at most one matches.
    for (const QImage& frame : frames)
      if (frame.size() == image->pixels.size()) same = &frame;
    ASSERT_NE(same, nullptr) << image->pixels.width();
    expectPixels(image->pixels, same->width(), same->height(),
                 [&](int x, int y) { return same->pixel(x, y); });
  }
  // The largest image, 48 pixels wide, must be page 0.
  EXPECT_EQ(widthOfPage0, 48);
}

QByteArray twoImages() {
  Dib d;
  d.width = 6;
  d.height = 5;
  d.bpp = 8;
  d.palette = rampPalette(20);
  // Indices x + 3y reach 5 + 12 = 17, inside the 20-entry palette.
  d.value = [](int x, int y) { return quint32(x + 3 * y); };
  d.transparent = [](int x, int y) { return x == y; };
  PngFixture f;
  f.width = 7;
  f.height = 7;
  // Colour type 2 is RGB; the PNG is 7x7 against the bitmap's 6x5, so the two images rank by size.
  f.colorType = 2;
  for (int i = 0; i < 49; ++i)
    f.samples.insert(f.samples.end(), {std::uint16_t(i), std::uint16_t(5 * i), 77});
  return iconFile({dibResource(d), pngResource(f)});
}

// Cut anywhere, a file yields errors and never pixels that are not in the whole file.
TEST(ImagingIcoReader, TruncationAtEveryByte) {
  const QByteArray whole = twoImages();
  std::vector<QImage> images;
  for (int page = 0; page < 2; ++page) {
    const auto image = readPage(whole, page);
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    images.push_back(image->pixels);
  }
  for (qsizetype size = 0; size < whole.size(); ++size) {
    SCOPED_TRACE(size);
    const QByteArray cut = whole.left(size);
    const auto info = infoOfBytes(cut, QStringLiteral("x.ico"));
    int failures = 0;
    for (int page = 0; page < 2; ++page) {
      const auto image = readPage(cut, page);
      if (!image.ok()) {
        EXPECT_EQ(image.error().kind, ErrorKind::Corrupt) << image.error().message.toStdString();
        ++failures;
        continue;
      }
      EXPECT_TRUE(image->pixels == images[0] || image->pixels == images[1]);
      EXPECT_TRUE(info.ok());
    }
    EXPECT_GE(failures, 1);
  }

  // With one image there is nothing left to fall back on.
  const QByteArray single = iconFile({solid(5, 3, 24, colourOf(0))});
  for (qsizetype size = 0; size < single.size(); ++size) {
    SCOPED_TRACE(size);
    const auto info = infoOfBytes(single.left(size), QStringLiteral("x.ico"));
    ASSERT_FALSE(info.ok());
    EXPECT_EQ(info.error().kind, ErrorKind::Corrupt);
    const auto image = readPage(single.left(size), 0);
    ASSERT_FALSE(image.ok());
    EXPECT_EQ(image.error().kind, ErrorKind::Corrupt);
  }
}

// An image whose bytes lie outside the file is an error of its own; the others stay readable.
TEST(ImagingIcoReader, ImagesPastTheEndLeaveTheOthersReadable) {
  struct Case {
    const char* name;
    std::optional<quint32> offset;
    std::optional<quint32> size;
  };
  // In the wrapping case 0xFFFFFFF0 + 0x20 = 0x1_0000_0010, which is 0x10 when cut to 32 bits, a
  // point inside the directory, so the end must not be worked out as a plain 32-bit sum.
  const Case cases[] = {
      {"offset past the end", 100000, std::nullopt},
      {"offset and size wrapping 32 bits", 0xFFFFFFF0u, 0x20},
      {"size past the end", std::nullopt, 100000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Resource big = solid(32, 32, 24, colourOf(1));
    big.offset = c.offset;
    big.size = c.size;
    // The broken 32x32 image would outrank the 8x8 one, so info reporting width 8 shows it was
    // left out of the ranking while still counted in pageCount.
    const QByteArray file = iconFile({solid(8, 8, 24, colourOf(0)), big});
    const auto info = infoOfBytes(file);
    ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
    EXPECT_EQ(info->width, 8);
    EXPECT_EQ(info->pageCount, 2);
    const auto first = readPage(file, 0);
    ASSERT_TRUE(first.ok()) << first.error().message.toStdString();
    EXPECT_EQ(first->pixels.pixel(0, 0), colourOf(0));
    const auto second = readPage(file, 1);
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().kind, ErrorKind::Corrupt);

    // With nothing readable, the file as a whole is corrupt.
    const QByteArray none = iconFile({big});
    EXPECT_FALSE(infoOfBytes(none, QStringLiteral("x.ico")).ok());
    EXPECT_FALSE(readPage(none, 0).ok());
  }
}

// A count far beyond the directory is never followed past the file.
TEST(ImagingIcoReader, LyingCount) {
  // The header claims 60000 records, which would need 6 + 16 * 60000 bytes of directory, in a file
  // holding one record.
  const QByteArray file = iconFile({solid(3, 3, 24, colourOf(2))}, 1, 60000);
  EXPECT_FALSE(decodeBytes(file, QStringLiteral("x.ico")).ok());

  // The reader itself, reached without the detection in front of it.
  QBuffer buffer;
  buffer.setData(file);
  buffer.open(QIODevice::ReadOnly);
  // Calling the format entry directly skips detection, so the reader must itself cap the count at
  // the records that fit in the file.
  const auto info = icoFormat().info(buffer);
  ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
  EXPECT_LE(info->pageCount, (file.size() - 6) / 16);
  const auto image = icoFormat().read(buffer, 0, {});
  ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
  EXPECT_EQ(image->pixels.pixel(2, 2), colourOf(2));
  // The records made up of pixel bytes are read as whatever they say, within the file.
  for (int page = 1; page < info->pageCount; ++page)
    (void)icoFormat().read(buffer, page, {});
}

// Each broken resource is wrapped as the only image of an icon; infoKind is the error info must
// give, or none where only a full read can notice the fault.
TEST(ImagingIcoReader, BrokenImagesGiveErrorsOfTheirKind) {
  struct Case {
    const char* name;
    Resource resource;
    std::optional<ErrorKind> infoKind;  // nullopt: the header alone is fine
    ErrorKind readKind;
    std::int64_t pixelLimit = kDefaultPixelLimit;
  };
  // Starts from a valid 40x40 8-bit bitmap with a 4-entry palette and applies one change.
  const auto dib = [](const std::function<void(Dib&)>& change) {
    Dib d;
    d.width = 40;
    d.height = 40;
    d.bpp = 8;
    d.palette = rampPalette(4);
    change(d);
    return dibResource(d);
  };
  Resource noMask = dib([](Dib& d) { d.withMask = false; });
  Resource huge = dib([](Dib& d) { d.width = 30000; });
  // A width of 30000 asks for far more rows than the 2000 bytes kept.
  huge.data = huge.data.left(2000);
  Resource cutPalette = dib([](Dib& d) { d.colorsUsed = 0; });
  // colorsUsed 0 means the full 256-entry table at 8 bits, but only the header and 4 entries, 16
  // bytes, are kept.
  cutPalette.data = cutPalette.data.left(40 + 4 * 4);
  Resource badPng = solidPng(8, 8, 2, colourOf(0));
  // Twelve bytes from the sixth after the IDAT tag are overwritten, damaging the compressed data
  // while the PNG header stays readable.
  badPng.data.replace(badPng.data.indexOf("IDAT") + 6, 12, QByteArray(12, '\x5A'));
  Resource pngHeader = solidPng(8, 8, 2, colourOf(0));
  // In a PNG, the 8-byte signature, 4-byte length and 4-byte IHDR tag put width at bytes 16 to 19
  // and the colour type at byte 25.
  pngHeader.data[25] = 9;  // colour type
  Resource overflow = solidPng(8, 8, 2, colourOf(0));
  // Setting the top byte of the big-endian width turns 8 into 0x80000008.
  overflow.data[16] = char(0x80);  // width 2^31 + 8

  const Case cases[] = {
      {"RLE8 bitmap", dib([](Dib& d) { d.compression = 1; }), ErrorKind::Unsupported,
       ErrorKind::Unsupported},
      {"7 bits per pixel", dib([](Dib& d) { d.bpp = 7; }), ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"two planes", dib([](Dib& d) { d.planes = 2; }), ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"one stored row: no room for the mask", dib([](Dib& d) { d.storedHeight = 1; }),
       ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"bitmap larger than its data", huge, ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"mask missing", noMask, std::nullopt, ErrorKind::Corrupt},
      {"colour table cut short", cutPalette, ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"beyond the pixel limit", dib([](Dib&) {}), std::nullopt, ErrorKind::TooLarge, 1000},
      {"PNG with damaged data", badPng, std::nullopt, ErrorKind::Corrupt},
      {"PNG with an unknown colour type", pngHeader, ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"PNG 2^31 pixels wide", overflow, ErrorKind::Corrupt, ErrorKind::Corrupt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadOptions options;
    options.pixelLimit = c.pixelLimit;
    expectReadErrors(iconFile({c.resource}), QStringLiteral("x.ico"), c.infoKind, c.readKind,
                     options);
  }
}

TEST(ImagingIcoReader, ProbeLooksAtTheDirectory) {
  const QByteArray icon = iconFile({solid(4, 4, 24, colourOf(0))});
  // Copies the one-image icon and overwrites bytes at a given offset: 0 reserved, 2 type, 4 count,
  // then the record from 6, with planes at 10 and offset at 18.
  const auto with = [&](qsizetype at, QByteArray bytes) {
    QByteArray b = icon;
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  struct Case {
    const char* name;
    QByteArray bytes;
    const FormatEntry* format;  // null: neither icon nor cursor
  };
  // Planes 9 is refused for an icon but accepted for a cursor, where that field holds the hotspot;
  // an offset of 16 lies inside the 22-byte directory.
  const Case cases[] = {
      {"icon", icon, &icoFormat()},
      {"cursor", with(2, QByteArray("\x02\x00", 2)), &curFormat()},
      {"cursor with its hotspot in the planes field",
       with(2, QByteArray("\x02\x00", 2)).replace(10, 2, QByteArray("\x09\x00", 2)), &curFormat()},
      {"reserved word set", with(0, QByteArray("\x01", 1)), nullptr},
      {"type 3", with(2, QByteArray("\x03", 1)), nullptr},
      {"no images", with(4, QByteArray("\x00\x00", 2)), nullptr},
      {"icon with 9 planes", with(10, QByteArray("\x09", 1)), nullptr},
      {"data inside the directory", with(18, QByteArray("\x10\x00\x00\x00", 4)), nullptr},
      {"offset beyond 2 GB", with(18, QByteArray("\x00\x00\x00\x80", 4)), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QBuffer buffer;
    buffer.setData(c.bytes);
    buffer.open(QIODevice::ReadOnly);
    const FormatEntry* found = detectFormat(buffer);
    if (c.format) {
      EXPECT_EQ(found, c.format);
    } else {
      // Rejected cases may match some other format; they must only not be taken for an icon or
      // cursor.
      EXPECT_NE(found, &icoFormat());
      EXPECT_NE(found, &curFormat());
    }
  }
}

TEST(ImagingIcoReader, AbortStopsTheDecode) {
  Dib d;
  d.width = 16;
  d.height = 200;
  d.bpp = 24;
  PngFixture f;
  f.width = 16;
  f.height = 200;
  f.colorType = 0;
  f.samples.assign(16 * 200, 9);
  // The same abort check runs on a 200-row DIB and a 200-row grey PNG, covering both ways an icon
  // image is decoded.
  for (const Resource& r : {dibResource(d), pngResource(f)})
    expectAbortFromReport(iconFile({r}), QStringLiteral("x.ico"), 1);
}

}  // namespace
