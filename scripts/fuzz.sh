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
# signatures.
if [ -z "$(ls -A "$corpus")" ]; then
  case "$target" in
    fuzz_read_image)
      convert -size 16x12 gradient:red-blue "$corpus/seed.jpg"
      convert -size 16x12 gradient:red-blue -interlace JPEG "$corpus/seed-progressive.jpg"
      convert -size 16x12 gradient:red-blue -colorspace CMYK "$corpus/seed-cmyk.jpg"
      exiftool -q -overwrite_original -Model=seed -Orientation#=6 -IPTC:Keywords=seed \
        "$corpus/seed.jpg"
      convert -size 16x12 gradient:red-blue "$corpus/seed.png"
      convert -size 16x12 gradient:red-blue -interlace PNG "$corpus/seed-adam7.png"
      convert -size 16x12 gradient:'rgba(255,0,0,0.5)-blue' "$corpus/seed-alpha.png"
      convert -size 16x12 gradient:red-blue -colors 16 "$corpus/seed-palette.png"
      ;;
    fuzz_photoshop_resources)
      printf '8BIM\x04\x04\x00\x00\x00\x00\x00\x06\x1c\x02\x19\x00\x01x' >"$corpus/seed-iptc"
      ;;
  esac
fi
"$build/fuzz/$target" -max_total_time="$seconds" -artifact_prefix="$root/fuzz/findings/" "$corpus"
