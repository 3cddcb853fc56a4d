// ICO writer: the icon list of the parameters, each image made by stretching the picture to its
// square size. 32-bit images are PNG at 256 pixels (as editors store large icons) and bare
// 32-bit DIBs below; 8-bit images are palette DIBs. Every DIB carries the AND mask too, so
// readers that ignore the alpha byte or cannot use a palette's alpha still see the transparency.
#include "imaging/io/ico_writer.h"

#include "imaging/io/byte_sink.h"
#include "imaging/io/formats.h"
#include "imaging/ops/geometry_ops.h"
#include "imaging/ops/quantize.h"

#include <QBuffer>

#include <map>
#include <new>
#include <vector>

namespace lumora::imaging {
namespace {

constexpr int kDirHeader = 6;
constexpr int kDirEntry = 16;
constexpr int kPngSide = 256;
// Pixels at least this opaque are drawn; the mask hides the others.
constexpr int kOpaqueFrom = 128;

Error refused(const QString& what) {
  return makeError(ErrorKind::Unsupported, QStringLiteral("ICO: %1").arg(what));
}

bool blackOrWhite(QRgb c) {
  const QRgb rgb = c & 0x00FFFFFFu;
  return rgb == 0 || rgb == 0x00FFFFFFu;
}

// A picture of black and white alone keeps hard edges: averaging would add greys.
bool blackAndWhite(const QImage& picture) {
  switch (picture.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
      return true;
    case QImage::Format_Grayscale8:
      for (int y = 0; y < picture.height(); ++y) {
        const uchar* line = picture.constScanLine(y);
        for (int x = 0; x < picture.width(); ++x)
          if (line[x] != 0 && line[x] != 255) return false;
      }
      return true;
    case QImage::Format_Indexed8: {
      const QList<QRgb> table = picture.colorTable();
      std::vector<bool> used(256, false);
      for (int y = 0; y < picture.height(); ++y) {
        const uchar* line = picture.constScanLine(y);
        for (int x = 0; x < picture.width(); ++x)
          used[line[x]] = true;
      }
      // Indices past the table show black, as the readers do.
      for (int i = 0; i < 256; ++i)
        if (used[size_t(i)] && i < table.size() && !blackOrWhite(table[i])) return false;
      return true;
    }
    default:
      return false;
  }
}

// Bottom-up AND mask rows: a set bit hides the pixel.
void appendMask(ByteSink& out, const QImage& argb) {
  const int side = argb.width();
  const qsizetype stride = (qsizetype(side) + 31) / 32 * 4;
  QByteArray row(stride, '\0');
  for (int y = side - 1; y >= 0; --y) {
    row.fill('\0');
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < side; ++x)
      if (qAlpha(line[x]) < kOpaqueFrom) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
    out.bytes.append(row);
  }
}

void appendInfoHeader(ByteSink& out, int side, int bits, qsizetype tableSize) {
  const quint32 colourStride = (quint32(side) * quint32(bits) + 31) / 32 * 4;
  const quint32 maskStride = (quint32(side) + 31) / 32 * 4;
  out.u32(40);
  out.u32(quint32(side));
  out.u32(quint32(side) * 2);  // the colour rows and the mask rows
  out.u16(1);
  out.u16(quint32(bits));
  out.u32(0);  // BI_RGB
  out.u32((colourStride + maskStride) * quint32(side));
  out.u32(0), out.u32(0);
  out.u32(quint32(tableSize));
  out.u32(0);
}

QByteArray dib32(const QImage& argb) {
  const int side = argb.width();
  ByteSink out;
  appendInfoHeader(out, side, 32, 0);
  for (int y = side - 1; y >= 0; --y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < side; ++x)
      out.u8(qBlue(line[x])), out.u8(qGreen(line[x])), out.u8(qRed(line[x])),
          out.u8(qAlpha(line[x]));
  }
  appendMask(out, argb);
  return out.bytes;
}

// The palette comes from the colours that show: hidden pixels take the first visible colour, so
// they cost no palette entry.
Result<QImage> paletteImage(const QImage& argb) {
  QImage opaque(argb.size(), QImage::Format_RGB32);
  if (opaque.isNull()) return makeError(ErrorKind::TooLarge, QStringLiteral("ICO: out of memory"));
  QRgb filler = qRgb(0, 0, 0);
  bool found = false;
  for (int y = 0; y < argb.height() && !found; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x)
      if (qAlpha(line[x]) >= kOpaqueFrom) {
        filler = line[x] | 0xFF000000u;
        found = true;
        break;
      }
  }
  for (int y = 0; y < argb.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    auto* out = reinterpret_cast<QRgb*>(opaque.scanLine(y));
    for (int x = 0; x < argb.width(); ++x)
      out[x] = qAlpha(in[x]) >= kOpaqueFrom ? (in[x] | 0xFF000000u) : filler;
  }
  QImage indexed = reduceColours(opaque, 256);
  if (indexed.isNull())
    return makeError(ErrorKind::TooLarge, QStringLiteral("ICO: cannot reduce the colours"));
  return indexed;
}

