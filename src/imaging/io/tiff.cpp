// TIFF reader on libtiff (the writer is tiff_writer.cpp): every page, strips and tiles, contiguous
// and separate planes.
//
// Grey (min-is-black and min-is-white), palette, RGB, CMYK and JPEG-compressed YCbCr with 1 to 16
// bits or 32-bit float samples are converted here, exactly, with associated and unassociated
// alpha. Everything else libtiff can turn into RGBA (uncompressed or old-style JPEG YCbCr,
// CIE Lab, LogLuv ...) goes through its RGBA conversion instead.
//
// The file is read through the device with bounds-checked callbacks: any read libtiff attempts
// past the end of the file marks the file as truncated, and every strip or tile must lie inside
// the file before it is decoded, so a cut file fails instead of decoding as grey or black.
#include "imaging/io/formats.h"
#include "imaging/io/tiff_io.h"
#include "imaging/io/tiff_writer.h"
#include "imaging/metadata.h"
#include "imaging/orientation.h"
#include "imaging/pixel_limit.h"

#include <QByteArray>

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace lumora::imaging {
namespace {

// The page count reported is capped at this many directories, however long the file's chain of
// pages is.
constexpr tdir_t kMaxPages = 65535;
// Floor, in bytes (64 MiB), of the largest single buffer allowed. The bound is eight bytes per
// pixel of the caller's pixel limit, never less than this, and it caps libtiff's own allocations
// as well as each strip or tile buffer.
constexpr std::int64_t kMinAllocBound = 64 << 20;

// Camera raw files built on TIFF; their own reader takes them.
const char* const kRawSuffixes[] = {"cr2", "nef", "nrw", "arw", "srf", "sr2", "dng", "orf",
                                    "rw2", "raf", "pef", "erf", "kdc", "dcr", "mrw", "3fr",
                                    "mef", "mos", "iiq", "rwl", "srw", "x3f", "crw"};

// Accepts the classic and BigTIFF signatures in both byte orders, but not under a camera raw
// suffix. A head shorter than four bytes is never TIFF.
bool probeTiff(QByteArrayView head, const QString& suffix) {
  if (head.size() < 4) return false;
  const QByteArrayView sig = head.first(4);
  const bool tiff = sig == QByteArrayView("II*\0", 4) || sig == QByteArrayView("MM\0*", 4) ||
                    sig == QByteArrayView("II+\0", 4) || sig == QByteArrayView("MM\0+", 4);
  if (!tiff) return false;
  for (const char* raw : kRawSuffixes)
    if (suffix == QLatin1String(raw)) return false;
  return true;
}

Error corrupt(const QString& what) {
  return makeError(ErrorKind::Corrupt, QStringLiteral("TIFF: %1").arg(what));
}

Error unsupported(const QString& what) {
  return makeError(ErrorKind::Unsupported, QStringLiteral("TIFF: %1").arg(what));
}

Error tooLarge(const QString& what) {
  return makeError(ErrorKind::TooLarge, QStringLiteral("TIFF: %1").arg(what));
}

// What libtiff reads through: the device, its size, and what went wrong on the way.
struct Source : tiffio::Messages {
  // Borrowed device, set once by the decoder; libtiff reaches it only through the callbacks below.
  QIODevice* device = nullptr;
  // Size taken when the decoder is built; reads stop there and sizeProc reports it.
  qint64 size = 0;
  // Position as libtiff sees it, kept apart from the device's, so seeks past the end succeed
  // without touching the device.
  qint64 pos = 0;
  // Set by any read that returned fewer bytes than asked, and only reset around the EXIF
  // directory; failure() turns it into a truncation error.
  bool shortRead = false;
};

// Reads only up to the recorded size and seeks the device only when its position differs from pos.
// It loops because a device may deliver fewer bytes than asked. With size 1000, pos 990 and count
// 32, it reads 10 bytes, moves pos to 1000, returns 10 and sets shortRead.
tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t count) {
  auto* s = static_cast<Source*>(handle);
  if (count <= 0) return 0;
  qint64 done = 0;
  if (s->pos < s->size && (s->device->pos() == s->pos || s->device->seek(s->pos))) {
    const qint64 wanted = std::min<qint64>(count, s->size - s->pos);
    while (done < wanted) {
      const qint64 n = s->device->read(static_cast<char*>(buffer) + done, wanted - done);
      if (n <= 0) break;
      done += n;
    }
  }
  s->pos += done;
  if (done < count) s->shortRead = true;
  return static_cast<tmsize_t>(done);
}

// The file is opened read-only, so every write libtiff attempts is refused.
tmsize_t writeProc(thandle_t, void*, tmsize_t) {
  return -1;
}

// SEEK_SET takes the offset as unsigned and rejects values above INT64_MAX. SEEK_CUR and SEEK_END
// read it as signed, so a backward seek arrives as a wrapped value; with size 1000, SEEK_END and
// an offset of -26 land at 974. An overflowing sum or a negative target returns -1 and leaves pos
// unchanged.
toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
  auto* s = static_cast<Source*>(handle);
  // Positions past the end are allowed, as with files; reading there is what fails.
  const auto delta = static_cast<qint64>(offset);
  qint64 base = 0;
  if (whence == SEEK_CUR)
    base = s->pos;
  else if (whence == SEEK_END)
    base = s->size;
  else if (offset > toff_t(INT64_MAX))
    return toff_t(-1);
  qint64 target = 0;
  if (whence == SEEK_SET)
    target = delta;
  else if (__builtin_add_overflow(base, delta, &target))
    return toff_t(-1);
  if (target < 0) return toff_t(-1);
  s->pos = target;
  return static_cast<toff_t>(target);
}

