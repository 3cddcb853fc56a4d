// TIFF writer on libtiff. Each appended page becomes one directory, encoded and linked as it
// arrives, so a long document never holds more than one page. libtiff writes through callbacks on
// the caller's device; the page count is known only at the end, so finish() patches the page
// totals and the first page's subfile type in place.
//
// Depths: 24-bit RGB, RGBA with unassociated alpha, 8-bit grey, palettes at 8, 4 or 1 bits and
// black-and-white bilevel. What a compression cannot hold is converted first: the fax schemes take
// bilevel data only (a picture with more colours is reduced to two and mapped to black and white),
// JPEG takes 8-bit grey or RGB only (palettes are expanded, alpha merged over white).
#include "imaging/io/tiff_writer.h"

#include "imaging/io/formats.h"
#include "imaging/io/tiff_io.h"
#include "imaging/metadata_writer.h"
#include "imaging/ops/quantize.h"

#include <exiv2/error.hpp>
#include <exiv2/exif.hpp>
#include <exiv2/types.hpp>

#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace lumora::imaging {
namespace {

// ---- the device under libtiff ----

// Where libtiff writes: the device, libtiff's own idea of the position, and what went wrong.
struct Target : tiffio::Messages {
  QIODevice* device = nullptr;
  qint64 pos = 0;
  bool writeFailed = false;
};

bool placeDevice(Target* t) {
  return t->device->pos() == t->pos || t->device->seek(t->pos);
}

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t count) {
  auto* t = static_cast<Target*>(handle);
  if (count <= 0 || !placeDevice(t)) return 0;
  qint64 done = 0;
  while (done < count) {
    const qint64 n = t->device->read(static_cast<char*>(buffer) + done, count - done);
    if (n <= 0) break;
    done += n;
  }
  t->pos += done;
  return static_cast<tmsize_t>(done);
}

tmsize_t writeProc(thandle_t handle, void* buffer, tmsize_t count) {
  auto* t = static_cast<Target*>(handle);
  if (count <= 0) return 0;
  qint64 done = 0;
  if (t->device->isWritable() && placeDevice(t)) {
    while (done < count) {
      const qint64 n = t->device->write(static_cast<const char*>(buffer) + done, count - done);
      if (n <= 0) break;
      done += n;
    }
  }
  t->pos += done;
  if (done < count) {
    t->writeFailed = true;
    return -1;
  }
  return count;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
  auto* t = static_cast<Target*>(handle);
  qint64 base = 0;
  if (whence == SEEK_CUR)
    base = t->pos;
  else if (whence == SEEK_END)
    base = std::max(t->device->size(), t->pos);
  else if (offset > toff_t(INT64_MAX))
    return toff_t(-1);
  qint64 target = 0;
  if (whence == SEEK_SET)
    target = qint64(offset);
  else if (__builtin_add_overflow(base, qint64(offset), &target))
    return toff_t(-1);
  if (target < 0) return toff_t(-1);
  // The device moves when bytes are read or written: libtiff seeks past the end before writing.
  t->pos = target;
  return static_cast<toff_t>(target);
}

toff_t sizeProc(thandle_t handle) {
  auto* t = static_cast<Target*>(handle);
  return static_cast<toff_t>(t->device->size());
}

// ---- what a page is stored as ----

enum class Layout { Bilevel, Palette, Grey, Rgb, Rgba };

struct Compression {
  std::uint16_t scheme = COMPRESSION_NONE;
  std::uint32_t group3Options = 0;
  bool fax = false;
  bool jpeg = false;
  bool predictable = false;  // a horizontal predictor helps 8-bit grey and colour
};

