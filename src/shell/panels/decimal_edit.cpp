/*
 * Formats spin box values without trailing decimal zeros or group separators.
 */
#include "shell/panels/decimal_edit.h"

namespace lumora {

TDecimalEdit::TDecimalEdit(QWidget* Parent) : QDoubleSpinBox(Parent) {}

QString TDecimalEdit::textFromValue(double Value) const {
  QString Text = locale().toString(Value, 'f', decimals());
  Text.remove(locale().groupSeparator());
  const QString Point = locale().decimalPoint();
  // Zeros are stripped only after a decimal point, so "100" stays, while "50.00" becomes "50" and
  // "12.50" becomes "12.5".
  if (Text.contains(Point)) {
    while (Text.endsWith(u'0'))
      Text.chop(1);
    if (Text.endsWith(Point)) Text.chop(Point.size());
  }
  return Text;
}

}  // namespace lumora
