/*
 * Looks up the rotation angle stored for a source file and turns the working image by it, swapping
 * the watermark blank fractions when the sides trade places.
 */
#include "geometry/rotate_step.h"

#include "base/rotation_list.h"
#include "base/rounding.h"
#include "imaging/ops/geometry_ops.h"

#include <utility>

namespace lumora {

float RotationOf(const TRotateInfoList* List, const QString& FileName) {
  return List ? GetRotation(*List, FileName) : 0.0f;
}

void ApplyRotateStep(const TRotateInfoList* List, const QString& FileName, QImage& Image,
                     TBlankScale& Blank, QRgb Background) {
  const float Angle = RotationOf(List, FileName);
  // The swap is decided before the zero check, and 0 never swaps; 270 rounds to 270, and 270 % 180
  // = 90, so X and Y trade.
  if (RoundHalfEven(Angle) % 180 != 0) std::swap(Blank.X, Blank.Y);
  if (Angle == 0.0f) return;
  QImage Rotated = imaging::rotate(Image, Angle, Background);
  if (!Rotated.isNull()) Image = std::move(Rotated);
}

}  // namespace lumora
