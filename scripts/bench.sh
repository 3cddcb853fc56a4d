#!/usr/bin/env bash
# Builds in release mode and runs the benchmarks (readers, resampling, encoding). Extra arguments go to the benchmark program
# (for example --benchmark_filter=Jpeg).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-release"
bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench_imaging bench_resample bench_encode bench_preview_render
for bench in bench_imaging bench_resample bench_encode bench_preview_render; do
  "$build/bench/$bench" "$@"
done
# The whole-process comparisons with other tools: bench/compare_resample.sh (resampling) and
# bench/compare_encode.sh (JPEG and PNG encoding against cjpeg and ImageMagick)