// Reports the size recorded at construction, not the device's current size.
toff_t sizeProc(thandle_t handle) {
  return static_cast<toff_t>(static_cast<Source*>(handle)->size);
}

// The scaling of one kind of sample to 8 bits.
class SampleScale {
 public:
  // Integer samples of up to 16 bits get a table of round(v * 255 / max), inverted for
  // min-is-white. For 4-bit samples max is 15, so 7 maps to (1785 + 7) / 15 = 119. 32-bit integers
  // and floats are scaled on each call.
  SampleScale(int bits, bool isFloat, bool inverted)
      : bits_(bits), float_(isFloat), inverted_(inverted) {
    if (!float_ && bits_ <= 16) {
      const std::uint32_t max = (1u << bits_) - 1;
      lut_.resize(size_t(max) + 1);
      for (std::uint32_t v = 0; v <= max; ++v) {
        const auto s = std::uint8_t((v * 255 + max / 2) / max);
        lut_[v] = inverted_ ? std::uint8_t(255 - s) : s;
      }
    }
  }

  // A table lookup relies on v being at most the table's max, which the masking in unpackSamples
  // gives. A float is the sample's bit pattern, clamped to 0..1, so 0.5 becomes 128 and non-finite
  // values become 0. A 32-bit integer is rounded, so 0xFFFFFFFF gives 255. Inversion comes last.
  int operator()(std::uint32_t v) const {
    if (!lut_.empty()) return lut_[v];
    int s = 0;
    if (float_) {
      float f;
      std::memcpy(&f, &v, sizeof f);
      s = std::isfinite(f) ? int(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)) : 0;
    } else {
      s = int((std::uint64_t(v) * 255 + 0x7FFFFFFFu) / 0xFFFFFFFFu);
    }
    return inverted_ ? 255 - s : s;
  }

 private:
  int bits_;
  bool float_;
  bool inverted_;
  // Empty for floats and 32-bit integers; the empty table is what selects the computed path.
  std::vector<std::uint8_t> lut_;
};

// Undoes associated alpha with rounding, capped at 255: colour 64 under alpha 128 gives (16320 +
// 64) / 128 = 128. Zero alpha yields 0, and opaque pixels pass through.
int unpremultiply(int c, int a) {
  if (a == 255) return c;
  if (a == 0) return 0;
  return std::min(255, (c * 255 + a / 2) / a);
}

// Unpacks count samples of bits each (MSB first, or native 16/32-bit words as libtiff delivers
// them) into every stride-th entry of out. The source has at least 3 bytes of slack at its end.
void unpackSamples(const std::uint8_t* src, int bits, std::uint32_t count, std::uint32_t* out,
                   int stride) {
  // 8, 16 and 32-bit samples are copied as host-order words. Other widths up to 16 bits are cut
  // from a 24-bit window that starts at the byte holding the sample's first bit. With 12 bits,
  // sample 1 starts at bit 12, which is byte 1 at offset 4, so the window shifts right by 24 - 4 -
  // 12 = 8 and is masked to 0xFFF.
  switch (bits) {
    case 8:
      // Writing every stride-th entry lets each separate plane fill its own sample slot of an
      // interleaved row.
      for (std::uint32_t i = 0; i < count; ++i)
        out[size_t(i) * stride] = src[i];
      return;
    case 16:
      for (std::uint32_t i = 0; i < count; ++i) {
        std::uint16_t v;
        std::memcpy(&v, src + size_t(i) * 2, 2);
        out[size_t(i) * stride] = v;
      }
      return;
    case 32:
      for (std::uint32_t i = 0; i < count; ++i)
        std::memcpy(&out[size_t(i) * stride], src + size_t(i) * 4, 4);
      return;
    default: {
      const std::uint32_t mask = (1u << bits) - 1;
      for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t bit = std::uint64_t(i) * bits;
        const std::uint8_t* p = src + (bit >> 3);
        const std::uint32_t window =
            (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
        out[size_t(i) * stride] = (window >> (24 - int(bit & 7) - bits)) & mask;
      }
    }
  }
}

