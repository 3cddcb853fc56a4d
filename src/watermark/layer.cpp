/*
 * Implements the layer's geometry and drawing. Position, size and rotation live in FX, FY, FWidth,
 * FHeight, FRotate and FAxis. Hit tests and handle drags turn the cursor back through
 * AxisRotation(-FRotate) into the unrotated rectangle. The shadow offset scales with the shorter
 * side. Tiling builds FUnitBmp and FUnitShadowBmp in UpdateUnitImage with the opacity baked in,
 * and the conversion's Render fills the clip with them as brush textures. Placed pictures draw
 * FBmp and FShadowBmp directly.
 */
#include "watermark/layer.h"

#include "base/rounding.h"
#include "watermark/tracker.h"

#include <QBrush>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumora {

namespace {

// A mode in neither the centre nor the right column is treated as left; likewise for rows and top.
bool IsCentreColumn(TAlignMode Am) {
  return Am == amTopCenter || Am == amCenter || Am == amButtomCenter;
}
bool IsRightColumn(TAlignMode Am) {
  return Am == amTopRight || Am == amCenterRight || Am == amButtomRight;
}
bool IsCentreRow(TAlignMode Am) {
  return Am == amCenterLeft || Am == amCenter || Am == amCenterRight;
}
bool IsBottomRow(TAlignMode Am) {
  return Am == amButtomLeft || Am == amButtomCenter || Am == amButtomRight;
}

bool IsLeftNode(TTrackerNode Node) {
  return Node == tnNW || Node == tnCW || Node == tnSW;
}
bool IsRightNode(TTrackerNode Node) {
  return Node == tnNE || Node == tnCE || Node == tnSE;
}
bool IsTopNode(TTrackerNode Node) {
  return Node == tnNW || Node == tnNC || Node == tnNE;
}
bool IsBottomNode(TTrackerNode Node) {
  return Node == tnSW || Node == tnSC || Node == tnSE;
}
bool IsCornerNode(TTrackerNode Node) {
  return Node == tnNW || Node == tnNE || Node == tnSW || Node == tnSE;
}

// Whole-pixel rounding of a transformed integer point (halves away from zero).
double RoundPixel(double Value) {
  return std::floor(Value + 0.5);
}

}  // namespace

// The tracker draws lines and the rotate handle unless a subclass turns them off, as the crop
// layer does for rotate.
TKtLayer::TKtLayer() : FTracker(std::make_unique<TKtTracker>()) {
  FTracker->SetParent(this);
  FTracker->SetDrawLines(true);
  FTracker->SetDrawRotate(true);
}

TKtLayer::~TKtLayer() = default;

QTransform TKtLayer::AxisRotation(double Angle) const {
  // Moving to the axis, rotating and moving back makes the axis the fixed point; Qt applies the
  // last-added translate to a point first.
  QTransform T;
  T.translate(FAxis.x(), FAxis.y());
  T.rotate(Angle);
  T.translate(-FAxis.x(), -FAxis.y());
  return T;
}

QRectF TKtLayer::ShadowTarget(const QRectF& Block) const {
  // Example: a 120x60 shadow picture with 10-pixel margins has a 100x40 core; a 200x80 block gives
  // KX = KY = 2, so the target grows by 20 on each side.
  const QSize Core = FShadowBmp.size().shrunkBy(FShadowMargins);
  if (Core.width() <= 0 || Core.height() <= 0) return Block;
  const double KX = Block.width() / Core.width(), KY = Block.height() / Core.height();
  return Block.adjusted(-FShadowMargins.left() * KX, -FShadowMargins.top() * KY,
                        FShadowMargins.right() * KX, FShadowMargins.bottom() * KY);
}

void TKtLayer::UpdateAxis() {
  // The centre is turned about the old axis and the rectangle is shifted by the difference, so
  // turning it about its own centre shows it where it was. Example: at 180 degrees with axis
  // (50,50), a 20x20 rectangle at (0,0) moves to (80,80) with axis (90,90).
  const QPointF C(FX + FWidth / 2, FY + FHeight / 2);
  if (C == FAxis) return;
  const QPointF Turned = AxisRotation(FRotate).map(C);
  FX += static_cast<float>(Turned.x() - C.x());
  FY += static_cast<float>(Turned.y() - C.y());
  FAxis = Turned;
}

