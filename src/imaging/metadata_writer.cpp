#include "imaging/metadata_writer.h"

#include "imaging/io/formats.h"
#include "imaging/ops/geometry_ops.h"
#include "imaging/writer_params.h"

#include <exiv2/error.hpp>
#include <exiv2/exif.hpp>
#include <exiv2/types.hpp>

#include <QBuffer>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace lumora::imaging {
namespace {

constexpr QSize kThumbnailBox(160, 120);
constexpr int kThumbnailQuality = 75;
// What a JPEG APP1 segment holds after its length field and the "Exif\0\0" header.
constexpr size_t kMaxExifBlock = 65533 - 6;
// Room for IFD1 itself: its entries, the resolution rationals, the link from IFD0.
constexpr size_t kThumbnailTags = 256;

// The picture shrunk to fit the thumbnail box (never enlarged), as a bare JPEG. Empty on failure.
QByteArray thumbnailJpeg(const QImage& picture) {
  const double scale = std::min({1.0, double(kThumbnailBox.width()) / picture.width(),
                                 double(kThumbnailBox.height()) / picture.height()});
  const QSize size(std::max(1, int(std::lround(picture.width() * scale))),
                   std::max(1, int(std::lround(picture.height() * scale))));
  const QImage small =
      size == picture.size() ? picture : resample(picture, size, ResampleFilter::Bilinear);
  if (small.isNull()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  TIOParamsVals params;
  params.JPEG_Quality = kThumbnailQuality;
  params.JPEG_OptimalHuffman = true;  // a few hundred bytes less, for nothing on a thumbnail
  if (!jpegFormat().write(buffer, small, params, nullptr)) return {};
  return bytes;
}

bool hasThumbnail(const Exiv2::ExifData& data) {
  return Exiv2::ExifThumbC(data).copy().size_ > 0;
}

// Expects IFD1 emptied: an uncompressed thumbnail's strip tags must not outlive it.
void setThumbnail(Exiv2::ExifData& data, const QByteArray& jpeg) {
  Exiv2::ExifThumb thumb(data);
  // 72 dpi is what cameras write for their thumbnails; it only sizes a printout of the thumbnail.
  thumb.setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), long(jpeg.size()),
                         Exiv2::URational(72, 1), Exiv2::URational(72, 1), 2);
}

Exiv2::Blob encode(Exiv2::ByteOrder order, const Exiv2::ExifData& data) {
  Exiv2::Blob blob;
  Exiv2::ExifParser::encode(blob, order == Exiv2::invalidByteOrder ? Exiv2::littleEndian : order,
                            data);
  return blob;
}

}  // namespace

QByteArray updatedExif(const QByteArray& block, int sourceOrientation, const QImage& picture,
                       bool updateThumbnail) {
  const QSize size = picture.size();
  try {
    static std::once_flag once;
    std::call_once(once, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
    Exiv2::ExifData data;
    const auto* bytes = reinterpret_cast<const Exiv2::byte*>(block.constData());
    const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(data, bytes, uint32_t(block.size()));
    data["Exif.Image.Orientation"] = uint16_t(1);
    data["Exif.Photo.PixelXDimension"] = uint32_t(size.width());
    data["Exif.Photo.PixelYDimension"] = uint32_t(size.height());
    Exiv2::Blob blob;
    if (updateThumbnail && !picture.isNull() && hasThumbnail(data)) {
      // Exiv2 drops large tags on its own to fit the segment; measure without the thumbnail
      // first, so it is the thumbnail that gives way and not the photographer's tags.
      const QByteArray jpeg = thumbnailJpeg(picture);
      Exiv2::ExifThumb(data).erase();  // an outdated thumbnail is worse than none
      blob = encode(order, data);
      if (!jpeg.isEmpty() && blob.size() + size_t(jpeg.size()) + kThumbnailTags <= kMaxExifBlock) {
        setThumbnail(data, jpeg);
        Exiv2::Blob withThumbnail = encode(order, data);
        if (withThumbnail.size() >= blob.size() + size_t(jpeg.size())) blob.swap(withThumbnail);
      }
    } else {
      blob = encode(order, data);
    }
    if (!blob.empty())
      return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
  } catch (...) {
  }
  return sourceOrientation == 1 ? block : QByteArray();
}

QByteArray photoshopIptc(const QByteArray& iptc) {
  QByteArray out(
      "Photoshop 3.0\0"
      "8BIM\x04\x04\0\0",
      22);
  const quint32 size = quint32(iptc.size());
  for (int shift : {24, 16, 8, 0})
    out.append(char((size >> shift) & 0xFF));
  out.append(iptc);
  if (iptc.size() % 2) out.append('\0');
  return out;
}

}  // namespace lumora::imaging
