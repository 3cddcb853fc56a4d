/*
 * Writes fixture image files straight through libjpeg and libpng into memory, and builds a
 * four-colour test picture. encodeJpeg converts a QImage to RGB32 and feeds the compressor one
 * scanline at a time, working out grey or CMYK samples for each pixel when the fixture asks for
 * them. encodePng does not take a picture: it takes raw sample values from the fixture, packs them
 * to the chosen bit depth and adds the optional tRNS, pHYs and gAMA chunks. Both encoders collect
 * their output in memory and return it as a QByteArray.
 */
#include "encoders.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <stdexcept>

namespace lumora::testing {

QByteArray encodeJpeg(const QImage& source, const JpegFixture& f) {
  // Converting first gives a fixed 32-bit layout, so each scanline can be read below as an array
  // of QRgb values.
  const QImage picture = source.convertToFormat(QImage::Format_RGB32);
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates buffer and sets size as it writes; the bytes are copied out and the buffer
  // released after compression ends.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(picture.width());
  cinfo.image_height = static_cast<JDIMENSION>(picture.height());
  // AdobeCmyk differs from Cmyk only in its inverted samples and the Adobe marker.
  const bool cmyk = f.color == JpegColor::Cmyk || f.color == JpegColor::AdobeCmyk;
  cinfo.input_components = f.color == JpegColor::Grey ? 1 : (cmyk ? 4 : 3);
  cinfo.in_color_space = f.color == JpegColor::Grey ? JCS_GRAYSCALE : (cmyk ? JCS_CMYK : JCS_RGB);
  // jpeg_set_defaults reads in_color_space to choose the stored colour space, so the component
  // count and colour space must be set before it, and quality and progression after it, because it
  // resets them.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, f.quality, TRUE);
  if (f.progressive) jpeg_simple_progression(&cinfo);
  // A JFIF header describes only grey or YCbCr data, so CMYK files are written without one.
  cinfo.write_JFIF_header = !cmyk;
  cinfo.write_Adobe_marker = f.color == JpegColor::AdobeCmyk;
  cinfo.density_unit = static_cast<UINT8>(f.densityUnit);
  cinfo.X_density = static_cast<UINT16>(f.densityX);
  cinfo.Y_density = static_cast<UINT16>(f.densityY);
  jpeg_start_compress(&cinfo, TRUE);
  // Sized for four components, the most any mode uses, so one buffer serves the grey, RGB and CMYK
  // layouts.
  std::vector<JSAMPLE> row(size_t(picture.width()) * 4);
  while (cinfo.next_scanline < cinfo.image_height) {
    const auto* px = reinterpret_cast<const QRgb*>(picture.constScanLine(int(cinfo.next_scanline)));
    for (int x = 0; x < picture.width(); ++x) {
      const int r = qRed(px[x]), g = qGreen(px[x]), b = qBlue(px[x]);
      if (f.color == JpegColor::Grey) {
        // Grey fixtures keep only the green channel, so pictures meant to give a known grey need
        // equal channels.
        row[x] = JSAMPLE(g);
      } else if (cmyk) {
        // Plain CMYK: 255 = full ink. Adobe files store the inverse.
        const int k = 255 - std::max({r, g, b});
        // Example: r=255, g=128, b=0 gives k=0, c=0, m=127, y=255, left as they are by the scaling
        // because 255-k is 255.
        int c = 255 - r - k, m = 255 - g - k, y = 255 - b - k;
        // Pure black would make 255-k zero in the division below, so its other inks are set to
        // zero instead.
        if (k == 255)
          c = m = y = 0;
        else {
          // Example: r=128, g=64, b=0 gives k=127, m=64, y=128, scaled by 255/128 to m=127, y=255.
          c = c * 255 / (255 - k), m = m * 255 / (255 - k), y = y * 255 / (255 - k);
        }
        const bool inv = f.color == JpegColor::AdobeCmyk;
        row[x * 4] = JSAMPLE(inv ? 255 - c : c);
        row[x * 4 + 1] = JSAMPLE(inv ? 255 - m : m);
        row[x * 4 + 2] = JSAMPLE(inv ? 255 - y : y);
        row[x * 4 + 3] = JSAMPLE(inv ? 255 - k : k);
      } else {
        row[x * 3] = JSAMPLE(r), row[x * 3 + 1] = JSAMPLE(g), row[x * 3 + 2] = JSAMPLE(b);
      }
    }
    // One row per call; jpeg_write_scanlines advances next_scanline, and that ends the loop.
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // QByteArray copies the bytes here, which is why the buffer can be released on the next line.
  QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(size));
  std::free(buffer);
  return out;
}

namespace {
// The io pointer is the QByteArray passed to png_set_write_fn, so every block libpng writes is
// appended to out.
void appendBytes(png_structp png, png_bytep data, size_t length) {
  static_cast<QByteArray*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), qsizetype(length));
}
// Everything already lands in the array, so a flush has nothing to do.
void flushNothing(png_structp) {}
}  // namespace