void TKtLayer::Align(float BackWidth, float BackHeight, const TAlignInfo& Align, QPointF Origin) {
  // Example: OffsetX 10 on a 640-wide background gives OffX 64; with amCenterRight and a 100-wide
  // rectangle, X = 640 - 100 + 64 = 604 before Origin is added.
  const double OffX = RoundHalfEven(double(Align.OffsetX) * BackWidth / 100);
  const double OffY = RoundHalfEven(double(Align.OffsetY) * BackHeight / 100);
  const TAlignMode Am = Align.ModeIdx;
  double X = OffX;
  if (IsCentreColumn(Am))
    X = RoundHalfEven(double(BackWidth) / 2 - double(FWidth) / 2) + OffX;
  else if (IsRightColumn(Am))
    X = double(BackWidth) - FWidth + OffX;
  double Y = OffY;
  if (IsCentreRow(Am))
    Y = RoundHalfEven(double(BackHeight) / 2 - double(FHeight) / 2) + OffY;
  else if (IsBottomRow(Am))
    Y = double(BackHeight) - FHeight + OffY;
  FX = static_cast<float>(Origin.x() + X);
  FY = static_cast<float>(Origin.y() + Y);
  // Only the axis moves: with no rotation UpdateAxis cannot shift the rectangle.
  const double Saved = FRotate;
  FRotate = 0;
  UpdateAxis();
  FRotate = static_cast<float>(Saved);
}

void TKtLayer::FinishResize(TAlignMode Am, float NewW, float NewH) {
  // The deltas drive the anchor shift: a centre anchor moves by half the growth, a right or bottom
  // anchor by all of it, and a left or top anchor not at all. Example: width 100 to 140 under
  // amTopRight moves FX left by 40.
  const float DW = NewW - FWidth;
  const float DH = NewH - FHeight;
  FWidth = NewW;
  FHeight = NewH;
  if (IsCentreColumn(Am))
    FX -= DW / 2;
  else if (IsRightColumn(Am))
    FX -= DW;
  if (IsCentreRow(Am))
    FY -= DH / 2;
  else if (IsBottomRow(Am))
    FY -= DH;
  // Minimums are applied after the anchor shift; a width clamp derives the height from the ratio,
  // and a height clamp then derives the width from it.
  if (FWidth < FMinWidth) {
    FWidth = FMinWidth;
    if (FRatio != 0) FHeight = FMinWidth / FRatio;
  }
  if (FHeight < FMinHeight) {
    FHeight = FMinHeight;
    FWidth = FMinHeight * FRatio;
  }
  UpdateAxis();
  UpdateShadowPosition();
}

void TKtLayer::Resize(TAlignMode Am, float Scale, float BackWidth, float BackHeight) {
  if (FRatio == 0 || FHeight == 0 || BackHeight == 0) return;
  float NewW, NewH;
  // A picture narrower in proportion than the background fits by height, otherwise by width.
  // Example: ratio 2 on 800x600 at 50 percent fits by width, giving 400x200.
  if (FRatio <= BackWidth / BackHeight) {
    NewH = BackHeight * Scale / 100;
    NewW = FRatio * NewH;
  } else {
    NewW = BackWidth * Scale / 100;
    NewH = NewW / FRatio;
  }
  FinishResize(Am, NewW, NewH);
}

void TKtLayer::Resize(TAlignMode Am, float Size) {
  if (FRatio == 0) return;
  // Example: Size 20000 with ratio 2 gives a height of 100 and a width of 200.
  const float NewH = std::sqrt(Size / FRatio);
  FinishResize(Am, NewH * FRatio, NewH);
}

