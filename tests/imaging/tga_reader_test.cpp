// TGA files written byte by byte here, so every pixel the reader returns is known.
#include "simple_format_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace lumora::imaging;
using namespace lumora::testing;

namespace {

// A colour in a 15/16/24/32-bit TGA value: blue first; 16 bits are A-R5-G5-B5.
QByteArray packColour(QRgb c, int bits) {
  // A 16-bit value keeps each channel's top five bits, red in bits 10-14, and sets 0x8000 when
  // alpha is non-zero; 15-bit pixels take the same path. Opaque red 0xF8 packs to 0x8000 | 31 <<
  // 10 = 0xFC00. Deeper colours are stored as blue, green, red bytes, then alpha at 32 bits.
  QByteArray out;
  if (bits <= 16) {
    le16(out,
         (qAlpha(c) ? 0x8000 : 0) | (qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | qBlue(c) >> 3);
  } else {
    out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
    if (bits == 32) out.append(char(qAlpha(c)));
  }
  return out;
}

// Describes a TGA file for writeTga. pixel is asked for picture coordinates with y = 0 as the top
// row and returns the bytes to store; fileOrder decides where they go. Types 9 and above are
// written run-length encoded.
struct Tga {
  QByteArray id;
  int type = 2;
  bool mapPresent = false;
  int mapFirst = 0;
  int mapBits = 24;
  std::vector<QRgb> map;
  int width = 1, height = 1;
  int depth = 24;
  int descriptor = 0;
  std::function<QByteArray(int x, int y)> pixel;  // the stored bytes of a pixel
  int attributeType = -1;   // >= 0: a 2.0 footer with an extension area holding it
  bool footerOnly = false;  // a 2.0 footer without an extension area
};

// Packets over the whole stream (they may run on across rows): runs of equal pixels, raw
// packets for the rest, at most 128 pixels each.
QByteArray rle(const std::vector<QByteArray>& pixels) {
  QByteArray out;
  for (size_t i = 0; i < pixels.size();) {
    size_t run = 1;
    while (i + run < pixels.size() && pixels[i + run] == pixels[i] && run < 128)
      ++run;
    if (run > 1) {
      // The high bit marks a run and the low seven bits hold its length less one, so 128 is the
      // longest packet.
      out.append(char(0x80 | (run - 1))).append(pixels[i]);
      i += run;
      continue;
    }
    size_t n = 1;
    // A raw packet stops just before two equal pixels so they can start a run; pixels A A A B C C
    // are written as 0x82 A, 0x00 B, 0x81 C.
    while (i + n < pixels.size() && n < 128 &&
           !(i + n + 1 < pixels.size() && pixels[i + n] == pixels[i + n + 1]))
      ++n;
    out.append(char(n - 1));
    for (size_t k = 0; k < n; ++k)
      out.append(pixels[i + k]);
    i += n;
  }
  return out;
}

// Pixels in file order: bottom row first unless descriptor bit 5, right to left with bit 4.
std::vector<QByteArray> fileOrder(const Tga& t) {
  std::vector<QByteArray> out;
  for (int fy = 0; fy < t.height; ++fy)
    for (int fx = 0; fx < t.width; ++fx) {
      // Bit 4 (0x10) stores each row right to left and bit 5 (0x20) stores the top row first; with
      // neither, the file starts at the bottom-left.
      const int x = (t.descriptor & 0x10) ? t.width - 1 - fx : fx;
      const int y = (t.descriptor & 0x20) ? fy : t.height - 1 - fy;
      out.push_back(t.pixel(x, y));
    }
  return out;
}

// The 18-byte header: ID length at 0, map type at 1, image type at 2, first map index at 3, map
// length at 5, map entry bits at 7, a zero x/y origin at 8, width at 12, height at 14, depth at 16
// and descriptor at 17.
QByteArray headerOf(const Tga& t) {
  QByteArray h;
  h.append(char(t.id.size())).append(t.mapPresent ? '\1' : '\0').append(char(t.type));
  le16(h, t.mapFirst);
  le16(h, int(t.map.size()));
  // The map entry size is written as zero when there is no map, whatever mapBits holds.
  h.append(char(t.mapPresent ? t.mapBits : 0));
  le16(h, 0);
  le16(h, 0);
  le16(h, t.width);
  le16(h, t.height);
  h.append(char(t.depth)).append(char(t.descriptor));
  return h;
}

QByteArray writeTga(const Tga& t) {
  QByteArray out = headerOf(t) + t.id;
  for (QRgb c : t.map)
    out += packColour(c, t.mapBits);
  const auto pixels = fileOrder(t);
  // Types 9, 10 and 11 are the run-length forms of 1, 2 and 3.
  if (t.type >= 9) {
    out += rle(pixels);
  } else {
    for (const QByteArray& p : pixels)
      out += p;
  }
  if (t.attributeType >= 0 || t.footerOnly) {
    quint32 extension = 0;
    if (t.attributeType >= 0) {
      // The extension area starts right after the pixels, and the footer points at this offset.
      extension = quint32(out.size());
      QByteArray area;
      // The area's own size field: these 2 bytes, 492 zero bytes and the attribute type as byte
      // 494 make 495.
      le16(area, 495);
      area.append(QByteArray(492, '\0'));
      area.append(char(t.attributeType));
      out += area;
    }
    // Footer: extension offset (0 means none, as with footerOnly), a zero developer offset and the
    // 18-byte signature with its terminating zero.
    le32(out, extension);
    le32(out, 0);
    out.append("TRUEVISION-XFILE.", 17).append('\0');
  }
  return out;
}

// round(v * 255 / 31) for the 5-bit channels.
int widen5(int v) {
  return int(std::lround(v * 255.0 / 31));
}

// Like the shared PixelCase, but the expected colour is a function of picture coordinates and the
// Tga is kept so each case can also be written compressed.
struct PixelCase {
  std::string name;
  Tga tga;
  std::function<QRgb(int, int)> expected;
  QImage::Format format;
  int bitsPerSample;
  int samplesPerPixel;
};

// Pictures with runs along x and a change on every row.
QRgb colourAt(int x, int y) {
  // Red and alpha step every two columns while blue alternates between 0xC0 and 0xC1, so grey
  // pictures built from red get runs of two; green changes on every row. At 6 by 3 alpha stays at
  // most 200 + 14.
  return qRgba((x / 2) * 60 + 3, y * 20 + 200, 0xC0 + x % 2, (x / 2) * 100 + y * 7);
}

std::vector<PixelCase> pixelCases() {
  std::vector<PixelCase> cases;
  const auto add = [&](std::string name, Tga t, std::function<QRgb(int, int)> expected,
                       QImage::Format format, int bits, int samples) {
    // Cases left at the default 1 by 1 become 6 by 3.
    if (!t.width || t.width == 1) t.width = 6, t.height = 3;
    cases.push_back({name, t, expected, format, bits, samples});
  };
  // Expected colours for files whose alpha is not kept: the same colour forced opaque.
  const auto opaque = [](int x, int y) { return colourAt(x, y) | 0xFF000000u; };
  {
    Tga t;
    t.depth = 24;
    t.pixel = [](int x, int y) { return packColour(colourAt(x, y), 24); };
    const char* origins[] = {"bottom-left", "bottom-right", "top-left", "top-right"};
    for (int o = 0; o < 4; ++o) {
      // o = 0 to 3 sets no bit, bit 4, bit 5 or both, covering the four origins.
      t.descriptor = o << 4;
      add(std::string("24-bit from the ") + origins[o], t, opaque, QImage::Format_RGB32, 8, 3);
    }
  }
  {
    Tga t;
    t.depth = 32;
    // The low four descriptor bits give the number of alpha bits; 8 makes the fourth byte count as
    // alpha.
    t.descriptor = 8;
    t.pixel = [](int x, int y) { return packColour(colourAt(x, y), 32); };
    add("32-bit with 8 alpha bits", t, colourAt, QImage::Format_ARGB32, 8, 4);
    t.descriptor = 0x20;
    add("32-bit without alpha bits", t, opaque, QImage::Format_RGB32, 8, 3);
    t.descriptor = 8;
    // Alpha bits are declared but every alpha byte is zero: the picture comes out opaque, yet four
    // samples per pixel are still reported.
    t.pixel = [](int x, int y) { return packColour(colourAt(x, y) & 0xFFFFFF, 32); };
    add("32-bit with alpha zero everywhere", t, opaque, QImage::Format_RGB32, 8, 4);
  }
  {
    // 5-bit channels (the stored value is the colour's top five bits) and the attribute bit.
    const auto five = [](int x, int y) {
      // Alpha is 255 or 0 in a checkerboard, so the attribute bit packColour sets alternates too.
      return qRgba(x * 40, y * 90, 255 - x * 30, (x + y) % 2 ? 255 : 0);
    };
    const auto widened = [five](int x, int y) {
      const QRgb c = five(x, y);
      return qRgba(widen5(qRed(c) >> 3), widen5(qGreen(c) >> 3), widen5(qBlue(c) >> 3), qAlpha(c));
    };
    Tga t;
    t.depth = 16;
    // One alpha bit declared, so the attribute bit becomes alpha 255 or 0.
    t.descriptor = 1;
    t.pixel = [five](int x, int y) { return packColour(five(x, y), 16); };
    add("16-bit with an alpha bit", t, widened, QImage::Format_ARGB32, 5, 4);
    const auto opaqueWidened = [widened](int x, int y) { return widened(x, y) | 0xFF000000u; };
    t.descriptor = 0;
    add("16-bit without alpha bits", t, opaqueWidened, QImage::Format_RGB32, 5, 3);
    t.depth = 15;
    t.descriptor = 1;  // no room for alpha in 15 bits
    add("15-bit", t, opaqueWidened, QImage::Format_RGB32, 5, 3);
  }
  {
    Tga t;
    t.type = 3;
    t.depth = 8;
    t.pixel = [](int x, int y) { return QByteArray(1, char(qRed(colourAt(x, y)))); };
    add(
        "grey 8-bit", t,
        [](int x, int y) {
          const int v = qRed(colourAt(x, y));
          return qRgb(v, v, v);
        },
        QImage::Format_Grayscale8, 8, 1);
    t.depth = 16;
    // Grey with alpha stores two bytes per pixel, grey then alpha, with 8 alpha bits declared.
    t.descriptor = 8;
    t.pixel = [](int x, int y) {
      return QByteArray(1, char(qRed(colourAt(x, y)))) + char(qAlpha(colourAt(x, y)));
    };
    add(
        "grey with alpha", t,
        [](int x, int y) {
          const int v = qRed(colourAt(x, y));
          return qRgba(v, v, v, qAlpha(colourAt(x, y)));
        },
        QImage::Format_ARGB32, 8, 2);
  }
  {
    // Indices start at the map's first entry, 5; 4 and 11 fall outside it and come out black.
    Tga t;
    t.type = 1;
    t.mapPresent = true;
    t.mapFirst = 5;
    for (int i = 0; i < 6; ++i)
      t.map.push_back(qRgba(i * 40 + 8, 250 - i * 40, i * 16 + 100, i * 50));
    // x / 2 + 3y covers 0 to 8 over the 6 by 3 picture, so taken mod 8 every index from 4 to 11
    // appears.
    const auto index = [](int x, int y) { return 4 + (x / 2 + y * 3) % 8; };
    const std::vector<QRgb> map = t.map;
    const auto mapped = [map, index](int x, int y, bool alpha) {
      const int i = index(x, y) - 5;
      if (i < 0 || i >= 6) return qRgb(0, 0, 0);
      return alpha ? map[size_t(i)] : map[size_t(i)] | 0xFF000000u;
    };
    t.depth = 8;
    t.pixel = [index](int x, int y) { return QByteArray(1, char(index(x, y))); };
    // 24-bit entries carry no alpha and 32-bit entries are used without alpha bits declared, so
    // both give opaque colours.
    for (int bits : {24, 32}) {
      t.mapBits = bits;
      add(
          "colour-mapped, " + std::to_string(bits) + "-bit entries from index 5", t,
          [mapped](int x, int y) { return mapped(x, y, false); }, QImage::Format_RGB32, 8, 1);
    }
    // With 8 alpha bits declared the 32-bit entries keep their alpha, while samplesPerPixel stays
    // 1 for an index.
    t.descriptor = 8;
    add(
        "colour-mapped, 32-bit entries with alpha", t,
        [mapped](int x, int y) { return mapped(x, y, true); }, QImage::Format_ARGB32, 8, 1);
    t.descriptor = 0;
    t.mapBits = 16;
    t.map = {qRgb(0xF8, 0, 0),       qRgb(0, 0xF8, 0), qRgb(0, 0, 0xF8),
             qRgb(0x80, 0x40, 0x08), qRgb(8, 8, 8),    qRgb(0xF8, 0xF8, 0xF8)};
    // 16-bit entries keep five bits per channel, widened as widen5 does: 0xF8 gives 255, 0x80
    // gives 132, 0x40 gives 66 and 0x08 gives 8.
    const std::vector<QRgb> map16 = {qRgb(255, 0, 0),  qRgb(0, 255, 0), qRgb(0, 0, 255),
                                     qRgb(132, 66, 8), qRgb(8, 8, 8),   qRgb(255, 255, 255)};
    add(
        "colour-mapped, 16-bit entries", t,
        [map16, index](int x, int y) {
          const int i = index(x, y) - 5;
          return i < 0 || i >= 6 ? qRgb(0, 0, 0) : map16[size_t(i)];
        },
        QImage::Format_RGB32, 8, 1);
  }
  {
    Tga t;
    t.type = 1;
    t.mapPresent = true;
    // A first index of 300 needs 16-bit indices; stored values 300 to 302 pick map entries 0 to 2.
    t.mapFirst = 300;
    t.map = {qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9)};
    t.depth = 16;
    t.pixel = [](int x, int y) {
      QByteArray b;
      le16(b, 300 + (x + y) % 3);
      return b;
    };
    const std::vector<QRgb> map = t.map;
    add(
        "colour-mapped, 16-bit indices", t,
        [map](int x, int y) { return map[size_t((x + y) % 3)]; }, QImage::Format_RGB32, 16, 1);
  }
  {
    // A true-colour image may carry an ID and a colour map; both are skipped.
    Tga t;
    t.id = "made by hand";
    t.mapPresent = true;
    t.map = {qRgb(9, 9, 9), qRgb(8, 8, 8)};
    t.pixel = [](int x, int y) { return packColour(colourAt(x, y), 24); };
    add("24-bit after an ID and an unused map", t, opaque, QImage::Format_RGB32, 8, 3);
  }
  return cases;
}

// The header read and the full decode of the same bytes, kept together for expectPicture.
struct ReadBack {
  Result<ReaderParams> info;
  Result<Image> image;
};

ReadBack readBack(const QByteArray& bytes, const QString& name = QStringLiteral("a.tga")) {
  return {infoOfBytes(bytes, name), decodeBytes(bytes, name)};
}

void expectPicture(const ReadBack& r, const std::function<QRgb(int, int)>& expected, int width,
                   int height, QImage::Format format) {
  ASSERT_TRUE(r.info.ok()) << r.info.error().message.toStdString();
  ASSERT_TRUE(r.image.ok()) << r.image.error().message.toStdString();
  EXPECT_EQ(r.image->pixels.format(), format);
  std::vector<QRgb> want;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      want.push_back(expected(x, y));
  EXPECT_TRUE(samePixels(r.image->pixels, want, width, height));
}

TEST(ImagingTgaReader, DecodesEveryTypeDepthAndOriginExactly) {
  for (const PixelCase& c : pixelCases())
    for (bool compressed : {false, true}) {
      SCOPED_TRACE(c.name + (compressed ? ", RLE" : ", raw"));
      Tga t = c.tga;
      // The same case is written again with the run-length type, 8 above the raw one.
      if (compressed) t.type += 8;
      const ReadBack r = readBack(writeTga(t));
      expectPicture(r, c.expected, t.width, t.height, c.format);
      // A failed ASSERT in expectPicture only returns from that helper, so the info is checked
      // again before it is used.
      if (!r.info.ok()) continue;
      EXPECT_EQ(r.info->format, FileFormat::Tga);
      EXPECT_EQ(r.info->width, t.width);
      EXPECT_EQ(r.info->height, t.height);
      EXPECT_EQ(r.info->bitsPerSample, c.bitsPerSample);
      EXPECT_EQ(r.info->samplesPerPixel, c.samplesPerPixel);
    }
}

// The 2.0 extension area has the last word on alpha: types 0-2 mean there is none to keep.
TEST(ImagingTgaReader, ExtensionAreaDecidesAboutAlpha) {
  struct Case {
    const char* name;
    int descriptor;
    int attributeType;
    bool footerOnly;
    std::function<QRgb(int, int)> stored;
    std::function<QRgb(int, int)> expected;
    QImage::Format format;
    int samplesPerPixel;
  };
  const auto opaque = [](int x, int y) { return colourAt(x, y) | 0xFF000000u; };
  // Pre-multiplied: colour channels at most alpha, un-premultiplied with rounding.
  const auto premultiplied = [](int x, int) {
    // x = 0 to 5 gives alpha 0, 51, ... 255, and each colour channel is at most alpha, as
    // pre-multiplied data requires.
    const int a = x * 51;  // 0, 51, ... 255
    return qRgba(a / 2, a / 4, a, a);
  };
  const auto unpremultiplied = [](int x, int) {
    const int a = x * 51;
    // Alpha zero has no colour to recover, so it is expected as transparent black.
    if (a == 0) return qRgba(0, 0, 0, 0);
    // For x = 1, a = 51: red 25 becomes round(25 × 255 / 51) = 125 and green 12 becomes 60; blue
    // equals alpha, so it always becomes 255.
    const auto un = [a](int c) { return int(std::lround(c * 255.0 / a)); };
    return qRgba(un(a / 2), un(a / 4), 255, a);
  };
  // Type 3 keeps alpha even with descriptor 0, and without an extension area the descriptor's 8
  // alpha bits alone decide.
  const Case cases[] = {
      {"type 0, no alpha", 8, 0, false, colourAt, opaque, QImage::Format_RGB32, 3},
      {"type 1, undefined", 8, 1, false, colourAt, opaque, QImage::Format_RGB32, 3},
      {"type 2, undefined but kept", 8, 2, false, colourAt, opaque, QImage::Format_RGB32, 3},
      {"type 3, alpha", 8, 3, false, colourAt, colourAt, QImage::Format_ARGB32, 4},
      {"type 3 without alpha bits", 0, 3, false, colourAt, colourAt, QImage::Format_ARGB32, 4},
      {"type 4, pre-multiplied", 8, 4, false, premultiplied, unpremultiplied, QImage::Format_ARGB32,
       4},
      {"footer without extension area", 8, -1, true, colourAt, colourAt, QImage::Format_ARGB32, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tga t;
    t.width = 6;
    t.height = 2;
    t.depth = 32;
    t.descriptor = c.descriptor;
    t.attributeType = c.attributeType;
    t.footerOnly = c.footerOnly;
    const auto stored = c.stored;
    t.pixel = [stored](int x, int y) { return packColour(stored(x, y), 32); };
    const ReadBack r = readBack(writeTga(t));
    expectPicture(r, c.expected, 6, 2, c.format);
    if (r.info.ok()) {
      EXPECT_EQ(r.info->samplesPerPixel, c.samplesPerPixel);
    }
  }
}

// A packet running past the last pixel is cut there; pixels it names beyond the image need not
// be in the file.
TEST(ImagingTgaReader, PacketsPastTheImageEndAreCut) {
  // Stored bytes are blue, green, red, so "blue" is qRgb(0, 0, 255) and "red" qRgb(255, 0, 0).
  const QByteArray blue("\xFF\x00\x00", 3), red("\x00\x00\xFF", 3);
  Tga t;
  t.type = 10;
  t.width = 2;
  t.height = 2;
  // Type 10, 2 by 2, 24-bit, with no ID or map; rows are stored bottom row first, so the first two
  // pixels decoded form the bottom row.
  const QByteArray head = headerOf(t);
  struct Case {
    const char* name;
    QByteArray data;
    std::vector<QRgb> expected;  // top row first
  };
  // The run of 128 fills all four pixels with blue and the red packet after it is never needed;
  // the raw packet names 128 pixels but supplies 4; the run of 3 fills the bottom row and the
  // first top pixel.
  const Case cases[] = {
      {"run of 128",
       QByteArray("\xFF", 1) + blue + QByteArray("\x00", 1) + red,
       {qRgb(0, 0, 255), qRgb(0, 0, 255), qRgb(0, 0, 255), qRgb(0, 0, 255)}},
      {"raw packet of 128 holding 4",
       QByteArray("\x7F", 1) + blue + red + red + blue,
       {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 255), qRgb(255, 0, 0)}},
      {"run across rows",
       QByteArray("\x82", 1) + red + QByteArray("\x00", 1) + blue,
       {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(255, 0, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto image = decodeBytes(head + c.data, QStringLiteral("a.tga"));
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    EXPECT_TRUE(samePixels(image->pixels, c.expected, 2, 2));
  }
}

TEST(ImagingTgaReader, FoundByEveryExtensionOnly) {
  Tga t;
  t.width = 2;
  t.height = 2;
  t.pixel = [](int x, int y) { return packColour(colourAt(x, y), 24); };
  const QByteArray bytes = writeTga(t);
  // The same bytes are recognised under each of these extensions, whatever their case, and not
  // under .dat.
  for (const char* name : {"a.tga", "b.TPIC", "c.vda", "d.icb", "e.vst"}) {
    SCOPED_TRACE(name);
    const auto info = infoOfBytes(bytes, QString::fromLatin1(name));
    ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
    EXPECT_EQ(info->format, FileFormat::Tga);
  }
  EXPECT_FALSE(infoOfBytes(bytes, QStringLiteral("a.dat")).ok());
}

TEST(ImagingTgaReader, ReadsFilesWrittenByPil) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The script writes raw RGB, run-length RGBA, run-length palette and raw grey-with-alpha files,
  // 9 by 5, from the formulas the expectations below repeat.
  const QString script = QStringLiteral(R"(
import sys
from PIL import Image
w, h = 9, 5
rgb = [((x // 2) * 28, y * 60, (x * y * 9) % 256) for y in range(h) for x in range(w)]
im = Image.new('RGB', (w, h)); im.putdata(rgb); im.save(sys.argv[1] + '/rgb.tga')
im = Image.new('RGBA', (w, h))
im.putdata([((x // 2) * 28, y * 60, (x * y * 9) % 256, (x * 30 + y) % 256)
            for y in range(h) for x in range(w)])
im.save(sys.argv[1] + '/rgba.tga', compression='tga_rle')
im = Image.new('P', (w, h))
im.putpalette([v for i in range(256) for v in (i, 255 - i, (i * 3) % 256)])
im.putdata([(x // 3 * 30 + y) % 256 for y in range(h) for x in range(w)])
im.save(sys.argv[1] + '/p.tga', compression='tga_rle')
im = Image.new('LA', (w, h))
im.putdata([((x * 31 + y * 7) % 256, 255 - x) for y in range(h) for x in range(w)])
im.save(sys.argv[1] + '/la.tga')
)");
  const auto ran = runPil(script, dir.path());
  // Missing python3 or PIL skips the test; a script that ran and failed is a failure.
  if (!ran) GTEST_SKIP() << "python3 with PIL is not available";
  ASSERT_TRUE(*ran);
  const auto rgb = [](int x, int y) { return qRgb((x / 2) * 28, y * 60, (x * y * 9) % 256); };
  struct Expect {
    const char* file;
    std::function<QRgb(int, int)> colour;
    QImage::Format format;
  };
  const Expect expects[] = {
      {"rgb.tga", rgb, QImage::Format_RGB32},
      {"rgba.tga",
       [rgb](int x, int y) { return (rgb(x, y) & 0xFFFFFF) | quint32((x * 30 + y) % 256) << 24; },
       QImage::Format_ARGB32},
      {"p.tga",
       [](int x, int y) {
         const int i = (x / 3 * 30 + y) % 256;
         return qRgb(i, 255 - i, (i * 3) % 256);
       },
       QImage::Format_RGB32},
      {"la.tga",
       [](int x, int y) {
         const int v = (x * 31 + y * 7) % 256;
         return qRgba(v, v, v, 255 - x);
       },
       QImage::Format_ARGB32},
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.file);
    const QByteArray bytes = readFileBytes(dir.filePath(QString::fromLatin1(e.file)));
    expectPicture(readBack(bytes), e.colour, 9, 5, e.format);
  }
}

TEST(ImagingTgaReader, BrokenHeadersGiveErrorsOfTheirKind) {
  Tga t;
  t.width = 4;
  t.height = 3;
  t.pixel = [](int x, int y) { return packColour(colourAt(x, y), 24); };
  const QByteArray ok = writeTga(t);
  Tga mapped = t;
  mapped.type = 1;
  mapped.depth = 8;
  mapped.mapPresent = true;
  mapped.map = {qRgb(1, 1, 1), qRgb(2, 2, 2)};
  mapped.pixel = [](int x, int) { return QByteArray(1, char(x % 2)); };
  const QByteArray okMapped = writeTga(mapped);
  // Bytes 12 to 15 set width and height to 65535: the header still reads, but a full decode is
  // refused as too large.
  QByteArray huge = ok;
  huge[12] = huge[13] = huge[14] = huge[15] = char(0xFF);
  // Each case patches one header byte at the offsets listed at headerOf; okMapped has a two-entry
  // 24-bit map, so "empty map" zeroes its length and keeping 20 bytes leaves 2 of its 6 map bytes.
  const BadFile cases[] = {
      {"type 0, no image", withByte(ok, 2, 0), ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"type 5", withByte(ok, 2, 5), ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"Huffman type 32", withByte(ok, 2, 32), ErrorKind::Unsupported, ErrorKind::Unsupported},
      {"colour map type 2", withByte(ok, 1, 2), ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"colour-mapped without a map", withByte(okMapped, 1, 0), ErrorKind::Corrupt,
       ErrorKind::Corrupt},
      {"grey with a map", withByte(okMapped, 2, 3), ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"17-bit map entries", withByte(okMapped, 7, 17), ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"empty map", withByte(okMapped, 5, 0), ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"8-bit true colour", withByte(ok, 16, 8), ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"24-bit indices", withByte(okMapped, 16, 24), ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"24-bit grey", withByte(ok, 2, 3), ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"zero width", withByte(ok, 12, 0), ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"interleaved rows", withByte(ok, 17, 0x40), ErrorKind::Unsupported, ErrorKind::Unsupported},
      {"65535 x 65535", huge, std::nullopt, ErrorKind::TooLarge},
      {"colour map past the end", okMapped.left(20), std::nullopt, ErrorKind::Corrupt},
  };
  for (const BadFile& c : cases)
    expectReadErrors(c, QStringLiteral("a.tga"));
}

// Raw true colour, run-length indices after an ID and a map, and run-length 32-bit with alpha
// stored top row first; no cut length is exempt.
TEST(ImagingTgaReader, EveryTruncationIsAnError) {
  Tga raw;
  raw.width = 5;
  raw.height = 3;
  raw.pixel = [](int x, int y) { return packColour(colourAt(x, y), 24); };
  Tga mapped;
  mapped.id = "id";
  mapped.type = 9;
  mapped.mapPresent = true;
  mapped.map = {qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9)};
  mapped.depth = 8;
  mapped.width = 7;
  mapped.height = 3;
  mapped.pixel = [](int x, int y) { return QByteArray(1, char((x / 3 + y) % 3)); };
  Tga alpha = raw;
  alpha.type = 10;
  alpha.depth = 32;
  // 0x28: 8 alpha bits and the top row first.
  alpha.descriptor = 0x28;
  alpha.pixel = [](int x, int y) { return packColour(colourAt(x, y), 32); };
  for (const Tga& t : {raw, mapped, alpha})
    expectEveryCutFails(writeTga(t), QStringLiteral("a.tga"));
}

TEST(ImagingTgaReader, AbortStopsTheDecode) {
  Tga t;
  t.type = 10;
  t.width = 8;
  t.height = 400;
  t.pixel = [](int x, int y) { return packColour(colourAt(x, y), 24); };
  // The flag is set at the second progress report, so the decode must stop after it has already
  // started reporting.
  expectAbortFromReport(writeTga(t), QStringLiteral("a.tga"), 2);
}

}  // namespace
