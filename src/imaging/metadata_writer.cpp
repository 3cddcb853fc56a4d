#include "imaging/metadata_writer.h"

#include <exiv2/error.hpp>
#include <exiv2/exif.hpp>
#include <exiv2/types.hpp>

#include <mutex>

namespace lumora::imaging {

QByteArray updatedExif(const QByteArray& block, int sourceOrientation, const QImage& picture) {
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
    Exiv2::ExifParser::encode(blob, order == Exiv2::invalidByteOrder ? Exiv2::littleEndian : order,
                              data);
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
