// Colour conversion between the settings records and the pixels.
//
// Settings store colours as 0x00BBGGRR (TColor); QImage works in 0xAARRGGBB (QRgb). The high byte
// of a TColor carries no alpha, so every converted colour is opaque: canvas fills are always
// opaque.
#pragma once

#include "base/records.h"

#include <cstdint>

namespace lumora {

// The colour as an opaque 0xAARRGGBB value (a QRgb).
inline std::uint32_t ColorToRgb(TColor Color) {
  return 0xFF000000u | ((Color & 0xFFu) << 16) | (Color & 0xFF00u) | ((Color >> 16) & 0xFFu);
}

}  // namespace lumora
