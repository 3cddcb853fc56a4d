#!/usr/bin/env bash
# Seeds for fuzz_jpeg2000: small lossless JP2 files and codestreams written by opj_compress.
set -euo pipefail
out="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 16x12 gradient:red-blue -depth 8 "$work/rgb.ppm"
convert -size 16x12 gradient:white-black -depth 8 "$work/grey.pgm"
convert -size 16x12 gradient:white-black -depth 16 "$work/grey16.pgm"
convert -size 16x12 gradient:'rgba(255,0,0,0.5)-blue' -depth 8 "$work/rgba.pam"
# 4:2:0 chroma: a full luma plane, then two quarter-size planes.
{
  convert -size 16x12 gradient:white-black -depth 8 gray:-
  convert -size 8x6 gradient:gray20-gray80 -depth 8 gray:-
  convert -size 8x6 gradient:gray90-gray10 -depth 8 gray:-
} >"$work/ycc.raw"
opj() { opj_compress -n 3 "$@" >/dev/null; }
opj -i "$work/rgb.ppm" -o "$out/seed-rgb.jp2"
opj -i "$work/rgb.ppm" -o "$out/seed-tiled.j2k" -t 8,8
opj -i "$work/grey.pgm" -o "$out/seed-grey.j2k"
opj -i "$work/grey16.pgm" -o "$out/seed-grey16.jp2"
opj -i "$work/rgba.pam" -o "$out/seed-rgba.jp2"
opj -i "$work/rgb.ppm" -o "$out/seed-lossy.jp2" -r 20 -I
opj -i "$work/ycc.raw" -o "$out/seed-ycc.j2k" -F 16,12,3,8,u@1x1:2x2:2x2
