// JPEG 2000 files written at test time by opj_compress from netpbm and raw inputs generated here,
// losslessly, so decoded pixels are compared exactly.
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

using Sample = std::function<int(int x, int y, int c)>;

// Default picture size for every generated input; raw() always uses it.
constexpr int kW = 40, kH = 30;

// High byte first; bits above the low 16 are dropped.
void be16(QByteArray& out, quint32 v) {
  out.append(char((v >> 8) & 0xFF)).append(char(v & 0xFF));
}

void be32(QByteArray& out, quint32 v) {
  for (int i = 3; i >= 0; --i)
    out.append(char((v >> (8 * i)) & 0xFF));
}

// P5, P6 or P7 with interleaved samples, two bytes each above 255.
QByteArray netpbm(int channels, int maxval, const Sample& s, int w = kW, int h = kH) {
  // One or three channels get P5 or P6 headers. Any other count gets a P7 header, whose TUPLTYPE
  // is GRAYSCALE_ALPHA for 2 channels and RGB_ALPHA otherwise.
  QByteArray out;
  const QByteArray size = QByteArray::number(w) + ' ' + QByteArray::number(h);
  if (channels == 1 || channels == 3) {
    out = (channels == 1 ? "P5\n" : "P6\n") + size + '\n' + QByteArray::number(maxval) + '\n';
  } else {
    out = "P7\nWIDTH " + QByteArray::number(w) + "\nHEIGHT " + QByteArray::number(h) + "\nDEPTH " +
          QByteArray::number(channels) + "\nMAXVAL " + QByteArray::number(maxval) + "\nTUPLTYPE " +
          (channels == 2 ? "GRAYSCALE_ALPHA" : "RGB_ALPHA") + "\nENDHDR\n";
  }
  // Samples are interleaved per pixel, rows top to bottom. Above maxval 255 each sample takes two
  // big-endian bytes, as netpbm requires.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c) {
        if (maxval > 255)
          be16(out, quint32(s(x, y, c)));
        else
          out.append(char(s(x, y, c)));
      }
  return out;
}

// Planar raw samples, each component at its subsampled size; big-endian pairs above 8 bits.
QByteArray raw(int components, int bits, const std::vector<int>& step, const Sample& s) {
  // Component planes follow one another, each at ceil(kW / d) x ceil(kH / d); d = 2 gives 20 x 15.
  // The sample function receives the subsampled coordinates.
  QByteArray out;
  for (int c = 0; c < components; ++c) {
    const int d = step[size_t(c)];
    for (int y = 0; y < (kH + d - 1) / d; ++y)
      for (int x = 0; x < (kW + d - 1) / d; ++x) {
        if (bits > 8)
          be16(out, quint32(s(x, y, c)));
        else
          out.append(char(s(x, y, c)));
      }
  }
  return out;
}

// Values spread over 0 to 255. The (x * y) % 13 term keeps the pattern from being a plane, and c *
// 85 offsets each component.
int busy(int x, int y, int c) {
  return (x * 23 + y * 7 + c * 85 + (x * y) % 13) % 256;
}

// Uses the full 16-bit range: busy16(1, 0, 0) = 1601.
int busy16(int x, int y, int c) {
  return (x * 1601 + y * 3079 + c * 20011) % 65536;
}

QRgb grey(int v) {
  return qRgb(v, v, v);
}

// Maps a bits-deep value to 0 to 255 with rounding. 4-bit 15 becomes 255, 4-bit 8 becomes 136, and
// 12-bit 2048 becomes round(127.53) = 128.
int scaled(int v, int bits) {
  return int(std::lround(v * 255.0 / ((1 << bits) - 1)));
}

class ImagingJpeg2000 : public ::testing::Test {
 protected:
  // A failing ASSERT in SetUp keeps the test body from running, so a missing tool fails each test
  // instead of crashing it.
  void SetUp() override {
    compressor_ = QStandardPaths::findExecutable(QStringLiteral("opj_compress"));
    ASSERT_FALSE(compressor_.isEmpty()) << "opj_compress is missing: run scripts/deps.sh";
    ASSERT_TRUE(dir_.isValid());
  }

