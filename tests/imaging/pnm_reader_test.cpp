// PNM and PAM files written out here as text and bytes, so every pixel is known.
#include "simple_format_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace lumora::imaging;
using namespace lumora::testing;

namespace {

// round(v * 255 / maxval): how samples reach 8 bits.
int scaled(int v, int maxval) {
  // Example: 500 with maxval 1000 is 127.5, which lround takes to 128.
  return int(std::lround(v * 255.0 / maxval));
}

QRgb grey(int v) {
  return qRgb(v, v, v);
}

QByteArray bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values)
    out.append(char(v));
  return out;
}

// Puts the high byte first: 4095 becomes 0x0F then 0xFF.
QByteArray be16(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values)
    out.append(char(v >> 8)).append(char(v & 0xFF));
  return out;
}

std::vector<PixelCase> pixelCases() {
  const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
  std::vector<PixelCase> cases;
  // In P1, 0 is white and 1 is black. "0011" is read as four pixels, digit by digit, and a comment
  // may end a row. The fields after the pixels are the decoded format, the bits per sample and the
  // samples per pixel.
  cases.push_back({"P1 with comments and digits run together",
                   "P1\n# a comment\n5 2 # another\n0 1 0 1 1\n0011#mid-row\n0\n",
                   5,
                   2,
                   {white, black, white, black, black, white, white, black, black, white},
                   QImage::Format_Grayscale8,
                   1,
                   1});
  // 10 pixels need two bytes a row; the six bits past the width are set and ignored.
  cases.push_back({"P4",
                   "P4 10 2\n" + bytes({0xA5, 0x7F, 0x00, 0xBF}),
                   10,
                   2,
                   {black, white, black, white, white, black, white, black, white, black,
                    white, white, white, white, white, white, white, white, black, white},
                   QImage::Format_Grayscale8,
                   1,
                   1});
  // maxval 1000 is reported as 10 bits, the fewest that hold it, since 1000 < 1024. "3# tight"
  // checks that a comment can follow a number with no space.
  cases.push_back({"P2, maxval 1000, comments everywhere",
                   "P2 # after the magic\n3# tight\n2\n#a line\n1000 # after maxval\n"
                   "0 500 1000\n1 999 #mid-row\n 2",
                   3,
                   2,
                   {grey(0), grey(scaled(500, 1000)), grey(255), grey(scaled(1, 1000)),
                    grey(scaled(999, 1000)), grey(scaled(2, 1000))},
                   QImage::Format_Grayscale8,
                   10,
                   1});
  cases.push_back({"P5, maxval 255",
                   "P5\n3 1\n255\n" + bytes({0x00, 0x80, 0xFF}),
                   3,
                   1,
                   {grey(0), grey(128), grey(255)},
                   QImage::Format_Grayscale8,
                   8,
                   1});
  // 1 * 255 / 3 = 85 and 2 * 255 / 3 = 170.
  cases.push_back({"P5, maxval 3",
                   "P5 4 1 3\n" + bytes({0, 1, 2, 3}),
                   4,
                   1,
                   {grey(0), grey(85), grey(170), grey(255)},
                   QImage::Format_Grayscale8,
                   2,
                   1});
  // Values either side of every rounding step that matters, big-endian.
  cases.push_back({"P5, maxval 65535",
                   "P5 3 2 65535\n" + be16({0, 128, 129, 32767, 32768, 65535}),
                   3,
                   2,
                   {grey(0), grey(0), grey(1), grey(127), grey(128), grey(255)},
                   QImage::Format_Grayscale8,
                   16,
                   1});
  // The '#' ends the maxval, and the line end that closes the comment serves as the single
  // whitespace before the binary samples.
  cases.push_back({"P5, comment right after maxval",
                   "P5 2 1 255#comment\n" + bytes({0x10, 0x20}),
                   2,
                   1,
                   {grey(0x10), grey(0x20)},
                   QImage::Format_Grayscale8,
                   8,
                   1});
  cases.push_back({"P3",
                   "P3\n2 2\n255\n255 0 0  0 255 0\n0 0 255  12 34 56\n",
                   2,
                   2,
                   {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(12, 34, 56)},
                   QImage::Format_RGB32,
                   8,
                   3});
  // A lone CR must count as whitespace between header fields.
  cases.push_back({"P6, CR line ends",
                   "P6\r2 1\r255\r" + bytes({1, 2, 3, 0xFD, 0xFE, 0xFF}),
                   2,
                   1,
                   {qRgb(1, 2, 3), qRgb(253, 254, 255)},
                   QImage::Format_RGB32,
                   8,
                   3});
  // 4095 = 2^12 - 1, so 12 bits. 2048 * 255 / 4095 is about 127.53, giving 128, and 4094 gives
  // about 254.94, giving 255.
  cases.push_back({"P6, maxval 4095",
                   "P6 2 1 4095\n" + be16({4095, 0, 2048, 1, 2, 4094}),
                   2,
                   1,
                   {qRgb(255, 0, scaled(2048, 4095)), qRgb(0, 0, scaled(4094, 4095))},
                   QImage::Format_RGB32,
                   12,
                   3});
  // In PAM a sample of 1 is white, the reverse of P1.
  cases.push_back({"P7 black and white (1 is white)",
                   "P7\nWIDTH 3\nHEIGHT 1\nDEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\nENDHDR\n" +
                       bytes({1, 0, 1}),
                   3,
                   1,
                   {white, black, white},
                   QImage::Format_Grayscale8,
                   1,
                   1});
  // A grey sample with alpha decodes to ARGB32 with the alpha kept: 0x80 stays 0x80.
  cases.push_back({"P7 grey with alpha",
                   "P7\n# comment\nWIDTH 2\nHEIGHT 1\nDEPTH 2\nMAXVAL 255\n"
                   "TUPLTYPE GRAYSCALE_ALPHA\nENDHDR\n" +
                       bytes({0x40, 0x80, 0xC0, 0x00}),
                   2,
                   1,
                   {qRgba(0x40, 0x40, 0x40, 0x80), qRgba(0xC0, 0xC0, 0xC0, 0)},
                   QImage::Format_ARGB32,
                   8,
                   2});
  cases.push_back({"P7 RGB",
                   "P7\nWIDTH 1\nHEIGHT 2\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n" +
                       bytes({1, 2, 3, 4, 5, 6}),
                   1,
                   2,
                   {qRgb(1, 2, 3), qRgb(4, 5, 6)},
                   QImage::Format_RGB32,
                   8,
                   3});
  // 32768 rounds to 128, 128 to 0, 129 to 1 and 32767 to 127, on the same steps as the P5 case.
  cases.push_back({"P7 RGBA, maxval 65535",
                   "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 65535\nTUPLTYPE RGB_ALPHA\nENDHDR\n" +
                       be16({65535, 0, 32768, 65535, 128, 129, 32767, 0}),
                   2,
                   1,
                   {qRgba(255, 0, 128, 255), qRgba(0, 1, 127, 0)},
                   QImage::Format_ARGB32,
                   16,
                   4});
  return cases;
}

