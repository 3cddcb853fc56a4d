#include "shell/panels/convert_picture.h"
#include "shell/shell_resources.h"

#include <QEnterEvent>
#include <QIcon>
#include <QMouseEvent>

namespace lumora {

namespace {
constexpr int kPictureSize = 80;
}

TConvertPicture::TConvertPicture(QWidget* Parent) : QLabel(Parent) {
  setObjectName(QStringLiteral("img_convert"));
  setFixedSize(kPictureSize, kPictureSize);
  setCursor(Qt::PointingHandCursor);
  setToolTip(tr("Convert"));
  static const char* const kFiles[3] = {"convert", "convert-hover", "convert-pressed"};
  const qreal Dpr = devicePixelRatioF();
  for (int I = 0; I < 3; ++I) {
    QPixmap Image =
        LumoraIcon(QString::fromLatin1(kFiles[I])).pixmap(QSize(kPictureSize, kPictureSize), Dpr);
    FImages[I] = Image;
  }
  ShowImage(0);
}

void TConvertPicture::ShowImage(int Index) {
  FImageIndex = Index;
  if (!FImages[Index].isNull())
    setPixmap(FImages[Index]);
  else
    setText(tr("Convert"));
}

void TConvertPicture::enterEvent(QEnterEvent* Event) {
  QLabel::enterEvent(Event);
  if (isEnabled()) ShowImage(FPressed ? 2 : 1);
}

void TConvertPicture::leaveEvent(QEvent* Event) {
  QLabel::leaveEvent(Event);
  if (!FPressed) ShowImage(0);
}

void TConvertPicture::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton) return QLabel::mousePressEvent(Event);
  FPressed = true;
  ShowImage(2);
}

void TConvertPicture::mouseReleaseEvent(QMouseEvent* Event) {
  if (!FPressed || Event->button() != Qt::LeftButton) return QLabel::mouseReleaseEvent(Event);
  FPressed = false;
  const bool Inside = rect().contains(Event->position().toPoint());
  ShowImage(Inside ? 1 : 0);
  if (Inside) emit clicked();
}

void TConvertPicture::changeEvent(QEvent* Event) {
  QLabel::changeEvent(Event);
  if (Event->type() == QEvent::EnabledChange && !isEnabled()) {
    FPressed = false;
    ShowImage(0);
  }
}

}  // namespace lumora
