/*
 * Pixel operations on 32-bit images: greyscale, brightness, contrast and saturation, Gaussian
 * blur, and sharpening, plus a blur for a bare 8-bit plane. Each image operation starts from
 * workingCopy, so it returns a new ARGB32 or RGB32 image and never writes into the source. The two
 * blurs share gaussianKernel and convolvePlane, which filter a float plane first across and then
 * down. Where some pixels are transparent, blur and sharpen weight colour by alpha; alpha itself
 * is carried over unchanged.
 */
#include "imaging/ops/colour_ops.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace lumora::imaging {

namespace {

// The working copy every operation writes into: 32-bit, not premultiplied, detached from source.
QImage workingCopy(const QImage& source) {
  // A null or empty source gives a null image, which every caller returns as it is.
  if (source.isNull() || source.width() < 1 || source.height() < 1) return {};
  QImage out = source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32
                                                               : QImage::Format_RGB32);
  // convertToFormat can share the source's data when the format already matches. Detaching makes
  // sure later writes cannot reach the source.
  out.detach();
  return out;
}

inline int toLevel(float v) {
  if (!(v > 0.f)) return 0;  // also NaN
  if (v >= 255.f) return 255;
  // Rounds half up, so 72.5 becomes 73. Values at or below 0, including NaN, give 0.
  return int(v + 0.5f);
}

// Whether any pixel is less than opaque; an opaque picture needs no alpha weighting.
bool hasTransparency(const QImage& img) {
  // workingCopy yields only ARGB32 or RGB32, so an RGB32 image is known to be opaque without
  // scanning it.
  if (img.format() != QImage::Format_ARGB32) return false;
  for (int y = 0; y < img.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if (qAlpha(row[x]) != 255) return true;
  }
  return false;
}

std::vector<float> gaussianKernel(double sigma) {
  // The kernel reaches three sigma on each side, with at least one tap per side. A sigma of 2
  // gives 13 taps and a sigma of 0.2 gives 3. Dividing by the sum makes the taps add up to 1, so
  // flat areas keep their level.
  const int half = std::max(1, int(std::ceil(3.0 * sigma)));
  std::vector<float> k(size_t(2 * half + 1));
  double sum = 0;
  for (int i = -half; i <= half; ++i) {
    const double w = std::exp(-double(i) * i / (2.0 * sigma * sigma));
    k[size_t(i + half)] = float(w);
    sum += w;
  }
  for (float& w : k)
    w = float(w / sum);
  return k;
}

// dst += k * src over n floats. Written in blocks of four so that -O2 vectorises it (its cost
// model does not vectorise a loop that needs a scalar remainder).
inline void addScaled(float* __restrict dst, const float* __restrict src, float k, int n) {
  int x = 0;
  for (; x + 4 <= n; x += 4) {
    dst[x] += k * src[x];
    dst[x + 1] += k * src[x + 1];
    dst[x + 2] += k * src[x + 2];
    dst[x + 3] += k * src[x + 3];
  }
  // This tail handles an n that is not a multiple of four. For n = 10 it runs two blocks of four,
  // then two single steps.
  for (; x < n; ++x)
    dst[x] += k * src[x];
}

// Separable convolution of a w x h float plane with a symmetric kernel, edges repeated.
void convolvePlane(std::vector<float>& plane, int w, int h, const std::vector<float>& kernel) {
  const int half = int(kernel.size() / 2);
  std::vector<float> padded(size_t(w + 2 * half));
  for (int y = 0; y < h; ++y) {
    float* row = plane.data() + size_t(y) * w;
    // The padding repeats the edge pixels. With half 2 and w 5, the padded row reads pixels
    // 0,0,0,1,2,3,4,4,4. Tap i then adds the pixel at offset i - half.
    for (int i = 0; i < w + 2 * half; ++i)
      padded[size_t(i)] = row[std::clamp(i - half, 0, w - 1)];
    // Tap by tap over the whole row rather than pixel by pixel, so the work vectorises.
    std::fill(row, row + w, 0.f);
    for (size_t i = 0; i < kernel.size(); ++i)
      addScaled(row, padded.data() + i, kernel[i], w);
  }
  // Vertical pass row by row, so memory is walked in order.
  std::vector<float> out(plane.size(), 0.f);
  for (int y = 0; y < h; ++y) {
    float* dst = out.data() + size_t(y) * w;
    for (int i = -half; i <= half; ++i)
      addScaled(dst, plane.data() + size_t(std::clamp(y + i, 0, h - 1)) * w,
                kernel[size_t(i + half)], w);
  }
  plane.swap(out);
}

}  // namespace

