// WBMP reader written from scratch: type 0 only, the one type in use. The header is the type,
// a fixed header byte, then width and height as multi-byte integers (7 bits per byte, high bit
// set on all but the last); rows of 1-bit pixels padded to whole bytes follow, 1 being white.
//
// Without a signature, a file is believed only when type and fixed header are zero, both sides
// are positive and the file holds every row.
#include "imaging/io/formats.h"
#include "imaging/pixel_limit.h"

#include <optional>

namespace lumora::imaging {
namespace {

// Four bytes give 28 bits, more than any real image needs; longer integers are refused.
constexpr int kMaxIntegerBytes = 4;
constexpr qint64 kMaxHeaderBytes = 2 + 2 * kMaxIntegerBytes;

Error corrupt(const QString& what) {
  return makeError(ErrorKind::Corrupt, QStringLiteral("WBMP: %1").arg(what));
}

struct Header {
  ReaderParams params;
  qsizetype dataStart = 0;
  qint64 stride = 0;
};

// A multi-byte integer at pos, which moves past it; nullopt when cut short or too long.
std::optional<quint32> integer(QByteArrayView d, qsizetype& pos) {
  quint32 v = 0;
  for (int i = 0; i < kMaxIntegerBytes; ++i) {
    if (pos >= d.size()) return std::nullopt;
    const quint8 b = quint8(d[pos++]);
    v = (v << 7) | (b & 0x7F);
    if (!(b & 0x80)) return v;
  }
  return std::nullopt;
}

Result<Header> parseHeader(QByteArrayView d) {
  qsizetype pos = 0;
  const auto type = integer(d, pos);
  if (!type) return corrupt(QStringLiteral("the header is truncated"));
  // Other types were defined but never used: a non-zero type is far likelier junk than one.
  if (*type != 0) return corrupt(QStringLiteral("type %1").arg(*type));
  if (pos >= d.size()) return corrupt(QStringLiteral("the header is truncated"));
  // Type 0 has no extension headers, so its fixed header byte is zero.
  if (d[pos++] != 0) return corrupt(QStringLiteral("unexpected fixed header"));
  const auto width = integer(d, pos);
  const auto height = width ? integer(d, pos) : std::nullopt;
  if (!width || !height) return corrupt(QStringLiteral("the size is truncated or too long"));
  if (*width == 0 || *height == 0)
    return corrupt(QStringLiteral("the image has no pixels (%1 x %2)").arg(*width).arg(*height));
  Header h;
  h.dataStart = pos;
  h.stride = (qint64(*width) + 7) / 8;
  ReaderParams& p = h.params;
  p.format = FileFormat::Wbmp;
  p.width = int(*width);
  p.height = int(*height);
  p.bitsPerSample = 1;
  p.samplesPerPixel = 1;
  p.pageCount = 1;
  return h;
}

// Without a signature, the rows being there is part of what makes a file WBMP.
std::optional<Error> checkLength(const Header& h, qint64 fileSize) {
  if ((fileSize - h.dataStart) / h.stride < h.params.height)
    return corrupt(QStringLiteral("the pixel data is truncated"));
  return std::nullopt;
}

Result<ReaderParams> wbmpInfo(QIODevice& device) {
  device.seek(0);
  auto header = parseHeader(device.read(kMaxHeaderBytes));
  if (!header) return header.error();
  if (const auto error = checkLength(header.value(), device.size())) return *error;
  return header->params;
}

Result<Image> wbmpRead(QIODevice& device, int page, const ReadOptions& options) {
  if (page != 0) return corrupt(QStringLiteral("no page %1").arg(page));
  device.seek(0);
  auto header = parseHeader(device.read(kMaxHeaderBytes));
  if (!header) return header.error();
  const int width = header->params.width, height = header->params.height;
  if (const auto limit = checkPixelLimit(width, height, options.pixelLimit)) return *limit;
  if (const auto error = checkLength(header.value(), device.size())) return *error;
  device.seek(header->dataStart);
  const QByteArray data = device.read(header->stride * height);
  if (data.size() != header->stride * height)
    return corrupt(QStringLiteral("the pixel data is truncated"));
  QImage image(width, height, QImage::Format_Grayscale8);
  if (image.isNull()) return makeError(ErrorKind::TooLarge, QStringLiteral("WBMP: out of memory"));
  const auto* src = reinterpret_cast<const quint8*>(data.constData());
  for (int y = 0; y < height; ++y, src += header->stride) {
    if (options.aborted()) return makeError(ErrorKind::Aborted, QStringLiteral("WBMP: aborted"));
    if ((y & 63) == 0) options.report(int(y * 100LL / height));
    quint8* out = image.scanLine(y);
    for (int x = 0; x < width; ++x)
      out[x] = ((src[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
  }
  options.report(100);
  return Image{image, header->params};
}

}  // namespace

const FormatEntry& wbmpFormat() {
  static const FormatEntry entry{
      .format = FileFormat::Wbmp,
      .extensions = {QStringLiteral("wbmp")},
      .probe = nullptr,
      .info = wbmpInfo,
      .read = wbmpRead,
      .hasAlpha = false,
      .multiPage = false,
      .hasMetadata = false,
  };
  return entry;
}

}  // namespace lumora::imaging
