// Independent encoders for test fixtures and benchmarks: files with known pixels written straight
// through libjpeg and libpng, so the readers are never checked against themselves.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRgb>

#include <cstdint>
#include <vector>

namespace lumora::testing {

enum class JpegColor { Grey, Rgb, Cmyk, AdobeCmyk };

struct JpegFixture {
  JpegColor color = JpegColor::Rgb;
  int quality = 95;
  bool progressive = false;
  int densityUnit = 0;  // JFIF: 0 none, 1 dots per inch, 2 dots per cm
  int densityX = 1;
  int densityY = 1;
};

// Encodes an RGB32 picture (grey fixtures take the green channel; CMYK ones convert from RGB).
QByteArray encodeJpeg(const QImage& picture, const JpegFixture& fixture = {});

struct PngFixture {
  int width = 0;
  int height = 0;
  int colorType = 2;  // PNG colour type: 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<std::uint16_t> samples;    // row-major, channels interleaved, one value per sample
  QList<QRgb> palette;                   // colour type 3; alpha goes to tRNS when not opaque
  int transparentGrey = -1;              // tRNS for colour type 0
  int transparentRgb[3] = {-1, -1, -1};  // tRNS for colour type 2
  int physPerMetre = 0;                  // pHYs in pixels per metre, 0 for none
  double gamma = 0;                      // gAMA chunk, 0 for none
};

QByteArray encodePng(const PngFixture& fixture);

// A picture that shows flips, rotations and channel swaps: four solid quadrants
// (red top-left, green top-right, blue bottom-left, white bottom-right).
QImage quadrants(int width, int height);

}  // namespace lumora::testing
