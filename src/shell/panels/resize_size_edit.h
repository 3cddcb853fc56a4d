// The width and height edits of the resize page: whole numbers for pixels, decimals for inches
// and millimetres, shown without trailing zeros ("2.56", not "2.560") because the summary quotes
// the text as shown.
#pragma once

#include <QDoubleSpinBox>
#include <QLocale>

namespace lumora {

class TResizeSizeEdit : public QDoubleSpinBox {
 public:
  using QDoubleSpinBox::QDoubleSpinBox;

 protected:
  QString textFromValue(double Value) const override {
    QString Text = locale().toString(Value, 'f', decimals());
    const QString Point = locale().decimalPoint();
    if (decimals() > 0 && Text.contains(Point)) {
      while (Text.endsWith(QLatin1Char('0')))
        Text.chop(1);
      if (Text.endsWith(Point)) Text.chop(Point.size());
    }
    // Group separators would make "1,024" of a pixel width.
    return Text.remove(locale().groupSeparator());
  }
};

}  // namespace lumora
