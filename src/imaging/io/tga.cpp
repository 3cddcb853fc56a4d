// TGA reader written from scratch: colour-mapped (8 or 16-bit indices into 15/16/24/32-bit
// entries starting at the map's first index), true colour 15/16/24/32-bit and grey 8-bit (16-bit
// as grey plus attribute byte), raw or RLE, from any of the four corners.
//
// Alpha comes from the descriptor's attribute bits: 8 for 32-bit pixels or entries and for the
// grey attribute byte, 1 for the top bit of 16-bit ones. The 2.0 footer's extension area
// overrides them: attribute types 0-2 (none, undefined) drop the alpha, 3 (alpha) keeps it and
// 4 (pre-multiplied alpha) is un-premultiplied. An alpha channel that is zero in every pixel is
// treated as absent: writers that leave the attribute bytes zeroed mean an opaque image.
//
// TGA has no signature, so the header is checked hard before anything else is believed.
// bitsPerSample and samplesPerPixel: indices give their depth as one sample, 15/16-bit 5 x 3,
// 24-bit 8 x 3, grey 8 x 1; an alpha channel in effect adds one sample (5 x 4, 8 x 4, 8 x 2).
//
// The writer stores 8-bit colour-mapped, grey, 24-bit and 32-bit with alpha, raw or RLE, top
// row first, with a 2.0 footer.
#include "imaging/io/byte_sink.h"
#include "imaging/io/formats.h"
#include "imaging/io/reader_helpers.h"
#include "imaging/pixel_limit.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace lumora::imaging {
namespace {

constexpr qsizetype kHeaderSize = 18;
constexpr qsizetype kFooterSize = 26;
constexpr qsizetype kExtensionSize = 495;
constexpr char kFooterSignature[] = "TRUEVISION-XFILE.";  // followed by its terminating zero

Error corrupt(const QString& what) {
  return makeError(ErrorKind::Corrupt, QStringLiteral("TGA: %1").arg(what));
}

Error unsupported(const QString& what) {
  return makeError(ErrorKind::Unsupported, QStringLiteral("TGA: %1").arg(what));
}

enum class Kind { Mapped, TrueColour, Grey };

struct Header {
  ReaderParams params;
  Kind kind = Kind::TrueColour;
  bool rle = false;
  int idLength = 0;
  bool hasMap = false;
  int mapFirst = 0;
  int mapLength = 0;
  int mapEntryBits = 0;
  int depth = 0;
  bool rightToLeft = false;
  bool topToBottom = false;
  bool alpha = false;
  bool premultiplied = false;

