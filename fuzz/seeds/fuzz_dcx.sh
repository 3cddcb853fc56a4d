#!/usr/bin/env bash
# Seeds for fuzz_dcx: multi-page DCX files.
set -euo pipefail
out="$1"
convert -size 16x12 gradient:red-blue gradient:white-black pattern:checkerboard "$out/seed-3pages.dcx"
convert -size 9x5 gradient:red-blue -colors 8 "$out/seed-1page.dcx"
