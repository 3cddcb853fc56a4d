// Separable resampling with precomputed fixed-point weight tables.
//
// Each axis gets a table: output sample i takes `taps` consecutive source samples from first[i],
// weighted by 14-bit integers that sum to exactly 1 << 14, so a flat colour stays exactly flat
// and no bias creeps in. The two passes run over whole rows of bytes (4 per pixel, or 1 for
// grey), which keeps the inner loops plain enough for the compiler to vectorise. Single-threaded
// on purpose: the engine already runs one image per core.
#include "imaging/ops/geometry_ops.h"
#include "imaging/ops/working_format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace lumora::imaging {

namespace {

constexpr int kWeightBits = 14;
constexpr int kOne = 1 << kWeightBits;

// The triangle filter of bilinear interpolation.
double triangle(double x) {
  x = std::fabs(x);
  return x < 1.0 ? 1.0 - x : 0.0;
}

// Catmull-Rom (the cubic convolution kernel with a = -0.5): interpolating, sharp but with only a
// small overshoot at edges.
double catmullRom(double x) {
  x = std::fabs(x);
  if (x < 1.0) return (1.5 * x - 2.5) * x * x + 1.0;
  if (x < 2.0) return ((-0.5 * x + 2.5) * x - 4.0) * x + 2.0;
  return 0.0;
}

struct AxisWeights {
  int taps = 0;
  std::vector<int> first;
  std::vector<std::int16_t> weights;  // `taps` per output sample, zero-padded
};

// Sample j covers [j, j + 1) on both axes, so output i is centred at (i + 0.5) * in / out in
// source units. When shrinking, the kernel is stretched by the reduction: every source sample
// then contributes, which is what keeps a 10:1 reduction free of aliasing. Samples beyond the
// edges repeat the edge sample.
AxisWeights makeWeights(int in, int out, ResampleFilter filter) {
  const bool cubic = filter == ResampleFilter::Bicubic;
  const double support = cubic ? 2.0 : 1.0;
  const double scale = double(in) / out;
  const double stretch = std::max(scale, 1.0);
  const double radius = support * stretch;

  AxisWeights table;
  table.taps = int(std::min<double>(in, std::floor(2.0 * radius) + 2.0));
  table.first.resize(out);
  table.weights.assign(std::size_t(out) * table.taps, 0);

  std::vector<double> folded(table.taps);
  for (int i = 0; i < out; ++i) {
    const double centre = (i + 0.5) * scale;
    const int lo = int(std::floor(centre - radius - 0.5));
    const int hi = int(std::ceil(centre + radius - 0.5));
    const int first = std::clamp(std::max(lo, 0), 0, in - table.taps);
    std::fill(folded.begin(), folded.end(), 0.0);
    double total = 0.0;
    for (int j = lo; j <= hi; ++j) {
      const double d = (j + 0.5 - centre) / stretch;
      const double k = cubic ? catmullRom(d) : triangle(d);
      if (k == 0.0) continue;
      folded[std::clamp(j, 0, in - 1) - first] += k;
      total += k;
    }
    // Each weight is the step of the rounded running total: the weights then sum to exactly
    // kOne (flat areas cannot drift) and no weight is off by a whole unit, even when a huge
    // reduction makes every single weight smaller than one unit.
    std::int16_t* w = &table.weights[std::size_t(i) * table.taps];
    double running = 0.0;
    int previous = 0;
    for (int k = 0; k < table.taps; ++k) {
      running += folded[k] / total;
      const int now = k + 1 == table.taps ? kOne : int(std::lround(running * kOne));
      w[k] = std::int16_t(now - previous);
      previous = now;
    }
    table.first[i] = first;
  }
  return table;
}

// Rows of samples: bytes of a QImage, or the 16-bit intermediate between the two passes.
template <typename T>
struct Plane {
  T* data;
  qsizetype stride;  // in samples
  int width;         // in samples (pixels times channels)
  int height;

