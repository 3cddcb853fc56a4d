#!/usr/bin/env bash
# Seeds for fuzz_pnm: every PNM kind, ASCII and binary, 8 and 16-bit, and PAM.
set -euo pipefail
out="$1"
convert -size 16x12 gradient:red-blue -depth 8 "$out/seed.ppm"
convert -size 16x12 gradient:red-blue -compress None "$out/seed-ascii.ppm"
convert -size 16x12 gradient:red-blue -depth 16 "$out/seed-16bit.ppm"
convert -size 16x12 gradient:white-black "$out/seed.pgm"
convert -size 16x12 gradient:white-black -compress None "$out/seed-ascii.pgm"
convert -size 17x12 pattern:checkerboard "$out/seed.pbm"
convert -size 17x12 pattern:checkerboard -compress None "$out/seed-ascii.pbm"
convert -size 16x12 gradient:'rgba(255,0,0,0.5)-blue' "$out/seed.pam"
printf 'P2\n# comment\n3 2 # more\n1000\n0 500 1000\n1 2 3\n' >"$out/seed-comments.pgm"
