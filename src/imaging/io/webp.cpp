// WebP reader on libwebp: lossy, lossless and alpha stills, and animations whose frames libwebp
// composes onto the canvas (each composed frame is one page). EXIF orientation is applied as for
// JPEG; EXIF and XMP chunks are kept for the writers.
//
// The demuxer needs the whole file in memory; files above 1 GiB are refused.
#include "imaging/io/formats.h"
#include "imaging/metadata.h"
#include "imaging/orientation.h"
#include "imaging/pixel_limit.h"

#include <QSysInfo>

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <memory>

namespace lumora::imaging {
namespace {

// open() compares the device size with this value before reading anything, so a file that is too
// large is refused without allocating a buffer for it.
constexpr qint64 kMaxFileBytes = qint64(1) << 30;
// A 100 KiB still is fed as six full slices and one of 4 KiB, so the abort flag is checked seven
// times.
constexpr size_t kFeedBytes = 16 * 1024;  // the abort flag is polled between these slices

// Bytes 0 to 3 must read "RIFF" and bytes 8 to 11 must read "WEBP". The RIFF size in bytes 4 to 7
// and the file name are not looked at, and a head shorter than 12 bytes never matches.
bool probeWebp(QByteArrayView head, const QString&) {
  return head.size() >= 12 && head.first(4) == QByteArrayView("RIFF") &&
         head.sliced(8, 4) == QByteArrayView("WEBP");
}

// Callers pass only statuses other than VP8_STATUS_OK. A failed allocation is reported as
// TooLarge, input that ran out is reported as truncation, and any other status is reported as
// damaged data.
Error statusError(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
      return makeError(ErrorKind::TooLarge, QStringLiteral("WebP: out of memory"));
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return makeError(ErrorKind::Unsupported, QStringLiteral("WebP: unsupported feature"));
    case VP8_STATUS_SUSPENDED:
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return makeError(ErrorKind::Corrupt, QStringLiteral("WebP: the file is truncated"));
    default:
      return makeError(ErrorKind::Corrupt, QStringLiteral("WebP: damaged image data"));
  }
}

// With these deleters, unique_ptr releases each libwebp handle through its own free function on
// every return path, including the early error returns.
struct DemuxDeleter {
  void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};
struct AnimDecoderDeleter {
  void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};
struct IDecoderDeleter {
  void operator()(WebPIDecoder* d) const { WebPIDelete(d); }
};

// Each public call runs open() again, which rereads the device from offset 0 and rebuilds demux_
// before any params_ or canvas fields are used.
class WebpDecoder {
 public:
  WebpDecoder(QIODevice& device, const ReadOptions& options) : device_(device), options_(options) {}
  // config_ starts zeroed. For a still, its output is marked as external memory, so this call
  // leaves the QImage's pixels to the QImage.
  ~WebpDecoder() { WebPFreeDecBuffer(&config_.output); }
  WebpDecoder(const WebpDecoder&) = delete;
  WebpDecoder& operator=(const WebpDecoder&) = delete;

  // Reports the page count, size, channel count and metadata that open() found, without decoding
  // any pixels.
  Result<ReaderParams> info() {
    if (auto opened = open(); !opened) return opened.error();
    return params_;
  }

  Result<Image> read(int page) {
    if (auto opened = open(); !opened) return opened.error();
    // Pages run from 0 to pageCount - 1, and a still has only page 0.
    if (page >= params_.pageCount)
      return makeError(ErrorKind::Corrupt, QStringLiteral("WebP: no page %1").arg(page));
    // The limit is checked on the unrotated canvas before any pixel buffer is allocated.
    if (const auto limit = checkPixelLimit(canvasWidth_, canvasHeight_, options_.pixelLimit))
      return *limit;
    auto frame = animated_ ? readFrame(page) : readStill();
    if (!frame) return frame.error();
    // Both decoders stop their progress at 99, so 100 is reported only once a frame exists.
    options_.report(100);
    // open() has already swapped params_.width and params_.height for this orientation, so they
    // match the turned image.
    return Image{applyOrientation(frame.value(), params_.orientation), params_};
  }

