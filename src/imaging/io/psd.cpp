// PSD and PSB reader written from scratch. Only the merged composite at the end of the file is
// decoded; layers are skipped by their section length. Colour modes Bitmap (1 = black),
// Grayscale, Duotone (shown as its grey channel), Indexed, RGB and CMYK; 8 and 16 bits per
// channel (16 scaled to 8); raw and PackBits image data.
//
// Alpha: a composite has only colour channels plus extra ones, and the first extra channel of a
// grey, RGB or CMYK image is taken as its transparency. Further channels (spot colours, saved
// selections) are ignored. The colour channels are used as stored, without undoing any matte.
//
// The EXIF orientation is not applied: the composite is stored the way the editor shows it.
//
// The device is read section by section with every length checked against the bytes really
// left, so a lying header cannot make the reader seek or allocate beyond the file.
#include "imaging/io/formats.h"
#include "imaging/io/psd_writer.h"
#include "imaging/metadata.h"
#include "imaging/pixel_limit.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace lumora::imaging {
namespace {

constexpr qint64 kHeaderBytes = 26;
constexpr int kMaxChannels = 56;

enum Mode : quint16 {
  kBitmap = 0,
  kGrayscale = 1,
  kIndexed = 2,
  kRgb = 3,
  kCmyk = 4,
  kMultichannel = 7,
  kDuotone = 8,
  kLab = 9,
};

quint16 be16(const char* p) {
  return quint16(quint8(p[0]) << 8 | quint8(p[1]));
}

quint32 be32(const char* p) {
  return quint32(quint8(p[0])) << 24 | quint32(quint8(p[1])) << 16 | quint32(quint8(p[2])) << 8 |
         quint32(quint8(p[3]));
}

bool probePsd(QByteArrayView head, const QString&) {
  if (head.size() < 6 || head.first(4) != QByteArrayView("8BPS")) return false;
  const quint16 version = be16(head.data() + 4);
  return version == 1 || version == 2;
}

Error corrupt(const QString& what) {
  return makeError(ErrorKind::Corrupt, QStringLiteral("PSD: %1").arg(what));
}

Error unsupported(const QString& what) {
  return makeError(ErrorKind::Unsupported, QStringLiteral("PSD: %1").arg(what));
}

Error truncated() {
  return corrupt(QStringLiteral("the file is truncated"));
}

struct Header {
  bool large = false;  // PSB: wider size fields in the layer section and the RLE table
  int channels = 0;
  quint32 height = 0;
  quint32 width = 0;
  int depth = 0;
  int mode = 0;
};

// What the sections before the image data tell; the device is left at the start of the data.
struct Layout {
  Header header;
  std::array<QRgb, 256> palette{};
  int transparentIndex = -1;
  int compression = 0;
  int colourChannels = 0;
  bool alpha = false;
  ReaderParams params;
};

// Reads exactly n bytes, or fails.
bool readExactly(QIODevice& device, char* into, qint64 n) {
  while (n > 0) {
    const qint64 got = device.read(into, n);
    if (got <= 0) return false;
    into += got;
    n -= got;
  }
  return true;
}

std::optional<quint64> readLength(QIODevice& device, bool wide) {
  char b[8];
  if (!readExactly(device, b, wide ? 8 : 4)) return std::nullopt;
  return wide ? quint64(be32(b)) << 32 | be32(b + 4) : be32(b);
}

// Skips a section of the given length, which must lie inside the file.
bool skip(QIODevice& device, quint64 length) {
  const qint64 left = device.size() - device.pos();
  if (left < 0 || length > quint64(left)) return false;
  return device.seek(device.pos() + qint64(length));
}

bool knownResourceSignature(QByteArrayView sig) {
  for (const char* s : {"8BIM", "MeSa", "PHUT", "AgHg", "DCSR"})
    if (sig == QByteArrayView(s)) return true;
  return false;
}

// Image resources: resolution, the transparent palette index and the metadata blocks. A
// malformed entry ends the walk; what was found before it is kept.
void readResources(QByteArrayView res, Layout& layout) {
  ReaderParams& p = layout.params;
  qsizetype pos = 0;
  while (pos + 12 <= res.size()) {
    if (!knownResourceSignature(res.sliced(pos, 4))) break;
    const int id = be16(res.data() + pos + 4);
    const qsizetype nameLength = quint8(res[pos + 6]);
    qsizetype at = pos + 6 + ((nameLength + 2) & ~qsizetype(1));
    if (at + 4 > res.size()) break;
    const quint32 size = be32(res.data() + at);
    at += 4;
    if (size > quint64(res.size() - at)) break;
    const QByteArrayView data = res.sliced(at, size);
    switch (id) {
      case 0x03ED:
        // The 16.16 values are pixels per inch whatever unit the editor displays them in.
        if (data.size() >= 16) {
          p.dpiX = int(std::lround(be32(data.data()) / 65536.0));
          p.dpiY = int(std::lround(be32(data.data() + 8) / 65536.0));
        }
        break;
      case 0x0417:
        if (data.size() >= 2) layout.transparentIndex = be16(data.data());
        break;
      case 0x0404:
        p.iptcBlock = data.toByteArray();
        break;
      case 0x0422: {
        QByteArrayView tiff = data;
        if (tiff.startsWith(QByteArrayView("Exif\0\0", 6))) tiff = tiff.sliced(6);
        p.exifBlock = tiff.toByteArray();
        p.exif = parseExif(tiff).fields;
        break;
      }
      case 0x0424:
        p.xmpBlock = data.toByteArray();
        break;
      default:
        break;
    }
    pos = at + qsizetype(size) + (size & 1);
  }
}

std::optional<Error> checkHeader(const Header& h) {
  if (h.channels < 1 || h.channels > kMaxChannels)
    return corrupt(QStringLiteral("%1 channels").arg(h.channels));
  if (h.width == 0 || h.height == 0)
    return corrupt(QStringLiteral("the image has no pixels (%1 x %2)").arg(h.width).arg(h.height));
  switch (h.depth) {
    case 1:
      if (h.mode != kBitmap)
        return corrupt(QStringLiteral("1 bit per channel outside bitmap mode"));
      break;
    case 8:
    case 16:
      if (h.mode == kBitmap)
        return corrupt(QStringLiteral("bitmap mode with %1 bits").arg(h.depth));
      if (h.mode == kIndexed && h.depth != 8)
        return corrupt(QStringLiteral("16-bit indexed colour"));
      break;
    case 32:
      return unsupported(QStringLiteral("32-bit floating-point channels"));
    default:
      return corrupt(QStringLiteral("%1 bits per channel").arg(h.depth));
  }
  switch (h.mode) {
    case kBitmap:
    case kGrayscale:
    case kIndexed:
    case kDuotone:
      return std::nullopt;
    case kRgb:
      if (h.channels < 3) return corrupt(QStringLiteral("RGB with %1 channels").arg(h.channels));
      return std::nullopt;
    case kCmyk:
      if (h.channels < 4) return corrupt(QStringLiteral("CMYK with %1 channels").arg(h.channels));
      return std::nullopt;
    case kMultichannel:
      return unsupported(QStringLiteral("multichannel mode"));
    case kLab:
      return unsupported(QStringLiteral("Lab colour mode"));
    default:
      return corrupt(QStringLiteral("unknown colour mode %1").arg(h.mode));
  }
}

Result<Layout> readLayout(QIODevice& device) {
  Layout layout;
  Header& h = layout.header;
  if (!device.seek(0)) return truncated();
  char head[kHeaderBytes];
  if (!readExactly(device, head, kHeaderBytes)) return truncated();
  if (!probePsd(QByteArrayView(head, kHeaderBytes), {}))
    return corrupt(QStringLiteral("no header"));
  h.large = be16(head + 4) == 2;
  h.channels = be16(head + 12);
  h.height = be32(head + 14);
  h.width = be32(head + 18);
  h.depth = be16(head + 22);
  h.mode = be16(head + 24);
  if (auto bad = checkHeader(h)) return *bad;

  const auto colourData = readLength(device, false);
  if (!colourData) return truncated();
  if (h.mode == kIndexed) {
    if (*colourData < 768) return corrupt(QStringLiteral("a palette of %1 bytes").arg(*colourData));
    char rgb[768];
    if (!readExactly(device, rgb, 768)) return truncated();
    // The palette is stored as 256 reds, then 256 greens, then 256 blues.
    for (int i = 0; i < 256; ++i)
      layout.palette[size_t(i)] = qRgb(quint8(rgb[i]), quint8(rgb[256 + i]), quint8(rgb[512 + i]));
    if (!skip(device, *colourData - 768)) return truncated();
  } else if (!skip(device, *colourData)) {
    return truncated();
  }

  const auto resourceLength = readLength(device, false);
  if (!resourceLength) return truncated();
  if (*resourceLength > quint64(device.size() - device.pos())) return truncated();
  QByteArray resources(qsizetype(*resourceLength), Qt::Uninitialized);
  if (!readExactly(device, resources.data(), resources.size())) return truncated();
  readResources(resources, layout);

  const auto layerLength = readLength(device, h.large);
  if (!layerLength || !skip(device, *layerLength)) return truncated();

  char compression[2];
  if (!readExactly(device, compression, 2)) return truncated();
  layout.compression = be16(compression);
  if (layout.compression == 2 || layout.compression == 3)
    return unsupported(QStringLiteral("ZIP-compressed image data"));
  if (layout.compression > 3)
    return corrupt(QStringLiteral("unknown compression %1").arg(layout.compression));

  switch (h.mode) {
    case kRgb:
      layout.colourChannels = 3;
      break;
    case kCmyk:
      layout.colourChannels = 4;
      break;
    default:
      layout.colourChannels = 1;
      break;
  }
  layout.alpha = h.channels > layout.colourChannels &&
                 (h.mode == kGrayscale || h.mode == kDuotone || h.mode == kRgb || h.mode == kCmyk);
  if (h.mode != kIndexed || layout.transparentIndex > 255) layout.transparentIndex = -1;

  ReaderParams& p = layout.params;
  p.format = FileFormat::Psd;
  p.width = int(std::min<quint32>(h.width, INT32_MAX));
  p.height = int(std::min<quint32>(h.height, INT32_MAX));
  p.bitsPerSample = h.depth;
  p.samplesPerPixel = layout.colourChannels + (layout.alpha ? 1 : 0);
  p.pageCount = 1;
  p.orientation = 1;
  return layout;
}

// Unpacks one PackBits row; a run that would overflow the row or a row that ends short is an
// error, bytes after a complete row are ignored.
bool unpackBits(const char* in, qsizetype inSize, quint8* out, qsizetype outSize) {
  qsizetype i = 0, o = 0;
  while (o < outSize) {
    if (i >= inSize) return false;
    const int n = qint8(in[i++]);
    if (n >= 0) {
      const qsizetype count = n + 1;
      if (count > inSize - i || count > outSize - o) return false;
      std::memcpy(out + o, in + i, size_t(count));
      i += count;
      o += count;
    } else if (n != -128) {
      const qsizetype count = 1 - n;
      if (i >= inSize || count > outSize - o) return false;
      std::memset(out + o, quint8(in[i++]), size_t(count));
      o += count;
    }
  }
  return true;
}

class PsdDecoder {
 public:
  PsdDecoder(QIODevice& device, const ReadOptions& options, Layout layout)
      : device_(device), options_(options), layout_(std::move(layout)) {}