TEST(ImagingPnmReader, DecodesEveryKindExactly) {
  for (const PixelCase& c : pixelCases()) {
    SCOPED_TRACE(c.name);
    const auto info = infoOfBytes(c.bytes);  // found by content, without an extension
    ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
    EXPECT_EQ(info->format, FileFormat::Pnm);
    EXPECT_EQ(info->width, c.width);
    EXPECT_EQ(info->height, c.height);
    EXPECT_EQ(info->bitsPerSample, c.bitsPerSample);
    EXPECT_EQ(info->samplesPerPixel, c.samplesPerPixel);
    const auto image = decodeBytes(c.bytes);
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    EXPECT_EQ(image->pixels.format(), c.format);
    EXPECT_TRUE(samePixels(image->pixels, c.expected, c.width, c.height));
  }
}

// Comments long enough to push the header past the first bytes the header reader looks at,
// one of them ending so that the width straddles that point.
TEST(ImagingPnmReader, LongCommentsInTheHeader) {
  // 4089 and 4090 put the end of the comment near the point the header reader first looks to,
  // while 20000 goes far past it.
  for (int commentLength : {4089, 4090, 20000}) {
    SCOPED_TRACE(commentLength);
    // The data is 123 * 2 = 246 bytes, exactly one full picture.
    const QByteArray file =
        "P5\n#" + QByteArray(commentLength, 'c') + "\n123 2 255\n" + QByteArray(246, '\x7F');
    const auto info = infoOfBytes(file);
    ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
    EXPECT_EQ(info->width, 123);
    EXPECT_EQ(info->height, 2);
    const auto image = decodeBytes(file);
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    // (122, 1) is the last pixel, so it is read from the final byte of the file.
    EXPECT_EQ(image->pixels.pixel(122, 1), grey(0x7F));
  }
}