  // Compresses input (named so opj_compress knows its kind) losslessly into the output kind.
  QByteArray compress(const QByteArray& input, const QString& inputSuffix,
                      const QString& outputSuffix, const QStringList& extra = {}) {
    // The counter gives each compress call in a test its own input and output file names.
    const QString n = QString::number(++count_);
    const QString in = dir_.filePath(QStringLiteral("in%1.%2").arg(n, inputSuffix));
    const QString out = dir_.filePath(QStringLiteral("out%1.%2").arg(n, outputSuffix));
    QFile file(in);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(input);
    file.close();
    QProcess opj;
    // -n 3 asks for three resolution levels. The extra options come last, and the reduced-decode
    // test relies on its own later -n 4 taking effect.
    opj.start(compressor_, QStringList{QStringLiteral("-i"), in, QStringLiteral("-o"), out,
                                       QStringLiteral("-n"), QStringLiteral("3")} +
                               extra);
    // Failures are only recorded, so the method still returns whatever the output file holds,
    // possibly nothing; callers check for an empty result.
    EXPECT_TRUE(opj.waitForFinished(60000));
    EXPECT_EQ(opj.exitCode(), 0) << opj.readAllStandardError().toStdString();
    QFile result(out);
    EXPECT_TRUE(result.open(QIODevice::ReadOnly)) << out.toStdString();
    return result.readAll();
  }

  QByteArray rgbJp2() {
    return compress(netpbm(3, 255, busy), QStringLiteral("ppm"), QStringLiteral("jp2"));
  }

  QString compressor_;
  QTemporaryDir dir_;
  int count_ = 0;
};

// expected gives the exact pixel, and tolerance is the slack passed to near(). bitsPerSample and
// samplesPerPixel are what the header info must report, not the depth of the decoded QImage.
struct PixelCase {
  const char* name;
  QByteArray input;
  QString inputSuffix;
  QString outputSuffix;
  QStringList options;
  std::function<QRgb(int x, int y)> expected;
  QImage::Format format;
  int bitsPerSample;
  int samplesPerPixel;
  int tolerance = 0;
};