QImage toGrey(const QImage& source) {
  QImage out = workingCopy(source);
  for (int y = 0; y < out.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const QRgb p = row[x];
      // Integer luma with rounding; pure red gives (76245 + 500) / 1000 = 76.
      const int l = (299 * qRed(p) + 587 * qGreen(p) + 114 * qBlue(p) + 500) / 1000;
      row[x] = qRgba(l, l, l, qAlpha(p));
    }
  }
  return out;
}

QImage adjustColours(const QImage& source, int brightness, int contrast, int saturation) {
  QImage out = workingCopy(source);
  brightness = std::clamp(brightness, -512, 512);
  contrast = std::clamp(contrast, -100, 100);
  saturation = std::clamp(saturation, -512, 512);
  if (out.isNull() || (brightness == 0 && contrast == 0 && saturation == 0)) return out;

  // A gain of 256 already sends every level but the pivot to 0 or 255.
  const float gain = contrast <= 0     ? (100.f + float(contrast)) / 100.f
                     : contrast >= 100 ? 256.f
                                       : 100.f / (100.f - float(contrast));
  std::array<float, 256> lut{};
  for (int v = 0; v < 256; ++v)
    lut[size_t(v)] = (float(v) + float(brightness) / 4.f - 127.5f) * gain + 127.5f;
  // A saturation of -512 gives a factor of 0, so every pixel becomes its luma. A saturation of 512
  // gives a factor of 2, doubling each channel's distance from luma.
  const float satFactor = 1.f + float(saturation) / 512.f;

  for (int y = 0; y < out.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const QRgb p = row[x];
      float r = lut[size_t(qRed(p))], g = lut[size_t(qGreen(p))], b = lut[size_t(qBlue(p))];
      if (saturation != 0) {
        const float l = 0.299f * r + 0.587f * g + 0.114f * b;
        r = l + (r - l) * satFactor;
        g = l + (g - l) * satFactor;
        b = l + (b - l) * satFactor;
      }
      row[x] = qRgba(toLevel(r), toLevel(g), toLevel(b), qAlpha(p));
    }
  }
  return out;
}

QImage blur(const QImage& source, int radius) {
  QImage out = workingCopy(source);
  // The radius serves as the kernel's sigma, so a radius of 10 spreads over 61 taps.
  radius = std::clamp(radius, 0, 10);
  if (out.isNull() || radius == 0) return out;

  const int w = out.width(), h = out.height();
  const size_t n = size_t(w) * size_t(h);
  const auto kernel = gaussianKernel(double(radius));
  // Weighting is only done when some pixel is less than opaque. It stops the hidden colour of
  // transparent pixels from bleeding into their visible neighbours.
  const bool weighted = hasTransparency(out);

  // Summed alpha weight of each pixel's neighbourhood; colour is divided by it afterwards.
  std::vector<float> weight;
  if (weighted) {
    weight.resize(n);
    for (int y = 0; y < h; ++y) {
      const QRgb* row = reinterpret_cast<const QRgb*>(out.constScanLine(y));
      for (int x = 0; x < w; ++x)
        weight[size_t(y) * w + x] = float(qAlpha(row[x])) / 255.f;
    }
    convolvePlane(weight, w, h, kernel);
  }

  std::vector<float> plane(n);
  // Only red, green and blue are filtered, so the alpha byte at shift 24 stays as it was.
  for (int shift : {16, 8, 0}) {
    for (int y = 0; y < h; ++y) {
      const QRgb* row = reinterpret_cast<const QRgb*>(out.constScanLine(y));
      float* dst = plane.data() + size_t(y) * w;
      for (int x = 0; x < w; ++x) {
        const float v = float((row[x] >> shift) & 0xFF);
        // Weighted channels are multiplied by alpha before filtering and divided by the filtered
        // alpha afterwards.
        dst[x] = weighted ? v * float(qAlpha(row[x])) / 255.f : v;
      }
    }
    convolvePlane(plane, w, h, kernel);
    for (int y = 0; y < h; ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
      const float* src = plane.data() + size_t(y) * w;
      for (int x = 0; x < w; ++x) {
        float v = src[x];
        if (weighted) {
          const float wt = weight[size_t(y) * w + x];
          // Nothing visible nearby: keep the pixel's own colour.
          if (wt < 1e-6f) continue;
          v /= wt;
        }
        // The mask replaces only the channel at this shift and keeps the others, including alpha.
        row[x] = (row[x] & ~(0xFFu << shift)) | (QRgb(toLevel(v)) << shift);
      }
    }
  }
  return out;
}

