// PCX and DCX files written byte by byte here, so every pixel the reader returns is known.
#include "simple_format_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

using namespace lumora::imaging;
using namespace lumora::testing;

namespace {

// Raw writes the lines unchanged with encoding byte 0. RlePerLine encodes each scanline, all
// planes included, on its own. RleAcrossLines encodes the whole stream at once, so runs may cross
// scanline ends.
enum class Encoding { Raw, RlePerLine, RleAcrossLines };

// Describes one PCX file for writePcx; the defaults give a 1x1, 8-bit, single-plane version 5
// picture.
struct Pcx {
  int version = 5;
  int bpp = 8;
  int planes = 1;
  int xMin = 0, yMin = 0;
  int width = 1, height = 1;
  int bytesPerLine = 0;  // 0: the least that holds a row, rounded up to even
  int dpiX = 0, dpiY = 0;
  std::vector<QRgb> headerPalette;
  std::vector<QRgb> vgaPalette;  // appended after 0x0C when not empty
  QByteArray lines;              // decoded scanlines, planes x bytesPerLine bytes each

  // Width 11 at 1 bit needs 2 bytes. Width 5 at 4 bits needs 20 bits, so 3 bytes, rounded up to 4.
  // Width 3 at 8 bits also becomes 4.
  int lineBytes() const {
    if (bytesPerLine) return bytesPerLine;
    const int least = (width * bpp + 7) / 8;
    return least + (least & 1);
  }
};

// Runs of up to 63 bytes; single bytes with both top bits set need a run of one.
QByteArray rle(QByteArrayView raw) {
  // n counts equal bytes and is capped at 63 because the count sits in the low six bits of a 0xC0
  // prefix. A run of three sevens becomes C3 07, a lone 07 stays 07, and a lone C5 becomes C1 C5,
  // since a bare byte with both top bits set would be read as a count.
  QByteArray out;
  for (qsizetype i = 0; i < raw.size();) {
    qsizetype n = 1;
    while (i + n < raw.size() && raw[i + n] == raw[i] && n < 63)
      ++n;
    if (n > 1 || (quint8(raw[i]) & 0xC0) == 0xC0) out.append(char(0xC0 | n));
    out.append(raw[i]);
    i += n;
  }
  return out;
}

// Builds the 128-byte header: marker 0x0A, version, encoding flag and bits per pixel, then the
// window at bytes 4 to 11 and dpi at 12 to 15. Next come a 16-colour palette at 16 to 63, padded
// with black, a zero at 64, planes at 65, bytes per line at 66 and a 16-bit 1 at 68, then zeros.
// The broken-file test patches these offsets.
QByteArray header(const Pcx& p, Encoding encoding) {
  QByteArray h;
  h.append('\x0A').append(char(p.version)).append(encoding == Encoding::Raw ? '\0' : '\1');
  h.append(char(p.bpp));
  le16(h, p.xMin);
  le16(h, p.yMin);
  le16(h, p.xMin + p.width - 1);
  le16(h, p.yMin + p.height - 1);
  le16(h, p.dpiX);
  le16(h, p.dpiY);
  for (int i = 0; i < 16; ++i) {
    const QRgb c = i < int(p.headerPalette.size()) ? p.headerPalette[size_t(i)] : 0;
    h.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
  }
  h.append('\0').append(char(p.planes));
  le16(h, p.lineBytes());
  le16(h, 1);
  // The fields fill 70 bytes, so 58 zero bytes complete the 128.
  h.append(QByteArray(128 - h.size(), '\0'));
  return h;
}

// Writes the header, then the pixel data in the chosen encoding, then, when there is a VGA
// palette, the byte 0x0C and three bytes per entry: 769 bytes for 256 colours.
QByteArray writePcx(const Pcx& p, Encoding encoding = Encoding::RlePerLine) {
  QByteArray out = header(p, encoding);
  if (encoding == Encoding::Raw) {
    out += p.lines;
  } else if (encoding == Encoding::RleAcrossLines) {
    out += rle(p.lines);
  } else {
    const qsizetype line = qsizetype(p.lineBytes()) * p.planes;
    // lines must hold whole scanlines; each slice of planes times bytesPerLine bytes is encoded
    // alone, so no run crosses a line.
    for (qsizetype at = 0; at < p.lines.size(); at += line)
      out += rle(QByteArrayView(p.lines).sliced(at, line));
  }
  if (!p.vgaPalette.empty()) {
    out.append('\x0C');
    for (QRgb c : p.vgaPalette)
      out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
  }
  return out;
}

// Fills p.lines with palette indices: planar bits for 1-bit planes, packed from the high bits
// otherwise. Bits and bytes past the width are set, as the reader must ignore them.
void packIndices(Pcx& p, const std::function<int(int, int)>& index) {
  // Every row starts as 0xFF, so the padding past the width is set. With 1-bit planes, plane k
  // gets bit k of the index; otherwise indices are packed from the high bits and must fit in bpp
  // bits, as they are not masked.
  const int bpl = p.lineBytes();
  p.lines.clear();
  for (int y = 0; y < p.height; ++y)
    for (int plane = 0; plane < p.planes; ++plane) {
      QByteArray row(bpl, char(0xFF));
      for (int x = 0; x < p.width; ++x) {
        const int bits = p.bpp == 1 ? (index(x, y) >> plane) & 1 : index(x, y);
        const int bit = x * p.bpp;
        // At 2 bits, x = 1 starts at bit 2 of byte 0, so shift is 8 - 2 - 2 = 4 and the value
        // fills bits 5 and 4.
        const int shift = 8 - p.bpp - bit % 8;
        quint8 b = quint8(row[bit / 8]);
        // Clears the field before OR-ing in the new bits, so none of the 0xFF fill survives under
        // the pixel.
        b = quint8((b & ~(((1 << p.bpp) - 1) << shift)) | (bits << shift));
        row[bit / 8] = char(b);
      }
      p.lines += row;
    }
}

// Fills p.lines with 8-bit colour planes: red, green, blue and, with four planes, alpha.
void packPlanes(Pcx& p, const std::function<QRgb(int, int)>& colour) {
  // Writes one byte per pixel, so bpp must be 8; rows are padded with 0x5A, and plane p takes red,
  // green, blue or alpha in that order.
  const int bpl = p.lineBytes();
  p.lines.clear();
  for (int y = 0; y < p.height; ++y)
    for (int plane = 0; plane < p.planes; ++plane) {
      QByteArray row(bpl, char(0x5A));
      for (int x = 0; x < p.width; ++x) {
        const QRgb c = colour(x, y);
        const int v[] = {qRed(c), qGreen(c), qBlue(c), qAlpha(c)};
        row[x] = char(v[plane]);
      }
      p.lines += row;
    }
}

std::vector<QRgb> colourfulPalette(int n) {
  std::vector<QRgb> palette;
  for (int i = 0; i < n; ++i)
    palette.push_back(qRgb((i * 16 + 3) % 256, 255 - i * 9 % 256, (i * 40 + 7) % 256));
  return palette;
}

constexpr std::array<QRgb, 16> kDefaultPalette = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF};