 private:
  Result<bool> open() {
    const qint64 size = device_.size();
    if (size > kMaxFileBytes)
      return makeError(ErrorKind::TooLarge, QStringLiteral("WebP: the file is larger than 1 GiB"));
    // Seeking to 0 first means the whole file is read, wherever the device's position was left.
    device_.seek(0);
    data_ = device_.read(size);
    // A short read leaves data_ smaller than the reported size and is refused, so the demuxer
    // never works on part of a file.
    if (data_.size() != size)
      return makeError(ErrorKind::CannotOpen, QStringLiteral("WebP: cannot read the file"));
    // webpData_ points into data_ and does not copy it, so data_ must stay untouched while demux_
    // and any decoder exist.
    webpData_.bytes = reinterpret_cast<const uint8_t*>(data_.constData());
    webpData_.size = size_t(data_.size());
    // A whole-file demux fails on truncated files and on chunks that run past the end.
    demux_.reset(WebPDemux(&webpData_));
    if (!demux_)
      return makeError(ErrorKind::Corrupt, QStringLiteral("WebP: damaged or truncated file"));

    const uint32_t flags = WebPDemuxGetI(demux_.get(), WEBP_FF_FORMAT_FLAGS);
    const uint32_t frames = WebPDemuxGetI(demux_.get(), WEBP_FF_FRAME_COUNT);
    // The canvas size is read once here and serves every page, the pixel limit and the QImage
    // allocations.
    canvasWidth_ = WebPDemuxGetI(demux_.get(), WEBP_FF_CANVAS_WIDTH);
    canvasHeight_ = WebPDemuxGetI(demux_.get(), WEBP_FF_CANVAS_HEIGHT);
    animated_ = flags & ANIMATION_FLAG;
    // A demux can succeed and still report zero frames or a zero-sized canvas; both cases count as
    // no image.
    if (frames == 0 || canvasWidth_ == 0 || canvasHeight_ == 0)
      return makeError(ErrorKind::Corrupt, QStringLiteral("WebP: the file holds no image"));

    // For an animation, the container's alpha flag decides the channel count. A still asks its own
    // bitstream instead.
    bool alpha = flags & ALPHA_FLAG;
    if (!animated_) {
      WebPBitstreamFeatures features;
      const VP8StatusCode status = WebPGetFeatures(webpData_.bytes, webpData_.size, &features);
      if (status != VP8_STATUS_OK) return statusError(status);
      alpha = features.has_alpha;
    }

    ReaderParams& p = params_;
    p.format = FileFormat::WebP;
    p.bitsPerSample = 8;
    p.samplesPerPixel = alpha ? 4 : 3;
    // A frame count above INT32_MAX is clamped so that the conversion to int cannot wrap.
    p.pageCount = animated_ ? int(std::min<uint32_t>(frames, INT32_MAX)) : 1;
    // Metadata has to come before the size, because the EXIF orientation decides the swap. When
    // orientationSwapsAxes holds, a 4000 x 3000 canvas is reported as 3000 wide and 4000 high.
    readMetadata(flags);
    const bool swap = orientationSwapsAxes(p.orientation);
    p.width = int(swap ? canvasHeight_ : canvasWidth_);
    p.height = int(swap ? canvasWidth_ : canvasHeight_);
    return true;
  }

  void readMetadata(uint32_t flags) {
    WebPChunkIterator chunk;
    // Only chunk number 1 of each kind is read, and only when the format flags announce it. Each
    // iterator is released right after use.
    if ((flags & EXIF_FLAG) && WebPDemuxGetChunk(demux_.get(), "EXIF", 1, &chunk)) {
      QByteArray exif(reinterpret_cast<const char*>(chunk.chunk.bytes),
                      qsizetype(chunk.chunk.size));
      // Some writers keep the JPEG-style prefix in the chunk.
      if (exif.startsWith(QByteArrayView("Exif\0\0", 6))) exif.remove(0, 6);
      // exifBlock keeps the bytes with any prefix removed, so it begins at the TIFF header that
      // parseExif and the writers expect.
      params_.exifBlock = exif;
      const ExifSummary summary = parseExif(exif);
      params_.exif = summary.fields;
      params_.orientation = summary.orientation;
      params_.dpiX = resolutionToDpi(summary.xResolution, summary.resolutionUnit);
      params_.dpiY = resolutionToDpi(summary.yResolution, summary.resolutionUnit);
      WebPDemuxReleaseChunkIterator(&chunk);
    }
    if ((flags & XMP_FLAG) && WebPDemuxGetChunk(demux_.get(), "XMP ", 1, &chunk)) {
      params_.xmpBlock =
          QByteArray(reinterpret_cast<const char*>(chunk.chunk.bytes), qsizetype(chunk.chunk.size));
      WebPDemuxReleaseChunkIterator(&chunk);
    }
  }

