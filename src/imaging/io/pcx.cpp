// PCX and DCX readers written from scratch.
//
// PCX: 1-bit monochrome (black and white, whatever the header palette holds), 1-bit planar with
// 2 to 4 planes and 2-bit or 4-bit packed pixels (the 16-colour header palette, or the standard
// 16 colours when version 3 says there is none or the palette is all zero), 8-bit with the
// 256-colour palette at the end of the file (a grey ramp when there is none), 24-bit as three
// planes and 32-bit as four (the fourth is alpha). RLE and raw data. The RLE stream is decoded as
// one run over the whole image, since runs may cross scanlines; a run going past the last scanline
// is cut there.
//
// DCX is a table of up to 1023 offsets to PCX pages; each page ends at the next page or at the end
// of the file.
//
// Output: Grayscale8 when every palette entry is grey (monochrome, grey ramps), RGB32 otherwise,
// ARGB32 for the four-plane images unless their alpha plane is zero everywhere. bitsPerSample and
// samplesPerPixel are the header's bits per pixel per plane and number of planes.
//
// The writer stores RLE version 5 files: 24-bit as three planes (alpha dropped), 8-bit with the
// 256-colour palette, 4-bit as four 1-bit planes and black and white as one.
#include "imaging/io/byte_sink.h"
#include "imaging/io/formats.h"
#include "imaging/io/reader_helpers.h"
#include "imaging/pixel_limit.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace lumora::imaging {
namespace {

constexpr qsizetype kHeaderSize = 128;
constexpr qsizetype kVgaPaletteSize = 769;  // 0x0C then 256 RGB triples
constexpr quint32 kDcxMagic = 987654321;
constexpr int kDcxMaxPages = 1023;

bool knownVersion(int v) {
  return v == 0 || v == 2 || v == 3 || v == 4 || v == 5;
}

bool knownDepth(int bpp) {
  return bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8;
}

bool probePcx(QByteArrayView head, const QString&) {
  return head.size() >= 4 && quint8(head[0]) == 0x0A && knownVersion(quint8(head[1])) &&
         quint8(head[2]) <= 1 && knownDepth(quint8(head[3]));
}

bool probeDcx(QByteArrayView head, const QString&) {
  return head.size() >= 8 && u32(head, 0) == kDcxMagic;
}

// Messages name the container the reader was asked for, so DCX pages report as DCX.
QString label(FileFormat format) {
  return format == FileFormat::Dcx ? QStringLiteral("DCX") : QStringLiteral("PCX");
}

Error corrupt(FileFormat format, const QString& what) {
  return makeError(ErrorKind::Corrupt, QStringLiteral("%1: %2").arg(label(format), what));
}

Error unsupported(FileFormat format, const QString& what) {
  return makeError(ErrorKind::Unsupported, QStringLiteral("%1: %2").arg(label(format), what));
}

// The colours of the 16-colour adapters, used by files that say they carry no palette.
constexpr std::array<QRgb, 16> kDefaultPalette = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF};

struct Header {
  ReaderParams params;
  int version = 0;
  bool rle = true;
  int bpp = 0;     // bits per pixel in one plane
  int planes = 0;  // colour planes
  int bytesPerLine = 0;
  std::array<QRgb, 16> headerPalette{};
};