struct PixelCase {
  const char* name;
  Pcx pcx;
  std::vector<QRgb> expected;
  QImage::Format format;
};

// p is taken by value, so packing never touches the caller's copy. Each index is mapped through
// the palette given here, which can differ from the file's, as for monochrome or the version 3
// fallback.
PixelCase indexedCase(const char* name, Pcx p, const std::function<int(int, int)>& index,
                      const std::vector<QRgb>& palette, QImage::Format format) {
  packIndices(p, index);
  std::vector<QRgb> want;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      want.push_back(palette[size_t(index(x, y))]);
  return {name, p, want, format};
}

// With opaque set, the expected colours get alpha 0xFF; this serves three planes and four planes
// whose alpha is zero everywhere.
PixelCase planesCase(const char* name, Pcx p, const std::function<QRgb(int, int)>& colour,
                     QImage::Format format, bool opaque) {
  packPlanes(p, colour);
  std::vector<QRgb> want;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      want.push_back(opaque ? colour(x, y) | 0xFF000000u : colour(x, y));
  return {name, p, want, format};
}

Pcx shape(int bpp, int planes, int width, int height) {
  Pcx p;
  p.bpp = bpp;
  p.planes = planes;
  p.width = width;
  p.height = height;
  return p;
}

std::vector<PixelCase> pixelCases() {
  std::vector<PixelCase> cases;
  // Runs of equal indices along x, so the RLE encoder has something to shorten.
  const auto stripes = [](int n) { return [n](int x, int y) { return (x / 3 + y * 5) % n; }; };
  {
    // Monochrome is black and white whatever the header palette holds.
    Pcx p = shape(1, 1, 11, 3);
    p.headerPalette = colourfulPalette(16);
    // The expected palette is black and white and the result Grayscale8, even though the header
    // palette is full of colours.
    cases.push_back(indexedCase(
        "1 bit x 1 plane", p, [](int x, int y) { return (x + y) % 2; },
        {qRgb(0, 0, 0), qRgb(255, 255, 255)}, QImage::Format_Grayscale8));
  }
  for (int planes : {2, 3, 4}) {
    // Indexed by plane count, so the first two entries are never used.
    static const char* names[] = {"", "", "1 bit x 2 planes", "1 bit x 3 planes",
                                  "1 bit x 4 planes"};
    Pcx p = shape(1, planes, 13, 3);
    p.headerPalette = colourfulPalette(16);
    // Each plane carries one bit, so up to 1 << planes colours come from the header palette.
    cases.push_back(indexedCase(
        names[planes], p, [planes](int x, int y) { return (x * 3 + y * 5) % (1 << planes); },
        p.headerPalette, QImage::Format_RGB32));
  }
  {
    Pcx p = shape(2, 1, 7, 3);
    p.headerPalette = colourfulPalette(4);
    cases.push_back(
        indexedCase("2 bits x 1 plane", p, stripes(4), p.headerPalette, QImage::Format_RGB32));
  }
  {
    Pcx p = shape(4, 1, 5, 3);
    p.headerPalette = colourfulPalette(16);
    cases.push_back(
        indexedCase("4 bits x 1 plane", p, stripes(16), p.headerPalette, QImage::Format_RGB32));
    // Version 3 files carry no palette: the reader falls back to the 16 standard colours.
    p.version = 3;
    cases.push_back(indexedCase("4 bits, version 3 without palette", p, stripes(16),
                                {kDefaultPalette.begin(), kDefaultPalette.end()},
                                QImage::Format_RGB32));
  }
  {
    Pcx p = shape(8, 1, 70, 3);  // a row longer than one run
    p.vgaPalette = colourfulPalette(256);
    // Columns 0 to 63 share index 200 + y, 64 equal bytes that the encoder must split into a run
    // of 63 and a single byte.
    cases.push_back(indexedCase(
        "8 bits with a 256-colour palette", p,
        [](int x, int y) { return x < 64 ? 200 + y : (x * 40 + y * 7) % 256; }, p.vgaPalette,
        QImage::Format_RGB32));
    std::vector<QRgb> ramp, inverse;
    for (int i = 0; i < 256; ++i)
      ramp.push_back(qRgb(i, i, i)), inverse.push_back(qRgb(255 - i, 255 - i, 255 - i));
    // Without a VGA palette, an 8-bit single-plane file reads as grey, index i giving level i.
    p.vgaPalette.clear();
    cases.push_back(indexedCase(
        "8 bits without a palette", p, [](int x, int y) { return (x * 40 + y * 7) % 256; }, ramp,
        QImage::Format_Grayscale8));
    // An all-grey palette still gives Grayscale8, but through the palette: index i gives level 255
    // - i.
    p.vgaPalette = inverse;
    cases.push_back(indexedCase(
        "8 bits with a grey palette", p, [](int x, int y) { return (x * 40 + y * 7) % 256; },
        inverse, QImage::Format_Grayscale8));
  }
  {
    // A window away from the origin and scanlines with spare bytes.
    Pcx p = shape(8, 3, 3, 2);
    p.xMin = 10;
    p.yMin = 20;
    // Eight bytes per plane row for a 3-pixel width leave five spare 0x5A bytes per plane that the
    // reader must skip.
    p.bytesPerLine = 8;
    // Blue starts at 0xC3, a value whose top bits force a run of one in the RLE cases.
    cases.push_back(planesCase(
        "8 bits x 3 planes", p,
        [](int x, int y) { return qRgb(x * 80 + 1, y * 200 + 2, (x + y) * 60 + 0xC3); },
        QImage::Format_RGB32, true));
  }
  {
    Pcx p = shape(8, 4, 3, 2);
    cases.push_back(planesCase(
        "8 bits x 4 planes", p,
        [](int x, int y) { return qRgba(x * 80, y * 200, 0xC7, x * 100 + y); },
        QImage::Format_ARGB32, false));
    // Four planes with alpha zero everywhere are read as opaque RGB32, not as a fully transparent
    // picture.
    cases.push_back(planesCase(
        "8 bits x 4 planes, alpha zero everywhere", p,
        [](int x, int y) { return qRgba(x * 80, y * 200, 0xC7, 0); }, QImage::Format_RGB32, true));
  }
  return cases;
}

