// SVG, XPM and XBM written as text here, read through Qt's image handlers.
#include "read_helpers.h"
#include "simple_format_helpers.h"

#include <gtest/gtest.h>

using namespace lumora::imaging;
using namespace lumora::testing;

namespace {

// Blue top band, a half-transparent red square below it, clear elsewhere.
const QByteArray kSvg = R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30">
  <rect x="0" y="0" width="40" height="20" fill="#3366cc"/>
  <rect x="10" y="20" width="10" height="10" fill="#ff0000" fill-opacity="0.5"/>
</svg>
)";

// A 4 by 3 picture with one character per pixel; colour b is None, so its two pixels decode as
// fully transparent and the whole image needs alpha.
const QByteArray kXpm = R"(/* XPM */
static char *picture[] = {
"4 3 3 1",
"a c #ff0000",
"b c None",
"c c #0000ff",
"abca",
"cbac",
"aaaa"};
)";

// The XBM picture is 10 pixels wide, so each row needs two bytes and the last column lands in the
// second byte, just past the first eight bits.
constexpr int kXbmW = 10, kXbmH = 3;
// A pixel is set when 3x + y is a multiple of 4 or it is in the last column; row 0 therefore sets
// x = 0, 4, 8 and 9.
bool xbmBit(int x, int y) {
  return (x * 3 + y) % 4 == 0 || x == kXbmW - 1;
}

// Rows padded to whole bytes, least significant bit first, 1 = black.
QByteArray xbmFile() {
  // The #define sizes are literals and must stay equal to kXbmW and kXbmH, from which the bits
  // below and the expected pixels are built.
  QByteArray text =
      "#define pic_width 10\n#define pic_height 3\nstatic unsigned char pic_bits[] = {\n";
  for (int y = 0; y < kXbmH; ++y)
    for (int byte = 0; byte < (kXbmW + 7) / 8; ++byte) {
      int v = 0;
      // Stopping at the picture width leaves the padding bits of the last byte zero. Row 0 gives
      // 0x11 for its first byte (x = 0 and 4) and 0x03 for its second (x = 8 and 9).
      for (int bit = 0; bit < 8 && byte * 8 + bit < kXbmW; ++bit)
        if (xbmBit(byte * 8 + bit, y)) v |= 1 << bit;
      text += QByteArray(" 0x") + QByteArray::number(v, 16).rightJustified(2, '0') + ',';
    }
  // Drops the comma after the sixth and last value before the list is closed.
  text.chop(1);
  return text + " };\n";
}

// The header is read under a name with no extension, so SVG has to be found from the content
// alone.
TEST(ImagingQtPluginFormats, SvgRendersAtItsNaturalSize) {
  const auto info = infoOfBytes(kSvg, QStringLiteral("drawing"));
  ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
  EXPECT_EQ(info->format, FileFormat::Svg);
  EXPECT_EQ(QSize(info->width, info->height), QSize(40, 30));

  const auto image = decodeBytes(kSvg, QStringLiteral("drawing.svg"));
  ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
  ASSERT_EQ(image->pixels.size(), QSize(40, 30));
  EXPECT_EQ(image->pixels.format(), QImage::Format_ARGB32);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const QRgb got = image->pixels.pixel(x, y);
      // Only the half-transparent square gets a tolerance of 1, since an opacity of 0.5 may round
      // to alpha 127 or 128; the blue band must be exact and the rest fully transparent.
      const bool half = y >= 20 && x >= 10 && x < 20;
      const QRgb want = y < 20 ? qRgb(0x33, 0x66, 0xcc) : half ? qRgba(255, 0, 0, 128) : 0;
      ASSERT_TRUE(near(got, want, half ? 1 : 0))
          << "at " << x << "," << y << ": " << rgbText(got).toStdString();
    }
}