Result<Header> parseHeader(QByteArrayView d, FileFormat format) {
  if (d.size() < kHeaderSize) return corrupt(format, QStringLiteral("the header is truncated"));
  if (quint8(d[0]) != 0x0A) return corrupt(format, QStringLiteral("not a PCX header"));
  Header h;
  h.version = quint8(d[1]);
  const int encoding = quint8(d[2]);
  h.bpp = quint8(d[3]);
  h.planes = quint8(d[65]);
  h.bytesPerLine = u16(d, 66);
  if (!knownVersion(h.version)) return corrupt(format, QStringLiteral("version %1").arg(h.version));
  if (encoding > 1) return corrupt(format, QStringLiteral("encoding %1").arg(encoding));
  h.rle = encoding == 1;
  if (!knownDepth(h.bpp)) return corrupt(format, QStringLiteral("%1 bits per pixel").arg(h.bpp));
  if (h.planes == 0) return corrupt(format, QStringLiteral("no colour planes"));
  const bool supported = (h.bpp == 1 && h.planes <= 4) ||
                         (h.bpp == 8 && h.planes <= 4 && h.planes != 2) ||
                         ((h.bpp == 2 || h.bpp == 4) && h.planes == 1);
  if (!supported)
    return unsupported(format,
                       QStringLiteral("%1 bits per pixel in %2 planes").arg(h.bpp).arg(h.planes));

  const int xMin = u16(d, 4), yMin = u16(d, 6), xMax = u16(d, 8), yMax = u16(d, 10);
  if (xMax < xMin || yMax < yMin)
    return corrupt(format, QStringLiteral("the window %1,%2 to %3,%4 is empty")
                               .arg(xMin)
                               .arg(yMin)
                               .arg(xMax)
                               .arg(yMax));
  const int width = xMax - xMin + 1, height = yMax - yMin + 1;
  if (h.bytesPerLine < (width * h.bpp + 7) / 8)
    return corrupt(format, QStringLiteral("%1 bytes per line hold fewer than %2 pixels")
                               .arg(h.bytesPerLine)
                               .arg(width));

  bool anyColour = false;
  for (int i = 0; i < 16; ++i) {
    const qsizetype at = 16 + 3 * i;
    h.headerPalette[size_t(i)] = qRgb(quint8(d[at]), quint8(d[at + 1]), quint8(d[at + 2]));
    anyColour = anyColour || (h.headerPalette[size_t(i)] & 0xFFFFFF) != 0;
  }
  // Version 3 states that the palette is missing; some writers leave it zeroed instead.
  if (h.version == 3 || !anyColour) h.headerPalette = kDefaultPalette;

  ReaderParams& p = h.params;
  p.format = format;
  p.width = width;
  p.height = height;
  p.bitsPerSample = h.bpp;
  p.samplesPerPixel = h.planes;
  p.dpiX = u16(d, 12);
  p.dpiY = u16(d, 14);
  p.pageCount = 1;
  return h;
}

// The encoded pixel bytes, decoded as one stream. A run left over at the end of a scanline
// continues on the next one.
class ByteStream {
 public:
  ByteStream(QByteArrayView data, qsizetype start, bool rle)
      : d_(reinterpret_cast<const quint8*>(data.data())),
        pos_(start),
        end_(data.size()),
        rle_(rle) {}

  // Fills out with n bytes; false when the data ends first.
  bool fill(quint8* out, qsizetype n) {
    if (!rle_) {
      if (end_ - pos_ < n) return false;
      std::memcpy(out, d_ + pos_, size_t(n));
      pos_ += n;
      return true;
    }
    qsizetype done = 0;
    while (done < n) {
      if (runLeft_ > 0) {
        const qsizetype k = std::min<qsizetype>(runLeft_, n - done);
        std::memset(out + done, runValue_, size_t(k));
        done += k;
        runLeft_ -= int(k);
        continue;
      }
      if (pos_ >= end_) return false;
      const quint8 c = d_[pos_++];
      if ((c & 0xC0) != 0xC0) {
        out[done++] = c;
        continue;
      }
      if (pos_ >= end_) return false;
      runLeft_ = c & 0x3F;
      runValue_ = d_[pos_++];
    }
    return true;
  }

  // Where the encoded data stopped being read.
  qsizetype position() const { return pos_; }

 private:
  const quint8* d_;
  qsizetype pos_;
  qsizetype end_;
  bool rle_;
  int runLeft_ = 0;
  quint8 runValue_ = 0;
};

class PcxDecoder {
 public:
  PcxDecoder(QByteArrayView data, const Header& header, const ReadOptions& options)
      : d_(data), h_(header), options_(options) {}

  Result<Image> decode() {
    const FileFormat format = h_.params.format;
    const int width = h_.params.width, height = h_.params.height;
    if (const auto limit = checkPixelLimit(width, height, options_.pixelLimit)) return *limit;
    const bool paletted = h_.planes == 1 || h_.bpp == 1;
    const bool alpha = h_.planes == 4 && h_.bpp == 8;
    const qsizetype lineBytes = qsizetype(h_.bytesPerLine) * h_.planes;
    if (!h_.rle && (d_.size() - kHeaderSize) / lineBytes < height)
      return corrupt(format, QStringLiteral("the pixel data is truncated"));

    // Palette indices go to an 8-bit image first: the 256-colour palette can only be told apart
    // from a truncated one once the pixel data's end is known.
    image_ = QImage(width, height,
                    paletted ? QImage::Format_Grayscale8
                             : (alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32));
    if (image_.isNull())
      return makeError(ErrorKind::TooLarge, QStringLiteral("%1: out of memory").arg(label(format)));
    std::vector<quint8> line(static_cast<size_t>(lineBytes));
    ByteStream stream(d_, kHeaderSize, h_.rle);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
      if (options_.aborted())
        return makeError(ErrorKind::Aborted, QStringLiteral("%1: aborted").arg(label(format)));
      if ((y & 63) == 0) options_.report(int(y * 100LL / height));
      if (!stream.fill(line.data(), lineBytes))
        return corrupt(format, QStringLiteral("the pixel data is truncated"));
      if (paletted)
        unpackIndices(line.data(), image_.scanLine(y));
      else
        anyAlpha =
            unpackPlanes(line.data(), reinterpret_cast<QRgb*>(image_.scanLine(y))) || anyAlpha;
    }