TEST_F(ImagingJpeg2000, DecodesEveryLayoutExactly) {
  const QString ppm = QStringLiteral("ppm"), pgm = QStringLiteral("pgm"),
                pam = QStringLiteral("pam"), rawSuffix = QStringLiteral("raw"),
                jp2 = QStringLiteral("jp2"), j2k = QStringLiteral("j2k");
  const auto rgb = [](int x, int y) { return qRgb(busy(x, y, 0), busy(x, y, 1), busy(x, y, 2)); };
  // Describes a raw input to opj_compress as width, height, components, bit depth and signedness,
  // optionally with per-component subsampling. frame(1, 4, "u") gives "-F 40,30,1,4,u".
  const auto frame = [](int comps, int bits, const char* sub) {
    return QStringList{QStringLiteral("-F"), QStringLiteral("%1,%2,%3,%4,%5")
                                                 .arg(kW)
                                                 .arg(kH)
                                                 .arg(comps)
                                                 .arg(bits)
                                                 .arg(QLatin1String(sub))};
  };
  // sYCC as the codestream carries it: chroma at half size both ways, centred on 128.
  const auto ycc = [](int x, int y, int c) {
    return c == 0 ? (x * 6 + y * 3) % 256 : (c == 1 ? 60 + x * 5 + y : 200 - x * 4 - y * 2);
  };
  const auto yccToRgb = [ycc](int x, int y) {
    // Each luma pixel uses the chroma sample at (x / 2, y / 2), so (5, 3) takes chroma from (2,
    // 1).
    const double l = ycc(x, y, 0), cb = ycc(x / 2, y / 2, 1) - 128, cr = ycc(x / 2, y / 2, 2) - 128;
    const auto c = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
    return qRgb(c(l + 1.402 * cr), c(l - 0.344136 * cb - 0.714136 * cr), c(l + 1.772 * cb));
  };

  // Deeper samples are expected scaled to 8 bits with scaled(), and signed samples shifted up by
  // 128. Only the YCC case allows a difference of 1, for the rounding in the colour conversion.
  const std::vector<PixelCase> cases = {
      {"grey, JP2",
       netpbm(1, 255, busy),
       pgm,
       jp2,
       {},
       [](int x, int y) { return grey(busy(x, y, 0)); },
       QImage::Format_Grayscale8,
       8,
       1},
      {"grey, codestream",
       netpbm(1, 255, busy),
       pgm,
       j2k,
       {},
       [](int x, int y) { return grey(busy(x, y, 0)); },
       QImage::Format_Grayscale8,
       8,
       1},
      {"RGB, JP2", netpbm(3, 255, busy), ppm, jp2, {}, rgb, QImage::Format_RGB32, 8, 3},
      {"RGB, codestream of 16 x 16 tiles",
       netpbm(3, 255, busy),
       ppm,
       j2k,
       {QStringLiteral("-t"), QStringLiteral("16,16")},
       rgb,
       QImage::Format_RGB32,
       8,
       3},
      {"RGB and alpha",
       netpbm(4, 255, busy),
       pam,
       jp2,
       {},
       [](int x, int y) {
         return qRgba(busy(x, y, 0), busy(x, y, 1), busy(x, y, 2), busy(x, y, 3));
       },
       QImage::Format_ARGB32,
       8,
       4},
      {"grey and alpha",
       netpbm(2, 255, busy),
       pam,
       jp2,
       {},
       [](int x, int y) { return (grey(busy(x, y, 0)) & RGB_MASK) | QRgb(busy(x, y, 1)) << 24; },
       QImage::Format_ARGB32,
       8,
       2},
      {"grey, 16 bits",
       netpbm(1, 65535, busy16),
       pgm,
       jp2,
       {},
       [](int x, int y) { return grey(scaled(busy16(x, y, 0), 16)); },
       QImage::Format_Grayscale8,
       16,
       1},
      {"RGB, 16 bits, codestream",
       netpbm(3, 65535, busy16),
       ppm,
       j2k,
       {},
       [](int x, int y) {
         return qRgb(scaled(busy16(x, y, 0), 16), scaled(busy16(x, y, 1), 16),
                     scaled(busy16(x, y, 2), 16));
       },
       QImage::Format_RGB32,
       16,
       3},
      {"grey, 4 bits", raw(1, 4, {1}, [](int x, int y, int) { return (x + y) % 16; }), rawSuffix,
       j2k, frame(1, 4, "u"), [](int x, int y) { return grey(scaled((x + y) % 16, 4)); },
       QImage::Format_Grayscale8, 4, 1},
      {"grey, 12 bits",
       raw(1, 12, {1}, [](int x, int y, int) { return (x * 97 + y * 131) % 4096; }), rawSuffix, j2k,
       frame(1, 12, "u"), [](int x, int y) { return grey(scaled((x * 97 + y * 131) % 4096, 12)); },
       QImage::Format_Grayscale8, 12, 1},
      {"grey, signed",
       raw(1, 8, {1}, [](int x, int y, int) { return (x * 7 + y * 3) % 256 - 128; }), rawSuffix,
       j2k, frame(1, 8, "s"), [](int x, int y) { return grey((x * 7 + y * 3) % 256); },
       QImage::Format_Grayscale8, 8, 1},
      {"YCC with 4:2:0 chroma", raw(3, 8, {1, 2, 2}, ycc), rawSuffix, j2k,
       frame(3, 8, "u@1x1:2x2:2x2"), yccToRgb, QImage::Format_RGB32, 8, 3, 1},
  };
  for (const PixelCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray file = compress(c.input, c.inputSuffix, c.outputSuffix, c.options);
    ASSERT_FALSE(file.isEmpty());
    const auto image = decodeBytes(file, QStringLiteral("x.") + c.outputSuffix);
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    const QImage& px = image->pixels;
    // Every layout, including the subsampled one, must come back at the full 40 x 30.
    ASSERT_EQ(px.size(), QSize(kW, kH));
    EXPECT_EQ(px.format(), c.format);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        ASSERT_TRUE(near(px.pixel(x, y), c.expected(x, y), c.tolerance))
            << "pixel " << x << "," << y << ": " << rgbText(px.pixel(x, y)).toStdString()
            << " instead of " << rgbText(c.expected(x, y)).toStdString();

    const auto info = infoOfBytes(file, QStringLiteral("x.") + c.outputSuffix);
    ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
    EXPECT_EQ(info->format, FileFormat::Jpeg2000);
    EXPECT_EQ(info->width, kW);
    EXPECT_EQ(info->height, kH);
    // The header reports the file's own depth, such as 16, 12 or 4, even though the decoded pixels
    // have 8 bits.
    EXPECT_EQ(info->bitsPerSample, c.bitsPerSample);
    EXPECT_EQ(info->samplesPerPixel, c.samplesPerPixel);
  }
}

