#include "imaging/orientation.h"

#include <QTransform>

namespace lumora::imaging {
namespace {

// Qt takes the exact quarter-turn path for pure multiples of 90 degrees.
QImage rotated(const QImage& image, int degreesClockwise) {
  return image.transformed(QTransform().rotate(degreesClockwise));
}

}  // namespace

QImage applyOrientation(const QImage& stored, int orientation) {
  switch (orientation) {
    case 2:
      return stored.mirrored(true, false);
    case 3:
      return rotated(stored, 180);
    case 4:
      return stored.mirrored(false, true);
    case 5:  // transpose: (x, y) -> (y, x)
      return rotated(stored, 90).mirrored(true, false);
    case 6:
      return rotated(stored, 90);
    case 7:  // transverse
      return rotated(stored, 90).mirrored(false, true);
    case 8:
      return rotated(stored, 270);
    default:
      return stored;
  }
}

}  // namespace lumora::imaging
