#!/usr/bin/env bash
# Shrinks one 24-megapixel photo to fit 1024 x 768 with our bicubic filter, with ImageMagick and
# with libvips, each on one thread, and prints each tool's time and the PSNR of its result
# against a Lanczos reference. Every tool reads the same JPEG and writes a PPM, so the times
# include decoding and writing, as a conversion would.
#
# Environment: LUMORA_BUILD_DIR (default build-release), JOBS (build jobs, default all cores),
# RUNS (timed runs per tool, the best counts; default 5), IM_CONVERT and IM_COMPARE (the
# ImageMagick programs, default convert and compare).
set -euo pipefail
source "$(dirname "$0")/compare_lib.sh"
compare="${IM_COMPARE:-compare}"

build_bench_tool lumora-resample-tool
make_work_dir
photo="$work/photo.jpg"
"$tool" --make-photo 6000x4000 "$photo"

# 1024 / 6000 and 683 / 4000: what fitting 6000 x 4000 into 1024 x 768 gives, rounded.
width=1024 height=683
hscale=$(awk "BEGIN { printf \"%.10f\", $width / 6000 }")
vscale=$(awk "BEGIN { printf \"%.10f\", $height / 4000 }")

export MAGICK_THREAD_LIMIT=1 VIPS_CONCURRENCY=1 OMP_NUM_THREADS=1
declare -A commands=(
  [lumora]="\"$tool\" --filter bicubic \"$photo\" \"$work/lumora.ppm\" ${width}x${height}"
  [imagemagick]="\"$convert\" -limit thread 1 \"$photo\" -resize ${width}x768 \"$work/imagemagick.ppm\""
  [vips]="vips resize \"$photo\" \"$work/vips.ppm\" $hscale --vscale $vscale"
)
order=(lumora imagemagick vips)

# The reference: ImageMagick's separable Lanczos (which is also its default filter for an
# opaque reduction), and as a second opinion the cylindrical (EWA) Lanczos of -distort.
"$convert" "$photo" -filter Lanczos -resize "${width}x${height}!" "$work/reference.ppm"
"$convert" "$photo" -filter Lanczos -distort Resize "${width}x${height}!" "$work/reference-ewa.ppm"

psnr() {  # prints the PSNR in dB of $1 against $2 (compare reports it on stderr)
  "$compare" -metric PSNR "$1" "$2" null: >/dev/null 2>"$work/psnr" || true
  cat "$work/psnr"
}

printf '%-12s %10s %10s %14s %14s  %s\n' tool "wall ms" "cpu ms" "PSNR Lanczos" "PSNR EWA" size
for name in "${order[@]}"; do
  read -r wall cpu < <(measure "$name")
  out="$work/$name.ppm"
  size=$(identify -format '%wx%h' "$out")
  printf '%-12s %10s %10s %14s %14s  %s\n' "$name" "$wall" "$cpu" \
    "$(psnr "$out" "$work/reference.ppm")" "$(psnr "$out" "$work/reference-ewa.ppm")" "$size"
done
echo "lumora stages (one more run): $("$tool" --filter bicubic "$photo" "$work/lumora.ppm" ${width}x${height} 2>&1)"
