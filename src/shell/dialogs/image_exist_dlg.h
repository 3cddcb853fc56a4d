// Lists the images that could not be added to the image list: those already listed and those the
// image library cannot read.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

namespace Ui {
class TimageExistDlg;
}

namespace lumora {

class TimageExistDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TimageExistDlg(QWidget* Parent = nullptr);
  ~TimageExistDlg() override;

  void Initialize(const QString& SkinName);
  // One row per file: the existing ones first, then the invalid ones. Replaces earlier rows.
  void FillFileList(const QStringList& ExistFiles, const QStringList& InvalidFiles);

 private:
  std::unique_ptr<Ui::TimageExistDlg> ui;
};

}  // namespace lumora
