#!/usr/bin/env bash
# Seeds for fuzz_tga: true colour, grey, colour-mapped and alpha TGA files, raw and RLE.
set -euo pipefail
out="$1"
convert -size 16x12 gradient:red-blue "$out/seed-24bit.tga"
convert -size 16x12 gradient:red-blue -compress RLE "$out/seed-24bit-rle.tga"
convert -size 16x12 gradient:'rgba(255,0,0,0.5)-blue' "$out/seed-alpha.tga"
convert -size 16x12 gradient:white-black -type Grayscale -compress RLE "$out/seed-grey-rle.tga"
convert -size 16x12 gradient:red-blue -colors 16 -type Palette "$out/seed-mapped.tga"
convert -size 16x12 gradient:red-blue -colors 16 -type Palette -compress RLE "$out/seed-mapped-rle.tga"
/usr/bin/python3 - "$out" <<'PY'
import struct, sys
out = sys.argv[1]
w, h = 7, 5
# 16-bit with an attribute bit, stored from the top-right corner, behind a 2.0 footer whose
# extension area marks the alpha as useful.
pixels = b''.join(struct.pack('<H', (x * 4) << 10 | (y * 6) << 5 | (x + y) | ((x + y) % 2) << 15)
                  for y in range(h) for x in range(w))
head = struct.pack('<BBBHHBHHHHBB', 3, 0, 2, 0, 0, 0, 0, 0, w, h, 16, 0x31) + b'id!'
body = head + pixels
extension = struct.pack('<H', 495) + bytes(492) + b'\x03'
footer = struct.pack('<II', len(body), 0) + b'TRUEVISION-XFILE.\0'
open(out + '/seed-16bit-footer.tga', 'wb').write(body + extension + footer)
# Colour-mapped with 16-bit indices into a 15-bit map starting at entry 250.
cmap = b''.join(struct.pack('<H', i * 1000 % 32768) for i in range(8))
head = struct.pack('<BBBHHBHHHHBB', 0, 1, 1, 250, 8, 15, 0, 0, w, h, 16, 0x20)
idx = b''.join(struct.pack('<H', 250 + (x + y) % 9) for y in range(h) for x in range(w))
open(out + '/seed-mapped16.tga', 'wb').write(head + cmap + idx)
PY
