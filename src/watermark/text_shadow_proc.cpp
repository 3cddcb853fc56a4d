#include "watermark/text_shadow_proc.h"

#include "imaging/ops/colour_ops.h"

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
  imaging::gaussianBlurChannel(Alpha.data(), W, H, W, double(Radius));
  for (int Y = 0; Y < H; ++Y) {
    auto* Row = reinterpret_cast<QRgb*>(Bmp.scanLine(Y));
    for (int X = 0; X < W; ++X)
      Row[X] = (QRgb(Alpha[std::size_t(Y) * W + X]) << 24) | (Row[X] & 0x00FFFFFFu);
  }
}

}  // namespace lumora