void TKtLayer::Resize(TTrackerNode Node, std::int32_t CursorX, std::int32_t CursorY) {
  if (FRatio == 0) return;
  const QPointF Turned = AxisRotation(-FRotate).map(QPointF(CursorX, CursorY));
  const float PX = static_cast<float>(RoundPixel(Turned.x()));
  const float PY = static_cast<float>(RoundPixel(Turned.y()));
  float DX = 0, DY = 0;
  // DX and DY are growth, positive when the cursor lies outside the dragged edge; left and top
  // measure from FX and FY, right and bottom from the far edges.
  if (IsLeftNode(Node)) DX = FX - PX;
  if (IsRightNode(Node)) DX = PX - (FX + FWidth);
  if (IsTopNode(Node)) DY = FY - PY;
  if (IsBottomNode(Node)) DY = PY - (FY + FHeight);

  const float OldW = FWidth, OldH = FHeight;
  float NewW = OldW, NewH = OldH;
  if (IsCornerNode(Node)) {
    // Example with ratio 2: DX 40 and DY 10 give R 4, so DX becomes 20; DX 10 and DY 10 give R 1,
    // so DY becomes 5. A DY of 0 makes R 0, so DY is derived from DX.
    if (FAspectRatio) {
      const float R = DY != 0 ? DX / DY : 0;
      if (R > FRatio)
        DX = FRatio * DY;
      else
        DY = DX / FRatio;
    }
    NewH = std::max(OldH + DY, FMinHeight);
    // With the ratio locked, the width follows the clamped height; otherwise each side clamps to
    // its own minimum.
    NewW = FAspectRatio ? NewH * FRatio : std::max(OldW + DX, FMinWidth);
  } else if (Node == tnNC || Node == tnSC) {
    NewH = std::max(OldH + DY, FMinHeight);
    if (FAspectRatio) NewW = NewH * FRatio;
  } else if (Node == tnCW || Node == tnCE) {
    NewW = std::max(OldW + DX, FMinWidth);
    if (FAspectRatio && FRatio != 0) NewH = NewW / FRatio;
  }
  if (IsLeftNode(Node)) FX = FX + OldW - NewW;
  if (IsTopNode(Node)) FY = FY + OldH - NewH;
  FWidth = NewW;
  FHeight = NewH;
  UpdateShadowPosition();
}

void TKtLayer::ResizeUnitImage(float Scale, float BackWidth, float BackHeight) {
  if (FRatio == 0 || FUnitHeight == 0 || BackHeight == 0) return;
  if (BackWidth / BackHeight < FRatio) {
    FUnitWidth = BackWidth * Scale / 100;
    FUnitHeight = FUnitWidth / FRatio;
  } else {
    FUnitHeight = BackHeight * Scale / 100;
    FUnitWidth = FUnitHeight * FRatio;
  }
  // The shorter side of the cell stays at least one pixel: ratio 4 with a computed height of 0.5
  // becomes 1 high and 4 wide.
  if (FRatio > 1 && FUnitHeight < 1) {
    FUnitHeight = 1;
    FUnitWidth = FRatio;
  } else if (FRatio < 1 && FUnitWidth < 1) {
    FUnitWidth = 1;
    FUnitHeight = 1 / FRatio;
  }
}

void TKtLayer::ResizeUnitImage(float Size) {
  if (FRatio == 0 || Size < 0) return;
  FUnitHeight = std::sqrt(Size / FRatio);
  FUnitWidth = FRatio * FUnitHeight;
}

void TKtLayer::UpdateUnitImage() {
  if (FBmp.isNull() || FUnitWidth == 0 || FUnitHeight == 0) return;
  // The gap is a percent of the tile split over both sides: gap 20 on a 100-wide tile gives a
  // 120-wide cell, with the picture at the cell's top-left.
  const double GX = double(FUnitGap) * FUnitWidth / 200;
  const double GY = double(FUnitGap) * FUnitHeight / 200;
  const QSize Cell(std::max(1, RoundHalfEven(FUnitWidth + 2 * GX)),
                   std::max(1, RoundHalfEven(FUnitHeight + 2 * GY)));
  const QRect Target(0, 0, RoundHalfEven(FUnitWidth), RoundHalfEven(FUnitHeight));
  auto MakeCell = [&](const QImage& Source, std::int32_t Opacity) {
    QImage Out(Cell, QImage::Format_ARGB32_Premultiplied);
    Out.fill(Qt::transparent);
    QPainter P(&Out);
    P.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    P.setOpacity(Opacity / 100.0);
    P.drawImage(Target, Source, Source.rect());
    return Out;
  };
  FUnitBmp = MakeCell(FBmp, FOpacity);
  // The shadow cell is built only when the shadow is on and a shadow picture exists.
  if (!FShadowEnable || FShadowBmp.isNull()) return;
  // The blur's fade reaches past the cell; what leaves one side comes back in on the other, as
  // the neighbouring tiles' shadows would, so the tiled fill shows no seams.
  QImage Out(Cell, QImage::Format_ARGB32_Premultiplied);
  Out.fill(Qt::transparent);
  QPainter P(&Out);
  P.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  P.setOpacity(FShadowOpacity / 100.0);
  const QRectF Shadow = ShadowTarget(QRectF(Target));
  // N counts the whole cells the shadow spills past either side, and copies are drawn from -N to
  // N. Example: 30 pixels past a 120-wide cell gives NX 1 and three copies per row.
  const int NX =
      int(std::ceil(std::max(-Shadow.left(), Shadow.right() - Cell.width()) / Cell.width()));
  const int NY =
      int(std::ceil(std::max(-Shadow.top(), Shadow.bottom() - Cell.height()) / Cell.height()));
  for (int J = -std::max(0, NY); J <= std::max(0, NY); ++J)
    for (int I = -std::max(0, NX); I <= std::max(0, NX); ++I)
      P.drawImage(Shadow.translated(I * Cell.width(), J * Cell.height()), FShadowBmp,
                  FShadowBmp.rect());
  FUnitShadowBmp = Out;
}

