#!/usr/bin/env bash
# Seeds for fuzz_pcx: small PCX files in the depths the reader handles, RLE and raw.
set -euo pipefail
out="$1"
convert -size 16x12 gradient:red-blue "$out/seed-24bit.pcx"
convert -size 16x12 gradient:red-blue -colors 16 -type Palette "$out/seed-8bit.pcx"
convert -size 16x12 gradient:'rgba(255,0,0,0.5)-blue' "$out/seed-alpha.pcx"
convert -size 16x12 gradient:red-blue -compress None "$out/seed-raw.pcx"
/usr/bin/python3 - "$out" <<'PY'
import struct, sys
from PIL import Image
out = sys.argv[1]
w, h = 17, 6
Image.new('1', (w, h)).save(out + '/seed-mono.pcx')
grey = Image.new('L', (w, h)); grey.putdata([(x * 15 + y * 40) % 256 for y in range(h) for x in range(w)])
grey.save(out + '/seed-grey.pcx')

# The planar and packed 16-colour layouts, written by hand.
def rle(raw):
    enc, i = bytearray(), 0
    while i < len(raw):
        n = 1
        while i + n < len(raw) and raw[i + n] == raw[i] and n < 63:
            n += 1
        if n > 1 or raw[i] >= 0xC0:
            enc.append(0xC0 | n)
        enc.append(raw[i]); i += n
    return bytes(enc)

def pcx(bpp, planes, bpl, lines):
    palette = bytes(v for i in range(16) for v in (i * 16, 255 - i * 16, i * 8))
    head = struct.pack('<BBBBHHHHHH48sBBHH', 10, 5, 1, bpp, 0, 0, w - 1, h - 1, 72, 72,
                       palette, 0, planes, bpl, 1)
    return head + bytes(128 - len(head)) + rle(bytes(lines))

index = lambda x, y: (x // 2 + y) % 16
planar = []
for y in range(h):
    for p in range(4):
        row = bytearray(4)
        for x in range(w):
            row[x // 8] |= ((index(x, y) >> p) & 1) << (7 - x % 8)
        planar += row
open(out + '/seed-planar.pcx', 'wb').write(pcx(1, 4, 4, planar))
packed = []
for y in range(h):
    row = bytearray(10)
    for x in range(w):
        row[x // 2] |= index(x, y) << (4 if x % 2 == 0 else 0)
    packed += row
open(out + '/seed-4bit.pcx', 'wb').write(pcx(4, 1, 10, packed))
PY
