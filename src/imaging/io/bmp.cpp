// BMP reader written from scratch: the Windows headers (40, 52, 56, 108, 124 bytes) and the
// OS/2 core header (12 bytes); 1/4/8-bit palettes, 16-bit 5-5-5 and bit fields, 24-bit, 32-bit
// with or without an alpha mask, RLE8 and RLE4, bottom-up and top-down rows.
// The writer stores 1/4/8-bit palettes (RLE8/RLE4 on request) and 24-bit, bottom-up.
//
// The whole file is held in memory and every read is checked against its real length, since the
// offsets and sizes in the headers are untrusted.
//
// bitsPerSample reports the widest channel: palettes give their index depth as one sample,
// 16-bit 5-5-5 gives 5 x 3, 5-6-5 gives 6 x 3, 24-bit 8 x 3 and 32-bit 8 x 3 or 8 x 4 with alpha.
#include "imaging/io/bmp_dib.h"
#include "imaging/io/byte_sink.h"
#include "imaging/io/formats.h"
#include "imaging/io/reader_helpers.h"
#include "imaging/pixel_limit.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>

namespace lumora::imaging {
namespace {

// Size of the BMP file header: the "BM" signature, the file size, two reserved words and the pixel
// offset that parseHeader reads at byte 10.
constexpr qsizetype kFileHeader = 14;
// File header, the largest info header (124 bytes) and four 4-byte masks that a 40-byte header
// keeps after itself, so bmpInfo can parse any header without reading pixels.
constexpr qsizetype kMaxInfoBytes = kFileHeader + 124 + 16;

// Values of the info header's compression field; the CMYK values 11 to 13 are matched as bare
// numbers in parseInfoHeader.
enum Compression : quint32 {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,
  kJpeg = 4,
  kPng = 5,
  kAlphaBitFields = 6,
};

// The info header starts with its own size, which is the only thing that tells the variants apart;
// 64 is the OS/2 2.x header, accepted here and narrowed later.
bool knownHeaderSize(quint32 size) {
  return size == 12 || size == 40 || size == 52 || size == 56 || size == 64 || size == 108 ||
         size == 124;
}

// Needs 18 bytes because the info header size sits at offset 14, right after the file header; the
// suffix is ignored, so a misnamed file still matches by content.
bool probeBmp(QByteArrayView head, const QString&) {
  return head.size() >= 18 && head[0] == 'B' && head[1] == 'M' && knownHeaderSize(u32(head, 14));
}

Error corrupt(const QString& what) {
  return makeError(ErrorKind::Corrupt, QStringLiteral("BMP: %1").arg(what));
}

Error unsupported(const QString& what) {
  return makeError(ErrorKind::Unsupported, QStringLiteral("BMP: %1").arg(what));
}

// One colour channel given by a bit mask: where it sits and how to widen it to 8 bits.
struct Channel {
  quint32 mask = 0;
  int shift = 0;
  int bits = 0;

  // A zero mask gives a channel with no bits, which value() treats as absent. Example: 0x7C00
  // gives shift 10 and field 0x1F; 0x1F & 0x20 is 0, so it is contiguous with 5 bits. A mask of
  // 0x0500 gives field 0b101, and 0b101 & 0b110 is nonzero, so it is refused. A full 0xFFFFFFFF
  // field wraps to 0 when incremented and passes with 32 bits.
  static std::optional<Channel> of(quint32 mask) {
    Channel c;
    c.mask = mask;
    if (mask == 0) return c;
    c.shift = std::countr_zero(mask);
    const quint32 field = mask >> c.shift;
    // Holes in a mask have no sensible meaning.
    if ((field & (field + 1)) != 0) return std::nullopt;
    c.bits = std::popcount(field);
    return c;
  }

