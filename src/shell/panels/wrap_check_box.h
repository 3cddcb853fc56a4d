// A check box whose caption wraps onto further lines when the page is too narrow for it, so a
// long caption keeps the page at its documented width. The caption text stays as set.
#pragma once

#include <QCheckBox>

namespace lumora {

class TWrapCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  explicit TWrapCheckBox(QWidget* Parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int Width) const override;

 protected:
  void paintEvent(QPaintEvent* Event) override;
  // Layouts inside pages and group boxes ask for the size hint, not for the height for a width:
  // the hint follows the width the box got, and a new width asks for a new layout.
  void resizeEvent(QResizeEvent* Event) override;
  // The wrapped caption is part of the button wherever it runs.
  bool hitButton(const QPoint& Pos) const override { return rect().contains(Pos); }

 private:
  // Where the caption starts, right of the indicator.
  int TextLeft() const;
  QRect TextRect(int Width) const;
  // The height the caption needs at the current width (one line before the first layout).
  int CurrentHeight() const;

  int FLaidOutHeight = 0;
};

}  // namespace lumora
