// How much cheaper a header read and a reduced decode are than a full decode of a 24-megapixel
// photo. Listing a folder and drawing thumbnails rely on both.
#include "encoders.h"
#include "imaging/registry.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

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

void jpegInfo(benchmark::State& state, const QString& path) {
  for (auto _ : state) {
    auto info = readInfo(path);
    if (!info) state.SkipWithError("info failed");
    benchmark::DoNotOptimize(info);
  }
}

void jpegFullDecode(benchmark::State& state, const QString& path) {
  for (auto _ : state) {
    auto image = readImage(path);
    if (!image) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image);
  }
}

// Asks for an eighth of the photo's size, the smallest reduction DCT scaling serves.
void jpegReducedDecodeEighth(benchmark::State& state, const QString& path) {
  const auto info = readInfo(path);
  if (!info) return state.SkipWithError("info failed");
  ReadOptions options;
  options.reduceTo = QSize(info->width / 8, info->height / 8);
  for (auto _ : state) {
    auto image = readImage(path, 0, options);
    if (!image || image->pixels.width() > (info->width + 7) / 8)
      state.SkipWithError("reduced decode failed");
    benchmark::DoNotOptimize(image);
  }
}

void registerFor(const char* label, const QString& path) {
  using benchmark::RegisterBenchmark;
  RegisterBenchmark((std::string("JpegInfo/") + label).c_str(), jpegInfo, path)
      ->Unit(benchmark::kMicrosecond);
  RegisterBenchmark((std::string("JpegFullDecode/") + label).c_str(), jpegFullDecode, path)
      ->Unit(benchmark::kMillisecond);
  RegisterBenchmark((std::string("JpegReducedDecodeEighth/") + label).c_str(),
                    jpegReducedDecodeEighth, path)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

// LUMORA_BENCH_PHOTO names a real photo to measure beside the generated one (for example one of
// the corpus that ../shared/corpus.sh builds).
int main(int argc, char** argv) {
  registerFor("generated24mp", photoPath());
  if (const char* photo = std::getenv("LUMORA_BENCH_PHOTO"); photo && *photo)
    registerFor("photo", QString::fromLocal8Bit(photo));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