// Copies bits from the start of src to dst at a bit offset; tiles of sub-byte samples whose width
// is not a multiple of 8 pixels land mid-byte.
void copyBits(std::uint8_t* dst, std::uint64_t dstBit, const std::uint8_t* src,
              std::uint64_t bits) {
  // For an aligned destination, whole bytes are copied, then the leftover bits go into the top of
  // the next byte while its low bits are kept. For ten bits, one byte is copied, then keep = 0x3F
  // keeps dst's low six bits and takes src's top two.
  if ((dstBit & 7) == 0) {
    std::memcpy(dst + (dstBit >> 3), src, size_t(bits >> 3));
    if (bits & 7) {
      const auto keep = std::uint8_t(0xFF >> (bits & 7));
      std::uint8_t& last = dst[(dstBit + bits) >> 3];
      last = std::uint8_t((last & keep) | (src[bits >> 3] & ~keep));
    }
    return;
  }
  // For an unaligned destination, bits are copied one at a time, MSB first on both sides, so
  // neighbouring pixels already in the band stay as they are.
  for (std::uint64_t i = 0; i < bits; ++i) {
    const int bit = (src[i >> 3] >> (7 - (i & 7))) & 1;
    const std::uint64_t d = dstBit + i;
    const auto m = std::uint8_t(0x80 >> (d & 7));
    dst[d >> 3] = std::uint8_t(bit ? dst[d >> 3] | m : dst[d >> 3] & ~m);
  }
}

enum class ColorKind { Grey, Palette, Rgb, Cmyk };

// How the samples of a page turn into pixels.
struct Layout {
  ColorKind kind = ColorKind::Grey;
  bool minIsWhite = false;
  // Counts every sample of a pixel, colour and extra, alpha included.
  int samples = 1;
  int bits = 8;
  bool isFloat = false;
  // Set for planar separate with more than one sample: each sample has its own strips or tiles,
  // and the samples are interleaved again during unpacking.
  bool separate = false;
  // Index of the alpha among a pixel's samples, or -1; any index selects ARGB32 output.
  int alphaSample = -1;
  // The stored colour is premultiplied and is divided by alpha per pixel.
  bool associated = false;
};

class TiffDecoder {
 public:
  // Keeps its own copy of the options. The allocation bound saturates instead of overflowing: a
  // limit of 100 million pixels allows 800 MB, while a limit of one million still allows 64 MiB.
  TiffDecoder(QIODevice& device, const ReadOptions& options) : options_(options) {
    source_.device = &device;
    source_.size = device.size();
    allocBound_ = std::max(kMinAllocBound,
                           options.pixelLimit > INT64_MAX / 8 ? INT64_MAX : options.pixelLimit * 8);
  }
  ~TiffDecoder() {
    if (tif_) TIFFClose(tif_);
  }
  // Not copyable: it owns tif_, and libtiff holds the address of source_ as its handle.
  TiffDecoder(const TiffDecoder&) = delete;
  TiffDecoder& operator=(const TiffDecoder&) = delete;

  // open() leaves libtiff on the first directory, so these are page 0's parameters.
  Result<ReaderParams> info() {
    if (auto opened = open(); !opened) return opened.error();
    return collectParams(0);
  }

  // Each call opens the file afresh. collectParams must run before decode() because it stores the
  // stored-order size that decode() works from. The returned params carry the size after
  // orientation, which is applied to the pixels last.
  Result<Image> read(int page) {
    if (auto opened = open(); !opened) return opened.error();
    if (page >= pageCount_) return corrupt(QStringLiteral("no page %1").arg(page));
    if (page > 0 && !TIFFSetDirectory(tif_, tdir_t(page))) return failure("cannot read page");
    auto params = collectParams(page);
    if (!params) return params.error();
    auto pixels = decode();
    if (!pixels) return pixels.error();
    options_.report(100);
    return Image{applyOrientation(pixels.value(), params->orientation), params.value()};
  }

 private:
  // The libtiff message if there is one, else the fallback text.
  Error failure(const char* fallback) const {
    // A short read takes precedence over libtiff's message, which after a truncation would only
    // describe the symptom. An empty fallback is passed only where shortRead is already set.
    if (source_.shortRead) return corrupt(QStringLiteral("the file is truncated"));
    return corrupt(QString::fromUtf8(source_.message[0] ? source_.message : fallback));
  }

