// PDF 1.4 writer: one page per picture, each holding one image drawn from the page's top-left
// corner and scaled to fit. Pages go to the device as they arrive; the catalog, the page tree
// (whose list of kids is known only at the end), the document information, the cross-reference
// table and the trailer follow in finish(). Only the page being written is held in memory.
//
// A picture of pure black and white is stored with 1 bit per pixel in DeviceGray, anything else
// as 8-bit DeviceRGB with any alpha merged over white. The compressed filters reuse libtiff's
// encoders on one strip of an in-memory TIFF: TIFF LZW is PDF LZWDecode with the default early
// change, PackBits is RunLengthDecode once the end-of-data byte is added, and the fax strips are
// read with the parameters libtiff encodes them with.
#include "imaging/io/formats.h"

#include <tiffio.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace lumora::imaging {
namespace {

constexpr int kA4Width = 595;
constexpr int kA4Height = 842;
constexpr int kCatalogObject = 1;
constexpr int kPagesObject = 2;
constexpr int kInfoObject = 3;
constexpr int kFirstFreeObject = 4;
// Offsets in the cross-reference table have ten digits.
constexpr qint64 kMaxFileOffset = 9'999'999'999;
// The in-memory TIFF the encoders write into has 32-bit offsets.
constexpr qint64 kMaxImageBytes = std::numeric_limits<quint32>::max() / 2;

Error tooLarge(const QString& what) {
  return makeError(ErrorKind::TooLarge, QStringLiteral("PDF: %1").arg(what));
}

Error encodeFailure(const QString& what) {
  return makeError(ErrorKind::Corrupt, QStringLiteral("PDF: %1").arg(what));
}

// The colour a decoder shows for a possibly transparent pixel: merged over white.
QRgb overWhite(QRgb c) {
  const int a = qAlpha(c);
  if (a == 255) return c;
  const auto mix = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
  return qRgb(mix(qRed(c)), mix(qGreen(c)), mix(qBlue(c)));
}

// ---- Pixels ------------------------------------------------------------------------------------

// The picture's pixels as the image object stores them, produced one row at a time.
struct Raster {
  int width = 0;
  int height = 0;
  bool bilevel = false;  // 1-bit DeviceGray, 0 black; otherwise 8-bit DeviceRGB
  qsizetype rowBytes = 0;
  std::function<void(int y, uchar* out)> row;
};

// Black 0, white 1, anything else -1.
int bilevelValue(QRgb c) {
  const QRgb rgb = overWhite(c) & 0xFFFFFF;
  return rgb == 0 ? 0 : rgb == 0xFFFFFF ? 1 : -1;
}

void packBits(const uchar* values, int width, uchar* out) {
  std::fill_n(out, (width + 7) / 8, uchar(0));
  for (int x = 0; x < width; ++x)
    if (values[x]) out[x >> 3] |= uchar(0x80 >> (x & 7));
}

// A 1-bit raster when the picture holds nothing but pure black and pure white.
std::optional<Raster> bilevelRaster(const QImage& picture) {
  QImage indices;
  std::array<int, 256> lut;
  lut.fill(-1);
  switch (picture.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8: {
      indices = picture.format() == QImage::Format_Indexed8
                    ? picture
                    : picture.convertToFormat(QImage::Format_Indexed8);
      const QVector<QRgb> table = indices.colorTable();
      // Indices past the table show black, as the readers do.
      lut.fill(0);
      for (qsizetype i = 0; i < std::min<qsizetype>(table.size(), 256); ++i)
        lut[size_t(i)] = bilevelValue(table[i]);
      break;
    }
    case QImage::Format_Grayscale8:
      indices = picture;
      lut[0] = 0;
      lut[255] = 1;
      break;
    default:
      return std::nullopt;
  }
  for (int y = 0; y < indices.height(); ++y) {
    const uchar* line = indices.constScanLine(y);
    for (int x = 0; x < indices.width(); ++x)
      if (lut[line[x]] < 0) return std::nullopt;
  }
  Raster r;
  r.width = picture.width();
  r.height = picture.height();
  r.bilevel = true;
  r.rowBytes = (r.width + 7) / 8;
  r.row = [indices, lut, values = std::vector<uchar>(size_t(r.width))](int y, uchar* out) mutable {
    const uchar* line = indices.constScanLine(y);
    for (size_t x = 0; x < values.size(); ++x)
      values[x] = uchar(lut[line[x]]);
    packBits(values.data(), int(values.size()), out);
  };
  return r;
}

// Everything else as RGB bytes, converting only formats read here neither directly nor by table.
Raster rgbRaster(const QImage& picture) {
  QImage image = picture;
  switch (picture.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_Grayscale8:
    case QImage::Format_Indexed8:
      break;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
      image = picture.convertToFormat(QImage::Format_Indexed8);
      break;
    default:
      image = picture.convertToFormat(QImage::Format_ARGB32);
      break;
  }
  std::vector<QRgb> table;
  if (image.format() == QImage::Format_Indexed8) {
    table.assign(256, qRgb(0, 0, 0));
    const QVector<QRgb> own = image.colorTable();
    for (qsizetype i = 0; i < std::min<qsizetype>(own.size(), 256); ++i)
      table[size_t(i)] = overWhite(own[i]);
  }
  Raster r;
  r.width = image.width();
  r.height = image.height();
  r.rowBytes = qsizetype(r.width) * 3;
  r.row = [image, table](int y, uchar* out) {
    const int width = image.width();
    const auto put = [&out](QRgb c) {
      *out++ = uchar(qRed(c));
      *out++ = uchar(qGreen(c));
      *out++ = uchar(qBlue(c));
    };
    switch (image.format()) {
      case QImage::Format_Grayscale8: {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < width; ++x)
          put(qRgb(line[x], line[x], line[x]));
        break;
      }
      case QImage::Format_Indexed8: {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < width; ++x)
          put(table[line[x]]);
        break;
      }
      case QImage::Format_RGB32: {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
          put(line[x]);
        break;
      }
      default: {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
          put(overWhite(line[x]));
        break;
      }
    }
  };
  return r;
}

