// Resampling a 24-megapixel photo to fit 1024 x 768 (1024 x 683), the usual web-size
// conversion, with each filter; and the rotations the conversion applies afterwards.
#include "imaging/ops/geometry_ops.h"
#include "synthetic_photo.h"

#include <benchmark/benchmark.h>

using namespace lumora::imaging;

namespace {

// Generated once on first call and shared by every benchmark here, including the copy
// translucentPhoto makes.
const QImage& photo() {
  static const QImage picture = lumora::bench::syntheticPhoto(6000, 4000);
  return picture;
}

// The same photo with a vignette of transparency, so the premultiplied path runs.
const QImage& translucentPhoto() {
  static const QImage picture = [] {
    QImage p = photo().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < p.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(p.scanLine(y));
      // Alpha falls along the diagonal: 255 at (0, 0), and at (5999, 3999) x + y is 9998, so 255 -
      // 2549490 / 10000 = 255 - 254 = 1; it never reaches zero, and the RGB bits are kept.
      for (int x = 0; x < p.width(); ++x)
        row[x] = (row[x] & 0xFFFFFFu) | (std::uint32_t(255 - (x + y) * 255 / 10000) << 24);
    }
    return p;
  }();
  return picture;
}

// Fitting 6000 x 4000 into 1024 x 768 uses the width factor 1024 / 6000, giving a height of 4000 x
// 0.1707 = 682.7, rounded to 683.
constexpr QSize kWebSize(1024, 683);

// The source is passed as a function so each registration can choose photo or translucentPhoto; it
// is fetched before the loop.
void resampleFilter(benchmark::State& state, ResampleFilter filter, const QImage& (*source)()) {
  const QImage& input = source();
  for (auto _ : state) {
    QImage out = resample(input, kWebSize, filter);
    if (out.size() != kWebSize) state.SkipWithError("resample failed");
    benchmark::DoNotOptimize(out);
  }
  // The iteration-invariant rate multiplies 24 input megapixels by the iteration count before
  // dividing by time, so it counts source pixels, not the 1024 x 683 output.
  state.counters["Mpixel/s"] = benchmark::Counter(double(input.width()) * input.height() / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void resampleWithoutFilterBench(benchmark::State& state) {
  for (auto _ : state) {
    QImage out = resampleWithoutFilter(photo(), kWebSize);
    benchmark::DoNotOptimize(out);
  }
}

// Enlarging the web-size result three times: every output pixel costs the full kernel.
void enlargeBicubic(benchmark::State& state) {
  // The small picture is made before the loop; the timed step enlarges it to 3072 x 2049.
  const QImage small = resample(photo(), kWebSize, ResampleFilter::Bicubic);
  for (auto _ : state) {
    QImage out = resample(small, kWebSize * 3, ResampleFilter::Bicubic);
    benchmark::DoNotOptimize(out);
  }
}

void rotateBench(benchmark::State& state, double degrees) {
  for (auto _ : state) {
    QImage out = rotate(photo(), degrees, qRgb(255, 255, 255));
    if (out.isNull()) state.SkipWithError("rotate failed");
    benchmark::DoNotOptimize(out);
  }
}

}  // namespace

// Each capture registers resampleFilter under its own name with the given filter and source.
BENCHMARK_CAPTURE(resampleFilter, Nearest24MpToWeb, ResampleFilter::Nearest, photo)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(resampleFilter, Bilinear24MpToWeb, ResampleFilter::Bilinear, photo)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(resampleFilter, Bicubic24MpToWeb, ResampleFilter::Bicubic, photo)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(resampleFilter, BicubicTranslucent24MpToWeb, ResampleFilter::Bicubic,
                  translucentPhoto)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(resampleWithoutFilterBench)->Unit(benchmark::kMillisecond);
BENCHMARK(enlargeBicubic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rotateBench, Quarter24Mp, 90.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rotateBench, Thirty24Mp, 30.0)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
