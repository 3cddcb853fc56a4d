#include "shell/panels/color_button.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "base/color.h"
#include "shell/message_service.h"

namespace lumora {

namespace {

TColor ToSettingsColor(const QColor& Color) {
  return static_cast<TColor>(Color.red()) | (static_cast<TColor>(Color.green()) << 8) |
         (static_cast<TColor>(Color.blue()) << 16);
}

}  // namespace

TColorButton::TColorButton(QWidget* Parent) : QPushButton(Parent) {
  setMinimumWidth(48);
  connect(this, &QPushButton::clicked, this, &TColorButton::ChooseColor);
}

void TColorButton::SetColor(TColor Value) {
  // The high byte carries no colour: two values that differ only there are the same colour.
  Value &= 0x00FFFFFFu;
  if (Value == FColor) return;
  FColor = Value;
  update();
  emit ColorChanged();
}

void TColorButton::paintEvent(QPaintEvent* Event) {
  QPushButton::paintEvent(Event);
  // The swatch fills the button's face inside its frame, so the skin still draws the button.
  QStyleOptionButton Option;
  initStyleOption(&Option);
  const QRect Face = style()->subElementRect(QStyle::SE_PushButtonContents, &Option, this);
  const int Inset = qMax(2, Face.height() / 6);
  const QRect Swatch = Face.adjusted(Inset, Inset, -Inset, -Inset);
  QPainter Painter(this);
  Painter.setPen(isEnabled() ? palette().color(QPalette::WindowText)
                             : palette().color(QPalette::Disabled, QPalette::WindowText));
  QColor Fill = QColor::fromRgb(ColorToRgb(FColor));
  if (!isEnabled()) Fill.setAlpha(96);
  Painter.setBrush(Fill);
  Painter.drawRect(Swatch.adjusted(0, 0, -1, -1));
}

void TColorButton::ChooseColor() {
  QColorDialog Dialog(QColor::fromRgb(ColorToRgb(FColor)), this);
  if (ExecDialog(Dialog) != QDialog::Accepted) return;
  SetColor(ToSettingsColor(Dialog.currentColor()));
}

}  // namespace lumora
