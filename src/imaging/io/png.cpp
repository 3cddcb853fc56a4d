// PNG reader and writer on libpng. Reading: every colour type and bit depth, palettes with
// transparency, 16-bit samples scaled to 8, Adam7 interlacing, pHYs as DPI. Gamma chunks are
// deliberately ignored: the pixels are passed on as stored, as other viewers and editors show them.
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
#include <new>
#include <vector>

namespace lumora::imaging {
namespace {

// True only when at least eight bytes are present and they match the PNG signature; a shorter head
// is rejected before png_sig_cmp is reached.
bool probePng(QByteArrayView head, const QString&) {
  return head.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(head.data()), 0, 8) == 0;
}

class PngDecoder {
 public:
  // The decoder passes itself as the error pointer so onError can fill message_; if either create
  // call fails, info_ stays null and info() and read() report out of memory.
  PngDecoder(QIODevice& device, const ReadOptions& options) : device_(device), options_(options) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, onError, onWarning);
    if (png_) info_ = png_create_info_struct(png_);
  }
  ~PngDecoder() { png_destroy_read_struct(&png_, &info_, nullptr); }
  PngDecoder(const PngDecoder&) = delete;
  PngDecoder& operator=(const PngDecoder&) = delete;

  // setjmp is armed in this frame before any libpng call that can fail; a longjmp from onError
  // lands here and returns the stored message as a Corrupt error.
  Result<ReaderParams> info() {
    if (!info_) return makeError(ErrorKind::TooLarge, QStringLiteral("PNG: out of memory"));
    if (setjmp(png_jmpbuf(png_))) return error();
    readHeader();
    return params_;
  }

  // The steps run in a fixed order: header, pixel limit, transforms, allocation, rows.
  // allocateOutput relies on setTransforms having already updated info_ and set hasAlpha_ and
  // grey_.
  Result<Image> read() {
    if (!info_) return makeError(ErrorKind::TooLarge, QStringLiteral("PNG: out of memory"));
    if (setjmp(png_jmpbuf(png_))) return error();
    readHeader();
    if (const auto limit = checkPixelLimit(png_get_image_width(png_, info_),
                                           png_get_image_height(png_, info_), options_.pixelLimit))
      return *limit;
    // For an Adam7 file this is 7, otherwise 1; each pass fills in its own pixels of every row and
    // keeps those written by earlier passes, so the QImage rows double as libpng's working buffer.
    const int passes = setTransforms();
    if (!allocateOutput())
      return makeError(ErrorKind::TooLarge, QStringLiteral("PNG: cannot allocate the image"));
    const int height = image_.height();
    for (int pass = 0; pass < passes; ++pass) {
      for (int y = 0; y < height; ++y) {
        if (options_.aborted())
          return makeError(ErrorKind::Aborted, QStringLiteral("PNG: aborted"));
        png_read_row(png_, image_.scanLine(y), nullptr);
        // Progress every 64 rows is counted over all passes: pass index 1 of 7 at row 0 of a
        // 700-row image gives (700 + 0) * 100 / 4900 = 14. The 100LL keeps the product in 64 bits.
        if ((y & 63) == 0) options_.report(((pass * height + y) * 100LL) / (passes * height));
      }
    }
    // Chunks after the image data are not needed; a file that only lacks its end chunk still
    // has every pixel, so it is not read further.
    options_.report(100);
    return Image{image_, params_};
  }

 private:
  // Copies the message, cut to 255 bytes, then jumps back to the setjmp in info() or read();
  // libpng requires that an error handler never return.
  static void onError(png_structp png, png_const_charp message) {
    auto* self = static_cast<PngDecoder*>(png_get_error_ptr(png));
    std::snprintf(self->message_, sizeof self->message_, "%s", message);
    png_longjmp(png, 1);
  }
  static void onWarning(png_structp, png_const_charp) {}

  // Loops because QIODevice::read may deliver fewer bytes than asked for; a zero or negative
  // result becomes a libpng error, so libpng never works on a partly filled buffer.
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
    // Rewinds so that libpng reads the stream from its first byte, signature included, because no
    // signature bytes were consumed before png_read_info.
    device_.seek(0);
    png_set_read_fn(png_, this, readData);
    png_read_info(png_, info_);
    ReaderParams& p = params_;
    p.format = FileFormat::Png;
    p.width = static_cast<int>(png_get_image_width(png_, info_));
    p.height = static_cast<int>(png_get_image_height(png_, info_));
    // bitsPerSample and samplesPerPixel describe the file as stored, before any transform: a
    // 16-bit RGBA file reports 16 and 4 even though it is decoded to 8-bit ARGB32.
    p.bitsPerSample = png_get_bit_depth(png_, info_);
    p.samplesPerPixel = png_get_channels(png_, info_);
    p.pageCount = 1;
    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    // Only a metre-based pHYs is used, because other units give just an aspect ratio. For example,
    // 3780 px/m * 0.0254 = 96.012, which rounds to 96 DPI.
    if (png_get_pHYs(png_, info_, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER) {
      p.dpiX = static_cast<int>(std::lround(resX * 0.0254));
      p.dpiY = static_cast<int>(std::lround(resY * 0.0254));
    }
  }

  // Sets up the conversion to 8-bit grey, RGB32 or ARGB32 and returns the number of passes.
  int setTransforms() {
    const int colorType = png_get_color_type(png_, info_);
    const int bitDepth = png_get_bit_depth(png_, info_);
    // A tRNS chunk makes any colour type carry alpha, so a grey file with one transparent grey
    // value is decoded as ARGB32 rather than Grayscale8.
    const bool transparency = png_get_valid(png_, info_, PNG_INFO_tRNS);
    hasAlpha_ = (colorType & PNG_COLOR_MASK_ALPHA) || transparency;
    grey_ = !(colorType & PNG_COLOR_MASK_COLOR) && !hasAlpha_;

    if (bitDepth == 16) png_set_scale_16(png_);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png_);
    if (!(colorType & PNG_COLOR_MASK_COLOR) && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png_);
    if (transparency) png_set_tRNS_to_alpha(png_);
    if (!grey_) {
      if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png_);
      // On little-endian hosts a QRgb 0xAARRGGBB lies in memory as B, G, R, A, so the channels are
      // swapped to BGR and the alpha or filler byte goes last; on big-endian hosts it lies as A,
      // R, G, B, so that byte goes first.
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
    // Applies the transforms to info_, so png_get_rowbytes in allocateOutput reports the
    // transformed row size rather than the stored one.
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
    // The check uses width times bytes per pixel, which is what libpng writes per row. For
    // example, width 10 in RGB32 expects 40 bytes; a mismatch jumps to read()'s setjmp.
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
  // Filled by onError and read by error(); it is a member so that it survives the longjmp.
  char message_[256] = {};
};