void TKtLayer::Move(std::int32_t CursorX, std::int32_t CursorY) {
  // FCursorOrigin must hold the previous cursor position; each call moves the rectangle and the
  // axis by the step since then, so the rotation point travels with the layer.
  const QPointF Cursor(CursorX, CursorY);
  const QPointF D = Cursor - FCursorOrigin;
  FX += static_cast<float>(D.x());
  FY += static_cast<float>(D.y());
  FAxis += D;
  FCursorOrigin = Cursor;
}

void TKtLayer::MoveTo(float X, float Y) {
  FX = X;
  FY = Y;
  FAxis = QPointF(FX + FWidth / 2, FY + FHeight / 2);
}

void TKtLayer::SetThumbSize(std::int32_t Width, std::int32_t Height) {
  FThumbWidth = Width;
  FThumbHeight = Height;
}

bool TKtLayer::CursorInRect(std::int32_t X, std::int32_t Y) const {
  const QPointF P = AxisRotation(-FRotate).map(QPointF(X, Y));
  return FX <= P.x() && P.x() < FX + FWidth && FY <= P.y() && P.y() < FY + FHeight;
}

TTrackerNode TKtLayer::CursorInTracker(std::int32_t X, std::int32_t Y) const {
  return FTracker->CursorInNode(X, Y);
}

void TKtLayer::UpdateShadowInfo(const TShadowInfo* PShadow) {
  if (!PShadow) {
    FShadowEnable = false;
    return;
  }
  FShadowEnable = true;
  FShadowOpacity = PShadow->Opacity;
  FShadowAngle = PShadow->Angle;
  FShadowBlur = PShadow->Blur;
  FShadowDistance = PShadow->Distance;
  FShadowColor = PShadow->Color;
}

void TKtLayer::UpdateShadowPosition() {
  // The distance is a percent of the shorter side, which is the cell's side in tile mode. Example:
  // distance 10 on a 200x100 layer at angle 90 gives an offset of (0,10), straight down.
  const float Base = std::min(Width(), Height());
  if (FShadowAngle < 0 || FShadowAngle > 360) return;
  const float D = FShadowDistance * Base / 100;
  const float A = static_cast<float>(FShadowAngle * std::numbers::pi_v<long double> / 180);
  FShadowX = std::cos(A) * D;
  FShadowY = std::sin(A) * D;
}

void TKtLayer::SetWidth(float Value) {
  FWidth = Value;
  if (FAspectRatio && FRatio != 0) FHeight = FWidth / FRatio;
}

void TKtLayer::SetHeight(float Value) {
  FHeight = Value;
  if (FAspectRatio) FWidth = FHeight * FRatio;
}

void TKtLayer::SetOpacity(std::int32_t Value) {
  FOpacity = Value;
  if (FWrapMode == wmTile) UpdateUnitImage();
}

void TKtLayer::SetWrapMode(TWrapMode Value) {
  FWrapMode = Value;
  // SetSelectable keeps tiles unselectable; the offset is recomputed because Width and Height now
  // return the cell size.
  if (Value == wmTile) {
    FSelectable = false;
    UpdateShadowPosition();
  } else {
    FSelectable = true;
  }
}

void TKtLayer::SetShadowAngle(long double Value) {
  FShadowAngle = Value;
  UpdateShadowPosition();
}

void TKtLayer::SetShadowDistance(std::int32_t Value) {
  FShadowDistance = Value;
  UpdateShadowPosition();
}

