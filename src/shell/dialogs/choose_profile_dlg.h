// Asks which stored profile a quick conversion from the file manager uses.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

namespace Ui {
class TChooseProfileDlg;
}

namespace lumora {

class TChooseProfileDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TChooseProfileDlg(QWidget* Parent = nullptr);
  ~TChooseProfileDlg() override;

  // The profile names in the store's order; the first is selected.
  void Initialize(const QString& SkinName, const QStringList& Names, int FileCount);
  // The selected position in Names; -1 without a selection.
  int SelectedIndex() const;

 private:
  std::unique_ptr<Ui::TChooseProfileDlg> ui;
};

}  // namespace lumora
