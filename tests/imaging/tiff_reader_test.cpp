// TIFF files written at test time with libtiff (and byte by byte where libtiff refuses to write
// the fault), so every pixel the reader returns is checked against values chosen here.
#include "imaging/io/formats.h"
#include "read_helpers.h"
#include "simple_format_helpers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using namespace lumora::imaging;
using namespace lumora::testing;

namespace {

// One page as libtiff is asked to write it; values holds every sample, row-major and interleaved
// (float pages hold the bit patterns of their floats).
struct TiffPage {
  // The defaults give a 13 x 7 page with 8-bit grey samples, stored in strips of 3 rows.
  int width = 13;
  int height = 7;
  std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  std::uint16_t bits = 8;
  std::uint16_t samples = 1;
  std::uint16_t planar = PLANARCONFIG_CONTIG;
  std::uint16_t compression = COMPRESSION_NONE;
  std::uint16_t predictor = 0;
  std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
  std::vector<std::uint16_t> extras;
  std::uint32_t tile = 0;  // tile side; 0 writes strips
  std::uint32_t rowsPerStrip = 3;
  // Three blocks of n = size / 3 entries each; writePage and paletteOf both rely on this layout.
  std::vector<std::uint16_t> colormap;  // red, then green, then blue entries
  std::uint16_t orientation = 0;
  float xres = 0, yres = 0;
  std::uint16_t unit = 0;
  const char* model = nullptr;
  const char* software = nullptr;
  // Filled by filled() or by hand; at() expects width * height * samples entries.
  std::vector<std::uint32_t> values;

  // Interleaved index; e.g. width 13 and 3 samples give at(2, 1, 1) = ((1 * 13 + 2) * 3) + 1 = 46.
  std::uint32_t at(int x, int y, int c) const {
    return values[size_t((y * width + x) * samples + c)];
  }
};

// Packs n values of the given depth as TIFF stores them: MSB first, 16 and 32 bits native.
void pack(const std::uint32_t* v, size_t n, int bits, std::uint8_t* out) {
  // Depths other than 8, 16 and 32, 12 included, are ORed in bit by bit, so out must be zeroed
  // first.
  for (size_t i = 0; i < n; ++i) {
    if (bits == 8) {
      out[i] = std::uint8_t(v[i]);
    } else if (bits == 16) {
      const auto s = std::uint16_t(v[i]);
      std::memcpy(out + 2 * i, &s, 2);
    } else if (bits == 32) {
      std::memcpy(out + 4 * i, &v[i], 4);
    } else {
      // Bit b of value i lands at bit i * bits + b of the row; e.g. 4 bits, i = 3, b = 0 is bit
      // 12, so byte 1 gets mask 0x08.
      for (int b = 0; b < bits; ++b)
        if ((v[i] >> (bits - 1 - b)) & 1) {
          const size_t bit = i * bits + size_t(b);
          out[bit / 8] |= std::uint8_t(0x80 >> (bit % 8));
        }
    }
  }
}

// Tags are set before any data, because libtiff derives the scanline and tile sizes used below
// from them.
void writePage(TIFF* tif, const TiffPage& p) {
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(p.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(p.height));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, p.bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, p.samples);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, p.planar);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, p.photometric);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, p.compression);
  TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, p.sampleFormat);
  if (p.predictor) TIFFSetField(tif, TIFFTAG_PREDICTOR, p.predictor);
  if (!p.extras.empty())
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, std::uint16_t(p.extras.size()), p.extras.data());
  if (!p.colormap.empty()) {
    const size_t n = p.colormap.size() / 3;
    TIFFSetField(tif, TIFFTAG_COLORMAP, p.colormap.data(), p.colormap.data() + n,
                 p.colormap.data() + 2 * n);
  }
  if (p.orientation) TIFFSetField(tif, TIFFTAG_ORIENTATION, p.orientation);
  // Resolution is written only when a unit is given, so pages without one carry no resolution
  // tags.
  if (p.unit) {
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, p.xres);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, p.yres);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, p.unit);
  }
  if (p.model) TIFFSetField(tif, TIFFTAG_MODEL, p.model);
  if (p.software) TIFFSetField(tif, TIFFTAG_SOFTWARE, p.software);
  if (p.compression == COMPRESSION_JPEG) {
    TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 95);
    // RGB goes in; libjpeg stores it as subsampled YCbCr.
    if (p.photometric == PHOTOMETRIC_YCBCR)
      TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  }
  // Separate planes write one sample per plane, once per sample; contiguous pages write a single
  // plane holding every sample, e.g. RGB separate gives planes 3, per 1.
  const bool separate = p.planar == PLANARCONFIG_SEPARATE;
  const int planes = separate ? p.samples : 1;
  const int per = separate ? 1 : p.samples;
  // The values of one plane for columns x0..x0+n-1 of row y, zero past the image's edge.
  const auto gather = [&](int plane, int y, int x0, int n) {
    // Starts at zero so columns past the width and rows past the height, which tiles overhang,
    // stay zero.
    std::vector<std::uint32_t> v(size_t(n) * per, 0);
    for (int x = x0; x < std::min(x0 + n, p.width); ++x)
      for (int c = 0; c < per; ++c)
        if (y < p.height) v[size_t((x - x0) * per + c)] = p.at(x, y, separate ? plane : c);
    return v;
  };
  if (p.tile == 0) {
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, p.rowsPerStrip);
    // Sized from the tags set above, so ROWSPERSTRIP and the layout tags must be in place before
    // this call.
    std::vector<std::uint8_t> buf(size_t(TIFFScanlineSize64(tif)));
    for (int plane = 0; plane < planes; ++plane)
      for (int y = 0; y < p.height; ++y) {
        // Cleared for each row because pack only sets bits for sub-byte depths.
        std::fill(buf.begin(), buf.end(), 0);
        const auto v = gather(plane, y, 0, p.width);
        pack(v.data(), v.size(), p.bits, buf.data());
        // Rows are written in order for each plane; the last argument picks the plane when planes
        // are separate.
        ASSERT_EQ(TIFFWriteScanline(tif, buf.data(), std::uint32_t(y), std::uint16_t(plane)), 1);
      }
  } else {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, p.tile);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, p.tile);
    // Each tile row starts on a byte boundary, so rows are packed at multiples of this size, not
    // back to back.
    const size_t rowBytes = size_t(TIFFTileRowSize64(tif));
    std::vector<std::uint8_t> buf(size_t(TIFFTileSize64(tif)));
    for (int plane = 0; plane < planes; ++plane)
      for (int ty = 0; ty < p.height; ty += int(p.tile))
        for (int tx = 0; tx < p.width; tx += int(p.tile)) {
          std::fill(buf.begin(), buf.end(), 0);
          // Every tile row is packed, including those below the image, which gather leaves at
          // zero.
          for (int r = 0; r < int(p.tile); ++r) {
            const auto v = gather(plane, ty + r, tx, int(p.tile));
            pack(v.data(), v.size(), p.bits, buf.data() + rowBytes * size_t(r));
          }
          // TIFFWriteTile returns -1 on failure and a byte count otherwise, hence >= 0.
          ASSERT_GE(TIFFWriteTile(tif, buf.data(), std::uint32_t(tx), std::uint32_t(ty), 0,
                                  std::uint16_t(plane)),
                    0);
        }
  }
}