    if (paletted) {
      auto palette = choosePalette(stream.position());
      if (!palette) return palette.error();
      applyPalette(palette.value());
    } else if (alpha && !anyAlpha) {
      makeOpaque(image_);
    }
    options_.report(100);
    return Image{image_, h_.params};
  }

 private:
  void unpackIndices(const quint8* line, quint8* out) const {
    const int width = h_.params.width, bpl = h_.bytesPerLine;
    if (h_.bpp == 8) {
      std::memcpy(out, line, size_t(width));
    } else if (h_.bpp == 1) {
      for (int x = 0; x < width; ++x) {
        const int shift = 7 - (x & 7);
        int index = 0;
        for (int p = 0; p < h_.planes; ++p)
          index |= ((line[p * bpl + (x >> 3)] >> shift) & 1) << p;
        out[x] = quint8(index);
      }
    } else {
      const int perByte = 8 / h_.bpp, mask = (1 << h_.bpp) - 1;
      for (int x = 0; x < width; ++x)
        out[x] = quint8((line[x / perByte] >> (8 - h_.bpp * (x % perByte + 1))) & mask);
    }
  }

  // Returns whether any pixel has a non-zero alpha.
  bool unpackPlanes(const quint8* line, QRgb* out) const {
    const int width = h_.params.width, bpl = h_.bytesPerLine;
    const quint8 *r = line, *g = line + bpl, *b = line + 2 * bpl;
    if (h_.planes == 3) {
      for (int x = 0; x < width; ++x)
        out[x] = qRgb(r[x], g[x], b[x]);
      return false;
    }
    const quint8* a = line + 3 * bpl;
    quint8 any = 0;
    for (int x = 0; x < width; ++x) {
      out[x] = qRgba(r[x], g[x], b[x], a[x]);
      any |= a[x];
    }
    return any != 0;
  }

  Result<std::vector<QRgb>> choosePalette(qsizetype dataEnd) const {
    std::vector<QRgb> palette;
    if (h_.bpp == 1 && h_.planes == 1) {
      palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    } else if (h_.bpp == 8) {
      const qsizetype at = d_.size() - kVgaPaletteSize;
      if (at >= dataEnd && quint8(d_[at]) == 0x0C) {
        for (int i = 0; i < 256; ++i) {
          const qsizetype e = at + 1 + 3 * i;
          palette.push_back(qRgb(quint8(d_[e]), quint8(d_[e + 1]), quint8(d_[e + 2])));
        }
      } else if (dataEnd < d_.size() && quint8(d_[dataEnd]) == 0x0C) {
        return corrupt(h_.params.format, QStringLiteral("the palette is truncated"));
      } else {
        for (int i = 0; i < 256; ++i)
          palette.push_back(qRgb(i, i, i));
      }
    } else {
      const int count = 1 << (h_.bpp * h_.planes);
      palette.assign(h_.headerPalette.begin(), h_.headerPalette.begin() + count);
    }
    return palette;
  }

  // Turns the indices into grey levels or colours.
  void applyPalette(const std::vector<QRgb>& palette) {
    const int width = h_.params.width, height = h_.params.height;
    const bool grey = std::all_of(palette.begin(), palette.end(), [](QRgb c) {
      return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
    });
    if (grey) {
      std::array<quint8, 256> level{};
      for (size_t i = 0; i < palette.size(); ++i)
        level[i] = quint8(qRed(palette[i]));
      for (int y = 0; y < height; ++y) {
        quint8* row = image_.scanLine(y);
        for (int x = 0; x < width; ++x)
          row[x] = level[row[x]];
      }
      return;
    }
    // Indices never exceed the palette: it has an entry for every value of bpp x planes bits.
    QImage colour(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
      const quint8* in = image_.constScanLine(y);
      auto* out = reinterpret_cast<QRgb*>(colour.scanLine(y));
      for (int x = 0; x < width; ++x)
        out[x] = palette[in[x]];
    }
    image_ = colour;
  }

  QByteArrayView d_;
  const Header& h_;
  const ReadOptions& options_;
  QImage image_;
};

