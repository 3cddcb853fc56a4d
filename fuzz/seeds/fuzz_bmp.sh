#!/usr/bin/env bash
# Seeds for fuzz_bmp: the BMP header versions, palettes, bit fields, RLE and alpha.
set -euo pipefail
out="$1"
convert -size 16x12 gradient:red-blue "$out/seed-24bit.bmp"
convert -size 16x12 gradient:red-blue BMP3:"$out/seed-v3.bmp"
convert -size 16x12 gradient:red-blue BMP2:"$out/seed-os2.bmp"
convert -size 16x12 gradient:'rgba(255,0,0,0.5)-blue' "$out/seed-alpha.bmp"
convert -size 16x12 gradient:red-blue -colors 16 -type Palette BMP3:"$out/seed-4bit.bmp"
convert -size 16x12 gradient:red-blue -colors 200 -type Palette -compress RLE BMP3:"$out/seed-rle8.bmp"
convert -size 16x12 gradient:red-blue -colors 16 -type Palette -compress RLE BMP3:"$out/seed-rle4.bmp"
convert -size 16x12 pattern:checkerboard -monochrome "$out/seed-1bit.bmp"
convert -size 16x12 gradient:red-blue -define bmp:subtype=RGB565 "$out/seed-565.bmp"
convert -size 16x12 gradient:red-blue -define bmp:subtype=RGB555 "$out/seed-555.bmp"