// Writes the pages into one file; more can be added to a page through the hook before it is
// closed.
QByteArray writeTiff(const std::vector<TiffPage>& pages,
                     const std::function<void(TIFF*)>& afterPages = {}) {
  // The directory is removed when this function returns, so the bytes are read back before that.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("t.tif"));
  TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
  // An empty array signals failure; callers check isEmpty before decoding.
  if (!tif) return {};
  for (const TiffPage& p : pages) {
    writePage(tif, p);
    // The last directory is left unwritten so the hook can still add fields to it; TIFFClose
    // writes it.
    if (&p != &pages.back()) TIFFWriteDirectory(tif);
  }
  if (afterPages) afterPages(tif);
  TIFFClose(tif);
  return readFileBytes(path);
}

int scaled(std::uint32_t v, int bits) {
  // Maps 0..2^bits-1 onto 0..255 with rounding; e.g. 4 bits, v = 5 gives 5 * 255 / 15 = 85.
  return int(std::lround(v * 255.0 / double((std::uint64_t(1) << bits) - 1)));
}

std::uint32_t floatBits(float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

// Sample values that spread over the range of a depth; 16-bit ones are multiples of 257 so that
// their 8-bit equivalents are exact.
std::uint32_t spread(int x, int y, int c, int bits) {
  // Depths of 8 or more share 256 levels of k; e.g. x = 2, y = 1, c = 0 gives k = 11.
  const int levels = bits >= 8 ? 256 : 1 << bits;
  const std::uint32_t k = std::uint32_t((x * 3 + y * 5 + c * 7) % levels);
  // 16-bit k * 257 scales back to exactly k; 12-bit values put x % 16 in their low four bits so
  // those bits vary.
  return bits == 16 ? k * 257 : bits == 12 ? k * 16 + std::uint32_t(x % 16) : k;
}

using Expect = std::function<QRgb(const TiffPage&, int x, int y)>;

QRgb greyOf(const TiffPage& p, int x, int y) {
  const int g = scaled(p.at(x, y, 0), p.bits);
  return qRgb(g, g, g);
}

QRgb rgbOf(const TiffPage& p, int x, int y) {
  return qRgb(scaled(p.at(x, y, 0), p.bits), scaled(p.at(x, y, 1), p.bits),
              scaled(p.at(x, y, 2), p.bits));
}

QRgb rgbaOf(const TiffPage& p, int x, int y) {
  const QRgb c = rgbOf(p, x, y);
  return qRgba(qRed(c), qGreen(c), qBlue(c), scaled(p.at(x, y, 3), p.bits));
}

QRgb paletteOf(const TiffPage& p, int x, int y) {
  const size_t n = p.colormap.size() / 3, i = p.at(x, y, 0);
  // Entries are 16-bit; dividing by 257 gives the 8-bit value, exactly for the multiples of 257
  // that filled() stores.
  return qRgb(p.colormap[i] / 257, p.colormap[n + i] / 257, p.colormap[2 * n + i] / 257);
}

QRgb cmykOf(const TiffPage& p, int x, int y) {
  // Assumes 8-bit samples; e.g. ink 100 and K 50 give (255 - 100) * 205 / 255, which rounds to
  // 125.
  const double k = 255 - p.at(x, y, 3);
  const auto ink = [&](int c) { return int(std::lround((255 - p.at(x, y, c)) * k / 255.0)); };
  return qRgb(ink(0), ink(1), ink(2));
}

// Rebuilds values and, for palette pages, the colour map from the page's final size, depth and
// sample count.
TiffPage filled(TiffPage p) {
  p.values.clear();
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      for (int c = 0; c < p.samples; ++c)
        p.values.push_back(p.sampleFormat == SAMPLEFORMAT_IEEEFP
                               ? floatBits(float(spread(x, y, c, 8)) / 200.0f - 0.1f)
                               : spread(x, y, c, p.bits));
  if (p.photometric == PHOTOMETRIC_PALETTE) {
    // A full map of 2^bits entries per channel, e.g. 16 for 4 bits, each a multiple of 257.
    const int n = 1 << p.bits;
    p.colormap.resize(size_t(3 * n));
    for (int i = 0; i < n; ++i) {
      p.colormap[size_t(i)] = std::uint16_t(((i * 37) % 256) * 257);
      p.colormap[size_t(n + i)] = std::uint16_t((255 - i % 256) * 257);
      p.colormap[size_t(2 * n + i)] = std::uint16_t(((i * 91) % 256) * 257);
    }
  }
  return p;
}

struct DecodeCase {
  const char* name;
  TiffPage page;
  Expect expected;
  QImage::Format format;
  // Zero demands exact colours; only cases that set it allow a per-channel difference.
  int tolerance = 0;
};

TiffPage page(std::uint16_t photometric, std::uint16_t bits, std::uint16_t samples,
              const std::function<void(TiffPage&)>& tweak = {}) {
  TiffPage p;
  p.photometric = photometric;
  p.bits = bits;
  p.samples = samples;
  // The tweak runs before filled(), so a changed width, height or depth reshapes the values and
  // the map.
  if (tweak) tweak(p);
  return filled(p);
}

// The first wrong pixel stops the check, with its position and both colours in the message.
void expectPixels(const QImage& image, const TiffPage& p, const Expect& expected, int tolerance) {
  ASSERT_EQ(image.size(), QSize(p.width, p.height));
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      ASSERT_TRUE(near(image.pixel(x, y), expected(p, x, y), tolerance))
          << "at " << x << "," << y << ": " << rgbText(image.pixel(x, y)).toStdString()
          << " instead of " << rgbText(expected(p, x, y)).toStdString();
}

TEST(ImagingTiffReader, EveryLayoutDecodesToTheStoredPixels) {
  const auto grey = QImage::Format_Grayscale8, rgb = QImage::Format_RGB32,
             argb = QImage::Format_ARGB32;
  // Min-is-white stores 0 as white, so the expected grey is the scaled value flipped.
  const auto inverted = [](const TiffPage& p, int x, int y) {
    const int g = 255 - scaled(p.at(x, y, 0), p.bits);
    return qRgb(g, g, g);
  };
  // 40 x 20 in 16-pixel tiles overhangs to 48 x 32, so the reader must crop the edge tiles.
  const auto tiled = [](TiffPage& p) { p.width = 40, p.height = 20, p.tile = 16; };
  const DecodeCase cases[] = {
      {"grey 1", page(PHOTOMETRIC_MINISBLACK, 1, 1), greyOf, grey},
      {"grey 2", page(PHOTOMETRIC_MINISBLACK, 2, 1), greyOf, grey},
      {"grey 4", page(PHOTOMETRIC_MINISBLACK, 4, 1), greyOf, grey},
      {"grey 8", page(PHOTOMETRIC_MINISBLACK, 8, 1), greyOf, grey},
      {"grey 12", page(PHOTOMETRIC_MINISBLACK, 12, 1), greyOf, grey},
      {"grey 16", page(PHOTOMETRIC_MINISBLACK, 16, 1), greyOf, grey},
      {"min-is-white 1", page(PHOTOMETRIC_MINISWHITE, 1, 1), inverted, grey},
      {"min-is-white 4", page(PHOTOMETRIC_MINISWHITE, 4, 1), inverted, grey},
      {"min-is-white 1 CCITT G3",
       page(PHOTOMETRIC_MINISWHITE, 1, 1,
            [](TiffPage& p) { p.compression = COMPRESSION_CCITTFAX3; }),
       inverted, grey},
      {"min-is-white 1 CCITT G4",
       page(PHOTOMETRIC_MINISWHITE, 1, 1,
            [](TiffPage& p) { p.compression = COMPRESSION_CCITTFAX4; }),
       inverted, grey},
      {"grey 32 float",
       page(PHOTOMETRIC_MINISBLACK, 32, 1,
            [](TiffPage& p) { p.sampleFormat = SAMPLEFORMAT_IEEEFP; }),
       [](const TiffPage& p, int x, int y) {
         float f;
         const std::uint32_t v = p.at(x, y, 0);
         std::memcpy(&f, &v, 4);
         // Out-of-range floats clamp before scaling; e.g. -0.1 gives 0 and 1.175 gives 255.
         const int g = int(std::lround(std::clamp(f, 0.0f, 1.0f) * 255));
         return qRgb(g, g, g);
       },
       grey},
      {"palette 1", page(PHOTOMETRIC_PALETTE, 1, 1), paletteOf, rgb},
      {"palette 2", page(PHOTOMETRIC_PALETTE, 2, 1), paletteOf, rgb},
      {"palette 4", page(PHOTOMETRIC_PALETTE, 4, 1), paletteOf, rgb},
      {"palette 8", page(PHOTOMETRIC_PALETTE, 8, 1), paletteOf, rgb},
      {"rgb 8", page(PHOTOMETRIC_RGB, 8, 3), rgbOf, rgb},
      {"rgb 12", page(PHOTOMETRIC_RGB, 12, 3), rgbOf, rgb},
      {"rgb 16", page(PHOTOMETRIC_RGB, 16, 3), rgbOf, rgb},
      {"rgb 8 separate planes",
       page(PHOTOMETRIC_RGB, 8, 3, [](TiffPage& p) { p.planar = PLANARCONFIG_SEPARATE; }), rgbOf,
       rgb},
      {"rgba 8 unassociated",
       page(PHOTOMETRIC_RGB, 8, 4, [](TiffPage& p) { p.extras = {EXTRASAMPLE_UNASSALPHA}; }),
       rgbaOf, argb},
      {"rgba 16 unassociated",
       page(PHOTOMETRIC_RGB, 16, 4, [](TiffPage& p) { p.extras = {EXTRASAMPLE_UNASSALPHA}; }),
       rgbaOf, argb},
      {"rgba 8 unassociated separate planes",
       page(PHOTOMETRIC_RGB, 8, 4,
            [](TiffPage& p) {
              p.extras = {EXTRASAMPLE_UNASSALPHA};
              p.planar = PLANARCONFIG_SEPARATE;
            }),
       rgbaOf, argb},
      {"grey+alpha 8",
       page(PHOTOMETRIC_MINISBLACK, 8, 2, [](TiffPage& p) { p.extras = {EXTRASAMPLE_UNASSALPHA}; }),
       [](const TiffPage& p, int x, int y) {
         // Both samples are 8-bit, so they are used unscaled.
         const int g = int(p.at(x, y, 0));
         return qRgba(g, g, g, int(p.at(x, y, 1)));
       },
       argb},
      {"rgb with two unlabelled extra channels",
       page(PHOTOMETRIC_RGB, 8, 5,
            [](TiffPage& p) {
              // The two unlabelled extra samples are dropped, so the expected image is opaque RGB.
              p.extras = {EXTRASAMPLE_UNSPECIFIED, EXTRASAMPLE_UNSPECIFIED};
            }),
       rgbOf, rgb},
      {"cmyk 8", page(PHOTOMETRIC_SEPARATED, 8, 4), cmykOf, rgb},
      {"cmyk 8 separate planes LZW",
       page(PHOTOMETRIC_SEPARATED, 8, 4,
            [](TiffPage& p) {
              p.planar = PLANARCONFIG_SEPARATE;
              p.compression = COMPRESSION_LZW;
            }),
       cmykOf, rgb},
      {"rgb 8 LZW with predictor",
       page(PHOTOMETRIC_RGB, 8, 3,
            [](TiffPage& p) {
              p.compression = COMPRESSION_LZW;
              p.predictor = PREDICTOR_HORIZONTAL;
            }),
       rgbOf, rgb},
      {"grey 16 Deflate with predictor",
       page(PHOTOMETRIC_MINISBLACK, 16, 1,
            [](TiffPage& p) {
              p.compression = COMPRESSION_ADOBE_DEFLATE;
              p.predictor = PREDICTOR_HORIZONTAL;
            }),
       greyOf, grey},
      {"palette 8 PackBits",
       page(PHOTOMETRIC_PALETTE, 8, 1, [](TiffPage& p) { p.compression = COMPRESSION_PACKBITS; }),
       paletteOf, rgb},
      {"rgb 8 tiled", page(PHOTOMETRIC_RGB, 8, 3, tiled), rgbOf, rgb},
      {"grey 1 tiled", page(PHOTOMETRIC_MINISBLACK, 1, 1, tiled), greyOf, grey},
      {"palette 4 tiled PackBits",
       page(PHOTOMETRIC_PALETTE, 4, 1,
            [&](TiffPage& p) {
              // Tiling comes first, then compression, in one tweak.
              tiled(p);
              p.compression = COMPRESSION_PACKBITS;
            }),
       paletteOf, rgb},
      {"rgba 8 tiled separate planes Deflate",
       page(PHOTOMETRIC_RGB, 8, 4,
            [&](TiffPage& p) {
              tiled(p);
              p.extras = {EXTRASAMPLE_UNASSALPHA};
              p.planar = PLANARCONFIG_SEPARATE;
              p.compression = COMPRESSION_ADOBE_DEFLATE;
            }),
       rgbaOf, argb},
      {"rgb 8 in one strip", page(PHOTOMETRIC_RGB, 8, 3, [](TiffPage& p) { p.rowsPerStrip = 7; }),
       rgbOf, rgb},
  };
  // Each case becomes a one-page file; params must report the stored depth and sample count, not
  // those of the output image.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray file = writeTiff({c.page});
    ASSERT_FALSE(file.isEmpty());
    const auto image = decodeBytes(file, QStringLiteral("a.tif"));
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    EXPECT_EQ(image->params.format, FileFormat::Tiff);
    EXPECT_EQ(image->params.bitsPerSample, c.page.bits);
    EXPECT_EQ(image->params.samplesPerPixel, c.page.samples);
    EXPECT_EQ(image->pixels.format(), c.format);
    expectPixels(image->pixels, c.page, c.expected, c.tolerance);
  }
}

