// Geometric operations on images: resampling, canvas and crop, rotation.
//
// Shared rules of src/imaging/ops: operations are free functions that take the source by const
// reference and return a new image (the source is never changed); they accept any QImage format
// and return Format_RGB32 for opaque input, Format_ARGB32 (not premultiplied) when the input has
// an alpha channel, and Format_Grayscale8 only where a function says so. A null or empty input
// gives a null image. Sizes below 1 are refused with a null image. Nothing throws.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QSize>

namespace lumora::imaging {

enum class ResampleFilter {
  Nearest,   // the source pixel under each output pixel's centre: only source colours appear
  Bilinear,  // triangle filter; the default
  Bicubic,   // Catmull-Rom (cubic convolution, a = -0.5): sharper, for smooth gradients
};

// Resamples to exactly `size`. Bilinear and bicubic are separable and, when shrinking, widen
// their support with the reduction (area-correct), so large reductions do not alias; colour is
// weighted by alpha (premultiplied while filtering), so transparent pixels leave no dark fringes.
// Nearest never averages, also when shrinking, so hard edges stay hard. Grayscale8 input gives
// Grayscale8. The same size returns the same pixels.
QImage resample(const QImage& source, QSize size, ResampleFilter filter);

// The plain resample "without a filter": each output pixel takes the source pixel under its
// centre (no averaging), the same as the Nearest filter. Used where speed matters more than
// quality. Grayscale8 input gives Grayscale8.
QImage resampleWithoutFilter(const QImage& source, QSize size);

// A canvas of `size` filled with `fill` (made fully opaque), with the picture's top-left corner at
// `offset` (which may be negative: what falls outside is cut off). The picture's own pixels are
// copied, not blended. Grayscale8 input gives RGB32, the fill being any colour.
QImage resizeCanvas(const QImage& source, QSize size, QPoint offset, QRgb fill);

// The offset that centres a picture of `picture` size on a canvas of `canvas` size: each side
// truncated towards zero, (canvas - picture) / 2.
QPoint centredOffset(QSize picture, QSize canvas);

// The part of the picture inside `rect` (clipped to the picture); null when nothing is left.
// Grayscale8 input gives Grayscale8.
QImage cropTo(const QImage& source, QRect rect);

// Rotates about the centre by `degrees`, positive counter-clockwise (as "Rotate Left" = +90).
// Any angle is accepted (-90, 450 ...); a non-finite one gives a null image. Multiples of 90 are
// exact pixel moves (Grayscale8 stays Grayscale8). Other angles sample the source bilinearly for
// every destination pixel (anti-aliased edges, RGB32/ARGB32 output); the canvas is the bounding
// box of the turned picture rounded to the nearest pixel, and the uncovered corners take
// `background` (opaque).
QImage rotate(const QImage& source, double degrees, QRgb background);

// The size `rotate` gives a picture of `size`: the sides exchanged by an odd quarter turn, the
// rounded bounding box for any other angle (at least 1 x 1). An empty size or a non-finite angle
// gives an empty size.
QSize rotatedSize(QSize size, double degrees);

}  // namespace lumora::imaging