  Result<Image> read() {
    const Header& h = layout_.header;
    if (auto limit = checkPixelLimit(h.width, h.height, options_.pixelLimit)) return *limit;
    width_ = int(h.width);
    height_ = int(h.height);
    rowBytes_ = h.depth == 1 ? (qint64(width_) + 7) / 8 : qint64(width_) * (h.depth / 8);
    const qint64 available = device_.size() - device_.pos();
    // Checked before allocating, so a file far too short for its header fails at once.
    const quint64 planeBytes = quint64(rowBytes_) * quint64(height_);
    if (layout_.compression == 0 && planeBytes > quint64(available) / quint64(h.channels))
      return truncated();
    if (layout_.compression == 1)
      if (auto bad = readRowLengths(available)) return *bad;

    QImage::Format format = QImage::Format_RGB32;
    if (layout_.alpha || layout_.transparentIndex >= 0)
      format = QImage::Format_ARGB32;
    else if (h.mode == kBitmap || h.mode == kGrayscale || h.mode == kDuotone)
      format = QImage::Format_Grayscale8;
    image_ = QImage(width_, height_, format);
    if (image_.isNull())
      return makeError(
          ErrorKind::TooLarge,
          QStringLiteral("PSD: cannot allocate %1 x %2 pixels").arg(width_).arg(height_));
    packed_.resize(size_t(rowBytes_));
    row8_.resize(size_t(width_));

    const int planes = layout_.colourChannels + (layout_.alpha ? 1 : 0);
    totalRows_ = qint64(planes) * height_;
    for (int c = 0; c < planes; ++c) {
      for (int y = 0; y < height_; ++y) {
        if (options_.aborted())
          return makeError(ErrorKind::Aborted, QStringLiteral("PSD: aborted"));
        if (auto bad = readRow(c, y)) return *bad;
        store(c, y);
        const qint64 done = qint64(c) * height_ + y;
        if ((done & 63) == 0) options_.report(int(done * 100 / totalRows_));
      }
      if (h.mode == kCmyk && c == 3) cmykToRgb();
    }
    options_.report(100);
    return Image{image_, layout_.params};
  }