TEST(ImagingTiffReader, AlphaOfEveryKindBecomesStraightAlpha) {
  // Associated alpha stores colour times alpha: 85 is a third, so multiples of 3 come back exactly.
  struct Case {
    const char* name;
    std::vector<std::uint16_t> extras;
    std::uint32_t stored[4];
    QRgb expected;
  };
  // Associated colour is divided by alpha: 30 at 85 gives 30 * 255 / 85 = 90, and 81 gives 243.
  const Case cases[] = {
      {"associated, a third", {EXTRASAMPLE_ASSOCALPHA}, {30, 60, 81, 85}, qRgba(90, 180, 243, 85)},
      {"associated, opaque", {EXTRASAMPLE_ASSOCALPHA}, {30, 60, 81, 255}, qRgba(30, 60, 81, 255)},
      {"associated, clear", {EXTRASAMPLE_ASSOCALPHA}, {0, 0, 0, 0}, qRgba(0, 0, 0, 0)},
      {"unassociated, a third", {EXTRASAMPLE_UNASSALPHA}, {30, 60, 81, 85}, qRgba(30, 60, 81, 85)},
      {"unassociated, clear", {EXTRASAMPLE_UNASSALPHA}, {30, 60, 81, 0}, qRgba(30, 60, 81, 0)},
      // Without ExtraSamples a fourth RGB sample is read as associated alpha, as libtiff does.
      {"unlabelled", {}, {30, 60, 81, 85}, qRgba(90, 180, 243, 85)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TiffPage p;
    // Values are set by hand, not by filled(), with the default 8 bits.
    p.width = 3, p.height = 2, p.photometric = PHOTOMETRIC_RGB, p.samples = 4, p.extras = c.extras;
    // All six pixels hold the same samples, so the checked pixel (2, 1), the last, stands for all.
    for (int i = 0; i < 6; ++i)
      p.values.insert(p.values.end(), c.stored, c.stored + 4);
    const auto image = decodeBytes(writeTiff({p}), QStringLiteral("a.tif"));
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    EXPECT_EQ(image->pixels.format(), QImage::Format_ARGB32);
    EXPECT_EQ(rgbText(image->pixels.pixel(2, 1)), rgbText(c.expected));
  }
}

TEST(ImagingTiffReader, JpegCompressedYCbCrComesBackAsRgb) {
  TiffPage p;
  // 37 x 21 matches no JPEG block size, and 16-row strips leave a 5-row last strip, so partial
  // blocks and strips are decoded.
  p.width = 37, p.height = 21, p.photometric = PHOTOMETRIC_YCBCR, p.samples = 3;
  p.compression = COMPRESSION_JPEG, p.rowsPerStrip = 16;
  // Smooth colours, which survive JPEG and chroma subsampling closely.
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      p.values.insert(p.values.end(), {std::uint32_t(60 + 3 * x), std::uint32_t(200 - 4 * y),
                                       std::uint32_t(90 + x + y)});
  const auto image = decodeBytes(writeTiff({p}), QStringLiteral("a.tif"));
  ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
  EXPECT_EQ(image->pixels.format(), QImage::Format_RGB32);
  // JPEG is lossy, so each channel may differ by up to 8.
  expectPixels(image->pixels, p, rgbOf, 8);
}

// Uncompressed YCbCr with 2 x 2 subsampling goes through libtiff's own conversion: grey blocks
// (both chroma values 128) come back exactly, a red block closely.
TEST(ImagingTiffReader, SubsampledYCbCrIsConverted) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("y.tif"));
  // Four 2 x 2 blocks across and three block rows.
  const int w = 8, h = 6;
  TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
  ASSERT_TRUE(tif);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
  // Each 2 x 2 block is stored as four luma bytes followed by one Cb and one Cr.
  TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
  // Two rows per strip put exactly one row of blocks in each strip.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // Largest value is 10 + 7 * 20 + 5 * 7 = 185, so it fits a byte.
  const auto luma = [](int x, int y) { return std::uint8_t(10 + x * 20 + y * 7); };
  for (int strip = 0; strip < h / 2; ++strip) {
    std::vector<std::uint8_t> data;
    for (int bx = 0; bx < w; bx += 2) {
      const int y0 = strip * 2;
      data.insert(data.end(),
                  {luma(bx, y0), luma(bx + 1, y0), luma(bx, y0 + 1), luma(bx + 1, y0 + 1)});
      // The last block of the last strip covers x 6..7, y 4..5, the area checked against red
      // below.
      const bool red = strip == 2 && bx == 6;
      data.insert(data.end(), {std::uint8_t(red ? 85 : 128), std::uint8_t(red ? 255 : 128)});
    }
    // Replace the red block's luma with that of pure red.
    if (strip == 2) std::fill_n(data.end() - 6, 4, std::uint8_t(76));
    // The strip is written as raw bytes, without compression.
    ASSERT_GE(TIFFWriteEncodedStrip(tif, std::uint32_t(strip), data.data(), tmsize_t(data.size())),
              0);
  }
  TIFFClose(tif);

  const auto image = decodeBytes(readFileBytes(path), QStringLiteral("y.tif"));
  ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
  ASSERT_EQ(image->pixels.size(), QSize(w, h));
  EXPECT_FALSE(image->pixels.hasAlphaChannel());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The red block is converted arithmetically, so 3 per channel is allowed; grey blocks must
      // match their luma exactly.
      if (y >= 4 && x >= 6) {
        EXPECT_TRUE(near(image->pixels.pixel(x, y), qRgb(255, 0, 0), 3))
            << rgbText(image->pixels.pixel(x, y)).toStdString();
        continue;
      }
      const int g = luma(x, y);
      ASSERT_EQ(rgbText(image->pixels.pixel(x, y)), rgbText(qRgb(g, g, g))) << x << "," << y;
    }
}