void TKtLayer::SetRatio(float Value) {
  FRatio = Value;
  UpdateMinSize();
}

void TKtLayer::UpdateMinSize() {
  // The shorter side's minimum is one pixel: a 400x100 picture with ratio 4 gets a minimum of 4x1.
  if (FBmp.isNull()) return;
  if (FBmp.height() < FBmp.width()) {
    FMinHeight = 1;
    FMinWidth = FRatio;
  } else {
    FMinWidth = 1;
    if (FRatio != 0) FMinHeight = 1 / FRatio;
  }
}

void TKtLayer::RenderTracker(QPainter& Graphics) {
  if (!FSelectable || !FSelected) return;
  Graphics.save();
  // Handles outside the picture area must stay visible.
  Graphics.setClipRect(QRectF(0, 0, 6000, 6000));
  Graphics.setRenderHint(QPainter::Antialiasing, true);
  FTracker->Render(Graphics);
  Graphics.restore();
}

void TKtLayer::Render(QPainter& Graphics) {
  if (!FVisible) return;
  Graphics.save();
  if (!FBmp.isNull()) {
    Graphics.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    Graphics.setTransform(AxisRotation(FRotate), true);
    if (FShadowEnable && !FShadowBmp.isNull()) {
      Graphics.setOpacity(FShadowOpacity / 100.0);
      const QRect Block(RoundHalfEven(FX + FShadowX), RoundHalfEven(FY + FShadowY),
                        RoundHalfEven(FWidth), RoundHalfEven(FHeight));
      Graphics.drawImage(ShadowTarget(Block), FShadowBmp, FShadowBmp.rect());
    }
    Graphics.setOpacity(FOpacity / 100.0);
    Graphics.drawImage(QRectF(FX, FY, FWidth, FHeight), FBmp, FBmp.rect());
    Graphics.setOpacity(1);
  }
  RenderTracker(Graphics);
  Graphics.restore();
}

void TKtLayer::Render(QPainter& Graphics, QPointF Origin) {
  if (!FVisible) return;
  Graphics.save();
  if (!FBmp.isNull()) {
    Graphics.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (FWrapMode == wmManual) {
      Graphics.setTransform(AxisRotation(FRotate), true);
      if (FShadowEnable && !FShadowBmp.isNull()) {
        Graphics.setOpacity(FShadowOpacity / 100.0);
        Graphics.drawImage(ShadowTarget(QRectF(FX + FShadowX, FY + FShadowY, FWidth, FHeight)),
                           FShadowBmp, FShadowBmp.rect());
      }
      Graphics.setOpacity(FOpacity / 100.0);
      Graphics.drawImage(QRectF(FX, FY, FWidth, FHeight), FBmp, FBmp.rect());
      Graphics.setOpacity(1);
    } else if (!FUnitBmp.isNull()) {
      // Without a clip the whole device is the area to fill.
      QRectF Bounds = Graphics.hasClipping() ? Graphics.clipBoundingRect() : QRectF();
      if (!Graphics.hasClipping() && Graphics.device())
        Bounds = Graphics.transform().inverted().mapRect(
            QRectF(0, 0, Graphics.device()->width(), Graphics.device()->height()));
      // The tile grid starts at Origin and is turned by FRotate about P, a point half the fill
      // area's size beyond Origin.
      const QPointF P(Origin.x() + Bounds.width() / 2, Origin.y() + Bounds.height() / 2);
      QTransform Grid;
      Grid.translate(P.x(), P.y());
      Grid.rotate(FRotate);
      Grid.translate(Origin.x() - P.x(), Origin.y() - P.y());
      // One texture fill of the clip area; the opacity is already in the cells.
      if (FShadowEnable && !FUnitShadowBmp.isNull()) {
        QBrush Shadow(FUnitShadowBmp);
        // The shadow offset is applied before the grid's rotation, so it turns with the tiles.
        Shadow.setTransform(QTransform::fromTranslate(FShadowX, FShadowY) * Grid);
        Graphics.fillRect(Bounds, Shadow);
      }
      QBrush Tiles(FUnitBmp);
      Tiles.setTransform(Grid);
      Graphics.fillRect(Bounds, Tiles);
    }
  }
  // Tiles leave the painter unrotated, a placed picture rotated: the frame follows either.
  RenderTracker(Graphics);
  Graphics.restore();
}

}  // namespace lumora