// Each pixel case runs in all three encodings; the header-only info must report the plane count as
// samplesPerPixel and the bits per plane as bitsPerSample.
TEST(ImagingPcxReader, DecodesEveryDepthAndEncodingExactly) {
  const std::pair<Encoding, const char*> encodings[] = {
      {Encoding::Raw, "raw"},
      {Encoding::RlePerLine, "RLE by line"},
      {Encoding::RleAcrossLines, "RLE across lines"}};
  for (const PixelCase& c : pixelCases())
    for (const auto& [encoding, encodingName] : encodings) {
      SCOPED_TRACE(std::string(c.name) + ", " + encodingName);
      const QByteArray bytes = writePcx(c.pcx, encoding);
      const auto info = infoOfBytes(bytes);
      ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
      EXPECT_EQ(info->format, FileFormat::Pcx);
      EXPECT_EQ(info->width, c.pcx.width);
      EXPECT_EQ(info->height, c.pcx.height);
      EXPECT_EQ(info->bitsPerSample, c.pcx.bpp);
      EXPECT_EQ(info->samplesPerPixel, c.pcx.planes);

      const auto image = decodeBytes(bytes);
      ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
      EXPECT_EQ(image->pixels.format(), c.format);
      EXPECT_TRUE(samePixels(image->pixels, c.expected, c.pcx.width, c.pcx.height));
    }
}

