// PNM reader written from scratch: P1-P6 (bitmap, grey and colour, ASCII and binary) and P7 (PAM
// with 1 to 4 channels: grey, grey + alpha, RGB, RGBA). Any maxval from 1 to 65535, samples
// scaled to 8 bits as round(v * 255 / maxval); two-byte samples are big-endian. Comments may sit
// between any two header tokens and between ASCII samples. Only the first image of a stream of
// concatenated images is read.
//
// bitsPerSample is 1 for bitmaps and the number of bits maxval needs otherwise (8 for 255, 16 for
// 65535); samplesPerPixel is the number of channels.
#include "imaging/io/formats.h"
#include "imaging/large_image.h"
#include "imaging/pixel_limit.h"

#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace lumora::imaging {
namespace {

constexpr quint64 kNumberCap = quint64(1) << 40;  // beyond any 32-bit field; stops overflow
constexpr qint64 kFirstHeaderRead = 4096;
constexpr qint64 kReadBlock = 1 << 20;  // binary pixel data is read this much at a time

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool probePnm(QByteArrayView head, const QString&) {
  if (head.size() < 3 || head[0] != 'P') return false;
  // "P7 332" starts another program's thumbnails; PAM puts a newline after its magic.
  if (head[1] == '7') return head[2] == '\n' || head[2] == '\r';
  return head[1] >= '1' && head[1] <= '6' && isSpace(head[2]);
}

Error corrupt(const QString& what) {
  return makeError(ErrorKind::Corrupt, QStringLiteral("PNM: %1").arg(what));
}

struct Header {
  ReaderParams params;
  int kind = 0;  // the digit after the P
  int maxval = 1;
  int channels = 1;
  qsizetype dataStart = 0;

  bool ascii() const { return kind <= 3; }
  bool bitmap() const { return kind == 1 || kind == 4; }
};

// Reads header tokens and ASCII samples: numbers separated by whitespace and comments.
class Cursor {
 public:
  Cursor(QByteArrayView d, qsizetype pos) : d_(d), pos_(pos) {}

  void skipSpace() {
    while (!atEnd()) {
      if (isSpace(d_[pos_])) {
        ++pos_;
      } else if (d_[pos_] == '#') {
        while (!atEnd() && d_[pos_] != '\n' && d_[pos_] != '\r')
          ++pos_;
      } else {
        break;
      }
    }
  }

  // Also notes that a scan reached the end: a header read in part may then need more bytes.
  bool atEnd() const {
    hitEnd_ = hitEnd_ || pos_ >= d_.size();
    return pos_ >= d_.size();
  }
  bool hitEnd() const { return hitEnd_; }
  char peek() const { return d_[pos_]; }
  void advance() { ++pos_; }
  qsizetype position() const { return pos_; }

  // A decimal number after whitespace and comments; nullopt at the end or at anything else.
  // Values past kNumberCap are held at it.
  std::optional<quint64> number() {
    skipSpace();
    if (atEnd() || !isDigit(peek())) return std::nullopt;
    quint64 v = 0;
    while (!atEnd() && isDigit(peek())) {
      v = std::min(kNumberCap, v * 10 + quint64(peek() - '0'));
      advance();
    }
    return v;
  }

  // A word of non-space characters, for the PAM header.
  QByteArrayView word() {
    skipSpace();
    const qsizetype start = pos_;
    while (!atEnd() && !isSpace(peek()) && peek() != '#')
      ++pos_;
    return d_.sliced(start, pos_ - start);
  }

  void skipLine() {
    while (!atEnd() && d_[pos_] != '\n')
      ++pos_;
    if (!atEnd()) ++pos_;
  }

