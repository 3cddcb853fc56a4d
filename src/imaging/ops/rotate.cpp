// Rotation about the centre: quarter turns as exact pixel moves, other angles by bilinear
// sampling of the source for every destination pixel.
#include "imaging/ops/geometry_ops.h"
#include "imaging/ops/working_format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <numbers>

namespace lumora::imaging {

namespace {

// Destination (x, y) takes source (sx, sy) = at(x, y). Done in square tiles: a quarter turn
// reads the source down its columns, and tiles keep those reads in the cache.
template <typename Pixel, typename SourceOf>
void movePixels(const QImage& src, QImage& dst, SourceOf at) {
  constexpr int kTile = 64;
  const uchar* base = src.constBits();
  const qsizetype stride = src.bytesPerLine();
  for (int ty = 0; ty < dst.height(); ty += kTile) {
    const int yEnd = std::min(ty + kTile, dst.height());
    for (int tx = 0; tx < dst.width(); tx += kTile) {
      const int xEnd = std::min(tx + kTile, dst.width());
      for (int y = ty; y < yEnd; ++y) {
        auto* out = reinterpret_cast<Pixel*>(dst.scanLine(y));
        for (int x = tx; x < xEnd; ++x) {
          const QPoint p = at(x, y);
          out[x] = reinterpret_cast<const Pixel*>(base + p.y() * stride)[p.x()];
        }
      }
    }
  }
}

// quarter: counter-clockwise quarter turns, 1 to 3.
template <typename Pixel>
void turnQuarters(const QImage& src, QImage& dst, int quarter) {
  const int w = src.width(), h = src.height();
  switch (quarter) {
    case 1:
      movePixels<Pixel>(src, dst, [w](int x, int y) { return QPoint(w - 1 - y, x); });
      break;
    case 2:
      movePixels<Pixel>(src, dst, [w, h](int x, int y) { return QPoint(w - 1 - x, h - 1 - y); });
      break;
    default:
      movePixels<Pixel>(src, dst, [h](int x, int y) { return QPoint(y, h - 1 - x); });
      break;
  }
}

QImage quarterTurn(const QImage& source, int quarter) {
  const QImage src = detail::toWorkingFormat(source, true);
  if (quarter == 0 || src.isNull()) return src;
  const QSize size = quarter == 2 ? src.size() : src.size().transposed();
  QImage dst(size, src.format());
  if (dst.isNull()) return {};
  if (src.format() == QImage::Format_Grayscale8)
    turnQuarters<std::uint8_t>(src, dst, quarter);
  else
    turnQuarters<std::uint32_t>(src, dst, quarter);
  return dst;
}

// a + (b - a) * f / 256 for the four channels at once, rounded.
inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
  const std::uint32_t g = 256 - f;
  const std::uint32_t rb =
      (((a & 0xFF00FFu) * g + (b & 0xFF00FFu) * f + 0x800080u) >> 8) & 0xFF00FFu;
  const std::uint32_t ag =
      (((a >> 8) & 0xFF00FFu) * g + ((b >> 8) & 0xFF00FFu) * f + 0x800080u) & 0xFF00FF00u;
  return rb | ag;
}

// The bounding box of the turned picture, rounded to the nearest pixel: a turn of 90.0001
// degrees overhangs by a hundredth of a pixel, which must not add a column.
QSize boundingBox(QSize size, double c, double s) {
  const int w = size.width(), h = size.height();
  return QSize(std::max(1, int(std::lround(std::fabs(w * c) + std::fabs(h * s)))),
               std::max(1, int(std::lround(std::fabs(w * s) + std::fabs(h * c)))));
}

QImage rotateAnyAngle(const QImage& source, double turnDegrees, QRgb background) {
  const bool alpha = source.hasAlphaChannel();
  // Premultiplied, so that the transparent pixels next to opaque ones lend them no colour.
  const QImage::Format format = alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  const QImage src = source.format() == format ? source : source.convertToFormat(format);
  if (src.isNull()) return {};

  const double radians = turnDegrees * std::numbers::pi / 180.0;
  const double c = std::cos(radians), s = std::sin(radians);
  const int sw = src.width(), sh = src.height();
  const QSize turned = boundingBox(src.size(), c, s);
  const int dw = turned.width(), dh = turned.height();
  QImage dst(dw, dh, format);
  if (dst.isNull()) return {};

  const std::uint32_t fill = background | 0xFF000000u;
  const uchar* base = src.constBits();
  const qsizetype stride = src.bytesPerLine();
  const auto pixelAt = [&](std::int64_t x, std::int64_t y) -> std::uint32_t {
    if (x < 0 || y < 0 || x >= sw || y >= sh) return fill;
    return reinterpret_cast<const std::uint32_t*>(base + y * stride)[x];
  };

  // Positions in source pixel units with 32 fraction bits, stepped along each row; the top
  // 8 fraction bits weight the four neighbours.
  constexpr double kUnit = 4294967296.0;
  const auto fixed = [&](double v) { return std::int64_t(std::llround(v * kUnit)); };
  const std::int64_t stepU = fixed(c), stepV = fixed(s);
  // Destination tiles keep the source pixels they read, a tilted strip, in the cache; whole rows
  // would walk diagonally through the whole source.
  constexpr int kTileWidth = 128, kTileHeight = 32;
  for (int ty = 0; ty < dh; ty += kTileHeight) {
    const int yEnd = std::min(dh, ty + kTileHeight);
    for (int tx = 0; tx < dw; tx += kTileWidth) {
      const int xEnd = std::min(dw, tx + kTileWidth);
      for (int y = ty; y < yEnd; ++y) {
        // Inverse turn of the destination pixel centre about the centres of both pictures;
        // -0.5 turns a position into the index of the pixel whose centre lies at or before it.
        const double dx = tx + 0.5 - dw / 2.0, dy = y + 0.5 - dh / 2.0;
        std::int64_t u = fixed(sw / 2.0 + dx * c - dy * s - 0.5);
        std::int64_t v = fixed(sh / 2.0 + dx * s + dy * c - 0.5);
        auto* out = reinterpret_cast<std::uint32_t*>(dst.scanLine(y));
        for (int x = tx; x < xEnd; ++x, u += stepU, v += stepV) {
          const std::int64_t ix = u >> 32, iy = v >> 32;
          const std::uint32_t fx = std::uint32_t(u >> 24) & 0xFFu;
          const std::uint32_t fy = std::uint32_t(v >> 24) & 0xFFu;
          if (ix >= 0 && iy >= 0 && ix < sw - 1 && iy < sh - 1) {
            const auto* top = reinterpret_cast<const std::uint32_t*>(base + iy * stride) + ix;
            const auto* bottom =
                reinterpret_cast<const std::uint32_t*>(base + (iy + 1) * stride) + ix;
            out[x] = mix(mix(top[0], top[1], fx), mix(bottom[0], bottom[1], fx), fy);
          } else if (ix < -1 || iy < -1 || ix >= sw || iy >= sh) {
            out[x] = fill;
          } else {
            // Along the edges the missing neighbours are background: the anti-aliasing.
            out[x] = mix(mix(pixelAt(ix, iy), pixelAt(ix + 1, iy), fx),
                         mix(pixelAt(ix, iy + 1), pixelAt(ix + 1, iy + 1), fx), fy);
          }
        }
      }
    }
  }
  return alpha ? dst.convertToFormat(QImage::Format_ARGB32) : dst;
}

}  // namespace

QSize rotatedSize(QSize size, double degrees) {
  if (size.isEmpty() || !std::isfinite(degrees)) return {};
  const double turn = std::fmod(degrees, 360.0);
  if (std::fmod(turn, 90.0) == 0.0) return (int(turn / 90.0) + 4) % 2 ? size.transposed() : size;
  const double radians = turn * std::numbers::pi / 180.0;
  return boundingBox(size, std::cos(radians), std::sin(radians));
}

QImage rotate(const QImage& source, double degrees, QRgb background) {
  if (source.isNull() || !std::isfinite(degrees)) return {};
  try {
    const double turn = std::fmod(degrees, 360.0);  // exact, keeps the sign
    if (std::fmod(turn, 90.0) == 0.0) return quarterTurn(source, (int(turn / 90.0) + 4) % 4);
    return rotateAnyAngle(source, turn, background);
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace lumora::imaging