// dpiX and dpiY travel in header bytes 12 to 15.
TEST(ImagingPcxReader, ResolutionFromTheHeader) {
  Pcx p = shape(8, 3, 2, 2);
  p.dpiX = 300;
  p.dpiY = 150;
  packPlanes(p, [](int, int) { return qRgb(1, 2, 3); });
  const auto info = infoOfBytes(writePcx(p));
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info->dpiX, 300);
  EXPECT_EQ(info->dpiY, 150);
}

// Runs may carry on from one scanline to the next; a run reaching past the last one is cut.
TEST(ImagingPcxReader, RunsCrossScanlinesAndStopAtTheImageEnd) {
  struct Case {
    const char* name;
    int height;
    QByteArray stream;
    std::vector<int> expected;  // grey levels, four per row
  };
  // Each row is 4 bytes. 0xCA is a run of 10 sevens: two full rows and two bytes of the third,
  // then the literals 1 and 2. With 2 rows the same run is cut at 8. 0xFF is a run of 63 nines
  // after the literal 5, cut to the 7 bytes left. 0xC0 is a run of zero that consumes 0x33 without
  // output.
  const Case cases[] = {
      {"run of 10 over three rows",
       3,
       QByteArray("\xCA\x07\x01\x02", 4),
       {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 1, 2}},
      {"run of 10 into two rows", 2, QByteArray("\xCA\x07", 2), {7, 7, 7, 7, 7, 7, 7, 7}},
      {"run of 63 after a literal", 2, QByteArray("\x05\xFF\x09", 3), {5, 9, 9, 9, 9, 9, 9, 9}},
      {"empty run", 1, QByteArray("\xC0\x33\xC4\x08", 4), {8, 8, 8, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pcx p = shape(8, 1, 4, c.height);
    // header() with RlePerLine only sets the encoding flag to 1; the stream after it is written by
    // hand.
    const QByteArray bytes = header(p, Encoding::RlePerLine) + c.stream;
    const auto image = decodeBytes(bytes);
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    std::vector<QRgb> want;
    for (int v : c.expected)
      want.push_back(qRgb(v, v, v));
    EXPECT_TRUE(samePixels(image->pixels, want, 4, c.height));
  }
}

// An independent encoder: PIL writes monochrome, grey, palette and RGB files.
TEST(ImagingPcxReader, ReadsFilesWrittenByPil) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString script = QStringLiteral(R"(
import sys
from PIL import Image
w, h = 9, 5
rgb = Image.new('RGB', (w, h))
rgb.putdata([(x * 28, y * 60, (x * y * 9) % 256) for y in range(h) for x in range(w)])
rgb.save(sys.argv[1] + '/rgb.pcx')
p = Image.new('P', (w, h))
p.putpalette([v for i in range(256) for v in (i, 255 - i, (i * 3) % 256)])
p.putdata([(x * 30 + y) % 256 for y in range(h) for x in range(w)])
p.save(sys.argv[1] + '/p.pcx')
g = Image.new('L', (w, h))
g.putdata([(x * 31 + y * 7) % 256 for y in range(h) for x in range(w)])
g.save(sys.argv[1] + '/l.pcx')
m = Image.new('1', (w, h))
m.putdata([255 * ((x + y) % 3 == 0) for y in range(h) for x in range(w)])
m.save(sys.argv[1] + '/1.pcx')
)");
  // The script gets the directory as its argument; an empty result means python3 with PIL could
  // not run, and otherwise the result tells whether the script succeeded.
  const auto ran = runPil(script, dir.path());
  if (!ran) GTEST_SKIP() << "python3 with PIL is not available";
  ASSERT_TRUE(*ran);
  const int w = 9, h = 5;
  struct Expect {
    const char* file;
    std::function<QRgb(int, int)> colour;
  };
  const Expect expects[] = {
      {"rgb.pcx", [](int x, int y) { return qRgb(x * 28, y * 60, (x * y * 9) % 256); }},
      {"p.pcx",
       [](int x, int y) {
         const int i = (x * 30 + y) % 256;
         return qRgb(i, 255 - i, (i * 3) % 256);
       }},
      {"l.pcx",
       [](int x, int y) {
         const int v = (x * 31 + y * 7) % 256;
         return qRgb(v, v, v);
       }},
      {"1.pcx",
       [](int x, int y) { return (x + y) % 3 == 0 ? qRgb(255, 255, 255) : qRgb(0, 0, 0); }},
  };
  // The expected colours recompute the script's formulas; 1.pcx must come back black and white.
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.file);
    const auto image = readImage(dir.filePath(QString::fromLatin1(e.file)));
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    std::vector<QRgb> want;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        want.push_back(e.colour(x, y));
    EXPECT_TRUE(samePixels(image->pixels, want, w, h));
  }
}