// JP2 files written from RGB(A) whose colour box is then switched: the same samples now mean
// sYCC, or CMYK inks (0 = none).
TEST_F(ImagingJpeg2000, ColourBoxDecidesHowComponentsAreRead) {
  const auto samples = [](int x, int y, int c) {
    // The fourth component is used only by the CMYK case.
    return c == 0 ? (x * 6 + y) % 256 : (c == 1 ? 90 + x : (c == 2 ? 170 - y * 2 : x * y % 256));
  };
  const auto clamp = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
  const auto ycc = [&](int x, int y) {
    const double l = samples(x, y, 0), cb = samples(x, y, 1) - 128, cr = samples(x, y, 2) - 128;
    return qRgb(clamp(l + 1.402 * cr), clamp(l - 0.344136 * cb - 0.714136 * cr),
                clamp(l + 1.772 * cb));
  };
  // With 0 meaning no ink, each channel is (255 - ink) * (255 - K) / 255. Zero cyan and zero black
  // give 255.
  const auto cmyk = [&](int x, int y) {
    const double k = 255 - samples(x, y, 3);
    return qRgb(clamp((255 - samples(x, y, 0)) * k / 255),
                clamp((255 - samples(x, y, 1)) * k / 255),
                clamp((255 - samples(x, y, 2)) * k / 255));
  };
  struct Case {
    const char* name;
    int components;
    int enumeratedSpace;
    std::function<QRgb(int, int)> expected;
  };
  // 18 and 12 are the JP2 enumerated colour space codes for sYCC and CMYK.
  const Case cases[] = {{"sYCC", 3, 18, ycc}, {"CMYK", 4, 12, cmyk}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray file =
        compress(netpbm(c.components, 255, samples),
                 QString::fromLatin1(c.components == 3 ? "ppm" : "pam"), QStringLiteral("jp2"));
    // Inside the colr box come METH (1 byte), PREC, APPROX and a 4-byte EnumCS. Relative to the
    // box type, METH is at +4 and EnumCS ends at +10, so writing +10 sets its low byte.
    const qsizetype colr = file.indexOf("colr");
    ASSERT_GT(colr, 0);
    ASSERT_EQ(file[colr + 4], '\x01');  // an enumerated colour space follows
    file[colr + 10] = char(c.enumeratedSpace);
    const auto image = decodeBytes(file, QStringLiteral("x.jp2"));
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    // CMYK's fourth component is read as black ink, not alpha, so both cases decode to opaque
    // RGB32.
    EXPECT_EQ(image->pixels.format(), QImage::Format_RGB32);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        ASSERT_TRUE(near(image->pixels.pixel(x, y), c.expected(x, y), 1))
            << x << "," << y << ": " << rgbText(image->pixels.pixel(x, y)).toStdString();
  }
}

