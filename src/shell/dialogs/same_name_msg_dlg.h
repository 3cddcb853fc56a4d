// Asks what to do with an output file whose name is taken (on disk, or earlier in the same run):
// Rename, Overwrite, Skip or Cancel, optionally for every later clash too.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QFontMetrics;

namespace Ui {
class TSameNameMsgDlg;
}

namespace lumora {

// The path as it fits a label Width pixels wide in two lines at most: unchanged when it fits;
// otherwise broken after the longest prefix that fits, and when the rest is still too wide, the
// rest's fitting prefix less four characters followed by "...".
QString TwoLineFileName(const QString& FileName, const QFontMetrics& Metrics, int Width);

class TSameNameMsgDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TSameNameMsgDlg(QWidget* Parent = nullptr);
  ~TSameNameMsgDlg() override;

  void Initialize(const QString& SkinName, const QString& Tip, bool ApplyToAll);
  void SetFileName(const QString& FileName);
  bool GetApplyToALL() const;

 protected:
  // Closing the window counts as Cancel.
  void reject() override;

 private:
  std::unique_ptr<Ui::TSameNameMsgDlg> ui;
};

}  // namespace lumora
