// Small pieces several readers share: little-endian fields and a step on decoded 32-bit rows.
#pragma once

#include <QByteArrayView>
#include <QImage>

namespace lumora::imaging {

// Little-endian fields at a byte offset; the caller has checked that they lie inside d.
inline quint16 u16(QByteArrayView d, qsizetype at) {
  return quint16(quint8(d[at]) | quint8(d[at + 1]) << 8);
}

inline quint32 u32(QByteArrayView d, qsizetype at) {
  return quint32(quint8(d[at])) | quint32(quint8(d[at + 1])) << 8 |
         quint32(quint8(d[at + 2])) << 16 | quint32(quint8(d[at + 3])) << 24;
}

// An alpha channel that is zero everywhere was never meant as transparency: every pixel is made
// opaque and the ARGB32 image is reinterpreted as RGB32.
inline void makeOpaque(QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      row[x] |= 0xFF000000u;
  }
  image.reinterpretAsFormat(QImage::Format_RGB32);
}

}  // namespace lumora::imaging
