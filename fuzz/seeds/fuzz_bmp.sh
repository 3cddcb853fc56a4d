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
# ImageMagick compresses only 8-bit palettes; RLE4 is written here: a run, an absolute run, the end.
/usr/bin/python3 - "$out/seed-rle4.bmp" <<'PY'
import struct, sys
palette = b"".join(bytes((i * 16, 255 - i * 16, i * 8, 0)) for i in range(16))
rle = bytes((4, 0x12, 0, 0, 0, 4, 0x34, 0x56, 0, 1))
info = struct.pack("<IiiHHIIiiII", 40, 4, 2, 1, 4, 2, len(rle), 0, 0, 16, 0)
offset = 14 + len(info) + len(palette)
header = b"BM" + struct.pack("<IHHI", offset + len(rle), 0, 0, offset)
open(sys.argv[1], "wb").write(header + info + palette + rle)
PY
convert -size 16x12 pattern:checkerboard -monochrome "$out/seed-1bit.bmp"
convert -size 16x12 gradient:red-blue -define bmp:subtype=RGB565 "$out/seed-565.bmp"
convert -size 16x12 gradient:red-blue -define bmp:subtype=RGB555 "$out/seed-555.bmp"