  // Scales the field to 0..255 with rounding. For 5 bits, 31 gives (7905 + 15) / 31 = 255 and 16
  // gives (4080 + 15) / 31 = 132. The 64-bit max keeps a 32-bit field from overflowing the shift.
  int value(quint32 pixel, int absent) const {
    if (!mask) return absent;
    const quint64 max = (quint64(1) << bits) - 1;
    const quint64 v = (pixel & mask) >> shift;
    return int((v * 255 + max / 2) / max);
  }
};

// Everything parseInfoHeader learns, shared by the file and bare-DIB paths; the decoder only reads
// it.
struct Header {
  ReaderParams params;
  // Where the first pixel byte sits in the data: taken from the file header for BMP files, set to
  // tableEnd for bare DIBs.
  quint32 pixelOffset = 0;
  quint32 compression = kRgb;
  int bitCount = 0;
  bool topDown = false;
  // Set for the 12-byte core header, whose palette entries are 3 bytes instead of 4.
  bool core = false;
  Channel red, green, blue, alpha;
  qsizetype paletteOffset = 0;
  // Entries actually stored in the file; set only at 8 bits or fewer.
  int paletteCount = 0;
  quint64 tableEnd = 0;  // where the colour table ends, as an offset into the data
};

// Parses the info header starting at `base`: right after the file header in a BMP file, at 0 in
// a bare DIB. The pixel offset is left to the caller.
Result<Header> parseInfoHeader(QByteArrayView d, qsizetype base) {
  // Four bytes are needed to read the header size before the full header length can be checked.
  if (d.size() < base + 4) return corrupt(QStringLiteral("the header is truncated"));
  Header h;
  const quint32 headerSize = u32(d, base);
  if (!knownHeaderSize(headerSize))
    return corrupt(QStringLiteral("unknown header size %1").arg(headerSize));
  if (d.size() < base + qsizetype(headerSize))
    return corrupt(QStringLiteral("the header is truncated"));

  qint64 width = 0, height = 0;
  int planes = 0;
  quint32 colorsUsed = 0;
  // The core header has unsigned 16-bit sizes and no compression, resolution or colour count, so
  // those keep their defaults: uncompressed, 0 dpi and a full palette.
  if (headerSize == 12) {
    h.core = true;
    width = u16(d, base + 4);
    height = u16(d, base + 6);
    planes = u16(d, base + 8);
    h.bitCount = u16(d, base + 10);
  } else {
    width = qint32(u32(d, base + 4));
    const qint32 rawHeight = qint32(u32(d, base + 8));
    // INT_MIN is refused because its magnitude, 2^31, would not fit the int height in params; any
    // other negative height means the rows are stored top-down.
    if (rawHeight == INT_MIN) return corrupt(QStringLiteral("impossible height"));
    h.topDown = rawHeight < 0;
    height = h.topDown ? -qint64(rawHeight) : rawHeight;
    planes = u16(d, base + 12);
    h.bitCount = u16(d, base + 14);
    h.compression = u32(d, base + 16);
    const auto ppmX = qint32(u32(d, base + 24));
    const auto ppmY = qint32(u32(d, base + 28));
    // Pixels per metre to dots per inch: 2835 * 0.0254 = 72.009 rounds to 72. Zero or negative
    // values leave the dpi at 0.
    if (ppmX > 0) h.params.dpiX = int(std::lround(ppmX * 0.0254));
    if (ppmY > 0) h.params.dpiY = int(std::lround(ppmY * 0.0254));
    colorsUsed = u32(d, base + 32);
  }
  if (width <= 0 || height <= 0)
    return corrupt(QStringLiteral("the image has no pixels (%1 x %2)").arg(width).arg(height));
  if (planes != 1) return corrupt(QStringLiteral("%1 planes").arg(planes));
  const int bpp = h.bitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    return corrupt(QStringLiteral("%1 bits per pixel").arg(bpp));
  // Core headers are accepted only at palette depths and 24 bits.
  if (h.core && (bpp == 16 || bpp == 32))
    return corrupt(QStringLiteral("%1 bits per pixel in a core header").arg(bpp));

  // OS/2 2.x reuses compression values 3 and 4 for Huffman and RLE24.
  if (headerSize == 64 && (h.compression == 3 || h.compression == 4))
    return unsupported(QStringLiteral("OS/2 compression %1").arg(h.compression));
  // Checks each compression against its bit depth. Embedded JPEG or PNG data and CMYK are reported
  // as unsupported rather than corrupt, so callers can tell a readable-elsewhere file from a
  // damaged one.
  switch (h.compression) {
    case kRgb:
      break;
    case kRle8:
      if (bpp != 8) return corrupt(QStringLiteral("RLE8 with %1 bits per pixel").arg(bpp));
      break;
    case kRle4:
      if (bpp != 4) return corrupt(QStringLiteral("RLE4 with %1 bits per pixel").arg(bpp));
      break;
    case kBitFields:
    case kAlphaBitFields:
      if (bpp != 16 && bpp != 32)
        return corrupt(QStringLiteral("bit fields with %1 bits per pixel").arg(bpp));
      break;
    case kJpeg:
      return unsupported(QStringLiteral("embedded JPEG data"));
    case kPng:
      return unsupported(QStringLiteral("embedded PNG data"));
    case 11:
    case 12:
    case 13:
      return unsupported(QStringLiteral("CMYK data"));
    default:
      return corrupt(QStringLiteral("unknown compression %1").arg(h.compression));
  }

  // A 40-byte header keeps its masks right after itself; later headers hold them inside.
  qsizetype afterHeader = base + headerSize;
  const bool fields = h.compression == kBitFields || h.compression == kAlphaBitFields;
  quint32 masks[4] = {};
  if (fields) {
    // Alpha bit fields always carry four masks; plain bit fields carry a fourth (alpha) mask only
    // in headers of 56 bytes or more.
    const int count = (h.compression == kAlphaBitFields || headerSize >= 56) ? 4 : 3;
    // Moving past the masks keeps the palette and colour table offsets after them.
    if (headerSize == 40) afterHeader += count * 4;
    // Masks are read at base + 40 in every variant; for larger headers that lies inside the header
    // already checked, so this check matters for the 40-byte one.
    if (d.size() < base + 40 + count * 4)
      return corrupt(QStringLiteral("the colour masks are truncated"));
    for (int i = 0; i < count; ++i)
      masks[i] = u32(d, base + 40 + i * 4);
  } else if (bpp == 16) {
    // Without bit fields, 16-bit pixels are 5-5-5 and 24/32-bit pixels have fixed 8-bit channels;
    // the alpha mask stays 0, so the fourth byte of a 32-bit pixel is ignored.
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else if (bpp >= 24) {
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  }
  // A 16-bit pixel has no bits above 15, so mask bits there are dropped before the masks are
  // measured.
  if (bpp == 16)
    for (quint32& m : masks)
      m &= 0xFFFF;
  const auto r = Channel::of(masks[0]), g = Channel::of(masks[1]), b = Channel::of(masks[2]),
             a = Channel::of(masks[3]);
  if (!r || !g || !b || !a) return corrupt(QStringLiteral("a colour mask is not contiguous"));
  h.red = *r, h.green = *g, h.blue = *b, h.alpha = *a;

  if (bpp <= 8) {
    const int full = 1 << bpp;
    // A colours-used count of 0, or above what the depth allows, means the full palette: at 8
    // bits, 0 or 300 both give 256 entries, while 16 gives 16.
    h.paletteCount = (colorsUsed == 0 || colorsUsed > quint32(full)) ? full : int(colorsUsed);
    h.paletteOffset = afterHeader;
  }
  // Above 8 bits a colour table is optional, sized by the colours-used count.
  h.tableEnd = quint64(afterHeader) +
               quint64(bpp <= 8 ? quint32(h.paletteCount) : colorsUsed) * (h.core ? 3 : 4);

  ReaderParams& p = h.params;
  p.format = FileFormat::Bmp;
  p.width = int(width);
  p.height = int(height);
  p.pageCount = 1;
  // Above 8 bits the depth is the widest channel: 5-6-5 bit fields report 6 bits and 3 samples,
  // and any alpha mask makes 4 samples.
  if (bpp <= 8) {
    p.bitsPerSample = bpp;
    p.samplesPerPixel = 1;
  } else {
    p.bitsPerSample = std::max({h.red.bits, h.green.bits, h.blue.bits, h.alpha.bits});
    p.samplesPerPixel = h.alpha.mask ? 4 : 3;
  }
  return h;
}

// The pixel offset at byte 10 is stored only when the info header parses; decode checks it against
// the data before any pixel is read.
Result<Header> parseHeader(QByteArrayView d) {
  if (d.size() < kFileHeader + 4 || d[0] != 'B' || d[1] != 'M')
    return corrupt(QStringLiteral("the file header is truncated"));
  auto h = parseInfoHeader(d, kFileHeader);
  if (h) h->pixelOffset = u32(d, 10);
  return h;
}

// A bare DIB has no pixel offset: its pixels follow the colour table (tableEnd). Icons keep alpha
// in the fourth byte of plain 32-bit pixels, which BMP files treat as padding.
Result<Header> parseBareDib(QByteArrayView dib, bool fourthByteIsAlpha) {
  // Only plain 32-bit pixels gain alpha; bit-field DIBs keep the masks their header gives.
  // 0xFF000000 is contiguous, so the optional always holds a value.
  auto h = parseInfoHeader(dib, 0);
  if (!h) return h;
  if (fourthByteIsAlpha && h->bitCount == 32 && h->compression == kRgb) {
    h->alpha = *Channel::of(0xFF000000u);
    h->params.samplesPerPixel = 4;
  }
  return h;
}

// Turns a parsed header and the bytes it describes into pixels. It keeps references to the header
// and options, so both must outlive it, and each instance decodes once.
class BmpDecoder {
 public:
  BmpDecoder(QByteArrayView data, const Header& header, const ReadOptions& options)
      : d_(data), h_(header), options_(options) {}

  // Order matters: the pixel limit is checked before the image is allocated, the palette is filled
  // before any row uses it, and the offset check lets both row readers start inside the data.
  Result<Image> decode() {
    const int width = h_.params.width, height = h_.params.height;
    if (const auto limit = checkPixelLimit(width, height, options_.pixelLimit)) return *limit;
    if (auto palette = readPalette(); !palette) return palette.error();
    if (h_.pixelOffset >= quint64(d_.size()))
      return corrupt(QStringLiteral("the pixel data is missing"));

    const bool alphaMask = h_.alpha.mask != 0;
    // ARGB32 only when there is an alpha mask, so padding bytes of plain 32-bit pixels never
    // become alpha.
    image_ = QImage(width, height, alphaMask ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image_.isNull())
      return makeError(ErrorKind::TooLarge, QStringLiteral("BMP: out of memory"));

    const bool rle = h_.compression == kRle8 || h_.compression == kRle4;
    if (auto done = rle ? decodeRle() : decodePlain(); !done) return done.error();

    // When there is an alpha mask but every pixel's alpha is 0, the image is made opaque instead
    // of being left fully transparent.
    if (alphaMask && !anyAlpha_) makeOpaque(image_);
    options_.report(100);
    return Image{image_, h_.params};
  }

 private:
  Result<bool> readPalette() {
    // Indices past the palette are black rather than a read beyond it.
    palette_.fill(qRgb(0, 0, 0));
    if (h_.bitCount > 8) return true;
    // Entries are blue, green, red plus a fourth byte outside core headers; the whole stored table
    // must lie inside the data or the file counts as corrupt.
    const int entry = h_.core ? 3 : 4;
    if (h_.paletteOffset + qint64(h_.paletteCount) * entry > d_.size())
      return corrupt(QStringLiteral("the palette is truncated"));
    for (int i = 0; i < h_.paletteCount; ++i) {
      const qsizetype at = h_.paletteOffset + qsizetype(i) * entry;
      palette_[i] = qRgb(quint8(d_[at + 2]), quint8(d_[at + 1]), quint8(d_[at]));
    }
    return true;
  }

  Error aborted() const { return makeError(ErrorKind::Aborted, QStringLiteral("BMP: aborted")); }

  // Bottom-up files store the last image row first: with height 10, file row 0 lands on image row
  // 9. Top-down files keep the order.
  int targetRow(int fileRow) const { return h_.topDown ? fileRow : h_.params.height - 1 - fileRow; }

  // Reports every 64th row as a share of the height, so row 128 of 512 reports 25.
  void progress(int fileRow) const {
    if ((fileRow & 63) == 0) options_.report(int(fileRow * 100LL / h_.params.height));
  }

  // Alpha is 255 when there is no alpha mask; any nonzero alpha marks the alpha channel as in use
  // for decode's final check.
  QRgb fromFields(quint32 v) {
    const int a = h_.alpha.value(v, 255);
    if (h_.alpha.mask && a) anyAlpha_ = true;
    return qRgba(h_.red.value(v, 0), h_.green.value(v, 0), h_.blue.value(v, 0), a);
  }

  Result<bool> decodePlain() {
    const int width = h_.params.width, height = h_.params.height, bpp = h_.bitCount;
    // Width and bit count are bounded, so the row size fits 64 bits; the total may not.
    const quint64 stride = ((quint64(width) * bpp + 31) / 32) * 4;
    quint64 total = 0;
    if (__builtin_mul_overflow(stride, quint64(height), &total))
      return makeError(ErrorKind::TooLarge, QStringLiteral("BMP: the pixel data size overflows"));
    // All rows must fit between pixelOffset and the end before any is read; decode already made
    // pixelOffset smaller than the size, so the subtraction cannot wrap.
    if (total > quint64(d_.size()) - h_.pixelOffset)
      return corrupt(QStringLiteral("the pixel data is truncated"));

    for (int fy = 0; fy < height; ++fy) {
      if (options_.aborted()) return aborted();
      progress(fy);
      const auto* src =
          reinterpret_cast<const quint8*>(d_.data()) + h_.pixelOffset + stride * quint64(fy);
      auto* dst = reinterpret_cast<QRgb*>(image_.scanLine(targetRow(fy)));
      switch (bpp) {
        case 1:
        case 4:
        case 8: {
          // Indices are packed from the high bits: at 4 bits, x = 0 uses shift 4 and x = 1 shift
          // 0; at 1 bit, x = 9 reads byte 1 with shift 6.
          const int perByte = 8 / bpp;
          const int mask = (1 << bpp) - 1;
          for (int x = 0; x < width; ++x) {
            const int shift = 8 - bpp * (x % perByte + 1);
            dst[x] = palette_[(src[x / perByte] >> shift) & mask];
          }
          break;
        }
        case 16:
          for (int x = 0; x < width; ++x)
            dst[x] = fromFields(quint32(src[2 * x]) | quint32(src[2 * x + 1]) << 8);
          break;
        case 24:
          for (int x = 0; x < width; ++x)
            dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
          break;
        case 32:
          for (int x = 0; x < width; ++x)
            dst[x] = fromFields(quint32(src[4 * x]) | quint32(src[4 * x + 1]) << 8 |
                                quint32(src[4 * x + 2]) << 16 | quint32(src[4 * x + 3]) << 24);
          break;
      }
    }
    return true;
  }

  // Reads count/value pairs. A nonzero count repeats one index, alternating the two nibbles in
  // RLE4 (count 5, value 0x12 gives 1,2,1,2,1); a zero count makes the value an escape code.
  Result<bool> decodeRle() {
    const int width = h_.params.width, height = h_.params.height;
    const bool four = h_.compression == kRle4;
    // Pixels the runs skip keep the colour of index 0.
    image_.fill(palette_[0]);
    qsizetype pos = h_.pixelOffset;
    const qsizetype end = d_.size();
    const auto byte = [&](qsizetype at) { return quint8(d_[at]); };
    int x = 0, y = 0;
    const auto put = [&](int index) {
      // Pixels outside the image are dropped but still advance x, so a malformed run cannot write
      // past a row or below the last one.
      if (x < width && y < height)
        reinterpret_cast<QRgb*>(image_.scanLine(targetRow(y)))[x] = palette_[index];
      ++x;
    };
    while (y < height) {
      // byte() is called only after the bytes it needs have been checked against the end.
      if (pos + 2 > end) return corrupt(QStringLiteral("the RLE data is truncated"));
      const int count = byte(pos), value = byte(pos + 1);
      pos += 2;
      if (count > 0) {
        for (int i = 0; i < count && x < width; ++i)
          put(four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
        continue;
      }
      if (value == 0) {  // end of line
        x = 0;
        ++y;
      } else if (value == 1) {  // end of bitmap
        // Pixels not yet reached keep the index-0 colour from the fill.
        break;
      } else if (value == 2) {  // delta
        if (pos + 2 > end) return corrupt(QStringLiteral("the RLE data is truncated"));
        // A delta moves right and down; x stops at the width, while y may pass the height, which
        // ends the loop.
        x = std::min(x + byte(pos), width);
        y += byte(pos + 1);
        pos += 2;
      } else {  // absolute run, padded to a 16-bit boundary
        // An absolute run of value pixels takes ceil(value / 2) bytes in RLE4, then a pad byte
        // when that count is odd: 3 RLE8 pixels use 3 bytes plus 1 pad.
        const qsizetype bytes = four ? (value + 1) / 2 : value;
        if (pos + bytes > end) return corrupt(QStringLiteral("the RLE data is truncated"));
        for (int i = 0; i < value && x < width; ++i) {
          const int b = byte(pos + (four ? i / 2 : i));
          put(four ? ((i & 1) ? b & 0x0F : b >> 4) : b);
        }
        pos += bytes + (bytes & 1);
      }
      // Abort and progress are checked only when a code moves to another line; y is clamped
      // because a delta may carry it past the last row.
      if (value == 0 || value == 2) {
        if (options_.aborted()) return aborted();
        progress(std::min(y, height - 1));
      }
    }
    return true;
  }

  QByteArrayView d_;
  const Header& h_;
  const ReadOptions& options_;
  std::array<QRgb, 256> palette_{};
  QImage image_;
  bool anyAlpha_ = false;
};

// Reads only the header bytes, so it checks the header but not the palette or pixels; a short read
// just fails the length checks.
Result<ReaderParams> bmpInfo(QIODevice& device) {
  device.seek(0);
  const QByteArray head = device.read(kMaxInfoBytes);
  auto header = parseHeader(head);
  if (!header) return header.error();
  return header->params;
}

// A BMP holds one image, so any page but 0 fails. The whole device is read, and the decoder
// borrows both the data and the header, which outlive it.
Result<Image> bmpRead(QIODevice& device, int page, const ReadOptions& options) {
  if (page != 0) return corrupt(QStringLiteral("no page %1").arg(page));
  device.seek(0);
  const QByteArray data = device.readAll();
  auto header = parseHeader(data);
  if (!header) return header.error();
  BmpDecoder decoder(data, header.value(), options);
  return decoder.decode();
}

// --- Writer ---

// Packs one row of indices at 1, 4 or 8 bits, padded to a multiple of 4 bytes.
QByteArray packIndexRow(const uchar* row, int width, int bits) {
  // Same row padding as the reader. Bits are ORed into a zeroed buffer from the high end: at 1
  // bit, x = 9 goes into byte 1 with shift 6.
  const qsizetype stride = (qsizetype(width) * bits + 31) / 32 * 4;
  QByteArray out(stride, '\0');
  for (int x = 0; x < width; ++x) {
    const int shift = 8 - bits - (x * bits) % 8;
    out[qsizetype(x) * bits / 8] = char(quint8(out[qsizetype(x) * bits / 8]) | row[x] << shift);
  }
  return out;
}

// RLE8 and RLE4 for one row: runs of equal pixels become count/value pairs, stretches of three or
// more differing pixels become absolute runs padded to a 16-bit boundary.
void encodeRleRow(ByteSink& out, const uchar* row, int width, int bits) {
  // A count byte holds at most 255 pixels, so longer runs and stretches are split.
  const int maxRun = 255;
  int x = 0;
  while (x < width) {
    int run = 1;
    while (x + run < width && run < maxRun && row[x + run] == row[x])
      ++run;
    if (run >= 2) {
      // RLE4 repeats the index in both nibbles, since the decoder alternates high and low nibbles
      // through a run.
      out.u8(run), out.u8(bits == 8 ? row[x] : row[x] << 4 | row[x]);
      x += run;
      continue;
    }
    // A literal stretch ends where a run of two equal pixels starts.
    int literal = 1;
    while (x + literal < width && literal < maxRun &&
           !(x + literal + 1 < width && row[x + literal] == row[x + literal + 1]))
      ++literal;
    // Odd absolute RLE4 runs trip some decoders: keep them even.
    if (bits == 4 && literal > 3 && literal % 2) --literal;
    // Absolute counts 0, 1 and 2 are escape codes, so shorter stretches go out as runs of one; an
    // RLE4 stretch of 3 does too. An RLE4 stretch of 5 is cut to 4, and its fifth pixel starts the
    // next pass.
    if (literal < 3 || (bits == 4 && literal == 3)) {
      for (int i = 0; i < literal; ++i)
        out.u8(1), out.u8(bits == 8 ? row[x + i] : row[x + i] << 4);
    } else {
      out.u8(0), out.u8(literal);
      const qsizetype start = out.bytes.size();
      if (bits == 8) {
        out.bytes.append(reinterpret_cast<const char*>(row + x), literal);
      } else {
        for (int i = 0; i < literal; i += 2)
          out.u8(row[x + i] << 4 | (i + 1 < literal ? row[x + i + 1] : 0));
      }
      // Pads by the bytes written, so a 3-pixel RLE8 stretch gets one zero byte and the next code
      // starts on a 16-bit boundary.
      if ((out.bytes.size() - start) % 2) out.u8(0);
    }
    x += literal;
  }
  out.u8(0), out.u8(0);  // end of line
}

// The pixel data is built in memory first because the file header needs its size; then header and
// palette are written, then the pixels.
Result<bool> bmpWrite(QIODevice& device, const QImage& picture, const TIOParamsVals& params,
                      const ReaderParams*) {
  const int width = picture.width();
  const int height = picture.height();
  const IndexedView indexed = indexedView(picture);
  const bool paletted = !indexed.image.isNull();
  if (paletted && indexed.table.size() > 256)
    return unsupported(QStringLiteral("%1 palette entries").arg(indexed.table.size()));
  const int bits = paletted ? indexBits(indexed.table.size(), params.BitsPerSample) : 24;
  // Compression applies only when BMP_Compression is 1 and the depth is 8 or 4; 1-bit and 24-bit
  // output is always uncompressed.
  const quint32 compression = params.BMP_Compression == 1 && bits == 8   ? kRle8
                              : params.BMP_Compression == 1 && bits == 4 ? kRle4
                                                                         : kRgb;
  // The table always holds 2^bits entries; those beyond the image's palette are written black.
  const qsizetype colours = paletted ? qsizetype(1) << bits : 0;

  ByteSink pixels;
  if (paletted) {
    // Rows go out last to first, the bottom-up order that the positive height written below
    // declares.
    for (int y = height - 1; y >= 0; --y) {
      const uchar* row = indexed.image.constScanLine(y);
      if (compression == kRgb)
        pixels.bytes.append(packIndexRow(row, width, bits));
      else
        encodeRleRow(pixels, row, width, bits);
    }
    if (compression != kRgb) pixels.u8(0), pixels.u8(1);  // end of bitmap
  } else {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    // 24-bit rows are padded to 4 bytes: width 5 needs 15 bytes and gets 16.
    const qsizetype stride = (qsizetype(width) * 3 + 3) / 4 * 4;
    pixels.bytes.reserve(stride * height);
    for (int y = height - 1; y >= 0; --y) {
      const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
      for (int x = 0; x < width; ++x)
        pixels.u8(qBlue(row[x])), pixels.u8(qGreen(row[x])), pixels.u8(qRed(row[x]));
      pixels.zeros(stride - qsizetype(width) * 3);
    }
  }

  // 14-byte file header, 40-byte info header and 4 bytes per table entry: 256 colours give 1078.
  const quint64 offset = kFileHeader + 40 + colours * 4;
  const quint64 fileSize = offset + quint64(pixels.bytes.size());
  // The size and offset fields are 32-bit, so a larger file could not be described.
  if (fileSize > 0xFFFFFFFFu) return unsupported(QStringLiteral("the bitmap exceeds 4 GiB"));
  ByteSink head;
  head.u8('B'), head.u8('M'), head.u32(quint32(fileSize)), head.u32(0), head.u32(quint32(offset));
  head.u32(40), head.u32(quint32(width)), head.u32(quint32(height));
  head.u16(1), head.u16(quint32(bits)), head.u32(compression);
  head.u32(quint32(pixels.bytes.size()));
  head.u32(quint32(writerDotsPerMeter(params.DpiX, picture.dotsPerMeterX())));
  head.u32(quint32(writerDotsPerMeter(params.DpiY, picture.dotsPerMeterY())));
  // Colours used equals the full table size; the important-colours count of 0 means all of them.
  head.u32(quint32(colours)), head.u32(0);
  for (qsizetype i = 0; i < colours; ++i) {
    const QRgb c = i < indexed.table.size() ? indexed.table[i] : qRgb(0, 0, 0);
    // Entries are blue, green, red and a zero byte, the 4-byte form the reader expects after a
    // 40-byte header.
    head.u8(qBlue(c)), head.u8(qGreen(c)), head.u8(qRed(c)), head.u8(0);
  }
  if (auto ok = writeAll(device, head.bytes, "BMP"); !ok) return ok;
  return writeAll(device, pixels.bytes, "BMP");
}

}  // namespace

Result<DibLayout> parseDib(QByteArrayView dib, bool fourthByteIsAlpha) {
  auto h = parseBareDib(dib, fourthByteIsAlpha);
  if (!h) return h.error();
  // The colour table's end becomes the pixel offset, counted from the start of the header.
  return DibLayout{h->params, h->bitCount, h->compression, h->topDown, qsizetype(h->tableEnd)};
}

Result<Image> decodeDib(QByteArrayView dib, int rows, bool fourthByteIsAlpha,
                        const ReadOptions& options) {
  auto h = parseBareDib(dib, fourthByteIsAlpha);
  if (!h) return h.error();
  // Unlike parseDib, decoding needs the whole colour table inside the data, since the pixels start
  // where it ends.
  if (h->tableEnd > quint64(dib.size()))
    return corrupt(QStringLiteral("the colour table is truncated"));
  h->pixelOffset = quint32(h->tableEnd);
  // rows must lie between 1 and the stored height; the decoder then treats the bitmap as that many
  // rows high, so a bottom-up DIB puts its first stored row at the bottom of the result.
  if (rows <= 0 || rows > h->params.height)
    return corrupt(
        QStringLiteral("%1 rows of a bitmap %2 rows high").arg(rows).arg(h->params.height));
  h->params.height = rows;
  BmpDecoder decoder(dib, h.value(), options);
  return decoder.decode();
}

const FormatEntry& bmpFormat() {
  // Built on the first call as a function-local static and returned by reference, so every caller
  // shares one entry.
  static const FormatEntry entry{
      .format = FileFormat::Bmp,
      .extensions = {QStringLiteral("bmp"), QStringLiteral("dib")},
      .probe = probeBmp,
      .info = bmpInfo,
      .read = bmpRead,
      .write = bmpWrite,
      .hasAlpha = true,
      .multiPage = false,
      .hasMetadata = false,
  };
  return entry;
}

}  // namespace lumora::imaging
