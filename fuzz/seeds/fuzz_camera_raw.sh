#!/usr/bin/env bash
# Seeds for fuzz_camera_raw: TIFF structures carrying DNG tags, as raw containers are built.
set -euo pipefail
out="$1"
g=(-size 16x12 gradient:red-blue)
convert "${g[@]}" -depth 16 -compress None "TIFF:$out/seed-rgb16.dng"
convert "${g[@]}" -depth 8 -define tiff:tile-geometry=16x16 "TIFF:$out/seed-tiled.dng"
convert -size 16x12 gradient:white-black -depth 16 -type Grayscale "TIFF:$out/seed-grey16.dng"
for f in "$out"/*.dng; do
  exiftool -q -overwrite_original -DNGVersion=1.4.0.0 -UniqueCameraModel=seed -Make=Seed -Model=S1 "$f" || true
done