TEST(ImagingTiffReader, EveryPageIsCountedAndReadOnItsOwn) {
  const std::vector<TiffPage> pages = {
      page(PHOTOMETRIC_MINISBLACK, 8, 1, [](TiffPage& p) { p.width = 5, p.height = 4; }),
      page(PHOTOMETRIC_RGB, 8, 3,
           [](TiffPage& p) {
             p.width = 7, p.height = 3;
             p.compression = COMPRESSION_LZW;
           }),
      page(PHOTOMETRIC_PALETTE, 4, 1,
           [](TiffPage& p) { p.width = 20, p.height = 18, p.tile = 16; }),
  };
  const Expect expected[] = {greyOf, rgbOf, paletteOf};
  const QByteArray file = writeTiff(pages);
  // Info reads only what it needs: the page count, and the size of the first page, 5 x 4.
  const auto info = infoOfBytes(file, QStringLiteral("a.tif"));
  ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
  EXPECT_EQ(info->pageCount, 3);
  EXPECT_EQ(QSize(info->width, info->height), QSize(5, 4));

  // One open buffer serves all reads, so the reader must seek to each page itself.
  QBuffer buffer;
  buffer.setData(file);
  buffer.open(QIODevice::ReadOnly);
  // Backwards, so that no page relies on the one read before it.
  for (int i = 2; i >= 0; --i) {
    SCOPED_TRACE(i);
    const auto image = readImage(buffer, QStringLiteral("a.tif"), i, {});
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    EXPECT_EQ(image->params.pageCount, 3);
    EXPECT_EQ(image->params.bitsPerSample, pages[size_t(i)].bits);
    expectPixels(image->pixels, pages[size_t(i)], expected[i], 0);
  }
  // Asking for page 3 of a three-page file is treated as corrupt input.
  const auto beyond = readImage(buffer, QStringLiteral("a.tif"), 3, {});
  ASSERT_FALSE(beyond.ok());
  EXPECT_EQ(beyond.error().kind, ErrorKind::Corrupt);
}