 private:
  // Reads the per-row byte counts of every channel and checks they fit in the data that follows.
  std::optional<Error> readRowLengths(qint64 available) {
    const Header& h = layout_.header;
    const int entry = h.large ? 4 : 2;
    const quint64 rows = quint64(h.channels) * h.height;
    const quint64 tableBytes = rows * quint64(entry);
    if (tableBytes > quint64(available)) return truncated();
    QByteArray table(qsizetype(tableBytes), Qt::Uninitialized);
    if (!readExactly(device_, table.data(), table.size())) return truncated();
    // Even a writer that stores every byte as its own literal needs only twice the row.
    const quint64 longest = 2 * quint64(rowBytes_) + 128;
    rowLengths_.resize(size_t(rows));
    quint64 total = 0;
    for (quint64 i = 0; i < rows; ++i) {
      const char* at = table.constData() + i * quint64(entry);
      const quint32 n = entry == 4 ? be32(at) : be16(at);
      if (n > longest) return corrupt(QStringLiteral("a compressed row of %1 bytes").arg(n));
      rowLengths_[size_t(i)] = n;
      total += n;
    }
    if (total > quint64(available) - tableBytes) return truncated();
    return std::nullopt;
  }

  std::optional<Error> readRow(int channel, int y) {
    if (layout_.compression == 0) {
      if (!readExactly(device_, reinterpret_cast<char*>(packed_.data()), rowBytes_))
        return truncated();
    } else {
      const quint32 n = rowLengths_[size_t(channel) * size_t(height_) + size_t(y)];
      compressed_.resize(n);
      if (!readExactly(device_, compressed_.data(), n)) return truncated();
      if (!unpackBits(compressed_.data(), n, packed_.data(), rowBytes_))
        return corrupt(QStringLiteral("row %1 of channel %2 does not unpack to its width")
                           .arg(y)
                           .arg(channel));
    }
    widenRow();
    return std::nullopt;
  }