// ---- Encoders ----------------------------------------------------------------------------------

// A growable in-memory file for libtiff.
struct MemoryFile {
  QByteArray bytes;
  qint64 pos = 0;
  char message[256] = {};
};

tmsize_t memoryRead(thandle_t handle, void* buffer, tmsize_t count) {
  auto* f = static_cast<MemoryFile*>(handle);
  const qint64 n = std::clamp<qint64>(f->bytes.size() - f->pos, 0, count);
  if (n > 0) std::memcpy(buffer, f->bytes.constData() + f->pos, size_t(n));
  f->pos += n;
  return tmsize_t(n);
}

tmsize_t memoryWrite(thandle_t handle, void* buffer, tmsize_t count) {
  auto* f = static_cast<MemoryFile*>(handle);
  if (count < 0 || f->pos + count > kMaxImageBytes * 2) return -1;
  if (f->pos + count > f->bytes.size()) f->bytes.resize(qsizetype(f->pos + count), '\0');
  std::memcpy(f->bytes.data() + f->pos, buffer, size_t(count));
  f->pos += count;
  return count;
}

toff_t memorySeek(thandle_t handle, toff_t offset, int whence) {
  auto* f = static_cast<MemoryFile*>(handle);
  const qint64 base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->bytes.size() : 0;
  const qint64 target = base + qint64(offset);
  if (target < 0) return toff_t(-1);
  f->pos = target;
  return toff_t(target);
}

int memoryClose(thandle_t) {
  return 0;
}

toff_t memorySize(thandle_t handle) {
  return toff_t(static_cast<MemoryFile*>(handle)->bytes.size());
}

int memoryMap(thandle_t, tdata_t*, toff_t*) {
  return 0;
}

void memoryUnmap(thandle_t, tdata_t, toff_t) {}

int onTiffError(TIFF*, void* user, const char*, const char* format, va_list args) {
  auto* f = static_cast<MemoryFile*>(user);
  if (f->message[0] == 0) std::vsnprintf(f->message, sizeof f->message, format, args);
  return 1;
}

int onTiffWarning(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

TIFF* openMemoryTiff(MemoryFile& file, const char* mode) {
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  if (!opts) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(opts, onTiffError, &file);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, onTiffWarning, &file);
  file.pos = 0;
  TIFF* tif = TIFFClientOpenExt("pdf-image", mode, &file, memoryRead, memoryWrite, memorySeek,
                                memoryClose, memorySize, memoryMap, memoryUnmap, opts);
  TIFFOpenOptionsFree(opts);
  return tif;
}