 private:
  QByteArrayView d_;
  qsizetype pos_;
  mutable bool hitEnd_ = false;
};

// The header fields of P7: WIDTH, HEIGHT, DEPTH and MAXVAL lines up to ENDHDR.
Result<bool> parsePam(Cursor& c, Header& h, quint64& width, quint64& height) {
  quint64 depth = 0, maxval = 0;
  while (true) {
    c.skipSpace();
    if (c.atEnd()) return corrupt(QStringLiteral("the header is truncated"));
    const QByteArrayView key = c.word();
    if (key == "ENDHDR") {
      c.skipLine();
      break;
    }
    if (key == "TUPLTYPE") {
      c.skipLine();
      continue;
    }
    quint64* field = key == "WIDTH"    ? &width
                     : key == "HEIGHT" ? &height
                     : key == "DEPTH"  ? &depth
                     : key == "MAXVAL" ? &maxval
                                       : nullptr;
    if (!field)
      return corrupt(QStringLiteral("unknown header line %1").arg(QString::fromLatin1(key)));
    const auto v = c.number();
    if (!v) return corrupt(QStringLiteral("%1 has no number").arg(QString::fromLatin1(key)));
    *field = *v;
  }
  if (depth == 0 || maxval == 0 || width == 0 || height == 0)
    return corrupt(QStringLiteral("WIDTH, HEIGHT, DEPTH or MAXVAL is missing or zero"));
  if (depth > 4)
    return makeError(ErrorKind::Unsupported,
                     QStringLiteral("PNM: %1 channels per pixel").arg(depth));
  if (maxval > 65535) return corrupt(QStringLiteral("maxval %1").arg(maxval));
  h.channels = int(depth);
  h.maxval = int(maxval);
  return true;
}

Result<Header> parseFields(QByteArrayView d, Cursor& c) {
  if (d.size() < 3) return corrupt(QStringLiteral("the header is truncated"));
  if (!probePnm(d, {})) return corrupt(QStringLiteral("not a PNM header"));
  Header h;
  h.kind = d[1] - '0';
  quint64 width = 0, height = 0;
  if (h.kind == 7) {
    if (auto pam = parsePam(c, h, width, height); !pam) return pam.error();
  } else {
    const auto w = c.number();
    const auto ht = w ? c.number() : std::nullopt;
    const auto m = (ht && !h.bitmap()) ? c.number() : std::optional<quint64>(1);
    if (!w || !ht || !m)
      return corrupt(c.atEnd() ? QStringLiteral("the header is truncated")
                               : QStringLiteral("the header holds something other than a number"));
    width = *w, height = *ht;
    if (*m == 0 || *m > 65535) return corrupt(QStringLiteral("maxval %1").arg(*m));
    h.maxval = int(*m);
    h.channels = (h.kind == 3 || h.kind == 6) ? 3 : 1;
    // One whitespace character (or a comment up to its line end) ends the binary header.
    if (!h.ascii()) {
      if (c.atEnd()) return corrupt(QStringLiteral("the header is truncated"));
      if (c.peek() == '#') {
        c.skipLine();
      } else if (isSpace(c.peek())) {
        c.advance();
      } else {
        return corrupt(QStringLiteral("no whitespace before the pixel data"));
      }
    }
  }
  if (width == 0 || height == 0)
    return corrupt(QStringLiteral("the image has no pixels (%1 x %2)").arg(width).arg(height));
  if (width > quint64(INT32_MAX) || height > quint64(INT32_MAX))
    return makeError(ErrorKind::TooLarge,
                     QStringLiteral("PNM: %1 x %2 pixels are too many").arg(width).arg(height));
  h.dataStart = c.position();

  ReaderParams& p = h.params;
  p.format = FileFormat::Pnm;
  p.width = int(width);
  p.height = int(height);
  p.bitsPerSample = h.bitmap() ? 1 : int(std::bit_width(unsigned(h.maxval)));
  p.samplesPerPixel = h.channels;
  p.pageCount = 1;
  return h;
}

// hitEnd tells whether parsing reached the end of d, where more bytes could change the outcome.
Result<Header> parseHeader(QByteArrayView d, bool* hitEnd = nullptr) {
  Cursor c(d, std::min<qsizetype>(2, d.size()));
  auto header = parseFields(d, c);
  if (hitEnd) *hitEnd = c.hitEnd() || d.size() < 3;
  return header;
}

// 8-bit RGB samples to opaque QRgb: the one conversion a large file spends its time in.
void rgbRowPlain(const quint8* __restrict src, quint32* __restrict out, int width) {
  for (int x = 0; x < width; ++x)
    out[x] =
        0xFF000000u | quint32(src[3 * x]) << 16 | quint32(src[3 * x + 1]) << 8 | src[3 * x + 2];
}

#if defined(__x86_64__) || defined(__i386__)
// Four pixels per shuffle; three to four times the plain loop's speed.
__attribute__((target("ssse3"))) void rgbRowSsse3(const quint8* src, quint32* out, int width) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
  const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
  int x = 0;
  // Each step reads 16 bytes for 12: stop while the 4 extra bytes still lie inside the row.
  for (; x + 6 <= width; x += 4, src += 12) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_or_si128(_mm_shuffle_epi8(v, order), alpha));
  }
  rgbRowPlain(src, out + x, width - x);
}

