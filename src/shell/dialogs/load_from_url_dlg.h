// Collects image addresses (one per grid row) and the folder to download them into. Created once
// at start-up and reused, so the typed addresses survive between uses.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

namespace Ui {
class TLoadFromURLDlg;
}

namespace lumora {

class TLoadFromURLDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TLoadFromURLDlg(QWidget* Parent = nullptr);
  ~TLoadFromURLDlg() override;

  void Initialize(const QString& SkinName);
  // The non-empty cells of the grid in row order (surrounding blanks dropped).
  QStringList Urls() const;
  QString Dir() const;

  QString FSkinName;  // the skin the folder chooser of "Browse..." uses

 public slots:
  void btn_browseClick();

 protected:
  // Closing the window counts as Cancel.
  void reject() override;

 private:
  std::unique_ptr<Ui::TLoadFromURLDlg> ui;
};

}  // namespace lumora
