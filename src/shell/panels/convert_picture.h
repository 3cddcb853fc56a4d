// The large convert picture (`img_convert`) that serves as the convert button: image 0 normal,
// 1 while hovered, 2 while pressed. A release over the picture is a click; a release elsewhere
// is not. It is a real button: it takes the keyboard focus (with a frame that shows it), Space,
// Return and Enter press it, and screen readers hear "Convert".
#pragma once

#include <QAbstractButton>
#include <QPixmap>

#include <array>

namespace lumora {

class TConvertPicture : public QAbstractButton {
  Q_OBJECT
 public:
  explicit TConvertPicture(QWidget* Parent = nullptr);
  // The image of the picture list on show (0, 1 or 2).
  int ImageIndex() const { return FImageIndex; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void enterEvent(QEnterEvent* Event) override;         // img_convertMouseEnter
  void leaveEvent(QEvent* Event) override;              // img_convertMouseLeave
  void mousePressEvent(QMouseEvent* Event) override;    // img_convertMouseDown
  void mouseReleaseEvent(QMouseEvent* Event) override;  // img_convertMouseUp
  void keyPressEvent(QKeyEvent* Event) override;
  void changeEvent(QEvent* Event) override;

 private:
  void ShowImage(int Index);

  std::array<QPixmap, 3> FImages;
  int FImageIndex = 0;
  bool FPressed = false;
};

}  // namespace lumora
