// Camera raw reader on LibRaw (the thread-safe build): demosaicing with AHD, the camera's white
// balance, sRGB output at 8 bits. LibRaw's automatic brightening is left at its default (the
// brightest percent of pixels becomes white), as raw converters show a raw file by default.
// LibRaw turns the picture upright itself, so the size reported is the upright one.
//
// LibRaw parses from memory, so the whole file is read; files above 1 GiB are refused.
#include "imaging/io/formats.h"
#include "imaging/pixel_limit.h"

#include <QDateTime>

#include <libraw/libraw.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace lumora::imaging {
namespace {

constexpr qint64 kMaxFileBytes = qint64(1) << 30;

const QStringList& rawExtensions() {
  static const QStringList list = {
      QStringLiteral("crw"), QStringLiteral("cr2"), QStringLiteral("cr3"), QStringLiteral("nef"),
      QStringLiteral("nrw"), QStringLiteral("arw"), QStringLiteral("srf"), QStringLiteral("sr2"),
      QStringLiteral("dng"), QStringLiteral("orf"), QStringLiteral("rw2"), QStringLiteral("raf"),
      QStringLiteral("pef"), QStringLiteral("erf"), QStringLiteral("kdc"), QStringLiteral("dcr"),
      QStringLiteral("mrw"), QStringLiteral("3fr"), QStringLiteral("mef"), QStringLiteral("mos"),
      QStringLiteral("iiq"), QStringLiteral("rwl"), QStringLiteral("srw"), QStringLiteral("x3f"),
  };
  return list;
}

bool at(QByteArrayView head, qsizetype offset, QByteArrayView what) {
  return head.size() >= offset + what.size() && head.sliced(offset, what.size()) == what;
}

// Most raw files are TIFF underneath, so the name has to say "raw" too: a plain .tif stays TIFF.
bool probeCameraRaw(QByteArrayView head, const QString& suffix) {
  if (!rawExtensions().contains(suffix)) return false;
  using namespace Qt::StringLiterals;
  return at(head, 0, "II*\0"_ba) || at(head, 0, "MM\0*"_ba) || at(head, 0, "IIRO"_ba) ||
         at(head, 0, "IIRS"_ba) || at(head, 0, "MMOR"_ba) || at(head, 0, "IIU\0"_ba) ||
         at(head, 0, "IIII"_ba) || at(head, 6, "HEAPCCDR"_ba) ||
         at(head, 0, "FUJIFILMCCD-RAW"_ba) || at(head, 0, "\0MRM"_ba) || at(head, 0, "FOVb"_ba) ||
         (at(head, 4, "ftyp"_ba) && at(head, 8, "crx "_ba));
}

// LibRaw reads past the end of a cut file as if it were blank. For files built on TIFF, the
// directories that hold image data (the main chain and the sub-IFDs), their tag values and the
// strips or tiles they list have to lie inside the file. The EXIF directory is left alone: it
// holds no pixels, and cameras are known to write stray offsets there.
class TiffExtentCheck {
 public:
  explicit TiffExtentCheck(QByteArrayView data) : data_(data) {}

  bool fits() {
    using namespace Qt::StringLiterals;
    const QByteArrayView magic = data_.first(std::min<qsizetype>(data_.size(), 4));
    if (magic != "II*\0"_ba && magic != "MM\0*"_ba && magic != "IIRO"_ba && magic != "IIRS"_ba &&
        magic != "MMOR"_ba && magic != "IIU\0"_ba)
      return true;  // not TIFF underneath: LibRaw's own checks are all there is
    bigEndian_ = magic.startsWith("MM");
    std::vector<quint64> pending = {read(4, 4)};
    std::vector<quint64> seen;
    while (!pending.empty()) {
      const quint64 ifd = pending.back();
      pending.pop_back();
      if (ifd == 0 || std::find(seen.begin(), seen.end(), ifd) != seen.end()) continue;
      if (seen.size() >= kMaxDirectories) return false;
      seen.push_back(ifd);
      if (!directoryFits(ifd, pending)) return false;
    }
    return ok_;
  }

 private:
  static constexpr size_t kMaxDirectories = 64;

