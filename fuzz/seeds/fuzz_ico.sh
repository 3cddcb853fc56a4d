#!/usr/bin/env bash
# Seeds for fuzz_ico: icons of several sizes and depths (ImageMagick stores large images as PNG),
# a hand-made 1-bit icon, and a cursor.
set -euo pipefail
out="$1"
convert -size 32x32 gradient:'rgba(255,0,0,0.5)-blue' -define icon:auto-resize=32,16 "$out/seed-alpha.ico"
convert -size 16x12 gradient:red-blue -colors 16 -type Palette "$out/seed-4bit.ico"
convert -size 16x16 radial-gradient:red-blue -colors 200 -type Palette "$out/seed-8bit.ico"
convert -size 256x256 xc:'rgba(0,128,255,0.75)' -define icon:auto-resize=256,16 "$out/seed-png.ico"
# 2 x 2 pixels, 1 bit: the directory, the header, two colours, two colour rows, two mask rows.
printf '\0\0\1\0\1\0\2\2\2\0\1\0\1\0\100\0\0\0\26\0\0\0' >"$out/seed-1bit.ico"
printf '\50\0\0\0\2\0\0\0\4\0\0\0\1\0\1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\2\0\0\0\0\0\0\0' \
  >>"$out/seed-1bit.ico"
printf '\0\0\0\0\377\377\377\0\100\0\0\0\200\0\0\0\100\0\0\0\0\0\0\0' >>"$out/seed-1bit.ico"
# ImageMagick writes cursors as icons; the type word makes it one, with a hotspot at (3, 5).
convert -size 16x16 gradient:red-blue -colors 16 -type Palette "$out/seed-cursor.cur"
printf '\2\0\1\0\20\20\20\0\3\0\5\0' | dd of="$out/seed-cursor.cur" bs=1 seek=2 conv=notrunc status=none