struct TiffCodec {
  uint16_t compression = COMPRESSION_NONE;
  uint32_t group3Options = 0;
  bool blackIsOne = false;  // fax coders take 1 as black; the raster has 0 as black
};

// Encodes the raster as the single strip of a TIFF in memory and returns that strip's bytes.
Result<QByteArray> tiffStrip(const Raster& raster, const TiffCodec& codec) {
  MemoryFile file;
  const auto failed = [&file](const char* fallback) {
    return encodeFailure(QString::fromUtf8(file.message[0] ? file.message : fallback));
  };
  {
    TIFF* tif = openMemoryTiff(file, "w");
    if (!tif) return failed("cannot start the encoder");
    const uint16_t samples = raster.bilevel ? 1 : 3;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(raster.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(raster.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(raster.bilevel ? 1 : 8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 raster.bilevel
                     ? (codec.blackIsOne ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK)
                     : PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(raster.height));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, codec.compression);
    if (codec.compression == COMPRESSION_CCITTFAX3)
      TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, codec.group3Options);
    std::vector<uchar> row(size_t(raster.rowBytes));
    bool ok = true;
    for (int y = 0; y < raster.height && ok; ++y) {
      raster.row(y, row.data());
      if (codec.blackIsOne)
        for (uchar& b : row)
          b = uchar(~b);
      ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) == 1;
    }
    if (ok) ok = TIFFFlush(tif) == 1;
    TIFFClose(tif);
    if (!ok) return failed("the encoder failed");
  }
  // The strip is taken out of the file in place rather than copied: it can be most of a page.
  TIFF* tif = openMemoryTiff(file, "rm");
  if (!tif) return failed("cannot read the encoded strip");
  uint64_t* offsets = nullptr;
  uint64_t* counts = nullptr;
  const bool found = TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &offsets) == 1 &&
                     TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts) == 1 && offsets && counts;
  const quint64 offset = found ? offsets[0] : 0;
  const quint64 count = found ? counts[0] : 0;
  TIFFClose(tif);
  if (count == 0 || offset + count > quint64(file.bytes.size()))
    return failed("the encoded strip is missing");
  QByteArray strip = std::move(file.bytes);
  strip.truncate(qsizetype(offset + count));
  strip.remove(0, qsizetype(offset));
  return strip;
}

QByteArray rawRows(const Raster& raster) {
  QByteArray data(raster.rowBytes * raster.height, Qt::Uninitialized);
  for (int y = 0; y < raster.height; ++y)
    raster.row(y, reinterpret_cast<uchar*>(data.data()) + raster.rowBytes * y);
  return data;
}

// The image data of one page and the entries of its dictionary that describe it.
struct EncodedImage {
  QByteArray data;
  QByteArray entries;
  bool bilevel = false;
};

enum class Filter { None, RunLength, FaxGroup4, FaxGroup3TwoD, Dct, Lzw };

// Which filter a compression value gives; values outside the list store the data unfiltered.
Filter filterFor(int compression, bool bilevel) {
  switch (compression) {
    case 1:
      return bilevel ? Filter::RunLength : Filter::None;
    case 2:
      return bilevel ? Filter::FaxGroup4 : Filter::None;
    case 3:
      return bilevel ? Filter::FaxGroup3TwoD : Filter::None;
    case 4:
      return bilevel ? Filter::FaxGroup3TwoD : Filter::Dct;
    case 5:
      return Filter::Lzw;
    default:
      return Filter::None;
  }
}

QByteArray imageEntries(int width, int height, const char* colourSpace, int bits) {
  return QByteArray("/Width ") + QByteArray::number(width) + " /Height " +
         QByteArray::number(height) + " /ColorSpace /" + colourSpace + " /BitsPerComponent " +
         QByteArray::number(bits);
}