  // Turns the stored row into one 8-bit value per pixel.
  void widenRow() {
    const int depth = layout_.header.depth;
    if (depth == 8) {
      std::memcpy(row8_.data(), packed_.data(), size_t(width_));
    } else if (depth == 16) {
      for (int x = 0; x < width_; ++x) {
        const unsigned v = unsigned(packed_[size_t(x) * 2]) << 8 | packed_[size_t(x) * 2 + 1];
        row8_[size_t(x)] = quint8((v + 128) / 257);
      }
    } else {
      for (int x = 0; x < width_; ++x)
        row8_[size_t(x)] = (packed_[size_t(x) >> 3] >> (7 - (x & 7)) & 1) ? 0 : 255;
    }
  }

  void store(int channel, int y) {
    uchar* line = image_.scanLine(y);
    if (image_.format() == QImage::Format_Grayscale8) {
      std::memcpy(line, row8_.data(), size_t(width_));
      return;
    }
    auto* out = reinterpret_cast<QRgb*>(line);
    const int mode = layout_.header.mode;
    if (mode == kIndexed) {
      for (int x = 0; x < width_; ++x) {
        const int i = row8_[size_t(x)];
        out[x] = i == layout_.transparentIndex ? qRgba(0, 0, 0, 0) : layout_.palette[size_t(i)];
      }
      return;
    }
    if (channel == layout_.colourChannels) {
      for (int x = 0; x < width_; ++x)
        out[x] = (out[x] & 0x00FFFFFFu) | QRgb(row8_[size_t(x)]) << 24;
      return;
    }
    if (mode != kRgb && mode != kCmyk) {
      for (int x = 0; x < width_; ++x)
        out[x] = qRgb(row8_[size_t(x)], row8_[size_t(x)], row8_[size_t(x)]);
      return;
    }
    // Colour channels fill one byte each (CMYK keeps K in the alpha byte until converted). The
    // first one writes whole pixels, opaque for RGB; an alpha plane comes last and overrides.
    static constexpr int kShift[] = {16, 8, 0, 24};
    const int shift = kShift[channel];
    if (channel == 0) {
      const QRgb opaque = mode == kRgb ? 0xFF000000u : 0;
      for (int x = 0; x < width_; ++x)
        out[x] = opaque | QRgb(row8_[size_t(x)]) << shift;
      return;
    }
    const QRgb keep = ~(QRgb(0xFF) << shift);
    for (int x = 0; x < width_; ++x)
      out[x] = (out[x] & keep) | QRgb(row8_[size_t(x)]) << shift;
  }