  int pixelBytes() const { return (depth + 7) / 8; }
  int mapEntryBytes() const { return (mapEntryBits + 7) / 8; }
  qint64 mapOffset() const { return kHeaderSize + idLength; }
  qint64 dataOffset() const {
    return mapOffset() + (hasMap ? qint64(mapLength) * mapEntryBytes() : 0);
  }
};

bool validEntryBits(int bits) {
  return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// Bits of alpha a stored value of that many bits can carry.
int alphaRoom(Kind kind, int bits) {
  if (bits == 32) return 8;
  if (bits == 16) return kind == Kind::Grey ? 8 : 1;
  return 0;
}

// The extension area's attribute type, or -1 when the file has no 2.0 footer or extension area.
int attributeType(QIODevice& device) {
  const qint64 size = device.size();
  if (size < kHeaderSize + kFooterSize) return -1;
  device.seek(size - kFooterSize);
  const QByteArray footer = device.read(kFooterSize);
  if (footer.size() != kFooterSize || !QByteArrayView(footer).sliced(8).startsWith(QByteArrayView(
                                          kFooterSignature, sizeof kFooterSignature)))
    return -1;
  const qint64 extension = u32(footer, 0);
  if (extension < kHeaderSize || extension + kExtensionSize > size - kFooterSize) return -1;
  device.seek(extension);
  const QByteArray area = device.read(kExtensionSize);
  if (area.size() != kExtensionSize || u16(area, 0) < kExtensionSize) return -1;
  return quint8(area[kExtensionSize - 1]);
}

Result<Header> parseHeader(QByteArrayView d, int attributes) {
  if (d.size() < kHeaderSize) return corrupt(QStringLiteral("the header is truncated"));
  Header h;
  h.idLength = quint8(d[0]);
  const int mapType = quint8(d[1]);
  const int type = quint8(d[2]);
  h.mapFirst = u16(d, 3);
  h.mapLength = u16(d, 5);
  h.mapEntryBits = quint8(d[7]);
  const int width = u16(d, 12), height = u16(d, 14);
  h.depth = quint8(d[16]);
  const int descriptor = quint8(d[17]);

  switch (type) {
    case 1:
    case 9:
      h.kind = Kind::Mapped;
      break;
    case 2:
    case 10:
      h.kind = Kind::TrueColour;
      break;
    case 3:
    case 11:
      h.kind = Kind::Grey;
      break;
    case 0:
      return corrupt(QStringLiteral("the file holds no image"));
    case 32:
    case 33:
      return unsupported(QStringLiteral("Huffman-compressed data"));
    default:
      return corrupt(QStringLiteral("unknown image type %1").arg(type));
  }
  h.rle = type >= 9;
  if (mapType > 1) return corrupt(QStringLiteral("unknown colour map type %1").arg(mapType));
  h.hasMap = mapType == 1;
  if (h.kind == Kind::Mapped && !h.hasMap)
    return corrupt(QStringLiteral("a colour-mapped image without a colour map"));
  if (h.kind == Kind::Grey && h.hasMap)
    return corrupt(QStringLiteral("a grey image with a colour map"));
  if (h.hasMap) {
    if (h.mapLength == 0) return corrupt(QStringLiteral("the colour map is empty"));
    if (!validEntryBits(h.mapEntryBits))
      return corrupt(QStringLiteral("%1-bit colour map entries").arg(h.mapEntryBits));
  }
  const bool depthOk = h.kind == Kind::Mapped ? (h.depth == 8 || h.depth == 16)
                       : h.kind == Kind::Grey ? (h.depth == 8 || h.depth == 16)
                                              : validEntryBits(h.depth);
  if (!depthOk)
    return corrupt(QStringLiteral("%1 bits per pixel for image type %2").arg(h.depth).arg(type));
  if (width == 0 || height == 0)
    return corrupt(QStringLiteral("the image has no pixels (%1 x %2)").arg(width).arg(height));
  if (descriptor & 0xC0) return unsupported(QStringLiteral("interleaved rows"));
  h.rightToLeft = descriptor & 0x10;
  h.topToBottom = descriptor & 0x20;

  const int room = alphaRoom(h.kind, h.kind == Kind::Mapped ? h.mapEntryBits : h.depth);
  h.alpha = room > 0 && (descriptor & 0x0F) > 0;
  if (attributes >= 0 && attributes <= 2) h.alpha = false;
  if ((attributes == 3 || attributes == 4) && room > 0) h.alpha = true;
  h.premultiplied = h.alpha && attributes == 4;

  ReaderParams& p = h.params;
  p.format = FileFormat::Tga;
  p.width = width;
  p.height = height;
  p.pageCount = 1;
  const int extra = h.alpha ? 1 : 0;
  switch (h.kind) {
    case Kind::Mapped:
      p.bitsPerSample = h.depth;
      p.samplesPerPixel = 1;
      break;
    case Kind::Grey:
      p.bitsPerSample = 8;
      p.samplesPerPixel = 1 + extra;
      break;
    case Kind::TrueColour:
      p.bitsPerSample = h.depth <= 16 ? 5 : 8;
      p.samplesPerPixel = 3 + extra;
      break;
  }
  return h;
}

int widen5(int v) {
  return (v * 255 + 15) / 31;
}

class TgaDecoder {
 public:
  TgaDecoder(QByteArrayView data, const Header& header, const ReadOptions& options)
      : d_(reinterpret_cast<const quint8*>(data.data())),
        size_(data.size()),
        h_(header),
        options_(options) {}

  Result<Image> decode() {
    const int width = h_.params.width, height = h_.params.height;
    if (const auto limit = checkPixelLimit(width, height, options_.pixelLimit)) return *limit;
    if (h_.mapOffset() > size_) return corrupt(QStringLiteral("the image ID is truncated"));
    if (h_.dataOffset() > size_) return corrupt(QStringLiteral("the colour map is truncated"));
    // True-colour files may carry a map too; it is only skipped.
    if (h_.kind == Kind::Mapped) readMap();

    image_ = QImage(width, height, h_.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image_.isNull())
      return makeError(ErrorKind::TooLarge, QStringLiteral("TGA: out of memory"));
    row_.resize(size_t(width));
    if (auto done = h_.rle ? decodeRle() : decodeRaw(); !done) return done.error();
    finish();
    options_.report(100);
    return Image{image_, h_.params};
  }

 private:
  QRgb colour(const quint8* p, int bits) {
    switch (bits) {
      case 15:
      case 16: {
        const int v = p[0] | p[1] << 8;
        const int a = (h_.alpha && bits == 16) ? ((v & 0x8000) ? 255 : 0) : 255;
        return qRgba(widen5((v >> 10) & 31), widen5((v >> 5) & 31), widen5(v & 31), a);
      }
      case 24:
        return qRgb(p[2], p[1], p[0]);
      default:
        return qRgba(p[2], p[1], p[0], h_.alpha ? p[3] : 255);
    }
  }

  void readMap() {
    map_.reserve(size_t(h_.mapLength));
    const quint8* p = d_ + h_.mapOffset();
    for (int i = 0; i < h_.mapLength; ++i, p += h_.mapEntryBytes())
      map_.push_back(colour(p, h_.mapEntryBits));
  }

  QRgb pixel(const quint8* p) {
    switch (h_.kind) {
      case Kind::Mapped: {
        const int index = (h_.depth == 8 ? p[0] : p[0] | p[1] << 8) - h_.mapFirst;
        // Indices outside the map come out opaque black.
        return index >= 0 && index < int(map_.size()) ? map_[size_t(index)] : qRgb(0, 0, 0);
      }
      case Kind::Grey:
        return qRgba(p[0], p[0], p[0], (h_.alpha && h_.depth == 16) ? p[1] : 255);
      case Kind::TrueColour:
        break;
    }
    return colour(p, h_.depth);
  }

  // Takes pixels in the file's order and stores each finished row where the origin puts it.
  // False when the caller asked to stop.
  bool push(QRgb c) {
    const int width = h_.params.width, height = h_.params.height;
    row_[size_t(column_++)] = c;
    anyAlpha_ |= qAlpha(c);
    if (column_ < width) return true;
    column_ = 0;
    auto* out = reinterpret_cast<QRgb*>(
        image_.scanLine(h_.topToBottom ? rowsDone_ : height - 1 - rowsDone_));
    if (h_.rightToLeft)
      std::reverse_copy(row_.begin(), row_.end(), out);
    else
      std::copy(row_.begin(), row_.end(), out);
    ++rowsDone_;
    if ((rowsDone_ & 63) == 0) options_.report(int(rowsDone_ * 100LL / height));
    return !options_.aborted();
  }

  Error aborted() const { return makeError(ErrorKind::Aborted, QStringLiteral("TGA: aborted")); }

  Result<bool> decodeRaw() {
    const qint64 total = qint64(h_.params.width) * h_.params.height;
    const int bytes = h_.pixelBytes();
    if (total * bytes > size_ - h_.dataOffset())
      return corrupt(QStringLiteral("the pixel data is truncated"));
    const quint8* p = d_ + h_.dataOffset();
    for (qint64 n = 0; n < total; ++n, p += bytes)
      if (!push(pixel(p))) return aborted();
    return true;
  }

  // Packets may run on from one row to the next; one that runs past the last pixel is cut there.
  Result<bool> decodeRle() {
    const qint64 total = qint64(h_.params.width) * h_.params.height;
    const int bytes = h_.pixelBytes();
    qint64 pos = h_.dataOffset();
    qint64 n = 0;
    const auto truncated = [] { return corrupt(QStringLiteral("the RLE data is truncated")); };
    while (n < total) {
      if (pos >= size_) return truncated();
      const int packet = d_[pos++];
      const qint64 count = std::min<qint64>((packet & 0x7F) + 1, total - n);
      if (packet & 0x80) {
        if (size_ - pos < bytes) return truncated();
        const QRgb c = pixel(d_ + pos);
        pos += bytes;
        for (qint64 i = 0; i < count; ++i)
          if (!push(c)) return aborted();
      } else {
        if ((size_ - pos) / bytes < count) return truncated();
        for (qint64 i = 0; i < count; ++i, pos += bytes)
          if (!push(pixel(d_ + pos))) return aborted();
      }
      n += count;
    }
    return true;
  }

  void finish() {
    const int width = h_.params.width, height = h_.params.height;
    bool dropAlpha = false;
    if (h_.alpha && !anyAlpha_) {
      // Alpha declared but zero everywhere: a writer that never filled it in, not an invisible
      // image.
      dropAlpha = true;
      makeOpaque(image_);
    } else if (h_.premultiplied) {
      for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = 0; x < width; ++x) {
          const int a = qAlpha(row[x]);
          const auto un = [a](int c) { return a == 0 ? 0 : std::min(255, (c * 255 + a / 2) / a); };
          row[x] = qRgba(un(qRed(row[x])), un(qGreen(row[x])), un(qBlue(row[x])), a);
        }
      }
    }
    if (h_.kind == Kind::Grey && (!h_.alpha || dropAlpha)) {
      QImage grey(width, height, QImage::Format_Grayscale8);
      for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        quint8* out = grey.scanLine(y);
        for (int x = 0; x < width; ++x)
          out[x] = quint8(qRed(in[x]));
      }
      image_ = grey;
    }
  }

  const quint8* d_;
  qint64 size_;
  const Header& h_;
  const ReadOptions& options_;
  std::vector<QRgb> map_;
  QImage image_;
  std::vector<QRgb> row_;  // the row being collected, in the file's order
  int column_ = 0;
  int rowsDone_ = 0;
  int anyAlpha_ = 0;
};