// Default ReadOptions are enough because info() reads only the header.
Result<ReaderParams> pngInfo(QIODevice& device) {
  PngDecoder decoder(device, ReadOptions{});
  return decoder.info();
}

Result<Image> pngRead(QIODevice& device, int page, const ReadOptions& options) {
  // PNG holds one page, so any other index is refused before the device is read.
  if (page != 0) return makeError(ErrorKind::Corrupt, QStringLiteral("PNG: no page %1").arg(page));
  PngDecoder decoder(device, options);
  return decoder.read();
}

// Writes 8-bit grey, RGB, RGBA or a palette of up to 8 bits from the picture as the conversion
// left it. Everything libpng may jump over lives in the members.
class PngEncoder {
 public:
  // picture_ is a QImage member of its own, so prepare() can replace it with a converted copy
  // without touching the caller's image.
  PngEncoder(QIODevice& device, const QImage& picture, const TIOParamsVals& params)
      : device_(device), picture_(picture), params_(params) {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, onError, onWarning);
    if (png_) info_ = png_create_info_struct(png_);
  }
  ~PngEncoder() { png_destroy_write_struct(&png_, &info_); }
  PngEncoder(const PngEncoder&) = delete;
  PngEncoder& operator=(const PngEncoder&) = delete;

  // prepare makes no libpng calls and returns its own errors, so it runs before setjmp. From then
  // on every failure arrives by longjmp, and writeFailed_ tells a device failure (CannotOpen)
  // apart from a libpng error (Corrupt).
  Result<bool> write() {
    if (!info_) return makeError(ErrorKind::TooLarge, QStringLiteral("PNG: out of memory"));
    if (auto prepared = prepare(); !prepared) return prepared.error();
    if (setjmp(png_jmpbuf(png_))) {
      return makeError(writeFailed_ ? ErrorKind::CannotOpen : ErrorKind::Corrupt,
                       QStringLiteral("PNG: %1").arg(QString::fromUtf8(message_)));
    }
    png_set_write_fn(png_, this, writeData, flushData);
    writeHeader();
    png_write_info(png_, info_);
    setTransforms();
    // rows_ points into picture_'s scan lines, so picture_ must stay unchanged between prepare()
    // and this call.
    png_write_image(png_, rows_.data());
    png_write_end(png_, info_);
    return true;
  }

 private:
  static void onError(png_structp png, png_const_charp message) {
    auto* self = static_cast<PngEncoder*>(png_get_error_ptr(png));
    std::snprintf(self->message_, sizeof self->message_, "%s", message);
    png_longjmp(png, 1);
  }
  static void onWarning(png_structp, png_const_charp) {}

  // A short write sets writeFailed_ before png_error, so write() can report a device error instead
  // of corrupt data.
  static void writeData(png_structp png, png_bytep data, size_t length) {
    auto* self = static_cast<PngEncoder*>(png_get_io_ptr(png));
    if (self->device_.write(reinterpret_cast<const char*>(data), qint64(length)) !=
        qint64(length)) {
      self->writeFailed_ = true;
      png_error(png, "cannot write the file");
    }
  }
  static void flushData(png_structp) {}

  // Picks the colour type and checks the palette before libpng is involved.
  Result<bool> prepare() {
    switch (picture_.format()) {
      case QImage::Format_Grayscale8:
        colorType_ = PNG_COLOR_TYPE_GRAY;
        break;
      case QImage::Format_Indexed8: {
        // A palette must hold 1 to 256 colours; the loop below then checks every pixel, which
        // costs one full pass over the image.
        const int colours = picture_.colorCount();
        if (colours < 1 || colours > 256)
          return makeError(ErrorKind::Unsupported,
                           QStringLiteral("PNG: a palette of %1 colours").arg(colours));
        // An index past the table would make a file other decoders reject.
        for (int y = 0; y < picture_.height(); ++y) {
          const uchar* line = picture_.constScanLine(y);
          for (int x = 0; x < picture_.width(); ++x)
            if (line[x] >= colours)
              return makeError(
                  ErrorKind::Corrupt,
                  QStringLiteral("PNG: pixel index %1 outside the palette").arg(line[x]));
        }
        colorType_ = PNG_COLOR_TYPE_PALETTE;
        // The bit depth shrinks only when both the palette size and the requested BitsPerSample
        // allow it: 2 colours with 1 give 1, 3 colours with 1 give 4, and 12 colours with 8 give
        // 8.
        bitDepth_ = colours <= 2 && params_.BitsPerSample == 1    ? 1
                    : colours <= 16 && params_.BitsPerSample <= 4 ? 4
                                                                  : 8;
        break;
      }
      case QImage::Format_ARGB32:
        colorType_ = PNG_COLOR_TYPE_RGB_ALPHA;
        break;
      case QImage::Format_RGB32:
        colorType_ = PNG_COLOR_TYPE_RGB;
        break;
      default:
        // Every other format becomes ARGB32 or RGB32, so only four layouts reach libpng; a failed
        // conversion yields a null image, which is caught below.
        if (picture_.hasAlphaChannel()) {
          picture_ = picture_.convertToFormat(QImage::Format_ARGB32);
          colorType_ = PNG_COLOR_TYPE_RGB_ALPHA;
        } else {
          picture_ = picture_.convertToFormat(QImage::Format_RGB32);
          colorType_ = PNG_COLOR_TYPE_RGB;
        }
        if (picture_.isNull())
          return makeError(ErrorKind::TooLarge, QStringLiteral("PNG: cannot convert the picture"));
        break;
    }
    // Row pointers are taken after any conversion, so they point into the final buffer; const_cast
    // is needed only because libpng's row type is not const.
    rows_.resize(size_t(picture_.height()));
    for (int y = 0; y < picture_.height(); ++y)
      rows_[size_t(y)] = const_cast<png_bytep>(picture_.constScanLine(y));
    if (colorType_ == PNG_COLOR_TYPE_PALETTE) {
      const QList<QRgb> table = picture_.colorTable();
      palette_.resize(size_t(table.size()));
      alpha_.resize(size_t(table.size()));
      // Holds the highest index whose alpha is not 255, so the opaque entries after it are left
      // out of tRNS: alphas 255, 0, 255, 255 keep two entries, and a fully opaque palette writes
      // no tRNS.
      int lastTranslucent = -1;
      for (qsizetype i = 0; i < table.size(); ++i) {
        palette_[size_t(i)] = {png_byte(qRed(table[i])), png_byte(qGreen(table[i])),
                               png_byte(qBlue(table[i]))};
        alpha_[size_t(i)] = png_byte(qAlpha(table[i]));
        if (qAlpha(table[i]) != 255) lastTranslucent = int(i);
      }
      alpha_.resize(size_t(lastTranslucent + 1));  // tRNS only as long as it needs to be
    }
    return true;
  }

  void writeHeader() {
    png_set_IHDR(png_, info_, png_uint_32(picture_.width()), png_uint_32(picture_.height()),
                 bitDepth_, colorType_,
                 params_.PNG_Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Out-of-range levels are clamped, so -1 becomes 0 and 12 becomes 9.
    png_set_compression_level(png_, std::clamp(params_.PNG_Compression, 0, 9));
    int filters = PNG_ALL_FILTERS;
    // Codes 0 to 4 each select one filter; any other value keeps PNG_ALL_FILTERS, which lets
    // libpng choose a filter per row.
    switch (params_.PNG_Filter) {
      case 0:
        filters = PNG_FILTER_NONE;
        break;
      case 1:
        filters = PNG_FILTER_SUB;
        break;
      case 2:
        filters = PNG_FILTER_PAETH;
        break;
      case 3:
        filters = PNG_FILTER_UP;
        break;
      case 4:
        filters = PNG_FILTER_AVG;
        break;
      default:
        break;
    }
    png_set_filter(png_, PNG_FILTER_TYPE_BASE, filters);
    if (colorType_ == PNG_COLOR_TYPE_PALETTE) {
      png_set_PLTE(png_, info_, palette_.data(), int(palette_.size()));
      if (!alpha_.empty()) png_set_tRNS(png_, info_, alpha_.data(), int(alpha_.size()), nullptr);
    }
    // The job's resolution wins; otherwise the picture's own, if it has one.
    png_uint_32 resX = 0, resY = 0;
    // If only one axis is positive, it serves for both: DpiX 300 with DpiY 0 gives 300 / 0.0254 =
    // 11811.02, rounded to 11811 px/m on each axis.
    if (params_.DpiX > 0 || params_.DpiY > 0) {
      const int dpiX = params_.DpiX > 0 ? params_.DpiX : params_.DpiY;
      const int dpiY = params_.DpiY > 0 ? params_.DpiY : params_.DpiX;
      resX = png_uint_32(std::lround(dpiX / 0.0254));
      resY = png_uint_32(std::lround(dpiY / 0.0254));
    } else if (params_.DpiX != kNoResolution && params_.DpiY != kNoResolution &&
               picture_.dotsPerMeterX() > 0 && picture_.dotsPerMeterY() > 0) {
      resX = png_uint_32(picture_.dotsPerMeterX());
      resY = png_uint_32(picture_.dotsPerMeterY());
    }
    if (resX > 0 && resY > 0) png_set_pHYs(png_, info_, resX, resY, PNG_RESOLUTION_METER);
  }

  // Called after png_write_info, it describes how the rows are laid out in memory: packing
  // squeezes one index per byte into 1 or 4 bits, and the filler names the RGB32 byte to drop,
  // which sits after B, G, R on little-endian hosts and before R, G, B on big-endian ones.
  void setTransforms() {
    if (bitDepth_ < 8) png_set_packing(png_);
    if (colorType_ == PNG_COLOR_TYPE_RGB || colorType_ == PNG_COLOR_TYPE_RGB_ALPHA) {
      const bool alpha = colorType_ == PNG_COLOR_TYPE_RGB_ALPHA;
      if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        png_set_bgr(png_);
        if (!alpha) png_set_filler(png_, 0, PNG_FILLER_AFTER);
      } else {
        if (alpha)
          png_set_swap_alpha(png_);
        else
          png_set_filler(png_, 0, PNG_FILLER_BEFORE);
      }
    }
  }

  QIODevice& device_;
  QImage picture_;
  // Held by reference, so the caller's parameters must outlive the encoder, as they do inside
  // pngWrite.
  const TIOParamsVals& params_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  int colorType_ = PNG_COLOR_TYPE_RGB;
  int bitDepth_ = 8;
  std::vector<png_bytep> rows_;
  std::vector<png_color> palette_;
  std::vector<png_byte> alpha_;
  bool writeFailed_ = false;
  char message_[256] = {};
};

// A bad_alloc thrown while building the encoder or filling its vectors becomes a TooLarge error
// instead of leaving the function.
Result<bool> pngWrite(QIODevice& device, const QImage& picture, const TIOParamsVals& params,
                      const ReaderParams*) {
  try {
    PngEncoder encoder(device, picture, params);
    return encoder.write();
  } catch (const std::bad_alloc&) {
    return makeError(ErrorKind::TooLarge, QStringLiteral("PNG: out of memory"));
  }
}

}  // namespace

// Built once on the first call and returned by reference after that; png is its only extension.
const FormatEntry& pngFormat() {
  static const FormatEntry entry{
      .format = FileFormat::Png,
      .extensions = {QStringLiteral("png")},
      .probe = probePng,
      .info = pngInfo,
      .read = pngRead,
      .write = pngWrite,
      .hasAlpha = true,
      .multiPage = false,
      .hasMetadata = false,
  };
  return entry;
}

}  // namespace lumora::imaging
