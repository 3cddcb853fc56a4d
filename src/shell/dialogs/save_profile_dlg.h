// Asks for the name to store the current settings under. A new dialog is made for every attempt,
// so it always opens with "Untitled".
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TsaveProfileDlg;
}

namespace lumora {

class TsaveProfileDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TsaveProfileDlg(QWidget* Parent = nullptr);
  ~TsaveProfileDlg() override;

  void Initialize(const QString& SkinName);
  QString ProfileName() const;

 private:
  std::unique_ptr<Ui::TsaveProfileDlg> ui;
};

}  // namespace lumora