// 6x4 RGB in three planes with 6 bytes per line; the blue plane is constant 0xC8.
Pcx smallRgb() {
  Pcx p = shape(8, 3, 6, 4);
  packPlanes(p, [](int x, int y) { return qRgb(x * 40, y * 60, 0xC8); });
  return p;
}

// Offsets follow the header layout: byte 2 is the encoding, 3 the bits per pixel, 4 to 11 the
// window, 65 the planes and 66 the bytes per line. A bytes-per-line value of 5 is shorter than the
// 6-pixel row, and xMin 9 lies past xMax 5.
TEST(ImagingPcxReader, BrokenFilesGiveErrorsOfTheirKind) {
  const QByteArray ok = writePcx(smallRgb());
  // Four bits with two planes is a layout the reader rejects as Unsupported rather than Corrupt.
  const QByteArray twoPlanes4 = withByte(withByte(ok, 3, 4), 65, 2);
  // xMax and yMax of 59999 give 60000x60000, and 60000 bytes per line keeps the row-length check
  // passing, so the size limit is what fails; this case alone expects no error kind from the
  // header check.
  QByteArray huge = patched(patched(ok, 8, 59999, 2), 10, 59999, 2);
  huge = patched(huge, 66, 60000, 2);
  const BadFile cases[] = {
      {"header cut short", ok.left(100), ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"bytes per line shorter than a row", patched(ok, 66, 5, 2), ErrorKind::Corrupt,
       ErrorKind::Corrupt},
      {"window ending before it starts", patched(ok, 4, 9, 2), ErrorKind::Corrupt,
       ErrorKind::Corrupt},
      {"no planes", withByte(ok, 65, 0), ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"4 bits x 2 planes", twoPlanes4, ErrorKind::Unsupported, ErrorKind::Unsupported},
      {"encoding 2 is not PCX", withByte(ok, 2, 2), ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"60000 x 60000", huge, std::nullopt, ErrorKind::TooLarge},
  };
  for (const BadFile& c : cases)
    expectReadErrors(c, QStringLiteral("a.pcx"));
}