TEST(ImagingTiffReader, OrientationResolutionAndTextTagsAreApplied) {
  TiffPage p = page(PHOTOMETRIC_RGB, 8, 3, [](TiffPage& t) {
    t.width = 6, t.height = 4;
    t.orientation = ORIENTATION_RIGHTTOP;  // 6: the stored picture is turned a quarter clockwise
    // Per-centimetre values times 2.54 give 118.11 -> 300 and 59.055 -> 150 dots per inch.
    t.xres = 118.11f, t.yres = 59.055f, t.unit = RESUNIT_CENTIMETER;
    t.model = "Camera X";
    t.software = "Writer 2";
  });
  // Page 0 is written with a zero EXIF link, then the EXIF directory is written to learn its
  // offset, and page 0 is reopened to store the real link.
  const QByteArray file = writeTiff({p}, [](TIFF* tif) {
    // An EXIF sub-directory with the camera settings, linked from the page.
    TIFFSetField(tif, TIFFTAG_EXIFIFD, std::uint64_t(0));
    TIFFWriteDirectory(tif);
    TIFFCreateEXIFDirectory(tif);
    TIFFSetField(tif, EXIFTAG_EXPOSURETIME, 1.0 / 250);
    TIFFSetField(tif, EXIFTAG_FNUMBER, 2.8);
    TIFFSetField(tif, EXIFTAG_DATETIMEORIGINAL, "2021:05:06 07:08:09");
    std::uint64_t exif = 0;
    TIFFWriteCustomDirectory(tif, &exif);
    TIFFSetDirectory(tif, 0);
    TIFFSetField(tif, TIFFTAG_EXIFIFD, exif);
  });
  const auto info = infoOfBytes(file, QStringLiteral("a.tif"));
  ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
  const auto image = decodeBytes(file, QStringLiteral("a.tif"));
  ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
  // Both the info pass and the full decode must report the same turned size, resolution and EXIF
  // values.
  for (const ReaderParams& params : {info.value(), image->params}) {
    EXPECT_EQ(params.orientation, 6);
    // Orientation 6 swaps the stored 6 x 4 into an upright 4 x 6.
    EXPECT_EQ(QSize(params.width, params.height), QSize(4, 6));
    EXPECT_EQ(params.dpiX, 300);
    EXPECT_EQ(params.dpiY, 150);
    EXPECT_EQ(params.exif.cameraModel, QStringLiteral("Camera X"));
    EXPECT_EQ(params.exif.software, QStringLiteral("Writer 2"));
    EXPECT_NEAR(params.exif.exposureTime, 0.004, 1e-6);
    EXPECT_NEAR(params.exif.fNumber, 2.8, 1e-6);
    EXPECT_EQ(params.exif.dateTimeOriginal, QStringLiteral("2021:05:06 07:08:09"));
  }
  // Upright, the stored top-left pixel is at the top right and the bottom-left at the top left.
  ASSERT_EQ(image->pixels.size(), QSize(4, 6));
  EXPECT_EQ(rgbText(image->pixels.pixel(3, 0)), rgbText(rgbOf(p, 0, 0)));
  EXPECT_EQ(rgbText(image->pixels.pixel(0, 0)), rgbText(rgbOf(p, 0, 3)));
  // The stored bottom-right pixel ends at the bottom left.
  EXPECT_EQ(rgbText(image->pixels.pixel(0, 5)), rgbText(rgbOf(p, 5, 3)));
}

