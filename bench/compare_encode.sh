#!/usr/bin/env bash
# Converts one 24-megapixel photo-like PPM to JPEG at quality 80 with our writer, with cjpeg
# (libjpeg-turbo's own command-line encoder) and with ImageMagick, and to PNG at zlib level 6
# (no row filter) with our writer and with ImageMagick, each on one thread. Prints each tool's
# best time, its megapixels per second and, for JPEG, the ratio of our time to cjpeg's. The times
# are whole processes: start-up, reading the PPM, encoding and writing the file.
#
# Environment: LUMORA_BUILD_DIR (default build-release), JOBS (build jobs, default all cores),
# RUNS (timed runs per tool, the best counts; default 5), IM_CONVERT (ImageMagick's convert,
# default convert), CJPEG (default cjpeg).
set -euo pipefail
source "$(dirname "$0")/compare_lib.sh"
cjpeg="${CJPEG:-cjpeg}"

build_bench_tool lumora-encode-tool
make_work_dir
photo="$work/photo.ppm"
width=6000 height=4000
"$tool" --make-photo ${width}x${height} "$photo"
megapixels=$(awk "BEGIN { print $width * $height / 1e6 }")

export MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1
# ImageMagick's PNG quality is two digits: the zlib level, then the row filter (0 = none).
declare -A commands=(
  [lumora-jpeg]="\"$tool\" --quality 80 \"$photo\" \"$work/lumora-jpeg.jpg\""
  [cjpeg-jpeg]="\"$cjpeg\" -quality 80 -outfile \"$work/cjpeg-jpeg.jpg\" \"$photo\""
  [imagemagick-jpeg]="\"$convert\" -limit thread 1 \"$photo\" -quality 80 \"$work/imagemagick-jpeg.jpg\""
  [lumora-png]="\"$tool\" --png-level 6 \"$photo\" \"$work/lumora-png.png\""
  [imagemagick-png]="\"$convert\" -limit thread 1 \"$photo\" -quality 60 \"$work/imagemagick-png.png\""
)
order=(lumora-jpeg cjpeg-jpeg imagemagick-jpeg lumora-png imagemagick-png)

rate() { awk "BEGIN { printf \"%.1f\", $megapixels * 1000 / $1 }"; }

declare -A wall_ms cpu_ms
printf '%-18s %10s %10s %10s %10s %10s\n' tool "wall ms" "cpu ms" "MP/s wall" "MP/s cpu" "bytes"
for name in "${order[@]}"; do
  read -r wall cpu < <(measure "$name")
  wall_ms[$name]=$wall cpu_ms[$name]=$cpu
  out="$work/$name.jpg"
  [[ $name == *-png ]] && out="$work/$name.png"
  printf '%-18s %10s %10s %10s %10s %10s\n' "$name" "$wall" "$cpu" "$(rate "$wall")" \
    "$(rate "$cpu")" "$(stat -c %s "$out")"
done
awk -v w="${wall_ms[lumora-jpeg]}" -v cw="${wall_ms[cjpeg-jpeg]}" \
  -v c="${cpu_ms[lumora-jpeg]}" -v cc="${cpu_ms[cjpeg-jpeg]}" \
  'BEGIN { printf "JPEG time ours / cjpeg: %.2f wall, %.2f cpu (target: at most 1.10)\n", w / cw, c / cc }'
echo "lumora jpeg stages (one more run): $("$tool" --quality 80 "$photo" "$work/lumora-jpeg.jpg" 2>&1)"
echo "lumora png stages (one more run): $("$tool" --png-level 6 "$photo" "$work/lumora-png.png" 2>&1)"
