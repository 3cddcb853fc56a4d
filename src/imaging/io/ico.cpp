// ICO and CUR reader: a directory of images, each either a complete PNG file or a bare DIB twice
// as high as the image (the colour rows, then a 1-bit AND mask whose set bits are transparent).
// DIBs of 1/4/8/16/24/32 bits are decoded by the BMP reader's code; 32-bit ones carry alpha and
// fall back on the mask only when that alpha is zero everywhere. Output is always ARGB32.
//
// Pages: page 0 is the best image, the largest and then the deepest, and pages 1.. are the other
// images in directory order, so each image is reached exactly once and pageCount is the number
// of images. Sizes and depths come from each image's own header: the directory's bytes are often
// wrong (0 stands for 256, cursors keep their hotspot where icons keep planes and depth).
//
// An image whose bytes run past the end of the file cannot be read, but the others still can;
// page 0 is then the best of those that are whole.
#include "imaging/io/bmp_dib.h"
#include "imaging/io/formats.h"
#include "imaging/io/ico_writer.h"
#include "imaging/io/reader_helpers.h"

#include <QBuffer>

#include <algorithm>
#include <optional>
#include <vector>

namespace lumora::imaging {
namespace {

constexpr qint64 kDirHeader = 6;
constexpr qint64 kDirEntry = 16;
// The longest info header with its colour masks; a PNG's IHDR sits well within it.
constexpr qint64 kHeadBytes = 124 + 16;
constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

enum ResourceType : quint16 { kIcon = 1, kCursor = 2 };

quint32 be32(QByteArrayView d, qsizetype at) {
  return quint32(quint8(d[at])) << 24 | quint32(quint8(d[at + 1])) << 16 |
         quint32(quint8(d[at + 2])) << 8 | quint32(quint8(d[at + 3]));
}

bool probeDirectory(QByteArrayView head, quint16 type) {
  if (head.size() < kDirHeader + kDirEntry) return false;
  if (u16(head, 0) != 0 || u16(head, 2) != type) return false;
  const quint16 count = u16(head, 4);
  if (count == 0) return false;
  // Cursors keep their hotspot in the planes field.
  if (type == kIcon && u16(head, 10) > 1) return false;
  const quint32 offset = u32(head, 18);
  return offset >= kDirHeader + kDirEntry * count && offset <= quint32(INT32_MAX);
}

bool probeIco(QByteArrayView head, const QString&) {
  return probeDirectory(head, kIcon);
}

bool probeCur(QByteArrayView head, const QString&) {
  return probeDirectory(head, kCursor);
}

Error corrupt(FileFormat format, const QString& what) {
  return makeError(ErrorKind::Corrupt, QStringLiteral("%1: %2").arg(fileFormatName(format), what));
}

// A fault within one image; inImage names the file's format and the image.
Error bad(const QString& what) {
  return makeError(ErrorKind::Corrupt, what);
}

Error inImage(FileFormat format, int index, Error error) {
  QString message = error.message;
  if (message.startsWith(QLatin1String("BMP: "))) message.remove(0, 5);
  error.message = QStringLiteral("%1 image %2: %3")
                      .arg(fileFormatName(format), QString::number(index), message);
  return error;
}

struct Entry {
  qint64 offset = 0;
  qint64 size = 0;
  bool png = false;
  ReaderParams params;  // the image's real size and depth
  int depth = 0;        // bits per pixel, for choosing the best image
  std::optional<Error> problem;
};

struct Directory {
  FileFormat format = FileFormat::Ico;
  std::vector<Entry> entries;
  int best = -1;

