// EXIF orientation: the eight ways a camera may have stored a picture relative to how it is viewed.
#pragma once

#include <QImage>

namespace lumora::imaging {

// True for the orientations (5 to 8) whose upright picture has width and height exchanged.
constexpr bool orientationSwapsAxes(int orientation) {
  return orientation >= 5 && orientation <= 8;
}

// Returns the picture as a viewer shows it; exact (no resampling) for every orientation.
QImage applyOrientation(const QImage& stored, int orientation);

}  // namespace lumora::imaging
