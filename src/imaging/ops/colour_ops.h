// Colour operations: grey, brightness/contrast/saturation, blur, sharpen, and the Gaussian blur of
// one 8-bit channel. The shared rules are those of geometry_ops.h; alpha is never changed.
#pragma once

#include <QImage>

#include <cstdint>

namespace lumora::imaging {

// R = G = B = the luminance of each pixel; the format stays colour (RGB32/ARGB32).
QImage toGrey(const QImage& source);

// One pass: brightness and saturation 0..512 with 0 meaning unchanged... see the .cpp for the
// exact formula; contrast -100..100, 0 unchanged.
QImage adjustColours(const QImage& source, int brightness, int contrast, int saturation);

// Box-free blur of radius 0..10 pixels (0 leaves the picture unchanged).
QImage blur(const QImage& source, int radius);

// Sharpen with intensity 0..100 over the 4-neighbourhood (0 leaves the picture unchanged).
QImage sharpen(const QImage& source, int intensity);

// Gaussian blur of one 8-bit channel in place (rows of `stride` bytes). Used for soft shadows.
void gaussianBlurChannel(std::uint8_t* data, int width, int height, int stride, double radius);

}  // namespace lumora::imaging
