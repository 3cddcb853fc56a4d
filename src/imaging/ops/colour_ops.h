// Colour operations: grey, brightness/contrast/saturation, blur, sharpen, and the Gaussian blur of
// one 8-bit channel.
//
// Shared rules (those of geometry_ops.h): the source is taken by const reference and never
// changed; the result is Format_RGB32 for opaque input and Format_ARGB32 (not premultiplied) when
// the input has an alpha channel; a null or empty input gives a null image; nothing throws.
// Alpha is never changed: every result has exactly the alpha of its source. Parameters outside
// their documented range are clamped to it. A parameter that means "no change" returns the
// converted copy with every pixel exact. Channel results are rounded to the nearest level and
// clamped to 0..255 once, at the end of each operation.
#pragma once

#include <QImage>

#include <cstdint>

namespace lumora::imaging {

// R = G = B = round(0.299 R + 0.587 G + 0.114 B) (Rec. 601 luma, halves rounded up).
QImage toGrey(const QImage& source);

// Brightness, contrast and saturation in one pass, applied in that order to each channel value v
// (0..255) before the final rounding and clamping:
//   brightness b in -512..512:  v += b / 4                 (+-128 levels at the ends)
//   contrast   c in -100..100:  v = (v - 127.5) * k + 127.5,
//                               k = (100 + c) / 100 for c <= 0 (-100: flat mid grey),
//                               k = 100 / (100 - c) for c > 0 (100: a hard threshold)
//   saturation s in -512..512:  v = Y + (v - Y) * (1 + s / 512), Y the pixel's Rec. 601 luma
//                               (-512: grey, 512: twice the distance from grey)
// 0 leaves each unchanged; every output channel is non-decreasing in the brightness.
QImage adjustColours(const QImage& source, int brightness, int contrast, int saturation);

// Gaussian blur with standard deviation `radius` pixels, radius 0..10 (0: unchanged). Separable,
// kernel cut at 3 sigma, pixels beyond the edges repeat the edge pixel. Colour is averaged with
// alpha as weight, so the colour of transparent pixels does not bleed into visible ones.
QImage blur(const QImage& source, int radius);

// Sharpen over the 4-neighbourhood with intensity 0..100 (0: unchanged):
//   v' = v + intensity / 100 * sum over the 4 neighbours n of (a_n / 255) * (v - v_n)
// (at 100 the classic 5/-1 kernel on opaque pictures). A neighbour beyond the edge is the pixel
// itself; a transparent neighbour does not count.
QImage sharpen(const QImage& source, int intensity);

// Gaussian blur of one 8-bit channel in place: `height` rows of `width` bytes, `stride` bytes
// apart (bytes past `width` in each row are left alone). Standard deviation `radius` pixels
// (fractions allowed, at most 256; 0 or less, or a NaN, leaves the data unchanged); edges repeat.
// Away from the edges the total is kept up to rounding. Used for the alpha of soft shadows.
void gaussianBlurChannel(std::uint8_t* data, int width, int height, int stride, double radius);

}  // namespace lumora::imaging