  T* row(int y) const { return data + y * stride; }
};

Plane<const uchar> planeOf(const QImage& image, int channels) {
  return {image.constBits(), image.bytesPerLine(), image.width() * channels, image.height()};
}

Plane<uchar> planeOf(QImage& image, int channels) {
  return {image.bits(), image.bytesPerLine(), image.width() * channels, image.height()};
}

// Between the passes samples keep 6 fraction bits and their overshoot (cubic lobes reach about
// -40 and 295), so the second pass sees the exact first-pass result whichever pass runs first.
constexpr int kMidBits = 6;

template <typename In, typename Out>
constexpr int kShift = kWeightBits + (std::is_same_v<In, const std::int16_t> ? kMidBits : 0) -
                       (std::is_same_v<Out, std::int16_t> ? kMidBits : 0);

template <typename Out>
inline Out store(std::int32_t sum, int shift) {
  if constexpr (std::is_same_v<Out, std::int16_t>)
    return Out(std::clamp(sum >> shift, -32768, 32767));
  else
    return Out(std::clamp(sum >> shift, 0, 255));
}

// One output row from `taps` source rows with one weight each: a multiply-add over contiguous
// samples. The row is done in chunks so that the sums stay in the first-level cache.
template <typename In, typename Out>
void verticalPass(Plane<In> src, Plane<Out> dst, const AxisWeights& table) {
  constexpr int kChunk = 2048;
  constexpr int shift = kShift<In, Out>;
  alignas(64) std::int32_t sum[kChunk];
  for (int y = 0; y < dst.height; ++y) {
    const std::int16_t* w = &table.weights[std::size_t(y) * table.taps];
    const In* rows = src.row(table.first[y]);
    Out* out = dst.row(y);
    for (int x0 = 0; x0 < dst.width; x0 += kChunk) {
      const int len = std::min(kChunk, dst.width - x0);
      std::fill_n(sum, len, std::int32_t(1) << (shift - 1));
      for (int k = 0; k < table.taps; ++k) {
        const std::int32_t wk = w[k];
        if (wk == 0) continue;
        const In* s = rows + k * src.stride + x0;
        for (int i = 0; i < len; ++i)
          sum[i] += wk * s[i];
      }
      for (int i = 0; i < len; ++i)
        out[x0 + i] = store<Out>(sum[i], shift);
    }
  }
}

template <int Channels, typename In, typename Out>
void horizontalPass(Plane<In> src, Plane<Out> dst, const AxisWeights& table) {
  constexpr int shift = kShift<In, Out>;
  const int taps = table.taps;
  const int outWidth = dst.width / Channels;
  for (int y = 0; y < dst.height; ++y) {
    const In* s = src.row(y);
    Out* out = dst.row(y);
    const std::int16_t* w = table.weights.data();
    for (int x = 0; x < outWidth; ++x, w += taps, out += Channels) {
      const In* p = s + table.first[x] * Channels;
      std::int32_t sum[Channels];
      for (int c = 0; c < Channels; ++c)
        sum[c] = std::int32_t(1) << (shift - 1);
      for (int k = 0; k < taps; ++k, p += Channels) {
        const std::int32_t wk = w[k];
        for (int c = 0; c < Channels; ++c)
          sum[c] += wk * p[c];
      }
      for (int c = 0; c < Channels; ++c)
        out[c] = store<Out>(sum[c], shift);
    }
  }
}

template <typename In, typename Out>
void horizontal(Plane<In> src, Plane<Out> dst, const AxisWeights& table, int channels) {
  if (channels == 1)
    horizontalPass<1>(src, dst, table);
  else
    horizontalPass<4>(src, dst, table);
}

// Cubic overshoot can leave a colour above its alpha, which premultiplied data cannot hold.
void clampToAlpha(QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    auto* p = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int a = qAlpha(p[x]);
      p[x] = qRgba(std::min(qRed(p[x]), a), std::min(qGreen(p[x]), a), std::min(qBlue(p[x]), a), a);
    }
  }
}

bool alphaIsUniform(const QImage& argb) {
  const QRgb first = argb.pixel(0, 0) & 0xFF000000u;
  for (int y = 0; y < argb.height(); ++y) {
    const auto* p = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x)
      if ((p[x] & 0xFF000000u) != first) return false;
  }
  return true;
}