  // Hostile files may list far more directories than are ever visited: the queue stays short.
  static void queue(std::vector<quint64>& pending, quint64 ifd) {
    if (pending.size() < kMaxDirectories) pending.push_back(ifd);
  }

  bool inside(quint64 offset, quint64 length) const {
    return offset <= quint64(data_.size()) && length <= quint64(data_.size()) - offset;
  }

  quint64 read(quint64 at, int bytes) {
    if (!inside(at, quint64(bytes))) {
      ok_ = false;
      return 0;
    }
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i) {
      const quint64 b = uchar(data_[qsizetype(at) + i]);
      v |= bigEndian_ ? b << (8 * (bytes - 1 - i)) : b << (8 * i);
    }
    return v;
  }

  static int typeSize(quint64 type) {
    static constexpr int sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < std::size(sizes) ? sizes[type] : 0;
  }

  // The value array of an entry: where it is and how many elements of what size.
  struct Values {
    quint64 at = 0;
    quint64 count = 0;
    int size = 0;
  };

  quint64 element(const Values& v, quint64 i) { return read(v.at + i * quint64(v.size), v.size); }

  bool directoryFits(quint64 ifd, std::vector<quint64>& pending) {
    const quint64 entries = read(ifd, 2);
    if (!ok_ || !inside(ifd + 2, entries * 12 + 4)) return false;
    Values stripOffsets, stripCounts, tileOffsets, tileCounts;
    for (quint64 i = 0; i < entries; ++i) {
      const quint64 entry = ifd + 2 + i * 12;
      const quint64 tag = read(entry, 2), type = read(entry + 2, 2), count = read(entry + 4, 4);
      const int size = typeSize(type);
      if (size == 0) continue;  // a type we do not know says nothing about the layout
      const quint64 bytes = count * quint64(size);
      const Values v{bytes > 4 ? read(entry + 8, 4) : entry + 8, count, size};
      if (!inside(v.at, bytes)) return false;
      switch (tag) {
        case 273:
          stripOffsets = v;
          break;
        case 279:
          stripCounts = v;
          break;
        case 324:
          tileOffsets = v;
          break;
        case 325:
          tileCounts = v;
          break;
        case 330:  // SubIFDs
          if (size == 4)
            for (quint64 k = 0; k < count && k < kMaxDirectories; ++k)
              queue(pending, element(v, k));
          break;
        default:
          break;
      }
    }
    queue(pending, read(ifd + 2 + entries * 12, 4));
    return ok_ && rangesFit(stripOffsets, stripCounts) && rangesFit(tileOffsets, tileCounts);
  }

  bool rangesFit(const Values& offsets, const Values& counts) {
    const quint64 n = std::min(offsets.count, counts.count);
    for (quint64 i = 0; i < n; ++i)
      if (!inside(element(offsets, i), element(counts, i))) return false;
    return ok_;
  }

  QByteArrayView data_;
  bool bigEndian_ = false;
  bool ok_ = true;
};

Error libRawError(int code, const char* during) {
  ErrorKind kind = ErrorKind::Corrupt;
  switch (code) {
    case LIBRAW_FILE_UNSUPPORTED:
    case LIBRAW_NOT_IMPLEMENTED:
      kind = ErrorKind::Unsupported;
      break;
    case LIBRAW_UNSUFFICIENT_MEMORY:
    case LIBRAW_TOO_BIG:
    case LIBRAW_MEMPOOL_OVERFLOW:
      kind = ErrorKind::TooLarge;
      break;
    case LIBRAW_CANCELLED_BY_CALLBACK:
      kind = ErrorKind::Aborted;
      break;
    default:
      break;
  }
  return makeError(kind,
                   QStringLiteral("camera raw: %1: %2")
                       .arg(QLatin1StringView(during), QString::fromUtf8(libraw_strerror(code))));
}

// LibRaw's flip code (bit 0 mirror left-right, bit 1 upside down, bit 2 transpose) as EXIF.
int exifOrientation(int flip) {
  static constexpr std::array<int, 8> table = {1, 2, 4, 3, 5, 8, 6, 7};
  return (flip >= 0 && flip < 8) ? table[size_t(flip)] : 1;
}