QByteArray dib8(const QImage& argb, const QImage& indexed) {
  const int side = argb.width();
  const QList<QRgb> table = indexed.colorTable();
  ByteSink out;
  appendInfoHeader(out, side, 8, table.size());
  for (const QRgb c : table)
    out.u8(qBlue(c)), out.u8(qGreen(c)), out.u8(qRed(c)), out.u8(0);
  const qsizetype stride = (qsizetype(side) + 3) / 4 * 4;
  for (int y = side - 1; y >= 0; --y) {
    out.bytes.append(reinterpret_cast<const char*>(indexed.constScanLine(y)), side);
    out.zeros(stride - side);
  }
  appendMask(out, argb);
  return out.bytes;
}

Result<QByteArray> png32(const QImage& argb) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  TIOParamsVals png;
  png.PNG_Compression = 9;
  png.PNG_Filter = -1;  // libpng picks the filter per row
  if (auto ok = pngFormat().write(buffer, argb, png, nullptr); !ok) return ok.error();
  return buffer.data();
}

struct IconImage {
  int side = 0;
  int bits = 0;
  int colours = 0;  // palette entries, 0 for 32-bit images
  QByteArray data;
};

Result<std::vector<IconImage>> makeImages(const QImage& picture, const TIOParamsVals& params) {
  std::vector<TIcoListEntry> list;
  for (const TIcoListEntry& e : params.ICO_Sizes) {
    if (e.Size == 0) break;
    if (e.Size < 1 || e.Size > kPngSide)
      return refused(QStringLiteral("an icon size of %1 pixels (1 to 256 allowed)").arg(e.Size));
    if (e.Bits != 32 && e.Bits != 8)
      return refused(QStringLiteral("%1 bits per pixel (32 or 8 allowed)").arg(e.Bits));
    list.push_back(e);
  }
  if (list.empty()) return refused(QStringLiteral("no icon size to write"));

  const ResampleFilter filter =
      blackAndWhite(picture) ? ResampleFilter::Nearest : ResampleFilter::Bilinear;
  std::map<int, QImage> stretched;  // by side, shared by the 32-bit and 8-bit images
  std::vector<IconImage> images;
  for (const TIcoListEntry& e : list) {
    QImage& argb = stretched[e.Size];
    if (argb.isNull()) {
      argb =
          resample(picture, QSize(e.Size, e.Size), filter).convertToFormat(QImage::Format_ARGB32);
      if (argb.isNull())
        return makeError(ErrorKind::TooLarge,
                         QStringLiteral("ICO: cannot resample to %1 pixels").arg(e.Size));
    }
    IconImage image{e.Size, e.Bits, 0, {}};
    if (e.Bits == 32 && e.Size == kPngSide) {
      auto png = png32(argb);
      if (!png) return png.error();
      image.data = png.value();
    } else if (e.Bits == 32) {
      image.data = dib32(argb);
    } else {
      auto indexed = paletteImage(argb);
      if (!indexed) return indexed.error();
      image.colours = int(indexed->colorCount());
      image.data = dib8(argb, indexed.value());
    }
    images.push_back(std::move(image));
  }
  return images;
}

Result<bool> writeIcon(QIODevice& device, const QImage& picture, const TIOParamsVals& params) {
  auto images = makeImages(picture, params);
  if (!images) return images.error();
  ByteSink dir;
  dir.u16(0), dir.u16(1), dir.u16(quint32(images->size()));
  quint32 offset = quint32(kDirHeader + kDirEntry * images->size());
  for (const IconImage& image : images.value()) {
    dir.u8(image.side % 256), dir.u8(image.side % 256);  // 0 stands for 256
    dir.u8(image.colours < 256 ? image.colours : 0);
    dir.u8(0);
    dir.u16(1);
    dir.u16(quint32(image.bits));
    dir.u32(quint32(image.data.size()));
    dir.u32(offset);
    offset += quint32(image.data.size());
  }
  if (auto ok = writeAll(device, dir.bytes, "ICO"); !ok) return ok;
  for (const IconImage& image : images.value())
    if (auto ok = writeAll(device, image.data, "ICO"); !ok) return ok;
  return true;
}

}  // namespace

Result<bool> icoWrite(QIODevice& device, const QImage& picture, const TIOParamsVals& params,
                      const ReaderParams*) {
  try {
    return writeIcon(device, picture, params);
  } catch (const std::bad_alloc&) {
    return makeError(ErrorKind::TooLarge, QStringLiteral("ICO: out of memory"));
  }
}

}  // namespace lumora::imaging