QImage filtered(const QImage& source, QSize size, ResampleFilter filter) {
  QImage src = detail::toWorkingFormat(source, true);
  if (src.isNull()) return {};
  // Filtering premultiplied colour weights each pixel by its alpha: transparent pixels, whatever
  // colour they hold, add nothing, so edges keep their colour instead of darkening. Under one
  // alpha for the whole picture (an opaque PNG, say) plain colour gives the same result without
  // the precision that premultiplying to 8 bits costs.
  const bool premultiply = src.format() == QImage::Format_ARGB32 && !alphaIsUniform(src);
  if (premultiply) src = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (src.isNull()) return {};
  const int channels = src.format() == QImage::Format_Grayscale8 ? 1 : 4;
  const int sw = src.width(), sh = src.height();
  const int dw = size.width(), dh = size.height();
  const bool scaleX = sw != dw, scaleY = sh != dh;

  QImage result(dw, dh, src.format());
  if (result.isNull()) return {};
  const auto in = planeOf(std::as_const(src), channels);
  const auto out = planeOf(result, channels);
  if (scaleX && scaleY) {
    const AxisWeights wx = makeWeights(sw, dw, filter);
    const AxisWeights wy = makeWeights(sh, dh, filter);
    // Both orders give the same picture; take the one with less work. A vertical tap costs less
    // than a horizontal one (one weight for a whole row), hence the factor.
    const double verticalFirst = double(dh) * sw * wy.taps + 2.0 * dh * dw * wx.taps;
    const double horizontalFirst = 2.0 * sh * dw * wx.taps + double(dh) * dw * wy.taps;
    const bool vertical = verticalFirst <= horizontalFirst;
    const int midWidth = (vertical ? sw : dw) * channels, midHeight = vertical ? dh : sh;
    std::vector<std::int16_t> mid(std::size_t(midWidth) * midHeight);
    const Plane<std::int16_t> midPlane{mid.data(), midWidth, midWidth, midHeight};
    const Plane<const std::int16_t> midInput{mid.data(), midWidth, midWidth, midHeight};
    if (vertical) {
      verticalPass(in, midPlane, wy);
      horizontal(midInput, out, wx, channels);
    } else {
      horizontal(in, midPlane, wx, channels);
      verticalPass(midInput, out, wy);
    }
  } else if (scaleX) {
    horizontal(in, out, makeWeights(sw, dw, filter), channels);
  } else {
    verticalPass(in, out, makeWeights(sh, dh, filter));
  }
  if (premultiply) {
    clampToAlpha(result);
    return result.convertToFormat(QImage::Format_ARGB32);
  }
  return result;
}

template <typename Pixel>
void pickNearest(const QImage& src, QImage& dst) {
  const int sw = src.width(), sh = src.height();
  const int dw = dst.width(), dh = dst.height();
  // Integer centre mapping: exact, so an enlargement by a whole factor repeats every pixel
  // exactly that many times.
  std::vector<int> columns(dw);
  for (int x = 0; x < dw; ++x)
    columns[x] = int((2 * std::int64_t(x) + 1) * sw / (2 * std::int64_t(dw)));
  int previous = -1;
  for (int y = 0; y < dh; ++y) {
    const int sy = int((2 * std::int64_t(y) + 1) * sh / (2 * std::int64_t(dh)));
    auto* out = reinterpret_cast<Pixel*>(dst.scanLine(y));
    if (sy == previous) {
      std::copy_n(dst.constScanLine(y - 1), std::size_t(dw) * sizeof(Pixel),
                  reinterpret_cast<uchar*>(out));
      continue;
    }
    const auto* in = reinterpret_cast<const Pixel*>(src.constScanLine(sy));
    for (int x = 0; x < dw; ++x)
      out[x] = in[columns[x]];
    previous = sy;
  }
}

QImage nearest(const QImage& source, QSize size) {
  const QImage src = detail::toWorkingFormat(source, true);
  if (src.isNull()) return {};
  QImage result(size, src.format());
  if (result.isNull()) return {};
  if (src.format() == QImage::Format_Grayscale8)
    pickNearest<std::uint8_t>(src, result);
  else
    pickNearest<std::uint32_t>(src, result);
  return result;
}

}  // namespace

QImage resample(const QImage& source, QSize size, ResampleFilter filter) {
  if (source.isNull() || !detail::validSize(size)) return {};
  try {
    if (size == source.size()) return detail::toWorkingFormat(source, true);
    if (filter == ResampleFilter::Nearest) return nearest(source, size);
    return filtered(source, size, filter);
  } catch (const std::bad_alloc&) {
    return {};
  }
}

QImage resampleWithoutFilter(const QImage& source, QSize size) {
  if (source.isNull() || !detail::validSize(size)) return {};
  try {
    if (size == source.size()) return detail::toWorkingFormat(source, true);
    return nearest(source, size);
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace lumora::imaging