Result<ReaderParams> tgaInfo(QIODevice& device) {
  const int attributes = attributeType(device);
  device.seek(0);
  auto header = parseHeader(device.read(kHeaderSize), attributes);
  if (!header) return header.error();
  return header->params;
}

Result<Image> tgaRead(QIODevice& device, int page, const ReadOptions& options) {
  if (page != 0) return corrupt(QStringLiteral("no page %1").arg(page));
  const int attributes = attributeType(device);
  device.seek(0);
  const QByteArray data = device.readAll();
  auto header = parseHeader(data, attributes);
  if (!header) return header.error();
  TgaDecoder decoder(data, header.value(), options);
  return decoder.decode();
}

// --- Writer ---

// Packets never cross a row: raw packets of differing pixels and run packets of equal ones, at
// most 128 pixels each.
void encodeTgaRow(QByteArray& out, const char* row, int width, int pixelBytes) {
  const auto same = [&](int a, int b) {
    return std::equal(row + qsizetype(a) * pixelBytes, row + qsizetype(a + 1) * pixelBytes,
                      row + qsizetype(b) * pixelBytes);
  };
  int x = 0;
  while (x < width) {
    int run = 1;
    while (x + run < width && run < 128 && same(x, x + run))
      ++run;
    if (run >= 2) {
      out.append(char(0x80 | (run - 1)));
      out.append(row + qsizetype(x) * pixelBytes, pixelBytes);
      x += run;
      continue;
    }
    int raw = 1;
    while (x + raw < width && raw < 128 && !(x + raw + 1 < width && same(x + raw, x + raw + 1)))
      ++raw;
    out.append(char(raw - 1));
    out.append(row + qsizetype(x) * pixelBytes, qsizetype(raw) * pixelBytes);
    x += raw;
  }
}

