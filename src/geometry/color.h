// Colour conversion between the settings records and the pixels.
//
// Settings store colours as 0x00BBGGRR (TColor); QImage works in 0xAARRGGBB. The high byte of a
// TColor carries no alpha, so every converted colour is opaque: canvas fills are always opaque.
#pragma once

#include "engine/records.h"

#include <QRgb>

namespace lumora {

inline QRgb ColorToRgb(TColor Color) {
  return qRgb(static_cast<int>(Color & 0xFF), static_cast<int>((Color >> 8) & 0xFF),
              static_cast<int>((Color >> 16) & 0xFF));
}

}  // namespace lumora