Result<Image> decodePcx(QByteArrayView data, FileFormat format, const ReadOptions& options) {
  auto header = parseHeader(data, format);
  if (!header) return header.error();
  PcxDecoder decoder(data, header.value(), options);
  return decoder.decode();
}

Result<ReaderParams> pcxInfo(QIODevice& device) {
  device.seek(0);
  auto header = parseHeader(device.read(kHeaderSize), FileFormat::Pcx);
  if (!header) return header.error();
  return header->params;
}

Result<Image> pcxRead(QIODevice& device, int page, const ReadOptions& options) {
  if (page != 0) return corrupt(FileFormat::Pcx, QStringLiteral("no page %1").arg(page));
  device.seek(0);
  return decodePcx(device.readAll(), FileFormat::Pcx, options);
}

// Page offsets of a DCX file, each checked to leave room for a PCX header.
Result<std::vector<qint64>> dcxPages(QIODevice& device) {
  const FileFormat format = FileFormat::Dcx;
  const qint64 size = device.size();
  device.seek(0);
  const QByteArray table = device.read(4 + 4 * (kDcxMaxPages + 1));
  if (table.size() < 8 || u32(table, 0) != kDcxMagic)
    return corrupt(format, QStringLiteral("not a DCX file"));
  std::vector<qint64> pages;
  qint64 firstPage = size;
  for (int i = 0; i < kDcxMaxPages; ++i) {
    const qsizetype at = 4 + 4 * qsizetype(i);
    // The table cannot run into the pages it points at.
    if (at >= firstPage) break;
    if (at + 4 > table.size())
      return corrupt(format, QStringLiteral("the page table is truncated"));
    const quint32 offset = u32(table, at);
    if (offset == 0) break;
    if (offset < quint32(at + 4) || qint64(offset) + kHeaderSize > size)
      return corrupt(format, QStringLiteral("page %1 lies outside the file").arg(i + 1));
    pages.push_back(offset);
    firstPage = std::min<qint64>(firstPage, offset);
  }
  if (pages.empty()) return corrupt(format, QStringLiteral("the file has no pages"));
  return pages;
}

Result<ReaderParams> dcxInfo(QIODevice& device) {
  auto pages = dcxPages(device);
  if (!pages) return pages.error();
  device.seek(pages->front());
  auto header = parseHeader(device.read(kHeaderSize), FileFormat::Dcx);
  if (!header) return header.error();
  header->params.pageCount = int(pages->size());
  return header->params;
}

Result<Image> dcxRead(QIODevice& device, int page, const ReadOptions& options) {
  auto pages = dcxPages(device);
  if (!pages) return pages.error();
  if (page < 0 || size_t(page) >= pages->size())
    return corrupt(FileFormat::Dcx, QStringLiteral("no page %1").arg(page));
  // A page ends where the next one in the file begins, whatever order the table lists them in.
  const qint64 start = pages.value()[size_t(page)];
  qint64 end = device.size();
  for (qint64 other : pages.value())
    if (other > start) end = std::min(end, other);
  device.seek(start);
  auto image = decodePcx(device.read(end - start), FileFormat::Dcx, options);
  if (!image) return image.error();
  image->params.pageCount = int(pages->size());
  return image;
}

// --- Writer ---

// One plane line, run-length coded: runs of up to 63, and a single byte of 0xC0 or more coded as
// a run of one so it is not taken for a count.
void encodePcxLine(QByteArray& out, const uchar* line, qsizetype length) {
  qsizetype x = 0;
  while (x < length) {
    int run = 1;
    while (x + run < length && run < 63 && line[x + run] == line[x])
      ++run;
    if (run > 1 || line[x] >= 0xC0) out.append(char(0xC0 | run));
    out.append(char(line[x]));
    x += run;
  }
}

bool isBlackAndWhite(const QVector<QRgb>& table) {
  return std::all_of(table.begin(), table.end(),
                     [](QRgb c) { return (c & 0xFFFFFF) == 0 || (c & 0xFFFFFF) == 0xFFFFFF; });
}

