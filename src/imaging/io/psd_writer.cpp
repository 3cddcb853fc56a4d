// PSD writer: the flattened image, RGB (plus a transparency channel when the picture has alpha)
// or Grayscale, 8 bits per channel, PackBits rows. Colours are stored as they are, not matted
// against white: our reader and most others take the composite's colours unchanged.
//
// A picture with alpha also gets one layer holding the same pixels, with a negative layer count:
// that is what tells editors and some readers that the composite's fourth channel is its
// transparency and not a saved selection. Opaque pictures have no layers.
#include "imaging/io/psd_writer.h"

#include "imaging/io/byte_sink.h"
#include "imaging/metadata_writer.h"

#include <QImage>

#include <algorithm>
#include <new>
#include <vector>

namespace lumora::imaging {
namespace {

// Version 1 files hold at most this many pixels on a side.
constexpr int kMaxSide = 30000;
constexpr qsizetype kFlushBytes = 1 << 20;

enum Mode : quint16 { kGrayscale = 1, kRgb = 3 };

struct BigEndian {
  QByteArray bytes;
  void u8(int v) { bytes.append(char(v & 0xFF)); }
  void u16(quint32 v) { u8(int(v >> 8)), u8(int(v)); }
  void u32(quint32 v) { u16(v >> 16), u16(v & 0xFFFF); }
};

// One image resource block: signature, id, an empty name and the data, both padded to even.
void appendResource(BigEndian& out, quint16 id, const QByteArray& data) {
  out.bytes.append("8BIM", 4);
  out.u16(id);
  out.u16(0);
  out.u32(quint32(data.size()));
  out.bytes.append(data);
  if (data.size() % 2) out.u8(0);
}

QByteArray resolutionResource(int dpiX, int dpiY) {
  BigEndian r;
  // 16.16 fixed pixels per inch, shown in pixels per inch, sizes shown in inches.
  r.u32(quint32(dpiX) << 16), r.u16(1), r.u16(1);
  r.u32(quint32(dpiY) << 16), r.u16(1), r.u16(1);
  return r.bytes;
}

QByteArray imageResources(const QImage& picture, const TIOParamsVals& params,
                          const ReaderParams* source) {
  BigEndian out;
  const int jobX = params.DpiX > 0 ? params.DpiX : params.DpiY;
  const int jobY = params.DpiY > 0 ? params.DpiY : params.DpiX;
  const int dpiX = std::min(writerDpi(jobX, picture.dotsPerMeterX()), 0x7FFF);
  const int dpiY = std::min(writerDpi(jobY, picture.dotsPerMeterY()), 0x7FFF);
  if (dpiX > 0 && dpiY > 0) appendResource(out, 0x03ED, resolutionResource(dpiX, dpiY));
  if (source) {
    if (!params.ClearIptc && !source->iptcBlock.isEmpty())
      appendResource(out, 0x0404, source->iptcBlock);
    if (!params.ResetExif && !source->exifBlock.isEmpty()) {
      const QByteArray exif = updatedExif(source->exifBlock, source->orientation, picture);
      if (!exif.isEmpty()) appendResource(out, 0x0422, exif);
    }
    if (!params.ResetExif && !source->xmpBlock.isEmpty())
      appendResource(out, 0x0424, source->xmpBlock);
  }
  return out.bytes;
}

// Appends one row as PackBits: runs of three or more equal bytes as repeat packets, everything
// else in literal packets; no packet covers more than 128 bytes.
void packBits(const quint8* in, int n, QByteArray& out) {
  int i = 0;
  while (i < n) {
    int run = 1;
    while (i + run < n && run < 128 && in[i + run] == in[i])
      ++run;
    if (run >= 3) {
      out.append(char(1 - run));
      out.append(char(in[i]));
      i += run;
      continue;
    }
    const int start = i;
    int length = 0;
    while (i < n && length < 128 && !(i + 2 < n && in[i] == in[i + 1] && in[i] == in[i + 2])) {
      ++i;
      ++length;
    }
    out.append(char(length - 1));
    out.append(reinterpret_cast<const char*>(in + start), length);
  }
}

class PsdEncoder {
 public:
  PsdEncoder(QIODevice& device, const QImage& picture) : device_(device) {
    grey_ = picture.format() == QImage::Format_Grayscale8;
    alpha_ = !grey_ && picture.hasAlphaChannel();
    const QImage::Format wanted = alpha_ ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    image_ = grey_ || picture.format() == wanted ? picture : picture.convertToFormat(wanted);
    channels_ = grey_ ? 1 : alpha_ ? 4 : 3;
  }

  Result<bool> write(const TIOParamsVals& params, const ReaderParams* source) {
    if (image_.isNull())
      return makeError(ErrorKind::TooLarge, QStringLiteral("PSD: cannot convert the picture"));
    const int width = image_.width(), height = image_.height();
    if (width > kMaxSide || height > kMaxSide)
      return makeError(ErrorKind::Unsupported,
                       QStringLiteral("PSD: %1 x %2 pixels exceed %3 on a side")
                           .arg(width)
                           .arg(height)
                           .arg(kMaxSide));
    row_.resize(size_t(width));
    measureRows();

    BigEndian out;
    out.bytes.append("8BPS", 4);
    out.u16(1);
    out.bytes.append(6, '\0');
    out.u16(quint32(channels_));
    out.u32(quint32(height));
    out.u32(quint32(width));
    out.u16(8);
    out.u16(grey_ ? kGrayscale : kRgb);
    out.u32(0);  // no colour mode data
    const QByteArray resources = imageResources(image_, params, source);
    out.u32(quint32(resources.size()));
    out.bytes.append(resources);
    if (!alpha_) {
      out.u32(0);  // no layers, no global mask
    } else {
      if (auto ok = writeLayer(out); !ok) return ok;
    }
    // The composite: one compression field, then every channel's row table, then the rows.
    out.u16(1);
    for (int c = 0; c < channels_; ++c)
      appendTable(out, c);
    for (int c = 0; c < channels_; ++c)
      if (auto ok = writeRows(out, c); !ok) return ok;
    return flush(out.bytes);
  }