TEST(ImagingPcxReader, EveryTruncationIsAnError) {
  Pcx mono = shape(1, 1, 20, 5);
  packIndices(mono, [](int x, int y) { return (x / 4 + y) % 2; });
  Pcx planar = shape(1, 4, 9, 3);
  planar.headerPalette = colourfulPalette(16);
  packIndices(planar, [](int x, int y) { return (x + 3 * y) % 16; });
  Pcx palette = shape(8, 1, 9, 3);
  palette.vgaPalette = colourfulPalette(256);
  packIndices(palette, [](int x, int y) { return (x * 30 + y) % 256; });
  const QByteArray paletteFile = writePcx(palette);
  // The palette adds 769 bytes, the 0x0C marker and 768 colour bytes, so pixelEnd is where the
  // pixel data stops.
  const qsizetype pixelEnd = paletteFile.size() - 769;

  for (const QByteArray& bytes :
       {writePcx(mono), writePcx(planar), writePcx(smallRgb()), writePcx(smallRgb(), Encoding::Raw),
        writePcx(smallRgb(), Encoding::RleAcrossLines)})
    expectEveryCutFails(bytes, QStringLiteral("a.pcx"));
  // Cut right after the pixels, the file is a valid one without a palette.
  expectEveryCutFails(paletteFile, QStringLiteral("a.pcx"),
                      [&](qsizetype length) { return length == pixelEnd; });
}

TEST(ImagingPcxReader, AbortStopsTheDecode) {
  // 400 rows give a decode long enough to be stopped partway.
  Pcx p = shape(8, 1, 8, 400);
  packIndices(p, [](int x, int y) { return x + y; });
  expectAbortFromReport(writePcx(p), {}, 2);
}

// Pages in the file in another order than the table lists them: each page ends where the next
// one in the file begins, which matters to the 8-bit page whose palette sits at its end.
QByteArray writeDcx(const std::vector<QByteArray>& pages, const std::vector<int>& fileOrder,
                    bool fullTable) {
  // A full table has 1024 entries; a short one has one entry per page plus a zero that ends it.
  // Pages start after the 4-byte leading word and the table, so with three pages and a short table
  // the first page in the file sits at 4 + 16 = 20.
  const int entries = fullTable ? 1024 : int(pages.size()) + 1;
  std::vector<quint32> offsets(pages.size());
  QByteArray body;
  qsizetype at = 4 + 4 * entries;
  for (int page : fileOrder) {
    // Offsets are stored by page number while the body follows fileOrder, so table order and file
    // order can differ.
    offsets[size_t(page)] = quint32(at + body.size());
    body += pages[size_t(page)];
  }
  QByteArray out;
  le32(out, 987654321);
  for (int i = 0; i < entries; ++i)
    le32(out, i < int(offsets.size()) ? offsets[size_t(i)] : 0);
  return out + body;
}

// Per page: the PCX bytes, the expected colours row by row, and the size.
struct DcxPages {
  std::vector<QByteArray> files;
  std::vector<std::vector<QRgb>> expected;
  std::vector<QSize> sizes;
};

