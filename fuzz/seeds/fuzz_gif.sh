#!/usr/bin/env bash
# Seeds for fuzz_gif: small still and animated GIF files with every disposal method,
# transparency, local palettes, interlacing and a frame partly off the screen.
set -euo pipefail
out="$1"
convert -size 16x12 gradient:red-blue -colors 16 "$out/seed.gif"
convert -size 16x12 gradient:red-blue -colors 16 -interlace GIF "$out/seed-interlaced.gif"
convert -size 16x12 xc:none -fill red -draw 'rectangle 2,2 9,7' "$out/seed-transparent.gif"
convert -size 16x12 xc:red \
  -dispose None -page 16x12+2+2 -size 6x4 xc:blue \
  -dispose Background -page +8+4 -size 5x5 xc:green \
  -dispose Previous -page +12+9 -size 8x8 xc:yellow \
  -dispose None -page +0+0 -size 3x3 xc:none \
  +map "$out/seed-animated.gif"
convert -size 16x12 gradient:red-blue -colors 8 \( -size 8x8 gradient:green-yellow -colors 4 \) \
  -interlace GIF "$out/seed-local-palettes.gif"