  // Mode rm opens read-only without memory mapping, so every byte comes through readProc.
  Result<bool> open() {
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    if (!opts) return tooLarge(QStringLiteral("out of memory"));
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(allocBound_));
    source_.device->seek(0);
    tif_ =
        tiffio::openClient(opts, "rm", &source_, &source_, readProc, writeProc, seekProc, sizeProc);
    TIFFOpenOptionsFree(opts);
    if (!tif_) return failure("not a readable TIFF file");
    pageCount_ = int(std::min(TIFFNumberOfDirectories(tif_), kMaxPages));
    // A directory count of zero is still treated as one page.
    if (pageCount_ < 1) pageCount_ = 1;
    // Walking the chain of pages must not leave the reader elsewhere than on the first.
    if (TIFFCurrentDirectory(tif_) != 0 && !TIFFSetDirectory(tif_, 0))
      return failure("cannot read the first page");
    // Counting pages reads every directory, so a truncated directory anywhere fails the open.
    if (source_.shortRead) return failure("");
    return true;
  }

  // Reads the current directory's tags. Orientations 5 to 8 swap the axes, so a stored 300 x 200
  // page with orientation 6 is reported as 200 x 300. An out-of-range orientation counts as 1.
  // width_ and height_ keep the stored order and are set only on success.
  Result<ReaderParams> collectParams(int page) {
    ReaderParams p;
    p.format = FileFormat::Tiff;
    p.pageCount = pageCount_;
    std::uint32_t width = 0, height = 0;
    if (!TIFFGetField(tif_, TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tif_, TIFFTAG_IMAGELENGTH, &height))
      return corrupt(QStringLiteral("the page has no size"));
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX)
      return corrupt(QStringLiteral("the page size %1 x %2 is invalid").arg(width).arg(height));
    // These are the defaults used when a tag is absent.
    std::uint16_t bits = 1, samples = 1, orientation = 1, unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif_, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif_, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif_, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(tif_, TIFFTAG_RESOLUTIONUNIT, &unit);
    p.bitsPerSample = bits;
    p.samplesPerPixel = samples;
    p.orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;
    const bool swap = orientationSwapsAxes(p.orientation);
    p.width = int(swap ? height : width);
    p.height = int(swap ? width : height);
    float xres = 0, yres = 0;
    if (TIFFGetField(tif_, TIFFTAG_XRESOLUTION, &xres)) p.dpiX = resolutionToDpi(xres, unit);
    if (TIFFGetField(tif_, TIFFTAG_YRESOLUTION, &yres)) p.dpiY = resolutionToDpi(yres, unit);
    p.exif.cameraModel = text(TIFFTAG_MODEL);
    p.exif.software = text(TIFFTAG_SOFTWARE);
    p.xmpBlock = block(TIFFTAG_XMLPACKET);
    p.iptcBlock = block(TIFFTAG_RICHTIFFIPTC);
    // IPTC comes from its own tag first, else from the Photoshop image resources.
    if (p.iptcBlock.isEmpty()) p.iptcBlock = iptcFromPhotoshopResources(block(TIFFTAG_PHOTOSHOP));
    // Truncation met while reading the tags above fails here, before readExif, which resets the
    // flag.
    if (source_.shortRead) return failure("");
    toff_t exifOffset = 0;
    if (TIFFGetField(tif_, TIFFTAG_EXIFIFD, &exifOffset) && exifOffset != 0) {
      readExif(exifOffset, p.exif);
      // Reading the EXIF directory makes it current, so the page's directory has to be selected
      // again before its pixels can be decoded.
      if (!TIFFSetDirectory(tif_, tdir_t(page))) return failure("cannot read the page again");
    }
    width_ = width;
    height_ = height;
    return p;
  }

  QString text(ttag_t tag) {
    char* value = nullptr;
    if (!TIFFGetField(tif_, tag, &value) || !value) return {};
    return QString::fromUtf8(value).trimmed();
  }

  // The byte length is count times the field's element size, so 100 LONG values give 400 bytes. An
  // unknown size or a length past INT32_MAX gives an empty block.
  QByteArray block(ttag_t tag) {
    const TIFFField* field = TIFFFieldWithTag(tif_, tag);
    std::uint32_t count = 0;
    void* data = nullptr;
    if (!field || !TIFFGetField(tif_, tag, &count, &data) || !data) return {};
    const int size = TIFFFieldSetGetSize(field);
    if (size <= 0 || count > std::uint32_t(INT32_MAX / size)) return {};
    return QByteArray(static_cast<const char*>(data), qsizetype(count) * size);
  }

  // The field's set size decides whether TIFFGetField fills a double or a float, so the matching
  // variable is passed. Non-finite values count as absent.
  double rational(ttag_t tag, double absent) {
    const TIFFField* field = TIFFFieldWithTag(tif_, tag);
    if (!field) return absent;
    if (TIFFFieldSetGetSize(field) == 8) {
      double v = 0;
      if (TIFFGetField(tif_, tag, &v) && std::isfinite(v)) return v;
    } else if (TIFFFieldSetGetSize(field) == 4) {
      float v = 0;
      if (TIFFGetField(tif_, tag, &v) && std::isfinite(v)) return v;
    }
    return absent;
  }

  // The camera settings of the EXIF sub-directory. A damaged one costs its fields only.
  void readExif(toff_t offset, ExifFields& exif) {
    // The truncation flag, and the message when it was empty, are restored afterwards. A damaged
    // EXIF directory therefore leaves only its own fields at their defaults and does not fail the
    // page through failure().
    const bool shortBefore = source_.shortRead;
    const char firstMessage = source_.message[0];
    if (TIFFReadEXIFDirectory(tif_, offset)) {
      // A missing exposure time stays -1; the other missing values stay 0.
      exif.exposureTime = rational(EXIFTAG_EXPOSURETIME, -1);
      exif.fNumber = rational(EXIFTAG_FNUMBER, 0);
      exif.focalLength = rational(EXIFTAG_FOCALLENGTH, 0);
      exif.dateTimeOriginal = text(EXIFTAG_DATETIMEORIGINAL);
    }
    source_.shortRead = shortBefore;
    if (!firstMessage) source_.message[0] = 0;
  }

  // Checks that a strip or tile lies inside the file before libtiff decodes it.
  bool strileInFile(std::uint32_t index) {
    int err = 0;
    const std::uint64_t offset = TIFFGetStrileOffsetWithErr(tif_, index, &err);
    if (err) return false;
    const std::uint64_t count = TIFFGetStrileByteCountWithErr(tif_, index, &err);
    if (err) return false;
    const auto size = std::uint64_t(source_.size);
    return count > 0 && offset <= size && count <= size - offset;
  }

  // Chooses between the exact conversion in decodeNative and libtiff's RGBA conversion. The pixel
  // limit is checked on the stored size before either runs.
  Result<QImage> decode() {
    if (const auto limit = checkPixelLimit(width_, height_, options_.pixelLimit)) return *limit;
    std::uint16_t photometric = 0, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT,
                  compression = COMPRESSION_NONE, inkset = INKSET_CMYK, extraCount = 0;
    std::uint16_t* extras = nullptr;
    std::uint16_t bits = 1, samples = 1;
    if (!TIFFGetField(tif_, TIFFTAG_PHOTOMETRIC, &photometric))
      return corrupt(QStringLiteral("the page has no photometric interpretation"));
    TIFFGetFieldDefaulted(tif_, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif_, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif_, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif_, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif_, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif_, TIFFTAG_INKSET, &inkset);
    TIFFGetFieldDefaulted(tif_, TIFFTAG_EXTRASAMPLES, &extraCount, &extras);
    if (samples == 0) return corrupt(QStringLiteral("the page has no samples"));

    Layout layout;
    layout.samples = samples;
    layout.bits = bits;
    layout.separate = planar == PLANARCONFIG_SEPARATE && samples > 1;
    layout.isFloat = format == SAMPLEFORMAT_IEEEFP;
    // VOID samples are read as unsigned integers.
    const bool unsignedInt = format == SAMPLEFORMAT_UINT || format == SAMPLEFORMAT_VOID;
    // The own path takes unsigned integers of 1 to 16 or 32 bits and 32-bit floats only.
    bool native = (unsignedInt && ((bits >= 1 && bits <= 16) || bits == 32)) ||
                  (layout.isFloat && bits == 32);
    int colors = 0;
    switch (photometric) {
      case PHOTOMETRIC_MINISWHITE:
      case PHOTOMETRIC_MINISBLACK:
        layout.kind = ColorKind::Grey;
        layout.minIsWhite = photometric == PHOTOMETRIC_MINISWHITE;
        colors = 1;
        break;
      case PHOTOMETRIC_PALETTE:
        layout.kind = ColorKind::Palette;
        colors = 1;
        // Palette indices must be unsigned integers of at most 16 bits, since the palette has
        // 2^bits entries.
        native = native && unsignedInt && bits <= 16;
        break;
      case PHOTOMETRIC_RGB:
        layout.kind = ColorKind::Rgb;
        colors = 3;
        break;
      case PHOTOMETRIC_SEPARATED:
        layout.kind = ColorKind::Cmyk;
        colors = 4;
        // Only the CMYK ink set is converted here.
        native = native && inkset == INKSET_CMYK;
        break;
      case PHOTOMETRIC_YCBCR:
        // libjpeg converts JPEG-compressed YCbCr to RGB, upsampling included.
        native = native && compression == COMPRESSION_JPEG && !layout.separate && bits == 8;
        // In this mode libtiff's JPEG codec delivers RGB, so the page is then handled as RGB.
        if (native && !TIFFSetField(tif_, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
          return failure("cannot convert YCbCr");
        layout.kind = ColorKind::Rgb;
        colors = 3;
        break;
      default:
        native = false;
    }
    // A pixel with too few samples is an error on the own path; on the RGBA path libtiff judges
    // the layout itself.
    if (native && samples < colors) return corrupt(QStringLiteral("too few samples per pixel"));
    if (!native) return decodeRgba();

    // Extra samples are the last ones of a pixel; the first alpha among them is the alpha.
    if (extras && extraCount <= samples) {
      // Take five samples with two extras, unspecified then unassociated alpha. The first extra
      // sits at index 3 and is passed over; the second, at 4, becomes the alpha. An extra whose
      // index overlaps the colour samples is skipped.
      for (int i = 0; i < extraCount; ++i) {
        const int at = samples - extraCount + i;
        if (at < colors) continue;
        if (extras[i] == EXTRASAMPLE_ASSOCALPHA || extras[i] == EXTRASAMPLE_UNASSALPHA) {
          layout.alphaSample = at;
          layout.associated = extras[i] == EXTRASAMPLE_ASSOCALPHA;
          break;
        }
      }
    }
    // Writers that leave the fourth sample of RGB unlabelled mean alpha, as libtiff assumes.
    if (layout.alphaSample < 0 && colors == 3 && samples == 4 &&
        (extraCount == 0 || (extras && extras[0] == EXTRASAMPLE_UNSPECIFIED))) {
      // Such a fourth sample is taken as associated alpha, so the colour is divided by it.
      layout.alphaSample = 3;
      layout.associated = true;
    }
    return decodeNative(layout);
  }

  // Reads the page one band at a time, a band being one strip height or one row of tiles, into a
  // buffer that holds every plane. Each row is then unpacked and converted straight into its
  // scanline.
  Result<QImage> decodeNative(const Layout& l) {
    const std::uint32_t w = width_, h = height_;
    const int planes = l.separate ? l.samples : 1;
    const int perPlane = l.separate ? 1 : l.samples;
    // Row size per plane: 100 pixels of 3 contiguous 8-bit samples give 300 bytes, and 10 pixels
    // of 1-bit grey give 2. The page is refused when libtiff's scanline size disagrees.
    const std::uint64_t rowBits = std::uint64_t(w) * perPlane * l.bits;
    const std::uint64_t rowBytes = (rowBits + 7) / 8;
    if (rowBytes != std::uint64_t(TIFFScanlineSize64(tif_)))
      return unsupported(QStringLiteral("unexpected row layout"));

    const bool tiled = TIFFIsTiled(tif_);
    std::uint32_t tileWidth = 0, bandHeight = 0;
    std::uint64_t tileBytes = 0, tileRowBytes = 0;
    if (tiled) {
      if (!TIFFGetField(tif_, TIFFTAG_TILEWIDTH, &tileWidth) ||
          !TIFFGetField(tif_, TIFFTAG_TILELENGTH, &bandHeight) || tileWidth == 0 || bandHeight == 0)
        return corrupt(QStringLiteral("invalid tile size"));
      tileBytes = TIFFTileSize64(tif_);
      tileRowBytes = TIFFTileRowSize64(tif_);
      // A tile must be exactly bandHeight rows of the computed row size and must fit the
      // allocation bound.
      if (tileBytes == 0 || tileBytes > std::uint64_t(allocBound_) ||
          tileRowBytes != (std::uint64_t(tileWidth) * perPlane * l.bits + 7) / 8 ||
          tileBytes / bandHeight != tileRowBytes)
        return corrupt(QStringLiteral("invalid tile size %1 x %2").arg(tileWidth).arg(bandHeight));
    } else {
      std::uint32_t rowsPerStrip = h;
      TIFFGetFieldDefaulted(tif_, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
      // Without the tag, a strip holds the whole page; a value of zero also means the whole page.
      bandHeight = rowsPerStrip == 0 ? h : std::min(rowsPerStrip, h);
    }
    // Tiles may be taller than the page.
    bandHeight = std::min(bandHeight, h);

    std::uint64_t planeBytes = 0, bandBytes = 0;
    // The band holds every plane, each planeBytes long: 300-byte rows in 64-row strips need 19200
    // bytes per plane. An overflow, or a band past the bound, counts as too large.
    if (__builtin_mul_overflow(rowBytes, std::uint64_t(bandHeight), &planeBytes) ||
        __builtin_mul_overflow(planeBytes, std::uint64_t(planes), &bandBytes) ||
        bandBytes > std::uint64_t(allocBound_))
      return tooLarge(QStringLiteral("a strip of %1 rows is too large").arg(bandHeight));

    QImage image;
    std::vector<QRgb> palette;
    // Grey without alpha is stored as 8-bit grey, anything with alpha as ARGB32, and the rest as
    // RGB32.
    const bool greyOut = l.kind == ColorKind::Grey && l.alphaSample < 0;
    // The palette is built before the image is allocated, so a missing colour map fails first.
    if (l.kind == ColorKind::Palette) {
      if (auto built = buildPalette(l.bits); !built)
        return built.error();
      else
        palette = std::move(built.value());
    }
    image = QImage(int(w), int(h),
                   greyOut              ? QImage::Format_Grayscale8
                   : l.alphaSample >= 0 ? QImage::Format_ARGB32
                                        : QImage::Format_RGB32);
    if (image.isNull())
      return tooLarge(QStringLiteral("cannot allocate %1 x %2 pixels").arg(w).arg(h));

    // Slack at the end lets the bit unpacker read a few bytes past the last sample.
    std::vector<std::uint8_t> band(size_t(bandBytes) + 4);
    std::vector<std::uint8_t> tile(tiled ? size_t(tileBytes) + 4 : 0);
    // Holds one row with every pixel's samples interleaved.
    std::vector<std::uint32_t> row(size_t(w) * l.samples);
    // Min-is-white inverts only the colour samples; alpha and ink values go through the plain
    // scale.
    const SampleScale colorScale(l.bits, l.isFloat, l.minIsWhite);
    const SampleScale plainScale(l.bits, l.isFloat, false);
    const std::uint32_t strips = tiled ? 0 : TIFFNumberOfStrips(tif_);
    const std::uint32_t tiles = tiled ? TIFFNumberOfTiles(tif_) : 0;

    for (std::uint32_t y0 = 0; y0 < h; y0 += bandHeight) {
      // The last band may hold fewer rows.
      const std::uint32_t rows = std::min(bandHeight, h - y0);
      for (int plane = 0; plane < planes; ++plane) {
        if (options_.aborted())
          return makeError(ErrorKind::Aborted, QStringLiteral("TIFF: aborted"));
        std::uint8_t* dst = band.data() + size_t(planeBytes) * plane;
        if (!tiled) {
          // This is the strip for the band's first row and this plane. A last strip may be short,
          // so only rows times rowBytes bytes are demanded.
          const std::uint32_t strip = TIFFComputeStrip(tif_, y0, tsample_t(plane));
          if (strip >= strips || !strileInFile(strip))
            return failure("a strip lies outside the file");
          const auto need = tmsize_t(rowBytes * rows);
          if (TIFFReadEncodedStrip(tif_, strip, dst, need) < need)
            return failure("cannot decode a strip");
        } else {
          // Tiles across the band are read whole, and only the columns and rows that fall inside
          // the page are copied. With a 1-bit page 100 pixels wide and 64-pixel tiles, the second
          // tile lands at bit 64 and adds 36 bits per row.
          for (std::uint64_t x0 = 0; x0 < w; x0 += tileWidth) {
            if (options_.aborted())
              return makeError(ErrorKind::Aborted, QStringLiteral("TIFF: aborted"));
            const std::uint32_t index =
                TIFFComputeTile(tif_, std::uint32_t(x0), y0, 0, tsample_t(plane));
            if (index >= tiles || !strileInFile(index))
              return failure("a tile lies outside the file");
            if (TIFFReadEncodedTile(tif_, index, tile.data(), tmsize_t(tileBytes)) !=
                tmsize_t(tileBytes))
              return failure("cannot decode a tile");
            const std::uint64_t columns = std::min<std::uint64_t>(tileWidth, w - x0);
            const std::uint64_t bitsWide = columns * perPlane * l.bits;
            const std::uint64_t at = x0 * perPlane * l.bits;
            for (std::uint32_t r = 0; r < rows; ++r)
              copyBits(dst + rowBytes * r, at, tile.data() + tileRowBytes * r, bitsWide);
          }
        }
      }
      for (std::uint32_t r = 0; r < rows; ++r) {
        // Unpacking each plane with a stride of planes rebuilds the pixel-interleaved row.
        for (int plane = 0; plane < planes; ++plane)
          unpackSamples(band.data() + size_t(planeBytes) * plane + rowBytes * r, l.bits,
                        w * std::uint32_t(perPlane), row.data() + plane, planes);
        convertRow(l, row.data(), w, image.scanLine(int(y0 + r)), colorScale, plainScale, palette);
      }
      // Progress stops at 99; read() reports 100 after orientation.
      options_.report(int((std::uint64_t(y0) + rows) * 99 / h));
    }
    // libtiff may accept a short read and still return data; any such read fails the page here.
    if (source_.shortRead) return failure("");
    return image;
  }

  Result<std::vector<QRgb>> buildPalette(int bits) {
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tif_, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
      return corrupt(QStringLiteral("the palette is missing"));
    const size_t n = size_t(1) << bits;
    // Some old writers store 8-bit values in the 16-bit map; the others are read as libtiff reads
    // them, by the high byte (writers scale by 256 or by 257).
    bool eightBit = true;
    // The map is read as 8-bit only when every value in all three channels is below 256. One
    // larger value switches the whole map to high bytes, so 0xFFFF gives 255 and 0x8000 gives 128.
    for (size_t i = 0; i < n && eightBit; ++i)
      eightBit = red[i] < 256 && green[i] < 256 && blue[i] < 256;
    const auto to8 = [eightBit](std::uint16_t v) { return eightBit ? int(v) : v >> 8; };
    std::vector<QRgb> palette(n);
    for (size_t i = 0; i < n; ++i)
      palette[i] = qRgb(to8(red[i]), to8(green[i]), to8(blue[i]));
    return palette;
  }

  // out holds one byte per pixel for grey without alpha, and one QRgb per pixel otherwise.
  static void convertRow(const Layout& l, const std::uint32_t* s, std::uint32_t width, uchar* out,
                         const SampleScale& color, const SampleScale& plain,
                         const std::vector<QRgb>& palette) {
    const int n = l.samples;
    if (l.kind == ColorKind::Grey && l.alphaSample < 0) {
      for (std::uint32_t x = 0; x < width; ++x)
        out[x] = uchar(color(s[size_t(x) * n]));
      return;
    }
    auto* argb = reinterpret_cast<QRgb*>(out);
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t* p = s + size_t(x) * n;
      int r = 0, g = 0, b = 0;
      switch (l.kind) {
        case ColorKind::Grey:
          r = g = b = color(p[0]);
          break;
        case ColorKind::Palette:
          // An index past the palette leaves the pixel black.
          if (p[0] < palette.size()) {
            r = qRed(palette[p[0]]), g = qGreen(palette[p[0]]), b = qBlue(palette[p[0]]);
          }
          break;
        case ColorKind::Rgb:
          r = color(p[0]), g = color(p[1]), b = color(p[2]);
          break;
        case ColorKind::Cmyk: {
          // Inks subtract: cyan 0 under black 128 gives k = 127, and red becomes (255 * 127 + 127)
          // / 255 = 127.
          const int k = 255 - plain(p[3]);
          r = ((255 - plain(p[0])) * k + 127) / 255;
          g = ((255 - plain(p[1])) * k + 127) / 255;
          b = ((255 - plain(p[2])) * k + 127) / 255;
          break;
        }
      }
      if (l.alphaSample < 0) {
        argb[x] = qRgb(r, g, b);
        continue;
      }
      // Alpha goes through the plain scale, never inverted.
      const int a = plain(p[l.alphaSample]);
      if (l.associated) r = unpremultiply(r, a), g = unpremultiply(g, a), b = unpremultiply(b, a);
      argb[x] = qRgba(r, g, b, a);
    }
  }

  // libtiff's own conversion to 8-bit RGBA, for the kinds of page not converted above.
  Result<QImage> decodeRgba() {
    char message[1024] = {};
    // libtiff decides here whether it can convert this layout at all.
    if (!TIFFRGBAImageOK(tif_, message))
      return unsupported(QString::fromUtf8(message[0] ? message : "unsupported page layout"));
    TIFFRGBAImage rgba{};
    if (!TIFFRGBAImageBegin(&rgba, tif_, 1, message))
      return corrupt(QString::fromUtf8(message[0] ? message : "cannot convert the page"));
    // Ends the RGBA state on every return path.
    struct End {
      TIFFRGBAImage* img;
      ~End() { TIFFRGBAImageEnd(img); }
    } end{&rgba};
    // Rows as stored: the orientation is applied afterwards like for every other page.
    rgba.req_orientation = ORIENTATION_TOPLEFT;
    rgba.orientation = ORIENTATION_TOPLEFT;
    const std::uint32_t w = width_, h = height_;
    if (rgba.width != w || rgba.height != h)
      return corrupt(QStringLiteral("inconsistent page size"));
    // Whole strips or tile rows at a time, so that none is decoded twice.
    std::uint32_t band = 0;
    // Bands follow the strip or tile height, so each call covers whole strips or whole rows of
    // tiles.
    if (TIFFIsTiled(tif_))
      TIFFGetField(tif_, TIFFTAG_TILELENGTH, &band);
    else
      TIFFGetFieldDefaulted(tif_, TIFFTAG_ROWSPERSTRIP, &band);
    band = band == 0 ? h : std::min(band, h);
    // Subsampled YCbCr strips hold whole blocks of rows; a band must not split them.
    std::uint16_t subX = 1, subY = 1;
    if (rgba.photometric == PHOTOMETRIC_YCBCR)
      TIFFGetFieldDefaulted(tif_, TIFFTAG_YCBCRSUBSAMPLING, &subX, &subY);
    // With vertical subsampling of 2, an odd band height would split a block of rows, so the page
    // is then read as a single band.
    if (subY > 1 && band % subY != 0) band = h;

    // Held as premultiplied: the final conversion to ARGB32 divides the colour by alpha, and a
    // page without alpha becomes RGB32.
    QImage image(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
      return tooLarge(QStringLiteral("cannot allocate %1 x %2 pixels").arg(w).arg(h));
    for (std::uint32_t y0 = 0; y0 < h; y0 += band) {
      if (options_.aborted()) return makeError(ErrorKind::Aborted, QStringLiteral("TIFF: aborted"));
      const std::uint32_t rows = std::min(band, h - y0);
      rgba.row_offset = int(y0);
      rgba.col_offset = 0;
      // Each call writes rows of exactly w packed values. 32-bit scanlines have no padding, so the
      // band's rows in the image are contiguous and serve directly as the raster.
      auto* raster = reinterpret_cast<std::uint32_t*>(image.scanLine(int(y0)));
      if (!TIFFRGBAImageGet(&rgba, raster, w, rows) || source_.shortRead)
        return failure("cannot decode the page");
      for (std::uint32_t r = 0; r < rows; ++r) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(int(y0 + r)));
        for (std::uint32_t x = 0; x < w; ++x) {
          const std::uint32_t v = line[x];
          // Each libtiff-packed value is split into its channels and repacked in place in Qt's
          // order.
          line[x] = qRgba(int(TIFFGetR(v)), int(TIFFGetG(v)), int(TIFFGetB(v)), int(TIFFGetA(v)));
        }
      }
      options_.report(int((std::uint64_t(y0) + rows) * 99 / h));
    }
    return image.convertToFormat(rgba.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  }

  // libtiff holds this object's address, so it is valid only while the decoder lives; the
  // destructor closes tif_ in its body, before any member is destroyed.
  Source source_;
  ReadOptions options_;
  std::int64_t allocBound_ = kMinAllocBound;
  TIFF* tif_ = nullptr;
  int pageCount_ = 1;
  // Stored order, before orientation; set by collectParams.
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
};

// Reads the first page's parameters with default options. An allocation failure inside the decoder
// becomes a TooLarge error.
Result<ReaderParams> tiffInfo(QIODevice& device) {
  try {
    TiffDecoder decoder(device, ReadOptions{});
    return decoder.info();
  } catch (const std::bad_alloc&) {
    return tooLarge(QStringLiteral("out of memory"));
  }
}

// Each call builds its own decoder, so the file is opened again.
Result<Image> tiffRead(QIODevice& device, int page, const ReadOptions& options) {
  try {
    TiffDecoder decoder(device, options);
    return decoder.read(page);
  } catch (const std::bad_alloc&) {
    return tooLarge(QStringLiteral("out of memory"));
  }
}

}  // namespace

// Registry entry: probed by signature, multi-page and carrying metadata, with writing and
// documents handled by writeTiff and openTiffDocument.
const FormatEntry& tiffFormat() {
  static const FormatEntry entry{
      .format = FileFormat::Tiff,
      .extensions = {QStringLiteral("tif"), QStringLiteral("tiff")},
      .probe = probeTiff,
      .info = tiffInfo,
      .read = tiffRead,
      .write = writeTiff,
      .openDocument = openTiffDocument,
      .hasAlpha = true,
      .multiPage = true,
      .hasMetadata = true,
  };
  return entry;
}

}  // namespace lumora::imaging