Result<EncodedImage> encodeDct(const QImage& picture, const TIOParamsVals& params) {
  const bool grey = picture.format() == QImage::Format_Grayscale8;
  QImage input = picture;
  if (!grey && picture.format() != QImage::Format_RGB32) {
    const Raster rgb = rgbRaster(picture);
    input = QImage(picture.size(), QImage::Format_RGB32);
    if (input.isNull()) return tooLarge(QStringLiteral("out of memory"));
    std::vector<uchar> row(size_t(rgb.rowBytes));
    for (int y = 0; y < rgb.height; ++y) {
      rgb.row(y, row.data());
      auto* line = reinterpret_cast<QRgb*>(input.scanLine(y));
      for (int x = 0; x < rgb.width; ++x)
        line[x] = qRgb(row[size_t(x) * 3], row[size_t(x) * 3 + 1], row[size_t(x) * 3 + 2]);
    }
  }
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  if (auto written = jpegFormat().write(buffer, input, params, nullptr); !written)
    return written.error();
  return EncodedImage{
      jpeg,
      imageEntries(picture.width(), picture.height(), grey ? "DeviceGray" : "DeviceRGB", 8) +
          " /Filter /DCTDecode",
      false};
}

Result<EncodedImage> encodeImage(const QImage& picture, const TIOParamsVals& params) {
  std::optional<Raster> bilevel = bilevelRaster(picture);
  const Filter filter = filterFor(params.PDF_Compression, bilevel.has_value());
  if (filter == Filter::Dct) return encodeDct(picture, params);
  const Raster raster = bilevel ? std::move(*bilevel) : rgbRaster(picture);
  if (raster.width <= 0 || raster.height <= 0)
    return encodeFailure(QStringLiteral("the picture could not be converted"));

  EncodedImage image;
  image.bilevel = raster.bilevel;
  image.entries = raster.bilevel ? imageEntries(raster.width, raster.height, "DeviceGray", 1)
                                 : imageEntries(raster.width, raster.height, "DeviceRGB", 8);
  const QByteArray columnsAndRows = "/Columns " + QByteArray::number(raster.width) + " /Rows " +
                                    QByteArray::number(raster.height);
  Result<QByteArray> data = QByteArray();
  switch (filter) {
    case Filter::None:
    case Filter::Dct:
      data = rawRows(raster);
      break;
    case Filter::RunLength:
      data = tiffStrip(raster, {COMPRESSION_PACKBITS, 0, false});
      if (data) data->append(char(128));  // end of data, which PackBits does not have
      image.entries += " /Filter /RunLengthDecode";
      break;
    case Filter::Lzw:
      data = tiffStrip(raster, {COMPRESSION_LZW, 0, false});
      image.entries += " /Filter /LZWDecode";
      break;
    case Filter::FaxGroup4:
      // libtiff ends the strip with an end-of-block and aligns nothing.
      data = tiffStrip(raster, {COMPRESSION_CCITTFAX4, 0, true});
      image.entries += " /Filter /CCITTFaxDecode /DecodeParms << /K -1 " + columnsAndRows + " >>";
      break;
    case Filter::FaxGroup3TwoD:
      // Every row starts with an end-of-line code and the tag bit that says whether it is coded
      // in one or two dimensions (readers follow the tag, whatever mix libtiff chose), and rows
      // are not byte aligned.
      data = tiffStrip(raster, {COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING, true});
      image.entries +=
          " /Filter /CCITTFaxDecode /DecodeParms << /K 1 " + columnsAndRows + " /EndOfLine true >>";
      break;
  }
  if (!data) return data.error();
  image.data = std::move(data.value());
  return image;
}

// ---- Document ----------------------------------------------------------------------------------

// A PDF text string: PDFDocEncoding where it holds the text (it agrees with Latin-1 there),
// otherwise UTF-16BE behind a byte order mark. Bytes outside printable ASCII are escaped so the
// dictionaries stay plain text.
QByteArray textString(const QString& text) {
  const auto pdfDoc = [](QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x20 && u < 0x7F) || u == '\t' || u == '\n' || u == '\r' ||
           (u >= 0xA1 && u <= 0xFF && u != 0xAD);
  };
  QByteArray bytes;
  if (std::all_of(text.begin(), text.end(), pdfDoc)) {
    bytes = text.toLatin1();
  } else {
    bytes = QByteArray("\xFE\xFF", 2);
    for (QChar c : text)
      bytes.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
  }
  QByteArray out("(");
  for (const char ch : bytes) {
    const auto b = uchar(ch);
    if (b == '(' || b == ')' || b == '\\') {
      out.append('\\').append(ch);
    } else if (b < 0x20 || b >= 0x7F) {
      char octal[5];
      std::snprintf(octal, sizeof octal, "\\%03o", unsigned(b));
      out.append(octal);
    } else {
      out.append(ch);
    }
  }
  return out.append(')');
}

