#!/usr/bin/env bash
# Seeds for fuzz_tiff: small TIFF files in the layouts, depths and compressions the reader handles.
set -euo pipefail
out="$1"
g=(-size 16x12 gradient:red-blue)
convert "${g[@]}" -depth 8 -compress None "$out/seed-rgb.tif"
convert "${g[@]}" -depth 16 -compress LZW "$out/seed-rgb16-lzw.tif"
convert "${g[@]}" -depth 8 -compress Zip -define tiff:tile-geometry=16x16 "$out/seed-tiled-zip.tif"
convert "${g[@]}" -depth 8 -compress None "$out/rgb8.tmp.tif"
tiffcp -c jpeg:90 -r 16 "$out/rgb8.tmp.tif" "$out/seed-ycbcr-jpeg.tif"
rm -f "$out/rgb8.tmp.tif"
convert -size 16x12 gradient:'rgba(255,0,0,0.5)-blue' -depth 8 "$out/seed-alpha.tif"
convert "${g[@]}" -colorspace CMYK -depth 8 "$out/seed-cmyk.tif"
convert "${g[@]}" -colors 16 -type Palette -compress RLE "$out/seed-palette.tif"
convert -size 16x12 gradient:white-black -depth 4 -type Grayscale "$out/seed-grey4.tif"
convert -size 17x12 pattern:checkerboard -monochrome -compress Group4 "$out/seed-g4.tif"
convert -size 17x12 pattern:checkerboard -monochrome -compress Fax "$out/seed-g3.tif"
convert "${g[@]}" -depth 8 -interlace Plane "$out/seed-planar.tif"
convert "${g[@]}" -orient RightTop -units PixelsPerCentimeter -density 118 "$out/seed-oriented.tif"
convert "${g[@]}" -size 8x8 xc:green -size 4x4 xc:red "$out/seed-pages.tif"
convert "${g[@]}" -define tiff:endian=msb "$out/seed-msb.tif"
exiftool -q -overwrite_original -Model=seed -ExposureTime=1/250 "$out/seed-rgb.tif"
