// Shared helpers of the layer tests: a layer whose picture is given directly, and pixel access.
#pragma once

#include "watermark/layer.h"

#include <QColor>
#include <QImage>

namespace lumora::testing {

// A layer with a given picture; the ratio follows the picture as a subclass would set it.
class PictureLayer : public TKtLayer {
 public:
  void Init() override { FBmp = QImage(); }
  void SetPicture(const QImage& Picture) {
    FBmp = Picture;
    SetRatio(float(Picture.width()) / float(Picture.height()));
  }
  void SetShadowPicture(const QImage& Picture, QMargins Margins = {}) {
    FShadowBmp = Picture;
    FShadowMargins = Margins;
  }
  // Places the rectangle directly, axis at its centre.
  void Place(float X, float Y, float W, float H) {
    FWidth = W;
    FHeight = H;
    MoveTo(X, Y);
  }
};

inline QImage Filled(int W, int H, QRgb Colour) {
  QImage Image(W, H, QImage::Format_ARGB32);
  Image.fill(QColor::fromRgba(Colour));
  return Image;
}

inline QRgb PixelAt(const QImage& Image, int X, int Y) {
  return Image.convertToFormat(QImage::Format_ARGB32).pixel(X, Y);
}

}  // namespace lumora::testing