TEST(ImagingPnmReader, ReadsFilesWrittenByPil) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString script = QStringLiteral(R"(
import sys
from PIL import Image
w, h = 9, 5
px = [(x, y) for y in range(h) for x in range(w)]
im = Image.new('RGB', (w, h)); im.putdata([(x * 28, y * 60, (x * y * 9) % 256) for x, y in px])
im.save(sys.argv[1] + '/rgb.ppm')
im = Image.new('L', (w, h)); im.putdata([(x * 31 + y * 7) % 256 for x, y in px])
im.save(sys.argv[1] + '/l.pgm')
im = Image.new('1', (w, h)); im.putdata([255 * ((x + y) % 3 == 0) for x, y in px])
im.save(sys.argv[1] + '/1.pbm')
im = Image.new('I', (w, h)); im.putdata([x * 7000 + y * 100 for x, y in px])
im.save(sys.argv[1] + '/i.pgm')
)");
  // An empty result means PIL could not be run, so the test skips; a false value means the script
  // itself failed.
  const auto ran = runPil(script, dir.path());
  if (!ran) GTEST_SKIP() << "python3 with PIL is not available";
  ASSERT_TRUE(*ran);
  struct Expect {
    const char* file;
    std::function<QRgb(int, int)> colour;
  };
  const Expect expects[] = {
      {"rgb.ppm", [](int x, int y) { return qRgb(x * 28, y * 60, (x * y * 9) % 256); }},
      {"l.pgm", [](int x, int y) { return grey((x * 31 + y * 7) % 256); }},
      {"1.pbm", [](int x, int y) { return grey((x + y) % 3 == 0 ? 255 : 0); }},
      {"i.pgm", [](int x, int y) { return grey(scaled(x * 7000 + y * 100, 65535)); }},
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.file);
    const auto image = readImage(dir.filePath(QString::fromLatin1(e.file)));
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    std::vector<QRgb> want;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x)
        want.push_back(e.colour(x, y));
    EXPECT_TRUE(samePixels(image->pixels, want, 9, 5));
  }
}

TEST(ImagingPnmReader, BrokenFilesGiveErrorsOfTheirKind) {
  // Each case gives one error kind for the header read and one for the full decode. The first is
  // left empty where the header is sound, and only the pixels are at fault.
  const BadFile cases[] = {
      {"maxval 0", "P5 1 1 0\n" + bytes({0}), ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"maxval 65536", "P5 1 1 65536\n\x00\x00", ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"zero width", "P5 0 1 255\n", ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"a word for the height", "P5 1 x 255\n" + bytes({0}), ErrorKind::Corrupt,
       ErrorKind::Corrupt},
      {"no whitespace before the pixels", "P5 1 1 255X", ErrorKind::Corrupt, ErrorKind::Corrupt},
      {"ASCII sample above maxval", "P2 2 1 5\n5 6\n", std::nullopt, ErrorKind::Corrupt},
      {"binary sample above maxval", "P5 1 1 100\n\xC8", std::nullopt, ErrorKind::Corrupt},
      {"16-bit sample above maxval", "P5 1 1 1000\n\x03\xE9", std::nullopt, ErrorKind::Corrupt},
      {"a 2 in a bitmap", "P1 2 1\n0 2\n", std::nullopt, ErrorKind::Corrupt},
      {"a word among samples", "P3 1 1 255\n1 two 3\n", std::nullopt, ErrorKind::Corrupt},
      {"100000 x 100000", "P5 100000 100000 255\n" + bytes({0}), std::nullopt, ErrorKind::TooLarge},
      {"a width beyond 32 bits", "P5 99999999999 1 255\n" + bytes({0}), ErrorKind::TooLarge,
       ErrorKind::TooLarge},
      {"PAM with 5 channels", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 5\nMAXVAL 255\nENDHDR\n12345",
       ErrorKind::Unsupported, ErrorKind::Unsupported},
      {"PAM without ENDHDR", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\n", ErrorKind::Corrupt,
       ErrorKind::Corrupt},
      {"PAM without DEPTH", "P7\nWIDTH 1\nHEIGHT 1\nMAXVAL 255\nENDHDR\n\x01", ErrorKind::Corrupt,
       ErrorKind::Corrupt},
      {"PAM with an unknown line", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nCOLOUR 3\nENDHDR\n\x01",
       ErrorKind::Corrupt, ErrorKind::Corrupt},
  };
  for (const BadFile& c : cases)
    expectReadErrors(c, QStringLiteral("a.pnm"));
}

