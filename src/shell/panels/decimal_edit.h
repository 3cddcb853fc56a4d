// A spin box for values that may carry decimals but are usually whole: it shows no trailing
// zeros ("50", "12.5"), so texts built from it read like the numbers the user typed.
#pragma once

#include <QDoubleSpinBox>

namespace lumora {

class TDecimalEdit : public QDoubleSpinBox {
  Q_OBJECT

 public:
  explicit TDecimalEdit(QWidget* Parent = nullptr);

  QString textFromValue(double Value) const override;
};

}  // namespace lumora
