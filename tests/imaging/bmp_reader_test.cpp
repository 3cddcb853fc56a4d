// BMP files written byte by byte here, so every pixel the reader returns can be checked exactly.
#include "dib_fixtures.h"
#include "read_helpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

using namespace lumora::imaging;
using namespace lumora::testing;

namespace {

// Describes a BMP for writeBmp. headerSize 12 selects the OS/2 core header with 16-bit fields; 40,
// 108 or 124 select the longer headers. masks are appended after a 40-byte header, or placed
// inside a longer one.
struct Bmp {
  int headerSize = 40;
  qint32 width = 0;
  qint32 height = 0;  // negative: top-down
  int planes = 1;
  int bpp = 24;
  quint32 compression = 0;
  std::vector<QRgb> palette;
  quint32 colorsUsed = 0;
  std::vector<quint32> masks;  // after a 40-byte header, inside the longer ones
  qint32 ppmX = 0;
  qint32 ppmY = 0;
  QByteArray pixels;
};

// Assembles the DIB header, palette and 14-byte file header. The pixel offset is 14 plus
// everything before the pixels, palette and trailing masks included. For example, a 40-byte header
// with a two-entry palette gives offset 14 + 40 + 8 = 62.
QByteArray writeBmp(const Bmp& b) {
  QByteArray header;
  if (b.headerSize == 12) {
    le32(header, 12);
    le16(header, quint32(b.width));
    le16(header, quint32(b.height));
    le16(header, quint32(b.planes));
    le16(header, quint32(b.bpp));
  } else {
    le32(header, quint32(b.headerSize));
    le32(header, quint32(b.width));
    le32(header, quint32(b.height));
    le16(header, quint32(b.planes));
    le16(header, quint32(b.bpp));
    le32(header, b.compression);
    le32(header, quint32(b.pixels.size()));
    le32(header, quint32(b.ppmX));
    le32(header, quint32(b.ppmY));
    le32(header, b.colorsUsed);
    le32(header, 0);
    QByteArray masks;
    for (quint32 m : b.masks)
      le32(masks, m);
    if (b.headerSize == 40) {
      header.append(masks);
    } else {
      // For a 108-byte header with four masks, 16 mask bytes go in, followed by 68 - 16 = 52 zero
      // bytes. Masks longer than the room are cut.
      header.append(masks.left(b.headerSize - 40));
      header.append(
          QByteArray(b.headerSize - 40 - std::min<int>(masks.size(), b.headerSize - 40), '\0'));
    }
  }
  for (QRgb c : b.palette) {
    header.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
    // OS/2 palette entries are 3 bytes (BGR); the other headers add a fourth, reserved byte.
    if (b.headerSize != 12) header.append('\0');
  }
  QByteArray out("BM");
  le32(out, quint32(14 + header.size() + b.pixels.size()));
  le32(out, 0);
  le32(out, quint32(14 + header.size()));
  return out + header + b.pixels;
}

// A case whose pixels are palette entries chosen by index(x, y).
PixelCase palettedCase(const char* name, Bmp b, const std::function<int(int, int)>& index,
                       bool topDown = false) {
  // A top-down Bmp stores a negative height, so h is negated back into a row count.
  const int w = b.width, h = topDown ? -b.height : b.height;
  b.pixels = packRows(
      w, h, b.bpp, [&](int x, int y) { return quint32(index(x, y)); }, topDown);
  // want is in display order, row 0 first, because the test compares it against pixel(x, y) at y *
  // width + x.
  std::vector<QRgb> want;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      want.push_back(b.palette[size_t(index(x, y))]);
  // For paletted images the reported bits per sample equal bpp, with one sample per pixel.
  return {name, writeBmp(b), w, h, want, QImage::Format_RGB32, b.bpp, 1};
}

// Six 0xRRGGBB values for 3 x 2 images, given in display order.
const std::vector<quint32> kColours24 = {0xFF0000, 0x00FF00, 0x0000FF,
                                         0xFFFFFF, 0x000000, 0x123456};

PixelCase trueColourCase(const char* name, bool topDown) {
  Bmp b;
  b.width = 3;
  b.height = topDown ? -2 : 2;
  b.pixels = packRows(
      3, 2, 24, [](int x, int y) { return kColours24[size_t(y * 3 + x)]; }, topDown);
  std::vector<QRgb> want;
  for (quint32 c : kColours24)
    want.push_back(0xFF000000u | c);
  return {name, writeBmp(b), 3, 2, want, QImage::Format_RGB32, 8, 3};
}

std::vector<PixelCase> pixelCases() {
  std::vector<PixelCase> cases;
  {
    Bmp b;
    b.width = 9;  // a row spilling into a second byte
    b.height = 3;
    b.bpp = 1;
    b.palette = {qRgb(10, 20, 30), qRgb(200, 100, 50)};
    cases.push_back(palettedCase("1-bit", b, [](int x, int y) { return (x + y) % 2; }));
  }
  {
    Bmp b;
    b.width = 5;
    b.height = 3;
    b.bpp = 4;
    b.palette = rampPalette(16);
    cases.push_back(palettedCase("4-bit", b, [](int x, int y) { return (x * 3 + y * 5) % 16; }));
  }
  {
    Bmp b;
    b.width = 3;
    b.height = 2;
    b.bpp = 8;
    b.palette = rampPalette(256);
    // Indices 250 + x + y range from 250 to 253, reaching the top of a 256-entry palette.
    cases.push_back(
        palettedCase("8-bit, full palette", b, [](int x, int y) { return 250 + x + y; }));
    // The same Bmp, now with a negative height, so rows are stored top row first.
    b.height = -2;
    cases.push_back(palettedCase(
        "8-bit, top-down", b, [](int x, int y) { return x * 40 + y; }, true));
  }
  {
    Bmp b;
    b.width = 3;
    b.height = 2;
    b.bpp = 8;
    b.palette = rampPalette(6);
    // Only six palette entries are written. The reader must find the pixels after those six and
    // not after 256.
    b.colorsUsed = 6;
    cases.push_back(
        palettedCase("8-bit, short palette", b, [](int x, int y) { return x + 3 * y; }));
  }
  {
    Bmp b;
    b.headerSize = 12;
    b.width = 3;
    b.height = 2;
    b.bpp = 8;
    b.palette = rampPalette(256);
    cases.push_back(palettedCase("OS/2 core, 8-bit", b, [](int x, int y) { return 100 - x - y; }));
  }
  {
    // With no palette, the 24-bit OS/2 pixels are plain BGR triples.
    Bmp b;
    b.headerSize = 12;
    b.width = 3;
    b.height = 2;
    b.pixels = packRows(3, 2, 24, [](int x, int y) { return kColours24[size_t(y * 3 + x)]; });
    std::vector<QRgb> want;
    for (quint32 c : kColours24)
      want.push_back(0xFF000000u | c);
    cases.push_back({"OS/2 core, 24-bit", writeBmp(b), 3, 2, want, QImage::Format_RGB32, 8, 3});
  }
  {
    // An index past a two-entry palette must come out black, not as bytes after the palette.
    Bmp b;
    b.width = 3;
    b.height = 1;
    b.bpp = 8;
    b.palette = {qRgb(1, 2, 3), qRgb(250, 251, 252)};
    b.colorsUsed = 2;
    // Indices 1, 200 and 255, then one pad byte to reach a 4-byte row. Only index 1 is inside the
    // palette.
    b.pixels = QByteArray("\x01\xC8\xFF\x00", 4);
    cases.push_back({"index past the palette",
                     writeBmp(b),
                     3,
                     1,
                     {qRgb(250, 251, 252), qRgb(0, 0, 0), qRgb(0, 0, 0)},
                     QImage::Format_RGB32,
                     8,
                     1});
  }
  cases.push_back(trueColourCase("24-bit, bottom-up", false));
  cases.push_back(trueColourCase("24-bit, top-down", true));
  {
    // 5-5-5 by default; 31 -> 255, 10 -> round(10 * 255 / 31) = 82; the top bit is ignored.
    Bmp b;
    b.width = 3;
    b.height = 1;
    b.bpp = 16;
    // 0xFC00: red 31 with the top bit set gives 255. Green 10 gives 82. Red 10 and blue 31 give
    // (82, 0, 255).
    const quint32 v[] = {0x7C00 | 0x8000, 10 << 5, 10 << 10 | 31};
    b.pixels = packRows(3, 1, 16, [&](int x, int) { return v[x]; });
    cases.push_back({"16-bit 5-5-5",
                     writeBmp(b),
                     3,
                     1,
                     {qRgb(255, 0, 0), qRgb(0, 82, 0), qRgb(82, 0, 255)},
                     QImage::Format_RGB32,
                     5,
                     3});
  }
  {
    // 6-bit green: 40 -> round(40 * 255 / 63) = 162.
    Bmp b;
    b.width = 3;
    b.height = 2;
    b.bpp = 16;
    // Compression 3 takes the masks after the 40-byte header. The expected bits per sample is 6,
    // the width of the green mask, the widest of the three.
    b.compression = 3;
    b.masks = {0xF800, 0x07E0, 0x001F};
    const quint32 v[] = {0xF800, 0x07E0, 0x001F, 40 << 5, 0xFFFF, 0};
    b.pixels = packRows(3, 2, 16, [&](int x, int y) { return v[y * 3 + x]; });
    cases.push_back({"16-bit 5-6-5 bit fields",
                     writeBmp(b),
                     3,
                     2,
                     {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(0, 162, 0),
                      qRgb(255, 255, 255), qRgb(0, 0, 0)},
                     QImage::Format_RGB32,
                     6,
                     3});
  }
  {
    // The fourth byte of plain 32-bit pixels is padding, whatever it holds.
    Bmp b;
    b.width = 2;
    b.height = 1;
    b.bpp = 32;
    // The 0x80 in the second pixel's top byte must not become alpha, so both pixels expect qRgb.
    const quint32 v[] = {0x00112233, 0x80445566};
    b.pixels = packRows(2, 1, 32, [&](int x, int) { return v[x]; });
    cases.push_back({"32-bit, no alpha",
                     writeBmp(b),
                     2,
                     1,
                     {qRgb(0x11, 0x22, 0x33), qRgb(0x44, 0x55, 0x66)},
                     QImage::Format_RGB32,
                     8,
                     3});
  }
  {
    // A 108-byte header carries the four masks inside it. The alpha mask yields ARGB32 with alpha
    // 0, 0x80 and 0xFF kept as stored.
    Bmp b;
    b.headerSize = 108;
    b.width = 3;
    b.height = 1;
    b.bpp = 32;
    b.compression = 3;
    b.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    const quint32 v[] = {0x00102030, 0x80405060, 0xFF708090};
    b.pixels = packRows(3, 1, 32, [&](int x, int) { return v[x]; });
    cases.push_back(
        {"32-bit with an alpha mask",
         writeBmp(b),
         3,
         1,
         {qRgba(0x10, 0x20, 0x30, 0), qRgba(0x40, 0x50, 0x60, 0x80), qRgba(0x70, 0x80, 0x90, 0xFF)},
         QImage::Format_ARGB32,
         8,
         4});
    // Masks in another order than the default.
    b.headerSize = 124;
    // Red in the low byte, so 0x00302010 decodes as (0x10, 0x20, 0x30). Every alpha is 0, and the
    // image is expected as opaque RGB32 although the header still reports 4 samples.
    b.masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
    const quint32 w[] = {0x00302010, 0x00000000};
    b.width = 2;
    b.pixels = packRows(2, 1, 32, [&](int x, int) { return w[x]; });
    cases.push_back({"32-bit with a zero alpha mask everywhere",
                     writeBmp(b),
                     2,
                     1,
                     {qRgb(0x10, 0x20, 0x30), qRgb(0, 0, 0)},
                     QImage::Format_RGB32,
                     8,
                     4});
  }
  {
    // Bottom row: a run of three 1s and an absolute run of 2 3 4 (padded), end of line. Next
    // row: two 5s, a delta of (2, 1), two 1s on the row after, end of line, one 3, end.
    Bmp b;
    b.width = 6;
    b.height = 4;
    b.bpp = 8;
    b.compression = 1;
    b.palette = rampPalette(6);
    b.colorsUsed = 6;
    b.pixels = QByteArray(
        "\x03\x01\x00\x03\x02\x03\x04\x00\x00\x00"
        "\x02\x05\x00\x02\x02\x01\x02\x01\x00\x00"
        "\x01\x03\x00\x01",
        24);
    // Rows in display order: the file's first row is the last line here. Pixels skipped by the
    // delta or left unwritten come out as palette entry 0.
    const int rows[4][6] = {
        {3, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 1}, {5, 5, 0, 0, 0, 0}, {1, 1, 1, 2, 3, 4}};
    std::vector<QRgb> want;
    for (const auto& row : rows)
      for (int i : row)
        want.push_back(b.palette[size_t(i)]);
    cases.push_back({"RLE8", writeBmp(b), 6, 4, want, QImage::Format_RGB32, 8, 1});
  }
  {
    // Bottom row: a run alternating 1 2 over five pixels, end of line. Next row: an absolute
    // run 3 4 5, a delta of (1, 1), one 6, end.
    Bmp b;
    b.width = 5;
    b.height = 3;
    b.bpp = 4;
    b.compression = 2;
    b.palette = rampPalette(16);
    // 05 12 alternates nibbles 1 and 2 over five pixels. 00 03 34 50 holds three nibbles. 00 02 01
    // 01 is the delta, 01 60 one pixel of 6, and 00 01 the end of the bitmap.
    b.pixels = QByteArray(
        "\x05\x12\x00\x00"
        "\x00\x03\x34\x50\x00\x02\x01\x01\x01\x60\x00\x01",
        16);
    const int rows[3][5] = {{0, 0, 0, 0, 6}, {3, 4, 5, 0, 0}, {1, 2, 1, 2, 1}};
    std::vector<QRgb> want;
    for (const auto& row : rows)
      for (int i : row)
        want.push_back(b.palette[size_t(i)]);
    cases.push_back({"RLE4", writeBmp(b), 5, 3, want, QImage::Format_RGB32, 4, 1});
  }
  return cases;
}

TEST(ImagingBmpReader, DecodesEveryLayoutExactly) {
  for (const PixelCase& c : pixelCases()) {
    SCOPED_TRACE(c.name);
    // The header read must already give the format, size and sample layout before any pixel is
    // decoded.
    const auto info = infoOfBytes(c.bytes);
    ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
    EXPECT_EQ(info->format, FileFormat::Bmp);
    EXPECT_EQ(info->width, c.width);
    EXPECT_EQ(info->height, c.height);
    EXPECT_EQ(info->bitsPerSample, c.bitsPerSample);
    EXPECT_EQ(info->samplesPerPixel, c.samplesPerPixel);

    const auto image = decodeBytes(c.bytes);
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    const QImage& px = image->pixels;
    ASSERT_EQ(px.size(), QSize(c.width, c.height));
    EXPECT_EQ(px.format(), c.format);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const QRgb want = c.expected[size_t(y * c.width + x)];
        EXPECT_EQ(px.pixel(x, y), want)
            << "at " << x << "," << y << ": " << rgbText(px.pixel(x, y)).toStdString()
            << " instead of " << rgbText(want).toStdString();
      }
  }
}