Compression compressionFor(int index) {
  switch (index) {
    case 1:
      return {COMPRESSION_CCITTRLE, 0, true, false, false};
    case 2:
      return {COMPRESSION_CCITTFAX3, 0, true, false, false};
    case 3:
      return {COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING, true, false, false};
    case 4:
      return {COMPRESSION_CCITTFAX4, 0, true, false, false};
    case 5:
      return {COMPRESSION_LZW, 0, false, false, true};
    // Old-style JPEG has no maintained encoder and most readers reject it: both JPEG entries
    // write the current JPEG scheme.
    case 6:
    case 7:
      return {COMPRESSION_JPEG, 0, false, true, false};
    case 8:
      return {COMPRESSION_PACKBITS, 0, false, false, false};
    case 9:
      return {COMPRESSION_ADOBE_DEFLATE, 0, false, false, true};
    case 10:
      return {COMPRESSION_DEFLATE, 0, false, false, true};
    default:
      return {};  // 0, and anything out of range, is uncompressed
  }
}

struct Page {
  Layout layout = Layout::Rgb;
  QImage pixels;  // Indexed8 (bilevel, palette), Grayscale8, RGB32 or ARGB32
  int bits = 8;
  std::array<bool, 256> black{};  // bilevel: which indices are black
};

int luminance(QRgb c) {
  return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000;
}

bool isGreyTable(const QVector<QRgb>& table) {
  return std::all_of(table.begin(), table.end(),
                     [](QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); });
}

// The formats the writer works on; anything else arriving is converted without loss.
QImage normalised(const QImage& picture) {
  switch (picture.format()) {
    case QImage::Format_Indexed8:
      // Without a colour table the indices are grey levels.
      return picture.colorTable().isEmpty() ? picture.convertToFormat(QImage::Format_Grayscale8)
                                            : picture;
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
      return picture;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
      return picture.convertToFormat(QImage::Format_Indexed8);
    case QImage::Format_Grayscale16:
      return picture.convertToFormat(QImage::Format_Grayscale8);
    default:
      return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32
                                                               : QImage::Format_RGB32);
  }
}

// A two-colour picture for the fax schemes: the darker colour becomes black, the lighter white.
Page bilevelPage(const QImage& picture) {
  Page page;
  page.layout = Layout::Bilevel;
  page.bits = 1;
  page.pixels = picture.format() == QImage::Format_Indexed8 && picture.colorCount() <= 2
                    ? picture
                    : reduceColours(picture, 2);
  if (page.pixels.isNull()) return page;
  const QVector<QRgb> table = page.pixels.colorTable();
  if (table.size() == 2 && luminance(table[0]) != luminance(table[1])) {
    page.black[luminance(table[0]) < luminance(table[1]) ? 0 : 1] = true;
  } else {
    for (int i = 0; i < table.size(); ++i)
      page.black[size_t(i)] = luminance(table[i]) < 128;
  }
  return page;
}

QImage mergedOverWhite(const QImage& argb) {
  QImage out(argb.size(), QImage::Format_RGB32);
  if (out.isNull()) return out;
  for (int y = 0; y < argb.height(); ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      const int a = qAlpha(src[x]);
      const auto mix = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
      dst[x] = qRgb(mix(qRed(src[x])), mix(qGreen(src[x])), mix(qBlue(src[x])));
    }
  }
  return out;
}

Page pageFor(const QImage& picture, const Compression& compression) {
  const QImage pixels = normalised(picture);
  if (pixels.isNull()) return {};
  if (compression.fax) return bilevelPage(pixels);
  Page page;
  page.pixels = pixels;
  switch (pixels.format()) {
    case QImage::Format_Grayscale8:
      page.layout = Layout::Grey;
      return page;
    case QImage::Format_RGB32:
      page.layout = Layout::Rgb;
      return page;
    case QImage::Format_ARGB32:
      if (!compression.jpeg) {
        page.layout = Layout::Rgba;
        return page;
      }
      page.layout = Layout::Rgb;
      page.pixels = mergedOverWhite(pixels);
      return page;
    default:
      break;
  }
  const QVector<QRgb> table = pixels.colorTable();
  if (compression.jpeg) {
    if (isGreyTable(table)) {
      page.layout = Layout::Grey;
      page.pixels = pixels.convertToFormat(QImage::Format_Grayscale8);
    } else {
      page.layout = Layout::Rgb;
      page.pixels = pixels.convertToFormat(QImage::Format_RGB32);
    }
    return page;
  }
  const auto blackOrWhite = [](QRgb c) {
    return (c & 0xFFFFFFu) == 0 || (c & 0xFFFFFFu) == 0xFFFFFFu;
  };
  if (table.size() <= 2 && std::all_of(table.begin(), table.end(), blackOrWhite)) {
    page.layout = Layout::Bilevel;
    page.bits = 1;
    for (int i = 0; i < table.size(); ++i)
      page.black[size_t(i)] = (table[i] & 0xFFFFFFu) == 0;
    return page;
  }
  page.layout = Layout::Palette;
  page.bits = table.size() <= 2 ? 1 : table.size() <= 16 ? 4 : 8;
  return page;
}