  // CMYK is stored inverted (255 = no ink), so each inverted ink times inverted black is the
  // light left in that channel.
  void cmykToRgb() {
    for (int y = 0; y < height_; ++y) {
      auto* px = reinterpret_cast<QRgb*>(image_.scanLine(y));
      for (int x = 0; x < width_; ++x) {
        const QRgb v = px[x];
        const int k = int(v >> 24);
        px[x] = qRgb((qRed(v) * k + 127) / 255, (qGreen(v) * k + 127) / 255,
                     (qBlue(v) * k + 127) / 255);
      }
    }
  }

  QIODevice& device_;
  const ReadOptions& options_;
  Layout layout_;
  int width_ = 0;
  int height_ = 0;
  qint64 rowBytes_ = 0;
  qint64 totalRows_ = 1;
  std::vector<quint32> rowLengths_;
  std::vector<char> compressed_;
  std::vector<quint8> packed_;
  std::vector<quint8> row8_;
  QImage image_;
};

Error outOfMemory() {
  return makeError(ErrorKind::TooLarge, QStringLiteral("PSD: out of memory"));
}

Result<ReaderParams> psdInfo(QIODevice& device) {
  try {
    auto layout = readLayout(device);
    if (!layout) return layout.error();
    return layout->params;
  } catch (const std::bad_alloc&) {
    return outOfMemory();
  }
}

Result<Image> psdRead(QIODevice& device, int page, const ReadOptions& options) {
  if (page != 0) return corrupt(QStringLiteral("no page %1").arg(page));
  try {
    auto layout = readLayout(device);
    if (!layout) return layout.error();
    PsdDecoder decoder(device, options, std::move(layout).value());
    return decoder.read();
  } catch (const std::bad_alloc&) {
    return outOfMemory();
  }
}

}  // namespace

const FormatEntry& psdFormat() {
  static const FormatEntry entry{
      .format = FileFormat::Psd,
      .extensions = {QStringLiteral("psd"), QStringLiteral("psb")},
      .probe = probePsd,
      .info = psdInfo,
      .read = psdRead,
      .write = psdWrite,
      .hasAlpha = true,
      .multiPage = false,
      .hasMetadata = true,
  };
  return entry;
}

}  // namespace lumora::imaging
