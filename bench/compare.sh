#!/usr/bin/env bash
# The headline comparison: lumora-cli against ImageMagick, GraphicsMagick and libvips on the photo
# corpus (24 real photographs), task by task, in one run on this machine.
#
#   bench/compare.sh [TASK...]        tasks T1..T6, all by default
#
# Each pair of tools is run alternately (ours, peer, ours, peer, ...) so that a change in the
# machine's load hits both; the medians of RUNS runs are reported with wall and processor
# seconds, peak memory and the bytes written. Results go to standard output as a Markdown table.
#
# Environment: CORPUS (default /tmp/lumora-corpus, built with ../shared/corpus.sh when missing),
# RUNS (default 5), LUMORA_BUILD_DIR (default build-release).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LUMORA_BUILD_DIR:-$root/build-release}"
corpus="${CORPUS:-/tmp/lumora-corpus}"
runs="${RUNS:-5}"
tasks=("$@")
[ ${#tasks[@]} -eq 0 ] && tasks=(T1 T2 T3 T4 T5 T6)

bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target lumora-cli >/dev/null
cli="$build/src/cli/lumora-cli"
[ -f "$corpus/MANIFEST.txt" ] || bash "$root/../shared/corpus.sh" "$corpus" >/dev/null
mapfile -t photos < <(find "$corpus" -maxdepth 1 -name '*.jpg' | sort)
megapixels=$(identify-im6.q16 -format '%w %h\n' "${photos[@]}" |
  awk '{ s += $1 * $2 } END { printf "%.0f", s / 1e6 }')

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One timed run of a command line into a fresh output folder: prints wall, cpu (s), peak KiB and
# the bytes the run wrote.
timed() {
  local out=$1
  shift
  rm -rf "$out" && mkdir -p "$out"
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" bash -c "$*" >/dev/null 2>&1 || true
  local wall user sys peak
  read -r wall user sys peak <"$work/time"
  local bytes
  bytes=$(du -sb "$out" | cut -f1)
  awk -v w="$wall" -v u="$user" -v s="$sys" -v p="$peak" -v b="$bytes" \
    'BEGIN { printf "%.3f %.3f %d %d\n", w, u + s, p, b }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Runs ours and the peer alternately and prints one table row per tool.
pair() {
  local task=$1 ours=$2 peer_name=$3 peer=$4
  : >"$work/ours" && : >"$work/peer"
  for _ in $(seq "$runs"); do
    timed "$work/out-ours" "$ours" >>"$work/ours"
    timed "$work/out-peer" "$peer" >>"$work/peer"
  done
  local name file
  for name in ours peer; do
    file="$work/$name"
    local w c m b
    w=$(cut -d' ' -f1 "$file" | median)
    c=$(cut -d' ' -f2 "$file" | median)
    m=$(cut -d' ' -f3 "$file" | median)
    b=$(cut -d' ' -f4 "$file" | median)
    printf '| %s | %s | %.2f | %.2f | %.1f | %.0f | %.1f |\n' "$task" \
      "$([ $name = ours ] && echo lumora-cli || echo "$peer_name")" "$w" "$c" \
      "$(awk -v m="$m" 'BEGIN { print m / 1024 }')" "$b" "$(awk -v w="$w" -v p=${#photos[@]} 'BEGIN { print p / w }')"
  done
  local ratio
  ratio=$(awk -v a="$(cut -d' ' -f1 "$work/ours" | median)" -v b="$(cut -d' ' -f1 "$work/peer" | median)" \
    'BEGIN { printf "%.2f", a / b }')
  printf '| %s | ratio ours/%s | %s | | | | |\n' "$task" "$peer_name" "$ratio"
}

# Mean PSNR of a task's outputs (in $1, named like the sources) against Lanczos references made
# from full decodes at each output's own size (tools round the fitted size differently).
mean_psnr() {
  local out=$1 total=0 n=0 photo base produced size ref value
  mkdir -p "$work/ref"
  for photo in "${photos[@]}"; do
    base=$(basename "${photo%.*}")
    produced=$(find "$out" -name "$base*.jpg" | head -1)
    [ -n "$produced" ] || continue
    size=$(identify-im6.q16 -format '%wx%h' "$produced" 2>/dev/null)
    ref="$work/ref/$base-$size.png"
    [ -f "$ref" ] || convert-im6.q16 "$photo" -filter Lanczos -resize "$size!" "$ref" 2>/dev/null
    value=$(compare-im6.q16 -metric PSNR "$produced" "$ref" null: 2>&1 >/dev/null | grep -v ParseError || true)
    total=$(awk -v t="$total" -v v="$value" 'BEGIN { print t + v }')
    n=$((n + 1))
  done
  awk -v t="$total" -v n="$n" 'BEGIN { printf "%.2f", (n ? t / n : 0) }'
}

files="${photos[*]@Q}"
# GraphicsMagick's mogrify puts the whole input path below its output folder: give it names
# relative to the corpus.
names=$(cd "$corpus" && printf '%q ' *.jpg)
echo "Corpus: ${#photos[@]} photos, $megapixels megapixels; $runs runs per tool, medians."
echo
echo '| task | tool | wall s | cpu s | peak MiB | bytes | images/s |'
echo '|---|---|---|---|---|---|---|'
for task in "${tasks[@]}"; do
  case $task in
    T1)
      pair T1 "'$cli' -q -o '$work/out-ours' --resize 1024x768 --quality 80 $files" \
        vipsthumbnail "vipsthumbnail --size 1024x768 -o '$work/out-peer/%s.jpg[Q=80]' $files"
      pair T1 "'$cli' -q -o '$work/out-ours' --resize 1024x768 --quality 80 $files" \
        'gm mogrify' "cd '$corpus' && gm mogrify -output-directory '$work/out-peer' -size 1024x768 -resize 1024x768 -quality 80 $names"
      pair T1 "'$cli' -q -o '$work/out-ours' --resize 1024x768 --quality 80 $files" \
        mogrify "mogrify-im6.q16 -path '$work/out-peer' -resize 1024x768 -quality 80 $files"
      # Quality against Lanczos references, for our default (bilinear) and bicubic filters.
      bash -c "'$cli' -q -o '$work/q-ours' --resize 1024x768 --quality 80 $files"
      bash -c "'$cli' -q -o '$work/q-bicubic' --resize 1024x768 --filter bicubic --quality 80 $files"
      mkdir -p "$work/q-im" && bash -c "mogrify-im6.q16 -path '$work/q-im' -resize 1024x768 -quality 80 $files" 2>/dev/null
      echo "| T1 | mean PSNR vs Lanczos: lumora-cli $(mean_psnr "$work/q-ours") dB (bilinear), $(mean_psnr "$work/q-bicubic") dB (bicubic); mogrify $(mean_psnr "$work/q-im") dB | | | | | |"
      ;;
    T2)
      pair T2 "'$cli' -q -o '$work/out-ours' --quality 80 $files" \
        'gm mogrify' "cd '$corpus' && gm mogrify -output-directory '$work/out-peer' -quality 80 $names"
      mkdir -p "$work/cjpeg"
      for photo in "${photos[@]}"; do
        djpeg "$photo" | cjpeg -quality 80 >"$work/cjpeg/$(basename "$photo")"
      done
      # Our outputs keep the sources' metadata by default; without it the bytes are cjpeg's.
      bash -c "'$cli' -q -o '$work/t2-stripped' --quality 80 --strip-exif --strip-iptc $files"
      echo "| T2 | bytes: cjpeg -quality 80 $(du -sb "$work/cjpeg" | cut -f1), lumora-cli without metadata $(du -sb "$work/t2-stripped" | cut -f1) | | | | | |"
      ;;
    T3)
      # The peers write 24-bit PNGs with adaptive filters; so does ours here (its defaults are
      # 32-bit and the "None" filter, as the window's).
      pair T3 "'$cli' -q -o '$work/out-ours' -f png --depth 24 --compression 6 --png-filter all $files" \
        'vips copy' "for f in $files; do b=\$(basename \"\${f%.*}\"); vips copy \"\$f\" '$work/out-peer/'\"\$b.png[compression=6,filter=all]\"; done"
      pair T3 "'$cli' -q -o '$work/out-ours' -f png --depth 24 --compression 6 --png-filter all $files" \
        'gm mogrify' "cd '$corpus' && gm mogrify -output-directory '$work/out-peer' -format png -quality 65 $names"
      ;;
    T4)
      pair T4 "'$cli' -q -o '$work/out-ours' -f tif --compression lzw $files" \
        'gm mogrify' "cd '$corpus' && gm mogrify -output-directory '$work/out-peer' -format tif -compress LZW $names"
      ;;
    T5)
      pair T5 "'$cli' -q -o '$work/out-ours' -f pdf --compression jpeg --one-document all $files" \
        'gm convert' "gm convert $files -quality 80 -compress JPEG '$work/out-peer/all.pdf'"
      ;;
    T6)
      pair T6 "'$cli' -q -o '$work/out-ours' -f gif --resize 640x480 --delay 100 --one-document anim $files" \
        'gm convert' "gm convert -size 640x480 $files -resize 640x480 -delay 10 '$work/out-peer/anim.gif'"
      ;;
    *) echo "unknown task $task" >&2 ;;
  esac
done