Result<bool> tgaWrite(QIODevice& device, const QImage& picture, const TIOParamsVals& params,
                      const ReaderParams*) {
  const int width = picture.width();
  const int height = picture.height();
  if (width > 0xFFFF || height > 0xFFFF)
    return makeError(ErrorKind::Unsupported,
                     QStringLiteral("TGA: %1 x %2 pixels exceed 65535").arg(width).arg(height));
  const bool grey = picture.format() == QImage::Format_Grayscale8;
  const IndexedView indexed = grey ? IndexedView{} : indexedView(picture);
  const bool mapped = !indexed.image.isNull();
  if (mapped && indexed.table.size() > 256)
    return makeError(ErrorKind::Unsupported,
                     QStringLiteral("TGA: %1 palette entries").arg(indexed.table.size()));
  const bool alpha = !grey && !mapped && picture.hasAlphaChannel();
  const int pixelBytes = grey || mapped ? 1 : alpha ? 4 : 3;
  const int type = (mapped ? 1 : grey ? 3 : 2) + (params.TGA_Compressed ? 8 : 0);

  ByteSink head;
  head.u8(0), head.u8(mapped ? 1 : 0), head.u8(type);
  head.u16(0), head.u16(mapped ? quint32(indexed.table.size()) : 0), head.u8(mapped ? 24 : 0);
  head.u16(0), head.u16(0), head.u16(quint32(width)), head.u16(quint32(height));
  head.u8(pixelBytes * 8);
  head.u8(0x20 | (alpha ? 8 : 0));  // rows top to bottom
  if (mapped) {
    for (const QRgb c : indexed.table)
      head.u8(qBlue(c)), head.u8(qGreen(c)), head.u8(qRed(c));
  }
  if (auto ok = writeAll(device, head.bytes, "TGA"); !ok) return ok;

  const QImage source = grey || mapped ? (mapped ? indexed.image : picture)
                                       : picture.convertToFormat(alpha ? QImage::Format_ARGB32
                                                                       : QImage::Format_RGB32);
  QByteArray row(qsizetype(width) * pixelBytes, '\0');
  QByteArray out;
  for (int y = 0; y < height; ++y) {
    if (pixelBytes == 1) {
      std::copy_n(source.constScanLine(y), width, row.data());
    } else {
      const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
      char* p = row.data();
      for (int x = 0; x < width; ++x) {
        *p++ = char(qBlue(line[x])), *p++ = char(qGreen(line[x])), *p++ = char(qRed(line[x]));
        if (alpha) *p++ = char(qAlpha(line[x]));
      }
    }
    out.clear();
    if (params.TGA_Compressed)
      encodeTgaRow(out, row.constData(), width, pixelBytes);
    else
      out = row;
    if (auto ok = writeAll(device, out, "TGA"); !ok) return ok;
  }

  ByteSink footer;
  footer.u32(0), footer.u32(0);
  footer.bytes.append(kFooterSignature, sizeof kFooterSignature);
  return writeAll(device, footer.bytes, "TGA");
}

}  // namespace

const FormatEntry& tgaFormat() {
  static const FormatEntry entry{
      .format = FileFormat::Tga,
      .extensions = {QStringLiteral("tga"), QStringLiteral("tpic"), QStringLiteral("vda"),
                     QStringLiteral("icb"), QStringLiteral("vst")},
      .probe = nullptr,
      .info = tgaInfo,
      .read = tgaRead,
      .write = tgaWrite,
      .hasAlpha = true,
      .multiPage = false,
      .hasMetadata = false,
  };
  return entry;
}

}  // namespace lumora::imaging