QImage sharpen(const QImage& source, int intensity) {
  const QImage src = workingCopy(source);
  intensity = std::clamp(intensity, 0, 100);
  if (src.isNull() || intensity == 0) return src;

  // out is a separate buffer, so every Laplacian reads only unsharpened pixels from src.
  QImage out = src.copy();
  const int w = src.width(), h = src.height();
  const float k = float(intensity) / 100.f;
  // Opaque pictures (the usual case) take the whole Laplacian in integers.
  const bool weighted = hasTransparency(src);
  for (int y = 0; y < h; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    const QRgb* up = reinterpret_cast<const QRgb*>(src.constScanLine(std::max(y - 1, 0)));
    const QRgb* down = reinterpret_cast<const QRgb*>(src.constScanLine(std::min(y + 1, h - 1)));
    QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const QRgb c = row[x];
      // Clamped neighbours repeat the edge. At x = 0 the left neighbour is the pixel itself, so it
      // adds nothing.
      const QRgb nb[4] = {up[x], down[x], row[std::max(x - 1, 0)], row[std::min(x + 1, w - 1)]};
      float lr, lg, lb;
      if (!weighted) {
        lr = float(4 * qRed(c) - qRed(nb[0]) - qRed(nb[1]) - qRed(nb[2]) - qRed(nb[3]));
        lg = float(4 * qGreen(c) - qGreen(nb[0]) - qGreen(nb[1]) - qGreen(nb[2]) - qGreen(nb[3]));
        lb = float(4 * qBlue(c) - qBlue(nb[0]) - qBlue(nb[1]) - qBlue(nb[2]) - qBlue(nb[3]));
      } else {
        lr = lg = lb = 0.f;
        for (QRgb p : nb) {
          const float a = float(qAlpha(p)) / 255.f;
          lr += a * float(qRed(c) - qRed(p));
          lg += a * float(qGreen(c) - qGreen(p));
          lb += a * float(qBlue(c) - qBlue(p));
        }
      }
      // Example: a centre of 100 with four neighbours of 80 at intensity 50 gives a Laplacian of
      // 80, so the level becomes 100 + 0.5 * 80 = 140. In the weighted branch, a fully transparent
      // neighbour contributes 0.
      dst[x] = qRgba(toLevel(float(qRed(c)) + k * lr), toLevel(float(qGreen(c)) + k * lg),
                     toLevel(float(qBlue(c)) + k * lb), qAlpha(c));
    }
  }
  return out;
}

void gaussianBlurChannel(std::uint8_t* data, int width, int height, int stride, double radius) {
  // Null data, an empty size, a stride shorter than the width, or a radius that is not positive
  // (including NaN) leave the bytes untouched.
  if (!data || width < 1 || height < 1 || stride < width || !(radius > 0.0)) return;
  // The cap keeps the kernel at no more than 1537 taps. Only the first width bytes of each row are
  // rewritten, in place.
  radius = std::min(radius, 256.0);
  std::vector<float> plane(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      plane[size_t(y) * width + x] = float(data[size_t(y) * stride + x]);
  convolvePlane(plane, width, height, gaussianKernel(radius));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      data[size_t(y) * stride + x] = std::uint8_t(toLevel(plane[size_t(y) * width + x]));
}

}  // namespace lumora::imaging
