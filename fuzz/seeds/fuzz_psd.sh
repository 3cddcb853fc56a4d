#!/usr/bin/env bash
# Seeds for fuzz_psd: small PSD and PSB files in the colour modes and depths the reader handles.
set -euo pipefail
out="$1"
convert -size 16x12 gradient:red-blue -depth 8 -compress RLE "$out/seed-rgb.psd"
convert -size 16x12 gradient:red-blue -depth 8 -compress None "$out/seed-raw.psd"
convert -size 16x12 gradient:red-blue -depth 16 "$out/seed-16bit.psd"
convert -size 16x12 gradient:'rgba(255,0,0,0.5)-blue' -depth 8 "$out/seed-alpha.psd"
convert -size 16x12 gradient:white-black -depth 8 -type Grayscale "$out/seed-grey.psd"
convert -size 16x12 gradient:red-blue -depth 8 -colors 16 -type Palette "$out/seed-indexed.psd"
convert -size 17x12 pattern:checkerboard -monochrome "$out/seed-bitmap.psd"
convert -size 16x12 gradient:red-blue -depth 8 -colorspace CMYK "$out/seed-cmyk.psd"
convert -size 16x12 gradient:red-blue -depth 8 -units PixelsPerInch -density 300 "$out/seed-dpi.psd"
convert -size 16x12 gradient:red-blue -depth 8 "$out/seed.psb"
