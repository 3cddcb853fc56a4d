// JPEG reader and writer on libjpeg-turbo. Reading: grey, RGB, CMYK and YCCK; DCT scaling for
// reduced decodes; EXIF orientation applied; EXIF, IPTC and XMP kept for the writers.
//
// libjpeg reports fatal errors through longjmp. Everything that must survive such a jump lives in
// JpegDecoder's members, and the functions that call into libjpeg keep no local objects with
// destructors alive across those calls.
#include "imaging/io/formats.h"
#include "imaging/metadata.h"
#include "imaging/metadata_writer.h"
#include "imaging/orientation.h"
#include "imaging/pixel_limit.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <QSysInfo>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace lumora::imaging {
namespace {

// Caps the scans that onProgress lets a file run before it fails as Corrupt.
constexpr int kMaxProgressiveScans = 1000;  // real files use a dozen; more is a decoding bomb
constexpr size_t kInputBufferSize = 64 * 1024;

// Matches the start-of-image marker (FF D8) followed by the FF that opens the next marker, so
// three bytes are the least that can match. The file name is not used.
bool probeJpeg(QByteArrayView head, const QString&) {
  return head.size() >= 3 && static_cast<unsigned char>(head[0]) == 0xFF &&
         static_cast<unsigned char>(head[1]) == 0xD8 && static_cast<unsigned char>(head[2]) == 0xFF;
}

// libjpeg holds only a pointer to pub, and onError and fail cast that pointer back to the whole
// struct. So pub must stay the first member, and jump must be armed by setjmp before any libjpeg
// call that can fail.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  // kind and message carry the error across the longjmp to whichever setjmp catches it.
  ErrorKind kind = ErrorKind::Corrupt;
  char message[JMSG_LENGTH_MAX] = {};
};

// pub is first for the same cast-back reason. truncated records that the device ran dry, which is
// checked after header parsing and after decoding.
struct SourceManager {
  jpeg_source_mgr pub;
  QIODevice* device = nullptr;
  bool truncated = false;
  JOCTET buffer[kInputBufferSize];
};

// lastPercent starts at -1 so the first computed percentage, even 0, is always reported.
struct ProgressManager {
  jpeg_progress_mgr pub;
  const ReadOptions* options = nullptr;
  int lastPercent = -1;
};

// Codes for features this build of libjpeg lacks map to Unsupported and allocation or size limits
// map to TooLarge. Everything else, including codes not listed here, counts as Corrupt.
ErrorKind kindOfCode(int code) {
  switch (code) {
    case JERR_BAD_PRECISION:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_ARITH_NOTIMPL:
      return ErrorKind::Unsupported;
    case JERR_OUT_OF_MEMORY:
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW:
      return ErrorKind::TooLarge;
    default:
      return ErrorKind::Corrupt;
  }
}

// libjpeg requires error_exit never to return. The message is formatted into the buffer first,
// because the longjmp abandons libjpeg's frames.
void onError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  err->kind = kindOfCode(err->pub.msg_code);
  (*err->pub.format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Reports the writer's own errors through the same longjmp path as libjpeg's. snprintf truncates a
// message that is too long to fit the buffer.
void fail(j_common_ptr cinfo, ErrorKind kind, const char* message) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  err->kind = kind;
  std::snprintf(err->message, sizeof err->message, "%s", message);
  std::longjmp(err->jump, 1);
}

// Warnings (corrupt but decodable data) are tolerated; truncation is caught by the source manager.
void onMessage(j_common_ptr, int) {}

void initSource(j_decompress_ptr) {}

