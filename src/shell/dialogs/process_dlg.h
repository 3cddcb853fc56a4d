// The progress window of long loops (converting, adding, downloading, rotating): a tip, a
// percentage gauge and "Cancel". It is shown modeless; the loop polls IsCancel between items and
// processes pending events, which is how a click on "Cancel" reaches it.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

namespace Ui {
class TprocessDlg;
}

namespace lumora {

class TprocessDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TprocessDlg(QWidget* Parent = nullptr);
  ~TprocessDlg() override;

  // Count is the gauge's maximum; Str the tip and caption ("Converting...", "Analysing...", ...).
  // The window is centred on MainWindow, or on the active window when none is given.
  void InitDialog(int Count, const QString& Str, const QString& SkinName,
                  QWidget* MainWindow = nullptr);
  void ProgressBarStep(int Inc);
  void SetProgressValue(int Value);
  void SetProgressMaxValue(int Max);
  void SetCancelClick(bool BClick);
  bool IsCancel() const;
  // True while "Are you sure you want to stop converting?" is open.
  bool Asking() const { return FAsking; }

  bool bCancel = false;   // a cancel was requested
  bool bConvert = false;  // the window shows a conversion: cancelling asks first

 public slots:
  void btn_cancelClick();

 protected:
  // Escape acts like "Cancel" instead of silently hiding the window.
  void reject() override;

 private:
  void CenterOn(QWidget* Window);
  void SetGaugeValue(int Value);

  std::unique_ptr<Ui::TprocessDlg> ui;
  QPointer<QWidget> FMainWindow;
  bool FAsking = false;
};

}  // namespace lumora