  // Page 0 is the best image, the others follow in directory order.
  int entryOfPage(int page) const { return page == 0 ? best : (page <= best ? page - 1 : page); }
};

// Size and depth from a PNG's IHDR chunk.
std::optional<Error> describePng(QByteArrayView head, Entry& e) {
  if (head.size() < 26 || be32(head, 8) != 13 || head.sliced(12, 4) != QByteArrayView("IHDR"))
    return bad(QStringLiteral("the PNG header is truncated"));
  const quint32 width = be32(head, 16), height = be32(head, 20);
  const int bitDepth = quint8(head[24]);
  int channels = 0;
  switch (quint8(head[25])) {
    case 0:
    case 3:
      channels = 1;
      break;
    case 2:
      channels = 3;
      break;
    case 4:
      channels = 2;
      break;
    case 6:
      channels = 4;
      break;
    default:
      return bad(QStringLiteral("unknown PNG colour type %1").arg(quint8(head[25])));
  }
  if (width == 0 || height == 0 || width > quint32(INT32_MAX) || height > quint32(INT32_MAX) ||
      bitDepth == 0 || bitDepth > 16)
    return bad(QStringLiteral("impossible PNG header"));
  e.png = true;
  e.params.width = int(width);
  e.params.height = int(height);
  e.params.bitsPerSample = bitDepth;
  e.params.samplesPerPixel = channels;
  e.depth = bitDepth * channels;
  return std::nullopt;
}

// Where the colour rows and the mask rows of an icon DIB lie, checked against the bytes present.
struct DibRows {
  DibLayout layout;
  int rows = 0;
  qint64 colourStride = 0;
  qint64 maskOffset = 0;
  qint64 maskStride = 0;
};

Result<DibRows> dibRows(QByteArrayView data, qint64 available) {
  auto layout = parseDib(data, true);
  if (!layout) return layout.error();
  DibRows d;
  d.layout = layout.value();
  const quint32 compression = d.layout.compression;
  if (compression != 0 && compression != 3 && compression != 6)
    return makeError(ErrorKind::Unsupported,
                     QStringLiteral("compression %1 in an icon").arg(compression));
  // The stored height covers the colour rows and the mask rows.
  d.rows = d.layout.params.height / 2;
  if (d.rows == 0) return bad(QStringLiteral("a bitmap without room for its mask"));
  const qint64 width = d.layout.params.width;
  d.colourStride = (width * d.layout.bitCount + 31) / 32 * 4;
  d.maskStride = (width + 31) / 32 * 4;
  qint64 colourBytes = 0;
  if (__builtin_mul_overflow(d.colourStride, qint64(d.rows), &colourBytes) ||
      colourBytes > available || d.layout.pixelOffset > available - colourBytes)
    return bad(QStringLiteral("the pixels run past the image's data"));
  d.maskOffset = d.layout.pixelOffset + colourBytes;
  return d;
}

std::optional<Error> describeDib(QByteArrayView head, qint64 size, Entry& e) {
  auto rows = dibRows(head, size);
  if (!rows) return rows.error();
  e.params = rows->layout.params;
  e.params.height = rows->rows;
  e.depth = rows->layout.bitCount;
  return std::nullopt;
}

// Reads the directory and the header of every image, and picks the best image.
Result<Directory> scan(QIODevice& device) {
  const qint64 fileSize = device.size();
  device.seek(0);
  const QByteArray head = device.read(kDirHeader);
  if (head.size() < kDirHeader)
    return corrupt(FileFormat::Ico, QStringLiteral("the directory is truncated"));
  Directory dir;
  const quint16 type = u16(head, 2);
  if (u16(head, 0) != 0 || (type != kIcon && type != kCursor))
    return corrupt(FileFormat::Ico, QStringLiteral("not an icon directory"));
  dir.format = type == kIcon ? FileFormat::Ico : FileFormat::Cur;
  // The count cannot exceed what the file has room for.
  const qint64 count = std::min<qint64>(u16(head, 4), (fileSize - kDirHeader) / kDirEntry);
  if (count <= 0) return corrupt(dir.format, QStringLiteral("the directory is truncated"));
  const QByteArray records = device.read(count * kDirEntry);
  if (records.size() < count * kDirEntry)
    return corrupt(dir.format, QStringLiteral("the directory is truncated"));

  dir.entries.resize(size_t(count));
  for (int i = 0; i < int(count); ++i) {
    Entry& e = dir.entries[size_t(i)];
    e.size = u32(records, i * kDirEntry + 8);
    e.offset = u32(records, i * kDirEntry + 12);
    std::optional<Error> problem;
    if (e.offset + e.size > fileSize) {
      problem = bad(QStringLiteral("its data lies past the end of the file"));
    } else {
      device.seek(e.offset);
      const QByteArray bytes = device.read(std::min(e.size, kHeadBytes));
      if (bytes.startsWith(kPngSignature))
        problem = describePng(bytes, e);
      else
        problem = describeDib(bytes, e.size, e);
    }
    if (problem) {
      e.problem = inImage(dir.format, i, *problem);
      continue;
    }
    e.params.format = dir.format;
    e.params.pageCount = int(count);
    if (dir.best < 0) {
      dir.best = i;
      continue;
    }
    const ReaderParams& b = dir.entries[size_t(dir.best)].params;
    const qint64 area = qint64(e.params.width) * e.params.height;
    const qint64 bestArea = qint64(b.width) * b.height;
    if (area > bestArea || (area == bestArea && e.depth > dir.entries[size_t(dir.best)].depth))
      dir.best = i;
  }
  if (dir.best < 0) return *dir.entries.front().problem;
  return dir;
}

Result<Image> decodePng(const QByteArray& data, const ReadOptions& options) {
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  auto image = pngFormat().read(buffer, 0, options);
  if (!image) return image.error();
  image->pixels = image->pixels.convertToFormat(QImage::Format_ARGB32);
  return image;
}

Result<Image> decodeIconDib(const QByteArray& data, const ReadOptions& options) {
  auto rows = dibRows(data, data.size());
  if (!rows) return rows.error();
  auto image = decodeDib(data, rows->rows, true, options);
  if (!image) return image.error();
  QImage& px = image->pixels;
  if (px.format() == QImage::Format_ARGB32) return image;  // real alpha: the mask is redundant

  // Every pixel is opaque so far; the mask's set bits make them transparent.
  px.reinterpretAsFormat(QImage::Format_ARGB32);
  const int width = px.width(), height = rows->rows;
  const qint64 maskBytes = rows->maskStride * height;
  if (rows->maskOffset > data.size() - maskBytes)
    return bad(QStringLiteral("the transparency mask is truncated"));
  const auto* mask = reinterpret_cast<const quint8*>(data.constData()) + rows->maskOffset;
  for (int fy = 0; fy < height; ++fy) {
    if (options.aborted()) return makeError(ErrorKind::Aborted, QStringLiteral("aborted"));
    const quint8* src = mask + rows->maskStride * fy;
    auto* dst = reinterpret_cast<QRgb*>(px.scanLine(rows->layout.topDown ? fy : height - 1 - fy));
    for (int x = 0; x < width; ++x)
      if (src[x / 8] & (0x80 >> (x % 8))) dst[x] = 0;
  }
  return image;
}

Result<ReaderParams> icoInfo(QIODevice& device) {
  auto dir = scan(device);
  if (!dir) return dir.error();
  return dir->entries[size_t(dir->best)].params;
}

Result<Image> icoRead(QIODevice& device, int page, const ReadOptions& options) {
  auto dir = scan(device);
  if (!dir) return dir.error();
  if (page < 0 || page >= int(dir->entries.size()))
    return corrupt(dir->format, QStringLiteral("no page %1").arg(page));
  const int index = dir->entryOfPage(page);
  const Entry& e = dir->entries[size_t(index)];
  if (e.problem) return *e.problem;

  device.seek(e.offset);
  const QByteArray data = device.read(e.size);
  if (data.size() != e.size) return inImage(dir->format, index, bad(QStringLiteral("read failed")));
  auto image = e.png ? decodePng(data, options) : decodeIconDib(data, options);
  if (!image) return inImage(dir->format, index, image.error());
  image->params = e.params;
  return image;
}

// Icons and cursors share one container: only the type in its header and the extension differ.
FormatEntry iconEntry(FileFormat format, const QString& extension,
                      decltype(FormatEntry::probe) probe) {
  return {
      .format = format,
      .extensions = {extension},
      .probe = probe,
      .info = icoInfo,
      .read = icoRead,
      .hasAlpha = true,
      .multiPage = true,
      .hasMetadata = false,
  };
}

}  // namespace

const FormatEntry& icoFormat() {
  static const FormatEntry entry = [] {
    FormatEntry e = iconEntry(FileFormat::Ico, QStringLiteral("ico"), probeIco);
    e.write = icoWrite;
    return e;
  }();
  return entry;
}

const FormatEntry& curFormat() {
  static const FormatEntry entry = iconEntry(FileFormat::Cur, QStringLiteral("cur"), probeCur);
  return entry;
}

}  // namespace lumora::imaging