// LibRaw checks its cancel flag inside its long loops, but only its stage callback can read ours:
// this thread relays the caller's abort flag so that a long interpolation stops promptly.
class AbortRelay {
 public:
  AbortRelay(LibRaw& raw, const ReadOptions& options) {
    if (!options.abort) return;
    thread_ = std::thread([this, &raw, &options] {
      std::unique_lock lock(mutex_);
      while (!done_) {
        if (options.aborted()) {
          raw.setCancelFlag();
          return;
        }
        wake_.wait_for(lock, std::chrono::milliseconds(20));
      }
    });
  }
  ~AbortRelay() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  AbortRelay(const AbortRelay&) = delete;
  AbortRelay& operator=(const AbortRelay&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

class RawDecoder {
 public:
  RawDecoder(QIODevice& device, const ReadOptions& options)
      : device_(device), options_(options), raw_(std::make_unique<LibRaw>()) {
    // LibRaw prints data errors to stderr by default; an early end is remembered instead.
    raw_->set_dataerror_handler(onDataError, this);
    raw_->set_memerror_handler([](void*, const char*, const char*) {}, nullptr);
    raw_->set_progress_handler(onProgress, this);
  }

  Result<ReaderParams> info() {
    if (auto opened = open(); !opened) return opened.error();
    return params_;
  }

  Result<Image> read() {
    if (auto opened = open(); !opened) return opened.error();
    const libraw_image_sizes_t& s = raw_->imgdata.sizes;
    if (const auto limit = checkPixelLimit(params_.width, params_.height, options_.pixelLimit))
      return *limit;
    // Sensor margins never double the picture; anything beyond is a lying header.
    if (const auto limit = checkPixelLimit(s.raw_width, s.raw_height,
                                           std::min(options_.pixelLimit, INT64_MAX / 2) * 2))
      return *limit;

    libraw_output_params_t& o = raw_->imgdata.params;
    o.use_camera_wb = 1;
    o.user_qual = 3;  // AHD
    o.output_bps = 8;
    o.output_color = 1;  // sRGB
    const QSize wanted = options_.reduceTo;
    o.half_size = !wanted.isEmpty() && params_.width / 2 >= wanted.width() &&
                  params_.height / 2 >= wanted.height();

    AbortRelay relay(*raw_, options_);
    if (const int rc = raw_->unpack(); rc != LIBRAW_SUCCESS) return libRawError(rc, "unpacking");
    if (truncated_) return truncatedError();
    if (const int rc = raw_->dcraw_process(); rc != LIBRAW_SUCCESS)
      return libRawError(rc, "processing");
    int rc = LIBRAW_SUCCESS;
    std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> processed(
        raw_->dcraw_make_mem_image(&rc), LibRaw::dcraw_clear_mem);
    if (!processed) return libRawError(rc, "converting");
    return convert(*processed);
  }

 private:
  static void onDataError(void* self, const char*, int offset) {
    // LibRaw passes -1 when a decoder ran past the end of the data.
    if (offset < 0) static_cast<RawDecoder*>(self)->truncated_ = true;
  }

  static int onProgress(void* data, LibRaw_progress stage, int, int) {
    const auto* self = static_cast<RawDecoder*>(data);
    if (self->options_.aborted()) return 1;
    // Stages are single bits in processing order, up to the final stretch at bit 19.
    const int index = std::bit_width(static_cast<unsigned>(stage));
    self->options_.report(std::clamp(index * 5, 0, 99));
    return 0;
  }

  static Error truncatedError() {
    return makeError(ErrorKind::Corrupt, QStringLiteral("camera raw: the file is truncated"));
  }

  Result<bool> open() {
    const qint64 size = device_.size();
    if (size > kMaxFileBytes)
      return makeError(ErrorKind::TooLarge,
                       QStringLiteral("camera raw: the file is larger than 1 GiB"));
    device_.seek(0);
    data_ = device_.read(size);
    if (data_.size() != size)
      return makeError(ErrorKind::CannotOpen, QStringLiteral("camera raw: cannot read the file"));
    if (!TiffExtentCheck(data_).fits()) return truncatedError();
    const int rc = raw_->open_buffer(data_.data(), size_t(data_.size()));
    if (rc != LIBRAW_SUCCESS) return libRawError(rc, "reading the header");
    if (truncated_) return truncatedError();

    ReaderParams& p = params_;
    p.format = FileFormat::CameraRaw;
    int width = 0, height = 0, colors = 0, bps = 0;
    raw_->get_mem_image_format(&width, &height, &colors, &bps);
    p.width = width;
    p.height = height;
    p.samplesPerPixel = raw_->imgdata.idata.colors;
    const unsigned maximum = raw_->imgdata.color.maximum;
    p.bitsPerSample = maximum ? std::clamp(int(std::bit_width(maximum)), 8, 16) : 16;
    p.pageCount = 1;
    p.orientation = exifOrientation(raw_->imgdata.sizes.flip);

    const libraw_imgother_t& other = raw_->imgdata.other;
    ExifFields& e = p.exif;
    e.cameraModel = QString::fromUtf8(raw_->imgdata.idata.model).trimmed();
    if (other.shutter > 0 && std::isfinite(other.shutter)) e.exposureTime = other.shutter;
    if (other.aperture > 0 && std::isfinite(other.aperture)) e.fNumber = other.aperture;
    if (other.focal_len > 0 && std::isfinite(other.focal_len)) e.focalLength = other.focal_len;
    if (other.timestamp > 0)
      e.dateTimeOriginal = QDateTime::fromSecsSinceEpoch(qint64(other.timestamp))
                               .toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    return true;
  }

  Result<Image> convert(const libraw_processed_image_t& processed) {
    const int w = processed.width, h = processed.height, colors = processed.colors;
    if (processed.type != LIBRAW_IMAGE_BITMAP || processed.bits != 8 ||
        (colors != 1 && colors != 3) || qint64(processed.data_size) < qint64(w) * h * colors)
      return makeError(ErrorKind::Unsupported,
                       QStringLiteral("camera raw: unexpected output from the raw decoder"));
    QImage image(w, h, colors == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (image.isNull())
      return makeError(ErrorKind::TooLarge,
                       QStringLiteral("camera raw: cannot allocate %1 x %2 pixels").arg(w).arg(h));
    for (int y = 0; y < h; ++y) {
      if (options_.aborted())
        return makeError(ErrorKind::Aborted, QStringLiteral("camera raw: aborted"));
      const unsigned char* in = processed.data + size_t(y) * size_t(w) * size_t(colors);
      if (colors == 1) {
        std::copy_n(in, w, image.scanLine(y));
        continue;
      }
      auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < w; ++x, in += 3)
        out[x] = qRgb(in[0], in[1], in[2]);
    }
    options_.report(100);
    return Image{image, params_};
  }

  QIODevice& device_;
  const ReadOptions& options_;
  std::unique_ptr<LibRaw> raw_;
  QByteArray data_;  // LibRaw reads from it until the decoder is gone
  ReaderParams params_;
  bool truncated_ = false;
};

Result<ReaderParams> rawInfo(QIODevice& device) {
  try {
    const ReadOptions options;
    RawDecoder decoder(device, options);
    return decoder.info();
  } catch (const std::bad_alloc&) {
    return makeError(ErrorKind::TooLarge, QStringLiteral("camera raw: out of memory"));
  } catch (...) {
    return makeError(ErrorKind::Corrupt, QStringLiteral("camera raw: the decoder failed"));
  }
}

Result<Image> rawRead(QIODevice& device, int page, const ReadOptions& options) {
  if (page != 0)
    return makeError(ErrorKind::Corrupt, QStringLiteral("camera raw: no page %1").arg(page));
  try {
    RawDecoder decoder(device, options);
    return decoder.read();
  } catch (const std::bad_alloc&) {
    return makeError(ErrorKind::TooLarge, QStringLiteral("camera raw: out of memory"));
  } catch (...) {
    return makeError(ErrorKind::Corrupt, QStringLiteral("camera raw: the decoder failed"));
  }
}

}  // namespace

const FormatEntry& cameraRawFormat() {
  static const FormatEntry entry{
      .format = FileFormat::CameraRaw,
      .extensions = rawExtensions(),
      .probe = probeCameraRaw,
      .info = rawInfo,
      .read = rawRead,
      .hasAlpha = false,
      .multiPage = false,
      .hasMetadata = true,
  };
  return entry;
}

}  // namespace lumora::imaging