QByteArray creationDate() {
  return QByteArray("(D:") +
         QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
         "Z)";
}

// Where the picture lands: scaled to the largest size inside the page with its proportions,
// each side truncated to whole points and at least one, its top-left corner at the page's.
struct Placement {
  qint64 width = 0;
  qint64 height = 0;
};

Placement place(qint64 w, qint64 h, qint64 pageW, qint64 pageH) {
  // Integer arithmetic: the scale is pageW / w when pageW / w <= pageH / h.
  Placement p;
  if (pageW * h <= pageH * w) {
    p.width = pageW;
    p.height = h * pageW / w;
  } else {
    p.height = pageH;
    p.width = w * pageH / h;
  }
  p.width = std::max<qint64>(p.width, 1);
  p.height = std::max<qint64>(p.height, 1);
  return p;
}

class PdfDocument final : public DocumentSink {
 public:
  explicit PdfDocument(QIODevice& device) : device_(device) {}

  Result<bool> append(const QImage& picture, const TIOParamsVals& params,
                      const ReaderParams*) override {
    if (auto usable = checkUsable(); !usable) return usable;
    if (picture.isNull()) return encodeFailure(QStringLiteral("nothing to write"));
    const qint64 rowBytes = qint64(picture.width()) * 3;
    if (rowBytes * picture.height() > kMaxImageBytes)
      return tooLarge(QStringLiteral("a %1 x %2 picture is too large for one page")
                          .arg(picture.width())
                          .arg(picture.height()));
    // Non-positive page sizes fall back to A4.
    const bool pageValid = params.PDF_PaperWidth > 0 && params.PDF_PaperHeight > 0;
    const qint64 pageW = pageValid ? params.PDF_PaperWidth : kA4Width;
    const qint64 pageH = pageValid ? params.PDF_PaperHeight : kA4Height;
    const Placement at = place(picture.width(), picture.height(), pageW, pageH);

    auto image = encodeImage(picture, params);
    if (!image) return image.error();
    if (!started_) {
      info_ = infoDictionary(params);
      if (auto ok = put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"); !ok) return ok;
      started_ = true;
    }

    const int imageObject = nextObject_++;
    const int contentObject = nextObject_++;
    const int pageObject = nextObject_++;
    if (auto ok =
            putStream(imageObject, "/Type /XObject /Subtype /Image " + image->entries, image->data);
        !ok)
      return ok;
    image->data.clear();

    const QByteArray content = QByteArray::number(at.width) + " 0 0 " +
                               QByteArray::number(at.height) + " 0 " +
                               QByteArray::number(pageH - at.height) + " cm\n/Im0 Do\n";
    if (auto ok = putStream(contentObject, {}, "q\n" + content + "Q\n"); !ok) return ok;

    QByteArray page = "<< /Type /Page /Parent " + ref(kPagesObject) + " /MediaBox [0 0 " +
                      QByteArray::number(pageW) + ' ' + QByteArray::number(pageH) +
                      "] /Resources << /ProcSet [/PDF " + (image->bilevel ? "/ImageB" : "/ImageC") +
                      "] /XObject << /Im0 " + ref(imageObject) + " >> >> /Contents " +
                      ref(contentObject) + " >>";
    if (auto ok = putObject(pageObject, page); !ok) return ok;
    pages_.push_back(pageObject);
    return true;
  }

  Result<bool> finish() override {
    if (auto usable = checkUsable(); !usable) return usable;
    if (pages_.empty()) return encodeFailure(QStringLiteral("the document has no pages"));
    finished_ = true;
    QByteArray kids;
    for (int page : pages_)
      kids += (kids.isEmpty() ? "" : " ") + ref(page);
    if (auto ok = putObject(kPagesObject, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                                              QByteArray::number(pages_.size()) + " >>");
        !ok)
      return ok;
    if (auto ok =
            putObject(kCatalogObject, "<< /Type /Catalog /Pages " + ref(kPagesObject) + " >>");
        !ok)
      return ok;
    if (auto ok = putObject(kInfoObject, info_); !ok) return ok;

    const qint64 xref = written_;
    QByteArray table = "xref\n0 " + QByteArray::number(nextObject_) + "\n0000000000 65535 f \n";
    for (int object = 1; object < nextObject_; ++object) {
      char line[21];
      std::snprintf(line, sizeof line, "%010lld 00000 n \n", offsets_[size_t(object)]);
      table.append(line, 20);
    }
    const QByteArray id =
        QCryptographicHash::hash(info_ + QByteArray::number(xref), QCryptographicHash::Md5)
            .toHex()
            .toUpper();
    table += "trailer\n<< /Size " + QByteArray::number(nextObject_) + " /Root " +
             ref(kCatalogObject) + " /Info " + ref(kInfoObject) + " /ID [<" + id + "> <" + id +
             ">] >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return put(table);
  }

 private:
  static QByteArray ref(int object) { return QByteArray::number(object) + " 0 R"; }

  static QByteArray infoDictionary(const TIOParamsVals& params) {
    QByteArray info = "<<";
    const std::pair<const char*, const QString*> strings[] = {
        {"Title", &params.PDF_Title},     {"Author", &params.PDF_Author},
        {"Subject", &params.PDF_Subject}, {"Keywords", &params.PDF_Keywords},
        {"Creator", &params.PDF_Creator}, {"Producer", &params.PDF_Producer},
    };
    for (const auto& [key, value] : strings)
      if (!value->isEmpty()) info += QByteArray(" /") + key + ' ' + textString(*value);
    return info + " /CreationDate " + creationDate() + " >>";
  }

  Result<bool> checkUsable() const {
    if (failed_)
      return makeError(ErrorKind::CannotOpen,
                       QStringLiteral("PDF: the document could not be written"));
    if (finished_)
      return makeError(ErrorKind::CannotOpen, QStringLiteral("PDF: the document is finished"));
    return true;
  }

  Result<bool> put(const QByteArray& bytes) {
    if (written_ + bytes.size() > kMaxFileOffset) {
      failed_ = true;
      return tooLarge(QStringLiteral("the document is too large"));
    }
    if (device_.write(bytes) != bytes.size()) {
      failed_ = true;
      return makeError(ErrorKind::CannotOpen, QStringLiteral("PDF: %1").arg(device_.errorString()));
    }
    written_ += bytes.size();
    return true;
  }

  void markObject(int object) {
    if (offsets_.size() <= size_t(object)) offsets_.resize(size_t(object) + 1, 0);
    offsets_[size_t(object)] = written_;
  }

  Result<bool> putObject(int object, const QByteArray& body) {
    markObject(object);
    return put(QByteArray::number(object) + " 0 obj\n" + body + "\nendobj\n");
  }

  Result<bool> putStream(int object, const QByteArray& entries, const QByteArray& data) {
    markObject(object);
    QByteArray head = QByteArray::number(object) + " 0 obj\n<< ";
    if (!entries.isEmpty()) head += entries + ' ';
    head += "/Length " + QByteArray::number(data.size()) + " >>\nstream\n";
    if (auto ok = put(head); !ok) return ok;
    if (auto ok = put(data); !ok) return ok;
    return put("\nendstream\nendobj\n");
  }

  QIODevice& device_;
  qint64 written_ = 0;
  std::vector<qint64> offsets_;
  std::vector<int> pages_;
  int nextObject_ = kFirstFreeObject;
  QByteArray info_;
  bool started_ = false;
  bool failed_ = false;
  bool finished_ = false;
};

std::unique_ptr<DocumentSink> openPdf(QIODevice& device) {
  return std::make_unique<PdfDocument>(device);
}

Result<bool> pdfWrite(QIODevice& device, const QImage& picture, const TIOParamsVals& params,
                      const ReaderParams* source) {
  return writeOnePageDocument(pdfFormat(), device, picture, params, source);
}

}  // namespace

const FormatEntry& pdfFormat() {
  static const FormatEntry entry{
      .format = FileFormat::Pdf,
      .extensions = {QStringLiteral("pdf")},
      .write = pdfWrite,
      .openDocument = openPdf,
      .hasAlpha = false,
      .multiPage = true,
      .hasMetadata = false,
  };
  return entry;
}

}  // namespace lumora::imaging
