// Pixel rows and palettes as BMP files and the bitmaps inside icons store them.
#pragma once

#include <QByteArray>
#include <QColor>

#include <functional>
#include <vector>

namespace lumora::testing {

// Rows of values, each bpp wide: packed from the high bits below 8 bits per pixel, little-endian
// bytes otherwise, padded to four bytes and stored bottom row first unless topDown.
inline QByteArray packRows(int w, int h, int bpp, const std::function<quint32(int, int)>& value,
                           bool topDown = false) {
  QByteArray out;
  for (int fy = 0; fy < h; ++fy) {
    const int y = topDown ? fy : h - 1 - fy;
    QByteArray row;
    if (bpp < 8) {
      quint32 acc = 0;
      int bits = 0;
      for (int x = 0; x < w; ++x) {
        acc = (acc << bpp) | value(x, y);
        bits += bpp;
        if (bits >= 8) row.append(char(acc >> (bits - 8))), bits -= 8, acc &= (1u << bits) - 1;
      }
      if (bits) row.append(char(acc << (8 - bits)));
    } else {
      for (int x = 0; x < w; ++x)
        for (int i = 0; i < bpp / 8; ++i)
          row.append(char((value(x, y) >> (8 * i)) & 0xFF));
    }
    while (row.size() % 4)
      row.append('\0');
    out += row;
  }
  return out;
}

inline std::vector<QRgb> rampPalette(int n) {
  std::vector<QRgb> p;
  for (int i = 0; i < n; ++i)
    p.push_back(qRgb(i * 7 % 256, 255 - i, i * 13 % 256));
  return p;
}

}  // namespace lumora::testing
