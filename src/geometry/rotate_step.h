// The conversion's rotate step: turns the working image by the angle the image list's rotate
// commands gave its source file.
#pragma once

#include "base/records.h"
#include "geometry/resize_manager.h"

#include <QImage>
#include <QRgb>
#include <QString>

namespace lumora {

// The stored angle of the file (degrees, positive counter-clockwise); 0 without a list or entry.
float RotationOf(const TRotateInfoList* List, const QString& FileName);

// Rotates Image by the file's angle, uncovered corners taking Background. When the angle rounded
// to a whole number is not a multiple of 180 the picture's sides trade places, and so do the two
// blank fractions the watermark placement reads.
void ApplyRotateStep(const TRotateInfoList* List, const QString& FileName, QImage& Image,
                     TBlankScale& Blank, QRgb Background);

}  // namespace lumora