// A picture of four solid quadrants keeps its colours at every resolution level.
TEST_F(ImagingJpeg2000, ReducedDecodeNeverGoesBelowTheAskedSize) {
  const QRgb colours[] = {qRgb(250, 10, 10), qRgb(10, 240, 20), qRgb(20, 30, 230),
                          qRgb(255, 255, 255)};
  const auto quadrant = [&](int x, int y, int c) {
    // The quadrants split the 128 x 96 picture at x = 64 and y = 48.
    const QRgb q = colours[(y >= 48 ? 2 : 0) + (x >= 64 ? 1 : 0)];
    return c == 0 ? qRed(q) : (c == 1 ? qGreen(q) : qBlue(q));
  };
  const QByteArray file =
      compress(netpbm(3, 255, quadrant, 128, 96), QStringLiteral("ppm"), QStringLiteral("j2k"),
               {QStringLiteral("-n"), QStringLiteral("4")});
  struct Case {
    QSize asked;
    QSize delivered;
  };
  // Four levels: 128 x 96 down to 16 x 12 and no further.
  const Case cases[] = {{{}, {128, 96}},      {{80, 60}, {128, 96}}, {{64, 48}, {64, 48}},
                        {{33, 24}, {64, 48}}, {{32, 24}, {32, 24}},  {{1, 1}, {16, 12}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(
        QStringLiteral("%1 x %2").arg(c.asked.width()).arg(c.asked.height()).toStdString());
    ReadOptions options;
    options.reduceTo = c.asked;
    const auto image = decodeBytes(file, QStringLiteral("x.j2k"), options);
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    ASSERT_EQ(image->pixels.size(), c.delivered);
    // params keep the full image size whatever level was decoded.
    EXPECT_EQ(image->params.width, 128);
    EXPECT_EQ(image->params.height, 96);
    const int w = c.delivered.width(), h = c.delivered.height();
    const QPoint centres[] = {
        {w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
    for (int q = 0; q < 4; ++q)
      EXPECT_TRUE(near(image->pixels.pixel(centres[q]), colours[q], 2))
          << "quadrant " << q << ": " << rgbText(image->pixels.pixel(centres[q])).toStdString();
  }
}

// A 'res ' superbox with the given children appended to the JP2 header box.
QByteArray withResolution(QByteArray file, const QList<QByteArray>& children) {
  QByteArray res;
  for (const QByteArray& child : children)
    res += child;
  QByteArray box;
  be32(box, quint32(8 + res.size()));
  box += "res " + res;
  // Points at the 4-byte length just before the first "jp2h". The new box is inserted at the old
  // end of that box, and the length is then rewritten with the same 4-byte width, so the insert
  // position stays valid.
  const qsizetype header = file.indexOf("jp2h") - 4;
  const quint32 length = quint32(quint8(file[header])) << 24 |
                         quint32(quint8(file[header + 1])) << 16 |
                         quint32(quint8(file[header + 2])) << 8 | quint8(file[header + 3]);
  file.insert(header + qsizetype(length), box);
  QByteArray newLength;
  be32(newLength, length + quint32(box.size()));
  file.replace(header, 4, newLength);
  return file;
}

// Vertical then horizontal pixels per metre as numerator, denominator and power of ten.
QByteArray resolutionBox(const char* type, int vn, int vd, int ve, int hn, int hd, int he) {
  QByteArray box;
  // 18 bytes: an 8-byte box header, four 2-byte fields and two exponent bytes, in the order VN,
  // VD, HN, HD, VE, HE.
  be32(box, 18);
  box += type;
  be16(box, quint32(vn));
  be16(box, quint32(vd));
  be16(box, quint32(hn));
  be16(box, quint32(hd));
  box.append(char(ve)).append(char(he));
  return box;
}

TEST_F(ImagingJpeg2000, ResolutionComesFromTheHeaderBoxes) {
  const QByteArray plain = rgbJp2();
  // 300 dpi is 11811 pixels per metre, written as 3000 / 254 x 10^3 and as 11811 / 1 x 10^0.
  const QByteArray capture = resolutionBox("resc", 5906, 1, 0, 3000, 254, 3);
  const QByteArray display = resolutionBox("resd", 28346, 10, 0, 7087, 1, 0);  // 72 and 180 dpi
  struct Case {
    const char* name;
    QByteArray file;
    int dpiX, dpiY;
  };
  // With both boxes present, display resolution must win over capture. A zero denominator must
  // give no resolution at all.
  const Case cases[] = {
      {"none", plain, 0, 0},
      {"capture", withResolution(plain, {capture}), 300, 150},
      {"display before capture", withResolution(plain, {capture, display}), 180, 72},
      {"zero denominator", withResolution(plain, {resolutionBox("resc", 1, 0, 0, 1, 0, 0)}), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto info = infoOfBytes(c.file, QStringLiteral("x.jp2"));
    ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
    EXPECT_EQ(info->dpiX, c.dpiX);
    EXPECT_EQ(info->dpiY, c.dpiY);
    const auto image = decodeBytes(c.file, QStringLiteral("x.jp2"));
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    // The decoded params carry the same horizontal resolution as the info.
    EXPECT_EQ(image->params.dpiX, c.dpiX);
  }
}

TEST_F(ImagingJpeg2000, FoundByContentWhateverTheName) {
  const QByteArray jp2 = rgbJp2();
  const QByteArray j2k =
      compress(netpbm(1, 255, busy), QStringLiteral("pgm"), QStringLiteral("j2k"));
  // A misleading .png name and an empty name must still be detected as JPEG 2000 from the bytes.
  for (const QByteArray& file : {jp2, j2k})
    for (const QString& name : {QStringLiteral("x.jp2"), QStringLiteral("x.png"), QString()}) {
      const auto info = infoOfBytes(file, name);
      ASSERT_TRUE(info.ok()) << name.toStdString();
      EXPECT_EQ(info->format, FileFormat::Jpeg2000);
    }
}

TEST_F(ImagingJpeg2000, AbortIsHonoured) {
  const QByteArray file = rgbJp2();
  expectAbortFromReport(file, QStringLiteral("x.jp2"), 1);
}

// Rewrites the image and tile size of the codestream and the JP2 header, which must agree.
QByteArray claiming(QByteArray file, quint32 width, quint32 height) {
  // The pattern is the SOC marker followed by SIZ. Xsiz and Ysiz sit at +8, and XTsiz and YTsiz at
  // +24.
  const qsizetype siz = file.indexOf(QByteArray("\xFF\x4F\xFF\x51", 4));
  QByteArray fields;
  be32(fields, width);
  be32(fields, height);
  file.replace(siz + 8, 8, fields);
  file.replace(siz + 24, 8, fields);  // one tile, so only the size is hostile
  // Only JP2 files have ihdr, which stores height before width.
  if (const qsizetype ihdr = file.indexOf("ihdr"); ihdr > 0) {
    QByteArray swapped;
    be32(swapped, height);
    be32(swapped, width);
    file.replace(ihdr + 4, 8, swapped);
  }
  return file;
}

TEST_F(ImagingJpeg2000, BrokenAndHostileFilesFailWithTheirKind) {
  const QByteArray jp2 = rgbJp2();
  const QByteArray j2k =
      compress(netpbm(3, 255, busy), QStringLiteral("ppm"), QStringLiteral("j2k"));
  QByteArray damaged = j2k;
  // Every byte from the middle onward becomes 0xFF, except the last two.
  for (qsizetype i = damaged.size() / 2; i < damaged.size() - 2; ++i)
    damaged[i] = char(0xFF);
  // Keeps only the first 4 bytes of the codestream, then 200 patterned bytes; char(i * 37) keeps
  // the low 8 bits.
  QByteArray garbage = j2k.left(4);
  for (int i = 0; i < 200; ++i)
    garbage.append(char(i * 37));

  struct Case {
    const char* name;
    QByteArray bytes;
    QString fileName;
    bool headerReads;
    ErrorKind kind;
    std::int64_t pixelLimit = kDefaultPixelLimit;
  };
  // In the pixel-limit case, 40 x 30 = 1200 pixels exceeds the caller's limit of 1000.
  const Case cases[] = {
      {"60000 x 60000 codestream", claiming(j2k, 60000, 60000), QStringLiteral("x.j2k"), true,
       ErrorKind::TooLarge},
      {"60000 x 60000 in a JP2", claiming(jp2, 60000, 60000), QStringLiteral("x.jp2"), true,
       ErrorKind::TooLarge},
      {"over the caller's pixel limit", j2k, QStringLiteral("x.j2k"), true, ErrorKind::TooLarge,
       1000},
      {"garbage after the signature", garbage, QStringLiteral("x.j2k"), false, ErrorKind::Corrupt},
      {"damaged packets", damaged, QStringLiteral("x.j2k"), true, ErrorKind::Corrupt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Hostile sizes and damaged packets still leave a readable header, so info succeeds while the
    // decode must fail with the given kind.
    EXPECT_EQ(infoOfBytes(c.bytes, c.fileName).ok(), c.headerReads);
    ReadOptions options;
    options.pixelLimit = c.pixelLimit;
    expectDecodeError(c.bytes, c.fileName, c.kind, options);
  }
}

// Every prefix, from empty to one byte short, must fail as Corrupt. A 12 x 8 image keeps the
// number of decodes small.
TEST_F(ImagingJpeg2000, EveryTruncationIsAnError) {
  const auto small = [](int x, int y, int c) { return (x * 40 + y * 9 + c * 70) % 256; };
  const QByteArray input = netpbm(3, 255, small, 12, 8);
  for (const QString& kind : {QStringLiteral("jp2"), QStringLiteral("j2k")}) {
    const QByteArray file = compress(input, QStringLiteral("ppm"), kind);
    ASSERT_TRUE(decodeBytes(file, QStringLiteral("x.") + kind).ok());
    for (qsizetype n = 0; n < file.size(); ++n) {
      const auto image = decodeBytes(file.left(n), QStringLiteral("x.") + kind);
      ASSERT_FALSE(image.ok()) << kind.toStdString() << " cut at " << n;
      EXPECT_EQ(image.error().kind, ErrorKind::Corrupt) << kind.toStdString() << " cut at " << n;
    }
  }
}

}  // namespace
