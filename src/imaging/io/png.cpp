// PNG reader on libpng: every colour type and bit depth, palettes with transparency, 16-bit
// samples scaled to 8, Adam7 interlacing, pHYs as DPI. Gamma chunks are deliberately ignored:
// the pixels are passed on as stored, as other viewers and editors show them.
//
// libpng reports fatal errors through longjmp; see the note in jpeg.cpp on what that means for
// the objects alive in the decoder.
#include "imaging/io/formats.h"
#include "imaging/pixel_limit.h"

#include <QSysInfo>

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <memory>

namespace lumora::imaging {
namespace {

bool probePng(QByteArrayView head, const QString&) {
  return head.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(head.data()), 0, 8) == 0;
}

class PngDecoder {
 public:
  PngDecoder(QIODevice& device, const ReadOptions& options) : device_(device), options_(options) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, onError, onWarning);
    if (png_) info_ = png_create_info_struct(png_);
  }
  ~PngDecoder() { png_destroy_read_struct(&png_, &info_, nullptr); }
  PngDecoder(const PngDecoder&) = delete;
  PngDecoder& operator=(const PngDecoder&) = delete;

  Result<ReaderParams> info() {
    if (!info_) return makeError(ErrorKind::TooLarge, QStringLiteral("PNG: out of memory"));
    if (setjmp(png_jmpbuf(png_))) return error();
    readHeader();
    return params_;
  }

  Result<Image> read() {
    if (!info_) return makeError(ErrorKind::TooLarge, QStringLiteral("PNG: out of memory"));
    if (setjmp(png_jmpbuf(png_))) return error();
    readHeader();
    if (const auto limit = checkPixelLimit(png_get_image_width(png_, info_),
                                           png_get_image_height(png_, info_), options_.pixelLimit))
      return *limit;
    const int passes = setTransforms();
    if (!allocateOutput())
      return makeError(ErrorKind::TooLarge, QStringLiteral("PNG: cannot allocate the image"));
    const int height = image_.height();
    for (int pass = 0; pass < passes; ++pass) {
      for (int y = 0; y < height; ++y) {
        if (options_.aborted())
          return makeError(ErrorKind::Aborted, QStringLiteral("PNG: aborted"));
        png_read_row(png_, image_.scanLine(y), nullptr);
        if ((y & 63) == 0) options_.report(((pass * height + y) * 100LL) / (passes * height));
      }
    }
    // Chunks after the image data are not needed; a file that only lacks its end chunk still
    // has every pixel, so it is not read further.
    options_.report(100);
    return Image{image_, params_};
  }

 private:
  static void onError(png_structp png, png_const_charp message) {
    auto* self = static_cast<PngDecoder*>(png_get_error_ptr(png));
    std::snprintf(self->message_, sizeof self->message_, "%s", message);
    png_longjmp(png, 1);
  }
  static void onWarning(png_structp, png_const_charp) {}

  static void readData(png_structp png, png_bytep data, size_t length) {
    auto* self = static_cast<PngDecoder*>(png_get_io_ptr(png));
    qint64 done = 0;
    while (done < qint64(length)) {
      const qint64 n =
          self->device_.read(reinterpret_cast<char*>(data) + done, qint64(length) - done);
      if (n <= 0) png_error(png, "the file is truncated");
      done += n;
    }
  }

  Error error() const {
    return makeError(ErrorKind::Corrupt,
                     QStringLiteral("PNG: %1").arg(QString::fromUtf8(message_)));
  }

  void readHeader() {
    device_.seek(0);
    png_set_read_fn(png_, this, readData);
    png_read_info(png_, info_);
    ReaderParams& p = params_;
    p.format = FileFormat::Png;
    p.width = static_cast<int>(png_get_image_width(png_, info_));
    p.height = static_cast<int>(png_get_image_height(png_, info_));
    p.bitsPerSample = png_get_bit_depth(png_, info_);
    p.samplesPerPixel = png_get_channels(png_, info_);
    p.pageCount = 1;
    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    if (png_get_pHYs(png_, info_, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER) {
      p.dpiX = static_cast<int>(std::lround(resX * 0.0254));
      p.dpiY = static_cast<int>(std::lround(resY * 0.0254));
    }
  }

  // Sets up the conversion to 8-bit grey, RGB32 or ARGB32 and returns the number of passes.
  int setTransforms() {
    const int colorType = png_get_color_type(png_, info_);
    const int bitDepth = png_get_bit_depth(png_, info_);
    const bool transparency = png_get_valid(png_, info_, PNG_INFO_tRNS);
    hasAlpha_ = (colorType & PNG_COLOR_MASK_ALPHA) || transparency;
    grey_ = !(colorType & PNG_COLOR_MASK_COLOR) && !hasAlpha_;

    if (bitDepth == 16) png_set_scale_16(png_);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png_);
    if (!(colorType & PNG_COLOR_MASK_COLOR) && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png_);
    if (transparency) png_set_tRNS_to_alpha(png_);
    if (!grey_) {
      if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png_);
      if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        png_set_bgr(png_);
        if (!hasAlpha_) png_set_filler(png_, 0xFF, PNG_FILLER_AFTER);
      } else {
        if (hasAlpha_)
          png_set_swap_alpha(png_);
        else
          png_set_filler(png_, 0xFF, PNG_FILLER_BEFORE);
      }
    }
    const int passes = png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);
    return passes;
  }

  bool allocateOutput() {
    const auto format = grey_ ? QImage::Format_Grayscale8
                              : (hasAlpha_ ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image_ = QImage(params_.width, params_.height, format);
    if (image_.isNull()) return false;
    // The row libpng delivers must be exactly what the image holds.
    const size_t expected = size_t(params_.width) * (grey_ ? 1 : 4);
    if (png_get_rowbytes(png_, info_) != expected) png_error(png_, "unexpected row layout");
    return true;
  }

  QIODevice& device_;
  ReadOptions options_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  ReaderParams params_;
  QImage image_;
  bool hasAlpha_ = false;
  bool grey_ = false;
  char message_[256] = {};
};

Result<ReaderParams> pngInfo(QIODevice& device) {
  PngDecoder decoder(device, ReadOptions{});
  return decoder.info();
}

Result<Image> pngRead(QIODevice& device, int page, const ReadOptions& options) {
  if (page != 0) return makeError(ErrorKind::Corrupt, QStringLiteral("PNG: no page %1").arg(page));
  PngDecoder decoder(device, options);
  return decoder.read();
}

}  // namespace

const FormatEntry& pngFormat() {
  static const FormatEntry entry{
      .format = FileFormat::Png,
      .extensions = {QStringLiteral("png")},
      .probe = probePng,
      .info = pngInfo,
      .read = pngRead,
      .hasAlpha = true,
      .multiPage = false,
      .hasMetadata = false,
  };
  return entry;
}

}  // namespace lumora::imaging
