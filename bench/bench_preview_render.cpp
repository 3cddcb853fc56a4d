// Rendering the preview picture from an 800 x 800 cached picture by the run's steps, for the
// settings a slider or a page changes: what one re-render costs before it is painted.
#include "imagelist/preview_render.h"
#include "synthetic_photo.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

using lumora::TConvertInfo;

// Built once on first use and reused by every benchmark, standing for the 800 x 800 picture the
// cache would hold.
const QImage& cached() {
  static const QImage picture = lumora::bench::syntheticPhoto(800, 800);
  return picture;
}

// Every job gets fresh border and correction records, so each settings lambda can write through
// PBorder and PCorrect; anything it leaves alone keeps its default, and PSizeInfo is set only by
// fitResampled.
TConvertInfo job(const std::function<void(TConvertInfo&)>& settings) {
  TConvertInfo job;
  job.PBorder = std::make_shared<lumora::TBorderInfo>();
  job.PCorrect = std::make_shared<lumora::TCorrectionInfo>();
  settings(job);
  return job;
}

// The plan is made once before the loop from the stored size, the angle, the settings and the view
// size, so only RenderPreview is timed; each result must match plan.Picture in size.
void render(benchmark::State& state, const TConvertInfo& settings, float angle) {
  // An image stored at 2400 x 2400, shown in a 900 x 700 view.
  const lumora::TPreviewPlan plan = lumora::PlanPreview({2400, 2400}, angle, settings, {900, 700});
  for (auto _ : state) {
    QImage out = lumora::RenderPreview(cached(), plan);
    if (out.size() != plan.Picture) state.SkipWithError("wrong size");
    benchmark::DoNotOptimize(out);
  }
}

void brightness(benchmark::State& state) {
  render(state, job([](TConvertInfo& j) { j.PCorrect->Brightness = 154; }), 0);
}
void contrastSaturation(benchmark::State& state) {
  render(state, job([](TConvertInfo& j) {
           j.PCorrect->Contrast = 30;
           j.PCorrect->Saturation = -40;
         }),
         0);
}
void grey(benchmark::State& state) {
  render(state, job([](TConvertInfo& j) { j.PCorrect->Grayscale = true; }), 0);
}
void blur(benchmark::State& state) {
  // state.range(0) is the argument the run was registered with: 1, 5 or 10, one run for each.
  render(state, job([&](TConvertInfo& j) { j.PCorrect->Blur = int(state.range(0)); }), 0);
}
void sharpen(benchmark::State& state) {
  render(state, job([](TConvertInfo& j) { j.PCorrect->Sharpen = 60; }), 0);
}
void borderTurned(benchmark::State& state) {
  // A border of 60 on every side, planned with an angle of 90.
  render(state, job([](TConvertInfo& j) {
           j.PBorder->ApplyBorder = true;
           j.PBorder->Left = j.PBorder->Right = j.PBorder->Top = j.PBorder->Bottom = 60;
         }),
         90);
}
void fitResampled(benchmark::State& state) {
  // The only job with a resize: by size to 1000 x 600, wrapped in TResizeInfo through a
  // TResizeSubInfo built from the size record.
  render(state, job([](TConvertInfo& j) {
           auto info = std::make_shared<lumora::TResizeInfo>();
           info->ResizeType = lumora::rtBySize;
           lumora::TResizeBySizeInfo size;
           size.Width = 1000;
           size.Height = 600;
           size.Rule = 2;  // Center: resample, then the canvas
           info->PInfo = std::make_shared<lumora::TResizeSubInfo>(size);
           j.PSizeInfo = info;
         }),
         0);
}

}  // namespace

BENCHMARK(brightness)->Unit(benchmark::kMillisecond);
BENCHMARK(contrastSaturation)->Unit(benchmark::kMillisecond);
BENCHMARK(grey)->Unit(benchmark::kMillisecond);
BENCHMARK(blur)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(sharpen)->Unit(benchmark::kMillisecond);
BENCHMARK(borderTurned)->Unit(benchmark::kMillisecond);
BENCHMARK(fitResampled)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
