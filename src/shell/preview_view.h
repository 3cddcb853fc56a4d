// The preview's image view (`ievt`): the finished preview picture centred in the view at a zoom,
// scrollable when it is larger, with layers drawn over it in order (the watermarks, then the crop
// frame) and the mouse handed to whoever edits them. The picture itself is never painted on:
// it stays the unedited copy (FOriginBmp) and the layers are drawn over it on every paint.
// Interface thread only.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPixmap>
#include <QRectF>

#include <functional>
#include <vector>

namespace lumora {

class TPreviewView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  // Draws a layer over the picture; the painter works in viewport pixels, like PictureRect.
  using TLayerPainter = std::function<void(QPainter& Painter)>;
  // Layers are drawn in ascending order; the crop frame is drawn last, above any watermark.
  static constexpr int kWatermarkLayers = 0;
  static constexpr int kCropLayer = 100;

  explicit TPreviewView(QWidget* Parent = nullptr);

  // The finished picture (a null picture shows the empty view) and its zoom in percent of the
  // picture's own size.
  void SetPicture(const QImage& Picture);
  const QImage& Picture() const { return FPicture; }
  void SetZoom(double Percent);
  double Zoom() const { return FZoom; }
  // Smooth or nearest scaling of the picture on screen.
  void SetSmoothDisplay(bool Smooth);
  // A line shown in the middle of an empty view (a picture that cannot be read).
  void SetEmptyText(const QString& Text);
  const QString& EmptyText() const { return FEmptyText; }

  // The displayed picture in viewport pixels: BW x BH = picture size x zoom / 100, centred while
  // it fits the viewport, else where the scroll bars put it.
  QRectF PictureRect() const;
  QSize ViewSize() const;

  void AddLayer(int Order, TLayerPainter Painter);
  // The cursor over the picture and its surroundings.
  void SetViewCursor(const QCursor& Cursor);
  Qt::CursorShape ViewCursor() const;

 signals:
  // Mouse events over the viewport, in its pixels; buttons are not told apart.
  void MouseDown(int X, int Y);
  void MouseMove(int X, int Y);
  void MouseUp(int X, int Y);
  // The viewport's size changed (the fit may change) or the picture moved in it (scrolling,
  // zoom): whatever is placed over the picture follows.
  void ViewResized();
  void PictureMoved();
  // A new picture has been painted (after SetPicture).
  void PicturePainted();

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void scrollContentsBy(int Dx, int Dy) override;

 private:
  void UpdateScrollBars();
  // The picture scaled to its displayed size in device pixels, made when first painted.
  const QPixmap& Scaled(QSizeF Displayed, qreal Ratio);

  QImage FPicture;
  double FZoom = 100;
  bool FSmooth = true;
  bool FPainted = true;
  QString FEmptyText;
  QPixmap FScaled;
  QSize FScaledFor;
  std::vector<std::pair<int, TLayerPainter>> FLayers;
};

}  // namespace lumora
