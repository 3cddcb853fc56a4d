/*
 * Dims the preview outside the crop frame with a half-transparent black fill, then draws the base
 * layer and its selection handles on top.
 */
#include "watermark/crop_layer.h"

#include "watermark/tracker.h"

#include <QPainter>
#include <QPainterPath>

namespace lumora {

TKtCropLayer::TKtCropLayer() : FBrush(QColor(0, 0, 0, 128)) {
  Tracker().SetDrawRotate(false);
  SetAspectRatio(false);
}

void TKtCropLayer::Render(const QRectF& Bound, QPainter& Graphics) {
  Graphics.save();
  QPainterPath Outside;
  Outside.addRect(Bound);
  QPainterPath Frame;
  Frame.addRect(QRectF(X(), Y(), Width(), Height()));
  // The clip is the bound minus the frame, so the fill leaves the frame itself undimmed.
  Graphics.setClipPath(Outside.subtracted(Frame));
  Graphics.fillRect(Bound, FBrush);
  Graphics.restore();
  TKtLayer::Render(Graphics);
}

}  // namespace lumora
