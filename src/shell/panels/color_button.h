// A button that shows a colour as a swatch and lets the user pick another one in the colour
// dialog. The colour is a settings colour (0x00BBGGRR). ColorChanged is sent whenever the colour
// really changes, whether the user picked it or code set it, so a page can keep two buttons in
// step through their handlers.
#pragma once

#include <QPushButton>

#include "base/records.h"

namespace lumora {

class TColorButton : public QPushButton {
  Q_OBJECT

 public:
  explicit TColorButton(QWidget* Parent = nullptr);

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);

 signals:
  void ColorChanged();

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  // Opens the colour dialog through the message service, so tests never block in it.
  void ChooseColor();

  TColor FColor = 0;
};

}  // namespace lumora