 private:
  // The row lengths come before the rows, so every row is packed once here to measure it and
  // again when written; packing is cheap next to holding the packed image.
  void measureRows() {
    const int height = image_.height();
    rowLengths_.resize(size_t(channels_) * size_t(height));
    QByteArray packed;
    for (int c = 0; c < channels_; ++c)
      for (int y = 0; y < height; ++y) {
        packed.clear();
        packRow(c, y, packed);
        rowLengths_[size_t(c) * size_t(height) + size_t(y)] = quint16(packed.size());
      }
  }

  quint32 channelBytes(int channel) const {
    const int height = image_.height();
    quint32 total = 0;
    for (int y = 0; y < height; ++y)
      total += rowLengths_[size_t(channel) * size_t(height) + size_t(y)];
    return total + 2 * quint32(height);
  }

  void appendTable(BigEndian& out, int channel) const {
    const int height = image_.height();
    for (int y = 0; y < height; ++y)
      out.u16(rowLengths_[size_t(channel) * size_t(height) + size_t(y)]);
  }

  Result<bool> writeRows(BigEndian& out, int channel) {
    for (int y = 0; y < image_.height(); ++y) {
      packRow(channel, y, out.bytes);
      if (out.bytes.size() >= kFlushBytes)
        if (auto ok = flush(out.bytes); !ok) return ok;
    }
    return true;
  }

  // One layer covering the picture, its transparency channel first as editors store it.
  Result<bool> writeLayer(BigEndian& out) {
    static constexpr int kLayerOrder[] = {3, 0, 1, 2};
    static constexpr qint16 kLayerIds[] = {-1, 0, 1, 2};
    const QByteArray name("\x07Picture", 8);  // Pascal string padded to 4 bytes
    quint64 dataBytes = 0;
    for (const int c : kLayerOrder)
      dataBytes += 2 + channelBytes(c);
    const quint64 recordBytes = 16 + 2 + 6 * 4 + 12 + 4 + 8 + quint64(name.size());
    quint64 infoBytes = 2 + recordBytes + dataBytes;
    infoBytes += infoBytes % 2;
    if (4 + infoBytes + 4 > 0xFFFFFFFFu)
      return makeError(ErrorKind::Unsupported, QStringLiteral("PSD: the layer is too large"));

    out.u32(quint32(4 + infoBytes + 4));
    out.u32(quint32(infoBytes));
    out.u16(quint16(-1));  // one layer; the composite's extra channel is its transparency
    out.u32(0), out.u32(0), out.u32(quint32(image_.height())), out.u32(quint32(image_.width()));
    out.u16(4);
    for (int i = 0; i < 4; ++i) {
      out.u16(quint16(kLayerIds[i]));
      out.u32(2 + channelBytes(kLayerOrder[i]));
    }
    out.bytes.append("8BIMnorm", 8);
    out.u8(255);  // opacity
    out.u8(0);    // base clipping
    out.u8(0);    // flags: visible
    out.u8(0);
    out.u32(8 + quint32(name.size()));
    out.u32(0);  // no layer mask
    out.u32(0);  // no blending ranges
    out.bytes.append(name);
    for (const int c : kLayerOrder) {
      out.u16(1);  // PackBits
      appendTable(out, c);
      if (auto ok = writeRows(out, c); !ok) return ok;
    }
    if ((2 + recordBytes + dataBytes) % 2) out.u8(0);
    out.u32(0);  // no global layer mask
    return true;
  }

  // Channels in file order: red, green, blue, transparency; or the grey one.
  void packRow(int channel, int y, QByteArray& out) {
    const int width = image_.width();
    if (grey_) {
      packBits(image_.constScanLine(y), width, out);
      return;
    }
    static constexpr int kShift[] = {16, 8, 0, 24};
    const int shift = kShift[channel];
    const auto* line = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
    for (int x = 0; x < width; ++x)
      row_[size_t(x)] = quint8(line[x] >> shift);
    packBits(row_.data(), width, out);
  }

  Result<bool> flush(QByteArray& bytes) {
    auto ok = writeAll(device_, bytes, "PSD");
    bytes.clear();
    return ok;
  }

  QIODevice& device_;
  QImage image_;
  bool grey_ = false;
  bool alpha_ = false;
  int channels_ = 3;
  std::vector<quint8> row_;
  std::vector<quint16> rowLengths_;
};

}  // namespace

Result<bool> psdWrite(QIODevice& device, const QImage& picture, const TIOParamsVals& params,
                      const ReaderParams* source) {
  try {
    PsdEncoder encoder(device, picture);
    return encoder.write(params, source);
  } catch (const std::bad_alloc&) {
    return makeError(ErrorKind::TooLarge, QStringLiteral("PSD: out of memory"));
  }
}

}  // namespace lumora::imaging