TEST(ImagingTiffReader, CameraRawNamesAreLeftToTheirReader) {
  const QByteArray file = writeTiff({page(PHOTOMETRIC_MINISBLACK, 8, 1)});
  const FormatEntry& tiff = tiffFormat();
  // The probe sees the first 64 bytes and the suffix; TIFF bytes are accepted under TIFF, empty or
  // unrelated suffixes.
  for (const char* suffix : {"tif", "tiff", "", "dat"})
    EXPECT_TRUE(tiff.probe(file.first(64), QString::fromLatin1(suffix))) << suffix;
  // The same bytes are refused under camera raw suffixes.
  for (const char* suffix : {"dng", "nef", "cr2", "arw", "orf"})
    EXPECT_FALSE(tiff.probe(file.first(64), QString::fromLatin1(suffix))) << suffix;
  // A little-endian BigTIFF header is accepted with no suffix.
  const char big[] = "II+\0\x08\0\0\0";
  EXPECT_TRUE(tiff.probe(QByteArrayView(big, 8), QString()));
}

// A classic little-endian TIFF assembled entry by entry, for faults libtiff will not write.
struct RawEntry {
  std::uint16_t tag, type;
  std::vector<std::uint32_t> values;
};

struct RawIfd {
  std::vector<RawEntry> entries;
  int next = -1;  // index of the following directory, -1 for none
};

// Layout: 8-byte header, the data at offset 8, padding to an even size, then each directory
// followed by the values that do not fit in its entries.
QByteArray buildTiff(const QByteArray& data, const std::vector<RawIfd>& ifds) {
  const auto put16 = [](QByteArray& b, std::uint32_t v) {
    b.append(char(v & 0xFF)).append(char(v >> 8));
  };
  const auto put32 = [&](QByteArray& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
  };
  // The little-endian classic TIFF signature.
  QByteArray out("II*\0", 4);
  put32(out, 0);  // first directory, set below
  out.append(data);
  // Directories must start on an even offset.
  if (out.size() % 2) out.append('\0');
  std::vector<std::uint32_t> starts;
  std::vector<qsizetype> nextFields;
  for (const RawIfd& ifd : ifds) {
    starts.push_back(std::uint32_t(out.size()));
    // Entry count, 12 bytes per entry and the next-directory offset; e.g. 9 entries give 2 + 108 +
    // 4 = 114.
    const qsizetype dirSize = 2 + 12 * qsizetype(ifd.entries.size()) + 4;
    QByteArray dir, extra;
    put16(dir, std::uint32_t(ifd.entries.size()));
    for (const RawEntry& e : ifd.entries) {
      QByteArray value;
      for (std::uint32_t v : e.values)
        e.type == 3 ? put16(value, v) : put32(value, v);
      put16(dir, e.tag);
      put16(dir, e.type);
      // Type 5 values come in pairs, so the count is half the number of values.
      put32(dir, std::uint32_t(e.type == 5 ? e.values.size() / 2 : e.values.size()));
      // Values of up to four bytes sit inside the entry, zero-padded; longer ones go after the
      // directory.
      if (value.size() <= 4) {
        dir.append(value.leftJustified(4, '\0'));
      } else {
        // The offset counts past this directory and any values already placed after it.
        put32(dir, std::uint32_t(out.size() + dirSize + extra.size()));
        extra.append(value);
      }
    }
    // Kept so the link can be filled in once every directory's start is known.
    nextFields.push_back(out.size() + dir.size());
    put32(dir, 0);
    out.append(dir).append(extra);
  }
  const auto set32 = [&](qsizetype at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out[at + i] = char((v >> (8 * i)) & 0xFF);
  };
  // Needs at least one directory.
  set32(4, starts.front());
  for (size_t i = 0; i < ifds.size(); ++i)
    if (ifds[i].next >= 0) set32(nextFields[i], starts[size_t(ifds[i].next)]);
  return out;
}

// A 4 x 2 grey page whose 8 pixel bytes sit right after the header.
std::vector<RawEntry> greyEntries(std::uint32_t width = 4, std::uint32_t height = 2,
                                  std::uint32_t offset = 8, std::uint32_t count = 8) {
  // Tags ascend as TIFF requires, and rows per strip equals the height, so the page is one strip
  // at offset 8.
  return {{256, 4, {width}}, {257, 4, {height}}, {258, 3, {8}},
          {259, 3, {1}},     {262, 3, {1}},      {273, 4, {offset}},
          {277, 3, {1}},     {278, 4, {height}}, {279, 4, {count}}};
}

// Replaces the entry with the same tag, or adds it and sorts again to keep the tags ascending.
std::vector<RawEntry> with(std::vector<RawEntry> entries, const RawEntry& changed) {
  for (RawEntry& e : entries)
    if (e.tag == changed.tag) {
      e = changed;
      return entries;
    }
  entries.push_back(changed);
  std::sort(entries.begin(), entries.end(),
            [](const RawEntry& a, const RawEntry& b) { return a.tag < b.tag; });
  return entries;
}

TEST(ImagingTiffReader, HandBuiltPagesDecode) {
  const QByteArray pixels("\x00\x10\x20\x30\x40\x50\x60\x70", 8);
  const auto image = decodeBytes(buildTiff(pixels, {{greyEntries()}}), QStringLiteral("a.tif"));
  ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
  // Four pixels per row, so (3, 1) is byte 7 of the data and (1, 0) byte 1.
  EXPECT_EQ(qGray(image->pixels.pixel(3, 1)), 0x70);
  EXPECT_EQ(qGray(image->pixels.pixel(1, 0)), 0x10);
}

