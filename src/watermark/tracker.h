// TKtTracker: the selection frame of a layer (dashed outline, eight square resize handles and a
// round rotate handle 32 pixels above the top edge) and the hit test that tells which handle lies
// under the cursor. Everything is in the parent layer's unrotated frame.
#pragma once

#include "watermark/layer.h"

#include <QBrush>
#include <QPen>
#include <QRectF>

#include <cstdint>

class QPainter;

namespace lumora {

class TKtTracker {
 public:
  TKtTracker();

  // Draws the frame; the caller has already set the parent's rotation on the painter.
  void Render(QPainter& Graphics) const;
  TTrackerNode CursorInNode(std::int32_t X, std::int32_t Y) const;
  // Handle rectangles in the parent's unrotated frame.
  QRectF GetNodeRect(TTrackerNode Node) const;
  QRectF GetRotateRect() const;
  // One colour for the outline pen (width 1) and both handle fills.
  void Init(QColor Color);

  bool DrawLines() const { return FDrawLines; }
  void SetDrawLines(bool Value) { FDrawLines = Value; }
  bool DrawRotate() const { return FDrawRotate; }
  void SetDrawRotate(bool Value) { FDrawRotate = Value; }
  const QPen& Pen() const { return FPen; }
  const QBrush& ResizeBrush() const { return FResizeBrush; }
  std::int32_t RectWidth() const { return FRectWidth; }
  void SetRectWidth(std::int32_t Value) { FRectWidth = Value; }
  std::int32_t RectHeight() const { return FRectHeight; }
  void SetRectHeight(std::int32_t Value) { FRectHeight = Value; }
  TKtLayer* Parent() const { return FParent; }
  void SetParent(TKtLayer* Value) { FParent = Value; }

 private:
  QPointF NodeCentre(TTrackerNode Node) const;

  bool FDrawLines = true;
  bool FDrawRotate = false;
  QPen FPen;
  QBrush FRotateBrush;
  QBrush FResizeBrush;
  std::int32_t FRectWidth = 8;
  std::int32_t FRectHeight = 8;
  TKtLayer* FParent = nullptr;
};

}  // namespace lumora
