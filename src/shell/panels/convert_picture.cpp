/*
 * Draws one of three pixmaps as the convert button and switches among them on mouse, focus and
 * enable events. FPressed records a left press that is still held, so leaving and re-entering keep
 * the pressed image. On release, the hover or normal image is chosen by where the pointer is.
 * QAbstractButton itself decides whether the release is a click.
 */
#include "shell/panels/convert_picture.h"
#include "shell/shell_resources.h"

#include <QEnterEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace lumora {

namespace {
constexpr int kPictureSize = 80;
}

TConvertPicture::TConvertPicture(QWidget* Parent) : QAbstractButton(Parent) {
  setObjectName(QStringLiteral("img_convert"));
  setFixedSize(kPictureSize, kPictureSize);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  // The text is never drawn: it names the button for screen readers and tooltips.
  setText(tr("Convert"));
  setToolTip(tr("Convert"));
  static const char* const kFiles[3] = {"convert", "convert-hover", "convert-pressed"};
  // The pixmaps are rendered at the device pixel ratio in effect at construction, so they stay
  // sharp on high-density screens.
  const qreal Dpr = devicePixelRatioF();
  for (int I = 0; I < 3; ++I)
    FImages[I] =
        LumoraIcon(QString::fromLatin1(kFiles[I])).pixmap(QSize(kPictureSize, kPictureSize), Dpr);
  ShowImage(0);
}

QSize TConvertPicture::sizeHint() const {
  return QSize(kPictureSize, kPictureSize);
}

void TConvertPicture::ShowImage(int Index) {
  FImageIndex = Index;
  update();
}

void TConvertPicture::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  Painter.setRenderHint(QPainter::Antialiasing);
  const QPixmap& Image = FImages[FImageIndex];
  if (!Image.isNull()) {
    Painter.drawPixmap(rect(), Image);
  } else {
    Painter.drawText(rect(), Qt::AlignCenter, text());
  }
  if (hasFocus()) {
    QPen Frame(palette().color(QPalette::Highlight), 2, Qt::DotLine);
    Painter.setPen(Frame);
    Painter.setBrush(Qt::NoBrush);
    // Inset by 2 pixels so the 2-pixel pen stays inside the widget.
    Painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
  }
}

void TConvertPicture::enterEvent(QEnterEvent* Event) {
  QAbstractButton::enterEvent(Event);
  // Re-entering with the left button still held shows the pressed image again.
  if (isEnabled()) ShowImage(FPressed ? 2 : 1);
}

void TConvertPicture::leaveEvent(QEvent* Event) {
  QAbstractButton::leaveEvent(Event);
  if (!FPressed) ShowImage(0);
}

void TConvertPicture::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton) {
    FPressed = true;
    ShowImage(2);
  }
  QAbstractButton::mousePressEvent(Event);
}

void TConvertPicture::mouseReleaseEvent(QMouseEvent* Event) {
  if (FPressed && Event->button() == Qt::LeftButton) {
    FPressed = false;
    ShowImage(rect().contains(Event->position().toPoint()) ? 1 : 0);
  }
  // The button clicks only when released over the picture.
  QAbstractButton::mouseReleaseEvent(Event);
}

void TConvertPicture::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
    // Return and Enter give the same animated click that Space gets from the base class.
    animateClick();
    return;
  }
  QAbstractButton::keyPressEvent(Event);
}

void TConvertPicture::changeEvent(QEvent* Event) {
  QAbstractButton::changeEvent(Event);
  // A disable can arrive mid-press; clearing FPressed keeps a later enter from showing the pressed
  // image.
  if (Event->type() == QEvent::EnabledChange && !isEnabled()) {
    FPressed = false;
    ShowImage(0);
  }
}

}  // namespace lumora
