/*
 * Draws the picture scaled by FZoom, centred while it fits the viewport and shifted by the scroll
 * bars when it doesn't, then runs every added layer painter over it in ascending order. SetPicture
 * and SetZoom recompute the scroll ranges and repaint. When the picture fits, one device-pixel
 * pixmap is kept in FScaled, keyed by its device size in FScaledFor; SetPicture and
 * SetSmoothDisplay drop it. Mouse events go out as signals in viewport pixels, and PictureMoved
 * and ViewResized let layer owners follow the picture. PicturePainted fires once per SetPicture,
 * on the first paint after it.
 */
#include "shell/preview_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace lumora {

namespace {
// Around the picture.
const QColor kViewBackground(0xE4, 0xE7, 0xEB);
}  // namespace

TPreviewView::TPreviewView(QWidget* Parent) : QAbstractScrollArea(Parent) {
  setObjectName(QStringLiteral("ievt"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Tracking sends MouseMove with no button held, so a hover can change the cursor.
  // WA_OpaquePaintEvent matches paintEvent, which fills the whole viewport before drawing.
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
}

// Resets FPainted so that the next paint emits PicturePainted again. FPainted starts true, so
// nothing is emitted before the first picture is set.
void TPreviewView::SetPicture(const QImage& Picture) {
  FPicture = Picture;
  FScaled = QPixmap();
  FScaledFor = QSize();
  FPainted = false;
  UpdateScrollBars();
  viewport()->update();
}

void TPreviewView::SetZoom(double Percent) {
  // The negated test also turns away NaN, as well as zero and negative values. An unchanged zoom
  // returns early, so PictureMoved fires only on a real change.
  if (!(Percent > 0) || Percent == FZoom) return;
  FZoom = Percent;
  UpdateScrollBars();
  viewport()->update();
  emit PictureMoved();
}

void TPreviewView::SetSmoothDisplay(bool Smooth) {
  if (Smooth == FSmooth) return;
  FSmooth = Smooth;
  // Only the pixmap is dropped: a null FScaled makes the next Scaled call rebuild it with the new
  // transformation, even though FScaledFor still matches.
  FScaled = QPixmap();
  viewport()->update();
}

void TPreviewView::SetEmptyText(const QString& Text) {
  FEmptyText = Text;
  viewport()->update();
}

QSize TPreviewView::ViewSize() const {
  return viewport()->size();
}

QRectF TPreviewView::PictureRect() const {
  if (FPicture.isNull()) return {};
  // Example: a 400 x 300 picture at 150 % is shown 600 x 450. In an 800 x 400 viewport, X =
  // floor(200 / 2) = 100, and because 450 > 400, Y is minus the vertical scroll value.
  const QSizeF Shown(FPicture.width() * FZoom / 100.0, FPicture.height() * FZoom / 100.0);
  const QSize View = viewport()->size();
  // Whole pixels, so that the picture is never drawn half a pixel off.
  const double X = Shown.width() <= View.width() ? std::floor((View.width() - Shown.width()) / 2)
                                                 : -horizontalScrollBar()->value();
  const double Y = Shown.height() <= View.height()
                       ? std::floor((View.height() - Shown.height()) / 2)
                       : -verticalScrollBar()->value();
  return QRectF(QPointF(X, Y), Shown);
}

void TPreviewView::AddLayer(int Order, TLayerPainter Painter) {
  // upper_bound places the new layer after any layers of the same order, so equal orders draw in
  // the order they were added.
  auto At = std::upper_bound(FLayers.begin(), FLayers.end(), Order,
                             [](int O, const auto& Layer) { return O < Layer.first; });
  FLayers.insert(At, {Order, std::move(Painter)});
  viewport()->update();
}

void TPreviewView::SetViewCursor(const QCursor& Cursor) {
  viewport()->setCursor(Cursor);
}

Qt::CursorShape TPreviewView::ViewCursor() const {
  return viewport()->cursor().shape();
}

void TPreviewView::UpdateScrollBars() {
  const QSize View = viewport()->size();
  // The rounded-up shown size sets the ranges, so the last partial pixel can still be scrolled
  // into view. A null picture, or one that fits (600 wide in an 800 view gives max(0, -200)), has
  // range 0.
  const int W = FPicture.isNull() ? 0 : int(std::ceil(FPicture.width() * FZoom / 100.0));
  const int H = FPicture.isNull() ? 0 : int(std::ceil(FPicture.height() * FZoom / 100.0));
  horizontalScrollBar()->setRange(0, std::max(0, W - View.width()));
  horizontalScrollBar()->setPageStep(View.width());
  verticalScrollBar()->setRange(0, std::max(0, H - View.height()));
  verticalScrollBar()->setPageStep(View.height());
}

const QPixmap& TPreviewView::Scaled(QSizeF Displayed, qreal Ratio) {
  // Device size is the displayed size times the device pixel ratio, never below 1 x 1. A new zoom
  // or screen ratio changes it and rebuilds the pixmap; the same size reuses it.
  const QSize Device(std::max(1, int(std::lround(Displayed.width() * Ratio))),
                     std::max(1, int(std::lround(Displayed.height() * Ratio))));
  if (FScaled.isNull() || FScaledFor != Device) {
    FScaled = QPixmap::fromImage(
        FPicture.scaled(Device, Qt::IgnoreAspectRatio,
                        FSmooth ? Qt::SmoothTransformation : Qt::FastTransformation));
    // With the ratio set, drawPixmap draws the pixmap at its logical displayed size rather than at
    // its device size.
    FScaled.setDevicePixelRatio(Ratio);
    FScaledFor = Device;
  }
  return FScaled;
}

void TPreviewView::paintEvent(QPaintEvent*) {
  QPainter Painter(viewport());
  Painter.fillRect(viewport()->rect(), kViewBackground);
  if (FPicture.isNull()) {
    if (!FEmptyText.isEmpty()) {
      Painter.setPen(palette().color(QPalette::PlaceholderText));
      Painter.drawText(viewport()->rect(), Qt::AlignCenter, FEmptyText);
    }
  } else {
    const QRectF Shown = PictureRect();
    const QSize View = viewport()->size();
    if (Shown.width() <= View.width() && Shown.height() <= View.height()) {
      // Fits: the scaled picture is made once and only copied on every later paint (a dragged
      // crop frame repaints many times a second).
      Painter.drawPixmap(Shown.topLeft(), Scaled(Shown.size(), devicePixelRatioF()));
    } else {
      // Larger than the view: only the part in sight is scaled.
      Painter.setRenderHint(QPainter::SmoothPixmapTransform, FSmooth);
      Painter.drawImage(Shown, FPicture);
    }
  }
  // Each layer runs between save and restore, so pen, brush or transform changes made by one layer
  // never reach the next.
  for (const auto& Layer : FLayers) {
    Painter.save();
    Layer.second(Painter);
    Painter.restore();
  }
  if (!FPainted) {
    FPainted = true;
    emit PicturePainted();
  }
}

// The scroll ranges and page steps depend on the viewport size, so they are recomputed before
// ViewResized lets the owner refit the zoom.
void TPreviewView::resizeEvent(QResizeEvent* Event) {
  QAbstractScrollArea::resizeEvent(Event);
  UpdateScrollBars();
  emit ViewResized();
}

// The deltas are ignored because PictureRect reads the scroll bar values directly; a repaint and
// PictureMoved are enough to follow the scroll.
void TPreviewView::scrollContentsBy(int, int) {
  viewport()->update();
  emit PictureMoved();
}

void TPreviewView::mousePressEvent(QMouseEvent* Event) {
  // The position is rounded to whole viewport pixels; any button sends the same signal.
  const QPoint P = Event->position().toPoint();
  emit MouseDown(P.x(), P.y());
}

void TPreviewView::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint P = Event->position().toPoint();
  emit MouseMove(P.x(), P.y());
}

void TPreviewView::mouseReleaseEvent(QMouseEvent* Event) {
  const QPoint P = Event->position().toPoint();
  emit MouseUp(P.x(), P.y());
}

}  // namespace lumora
