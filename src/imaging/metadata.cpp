/*
 * Turns raw metadata blocks into values the readers store. parseExif hands an EXIF TIFF structure
 * to Exiv2 and picks out the camera fields, orientation and resolution. resolutionToDpi converts
 * that resolution to dots per inch, and iptcFromPhotoshopResources walks Photoshop resource
 * entries looking for IPTC data. Exiv2's logging is muted once per process before the first parse.
 * Failures yield empty or default values rather than errors.
 */
#include "imaging/metadata.h"

#include <exiv2/error.hpp>
#include <exiv2/exif.hpp>

#include <cmath>
#include <mutex>

namespace lumora::imaging {
namespace {

void muteExiv2Log() {
  static std::once_flag once;
  // call_once makes the level change happen exactly once, even when several threads parse at the
  // same time.
  std::call_once(once, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
}

const Exiv2::Exifdatum* find(const Exiv2::ExifData& data, const char* key) {
  auto it = data.findKey(Exiv2::ExifKey(key));
  // A missing key and a key with no values both return null, so toRational(0) and toLong(0) below
  // never index an empty value.
  if (it == data.end() || it->count() == 0) return nullptr;
  return &*it;
}

QString text(const Exiv2::ExifData& data, const char* key) {
  const Exiv2::Exifdatum* d = find(data, key);
  if (!d) return {};
  // ASCII tags carry their terminating NUL and often padding; the wildcards want the bare text.
  QString s = QString::fromUtf8(d->toString().c_str());
  // Only the end is trimmed, so "ABC \0" becomes "ABC" while leading spaces stay.
  while (!s.isEmpty() && (s.back() == QChar(0) || s.back().isSpace()))
    s.chop(1);
  return s;
}

double number(const Exiv2::ExifData& data, const char* key, double absent) {
  const Exiv2::Exifdatum* d = find(data, key);
  if (!d) return absent;
  const Exiv2::Rational r = d->toRational(0);
  // A rational of 1/250 gives 0.004, while a zero denominator counts as absent. The absent values
  // are -1 for exposure and 0 for aperture and focal length, and callers tell "missing" by them.
  if (r.second == 0) return absent;
  return static_cast<double>(r.first) / static_cast<double>(r.second);
}

}  // namespace

ExifSummary parseExif(QByteArrayView tiffBlock) {
  ExifSummary out;
  // A block under 8 bytes cannot hold a TIFF header, so it gets the default summary: not valid,
  // orientation 1 and unit 2.
  if (tiffBlock.size() < 8) return out;
  muteExiv2Log();
  try {
    Exiv2::ExifData data;
    Exiv2::ExifParser::decode(data, reinterpret_cast<const Exiv2::byte*>(tiffBlock.data()),
                              static_cast<uint32_t>(tiffBlock.size()));
    out.valid = !data.empty();
    out.fields.cameraModel = text(data, "Exif.Image.Model");
    out.fields.software = text(data, "Exif.Image.Software");
    out.fields.exposureTime = number(data, "Exif.Photo.ExposureTime", -1);
    out.fields.fNumber = number(data, "Exif.Photo.FNumber", 0);
    out.fields.focalLength = number(data, "Exif.Photo.FocalLength", 0);
    out.fields.dateTimeOriginal = text(data, "Exif.Photo.DateTimeOriginal");
    if (const Exiv2::Exifdatum* d = find(data, "Exif.Image.Orientation")) {
      const long o = d->toLong(0);
      // Orientation values outside 1 to 8 fall back to 1, meaning upright.
      out.orientation = (o >= 1 && o <= 8) ? static_cast<int>(o) : 1;
    }
    out.xResolution = number(data, "Exif.Image.XResolution", 0);
    out.yResolution = number(data, "Exif.Image.YResolution", 0);
    if (const Exiv2::Exifdatum* d = find(data, "Exif.Image.ResolutionUnit"))
      out.resolutionUnit = static_cast<int>(d->toLong(0));
  } catch (...) {
    // A damaged EXIF block costs its fields, never the picture.
    return ExifSummary{};
  }
  return out;
}

int resolutionToDpi(double value, int unit) {
  // Zero, negative, NaN, infinite and values above 1e6 all give 0. For unit 3, 118.11 dots per
  // centimetre times 2.54 rounds to 300.
  if (!(value > 0) || !std::isfinite(value) || value > 1e6) return 0;
  switch (unit) {
    case 2:
      return static_cast<int>(std::lround(value));
    case 3:
      return static_cast<int>(std::lround(value * 2.54));
    default:
      return 0;
  }
}

QByteArray iptcFromPhotoshopResources(QByteArrayView res) {
  // Each resource: "8BIM", id (2), Pascal name padded to even length, size (4), data padded to
  // even.
  qsizetype pos = 0;
  const auto u8 = [&](qsizetype at) { return static_cast<unsigned char>(res[at]); };
  // 12 bytes is the smallest entry header: the signature, the id, a minimal name and the size
  // field.
  while (pos + 12 <= res.size()) {
    if (res.sliced(pos, 4) != QByteArrayView("8BIM")) break;
    // The id is big-endian, as is the size below.
    const int id = (u8(pos + 4) << 8) | u8(pos + 5);
    qsizetype p = pos + 6;
    const qsizetype nameLen = u8(p);
    // This skips the length byte plus the name, rounded up to even. A length of 0 skips 2 bytes,
    // and a length of 3 skips 4.
    p += (nameLen + 2) & ~qsizetype(1);
    if (p + 4 > res.size()) break;
    const quint32 size = (quint32(u8(p)) << 24) | (quint32(u8(p + 1)) << 16) |
                         (quint32(u8(p + 2)) << 8) | quint32(u8(p + 3));
    p += 4;
    // The size is compared with the bytes that remain, so a size running past the end stops the
    // walk instead of slicing beyond the block.
    if (size > quint32(res.size() - p)) break;
    if (id == 0x0404) return res.sliced(p, size).toByteArray();
    // Data is padded to even length, so a 5-byte entry moves the walk 6 bytes on. The first 0x0404
    // entry found wins.
    pos = p + ((qsizetype(size) + 1) & ~qsizetype(1));
  }
  return {};
}

}  // namespace lumora::imaging
