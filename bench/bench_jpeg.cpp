// How much cheaper a header read and a reduced decode are than a full decode of a 24-megapixel
// photo. Listing a folder and drawing thumbnails rely on both.
#include "encoders.h"
#include "imaging/registry.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace lumora::imaging;

namespace {

// A 6000 x 4000 picture with smooth gradients and fine detail, encoded at quality 90: about the
// size and entropy of a camera photo.
const QString& photoPath() {
  static QTemporaryDir dir;
  static const QString path = [] {
    QImage picture(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
      for (int x = 0; x < picture.width(); ++x) {
        const int detail = int((x * 2654435761u ^ y * 40503u) >> 27);
        row[x] = qRgb((x / 24 + detail) & 255, (y / 16 + detail) & 255,
                      int(128 + 100 * std::sin((x + y) / 300.0)));
      }
    }
    const QString p = dir.filePath(QStringLiteral("photo24mp.jpg"));
    QFile file(p);
    if (!file.open(QIODevice::WriteOnly)) std::abort();
    file.write(lumora::testing::encodeJpeg(picture, {.quality = 90}));
    return p;
  }();
  return path;
}

void BM_JpegInfo(benchmark::State& state) {
  const QString& path = photoPath();
  for (auto _ : state) {
    auto info = readInfo(path);
    if (!info) state.SkipWithError("info failed");
    benchmark::DoNotOptimize(info);
  }
}
BENCHMARK(BM_JpegInfo)->Unit(benchmark::kMicrosecond);

void BM_JpegFullDecode(benchmark::State& state) {
  const QString& path = photoPath();
  for (auto _ : state) {
    auto image = readImage(path);
    if (!image) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_JpegFullDecode)->Unit(benchmark::kMillisecond);

void BM_JpegReducedDecodeEighth(benchmark::State& state) {
  const QString& path = photoPath();
  ReadOptions options;
  options.reduceTo = QSize(750, 500);
  for (auto _ : state) {
    auto image = readImage(path, 0, options);
    if (!image || image->pixels.width() != 750) state.SkipWithError("reduced decode failed");
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_JpegReducedDecodeEighth)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
