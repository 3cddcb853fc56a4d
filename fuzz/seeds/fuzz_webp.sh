#!/usr/bin/env bash
# Seeds for fuzz_webp: small lossy, lossless, alpha, metadata-carrying and animated WebP files.
set -euo pipefail
out="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
/usr/bin/convert -size 16x12 gradient:red-blue "$tmp/a.png"
/usr/bin/convert -size 16x12 gradient:'rgba(255,0,0,0.5)-blue' "$tmp/alpha.png"
/usr/bin/convert -size 16x12 gradient:green-yellow "$tmp/b.png"
cwebp -quiet -q 80 "$tmp/a.png" -o "$out/seed-lossy.webp"
cwebp -quiet -lossless "$tmp/a.png" -o "$out/seed-lossless.webp"
cwebp -quiet -q 80 "$tmp/alpha.png" -o "$out/seed-lossy-alpha.webp"
cwebp -quiet -lossless -exact "$tmp/alpha.png" -o "$out/seed-lossless-alpha.webp"
img2webp -lossless "$tmp/a.png" "$tmp/alpha.png" "$tmp/b.png" -o "$out/seed-animated.webp" >/dev/null 2>&1
img2webp -lossy -q 60 "$tmp/b.png" "$tmp/a.png" -o "$out/seed-animated-lossy.webp" >/dev/null 2>&1
printf 'II*\0\10\0\0\0\1\0\22\1\3\0\1\0\0\0\6\0\0\0\0\0\0\0' >"$tmp/exif"
webpmux -set exif "$tmp/exif" "$out/seed-lossy.webp" -o "$out/seed-exif.webp" >/dev/null 2>&1
