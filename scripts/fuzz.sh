#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one of them.
#   scripts/fuzz.sh [TARGET] [SECONDS]     default: fuzz_read_image for 60 seconds
# Findings land in fuzz/findings/; a file that once broke a reader belongs in
# tests/data/crashers/ afterwards.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:-fuzz_read_image}"
seconds="${2:-60}"
build="$root/build-fuzz"
bash "$root/scripts/deps.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DLUMORA_FUZZ=ON \
  -DLUMORA_BUILD_TESTS=OFF -DLUMORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "$target"
corpus="$build/corpus-$target"
mkdir -p "$corpus" "$root/fuzz/findings"

# Start from small valid files, so the fuzzer begins inside the formats rather than at their
# signatures: fuzz/seeds/TARGET.sh DIR writes them.
if [ -z "$(ls -A "$corpus")" ] && [ -f "$root/fuzz/seeds/$target.sh" ]; then
  bash "$root/fuzz/seeds/$target.sh" "$corpus"
fi
"$build/fuzz/$target" -max_total_time="$seconds" -artifact_prefix="$root/fuzz/findings/" "$corpus"
