#!/usr/bin/env bash
# Seeds for fuzz_tga: true colour, grey, colour-mapped and alpha TGA files, raw and RLE.
set -euo pipefail
out="$1"
convert -size 16x12 gradient:red-blue "$out/seed-24bit.tga"
convert -size 16x12 gradient:red-blue -compress RLE "$out/seed-24bit-rle.tga"
convert -size 16x12 gradient:'rgba(255,0,0,0.5)-blue' "$out/seed-alpha.tga"
convert -size 16x12 gradient:white-black -type Grayscale -compress RLE "$out/seed-grey-rle.tga"
convert -size 16x12 gradient:red-blue -colors 16 -type Palette "$out/seed-mapped.tga"
convert -size 16x12 gradient:red-blue -colors 16 -type Palette -compress RLE "$out/seed-mapped-rle.tga"