TEST(ImagingTiffReader, BrokenFilesGiveAnErrorOfTheirKind) {
  const QByteArray pixels(8, '\x40');
  // 12 entries, four per channel, where a 4-bit map needs 16 per channel.
  std::vector<std::uint32_t> shortMap(3 * 4, 0);
  // The file's size does not depend on the strip's offset, so a second build can aim it at the
  // last 3 bytes.
  const auto stripAtEnd = [&] {
    // Offset size - 3 with a count of 8 puts 5 of the strip's bytes past the end.
    const auto size = std::uint32_t(buildTiff(pixels, {{greyEntries()}}).size());
    return buildTiff(pixels, {{greyEntries(4, 2, size - 3, 8)}});
  }();
  struct Case {
    const char* name;
    QByteArray file;
    bool infoOk;
    ErrorKind readKind;
  };
  // Each case sets whether the info pass should still succeed and which kind of error the full
  // decode must give.
  const Case cases[] = {
      {"claiming 60000 x 60000",
       buildTiff(pixels, {{with(greyEntries(60000, 60000), {278, 4, {1}})}}), true,
       ErrorKind::TooLarge},
      {"claiming more rows than its strips hold",
       buildTiff(pixels, {{with(greyEntries(4, 5000), {278, 4, {2}})}}), true, ErrorKind::Corrupt},
      {"strip beyond the end of the file", buildTiff(pixels, {{greyEntries(4, 2, 5000)}}), true,
       ErrorKind::Corrupt},
      {"strip running past the end of the file", stripAtEnd, true, ErrorKind::Corrupt},
      {"4-bit palette page whose map is too short",
       buildTiff(pixels, {{with(with(with(greyEntries(), {258, 3, {4}}), {262, 3, {3}}),
                                {320, 3, shortMap})}}),
       false, ErrorKind::Corrupt},
      {"zero bits per sample", buildTiff(pixels, {{with(greyEntries(), {258, 3, {0}})}}), false,
       ErrorKind::Corrupt},
      {"33 bits per sample", buildTiff(pixels, {{with(greyEntries(), {258, 3, {33}})}}), true,
       ErrorKind::Unsupported},
      {"zero width", buildTiff(pixels, {{greyEntries(0, 2)}}), false, ErrorKind::Corrupt},
      {"tiles of 2^31 pixels",
       buildTiff(pixels,
                 {{with(with(with(with(greyEntries(), {322, 4, {0x80000000u}}), {323, 4, {16}}),
                             {324, 4, {8}}),
                        {325, 4, {8}})}}),
       true, ErrorKind::Corrupt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto info = infoOfBytes(c.file, QStringLiteral("a.tif"));
    // Faults visible in the header alone must already fail the info pass; the others only fail at
    // decode.
    EXPECT_EQ(info.ok(), c.infoOk) << (info.ok() ? "" : info.error().message.toStdString());
    expectDecodeError(c.file, QStringLiteral("a.tif"), c.readKind);
  }
}

// libtiff drops a colour map of the wrong length; an 8-bit page without one is read as grey, so
// no index can reach past a map.
TEST(ImagingTiffReader, EightBitPaletteWithoutAUsableMapReadsAsGrey) {
  const QByteArray pixels("\x00\x10\x20\x30\x40\xFF\x60\x70", 8);
  // 48 entries, 16 per channel, where an 8-bit page needs 256.
  const std::vector<std::uint32_t> shortMap(3 * 16, 0xFFFF);
  const auto image = decodeBytes(
      buildTiff(pixels, {{with(with(greyEntries(), {262, 3, {3}}), {320, 3, shortMap})}}),
      QStringLiteral("a.tif"));
  ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
  EXPECT_EQ(image->pixels.format(), QImage::Format_Grayscale8);
  // Pixels come back as their stored bytes: (1, 1) is byte 5 and (3, 1) is byte 7.
  EXPECT_EQ(qGray(image->pixels.pixel(1, 1)), 0xFF);
  EXPECT_EQ(qGray(image->pixels.pixel(3, 1)), 0x70);
}

TEST(ImagingTiffReader, DirectoryLoopsEndTheCount) {
  const QByteArray pixels("\x00\x10\x20\x30\x40\x50\x60\x70", 8);
  struct Case {
    const char* name;
    std::vector<RawIfd> ifds;
    int pages;
  };
  // Next is a directory index, so 0 points back to the first directory.
  const Case cases[] = {
      {"a page pointing at itself", {{greyEntries(), 0}}, 1},
      {"the second page pointing back at the first", {{greyEntries(), 1}, {greyEntries(), 0}}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray file = buildTiff(pixels, c.ifds);
    const auto info = infoOfBytes(file, QStringLiteral("a.tif"));
    ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
    EXPECT_EQ(info->pageCount, c.pages);
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    // Every counted page reads, and the index just past the count must fail.
    for (int i = 0; i < c.pages; ++i) {
      const auto image = readImage(buffer, QStringLiteral("a.tif"), i, {});
      ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
      EXPECT_EQ(qGray(image->pixels.pixel(3, 1)), 0x70);
    }
    EXPECT_FALSE(readImage(buffer, QStringLiteral("a.tif"), c.pages, {}).ok());
  }
}

// A cut file fails to read its last page, whose directory ends the file; an earlier page reads
// only when everything it needs is still there, and then gives the very same pixels.
TEST(ImagingTiffReader, TruncationNeverGivesOtherPixels) {
  // Returns a tweak making a 40 x 20 page with the given compression and tile side, 0 meaning
  // strips.
  const auto tweak = [](std::uint16_t compression, std::uint32_t tile) {
    return [=](TiffPage& p) {
      p.width = 40, p.height = 20, p.compression = compression, p.tile = tile;
    };
  };
  struct Case {
    const char* name;
    QByteArray file;
  };
  TiffPage jpeg = page(PHOTOMETRIC_YCBCR, 8, 3, tweak(COMPRESSION_JPEG, 0));
  // Set after page() because the strip height does not change the values.
  jpeg.rowsPerStrip = 16;
  const Case cases[] = {
      {"strips", writeTiff({page(PHOTOMETRIC_RGB, 8, 3, tweak(COMPRESSION_NONE, 0))})},
      {"LZW strips", writeTiff({page(PHOTOMETRIC_RGB, 8, 3, tweak(COMPRESSION_LZW, 0))})},
      {"Deflate tiles", writeTiff({page(PHOTOMETRIC_RGB, 8, 4,
                                        [&](TiffPage& p) {
                                          tweak(COMPRESSION_ADOBE_DEFLATE, 16)(p);
                                          p.extras = {EXTRASAMPLE_UNASSALPHA};
                                        })})},
      {"JPEG", writeTiff({jpeg})},
      {"CCITT G4",
       writeTiff({page(PHOTOMETRIC_MINISWHITE, 1, 1, tweak(COMPRESSION_CCITTFAX4, 0))})},
      {"three pages", writeTiff({page(PHOTOMETRIC_MINISBLACK, 8, 1), page(PHOTOMETRIC_RGB, 8, 3),
                                 page(PHOTOMETRIC_PALETTE, 8, 1)})},
  };
  // A fresh buffer for each read, so no state carries over between reads.
  const auto readPage = [](const QByteArray& file, int page) {
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    return readImage(buffer, QStringLiteral("a.tif"), page, {});
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto info = infoOfBytes(c.file, QStringLiteral("a.tif"));
    ASSERT_TRUE(info.ok());
    std::vector<QImage> full;
    // The whole file must read, so value() is taken without checking.
    for (int i = 0; i < info->pageCount; ++i)
      full.push_back(readPage(c.file, i).value().pixels);
    // About 150 cuts across the file, e.g. 15000 bytes gives a step of 100; the last 64 bytes are
    // cut one by one.
    const qsizetype step = std::max<qsizetype>(1, c.file.size() / 150);
    for (qsizetype cut = 0; cut < c.file.size(); cut += (cut + 64 >= c.file.size() ? 1 : step)) {
      SCOPED_TRACE(cut);
      const QByteArray part = c.file.left(cut);
      const auto partInfo = infoOfBytes(part, QStringLiteral("a.tif"));
      // A cut file may fail the info pass, but when it passes it may not claim more pages.
      if (partInfo.ok()) {
        EXPECT_LE(partInfo->pageCount, info->pageCount);
      }
      for (int i = 0; i < info->pageCount; ++i) {
        const auto image = readPage(part, i);
        // A truncated read must either match the full read exactly or fail as corrupt.
        if (image.ok()) {
          ASSERT_EQ(image->pixels, full[size_t(i)]) << "page " << i;
        } else {
          EXPECT_EQ(image.error().kind, ErrorKind::Corrupt) << image.error().message.toStdString();
        }
        if (i == info->pageCount - 1) {
          EXPECT_FALSE(image.ok()) << "page " << i;
        }
      }
    }
  }
}

TEST(ImagingTiffReader, PixelLimitAndAbortFlagAreHonoured) {
  const QByteArray file = writeTiff({page(PHOTOMETRIC_RGB, 8, 3, [](TiffPage& p) {
    p.width = 50, p.height = 40, p.rowsPerStrip = 4;
  })});
  ReadOptions options;
  // 50 x 40 is 2000 pixels; one under that is refused and exactly 2000 passes, so the limit is
  // inclusive.
  options.pixelLimit = 50 * 40 - 1;
  const auto refused = decodeBytes(file, QStringLiteral("a.tif"), options);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, ErrorKind::TooLarge);
  options.pixelLimit = 50 * 40;
  EXPECT_TRUE(decodeBytes(file, QStringLiteral("a.tif"), options).ok());

  // The flag turns during the decode: the reader must notice it at the next strip.
  expectAbortFromReport(file, QStringLiteral("a.tif"), 1, options);
}

}  // namespace

