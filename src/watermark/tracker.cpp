/*
 * Draws a layer's selection frame and handles, and finds which handle a cursor point hits. All
 * geometry is read from the parent's X, Y, Width and Height on each call, so nothing is cached.
 * SetParent must come first; a null parent gives empty rectangles, tnNone and no drawing. Hit
 * testing first maps the cursor through the parent's rotation for the negated angle into the frame
 * where the handles are laid out.
 */
#include "watermark/tracker.h"

#include <QPainter>

namespace lumora {

namespace {

// Half-open containment: left and top edges inside, right and bottom edges outside.
bool Contains(const QRectF& R, QPointF P) {
  // A handle spanning 10 to 18 contains 10 but not 18.
  return R.left() <= P.x() && P.x() < R.right() && R.top() <= P.y() && P.y() < R.bottom();
}

}  // namespace

TKtTracker::TKtTracker()
    : FPen(QColor::fromRgba(0xFF000000), 2.5),
      FRotateBrush(QColor::fromRgba(0xFFADFF2F)),
      FResizeBrush(QColor::fromRgba(0xFFFFFFFF)) {}

void TKtTracker::Init(QColor Color) {
  // Replaces the constructor's pen width of 2.5 with 1.
  FPen = QPen(Color, 1);
  FRotateBrush = QBrush(Color);
  FResizeBrush = QBrush(Color);
}

QPointF TKtTracker::NodeCentre(TTrackerNode Node) const {
  const double X = FParent->X(), Y = FParent->Y();
  const double W = FParent->Width(), H = FParent->Height();
  switch (Node) {
    case tnNW:
      return {X, Y};
    case tnNC:
      return {X + W / 2, Y};
    case tnNE:
      return {X + W, Y};
    case tnCW:
      return {X, Y + H / 2};
    case tnCE:
      return {X + W, Y + H / 2};
    case tnSW:
      return {X, Y + H};
    case tnSC:
      return {X + W / 2, Y + H};
    case tnSE:
      return {X + W, Y + H};
    default:
      // tnRotate and any other value fall to the rotate handle's centre.
      return GetRotateRect().center();
  }
}

QRectF TKtTracker::GetNodeRect(TTrackerNode Node) const {
  if (!FParent) return {};
  if (Node == tnRotate) return GetRotateRect();
  if (Node == tnNone) return {};
  const QPointF C = NodeCentre(Node);
  // Handles are centred on their node: width 8 at X = 100 spans 96 to 104.
  return QRectF(C.x() - FRectWidth / 2.0, C.y() - FRectHeight / 2.0, FRectWidth, FRectHeight);
}

QRectF TKtTracker::GetRotateRect() const {
  if (!FParent) return {};
  const double Left = FParent->X() + FParent->Width() / 2 - FRectWidth / 2.0;
  // The rotate handle's top edge is 32 pixels above the layer's top, centred horizontally.
  return QRectF(Left, FParent->Y() - 32, FRectWidth, FRectHeight);
}

TTrackerNode TKtTracker::CursorInNode(std::int32_t X, std::int32_t Y) const {
  if (!FParent) return tnNone;
  // The parent's AxisRotation for minus its angle maps the cursor into the unrotated frame of the
  // handle rectangles.
  const QPointF P = FParent->AxisRotation(-FParent->Rotate()).map(QPointF(X, Y));
  TTrackerNode Result = tnNone;
  // Scans from tnSE down to tnNW and keeps the first hit, so where handles overlap the higher enum
  // value wins.
  for (int N = tnSE; N >= tnNW; --N) {
    if (Contains(GetNodeRect(TTrackerNode(N)), P)) {
      Result = TTrackerNode(N);
      break;
    }
  }
  // The rotate handle wins over resize handles that overlap it on a tiny layer.
  if (FDrawRotate && Contains(GetRotateRect(), P)) Result = tnRotate;
  return Result;
}

void TKtTracker::Render(QPainter& Graphics) const {
  if (!FParent) return;
  if (FDrawLines) {
    // Each edge is drawn solid black, then dashed white over it, so the frame shows on light and
    // dark pictures.
    const QPen Solid(QColor::fromRgba(0xFF000000), 1.5);
    QPen Dashed(QColor::fromRgba(0xFFFFFFFF), 1.5);
    Dashed.setDashPattern({5, 2.5});
    auto Line = [&](QPointF A, QPointF B) {
      Graphics.setPen(Solid);
      Graphics.drawLine(A, B);
      Graphics.setPen(Dashed);
      Graphics.drawLine(A, B);
    };
    Line(NodeCentre(tnNW), NodeCentre(tnNE));
    Line(NodeCentre(tnSE), NodeCentre(tnNE));
    Line(NodeCentre(tnSE), NodeCentre(tnSW));
    Line(NodeCentre(tnNW), NodeCentre(tnSW));
    // A stem joins the top centre to the rotate handle.
    if (FDrawRotate) Line(NodeCentre(tnNC), GetRotateRect().center());
  }
  for (int N = tnNW; N <= tnSE; ++N) {
    const QRectF R = GetNodeRect(TTrackerNode(N));
    Graphics.setPen(FPen);
    Graphics.setBrush(Qt::NoBrush);
    // The outline is drawn with no brush, then fillRect paints the inside with the resize brush.
    Graphics.drawRect(R);
    Graphics.fillRect(R, FResizeBrush);
  }
  if (FDrawRotate) {
    const QRectF R = GetRotateRect();
    Graphics.setPen(FPen);
    Graphics.setBrush(Qt::NoBrush);
    // The ellipse is drawn twice: outlined with the pen, then filled with no pen.
    Graphics.drawEllipse(R);
    Graphics.setPen(Qt::NoPen);
    Graphics.setBrush(FRotateBrush);
    Graphics.drawEllipse(R);
  }
}

}  // namespace lumora
