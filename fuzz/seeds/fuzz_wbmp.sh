#!/usr/bin/env bash
# Seeds for fuzz_wbmp: small WBMP files, one with a width needing two header bytes.
set -euo pipefail
out="$1"
convert -size 17x12 pattern:checkerboard "$out/seed.wbmp"
convert -size 130x3 pattern:checkerboard "$out/seed-wide.wbmp"