TEST(ImagingQtPluginFormats, SvgSizeFromAttributesOrViewBox) {
  struct Case {
    const char* name;
    QByteArray svg;
    QSize size;
  };
  const Case cases[] = {
      {"view box only",
       R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 50 20"><rect width="5" height="5"/></svg>)",
       QSize(50, 20)},
      {"sizes win over the view box",
       R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="34" viewBox="0 0 50 20"/>)",
       QSize(12, 34)},
      // Rendering text needs the font database; it must neither fail nor end the program.
      {"text",
       R"(<svg xmlns="http://www.w3.org/2000/svg" width="60" height="20"><text x="2" y="15" font-family="Liberation Sans" font-size="12">Lumora</text></svg>)",
       QSize(60, 20)},
      {"larger than Qt's own allocation limit",
       R"(<svg xmlns="http://www.w3.org/2000/svg" width="6000" height="6000"><rect width="10" height="10"/></svg>)",
       QSize(6000, 6000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto image = decodeBytes(c.svg, QStringLiteral("x.svg"));
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    EXPECT_EQ(image->pixels.size(), c.size);
  }
}

// XPM must come out exactly: row 0 "abca" gives red, transparent, blue, red, and samplesPerPixel
// counts the alpha channel.
TEST(ImagingQtPluginFormats, XpmAndXbmDecodeExactly) {
  const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), clear = qRgba(0, 0, 0, 0);
  auto image = decodeBytes(kXpm, QStringLiteral("p.xpm"));
  ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
  EXPECT_EQ(image->params.format, FileFormat::Xpm);
  EXPECT_EQ(image->pixels.format(), QImage::Format_ARGB32);
  EXPECT_EQ(image->params.samplesPerPixel, 4);
  EXPECT_TRUE(samePixels(
      image->pixels, {red, clear, blue, red, blue, clear, red, blue, red, red, red, red}, 4, 3));

  // With None replaced by green every colour is opaque, so the decode gives RGB32; the name has no
  // extension, so content decides.
  QByteArray opaque = kXpm;
  opaque.replace("b c None", "b c #00ff00");
  image = decodeBytes(opaque, QStringLiteral("p"));
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(image->pixels.format(), QImage::Format_RGB32);
  EXPECT_EQ(image->pixels.pixel(1, 0), qRgb(0, 255, 0));

  image = decodeBytes(xbmFile(), QStringLiteral("b.xbm"));
  ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
  EXPECT_EQ(image->params.format, FileFormat::Xbm);
  EXPECT_EQ(image->params.bitsPerSample, 1);
  EXPECT_EQ(image->pixels.format(), QImage::Format_RGB32);
  // The expectation comes from xbmBit itself: a set bit is black, a clear bit white.
  std::vector<QRgb> expected;
  for (int y = 0; y < kXbmH; ++y)
    for (int x = 0; x < kXbmW; ++x)
      expected.push_back(xbmBit(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  EXPECT_TRUE(samePixels(image->pixels, expected, kXbmW, kXbmH));

  const auto info = infoOfBytes(xbmFile(), QStringLiteral("b"));
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(QSize(info->width, info->height), QSize(kXbmW, kXbmH));
}

TEST(ImagingQtPluginFormats, ProbesTellTheTextFormatsApart) {
  struct Case {
    const char* name;
    QByteArray head;
    QString fileName;
    FileFormat format;  // Unknown: not recognised
  };
  const Case cases[] = {
      {"SVG with a declaration", "<?xml version=\"1.0\"?>\n<svg xmlns=\"x\">", QString(),
       FileFormat::Svg},
      {"bare SVG after a byte order mark", "\xEF\xBB\xBF  <svg width=\"4\">", QString(),
       FileFormat::Svg},
      {"other XML", "<?xml version=\"1.0\"?>\n<html><body></body></html>", QString(),
       FileFormat::Unknown},
      {"SVG whose root comes late, by name",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<!-- made by hand -->",
       QStringLiteral("a.svg"), FileFormat::Svg},
      {"the same without the name",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<!-- made by hand -->",
       QString(), FileFormat::Unknown},
      {"XPM", "/* XPM */\nstatic char *x[] = {", QString(), FileFormat::Xpm},
      {"XBM", "#define pic_width 10\n", QString(), FileFormat::Xbm},
      {"a C header", "#define FOO 1\n", QString(), FileFormat::Unknown},
      {"a C header named .xbm", "#define FOO 1\n", QStringLiteral("a.xbm"), FileFormat::Xbm},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QBuffer buffer;
    buffer.setData(c.head);
    buffer.open(QIODevice::ReadOnly);
    // detectFormat sees only these few bytes; a null entry counts as Unknown. A late SVG root or a
    // C header is recognised only when the name carries the extension.
    const FormatEntry* entry = detectFormat(buffer, c.fileName);
    EXPECT_EQ(entry ? entry->format : FileFormat::Unknown, c.format);
  }
}

TEST(ImagingQtPluginFormats, BrokenFilesFail) {
  // Cuts from the end of "</svg>" onward (6 being its length) only lose the trailing newline and
  // are still whole documents, so those lengths are skipped.
  expectEveryCutFails(kSvg, QStringLiteral("x.svg"),
                      [](qsizetype n) { return n >= kSvg.indexOf("</svg>") + 6; });
  // XPM lengths that keep the last quote are skipped, as only the closing "};" is missing; XBM
  // cuts that keep the closing brace are skipped likewise.
  expectEveryCutFails(kXpm, QStringLiteral("x.xpm"),
                      [](qsizetype n) { return n > kXpm.lastIndexOf('"'); });
  const QByteArray xbm = xbmFile();
  expectEveryCutFails(xbm, QStringLiteral("x.xbm"),
                      [&](qsizetype n) { return n > xbm.indexOf('}'); });

  struct Case {
    const char* name;
    QByteArray bytes;
    QString fileName;
  };
  QByteArray xbmMissingRow = xbm;
  // Replaces everything from the last comma up to the brace with a space, so the list ends after
  // the fifth of the six values the 10 by 3 header needs.
  xbmMissingRow.replace(xbm.lastIndexOf(','), xbm.indexOf('}') - xbm.lastIndexOf(','), " ");
  const Case cases[] = {
      {"XML named .svg that is not SVG", "<?xml version=\"1.0\"?><html/>", QStringLiteral("a.svg")},
      {"XBM with a value missing", xbmMissingRow, QStringLiteral("a.xbm")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto image = decodeBytes(c.bytes, c.fileName);
    ASSERT_FALSE(image.ok());
    EXPECT_EQ(image.error().kind, ErrorKind::Corrupt) << image.error().message.toStdString();
  }

  ReadOptions limited;
  // One pixel below the SVG's 40 x 30 = 1200 pixels, so the decode must refuse it as too large
  // rather than render it.
  limited.pixelLimit = 40 * 30 - 1;
  const auto refused = decodeBytes(kSvg, QStringLiteral("x.svg"), limited);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, ErrorKind::TooLarge);
}

}  // namespace