Result<bool> pcxWrite(QIODevice& device, const QImage& picture, const TIOParamsVals& params,
                      const ReaderParams*) {
  const int width = picture.width();
  const int height = picture.height();
  if (width > 0xFFFF || height > 0xFFFF)
    return makeError(ErrorKind::Unsupported,
                     QStringLiteral("PCX: %1 x %2 pixels exceed 65535").arg(width).arg(height));
  const IndexedView indexed = indexedView(picture);
  const bool paletted = !indexed.image.isNull();
  if (paletted && indexed.table.size() > 256)
    return makeError(ErrorKind::Unsupported,
                     QStringLiteral("PCX: %1 palette entries").arg(indexed.table.size()));
  int bits = paletted ? indexBits(indexed.table.size(), params.BitsPerSample) : 24;
  // Monochrome files are read as black and white whatever their palette, so other two-colour
  // tables go to the 16-colour planar layout.
  if (bits == 1 && !isBlackAndWhite(indexed.table)) bits = 4;
  const int planes = bits == 24 ? 3 : bits == 4 ? 4 : 1;
  const int bitsPerPlane = bits == 8 || bits == 24 ? 8 : 1;
  const qsizetype bytesPerLine = ((qsizetype(width) * bitsPerPlane + 7) / 8 + 1) / 2 * 2;
  const bool grey = picture.format() == QImage::Format_Grayscale8;

  ByteSink head;
  head.u8(0x0A), head.u8(5), head.u8(1), head.u8(bitsPerPlane);
  head.u16(0), head.u16(0), head.u16(quint32(width - 1)), head.u16(quint32(height - 1));
  head.u16(quint32(std::min(writerDpi(params.DpiX, picture.dotsPerMeterX()), 0xFFFF)));
  head.u16(quint32(std::min(writerDpi(params.DpiY, picture.dotsPerMeterY()), 0xFFFF)));
  for (int i = 0; i < 16; ++i) {
    QRgb c = qRgb(0, 0, 0);
    if (bits == 1)
      c = i == 1 ? qRgb(255, 255, 255) : c;
    else if (bits == 4 && i < indexed.table.size())
      c = indexed.table[i];
    head.u8(qRed(c)), head.u8(qGreen(c)), head.u8(qBlue(c));
  }
  head.u8(0), head.u8(planes), head.u16(quint32(bytesPerLine)), head.u16(grey ? 2 : 1);
  head.zeros(kHeaderSize - head.bytes.size());
  if (auto ok = writeAll(device, head.bytes, "PCX"); !ok) return ok;

  const QImage rgb = paletted ? QImage() : picture.convertToFormat(QImage::Format_RGB32);
  // Black and white tables may list white first: store the pixel's brightness, not its index.
  std::array<uchar, 256> monoBit{};
  if (bits == 1)
    for (qsizetype i = 0; i < indexed.table.size(); ++i)
      monoBit[i] = (indexed.table[i] & 0xFFFFFF) ? 1 : 0;
  std::vector<uchar> line(bytesPerLine);
  QByteArray out;
  for (int y = 0; y < height; ++y) {
    out.clear();
    for (int plane = 0; plane < planes; ++plane) {
      std::fill(line.begin(), line.end(), 0);
      if (bits == 24) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < width; ++x)
          line[x] = uchar(plane == 0 ? qRed(row[x]) : plane == 1 ? qGreen(row[x]) : qBlue(row[x]));
      } else if (bits == 8) {
        std::copy_n(indexed.image.constScanLine(y), width, line.begin());
      } else {
        const uchar* row = indexed.image.constScanLine(y);
        for (int x = 0; x < width; ++x) {
          const int bit = bits == 1 ? monoBit[row[x]] : (row[x] >> plane) & 1;
          if (bit) line[x / 8] |= uchar(0x80 >> (x % 8));
        }
      }
      encodePcxLine(out, line.data(), bytesPerLine);
    }
    if (auto ok = writeAll(device, out, "PCX"); !ok) return ok;
  }
  if (bits != 8) return true;
  ByteSink palette;
  palette.u8(0x0C);
  for (int i = 0; i < 256; ++i) {
    const QRgb c = i < indexed.table.size() ? indexed.table[i] : qRgb(0, 0, 0);
    palette.u8(qRed(c)), palette.u8(qGreen(c)), palette.u8(qBlue(c));
  }
  return writeAll(device, palette.bytes, "PCX");
}

}  // namespace

const FormatEntry& pcxFormat() {
  static const FormatEntry entry{
      .format = FileFormat::Pcx,
      .extensions = {QStringLiteral("pcx")},
      .probe = probePcx,
      .info = pcxInfo,
      .read = pcxRead,
      .write = pcxWrite,
      .hasAlpha = true,
      .multiPage = false,
      .hasMetadata = false,
  };
  return entry;
}

const FormatEntry& dcxFormat() {
  static const FormatEntry entry{
      .format = FileFormat::Dcx,
      .extensions = {QStringLiteral("dcx")},
      .probe = probeDcx,
      .info = dcxInfo,
      .read = dcxRead,
      .hasAlpha = true,
      .multiPage = true,
      .hasMetadata = false,
  };
  return entry;
}

}  // namespace lumora::imaging
