// TKtCropLayer: the crop frame drawn over the preview. It has no picture; it darkens everything
// outside the frame and shows the selection handles (no rotate handle, free aspect).
#pragma once

#include "watermark/layer.h"

#include <QBrush>
#include <QRectF>

namespace lumora {

class TKtCropLayer : public TKtLayer {
 public:
  TKtCropLayer();

  void Init() override {}
  // Bound: the displayed picture's rectangle grown by one pixel on every side.
  void Render(const QRectF& Bound, QPainter& Graphics);

 private:
  QBrush FBrush;
};

}  // namespace lumora
