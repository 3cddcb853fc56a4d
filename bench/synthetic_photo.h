// A made-up photograph for the resampling benchmarks: sky and ground gradients, hard-edged
// objects, sensor noise, a grassy texture and a zone plate (rings getting finer towards the
// edge, which show any aliasing). Deterministic, so every run and every tool sees the same
// pixels.
#pragma once

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace lumora::bench {

inline int noise(int x, int y, int amplitude) {
  std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u;
  h = (h ^ (h >> 13)) * 0x9E3779B1u;
  return int(h >> 24) * (2 * amplitude + 1) / 256 - amplitude;
}

inline QImage syntheticPhoto(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  std::vector<double> horizon(w);
  for (int x = 0; x < w; ++x) {
    const double fx = double(x) / w;
    horizon[x] = h * (0.45 + 0.06 * std::sin(fx * 7.0) + 0.02 * std::sin(fx * 41.0));
  }
  struct Disc {
    double cx, cy, r;
    int red, green, blue;
  };
  const Disc discs[] = {{0.2, 0.3, 0.08, 250, 220, 90},
                        {0.7, 0.65, 0.12, 180, 40, 40},
                        {0.45, 0.8, 0.05, 30, 30, 35}};
  const double zoneX = 0.78 * w, zoneY = 0.25 * h, zoneR = 0.18 * h;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    const double fy = double(y) / h;
    for (int x = 0; x < w; ++x) {
      const double fx = double(x) / w;
      double r, g, b;
      if (y < horizon[x]) {  // sky: smooth, little noise
        r = 90 + 90 * fy;
        g = 140 + 70 * fy;
        b = 235 - 30 * fy;
        const int n = noise(x, y, 2);
        r += n, g += n, b += n;
      } else {  // ground: shaded, with grass-like detail
        const double shade = 0.75 + 0.25 * std::sin(fx * 9.0 + fy * 4.0);
        const int grass = noise(x / 2, y, 28) + noise(x, y / 3, 12);
        r = (70 + 60 * fx) * shade + grass * 0.6;
        g = (120 + 50 * fy) * shade + grass;
        b = 45 * shade + grass * 0.3;
      }
      for (const Disc& d : discs) {
        const double dx = (fx - d.cx) * w, dy = (fy - d.cy) * h;
        const double rr = d.r * h;
        if (dx * dx + dy * dy < rr * rr) {
          const double light = 1.0 - 0.4 * (dx + dy) / (2 * rr);
          r = d.red * light, g = d.green * light, b = d.blue * light;
        }
      }
      const double zx = x - zoneX, zy = y - zoneY;
      const double z2 = zx * zx + zy * zy;
      if (z2 < zoneR * zoneR) {
        const double v = 128 + 110 * std::cos(z2 * (3.14159265 / (2.0 * zoneR)));
        r = g = b = v;
      }
      const int n = noise(y, x, 3);  // sensor noise everywhere
      row[x] = qRgb(std::clamp(int(r) + n, 0, 255), std::clamp(int(g) + n, 0, 255),
                    std::clamp(int(b) + n, 0, 255));
    }
  }
  return image;
}

}  // namespace lumora::bench