void rgbRow(const quint8* src, quint32* out, int width) {
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3)
    rgbRowSsse3(src, out, width);
  else
    rgbRowPlain(src, out, width);
}
#else
void rgbRow(const quint8* src, quint32* out, int width) {
  rgbRowPlain(src, out, width);
}
#endif

// Binary pixel data is read in blocks of whole rows straight from the device: a photo-sized file
// is never held in memory beside its image. ASCII data is parsed from the whole file.
class PnmDecoder {
 public:
  PnmDecoder(QIODevice& device, const Header& header, const ReadOptions& options)
      : device_(device), h_(header), options_(options) {}

  Result<Image> decode() {
    const int width = h_.params.width, height = h_.params.height;
    if (const auto limit = checkPixelLimit(width, height, options_.pixelLimit)) return *limit;
    const int channels = h_.channels;
    const QImage::Format format = channels == 1   ? QImage::Format_Grayscale8
                                  : channels == 3 ? QImage::Format_RGB32
                                                  : QImage::Format_ARGB32;
    image_ = newImageToFill(width, height, format);
    if (image_.isNull())
      return makeError(ErrorKind::TooLarge, QStringLiteral("PNM: out of memory"));
    // Every possible sample value mapped to 8 bits once.
    scale_.resize(size_t(h_.maxval) + 1);
    for (int v = 0; v <= h_.maxval; ++v)
      scale_[size_t(v)] = quint8((qint64(v) * 255 + h_.maxval / 2) / h_.maxval);

    Result<bool> done = h_.ascii() ? readAll() : decodeBinaryRows();
    if (!done) return done.error();
    options_.report(100);
    return Image{image_, h_.params};
  }

 private:
  Error aborted() const { return makeError(ErrorKind::Aborted, QStringLiteral("PNM: aborted")); }

  bool rowStart(int y) const {
    if (options_.aborted()) return false;
    if ((y & 63) == 0) options_.report(int(y * 100LL / h_.params.height));
    return true;
  }

  // One pixel of a row from its channel values, already scaled to 8 bits.
  void store(uchar* row, int x, const quint8* v) const {
    auto* rgb = reinterpret_cast<QRgb*>(row);
    switch (h_.channels) {
      case 1:
        row[x] = v[0];
        break;
      case 2:
        rgb[x] = qRgba(v[0], v[0], v[0], v[1]);
        break;
      case 3:
        rgb[x] = qRgb(v[0], v[1], v[2]);
        break;
      default:
        rgb[x] = qRgba(v[0], v[1], v[2], v[3]);
        break;
    }
  }

  Error outOfRange(quint64 v) const {
    return corrupt(QStringLiteral("sample %1 exceeds maxval %2").arg(v).arg(h_.maxval));
  }

  Error truncated() const { return corrupt(QStringLiteral("the pixel data is truncated")); }

  qint64 binaryStride() const {
    const qint64 width = h_.params.width;
    return h_.bitmap() ? (width + 7) / 8 : width * h_.channels * (h_.maxval > 255 ? 2 : 1);
  }

  Result<bool> decodeBinaryRows() {
    const int height = h_.params.height;
    const qint64 stride = binaryStride();
    if (!device_.isSequential() && (device_.size() - h_.dataStart) / stride < height)
      return truncated();
    if (!device_.seek(h_.dataStart)) return truncated();
    const int rowsPerRead = int(std::clamp<qint64>(kReadBlock / stride, 1, height));
    std::vector<quint8> block(size_t(stride) * size_t(rowsPerRead));
    for (int y = 0; y < height; y += rowsPerRead) {
      const int rows = std::min(rowsPerRead, height - y);
      const qint64 want = stride * rows;
      if (device_.read(reinterpret_cast<char*>(block.data()), want) != want) return truncated();
      for (int i = 0; i < rows; ++i) {
        if (!rowStart(y + i)) return aborted();
        const quint8* src = block.data() + stride * i;
        uchar* out = image_.scanLine(y + i);
        if (h_.kind == 4) {
          packedBitsRow(src, out);
        } else if (auto row = binaryRow(src, out); !row) {
          return row;
        }
      }
    }
    return true;
  }

  void packedBitsRow(const quint8* src, uchar* out) const {
    for (int x = 0; x < h_.params.width; ++x)
      out[x] = ((src[x >> 3] >> (7 - (x & 7))) & 1) ? 0 : 255;  // 1 is black
  }

