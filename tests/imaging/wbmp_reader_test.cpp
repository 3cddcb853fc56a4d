// WBMP files written byte by byte here, so every pixel the reader returns is known.
#include "simple_format_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace lumora::imaging;
using namespace lumora::testing;

namespace {

// 7 bits per byte, most significant group first, the high bit set on all but the last.
QByteArray multiByte(quint32 v) {
  QByteArray out(1, char(v & 0x7F));
  while (v >>= 7)
    out.prepend(char(0x80 | (v & 0x7F)));
  return out;
}

// Rows padded to whole bytes with set bits, which the reader must ignore.
QByteArray writeWbmp(int width, int height, const std::function<bool(int, int)>& white) {
  QByteArray out("\0\0", 2);
  out += multiByte(quint32(width)) + multiByte(quint32(height));
  for (int y = 0; y < height; ++y) {
    QByteArray row((width + 7) / 8, char(0xFF));
    for (int x = 0; x < width; ++x)
      if (!white(x, y)) row[x / 8] = char(row[x / 8] & ~(0x80 >> (x % 8)));
    out += row;
  }
  return out;
}

TEST(ImagingWbmpReader, DecodesBitsExactly) {
  struct Case {
    const char* name;
    int width;
    int height;
    std::function<bool(int, int)> white;
  };
  const Case cases[] = {
      {"9 x 3, rows padded", 9, 3, [](int x, int y) { return (x + y) % 3 == 0; }},
      {"200 x 2, two-byte width", 200, 2, [](int x, int y) { return (x / 7 + y) % 2 == 1; }},
      {"1 x 1 black", 1, 1, [](int, int) { return false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray bytes = writeWbmp(c.width, c.height, c.white);
    const auto info = infoOfBytes(bytes, QStringLiteral("a.wbmp"));
    ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
    EXPECT_EQ(info->format, FileFormat::Wbmp);
    EXPECT_EQ(info->width, c.width);
    EXPECT_EQ(info->height, c.height);
    EXPECT_EQ(info->bitsPerSample, 1);
    EXPECT_EQ(info->samplesPerPixel, 1);
    const auto image = decodeBytes(bytes, QStringLiteral("a.wbmp"));
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    EXPECT_EQ(image->pixels.format(), QImage::Format_Grayscale8);
    std::vector<QRgb> want;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        want.push_back(c.white(x, y) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    EXPECT_TRUE(samePixels(image->pixels, want, c.width, c.height));
  }
}

TEST(ImagingWbmpReader, BrokenFilesGiveErrorsOfTheirKind) {
  const QByteArray ok = writeWbmp(9, 3, [](int x, int) { return x % 2; });
  QByteArray huge("\0\0", 2);
  huge += multiByte(1u << 27) + multiByte(1u << 27) + QByteArray(64, '\0');
  const BadFile cases[] = {
      {"type 1", withByte(ok, 0, 1), ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"extension headers", withByte(ok, 1, 0x80), ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"zero width", QByteArray("\0\0\0\3", 4) + QByteArray(3, '\0'), ErrorKind::Corrupt,
       ErrorKind::Corrupt},
      {"a five-byte width", QByteArray("\0\0\x81\x80\x80\x80\x01\x01", 8) + QByteArray(64, '\0'),
       ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"a row short", ok.left(ok.size() - 1), ErrorKind::Corrupt, ErrorKind::Corrupt},
      // Both too large and missing its rows: the pixel limit is checked before the data.
      {"2^27 x 2^27", huge, ErrorKind::Corrupt, ErrorKind::TooLarge},
  };
  for (const BadFile& c : cases)
    expectReadErrors(c, QStringLiteral("a.wbmp"));

  ReadOptions small;
  small.pixelLimit = 20;
  const auto limited = decodeBytes(ok, QStringLiteral("a.wbmp"), small);
  ASSERT_FALSE(limited.ok());
  EXPECT_EQ(limited.error().kind, ErrorKind::TooLarge);

  // No signature: without its extension the file is not taken for WBMP.
  EXPECT_FALSE(infoOfBytes(ok, QStringLiteral("a.bin")).ok());
  expectEveryCutFails(writeWbmp(130, 3, [](int x, int y) { return (x + y) % 2; }),
                      QStringLiteral("a.wbmp"));
}

TEST(ImagingWbmpReader, AbortStopsTheDecode) {
  expectAbortFromReport(writeWbmp(16, 400, [](int x, int) { return x % 2; }),
                        QStringLiteral("a.wbmp"), 2);
}

}  // namespace
