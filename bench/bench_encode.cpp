// Encoding a 24-megapixel photo-like picture with the writers a conversion uses most: JPEG at
// quality 80, PNG at zlib level 6 and TIFF with LZW. Each encodes into memory, so the figures are
// the encoder's own, without the disk.
#include "imaging/format_entry.h"
#include "imaging/registry.h"
#include "synthetic_photo.h"

#include <QBuffer>

#include <benchmark/benchmark.h>

using namespace lumora::imaging;

namespace {

// Built on the first call and kept for the process, so all three benchmarks share one 6000 x 4000
// picture (24,000,000 pixels); encode fetches it before its timed loop, so generating it is never
// timed.
const QImage& photo() {
  static const QImage picture = lumora::bench::syntheticPhoto(6000, 4000);
  return picture;
}

// The name is used only to look up a writer; the output goes to a QBuffer over bytes, never to
// disk.
void encode(benchmark::State& state, const char* fileName, TIOParamsVals params) {
  const FormatEntry* entry = writerForFileName(QString::fromLatin1(fileName));
  if (!entry) return state.SkipWithError("no writer for this format");
  const QImage& picture = photo();
  QByteArray bytes;
  for (auto _ : state) {
    // Emptied each iteration so that after the loop bytes holds exactly one encode's output, whose
    // size is reported as MB.
    bytes.clear();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An entry with its own write function is called directly; otherwise writeOnePageDocument
    // encodes through the entry.
    auto written = entry->write ? entry->write(buffer, picture, params, nullptr)
                                : writeOnePageDocument(*entry, buffer, picture, params, nullptr);
    if (!written) return state.SkipWithError(qPrintable(written.error().message));
    benchmark::DoNotOptimize(bytes.data());
  }
  const double megapixels = picture.width() * double(picture.height()) / 1e6;
  // kIsRate divides the total by elapsed seconds: 24 megapixels times 10 iterations in 2 s reports
  // 120 MP/s.
  state.counters["MP/s"] =
      benchmark::Counter(megapixels * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["MB"] = double(bytes.size()) / 1e6;
}

void jpegQ80(benchmark::State& state) {
  TIOParamsVals params;
  params.JPEG_Quality = 80;
  encode(state, "x.jpg", params);
}

void pngLevel6(benchmark::State& state) {
  TIOParamsVals params;
  params.PNG_Compression = 6;
  encode(state, "x.png", params);
}

void tiffLzw(benchmark::State& state) {
  if (!writerForFileName(QStringLiteral("x.tif"))) return state.SkipWithError("no TIFF writer");
  TIOParamsVals params;
  params.TIFF_Compression = 5;  // LZW
  encode(state, "x.tif", params);
}

}  // namespace

BENCHMARK(jpegQ80)->Name("Encode24mp/JpegQ80")->Unit(benchmark::kMillisecond);
BENCHMARK(pngLevel6)->Name("Encode24mp/PngLevel6")->Unit(benchmark::kMillisecond);
BENCHMARK(tiffLzw)->Name("Encode24mp/TiffLzw")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