  Result<bool> binaryRow(const quint8* src, uchar* row) const {
    const int width = h_.params.width;
    // The common 8-bit files need neither scaling nor range checks.
    if (h_.maxval == 255 && h_.channels == 1) {
      std::memcpy(row, src, size_t(width));
      return true;
    }
    if (h_.maxval == 255 && h_.channels == 3) {
      rgbRow(src, reinterpret_cast<quint32*>(row), width);
      return true;
    }
    const int sampleBytes = h_.maxval > 255 ? 2 : 1;
    quint8 v[4];
    for (int x = 0; x < width; ++x) {
      for (int i = 0; i < h_.channels; ++i, src += sampleBytes) {
        const int sample = sampleBytes == 2 ? (src[0] << 8 | src[1]) : src[0];
        if (sample > h_.maxval) return outOfRange(quint64(sample));
        v[i] = scale_[size_t(sample)];
      }
      store(row, x, v);
    }
    return true;
  }

  Result<bool> readAll() {
    device_.seek(0);
    data_ = device_.readAll();
    return h_.kind == 1 ? decodeAsciiBits() : decodeAscii();
  }

  Result<bool> decodeAsciiBits() {
    Cursor c(data_, h_.dataStart);
    for (int y = 0; y < h_.params.height; ++y) {
      if (!rowStart(y)) return aborted();
      quint8* out = image_.scanLine(y);
      for (int x = 0; x < h_.params.width; ++x) {
        c.skipSpace();
        if (c.atEnd()) return corrupt(QStringLiteral("the pixel data is truncated"));
        const char bit = c.peek();
        if (bit != '0' && bit != '1')
          return corrupt(QStringLiteral("a bitmap holds something other than 0 and 1"));
        c.advance();
        out[x] = bit == '1' ? 0 : 255;
      }
    }
    return true;
  }

  Result<bool> decodeAscii() {
    Cursor c(data_, h_.dataStart);
    quint8 v[4];
    for (int y = 0; y < h_.params.height; ++y) {
      if (!rowStart(y)) return aborted();
      uchar* row = image_.scanLine(y);
      for (int x = 0; x < h_.params.width; ++x) {
        for (int i = 0; i < h_.channels; ++i) {
          const auto sample = c.number();
          if (!sample)
            return corrupt(c.atEnd() ? QStringLiteral("the pixel data is truncated")
                                     : QStringLiteral("a sample is not a number"));
          if (*sample > quint64(h_.maxval)) return outOfRange(*sample);
          v[i] = scale_[size_t(*sample)];
        }
        store(row, x, v);
      }
    }
    return true;
  }

  QIODevice& device_;
  QByteArray data_;  // the whole file, for ASCII data
  const Header& h_;
  const ReadOptions& options_;
  std::vector<quint8> scale_;
  QImage image_;
};

Result<Header> readHeader(QIODevice& device) {
  // Long comments can push the header past the first read; read on until it ends.
  const qint64 size = device.size();
  for (qint64 want = kFirstHeaderRead;; want *= 4) {
    device.seek(0);
    const QByteArray head = device.read(want);
    bool hitEnd = false;
    auto header = parseHeader(head, &hitEnd);
    if (!hitEnd || head.size() >= size) return header;
  }
}

Result<ReaderParams> pnmInfo(QIODevice& device) {
  auto header = readHeader(device);
  if (!header) return header.error();
  return header->params;
}

Result<Image> pnmRead(QIODevice& device, int page, const ReadOptions& options) {
  if (page != 0) return corrupt(QStringLiteral("no page %1").arg(page));
  auto header = readHeader(device);
  if (!header) return header.error();
  try {
    PnmDecoder decoder(device, header.value(), options);
    return decoder.decode();
  } catch (const std::bad_alloc&) {
    return makeError(ErrorKind::TooLarge, QStringLiteral("PNM: out of memory"));
  }
}

}  // namespace

const FormatEntry& pnmFormat() {
  static const FormatEntry entry{
      .format = FileFormat::Pnm,
      .extensions = {QStringLiteral("pnm"), QStringLiteral("pbm"), QStringLiteral("pgm"),
                     QStringLiteral("ppm"), QStringLiteral("pxm"), QStringLiteral("pam")},
      .probe = probePnm,
      .info = pnmInfo,
      .read = pnmRead,
      .hasAlpha = true,
      .multiPage = false,
      .hasMetadata = false,
  };
  return entry;
}

}  // namespace lumora::imaging