DcxPages threePages() {
  DcxPages d;
  Pcx mono = shape(1, 1, 10, 2);
  const auto monoIndex = [](int x, int y) { return (x + y) % 2; };
  packIndices(mono, monoIndex);
  Pcx palette = shape(8, 1, 5, 3);
  palette.vgaPalette = colourfulPalette(256);
  const auto paletteIndex = [](int x, int y) { return x * 50 + y; };
  packIndices(palette, paletteIndex);
  Pcx rgb = smallRgb();
  // Three pages of different depths and sizes: 1-bit 10x2, 8-bit 5x3 with a 256-colour palette at
  // its end, and 6x4 RGB.
  d.files = {writePcx(mono), writePcx(palette), writePcx(rgb)};
  d.sizes = {{10, 2}, {5, 3}, {6, 4}};
  d.expected.resize(3);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 10; ++x)
      d.expected[0].push_back(monoIndex(x, y) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      d.expected[1].push_back(palette.vgaPalette[size_t(paletteIndex(x, y))]);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      d.expected[2].push_back(qRgb(x * 40, y * 60, 0xC8));
  return d;
}

TEST(ImagingDcxReader, ReadsEveryPage) {
  const DcxPages d = threePages();
  for (bool fullTable : {true, false}) {
    SCOPED_TRACE(fullTable ? "1024-entry table" : "short table");
    // File order 0, 2, 1 puts the palette page last and the RGB page in the middle, so each page's
    // extent must come from the next page in the file, not the next in the table.
    const QByteArray bytes = writeDcx(d.files, {0, 2, 1}, fullTable);
    // A name without an extension must still be read as DCX, from the content.
    for (const QString& name : {QStringLiteral("a.dcx"), QStringLiteral("no-extension")}) {
      const auto info = infoOfBytes(bytes, name);
      ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
      EXPECT_EQ(info->format, FileFormat::Dcx);
      EXPECT_EQ(info->pageCount, 3);
      EXPECT_EQ(info->width, 10);
      // The info describes the first page in the table, 10x2.
      EXPECT_EQ(info->height, 2);
    }
    for (int page = 0; page < 3; ++page) {
      SCOPED_TRACE(page);
      QBuffer buffer;
      buffer.setData(bytes);
      buffer.open(QIODevice::ReadOnly);
      const auto image = readImage(buffer, QStringLiteral("a.dcx"), page, {});
      ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
      EXPECT_EQ(image->params.format, FileFormat::Dcx);
      EXPECT_EQ(image->params.pageCount, 3);
      const QSize size = d.sizes[size_t(page)];
      EXPECT_TRUE(samePixels(image->pixels, d.expected[size_t(page)], size.width(), size.height()));
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Page 3 is one past the last page and must fail as Corrupt.
    const auto missing = readImage(buffer, QStringLiteral("a.dcx"), 3, {});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, ErrorKind::Corrupt);
  }
}

TEST(ImagingDcxReader, BrokenFilesGiveErrors) {
  const DcxPages d = threePages();
  const QByteArray ok = writeDcx(d.files, {0, 1, 2}, false);
  QByteArray noPages;
  le32(noPages, 987654321);
  // A zero first offset leaves a table with no pages.
  le32(noPages, 0);
  noPages += d.files[0];
  QByteArray pastEnd = ok;
  // The second table entry holds bytes 8 to 11.
  pastEnd[8] = char(0xFF), pastEnd[9] = char(0xFF);  // second offset far past the end
  QByteArray intoTable = ok;
  // The first entry holds bytes 4 to 7; its high bytes are already zero, so the offset becomes 4.
  intoTable[4] = 4, intoTable[5] = 0;  // the first page would start inside the table
  const BadFile cases[] = {
      {"no pages", noPages, ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"a page past the end", pastEnd, ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"a page inside the table", intoTable, ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"a page that is not PCX", writeDcx({QByteArray(300, 'x')}, {0}, false), ErrorKind::Corrupt,
       ErrorKind::Corrupt},
  };
  for (const BadFile& c : cases)
    expectReadErrors(c, QStringLiteral("a.dcx"));
  // Every shorter cut of a valid three-page file must fail too.
  expectEveryCutFails(ok, QStringLiteral("a.dcx"));
}

}  // namespace