namespace lumora::testing {
namespace {

// Palette TIFFs from an outside writer decode to the colours that writer means, page by page
// (PIL scales its 8-bit palette by 256, so a colour map read by rounding comes out one low).
TEST(TiffReaderPalette, ColoursMatchTheWritersOwnReading) {
  QTemporaryDir dir;
  // The script makes two 23 x 7 palette pages, saves each one's own RGB conversion as raw bytes,
  // and writes a one-page and a two-page TIFF.
  const QString script = QStringLiteral(R"(
import sys
from PIL import Image
out = sys.argv[1]
pages = []
for seed in (0, 1):
    im = Image.new('P', (23, 7))
    im.putpalette([(i * 37 + seed * 11 + c * 53) % 256 for i in range(256) for c in range(3)])
    im.putdata([(x * 13 + y * 29 + seed) % 256 for y in range(7) for x in range(23)])
    pages.append(im)
    open('%s/page%d.rgb' % (out, seed), 'wb').write(im.convert('RGB').tobytes())
pages[0].save(out + '/single.tif')
pages[0].save(out + '/multi.tif', save_all=True, append_images=pages[1:])
)");
  // Empty when PIL cannot run, false when the script fails.
  const auto ran = runPil(script, dir.path());
  if (!ran) GTEST_SKIP() << "python3 with PIL is not installed";
  ASSERT_TRUE(*ran);
  const auto expected = [&](int page) {
    QFile file(dir.filePath(QStringLiteral("page%1.rgb").arg(page)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  };
  // Copies only width * 3 bytes per row, dropping line padding; 23 pixels give 69 bytes of a
  // 72-byte line.
  const auto rgb = [](const QImage& image) {
    const QImage converted = image.convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    for (int y = 0; y < converted.height(); ++y)
      bytes.append(reinterpret_cast<const char*>(converted.constScanLine(y)),
                   converted.width() * 3);
    return bytes;
  };
  // The single file's page and both pages of the multi-page file are each checked against their
  // own RGB dump.
  for (const auto& [file, page] :
       {std::pair{"single.tif", 0}, std::pair{"multi.tif", 0}, std::pair{"multi.tif", 1}}) {
    SCOPED_TRACE(std::string(file) + " page " + std::to_string(page));
    auto read = imaging::readImage(dir.filePath(QLatin1String(file)), page);
    ASSERT_TRUE(read) << read.error().message.toStdString();
    EXPECT_TRUE(rgb(read->pixels) == expected(page));
  }
}

}  // namespace
}  // namespace lumora::testing
