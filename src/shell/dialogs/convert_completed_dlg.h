// Reports how many images a run converted and offers to open the destination folder.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

namespace Ui {
class TconvertCompletedDlg;
}

namespace lumora {

class TconvertCompletedDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TconvertCompletedDlg(QWidget* Parent = nullptr);
  ~TconvertCompletedDlg() override;

  void Initialize(const QString& SkinName, const QString& Info);
  // True while "Don't show when conversion completed" is not ticked.
  bool AlwaysShow() const;
  // For outputs written beside their sources there is no one folder to open: the question and
  // "Yes" go, "No" becomes "OK" (still ending the dialog as No) and the window shrinks to fit.
  void Trim();
  // What went wrong, one line per source or output: a collapsed "Details" part shows them. No
  // lines, no part.
  void SetDetails(const QStringList& Lines);

 protected:
  // Closing the window answers No.
  void reject() override;

 private:
  std::unique_ptr<Ui::TconvertCompletedDlg> ui;
};

}  // namespace lumora