TEST(ImagingBmpReader, ResolutionFromPixelsPerMetre) {
  Bmp b;
  b.width = 1;
  b.height = 1;
  b.ppmX = 2835;  // 72.009 dpi
  b.ppmY = 3780;  // 96.012 dpi
  // One 24-bit pixel is 3 bytes, padded to a 4-byte row.
  b.pixels = QByteArray(4, '\0');
  const QByteArray file = writeBmp(b);
  const auto info = infoOfBytes(file);
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info->dpiX, 72);
  EXPECT_EQ(info->dpiY, 96);
  const auto image = decodeBytes(file);
  ASSERT_TRUE(image.ok());
  // The decoded image's parameters must carry the same rounded resolution as the header read.
  EXPECT_EQ(image->params.dpiX, 72);
  EXPECT_EQ(image->params.dpiY, 96);
}

// RLE runs and deltas that leave the row or the image are clipped, never written out of bounds.
TEST(ImagingBmpReader, RleRunsPastTheEdgesAreClipped) {
  Bmp b;
  b.width = 2;
  b.height = 2;
  b.bpp = 8;
  b.compression = 1;
  b.palette = {qRgb(0, 0, 0), qRgb(9, 9, 9), qRgb(7, 7, 7)};
  b.colorsUsed = 3;
  // 255 pixels of 1 on a two-pixel row, an absolute run of 4, a delta far past the image, and
  // further runs that must be ignored.
  b.pixels = QByteArray("\xFF\x01\x00\x04\x02\x02\x02\x02\x00\x02\xFF\xFF\xFF\x02\xFF\x02", 16);
  const auto image = decodeBytes(writeBmp(b));
  ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
  EXPECT_EQ(image->pixels.pixel(0, 1), qRgb(9, 9, 9));
  EXPECT_EQ(image->pixels.pixel(1, 1), qRgb(9, 9, 9));
  EXPECT_EQ(image->pixels.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(image->pixels.pixel(1, 0), qRgb(0, 0, 0));
}

// 4 x 4 at 24 bits makes 12-byte rows with no padding. The patched cases below use this file's
// standard 54-byte header offsets.
QByteArray small24() {
  Bmp b;
  b.width = 4;
  b.height = 4;
  b.pixels = packRows(4, 4, 24, [](int x, int y) { return quint32(x * 50 + y); });
  return writeBmp(b);
}

TEST(ImagingBmpReader, BrokenFilesGiveErrorsOfTheirKind) {
  const QByteArray ok = small24();
  Bmp rle;
  rle.width = 4;
  rle.height = 4;
  rle.bpp = 8;
  rle.compression = 1;
  rle.palette = rampPalette(4);
  rle.colorsUsed = 4;
  // 04 01 is a run, 00 00 the end of the line, and 00 05 announces five absolute pixels with only
  // two bytes left.
  rle.pixels = QByteArray("\x04\x01\x00\x00\x00\x05\x01\x02", 8);  // absolute run cut short
  // An 8-bit image with colorsUsed 0 implies a full palette, but writeBmp stores neither palette
  // nor pixels.
  Bmp shortPalette;
  shortPalette.width = 1;
  shortPalette.height = 1;
  shortPalette.bpp = 8;
  Bmp holes;
  holes.width = 1;
  holes.height = 1;
  holes.bpp = 16;
  holes.compression = 3;
  // The red mask 0xF00F is not one contiguous span of bits.
  holes.masks = {0xF00F, 0x0F00, 0x00F0};
  holes.pixels = QByteArray(4, '\0');

  // A header read is expected to succeed only where the damage lies past the header: missing
  // pixels, a bad offset, an oversized size, RLE or palette data.
  const BadFile cases[] = {
      {"header cut short", ok.left(30), ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"pixel data cut short", ok.left(ok.size() - 5), std::nullopt, ErrorKind::Corrupt},
      {"pixel offset past the end", patched(ok, 10, 100000), std::nullopt, ErrorKind::Corrupt},
      {"100000 x 100000", patched(patched(ok, 18, 100000), 22, 100000), std::nullopt,
       ErrorKind::TooLarge},
      {"zero width", patched(ok, 18, 0), ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"negative width", patched(ok, 18, quint32(-4)), ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"height INT_MIN", patched(ok, 22, quint32(INT_MIN)), ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"two planes", patched(ok, 26, 2, 2), ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"7 bits per pixel", patched(ok, 28, 7, 2), ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"RLE8 on 24-bit pixels", patched(ok, 30, 1), ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"unknown compression", patched(ok, 30, 99), ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"embedded JPEG", patched(ok, 30, 4), ErrorKind::Unsupported, ErrorKind::Unsupported},
      {"embedded PNG", patched(ok, 30, 5), ErrorKind::Unsupported, ErrorKind::Unsupported},
      {"RLE data cut short", writeBmp(rle), std::nullopt, ErrorKind::Corrupt},
      {"palette cut short", writeBmp(shortPalette), std::nullopt, ErrorKind::Corrupt},
      {"mask with holes", writeBmp(holes), ErrorKind::Corrupt, ErrorKind::Corrupt},
  };
  for (const BadFile& c : cases)
    expectReadErrors(c, QStringLiteral("a.bmp"));
}

TEST(ImagingBmpReader, AbortFromProgressStopsTheDecode) {
  Bmp plain;
  plain.width = 16;
  plain.height = 300;
  plain.pixels = packRows(16, 300, 24, [](int x, int y) { return quint32(x + y); });
  Bmp rle;
  rle.width = 16;
  rle.height = 300;
  rle.bpp = 8;
  rle.compression = 1;
  rle.palette = rampPalette(2);
  rle.colorsUsed = 2;
  // Each row is a run of 16 (0x10, exactly the row width) of index 1, then the end of the line.
  // The 300 rows give the decoder room to report progress more than once.
  for (int y = 0; y < 300; ++y)
    rle.pixels.append(QByteArray("\x10\x01\x00\x00", 4));
  for (const QByteArray& file : {writeBmp(plain), writeBmp(rle)})
    expectAbortFromReport(file, {}, 2);
}

}  // namespace
