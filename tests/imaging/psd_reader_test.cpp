// PSD files written byte by byte here (header, sections, raw or PackBits image data), plus one
// written by ImageMagick as an independent encoder. Pixels are compared exactly.
#include "read_helpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace lumora::imaging;
using namespace lumora::testing;

namespace {

// PSD colour-mode codes as stored in the 16-bit field at header offset 24; kLab is used only to
// patch a header, and the reader is expected to refuse it as unsupported.
enum Mode { kBitmap = 0, kGrey = 1, kIndexed = 2, kRgb = 3, kCmyk = 4, kLab = 9, kDuotone = 8 };

// Writes the low 16 bits of v, high byte first, as every PSD integer is stored; bits above 16 are
// dropped.
void be16(QByteArray& out, quint32 v) {
  out.append(char((v >> 8) & 0xFF)).append(char(v & 0xFF));
}

// Writes all four bytes of v, most significant first; for example 0x0102 becomes 00 00 01 02.
void be32(QByteArray& out, quint32 v) {
  for (int i = 3; i >= 0; --i)
    out.append(char((v >> (8 * i)) & 0xFF));
}

// Writes the high 32 bits and then the low 32 bits, giving the 8-byte big-endian length that
// version 2 files use for the layer section.
void be64(QByteArray& out, quint64 v) {
  be32(out, quint32(v >> 32));
  be32(out, quint32(v));
}

// PackBits as an independent encoder writes it: repeats of three or more as runs, the rest as
// literals of at most 128 bytes.
QByteArray packBits(const QByteArray& row) {
  QByteArray out;
  qsizetype i = 0;
  const qsizetype n = row.size();
  while (i < n) {
    qsizetype run = 1;
    // Counts how many bytes from i equal row[i], capped at 128, the longest run one header byte
    // can describe.
    while (i + run < n && run < 128 && row[i + run] == row[i])
      ++run;
    // A run of three or more becomes the header 1 - run and the byte, so a run of 5 is written FC
    // followed by the value.
    if (run >= 3) {
      out.append(char(1 - run)).append(row[i]);
      i += run;
      continue;
    }
    qsizetype j = i;
    // Extends the literal until the next three bytes are equal or 128 bytes are taken, so a
    // following repeat can start a run; pairs stay inside literals.
    while (j < n && j - i < 128 && !(j + 2 < n && row[j] == row[j + 1] && row[j] == row[j + 2]))
      ++j;
    // The header is the literal length minus one. For the row 01 01 02 03 03 03 this writes 02 01
    // 01 02, and the run branch then adds FE 03.
    out.append(char(j - i - 1)).append(row.mid(i, j - i));
    i = j;
  }
  return out;
}

// One image resource entry; an odd name or size gets the padding the format asks for.
QByteArray resource(int id, const QByteArray& data, const QByteArray& name = {}) {
  // Builds one entry of the image resource section: signature, 16-bit id, Pascal-style name,
  // 32-bit size, then the data.
  QByteArray out("8BIM");
  be16(out, quint32(id));
  out.append(char(name.size())).append(name);
  // The length byte and the name together must be even: an empty name gets one pad byte, while
  // "odd" (1 + 3 bytes) and "a" (1 + 1) get none.
  if ((name.size() + 1) % 2) out.append('\0');
  be32(out, quint32(data.size()));
  out.append(data);
  // The size field keeps the true length and the pad byte follows outside it; 33 bytes of data
  // become 34 in the file.
  if (data.size() % 2) out.append('\0');
  return out;
}

// Everything needed to write one test file; the sections are written verbatim, so a test can put
// arbitrary bytes in them.
struct Psd {
  // 1 writes a standard file; 2 writes the large document form, which widens the layer length to
  // 64 bits and the PackBits row counts to 32 bits.
  int version = 1;
  int channels = 3;
  quint32 width = 0;
  quint32 height = 0;
  int depth = 8;
  int mode = kRgb;
  QByteArray colourData;
  QByteArray resources;
  QByteArray layers;
  // 0 stores rows raw; any other value makes writePsd pack every row with packBits, so only 0 and
  // 1 produce readable files here.
  int compression = 0;
  std::vector<QByteArray> rows;  // channel 0 rows top first, then channel 1, and so on
};

// Writes the 26-byte header, then the three length-prefixed sections, then the compression field
// and the image data, in that order.
QByteArray writePsd(const Psd& p) {
  QByteArray out("8BPS");
  be16(out, quint32(p.version));
  // Six reserved zero bytes, which put the channel count at offset 12, height at 14, width at 18,
  // depth at 22 and mode at 24.
  out.append(QByteArray(6, '\0'));
  be16(out, quint32(p.channels));
  be32(out, p.height);
  be32(out, p.width);
  be16(out, quint32(p.depth));
  be16(out, quint32(p.mode));
  be32(out, quint32(p.colourData.size()));
  out.append(p.colourData);
  be32(out, quint32(p.resources.size()));
  out.append(p.resources);
  if (p.version == 2)
    be64(out, quint64(p.layers.size()));
  else
    be32(out, quint32(p.layers.size()));
  out.append(p.layers);
  // The compression field starts right after the layer section; with empty sections in a version 1
  // file it sits at offset 38.
  be16(out, quint32(p.compression));
  if (p.compression == 0) {
    for (const QByteArray& row : p.rows)
      out.append(row);
    return out;
  }
  // For PackBits, a table of every row's packed size, one entry per row of every channel and in
  // the same order, comes before all the packed data.
  QByteArray table, data;
  for (const QByteArray& row : p.rows) {
    const QByteArray packed = packBits(row);
    if (p.version == 2)
      be32(table, quint32(packed.size()));
    else
      be16(table, quint32(packed.size()));
    data.append(packed);
  }
  return out + table + data;
}

using Sample = std::function<int(int x, int y, int c)>;

// Stores sample(x, y, c) at the depth: bits from the high end, bytes, or big-endian pairs.
void fillRows(Psd& p, const Sample& sample) {
  // Rows are generated channel by channel, each top to bottom, matching the planar order writePsd
  // and the reader expect.
  p.rows.clear();
  for (int c = 0; c < p.channels; ++c)
    for (int y = 0; y < int(p.height); ++y) {
      QByteArray row;
      // One-bit rows pack eight pixels per byte, leftmost in the high bit; a width of 11 gives 2
      // bytes per row with the last 5 bits left zero.
      if (p.depth == 1) {
        for (int x = 0; x < int(p.width); x += 8) {
          int byte = 0;
          for (int b = 0; b < 8; ++b)
            byte |= (x + b < int(p.width) && sample(x + b, y, c)) ? 0x80 >> b : 0;
          row.append(char(byte));
        }
      } else {
        for (int x = 0; x < int(p.width); ++x) {
          // Sixteen-bit samples are written big-endian; 8-bit samples keep only their low byte
          // through the char cast.
          if (p.depth == 16)
            be16(row, quint32(sample(x, y, c)));
          else
            row.append(char(sample(x, y, c)));
        }
      }
      p.rows.push_back(row);
    }
}

Psd makePsd(int mode, int depth, int channels, int width, int height, const Sample& sample,
            int compression = 0) {
  Psd p;
  p.mode = mode;
  p.depth = depth;
  p.channels = channels;
  p.width = quint32(width);
  p.height = quint32(height);
  p.compression = compression;
  fillRows(p, sample);
  return p;
}

// Palette for indexed mode, stored as 256 reds, then 256 greens, then 256 blues rather than as
// triples.
QByteArray palette768() {
  QByteArray rgb(768, '\0');
  for (int i = 0; i < 256; ++i) {
    rgb[i] = char(i);
    rgb[256 + i] = char(255 - i);
    rgb[512 + i] = char((i * 7) % 256);
  }
  return rgb;
}

// The colour palette768 gives index i, used to build the expected pixels.
QRgb paletteColour(int i) {
  return qRgb(i, 255 - i, (i * 7) % 256);
}

// Scales a 16-bit sample to 8 bits by dividing by 257 and rounding halves up: 32896 gives 128, 129
// gives 1, 128 gives 0 and 65407 (about 254.50) gives 255.
int to8(int v, int depth) {
  return depth == 16 ? int(std::lround(v / 257.0)) : v;
}

// Light left after inverted inks (255 = none): the product of ink and black coverage.
int cmykChannel(int ink, int black) {
  // For example half cyan (128) under half black (128) gives lround(64.25) = 64 for red, while
  // full black (0) gives 0 whatever the ink.
  return int(std::lround(ink * black / 255.0));
}

// One decoding case: the file to write, the colour each pixel must decode to, the QImage format
// and the sample count both the info and decode paths must report.
struct PixelCase {
  const char* name;
  Psd psd;
  std::function<QRgb(int x, int y)> expected;
  QImage::Format format;
  int samplesPerPixel;
};

// Flattens the image in row order so that index i is pixel (i % width, i / width).
std::vector<QRgb> pixelsOf(const QImage& image) {
  std::vector<QRgb> out;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      out.push_back(image.pixel(x, y));
  return out;
}

// 8-bit samples with runs and literals alike, so that PackBits uses both.
int busy(int x, int y, int c) {
  // The first four pixels of a row all hold 40 * c + y, which makes a run; the rest vary, which
  // makes literals. Values stay below 256 for up to five channels.
  return x < 4 ? 40 * c + y : (x * 37 + y * 11 + c * 71) % 256;
}

// 16-bit samples including the rounding edges of the scaling to 8 bits.
int busy16(int x, int y, int c) {
  static const int values[] = {0, 128, 129, 385, 32896, 65535, 65407, 1000, 257 * 77, 40000};
  // Cycles through ten values: 128 and 129 fall either side of one half, 385 rounds down to 1,
  // 65407 rounds up to 255, and 257 * 77 and 32896 scale exactly.
  return values[(x + y * 3 + c * 5) % 10];
}

std::vector<PixelCase> pixelCases() {
  std::vector<PixelCase> cases;
  const auto grey = [](int v) { return qRgb(v, v, v); };

  // In bitmap mode a set bit is black, so the expected grey is 0 where the sample is true; the
  // width of 11 leaves a partly used last byte.
  cases.push_back(
      {"bitmap, set bits are black",
       makePsd(kBitmap, 1, 1, 11, 3, [](int x, int y, int) { return (x + y) % 3 == 0; }),
       [=](int x, int y) { return grey((x + y) % 3 == 0 ? 0 : 255); }, QImage::Format_Grayscale8,
       1});
  // Width 20 packs into bytes FF F0 00, one per 8 pixels, each row then compressed with PackBits.
  cases.push_back({"bitmap, PackBits",
                   makePsd(
                       kBitmap, 1, 1, 20, 2, [](int x, int, int) { return x < 12; }, 1),
                   [=](int x, int) { return grey(x < 12 ? 0 : 255); }, QImage::Format_Grayscale8,
                   1});
  for (int compression : {0, 1})
    cases.push_back({compression ? "grey, PackBits" : "grey, raw",
                     makePsd(kGrey, 8, 1, 9, 4, busy, compression),
                     [=](int x, int y) { return grey(busy(x, y, 0)); }, QImage::Format_Grayscale8,
                     1});
  // Sixteen-bit grey is expected to reach the 8-bit image through the same /257 rounding as to8.
  cases.push_back({"grey, 16 bits", makePsd(kGrey, 16, 1, 10, 3, busy16, 1),
                   [=](int x, int y) { return grey(to8(busy16(x, y, 0), 16)); },
                   QImage::Format_Grayscale8, 1});
  // A second channel on grey is taken as alpha, which moves the output to ARGB32 and the sample
  // count to 2.
  cases.push_back({"grey and alpha", makePsd(kGrey, 8, 2, 6, 3, busy, 1),
                   [=](int x, int y) {
                     const int g = busy(x, y, 0);
                     return qRgba(g, g, g, busy(x, y, 1));
                   },
                   QImage::Format_ARGB32, 2});
  {
    Psd p = makePsd(kDuotone, 8, 1, 5, 2, busy);
    p.colourData = QByteArray(26, '\x07');  // the ink description, which grey display ignores
    cases.push_back({"duotone shows its grey channel", p,
                     [=](int x, int y) { return grey(busy(x, y, 0)); }, QImage::Format_Grayscale8,
                     1});
  }
  {
    // Index at (0, 0) is 7, so the transparent-index case below hits its special colour on the
    // first pixel.
    const auto index = [](int x, int y, int) { return (x * 51 + y * 17 + 7) % 256; };
    Psd p = makePsd(kIndexed, 8, 1, 16, 3, index, 1);
    p.colourData = palette768();
    cases.push_back({"indexed", p, [=](int x, int y) { return paletteColour(index(x, y, 0)); },
                     QImage::Format_RGB32, 1});
    // The case above already holds its own copy of p, so only this second case carries the
    // resource giving index 7 as transparent.
    p.resources = resource(0x0417, QByteArray("\x00\x07", 2));
    cases.push_back({"indexed with a transparent index", p,
                     [=](int x, int y) {
                       const int i = index(x, y, 0);
                       // The transparent index decodes to fully transparent black, not to its
                       // palette colour.
                       return i == 7 ? qRgba(0, 0, 0, 0) : paletteColour(i);
                     },
                     QImage::Format_ARGB32, 1});
  }
  const auto rgb = [](int depth, const Sample& s) {
    return [depth, s](int x, int y) {
      return qRgb(to8(s(x, y, 0), depth), to8(s(x, y, 1), depth), to8(s(x, y, 2), depth));
    };
  };
  cases.push_back(
      {"RGB, raw", makePsd(kRgb, 8, 3, 7, 4, busy), rgb(8, busy), QImage::Format_RGB32, 3});
  {
    Psd p = makePsd(kRgb, 8, 3, 7, 4, busy, 1);
    // The 33 bytes of data get one pad byte; the name "odd" with its length byte is already even,
    // so it gets none.
    p.resources = resource(0x0BB7, QByteArray(33, 'r'), "odd");
    // An odd length written with no padding, so the reader must take the section length as stated.
    p.layers = QByteArray(37, '\x5A');  // skipped by its length
    cases.push_back(
        {"RGB, PackBits, after resources and layers", p, rgb(8, busy), QImage::Format_RGB32, 3});
  }
  // Every colour channel goes through to8, so each of the busy16 rounding edges appears in red,
  // green and blue.
  cases.push_back({"RGB, 16 bits", makePsd(kRgb, 16, 3, 10, 2, busy16, 1), rgb(16, busy16),
                   QImage::Format_RGB32, 3});
  const auto rgba = [](int x, int y) {
    return qRgba(busy(x, y, 0), busy(x, y, 1), busy(x, y, 2), busy(x, y, 3));
  };
  cases.push_back(
      {"RGB and alpha", makePsd(kRgb, 8, 4, 6, 3, busy, 1), rgba, QImage::Format_ARGB32, 4});
  // Written raw with five channels: the first three are colour, the fourth alpha, and the fifth
  // must not change any pixel, so 4 samples per pixel are expected.
  cases.push_back({"RGB, alpha and a spot channel, which is ignored",
                   makePsd(kRgb, 8, 5, 6, 3, busy), rgba, QImage::Format_ARGB32, 4});
  {
    // Inverted inks: white paper, full black, full cyan, half cyan under half black.
    const int stored[][4] = {
        {255, 255, 255, 255}, {255, 255, 255, 0}, {0, 255, 255, 255}, {128, 255, 255, 128}};
    // Pixel x takes the x % 4th ink set, so each row of 8 shows all four twice.
    const auto cmyk = [stored](int x, int, int c) { return stored[x % 4][c]; };
    const auto expected = [stored](int x, int) {
      const auto& s = stored[x % 4];
      // The expected RGB multiplies each inverted ink by black; the half case gives (64, 128,
      // 128).
      return qRgb(cmykChannel(s[0], s[3]), cmykChannel(s[1], s[3]), cmykChannel(s[2], s[3]));
    };
    cases.push_back({"CMYK", makePsd(kCmyk, 8, 4, 8, 2, cmyk), expected, QImage::Format_RGB32, 4});
    // Alpha rises by 30 per column, up to 210 at x = 7, and replaces the opaque top byte of the
    // colour without CMYK.
    cases.push_back(
        {"CMYK and alpha",
         makePsd(
             kCmyk, 8, 5, 8, 2,
             [cmyk](int x, int y, int c) { return c == 4 ? x * 30 : cmyk(x, y, c); }, 1),
         [expected](int x, int y) { return (expected(x, y) & RGB_MASK) | QRgb(x * 30) << 24; },
         QImage::Format_ARGB32, 5});
    // Multiplying by 257 makes every 16-bit value scale back exactly, so the 8-bit expectations
    // hold unchanged.
    cases.push_back(
        {"CMYK, 16 bits",
         makePsd(
             kCmyk, 16, 4, 8, 2, [cmyk](int x, int y, int c) { return cmyk(x, y, c) * 257; }, 1),
         expected, QImage::Format_RGB32, 4});
  }
  {
    // With a width of 300, the varying part of each row is longer than 128 bytes, so packBits has
    // to split it into several literals.
    Psd p = makePsd(kRgb, 8, 3, 300, 3, busy, 1);  // rows long enough for several literals
    p.version = 2;
    p.layers = QByteArray(11, '\x01');
    cases.push_back({"large document format, PackBits", p, rgb(8, busy), QImage::Format_RGB32, 3});
  }
  return cases;
}

// Each case is written, decoded and checked pixel by pixel, then checked again through the info
// path, which must agree on size, depth and sample count.
TEST(ImagingPsdReader, DecodesEveryModeAndDepthExactly) {
  for (const PixelCase& c : pixelCases()) {
    SCOPED_TRACE(c.name);
    const QByteArray file = writePsd(c.psd);
    const auto image = decodeBytes(file, QStringLiteral("x.psd"));
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    const QImage& px = image->pixels;
    ASSERT_EQ(px.size(), QSize(int(c.psd.width), int(c.psd.height)));
    EXPECT_EQ(px.format(), c.format);
    std::vector<QRgb> want;
    for (int y = 0; y < px.height(); ++y)
      for (int x = 0; x < px.width(); ++x)
        want.push_back(c.expected(x, y));
    const std::vector<QRgb> got = pixelsOf(px);
    // Pixels are compared as text so that a failure prints readable colours, with x and y
    // recovered from the flat index.
    for (size_t i = 0; i < want.size(); ++i)
      ASSERT_EQ(rgbText(got[i]).toStdString(), rgbText(want[i]).toStdString())
          << "pixel " << i % size_t(px.width()) << "," << i / size_t(px.width());

    const auto info = infoOfBytes(file, QStringLiteral("x.psd"));
    ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
    EXPECT_EQ(info->format, FileFormat::Psd);
    EXPECT_EQ(info->width, int(c.psd.width));
    EXPECT_EQ(info->height, int(c.psd.height));
    EXPECT_EQ(info->bitsPerSample, c.psd.depth);
    EXPECT_EQ(info->samplesPerPixel, c.samplesPerPixel);
    EXPECT_EQ(image->params.samplesPerPixel, c.samplesPerPixel);
  }
}

// The file is recognised as PSD from its bytes: a .jpg name or no name at all must still give
// FileFormat::Psd.
TEST(ImagingPsdReader, FoundByContentWhateverTheName) {
  const QByteArray file = writePsd(makePsd(kGrey, 8, 1, 3, 2, busy));
  for (const QString& name : {QStringLiteral("x.psd"), QStringLiteral("x.jpg"), QString()}) {
    const auto info = infoOfBytes(file, name);
    ASSERT_TRUE(info.ok()) << name.toStdString();
    EXPECT_EQ(info->format, FileFormat::Psd);
  }
}

// A minimal little-endian EXIF TIFF block holding only the camera model.
QByteArray exifWithModel(const QByteArray& model) {
  // A little-endian TIFF header followed by one IFD whose single entry is tag 0x0110, type 2, with
  // the text stored past the directory.
  QByteArray t("II*\0", 4);
  const auto le16 = [&](quint32 v) { t.append(char(v & 0xFF)).append(char(v >> 8)); };
  const auto le32 = [&](quint32 v) {
    for (int i = 0; i < 4; ++i)
      t.append(char((v >> (8 * i)) & 0xFF));
  };
  // The IFD starts at byte 8, right after the 8-byte header.
  le32(8);
  le16(1);
  le16(0x0110);
  le16(2);
  le32(quint32(model.size() + 1));
  // The text offset is 26: 8 header bytes, 2 for the entry count, 12 for the one entry and 4 for
  // the next-IFD link.
  le32(26);
  // A next-IFD offset of 0 ends the chain.
  le32(0);
  t.append(model).append('\0');
  return t;
}

// Each resolution is a 16.16 fixed-point value followed by its unit code; 300 * 65536 + 32768
// stands for 300.5.
QByteArray resolutionInfo(quint32 xFixed, int xUnit, quint32 yFixed, int yUnit) {
  QByteArray r;
  be32(r, xFixed);
  be16(r, quint32(xUnit));
  be16(r, 1);
  be32(r, yFixed);
  be16(r, quint32(yUnit));
  be16(r, 1);
  return r;
}

TEST(ImagingPsdReader, ResolutionAndMetadataComeFromTheResources) {
  const QByteArray iptc("\x1C\x02\x19\x00\x05tower", 10);
  const QByteArray xmp("<x:xmpmeta>psd</x:xmpmeta>");
  Psd p = makePsd(kRgb, 8, 3, 4, 2, busy, 1);
  // 300.5 and 150 pixels per inch, the first displayed in centimetres.
  p.resources = resource(0x0404, iptc, "a") +
                resource(0x03ED, resolutionInfo(300 * 65536 + 32768, 2, 150 * 65536, 1)) +
                resource(0x0422, exifWithModel("Lumora Cam")) + resource(0x0424, xmp) +
                QByteArray("8BIM\x04\x22\x00\x00\x7F\xFF\xFF\xFF", 12);  // overruns: ignored
  const QByteArray file = writePsd(p);
  const auto info = infoOfBytes(file, QStringLiteral("x.psd"));
  ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
  // 300.5 rounds to 301, and the centimetre display unit does not rescale the stored per-inch
  // value.
  EXPECT_EQ(info->dpiX, 301);
  EXPECT_EQ(info->dpiY, 150);
  EXPECT_EQ(info->iptcBlock, iptc);
  EXPECT_EQ(info->xmpBlock, xmp);
  // The EXIF block is the first one written; the overrunning entry with the same id does not
  // replace it.
  EXPECT_EQ(info->exifBlock, exifWithModel("Lumora Cam"));
  EXPECT_EQ(info->exif.cameraModel, QStringLiteral("Lumora Cam"));
  const auto image = decodeBytes(file, QStringLiteral("x.psd"));
  ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
  EXPECT_EQ(image->params.dpiX, 301);
  EXPECT_EQ(image->params.xmpBlock, xmp);

  // With no resources, the resolution comes back as 0 and the metadata blocks stay empty.
  const auto plain = infoOfBytes(writePsd(makePsd(kGrey, 8, 1, 2, 2, busy)), "x.psd");
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(plain->dpiX, 0);
  EXPECT_TRUE(plain->exifBlock.isEmpty());
}

TEST(ImagingPsdReader, AbortStopsBetweenRows) {
  // 3 channels of 64 rows make 192 packed rows to decode.
  const QByteArray file = writePsd(makePsd(kRgb, 8, 3, 64, 64, busy, 1));
  expectAbortFromReport(file, QStringLiteral("x.psd"), 1);
}

// Replaces bytes of a written file, as a hostile or broken writer would leave them.
QByteArray patched(QByteArray bytes, qsizetype at, const QByteArray& with) {
  // Overwrites in place, so the file keeps its length and every later offset stays where it was.
  bytes.replace(at, with.size(), with);
  return bytes;
}

QByteArray u32(quint32 v) {
  QByteArray b;
  be32(b, v);
  return b;
}

QByteArray u16(quint32 v) {
  QByteArray b;
  be16(b, v);
  return b;
}

struct BadCase {
  const char* name;
  QByteArray bytes;
  ErrorKind kind;
};

TEST(ImagingPsdReader, BrokenAndHostileFilesFailWithTheirKind) {
  const Psd rgbRle = makePsd(kRgb, 8, 3, 8, 4, busy, 1);
  const QByteArray good = writePsd(rgbRle);
  // Offset 38: the 26-byte header plus the 4-byte length of each empty section, which is where the
  // compression field is.
  constexpr qsizetype kDataStart = 26 + 4 + 4 + 4;  // header and three empty section lengths
  // The row length table starts after the 2-byte compression field, at offset 40.
  constexpr qsizetype kTable = kDataStart + 2;

  // The same file with its first packed row replaced.
  const auto withFirstRow = [&](const QByteArray& first) {
    // Rebuilds the version 1 table with 16-bit counts, so the table entry for the replaced row
    // matches its new length.
    QByteArray table, data;
    for (size_t i = 0; i < rgbRle.rows.size(); ++i) {
      const QByteArray packed = i == 0 ? first : packBits(rgbRle.rows[i]);
      be16(table, quint32(packed.size()));
      data += packed;
    }
    return good.left(kTable) + table + data;
  };
  // Header 03 promises 4 literal bytes and 4 are given, so the count is consistent, but the row
  // gets only 4 of its 8 bytes.
  const QByteArray shortRow = withFirstRow(QByteArray(1, '\x03') + rgbRle.rows[0].left(4));
  const QByteArray runOverflow = withFirstRow(QByteArray("\xF7\x11", 2));  // 10 into 8 bytes
  Psd grey = makePsd(kGrey, 8, 1, 4, 4, busy);
  Psd psb = makePsd(kGrey, 8, 1, 4, 4, busy);
  psb.version = 2;
  QByteArray psbFile = writePsd(psb);
  Psd indexed = makePsd(kIndexed, 8, 1, 4, 4, busy);
  indexed.colourData = QByteArray(300, '\0');

  // Each patch writes over header fields at their fixed offsets; the 8 bytes written at 14 set
  // both height and width.
  const BadCase cases[] = {
      {"30000 x 30000 pixels", patched(good, 14, u32(30000) + u32(30000)), ErrorKind::TooLarge},
      {"zero width", patched(good, 18, u32(0)), ErrorKind::Corrupt},
      {"no channels", patched(good, 12, u16(0)), ErrorKind::Corrupt},
      {"57 channels", patched(good, 12, u16(57)), ErrorKind::Corrupt},
      {"RGB with two channels", patched(good, 12, u16(2)), ErrorKind::Corrupt},
      {"7 bits per channel", patched(good, 22, u16(7)), ErrorKind::Corrupt},
      {"32-bit floating point", patched(good, 22, u16(32)), ErrorKind::Unsupported},
      {"Lab colour", patched(good, 24, u16(kLab)), ErrorKind::Unsupported},
      {"unknown colour mode", patched(good, 24, u16(42)), ErrorKind::Corrupt},
      {"version 3", patched(good, 4, u16(3)), ErrorKind::Corrupt},
      {"colour data longer than the file", patched(good, 26, u32(0x7FFFFFFF)), ErrorKind::Corrupt},
      {"resources longer than the file", patched(good, 30, u32(1000)), ErrorKind::Corrupt},
      {"layers longer than the file", patched(good, 34, u32(0xFFFFFFF0)), ErrorKind::Corrupt},
      {"large document layers longer than the file",
       patched(psbFile, 34, QByteArray("\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8)), ErrorKind::Corrupt},
      {"ZIP image data", patched(good, kDataStart, u16(2)), ErrorKind::Unsupported},
      {"unknown compression", patched(good, kDataStart, u16(9)), ErrorKind::Corrupt},
      {"row counts past the data", patched(good, kTable, u16(18)), ErrorKind::Corrupt},
      {"row count beyond any packed row", patched(good, kTable, u16(255)), ErrorKind::Corrupt},
      {"a packed row ending short", shortRow, ErrorKind::Corrupt},
      {"a run overflowing its row", runOverflow, ErrorKind::Corrupt},
      {"raw data cut short", writePsd(grey).chopped(1), ErrorKind::Corrupt},
      {"palette too short", writePsd(indexed), ErrorKind::Corrupt},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    expectDecodeError(c.bytes, QStringLiteral("x.psd"), c.kind);
  }
  // The unpatched file decodes, so each failure above comes from its own patch.
  EXPECT_TRUE(decodeBytes(good, QStringLiteral("x.psd")).ok());
}

TEST(ImagingPsdReader, EveryTruncationIsAnError) {
  // Three files that cover raw 16-bit data with a resource, PackBits CMYK with a layer section,
  // and a version 2 indexed file with a palette.
  Psd raw = makePsd(kRgb, 16, 4, 5, 3, busy16);
  raw.resources = resource(0x03ED, resolutionInfo(72 << 16, 1, 72 << 16, 1));
  Psd packed = makePsd(kCmyk, 8, 5, 9, 3, busy, 1);
  packed.layers = QByteArray(6, '\x02');
  Psd large = makePsd(kIndexed, 8, 1, 7, 2, busy, 1);
  large.version = 2;
  large.colourData = palette768();
  for (const Psd& p : {raw, packed, large}) {
    const QByteArray file = writePsd(p);
    ASSERT_TRUE(decodeBytes(file, QStringLiteral("x.psd")).ok());
    // Every proper prefix, down to the empty file, must fail as Corrupt and never as another kind.
    for (qsizetype n = 0; n < file.size(); ++n) {
      const auto image = decodeBytes(file.left(n), QStringLiteral("x.psd"));
      ASSERT_FALSE(image.ok()) << "cut at " << n;
      EXPECT_EQ(image.error().kind, ErrorKind::Corrupt) << "cut at " << n;
    }
  }
}

// ImageMagick writes layers ahead of the composite; only the composite is read.
class ImagingPsdImageMagick : public ::testing::Test {
 protected:
  // A missing ImageMagick fails the test rather than skipping it.
  void SetUp() override {
    convert_ = QStandardPaths::findExecutable(QStringLiteral("convert"));
    ASSERT_FALSE(convert_.isEmpty()) << "ImageMagick is missing: run scripts/deps.sh";
    ASSERT_TRUE(dir_.isValid());
  }

  QString run(const QByteArray& input, const QString& inputName, const QStringList& options) {
    const QString in = dir_.filePath(inputName);
    QFile file(in);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(input);
    file.close();
    // A fresh numbered output for each call keeps one case from reading another case's file.
    const QString out = dir_.filePath(QStringLiteral("out%1.psd").arg(++count_));
    QProcess convert;
    convert.start(convert_, QStringList{in} + options + QStringList{out});
    // Conversion is given up to 60 seconds; the exit code and stderr are checked either way.
    EXPECT_TRUE(convert.waitForFinished(60000));
    EXPECT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    return out;
  }

  QString convert_;
  QTemporaryDir dir_;
  int count_ = 0;
};

TEST_F(ImagingPsdImageMagick, CompositeMatchesTheSourcePixels) {
  // An odd width of 23 gives rows that do not fill whole packets, and x < 8 keeps blue at 200 so
  // runs appear too.
  constexpr int w = 23, h = 9;
  const auto colour = [](int x, int y) {
    return qRgb((x * 11) % 256, (y * 29 + x) % 256, x < 8 ? 200 : (x * y * 5) % 256);
  };
  QByteArray ppm =
      QByteArray("P6\n") + QByteArray::number(w) + ' ' + QByteArray::number(h) + "\n255\n";
  // The grey source uses the green value of each colour, which the grey case expects back.
  QByteArray pgm =
      QByteArray("P5\n") + QByteArray::number(w) + ' ' + QByteArray::number(h) + "\n255\n";
  QByteArray pam = QByteArray("P7\nWIDTH ") + QByteArray::number(w) + "\nHEIGHT " +
                   QByteArray::number(h) + "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const QRgb c = colour(x, y);
      ppm.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
      pgm.append(char(qGreen(c)));
      pam.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
      // Alpha falls by 10 per column, from 255 at x = 0 to 35 at x = 22.
      pam.append(char(255 - x * 10));
    }

  struct Case {
    const char* name;
    QByteArray input;
    QString inputName;
    QStringList options;
    std::function<QRgb(int, int)> expected;
    // Allowed difference per channel when comparing; only the CMYK case sets it, to 1.
    int tolerance = 0;  // CMYK goes through ImageMagick's own colour conversion first
  };
  const Case cases[] = {
      {"RGB, PackBits",
       ppm,
       QStringLiteral("in.ppm"),
       {QStringLiteral("-compress"), QStringLiteral("RLE")},
       colour},
      {"RGB, uncompressed",
       ppm,
       QStringLiteral("in.ppm"),
       {QStringLiteral("-compress"), QStringLiteral("None")},
       colour},
      {"grey, PackBits",
       pgm,
       QStringLiteral("in.pgm"),
       {QStringLiteral("-compress"), QStringLiteral("RLE")},
       [&](int x, int y) {
         const int g = qGreen(colour(x, y));
         return qRgb(g, g, g);
       }},
      {"RGB and alpha, PackBits",
       pam,
       QStringLiteral("in.pam"),
       {QStringLiteral("-compress"), QStringLiteral("RLE")},
       [&](int x, int y) { return (colour(x, y) & RGB_MASK) | QRgb(255 - x * 10) << 24; }},
      {"CMYK, PackBits",
       ppm,
       QStringLiteral("in.ppm"),
       {QStringLiteral("-colorspace"), QStringLiteral("CMYK"), QStringLiteral("-compress"),
        QStringLiteral("RLE")},
       colour,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = run(c.input, c.inputName, c.options);
    const auto image = readImage(path);
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    ASSERT_EQ(image->pixels.size(), QSize(w, h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_TRUE(near(image->pixels.pixel(x, y), c.expected(x, y), c.tolerance))
            << "pixel " << x << "," << y << ": " << rgbText(image->pixels.pixel(x, y)).toStdString()
            << " instead of " << rgbText(c.expected(x, y)).toStdString();
  }
}

TEST_F(ImagingPsdImageMagick, ResolutionIsReadInDotsPerInch) {
  // A 2 by 2 grey image with four pixel bytes after a header of 11 bytes.
  const QByteArray pgm("P5\n2 2\n255\n\x01\x02\x03\x04", 15);
  const QString perCm = run(pgm, QStringLiteral("in.pgm"),
                            {QStringLiteral("-units"), QStringLiteral("PixelsPerCentimeter"),
                             QStringLiteral("-density"), QStringLiteral("100")});
  const auto info = readInfo(perCm);
  ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
  // 100 pixels per centimetre times 2.54 gives 254 dots per inch.
  EXPECT_EQ(info->dpiX, 254);
  EXPECT_EQ(info->dpiY, 254);
}

}  // namespace