// One row in the file's sample layout.
void packRow(const Page& page, int y, std::uint8_t* out) {
  const int width = page.pixels.width();
  const uchar* line = page.pixels.constScanLine(y);
  switch (page.layout) {
    case Layout::Bilevel:
      std::memset(out, 0, size_t(width + 7) / 8);
      for (int x = 0; x < width; ++x)
        if (page.black[line[x]]) out[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
      return;
    case Layout::Palette: {
      const int colours = page.pixels.colorCount();
      const auto index = [&](int x) { return line[x] < colours ? line[x] : 0; };
      if (page.bits == 8) {
        for (int x = 0; x < width; ++x)
          out[x] = std::uint8_t(index(x));
      } else if (page.bits == 4) {
        std::memset(out, 0, size_t(width + 1) / 2);
        for (int x = 0; x < width; ++x)
          out[x >> 1] |= std::uint8_t(index(x) << ((x & 1) ? 0 : 4));
      } else {
        std::memset(out, 0, size_t(width + 7) / 8);
        for (int x = 0; x < width; ++x)
          if (index(x)) out[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
      }
      return;
    }
    case Layout::Grey:
      std::memcpy(out, line, size_t(width));
      return;
    case Layout::Rgb:
    case Layout::Rgba: {
      const auto* px = reinterpret_cast<const QRgb*>(line);
      const bool alpha = page.layout == Layout::Rgba;
      for (int x = 0; x < width; ++x) {
        *out++ = std::uint8_t(qRed(px[x]));
        *out++ = std::uint8_t(qGreen(px[x]));
        *out++ = std::uint8_t(qBlue(px[x]));
        if (alpha) *out++ = std::uint8_t(qAlpha(px[x]));
      }
      return;
    }
  }
}

// ---- metadata ----

// The descriptive tags of the EXIF first directory that a TIFF directory carries itself.
constexpr std::array<std::uint16_t, 8> kDescriptiveTags = {
    TIFFTAG_DOCUMENTNAME, TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_MAKE,   TIFFTAG_MODEL,
    TIFFTAG_SOFTWARE,     TIFFTAG_DATETIME,         TIFFTAG_ARTIST, TIFFTAG_COPYRIGHT};

// Pointers and blobs whose inner offsets would not survive the move into a new file, and the
// source's JPEG coding details, which are false for the written file.
constexpr std::array<std::uint16_t, 5> kSkippedExifTags = {
    0x927C /* maker note */, 0xA005 /* interoperability IFD */, 0x8769 /* EXIF IFD */,
    0x9101 /* components configuration */, 0x9102 /* compressed bits per pixel */};

struct PageMetadata {
  QByteArray iptc;
  QByteArray xmp;
  std::vector<std::pair<std::uint16_t, std::string>> descriptive;
  std::vector<Exiv2::Exifdatum> exif;  // the Exif sub-directory
};

std::string asciiText(const Exiv2::Exifdatum& datum) {
  std::string text = datum.toString();
  while (!text.empty() && text.back() == '\0')
    text.pop_back();
  return text;
}

PageMetadata collectMetadata(const ReaderParams* source, const TIOParamsVals& params,
                             const QImage& picture) {
  PageMetadata meta;
  if (!source) return meta;
  if (!params.ClearIptc) meta.iptc = source->iptcBlock;
  if (params.ResetExif) return meta;
  meta.xmp = source->xmpBlock;
  if (source->exifBlock.isEmpty()) return meta;
  const QByteArray block = updatedExif(source->exifBlock, source->orientation, picture);
  if (block.isEmpty()) return meta;
  try {
    static std::once_flag once;
    std::call_once(once, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
    Exiv2::ExifData data;
    Exiv2::ExifParser::decode(data, reinterpret_cast<const Exiv2::byte*>(block.constData()),
                              std::uint32_t(block.size()));
    for (const Exiv2::Exifdatum& datum : data) {
      if (datum.groupName() == "Image") {
        const auto tag = std::uint16_t(datum.tag());
        if (std::find(kDescriptiveTags.begin(), kDescriptiveTags.end(), tag) !=
            kDescriptiveTags.end()) {
          const std::string text = asciiText(datum);
          if (!text.empty()) meta.descriptive.emplace_back(tag, text);
        }
      } else if (datum.groupName() == "Photo") {
        meta.exif.push_back(datum);
      }
    }
  } catch (...) {
    meta.descriptive.clear();
    meta.exif.clear();
  }
  return meta;
}

// A byte block into a tag of whatever type this libtiff gives it (IPTC is LONG in some versions,
// UNDEFINED in others).
void setBlock(TIFF* tif, ttag_t tag, QByteArray bytes) {
  const TIFFField* field = TIFFFieldWithTag(tif, tag);
  if (!field || bytes.isEmpty()) return;
  // IPTC is read as a LONG array: whole words only (see retypeIptc()).
  if (tag == TIFFTAG_RICHTIFFIPTC) bytes.append(QByteArray((4 - bytes.size() % 4) % 4, '\0'));
  const bool wide = TIFFFieldWriteCount(field) == TIFF_VARIABLE2;
  const int size = TIFFFieldSetGetSize(field);
  if (size == 4) {
    std::vector<std::uint32_t> words((size_t(bytes.size()) + 3) / 4, 0);
    std::memcpy(words.data(), bytes.constData(), size_t(bytes.size()));
    if (wide)
      TIFFSetField(tif, tag, std::uint32_t(words.size()), words.data());
    else if (words.size() <= 0xFFFF)
      TIFFSetField(tif, tag, int(words.size()), words.data());
  } else if (size == 1) {
    if (wide)
      TIFFSetField(tif, tag, std::uint32_t(bytes.size()), bytes.constData());
    else if (bytes.size() <= 0xFFFF)
      TIFFSetField(tif, tag, int(bytes.size()), bytes.constData());
  }
}

// One value of an EXIF entry in the C type libtiff stores for the field.
template <class T>
T numberAt(const Exiv2::Exifdatum& datum, long i) {
  if constexpr (std::is_floating_point_v<T>) {
    const Exiv2::Rational r = datum.toRational(i);
    if (datum.typeId() == Exiv2::unsignedRational || datum.typeId() == Exiv2::signedRational)
      return r.second ? T(double(r.first) / r.second) : T(0);
    return T(datum.toFloat(i));
  } else {
    return T(datum.toLong(i));
  }
}

template <class T>
std::vector<T> numbers(const Exiv2::Exifdatum& datum, long count) {
  std::vector<T> out(static_cast<size_t>(count));
  for (long i = 0; i < count; ++i)
    out[size_t(i)] = numberAt<T>(datum, i);
  return out;
}

// Sets one EXIF entry through libtiff's description of the field: the C type and whether a count
// goes first. Entries libtiff does not know, or whose shape does not fit, are left out.
void setExifField(TIFF* tif, const Exiv2::Exifdatum& datum) {
  const auto tag = std::uint16_t(datum.tag());
  if (std::find(kSkippedExifTags.begin(), kSkippedExifTags.end(), tag) != kSkippedExifTags.end())
    return;
  const TIFFField* field = TIFFFindField(tif, tag, TIFF_ANY);
  const long count = datum.count();
  if (!field || count <= 0) return;
  const TIFFDataType type = TIFFFieldDataType(field);
  const bool pass = TIFFFieldPassCount(field);
  const int writeCount = TIFFFieldWriteCount(field);
  const bool wide = writeCount == TIFF_VARIABLE2;
  if (type == TIFF_ASCII) {
    const std::string text = asciiText(datum);
    if (pass)
      TIFFSetField(tif, tag, std::uint32_t(text.size() + 1), text.c_str());
    else
      TIFFSetField(tif, tag, text.c_str());
    return;
  }
  const int size = TIFFFieldSetGetSize(field);
  const bool isFloat =
      type == TIFF_RATIONAL || type == TIFF_SRATIONAL || type == TIFF_FLOAT || type == TIFF_DOUBLE;
  const bool isSigned =
      type == TIFF_SBYTE || type == TIFF_SSHORT || type == TIFF_SLONG || type == TIFF_SLONG8;
  if (!pass && writeCount == 1) {
    if (isFloat)
      TIFFSetField(tif, tag, numberAt<double>(datum, 0));
    else if (size <= 2)
      TIFFSetField(tif, tag, int(numberAt<long>(datum, 0)));
    else if (size == 4)
      isSigned ? TIFFSetField(tif, tag, numberAt<std::int32_t>(datum, 0))
               : TIFFSetField(tif, tag, numberAt<std::uint32_t>(datum, 0));
    else if (size == 8)
      TIFFSetField(tif, tag, numberAt<std::uint64_t>(datum, 0));
    return;
  }
  long n = count;
  if (!pass) {
    if (writeCount <= 1 || count < writeCount) return;  // fixed shapes only
    n = writeCount;
  } else if (!wide && n > 0xFFFF) {
    return;
  }
  const auto set = [&](const void* values) {
    if (!pass)
      TIFFSetField(tif, tag, values);
    else if (wide)
      TIFFSetField(tif, tag, std::uint32_t(n), values);
    else
      TIFFSetField(tif, tag, int(n), values);
  };
  if (size == 1) {
    set(numbers<std::uint8_t>(datum, n).data());
  } else if (size == 2) {
    set(numbers<std::uint16_t>(datum, n).data());
  } else if (size == 4 && isFloat) {
    set(numbers<float>(datum, n).data());
  } else if (size == 4) {
    set(numbers<std::uint32_t>(datum, n).data());
  } else if (size == 8 && isFloat) {
    set(numbers<double>(datum, n).data());
  } else if (size == 8) {
    set(numbers<std::uint64_t>(datum, n).data());
  }
}

// ---- the document ----

constexpr std::uint16_t kNoTotal = 0;

class TiffDocument final : public DocumentSink {
 public:
  explicit TiffDocument(QIODevice& device) {
    target_.device = &device;
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    if (!opts) return;
    tif_ =
        tiffio::openClient(opts, "w", &target_, &target_, readProc, writeProc, seekProc, sizeProc);
    TIFFOpenOptionsFree(opts);
  }

  ~TiffDocument() override {
    // A document dropped before finish() is thrown away by its owner; this only releases libtiff.
    if (tif_) TIFFCleanup(tif_);
  }

  TiffDocument(const TiffDocument&) = delete;
  TiffDocument& operator=(const TiffDocument&) = delete;

  Result<bool> append(const QImage& picture, const TIOParamsVals& params,
                      const ReaderParams* source) override {
    if (finished_)
      return makeError(ErrorKind::CannotOpen, QStringLiteral("TIFF: the file is closed"));
    if (!tif_) return failure("cannot start the file");
    if (broken_) return *broken_;
    if (picture.isNull()) return makeError(ErrorKind::Corrupt, QStringLiteral("TIFF: no picture"));
    if (pages_ >= 0xFFFF)
      return makeError(ErrorKind::TooLarge, QStringLiteral("TIFF: too many pages"));
    const Compression compression = compressionFor(params.TIFF_Compression);
    if (!TIFFIsCODECConfigured(compression.scheme))
      return makeError(ErrorKind::Unsupported,
                       QStringLiteral("TIFF: this libtiff cannot write compression %1")
                           .arg(params.TIFF_Compression));
    try {
      const Page page = pageFor(picture, compression);
      if (page.pixels.isNull())
        return makeError(ErrorKind::TooLarge, QStringLiteral("TIFF: cannot convert the picture"));
      const PageMetadata meta = collectMetadata(source, params, page.pixels);
      // From here on libtiff holds a half-written page it cannot take back: a failure ends the
      // document. Pictures refused above leave it usable.
      auto written = writePage(page, compression, params, meta);
      if (!written)
        broken_ = written.error();
      else
        ++pages_;
      return written;
    } catch (const std::bad_alloc&) {
      broken_ = makeError(ErrorKind::TooLarge, QStringLiteral("TIFF: out of memory"));
      return *broken_;
    }
  }

  Result<bool> finish() override {
    if (finished_)
      return makeError(ErrorKind::CannotOpen, QStringLiteral("TIFF: the file is closed"));
    finished_ = true;
    if (!tif_) return failure("cannot start the file");
    if (broken_) return *broken_;
    const bool flushed = TIFFFlush(tif_);
    TIFFClose(tif_);
    tif_ = nullptr;
    if (!flushed) return failure("cannot write the file");
    if (target_.writeFailed) return failure("cannot write the file");
    return patchPageTotals();
  }

 private:
  Error failure(const char* fallback) const {
    if (target_.writeFailed || !target_.device->isWritable())
      return makeError(ErrorKind::CannotOpen, QStringLiteral("TIFF: cannot write the file"));
    return makeError(ErrorKind::Corrupt,
                     QStringLiteral("TIFF: %1")
                         .arg(QString::fromUtf8(target_.message[0] ? target_.message : fallback)));
  }

  Result<bool> writePage(const Page& page, const Compression& compression,
                         const TIOParamsVals& params, const PageMetadata& meta) {
    target_.message[0] = 0;
    std::uint64_t exifOffset = 0;
    if (!meta.exif.empty()) {
      // The EXIF directory goes before the page's own, which then points to it.
      if (TIFFCreateEXIFDirectory(tif_) != 0) return failure("cannot write the EXIF data");
      for (const Exiv2::Exifdatum& datum : meta.exif)
        setExifField(tif_, datum);
      if (!TIFFWriteCustomDirectory(tif_, &exifOffset)) return failure("cannot write EXIF data");
      // The EXIF values are still held by the directory; starting the page's directory would
      // forget them without freeing them.
      TIFFFreeDirectory(tif_);
      TIFFCreateDirectory(tif_);
    }
    if (!setPageFields(page, compression, params, meta, exifOffset))
      return failure("cannot describe the page");
    const tmsize_t rowSize = TIFFScanlineSize(tif_);
    if (rowSize <= 0) return failure("invalid row size");
    std::vector<std::uint8_t> row(std::max(size_t(rowSize), size_t(page.pixels.width()) * 4) + 8);
    for (int y = 0; y < page.pixels.height(); ++y) {
      packRow(page, y, row.data());
      if (TIFFWriteScanline(tif_, row.data(), std::uint32_t(y), 0) < 0)
        return failure("cannot encode the page");
    }
    if (!TIFFWriteDirectory(tif_)) return failure("cannot write the page");
    if (target_.writeFailed) return failure("cannot write the file");
    return true;
  }

  bool setPageFields(const Page& page, const Compression& compression, const TIOParamsVals& params,
                     const PageMetadata& meta, std::uint64_t exifOffset) {
    TIFF* t = tif_;
    bool ok = TIFFSetField(t, TIFFTAG_SUBFILETYPE, std::uint32_t(pages_ > 0 ? FILETYPE_PAGE : 0)) &&
              TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(page.pixels.width())) &&
              TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(page.pixels.height())) &&
              TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
              TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, page.bits) &&
              TIFFSetField(t, TIFFTAG_PAGENUMBER, pages_, kNoTotal);
    if (!ok) return false;
    int samples = 1;
    std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    switch (page.layout) {
      case Layout::Bilevel:
        photometric = PHOTOMETRIC_MINISWHITE;
        break;
      case Layout::Palette:
        photometric = PHOTOMETRIC_PALETTE;
        break;
      case Layout::Grey:
        break;
      case Layout::Rgb:
        samples = 3;
        photometric = compression.jpeg ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB;
        break;
      case Layout::Rgba:
        samples = 4;
        photometric = PHOTOMETRIC_RGB;
        break;
    }
    ok = TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples) &&
         TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric) &&
         TIFFSetField(t, TIFFTAG_COMPRESSION, compression.scheme);
    if (!ok) return false;
    if (page.layout == Layout::Rgba) {
      const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
      ok = TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (page.layout == Layout::Palette) {
      const size_t entries = size_t(1) << page.bits;
      std::vector<std::uint16_t> r(entries, 0), g(entries, 0), b(entries, 0);
      const QVector<QRgb> table = page.pixels.colorTable();
      for (qsizetype i = 0; i < table.size() && size_t(i) < entries; ++i) {
        r[size_t(i)] = std::uint16_t(qRed(table[i]) * 257);
        g[size_t(i)] = std::uint16_t(qGreen(table[i]) * 257);
        b[size_t(i)] = std::uint16_t(qBlue(table[i]) * 257);
      }
      ok = ok && TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    }
    if (compression.scheme == COMPRESSION_CCITTFAX3)
      ok = ok && TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, compression.group3Options);
    if (compression.jpeg) {
      ok = ok && TIFFSetField(t, TIFFTAG_JPEGQUALITY, std::clamp(params.TIFF_JPEGQuality, 1, 100));
      if (photometric == PHOTOMETRIC_YCBCR)
        ok = ok && TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    if (compression.scheme == COMPRESSION_ADOBE_DEFLATE) {
      static constexpr int kLevels[] = {1, 6, 9};
      const int level = kLevels[std::clamp(params.TIFF_ZIPCompression, 0, 2)];
      ok = ok && TIFFSetField(t, TIFFTAG_ZIPQUALITY, level);
    }
    if (compression.predictable && page.layout != Layout::Bilevel && page.layout != Layout::Palette)
      ok = ok && TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    if (!ok) return false;
    setResolution(page.pixels, params);
    for (const auto& [tag, text] : meta.descriptive)
      TIFFSetField(t, tag, text.c_str());
    setBlock(t, TIFFTAG_XMLPACKET, meta.xmp);
    setBlock(t, TIFFTAG_RICHTIFFIPTC, meta.iptc);
    if (exifOffset) TIFFSetField(t, TIFFTAG_EXIFIFD, exifOffset);
    // Whole-picture strips suit the fax readers; the others get libtiff's ~8 KiB strips.
    const std::uint32_t rows =
        compression.fax ? std::uint32_t(page.pixels.height()) : TIFFDefaultStripSize(t, 0);
    return TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, std::max<std::uint32_t>(rows, 1));
  }

  void setResolution(const QImage& pixels, const TIOParamsVals& params) {
    // The job's resolution wins; otherwise the picture's own, if it has one.
    double dpiX = params.DpiX > 0 ? params.DpiX : params.DpiY;
    double dpiY = params.DpiY > 0 ? params.DpiY : params.DpiX;
    if (params.DpiX == kNoResolution || params.DpiY == kNoResolution) {
      // A resolution without an absolute unit: the file states a 1:1 aspect and no size.
      TIFFSetField(tif_, TIFFTAG_RESOLUTIONUNIT, RESUNIT_NONE);
      TIFFSetField(tif_, TIFFTAG_XRESOLUTION, 1.0);
      TIFFSetField(tif_, TIFFTAG_YRESOLUTION, 1.0);
      return;
    }
    if (dpiX <= 0 && pixels.dotsPerMeterX() > 0 && pixels.dotsPerMeterY() > 0) {
      dpiX = pixels.dotsPerMeterX() * 0.0254;
      dpiY = pixels.dotsPerMeterY() * 0.0254;
    }
    if (dpiX <= 0 || dpiY <= 0) return;
    TIFFSetField(tif_, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif_, TIFFTAG_XRESOLUTION, dpiX);
    TIFFSetField(tif_, TIFFTAG_YRESOLUTION, dpiY);
  }

  // The page count is known now: every directory gets its total, and the first page is marked as a
  // page of a multi-page file when more followed. Both values sit inside their directory entries.
  // IPTC, which this libtiff writes as UNDEFINED bytes, is retyped to the LONG array readers
  // expect; the bytes stay as they are.
  Result<bool> patchPageTotals() {
    QIODevice& d = *target_.device;
    const auto fail = [] {
      return makeError(ErrorKind::CannotOpen, QStringLiteral("TIFF: cannot write the file"));
    };
    if (!d.seek(0)) return fail();
    const QByteArray header = d.read(8);
    if (header.size() != 8) return fail();
    const bool little = header.startsWith("II");
    const auto u16 = [little](const char* p) {
      const auto* b = reinterpret_cast<const std::uint8_t*>(p);
      return little ? std::uint16_t(b[0] | b[1] << 8) : std::uint16_t(b[0] << 8 | b[1]);
    };
    const auto u32 = [&](const char* p) {
      const std::uint32_t lo = u16(p), hi = u16(p + 2);
      return little ? lo | hi << 16 : lo << 16 | hi;
    };
    const auto bytes16 = [little](std::uint16_t v) {
      const char a = char(v & 0xFF), b = char(v >> 8);
      return little ? QByteArray{} + a + b : QByteArray{} + b + a;
    };
    const auto put = [&](qint64 at, const QByteArray& value) {
      return d.seek(at) && d.write(value) == value.size();
    };
    std::uint32_t offset = u32(header.constData() + 4);
    for (int page = 0; page < pages_ && offset != 0; ++page) {
      if (!d.seek(offset)) return fail();
      const QByteArray countBytes = d.read(2);
      if (countBytes.size() != 2) return fail();
      const int entries = u16(countBytes.constData());
      const QByteArray dir = d.read(qint64(entries) * 12 + 4);
      if (dir.size() != qint64(entries) * 12 + 4) return fail();
      for (int i = 0; i < entries; ++i) {
        const char* e = dir.constData() + i * 12;
        const qint64 valueAt = qint64(offset) + 2 + i * 12 + 8;
        const std::uint16_t tag = u16(e);
        if (tag == TIFFTAG_RICHTIFFIPTC && u16(e + 2) == TIFF_UNDEFINED && u32(e + 4) % 4 == 0) {
          const std::uint32_t words = u32(e + 4) / 4;
          const QByteArray entry =
              bytes16(TIFF_LONG) +
              (little
                   ? bytes16(std::uint16_t(words & 0xFFFF)) + bytes16(std::uint16_t(words >> 16))
                   : bytes16(std::uint16_t(words >> 16)) + bytes16(std::uint16_t(words & 0xFFFF)));
          if (!put(valueAt - 6, entry)) return fail();
        } else if (tag == TIFFTAG_PAGENUMBER && u16(e + 2) == TIFF_SHORT && u32(e + 4) == 2) {
          if (!put(valueAt + 2, bytes16(std::uint16_t(pages_)))) return fail();
        } else if (tag == TIFFTAG_SUBFILETYPE && page == 0 && pages_ > 1 &&
                   u16(e + 2) == TIFF_LONG && u32(e + 4) == 1) {
          const QByteArray value =
              little ? bytes16(FILETYPE_PAGE) + bytes16(0) : bytes16(0) + bytes16(FILETYPE_PAGE);
          if (!put(valueAt, value)) return fail();
        }
      }
      offset = u32(dir.constData() + entries * 12);
    }
    return true;
  }

  Target target_;
  TIFF* tif_ = nullptr;
  int pages_ = 0;
  bool finished_ = false;
  std::optional<Error> broken_;
};

}  // namespace

std::unique_ptr<DocumentSink> openTiffDocument(QIODevice& device) {
  return std::make_unique<TiffDocument>(device);
}

Result<bool> writeTiff(QIODevice& device, const QImage& picture, const TIOParamsVals& params,
                       const ReaderParams* source) {
  return writeOnePageDocument(tiffFormat(), device, picture, params, source);
}

}  // namespace lumora::imaging
