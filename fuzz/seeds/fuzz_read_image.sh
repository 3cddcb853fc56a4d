#!/usr/bin/env bash
# Seeds for fuzz_read_image: small valid JPEG and PNG files of every kind the readers handle.
set -euo pipefail
out="$1"
convert -size 16x12 gradient:red-blue "$out/seed.jpg"
convert -size 16x12 gradient:red-blue -interlace JPEG "$out/seed-progressive.jpg"
convert -size 16x12 gradient:red-blue -colorspace CMYK "$out/seed-cmyk.jpg"
exiftool -q -overwrite_original -Model=seed -Orientation#=6 -IPTC:Keywords=seed "$out/seed.jpg"
convert -size 16x12 gradient:red-blue "$out/seed.png"
convert -size 16x12 gradient:red-blue -interlace PNG "$out/seed-adam7.png"
convert -size 16x12 gradient:'rgba(255,0,0,0.5)-blue' "$out/seed-alpha.png"
convert -size 16x12 gradient:red-blue -colors 16 "$out/seed-palette.png"
