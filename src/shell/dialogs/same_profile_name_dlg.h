// Asks what to do when a profile of the chosen name is already stored: Rename (the caller finds a
// free name), Overwrite or Cancel.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TsameProfileNameDlg;
}

namespace lumora {

class TsameProfileNameDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TsameProfileNameDlg(QWidget* Parent = nullptr);
  ~TsameProfileNameDlg() override;

  // Loads the skin and shows the name (the caller shortens a long one).
  void Initialize(const QString& SkinName, const QString& ProfileName);

 protected:
  // Closing the window counts as Cancel.
  void reject() override;

 private:
  std::unique_ptr<Ui::TsameProfileNameDlg> ui;
};

}  // namespace lumora