TEST(ImagingPnmReader, EveryTruncationIsAnError) {
  // Each file has exactly the pixel bytes it needs. P6 at 3x2 needs 18. P5 at 16 bits needs 12. P4
  // at 9 wide needs 2 bytes a row, so 4. The PAM at depth 4 needs 8.
  const QByteArray binaries[] = {
      QByteArray("P6\n# c\n3 2\n255\n") + QByteArray(18, '\x42'),
      "P5 3 2 65535\n" + be16({1, 2, 3, 4, 5, 6}),
      "P4\n9 2\n" + bytes({0xFF, 0x80, 0x01, 0x00}),
      QByteArray("P7\nWIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nENDHDR\n") + QByteArray(8, '\x42'),
  };
  for (const QByteArray& file : binaries)
    expectEveryCutFails(file, QStringLiteral("a.ppm"));
  // In ASCII files only the last sample can be cut without notice: what is left of it is a
  // valid number, and the final line end is optional.
  const QByteArray asciis[] = {
      "P2\n# c\n3 2\n255\n1 22 33\n44 55 7\n",
      "P1 4 2\n0 1 1 0\n1 0 0 1\n",
      "P3 2 1 65535\n1 2 3 400 500 6\n",
  };
  for (const QByteArray& file : asciis) {
    // Each last sample here is a single digit at size - 2, so only lengths past it, that is cuts
    // removing just the final line end, are given to the helper as ones that may still decode.
    const qsizetype lastSample = file.size() - 2;
    expectEveryCutFails(file, QStringLiteral("a.pgm"),
                        [lastSample](qsizetype length) { return length > lastSample; });
  }
}

// 8-bit binary files go through their own row loops, read a block of rows at a time: widths that
// end a row at every point of the four-pixel step, and pictures larger than one read block.
TEST(ImagingPnmReader, EightBitBinaryFilesOfEverySizeDecodeExactly) {
  struct Case {
    const char* magic;
    int channels, width, height;
  };
  // Derives each byte from its index, so neighbouring samples differ and a misplaced byte shows up
  // as a wrong pixel.
  const auto sample = [](qsizetype i) { return char((i * 2654435761u) >> 13); };
  // Widths 1, 5, 6, 7, 13 and 700 leave remainders 1, 1, 2, 3, 1 and 0 when divided by four,
  // covering every end position.
  for (const Case c :
       {Case{"P6", 3, 1, 3}, Case{"P6", 3, 5, 3}, Case{"P6", 3, 6, 3}, Case{"P6", 3, 7, 3},
        Case{"P6", 3, 13, 3}, Case{"P6", 3, 700, 600}, Case{"P5", 1, 1100, 1000}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const QByteArray header = QStringLiteral("%1\n%2 %3\n255\n")
                                  .arg(QLatin1String(c.magic))
                                  .arg(c.width)
                                  .arg(c.height)
                                  .toLatin1();
    // Left uninitialized because the loop below writes every byte.
    QByteArray data(qsizetype(c.width) * c.height * c.channels, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
      data[i] = sample(i);
    std::vector<QRgb> want;
    for (qsizetype p = 0; p < data.size(); p += c.channels) {
      const auto v = [&](int k) { return int(quint8(data[p + k])); };
      want.push_back(c.channels == 3 ? qRgb(v(0), v(1), v(2)) : grey(v(0)));
    }
    const auto image = decodeBytes(header + data);
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    EXPECT_TRUE(samePixels(image->pixels, want, c.width, c.height));
    // Cutting a single byte, and cutting half the data, must both fail as Corrupt, not decode a
    // partial picture.
    for (qsizetype cut : {qsizetype(1), data.size() / 2}) {
      const auto truncated = decodeBytes(header + data.left(data.size() - cut));
      ASSERT_FALSE(truncated.ok()) << "cut by " << cut;
      EXPECT_EQ(truncated.error().kind, ErrorKind::Corrupt);
    }
  }
}

TEST(ImagingPnmReader, AbortStopsTheDecode) {
  // 8 x 400 pixels at one byte each is exactly 3200 bytes.
  const QByteArray file = "P5 8 400 255\n" + QByteArray(3200, '\x10');
  expectAbortFromReport(file, {}, 2);
}

}  // namespace
