#!/usr/bin/env bash
# Seeds for fuzz_pcx: small PCX files in the depths the reader handles, RLE and raw.
set -euo pipefail
out="$1"
convert -size 16x12 gradient:red-blue "$out/seed-24bit.pcx"
convert -size 16x12 gradient:red-blue -colors 16 -type Palette "$out/seed-8bit.pcx"
convert -size 16x12 gradient:white-black -type Grayscale "$out/seed-grey.pcx"
convert -size 17x12 pattern:checkerboard -monochrome "$out/seed-mono.pcx"
convert -size 16x12 gradient:'rgba(255,0,0,0.5)-blue' "$out/seed-alpha.pcx"
convert -size 16x12 gradient:red-blue -compress None "$out/seed-raw.pcx"
