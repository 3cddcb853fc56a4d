// TKtTextShadowPRoc: the soft shadow of a text picture. Stateless; the text layers share one.
#pragma once

#include "base/records.h"

#include <QImage>

namespace lumora {

class TKtTextShadowPRoc {
 public:
  // The instance the text layers share.
  static TKtTextShadowPRoc& Shared();

  // Blurs Bmp in place: only the alpha is blurred (Gaussian, Radius pixels; 0 or less leaves it),
  // and fully transparent pixels take the colour of Clr first so that the blur never mixes in
  // black. Bmp comes back as non-premultiplied ARGB.
  void ShadowPRoc(QImage& Bmp, long double Radius, TArgb Clr) const;
};

}  // namespace lumora