// A read of 0 (end of data) and -1 (device error) are both treated as truncation.
boolean fillInputBuffer(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
  const qint64 n = src->device->read(reinterpret_cast<char*>(src->buffer), kInputBufferSize);
  // Returning TRUE with a synthetic EOI lets libjpeg finish without suspending. The caller then
  // turns the truncated flag into an error.
  if (n <= 0) {
    // Feed a fake end-of-image marker so libjpeg stops cleanly; the read is failed afterwards.
    src->truncated = true;
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = 2;
    return TRUE;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = static_cast<size_t>(n);
  return TRUE;
}

// Skipping can span several buffers. For example, skipping 100 bytes with 30 buffered drops those
// 30, refills, then advances 70 into the new buffer.
void skipInputData(j_decompress_ptr cinfo, long count) {
  auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
  if (count <= 0) return;
  size_t remaining = static_cast<size_t>(count);
  while (remaining > src->pub.bytes_in_buffer) {
    remaining -= src->pub.bytes_in_buffer;
    src->pub.bytes_in_buffer = 0;
    fillInputBuffer(cinfo);
    // On truncation the fake end-of-image marker stays in the buffer and the rest of the skip is
    // abandoned.
    if (src->truncated) return;
  }
  src->pub.next_input_byte += remaining;
  src->pub.bytes_in_buffer -= remaining;
}

void termSource(j_decompress_ptr) {}

// libjpeg calls this periodically during decoding, which makes it the place to honour abort
// requests and the scan cap.
void onProgress(j_common_ptr cinfo) {
  auto* progress = reinterpret_cast<ProgressManager*>(cinfo->progress);
  auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (progress->options->aborted()) fail(cinfo, ErrorKind::Aborted, "reading was aborted");
  if (dinfo->input_scan_number > kMaxProgressiveScans)
    fail(cinfo, ErrorKind::Corrupt, "too many progressive scans");
  const auto& p = progress->pub;
  if (p.total_passes <= 0 || p.pass_limit <= 0) return;
  // The pass in progress counts by its fraction done. With 2 total passes, 1 completed and 50 of
  // 100 in the current one, done is (1 + 0.5) / 2 = 0.75, giving 75%.
  const double done =
      (p.completed_passes + double(p.pass_counter) / double(p.pass_limit)) / double(p.total_passes);
  const int percent = std::clamp(static_cast<int>(done * 100), 0, 100);
  if (percent != progress->lastPercent) {
    progress->lastPercent = percent;
    progress->options->report(percent);
  }
}

// Checks the length first, so a marker shorter than the prefix never reaches memcmp.
bool startsWith(const jpeg_saved_marker_ptr m, const char* prefix, size_t len) {
  return m->data_length >= len && std::memcmp(m->data, prefix, len) == 0;
}

// Largest DCT scaling denominator (8, 4, 2 or 1) that keeps both sides at least the asked size.
int scaleDenominator(int width, int height, QSize wanted) {
  // Sizes are rounded up as libjpeg rounds scaled outputs. For example, 4000x3000 asked down to
  // 800x600: d=8 gives 500x375, which is too small, and d=4 gives 1000x750, so 4 is returned.
  if (wanted.isEmpty()) return 1;
  for (int d : {8, 4, 2}) {
    const int w = (width + d - 1) / d;
    const int h = (height + d - 1) / d;
    if (w >= wanted.width() && h >= wanted.height()) return d;
  }
  return 1;
}

// Wraps one libjpeg decompression. Every struct libjpeg points into is a member, so all of them
// outlive any longjmp taken back into info or read.
class JpegDecoder {
 public:
  JpegDecoder(QIODevice& device, const ReadOptions& options) : options_(options) {
    cinfo_.err = jpeg_std_error(&err_.pub);
    err_.pub.error_exit = onError;
    err_.pub.emit_message = onMessage;
    jpeg_create_decompress(&cinfo_);
    source_.device = &device;
    source_.pub.init_source = initSource;
    source_.pub.fill_input_buffer = fillInputBuffer;
    source_.pub.skip_input_data = skipInputData;
    source_.pub.resync_to_restart = jpeg_resync_to_restart;
    source_.pub.term_source = termSource;
    source_.pub.bytes_in_buffer = 0;
    source_.pub.next_input_byte = nullptr;
    cinfo_.src = &source_.pub;
    // Points at the options_ member rather than the argument, so the pointer stays valid for the
    // decoder's whole life.
    progress_.options = &options_;
    progress_.pub.progress_monitor = onProgress;
    cinfo_.progress = &progress_.pub;
    // Bound libjpeg's own buffers (a progressive file keeps all coefficients in memory).
    cinfo_.mem->max_memory_to_use =
        static_cast<long>(std::min<std::int64_t>(options.pixelLimit * 8, LONG_MAX / 2));
  }
  ~JpegDecoder() { jpeg_destroy_decompress(&cinfo_); }
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  Result<ReaderParams> info() {
    // setjmp returns nonzero only when onError or fail jumps back here. The jump can come from any
    // libjpeg call below, and the resulting error is returned.
    if (setjmp(err_.jump)) return error();
    readHeader();
    collectParams();
    if (source_.truncated) return truncatedError();
    return params_;
  }

  // The order matters. Scale and colour space are set before jpeg_start_decompress, and
  // output_width and output_height are known only after it, so allocation comes last. The pixel
  // limit is checked before anything large is allocated.
  Result<Image> read() {
    if (setjmp(err_.jump)) return error();
    readHeader();
    collectParams();
    if (source_.truncated) return truncatedError();
    if (const auto limit =
            checkPixelLimit(cinfo_.image_width, cinfo_.image_height, options_.pixelLimit))
      return *limit;
    prepareOutput();
    jpeg_start_decompress(&cinfo_);
    if (!allocateOutput()) return makeError(ErrorKind::TooLarge, tooLargeText());
    // readRow reads output_scanline before each call, and the call advances it by one row.
    while (cinfo_.output_scanline < cinfo_.output_height)
      readRow();
    jpeg_finish_decompress(&cinfo_);
    if (source_.truncated) return truncatedError();
    options_.report(100);
    // Decoding works in stored orientation. Rotating at the end makes the image match the
    // displayed size that collectParams reported.
    return Image{applyOrientation(image_, params_.orientation), params_};
  }

 private:
  Error error() const {
    return makeError(err_.kind, QStringLiteral("JPEG: %1").arg(QString::fromUtf8(err_.message)));
  }
  static Error truncatedError() {
    return makeError(ErrorKind::Corrupt, QStringLiteral("JPEG: the file is truncated"));
  }
  QString tooLargeText() const {
    return QStringLiteral("JPEG: cannot allocate %1 x %2 pixels")
        .arg(cinfo_.output_width)
        .arg(cinfo_.output_height);
  }

  void readHeader() {
    // Rewinds so info and read always parse from the first byte of the device.
    source_.device->seek(0);
    // Markers must be registered for saving before jpeg_read_header, or libjpeg discards APP1
    // (Exif, XMP) and APP13 (Photoshop/IPTC) while parsing.
    jpeg_save_markers(&cinfo_, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&cinfo_, JPEG_APP0 + 13, 0xFFFF);
    if (jpeg_read_header(&cinfo_, TRUE) != JPEG_HEADER_OK)
      fail(reinterpret_cast<j_common_ptr>(&cinfo_), ErrorKind::Corrupt, "no image in the file");
  }

  void collectParams() {
    ReaderParams& p = params_;
    p.format = FileFormat::Jpeg;
    p.bitsPerSample = cinfo_.data_precision;
    p.samplesPerPixel = cinfo_.num_components;
    p.pageCount = 1;
    ExifSummary exif;
    for (jpeg_saved_marker_ptr m = cinfo_.marker_list; m; m = m->next) {
      const auto* bytes = reinterpret_cast<const char*>(m->data);
      // Only the first Exif block is kept. The 6-byte prefix, which includes its two zero bytes,
      // is stripped before parsing.
      if (m->marker == JPEG_APP0 + 1 && startsWith(m, "Exif\0\0", 6) && p.exifBlock.isEmpty()) {
        p.exifBlock = QByteArray(bytes + 6, qsizetype(m->data_length) - 6);
        exif = parseExif(p.exifBlock);
      } else if (m->marker == JPEG_APP0 + 1 && startsWith(m, "http://ns.adobe.com/xap/1.0/", 29)) {
        p.xmpBlock = QByteArray(bytes + 29, qsizetype(m->data_length) - 29);
      } else if (m->marker == JPEG_APP0 + 13 && startsWith(m, "Photoshop 3.0", 14)) {
        p.iptcBlock =
            iptcFromPhotoshopResources(QByteArrayView(bytes + 14, qsizetype(m->data_length) - 14));
      }
    }
    p.exif = exif.fields;
    p.orientation = exif.orientation;
    // JFIF density wins over Exif. Unit 1 is dots per inch. Unit 2 is dots per centimetre and is
    // passed as resolution unit 3, the Exif code for centimetres.
    if (cinfo_.saw_JFIF_marker && cinfo_.density_unit == 1) {
      p.dpiX = cinfo_.X_density;
      p.dpiY = cinfo_.Y_density;
    } else if (cinfo_.saw_JFIF_marker && cinfo_.density_unit == 2) {
      p.dpiX = resolutionToDpi(cinfo_.X_density, 3);
      p.dpiY = resolutionToDpi(cinfo_.Y_density, 3);
    } else {
      p.dpiX = resolutionToDpi(exif.xResolution, exif.resolutionUnit);
      p.dpiY = resolutionToDpi(exif.yResolution, exif.resolutionUnit);
    }
    // Width and height are reported as displayed after orientation, so a rotated portrait photo
    // reads as taller than it is wide.
    const bool swap = orientationSwapsAxes(p.orientation);
    p.width = static_cast<int>(swap ? cinfo_.image_height : cinfo_.image_width);
    p.height = static_cast<int>(swap ? cinfo_.image_width : cinfo_.image_height);
  }

  void prepareOutput() {
    QSize wanted = options_.reduceTo;
    // reduceTo is given in displayed orientation, but scaling applies to the stored image, so the
    // sides swap when the orientation does.
    if (orientationSwapsAxes(params_.orientation)) wanted.transpose();
    // Smoothing only guesses coefficients of a partly received progressive file; a whole file
    // has them all, and the guessing costs a fifth of the decode time.
    cinfo_.do_block_smoothing = FALSE;
    cinfo_.scale_num = 1;
    cinfo_.scale_denom = static_cast<unsigned>(scaleDenominator(
        static_cast<int>(cinfo_.image_width), static_cast<int>(cinfo_.image_height), wanted));
    // YCCK is converted by libjpeg to CMYK, and readRow turns CMYK into RGB.
    switch (cinfo_.jpeg_color_space) {
      case JCS_GRAYSCALE:
        cinfo_.out_color_space = JCS_GRAYSCALE;
        break;
      case JCS_CMYK:
      case JCS_YCCK:
        cinfo_.out_color_space = JCS_CMYK;
        break;
      default:
        // Picks the byte order that matches Format_RGB32 in memory on this machine. libjpeg-turbo
        // fills the extra byte with 255.
        cinfo_.out_color_space =
            QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB;
        break;
    }
  }

  bool allocateOutput() {
    const bool grey = cinfo_.out_color_space == JCS_GRAYSCALE;
    image_ = QImage(static_cast<int>(cinfo_.output_width), static_cast<int>(cinfo_.output_height),
                    grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (image_.isNull()) return false;
    // Only CMYK needs a separate row buffer: four bytes per pixel before conversion into the RGB32
    // row.
    if (cinfo_.out_color_space == JCS_CMYK) cmykRow_.resize(size_t(cinfo_.output_width) * 4);
    return true;
  }

  void readRow() {
    const int y = static_cast<int>(cinfo_.output_scanline);
    if (cinfo_.out_color_space != JCS_CMYK) {
      JSAMPROW row = image_.scanLine(y);
      jpeg_read_scanlines(&cinfo_, &row, 1);
      return;
    }
    JSAMPROW row = cmykRow_.data();
    jpeg_read_scanlines(&cinfo_, &row, 1);
    // Adobe stores CMYK inverted (0 = full ink); others store it plain.
    const bool inverted = cinfo_.saw_Adobe_marker;
    auto* out = reinterpret_cast<QRgb*>(image_.scanLine(y));
    for (JDIMENSION x = 0; x < cinfo_.output_width; ++x) {
      int c = row[x * 4], m = row[x * 4 + 1], ye = row[x * 4 + 2], k = row[x * 4 + 3];
      // After this step, 255 means no ink. Each channel is scaled by k. For example, c=255 with
      // k=128 gives (32640 + 127) / 255 = 128, and all values at 255 give white.
      if (!inverted) c = 255 - c, m = 255 - m, ye = 255 - ye, k = 255 - k;
      out[x] = qRgb((c * k + 127) / 255, (m * k + 127) / 255, (ye * k + 127) / 255);
    }
  }

  // Holds a copy of the options, so progress_ can keep pointing at it even after the caller's
  // options are gone.
  ReadOptions options_;
  jpeg_decompress_struct cinfo_{};
  ErrorManager err_{};
  SourceManager source_{};
  ProgressManager progress_{};
  ReaderParams params_;
  QImage image_;
  std::vector<JSAMPLE> cmykRow_;
};

Result<ReaderParams> jpegInfo(QIODevice& device) {
  // The decoder holds a 64 KiB input buffer: keep it off the caller's stack.
  auto decoder = std::make_unique<JpegDecoder>(device, ReadOptions{});
  return decoder->info();
}

Result<Image> jpegRead(QIODevice& device, int page, const ReadOptions& options) {
  // JPEG has only page 0; any other page fails before the device is touched.
  if (page != 0) return makeError(ErrorKind::Corrupt, QStringLiteral("JPEG: no page %1").arg(page));
  auto decoder = std::make_unique<JpegDecoder>(device, options);
  return decoder->read();
}

// ---- writing ----

constexpr size_t kOutputBufferSize = 64 * 1024;
constexpr qsizetype kMaxMarkerData = 65533;  // a marker's length field counts itself

// pub must stay the first member, so that flushOutput can cast the libjpeg pointer back to the
// whole struct.
struct DestinationManager {
  jpeg_destination_mgr pub;
  QIODevice* device = nullptr;
  JOCTET buffer[kOutputBufferSize];
};

// Writes the first count bytes, then hands libjpeg the whole buffer again. A short write becomes a
// CannotOpen error through the same longjmp path.
void flushOutput(j_compress_ptr cinfo, size_t count) {
  auto* dest = reinterpret_cast<DestinationManager*>(cinfo->dest);
  if (count > 0 && dest->device->write(reinterpret_cast<const char*>(dest->buffer),
                                       qint64(count)) != qint64(count))
    fail(reinterpret_cast<j_common_ptr>(cinfo), ErrorKind::CannotOpen, "cannot write the file");
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kOutputBufferSize;
}

// A count of 0 writes nothing and only sets up the empty buffer.
void initDestination(j_compress_ptr cinfo) {
  flushOutput(cinfo, 0);
}

// libjpeg calls this only when the buffer is full, so all of it is written.
boolean emptyOutputBuffer(j_compress_ptr cinfo) {
  flushOutput(cinfo, kOutputBufferSize);
  return TRUE;
}

// Flushes the partly filled last buffer when compression finishes.
void termDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<DestinationManager*>(cinfo->dest);
  flushOutput(cinfo, kOutputBufferSize - dest->pub.free_in_buffer);
}

class JpegEncoder {
 public:
  JpegEncoder(QIODevice& device, const QImage& picture, const TIOParamsVals& params,
              const ReaderParams* source)
      : params_(params) {
    cinfo_.err = jpeg_std_error(&err_.pub);
    err_.pub.error_exit = onError;
    err_.pub.emit_message = onMessage;
    jpeg_create_compress(&cinfo_);
    dest_.device = &device;
    dest_.pub.init_destination = initDestination;
    dest_.pub.empty_output_buffer = emptyOutputBuffer;
    dest_.pub.term_destination = termDestination;
    cinfo_.dest = &dest_.pub;
    // These three formats pass through unconverted. ARGB32's alpha byte is skipped, because the
    // writer reads four-byte pixels with an ignored fourth byte.
    picture_ = picture.format() == QImage::Format_Grayscale8 ||
                       picture.format() == QImage::Format_RGB32 ||
                       picture.format() == QImage::Format_ARGB32
                   ? picture
                   : picture.convertToFormat(picture.isGrayscale() ? QImage::Format_Grayscale8
                                                                   : QImage::Format_RGB32);
    // Runs after picture_ is set, because the updated Exif is built from the converted picture.
    if (source) collectMarkers(*source);
  }
  ~JpegEncoder() { jpeg_destroy_compress(&cinfo_); }
  JpegEncoder(const JpegEncoder&) = delete;
  JpegEncoder& operator=(const JpegEncoder&) = delete;

  Result<bool> write() {
    if (picture_.isNull())
      return makeError(ErrorKind::TooLarge, QStringLiteral("JPEG: cannot convert the picture"));
    // The null check sits before setjmp because it needs no jump. From here on, any libjpeg
    // failure returns through this branch.
    if (setjmp(err_.jump))
      return makeError(err_.kind, QStringLiteral("JPEG: %1").arg(QString::fromUtf8(err_.message)));
    setParameters();
    jpeg_start_compress(&cinfo_, TRUE);
    // libjpeg accepts extra markers only after jpeg_start_compress and before the first scanline.
    writeMarkers();
    while (cinfo_.next_scanline < cinfo_.image_height) {
      // libjpeg's row type is non-const, but jpeg_write_scanlines only reads the row.
      JSAMPROW row = const_cast<JSAMPROW>(picture_.constScanLine(int(cinfo_.next_scanline)));
      jpeg_write_scanlines(&cinfo_, &row, 1);
    }
    jpeg_finish_compress(&cinfo_);
    return true;
  }

 private:
  // ResetExif drops both Exif and XMP, and ClearIptc drops IPTC. A block that would not fit in one
  // marker segment is silently left out.
  void collectMarkers(const ReaderParams& source) {
    if (!params_.ResetExif && !source.exifBlock.isEmpty()) {
      const QByteArray exif =
          updatedExif(source.exifBlock, source.orientation, picture_, params_.UpdateExifThumbnail);
      if (!exif.isEmpty() && exif.size() + 6 <= kMaxMarkerData)
        exif_ = QByteArray("Exif\0\0", 6) + exif;
    }
    if (!params_.ResetExif && !source.xmpBlock.isEmpty()) {
      const QByteArray xmp = QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + source.xmpBlock;
      if (xmp.size() <= kMaxMarkerData) xmp_ = xmp;
    }
    if (!params_.ClearIptc && !source.iptcBlock.isEmpty()) {
      const QByteArray iptc = photoshopIptc(source.iptcBlock);
      if (iptc.size() <= kMaxMarkerData) iptc_ = iptc;
    }
  }

  void setParameters() {
    cinfo_.image_width = JDIMENSION(picture_.width());
    cinfo_.image_height = JDIMENSION(picture_.height());
    if (picture_.format() == QImage::Format_Grayscale8) {
      cinfo_.input_components = 1;
      cinfo_.in_color_space = JCS_GRAYSCALE;
    } else {
      cinfo_.input_components = 4;
      cinfo_.in_color_space =
          QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    }
    // Set after in_color_space is chosen, because jpeg_set_defaults derives the JPEG colour space
    // from it. The settings below then override its defaults.
    jpeg_set_defaults(&cinfo_);
    jpeg_set_quality(&cinfo_, std::clamp(params_.JPEG_Quality, 1, 100), TRUE);
    cinfo_.smoothing_factor = std::clamp(params_.JPEG_Smooth, 0, 100);
    cinfo_.optimize_coding = params_.JPEG_OptimalHuffman ? TRUE : FALSE;
    if (params_.JPEG_Progressive) jpeg_simple_progression(&cinfo_);
    // The job's resolution wins; otherwise the picture's own, if it has one. Without one the JFIF
    // header keeps its "no unit, 1:1".
    int dpiX = params_.DpiX > 0 ? params_.DpiX : params_.DpiY;
    int dpiY = params_.DpiY > 0 ? params_.DpiY : params_.DpiX;
    const bool None = params_.DpiX == kNoResolution || params_.DpiY == kNoResolution;
    if (dpiX <= 0 && !None && picture_.dotsPerMeterX() > 0 && picture_.dotsPerMeterY() > 0) {
      // Converts dots per metre to dots per inch. For example, 11811 x 0.0254 = 299.9994, which
      // rounds to 300.
      dpiX = int(std::lround(picture_.dotsPerMeterX() * 0.0254));
      dpiY = int(std::lround(picture_.dotsPerMeterY() * 0.0254));
    }
    // A density is written only when both axes are positive. Values are capped to fit the 16-bit
    // JFIF fields.
    if (dpiX > 0 && dpiY > 0) {
      cinfo_.density_unit = 1;
      cinfo_.X_density = UINT16(std::min(dpiX, 65535));
      cinfo_.Y_density = UINT16(std::min(dpiY, 65535));
    }
  }

  void writeMarker(int marker, const QByteArray& data) {
    // Empty means the block was absent, reset, or too large, and no marker is written for it.
    if (data.isEmpty()) return;
    jpeg_write_marker(&cinfo_, marker, reinterpret_cast<const JOCTET*>(data.constData()),
                      unsigned(data.size()));
  }

  void writeMarkers() {
    writeMarker(JPEG_APP0 + 1, exif_);
    writeMarker(JPEG_APP0 + 1, xmp_);
    writeMarker(JPEG_APP0 + 13, iptc_);
  }

  // A reference, so the caller's params must outlive the encoder, as they do in jpegWrite.
  const TIOParamsVals& params_;
  QImage picture_;
  QByteArray exif_;
  QByteArray xmp_;
  QByteArray iptc_;
  jpeg_compress_struct cinfo_{};
  ErrorManager err_{};
  DestinationManager dest_{};
};

Result<bool> jpegWrite(QIODevice& device, const QImage& picture, const TIOParamsVals& params,
                       const ReaderParams* source) {
  // Failures inside libjpeg come back as Result values from write. This catch covers allocation
  // failures in make_unique and in the picture conversion.
  try {
    // The encoder holds a 64 KiB output buffer: keep it off the caller's stack.
    auto encoder = std::make_unique<JpegEncoder>(device, picture, params, source);
    return encoder->write();
  } catch (const std::bad_alloc&) {
    return makeError(ErrorKind::TooLarge, QStringLiteral("JPEG: out of memory"));
  }
}

}  // namespace

const FormatEntry& jpegFormat() {
  // Built once on first use and shared by every caller. hasAlpha is false, so pictures are written
  // without transparency.
  static const FormatEntry entry{
      .format = FileFormat::Jpeg,
      .extensions = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe"),
                     QStringLiteral("jfif")},
      .probe = probeJpeg,
      .info = jpegInfo,
      .read = jpegRead,
      .write = jpegWrite,
      .hasAlpha = false,
      .multiPage = false,
      .hasMetadata = true,
  };
  return entry;
}

}  // namespace lumora::imaging