QByteArray encodePng(const PngFixture& f) {
  QByteArray out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here; the structs are destroyed and the failure is
  // turned into an exception.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("PNG fixture encoding failed");
  }
  png_set_write_fn(png, &out, appendBytes, flushNothing);
  png_set_IHDR(png, info, png_uint_32(f.width), png_uint_32(f.height), f.bitDepth, f.colorType,
               f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (f.colorType == 3) {
    std::vector<png_color> pal;
    std::vector<png_byte> alpha;
    for (QRgb c : f.palette) {
      pal.push_back({png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))});
      alpha.push_back(png_byte(qAlpha(c)));
    }
    png_set_PLTE(png, info, pal.data(), int(pal.size()));
    // tRNS is written only when some palette entry is not fully opaque, so an all-opaque palette
    // carries no tRNS chunk.
    bool translucent = false;
    for (png_byte a : alpha)
      translucent |= a != 255;
    if (translucent) png_set_tRNS(png, info, alpha.data(), int(alpha.size()), nullptr);
  }
  if (f.colorType == 0 && f.transparentGrey >= 0) {
    png_color_16 t{};
    t.gray = png_uint_16(f.transparentGrey);
    png_set_tRNS(png, info, nullptr, 0, &t);
  }
  if (f.colorType == 2 && f.transparentRgb[0] >= 0) {
    png_color_16 t{};
    t.red = png_uint_16(f.transparentRgb[0]);
    t.green = png_uint_16(f.transparentRgb[1]);
    t.blue = png_uint_16(f.transparentRgb[2]);
    png_set_tRNS(png, info, nullptr, 0, &t);
  }
  if (f.physPerMetre > 0)
    png_set_pHYs(png, info, png_uint_32(f.physPerMetre), png_uint_32(f.physPerMetre),
                 PNG_RESOLUTION_METER);
  if (f.gamma > 0) png_set_gAMA(png, info, f.gamma);
  png_write_info(png, info);

  // Samples per pixel for each colour type; type 6 (RGBA) falls through to 4.
  const int channels = f.colorType == 0 || f.colorType == 3 ? 1
                       : f.colorType == 4                   ? 2
                       : f.colorType == 2                   ? 3
                                                            : 4;
  const size_t perRow = size_t(f.width) * size_t(channels);
  // png_get_rowbytes gives the packed row length for the IHDR settings, e.g. 16-bit RGB at width 3
  // takes 18 bytes.
  std::vector<png_byte> packed(png_get_rowbytes(png, info));
  std::vector<std::vector<png_byte>> rows(size_t(f.height));
  for (int y = 0; y < f.height; ++y) {
    // Depths below 8 OR their bits into the row, so it is cleared before each row is built.
    std::fill(packed.begin(), packed.end(), 0);
    for (size_t i = 0; i < perRow; ++i) {
      const unsigned v = f.samples[size_t(y) * perRow + i];
      if (f.bitDepth == 16) {
        packed[i * 2] = png_byte(v >> 8);
        packed[i * 2 + 1] = png_byte(v & 0xFF);
      } else if (f.bitDepth == 8) {
        packed[i] = png_byte(v);
      } else {
        const size_t bit = i * size_t(f.bitDepth);
        // Packs from the most significant bit: at depth 2, sample 3 sits at bit 6 and takes the
        // low two bits of byte 0 (shift 0), and sample 4 starts byte 1 at shift 6.
        packed[bit / 8] |= png_byte(v << (8 - f.bitDepth - bit % 8));
      }
    }
    // Every row is kept because png_write_image takes all rows at once, and with Adam7 it reads
    // each row on several passes.
    rows[size_t(y)] = packed;
  }
  std::vector<png_bytep> pointers;
  for (auto& r : rows)
    pointers.push_back(r.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

QImage quadrants(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Integer halving gives the extra column and row to the right and bottom: at width 5,
      // columns 0..1 are left and 2..4 are right.
      const bool right = x >= width / 2, bottom = y >= height / 2;
      image.setPixel(x, y,
                     !bottom ? (right ? qRgb(0, 255, 0) : qRgb(255, 0, 0))
                             : (right ? qRgb(255, 255, 255) : qRgb(0, 0, 255)));
    }
  return image;
}

}  // namespace lumora::testing
