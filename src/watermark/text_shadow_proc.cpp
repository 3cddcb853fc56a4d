#include "watermark/text_shadow_proc.h"

#include "imaging/ops/colour_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace lumora {

TKtTextShadowPRoc& TKtTextShadowPRoc::Shared() {
  static TKtTextShadowPRoc Instance;
  return Instance;
}

void TKtTextShadowPRoc::ShadowPRoc(QImage& Bmp, long double Radius, TArgb Clr) const {
  if (Bmp.isNull()) return;
  Bmp = Bmp.convertToFormat(QImage::Format_ARGB32);
  const int W = Bmp.width(), H = Bmp.height();
  std::vector<std::uint8_t> Alpha(std::size_t(W) * H);
  for (int Y = 0; Y < H; ++Y) {
    auto* Row = reinterpret_cast<QRgb*>(Bmp.scanLine(Y));
    for (int X = 0; X < W; ++X) {
      const int A = qAlpha(Row[X]);
      Alpha[std::size_t(Y) * W + X] = std::uint8_t(A);
      if (A == 0) Row[X] = Clr & 0x00FFFFFFu;
    }
  }
  // Beyond the picture there is no shadow: blur inside a transparent border three deviations wide,
  // so that glyphs touching an edge fade there instead of ending in a hard line.
  const int Pad = Radius > 0 ? int(std::ceil(std::min<long double>(Radius, 256) * 3)) : 0;
  const int PW = W + 2 * Pad, PH = H + 2 * Pad;
  std::vector<std::uint8_t> Padded(std::size_t(PW) * PH, 0);
  for (int Y = 0; Y < H; ++Y)
    std::copy_n(Alpha.begin() + std::ptrdiff_t(Y) * W, W,
                Padded.begin() + std::ptrdiff_t(Y + Pad) * PW + Pad);
  imaging::gaussianBlurChannel(Padded.data(), PW, PH, PW, double(Radius));
  for (int Y = 0; Y < H; ++Y) {
    auto* Row = reinterpret_cast<QRgb*>(Bmp.scanLine(Y));
    const std::uint8_t* Blurred = Padded.data() + std::size_t(Y + Pad) * PW + Pad;
    for (int X = 0; X < W; ++X)
      Row[X] = (QRgb(Blurred[X]) << 24) | (Row[X] & 0x00FFFFFFu);
  }
}

}  // namespace lumora