  // Decodes straight into the image, fed in slices so that an abort is noticed.
  Result<QImage> readStill() {
    // This call fails when the linked libwebp does not match the headers' ABI.
    if (!WebPInitDecoderConfig(&config_))
      return makeError(ErrorKind::Unsupported, QStringLiteral("WebP: library version mismatch"));
    const bool alpha = params_.samplesPerPixel == 4;
    QImage image(int(canvasWidth_), int(canvasHeight_),
                 alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) return tooLarge();
    WebPDecBuffer& out = config_.output;
    // On little-endian systems MODE_BGRA writes the bytes B, G, R, A, which is how QImage stores
    // its 0xAARRGGBB words in memory. On big-endian systems those words are A, R, G, B, hence
    // MODE_ARGB.
    out.colorspace = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? MODE_BGRA : MODE_ARGB;
    // With external memory, libwebp writes straight into the QImage. The stride and size must
    // describe exactly that buffer.
    out.is_external_memory = 1;
    out.u.RGBA.rgba = image.bits();
    out.u.RGBA.stride = int(image.bytesPerLine());
    out.u.RGBA.size = size_t(image.sizeInBytes());
    // The decoder starts with no bytes; the loop below feeds it all of them.
    std::unique_ptr<WebPIDecoder, IDecoderDeleter> decoder(WebPIDecode(nullptr, 0, &config_));
    if (!decoder) return makeError(ErrorKind::TooLarge, QStringLiteral("WebP: out of memory"));
    VP8StatusCode status = VP8_STATUS_SUSPENDED;
    // The loop stops once every byte has been fed or the status leaves SUSPENDED. If the data ends
    // while the status is still SUSPENDED, statusError reports truncation.
    for (size_t done = 0; done < webpData_.size && status == VP8_STATUS_SUSPENDED;) {
      if (options_.aborted()) return aborted();
      const size_t n = std::min(kFeedBytes, webpData_.size - done);
      status = WebPIAppend(decoder.get(), webpData_.bytes + done, n);
      done += n;
      int lastRow = 0;
      // The report is decoded rows over canvas height, scaled to 99. For example, 1500 of 3000
      // rows gives 49.
      if (WebPIDecGetRGB(decoder.get(), &lastRow, nullptr, nullptr, nullptr))
        options_.report(int(qint64(lastRow) * 99 / canvasHeight_));
    }
    if (status != VP8_STATUS_OK) return statusError(status);
    return image;
  }

  // Composes frames 0..page, as the animation is defined by what came before.
  Result<QImage> readFrame(int page) {
    WebPAnimDecoderOptions animOptions;
    if (!WebPAnimDecoderOptionsInit(&animOptions))
      return makeError(ErrorKind::Unsupported, QStringLiteral("WebP: library version mismatch"));
    // MODE_RGBA yields the bytes R, G, B, A in that order whatever the host's byte order, and the
    // copy below reads them one byte at a time.
    animOptions.color_mode = MODE_RGBA;
    animOptions.use_threads = 0;
    std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(
        WebPAnimDecoderNew(&webpData_, &animOptions));
    if (!decoder) return makeError(ErrorKind::Corrupt, QStringLiteral("WebP: damaged animation"));
    uint8_t* canvas = nullptr;
    // canvas belongs to the decoder, which overwrites it at each GetNext. It is read only after
    // the last frame and before the decoder is deleted at return.
    for (int i = 0; i <= page; ++i) {
      if (options_.aborted()) return aborted();
      int timestamp = 0;
      if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp))
        return makeError(ErrorKind::Corrupt,
                         QStringLiteral("WebP: damaged animation frame %1").arg(i));
      // For page 3, the four frames report 24, 49, 74 and 99.
      options_.report(int(qint64(i + 1) * 99 / (page + 1)));
    }
    const int w = int(canvasWidth_), h = int(canvasHeight_);
    const size_t rowBytes = size_t(w) * 4;
    bool transparent = false;
    // The loop checks every fourth byte starting at offset 3, which are the alpha bytes, and stops
    // at the first one that is not 0xFF. A frame that is fully opaque becomes RGB32.
    for (size_t i = 3; i < rowBytes * size_t(h) && !transparent; i += 4)
      transparent = canvas[i] != 0xFF;
    QImage image(w, h, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) return tooLarge();
    for (int y = 0; y < h; ++y) {
      const uint8_t* in = canvas + size_t(y) * rowBytes;
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < w; ++x, in += 4)
        row[x] = qRgba(in[0], in[1], in[2], in[3]);
    }
    return image;
  }

  Error tooLarge() const {
    return makeError(ErrorKind::TooLarge, QStringLiteral("WebP: cannot allocate %1 x %2 pixels")
                                              .arg(canvasWidth_)
                                              .arg(canvasHeight_));
  }
  static Error aborted() { return makeError(ErrorKind::Aborted, QStringLiteral("WebP: aborted")); }

  QIODevice& device_;
  const ReadOptions& options_;
  QByteArray data_;  // the demuxer and decoders point into it
  WebPData webpData_{};
  std::unique_ptr<WebPDemuxer, DemuxDeleter> demux_;
  // config_ is kept as a member so that the destructor frees its output buffer on every path.
  WebPDecoderConfig config_{};
  uint32_t canvasWidth_ = 0;
  uint32_t canvasHeight_ = 0;
  bool animated_ = false;
  ReaderParams params_;
};

Result<ReaderParams> webpInfo(QIODevice& device) {
  // open() and info() never use the options, so the defaults are enough here.
  const ReadOptions options;
  WebpDecoder decoder(device, options);
  return decoder.info();
}

Result<Image> webpRead(QIODevice& device, int page, const ReadOptions& options) {
  WebpDecoder decoder(device, options);
  return decoder.read(page);
}

}  // namespace

const FormatEntry& webpFormat() {
  // The entry is built on the first call and shared by every call after it.
  static const FormatEntry entry{
      .format = FileFormat::WebP,
      .extensions = {QStringLiteral("webp")},
      .probe = probeWebp,
      .info = webpInfo,
      .read = webpRead,
      .hasAlpha = true,
      .multiPage = true,
      .hasMetadata = true,
  };
  return entry;
}

}  // namespace lumora::imaging
