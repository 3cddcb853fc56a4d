/*
 * Runs a frameless, always-on-top progress window. InitDialog resets the cancel flag and the
 * gauge, detaches the window from its parent and centres it. The step and set methods move the
 * gauge through one clamping helper and repaint at once instead of waiting for a queued update.
 * btn_cancelClick, which Escape also reaches through reject, sets bCancel, and the loop reads it
 * via IsCancel. For a conversion, cancelling first asks for confirmation, and FAsking keeps a
 * second question from opening.
 */
#include "shell/dialogs/process_dlg.h"

#include <QApplication>
#include <QScreen>

#include <algorithm>

#include "shell/message_service.h"
#include "shell/program_data.h"
#include "shell/skin.h"
#include "ui_process_dlg.h"

namespace lumora {

TprocessDlg::TprocessDlg(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TprocessDlg>()) {
  ui->setupUi(this);
  connect(ui->btn_cancel, &QPushButton::clicked, this, &TprocessDlg::btn_cancelClick);
}

TprocessDlg::~TprocessDlg() = default;

void TprocessDlg::InitDialog(int Count, const QString& Str, const QString& SkinName,
                             QWidget* MainWindow) {
  // Conversion mode is chosen by an exact text match: only the tip "Converting..." makes Cancel
  // ask before stopping.
  bConvert = Str == QStringLiteral("Converting...");
  ApplySkin(*this, SkinName);
  bCancel = false;
  ui->lbl_tip->setText(Str);
  setWindowTitle(Str);
  ui->sg_progress->setRange(0, Count);
  ui->sg_progress->setValue(0);
  // No parent, so the window stays on top of whichever window the loop runs in.
  if (parentWidget()) setParent(nullptr, windowFlags());
  FMainWindow = MainWindow ? MainWindow : QApplication::activeWindow();
  adjustSize();
  CenterOn(FMainWindow);
  repaint();
}

void TprocessDlg::CenterOn(QWidget* Window) {
  QRect Area;
  if (Window && Window != this && Window->isVisible())
    Area = Window->frameGeometry();
  else if (const QScreen* Screen = QGuiApplication::primaryScreen())
    Area = Screen->availableGeometry();
  // The dialog's own centre is subtracted, so its middle lands on the area's middle. An invalid
  // area, with no visible window and no screen, leaves the position unchanged.
  if (Area.isValid()) move(Area.center() - rect().center());
}

void TprocessDlg::ProgressBarStep(int Inc) {
  ui->lbl_tip->repaint();
  SetGaugeValue(ui->sg_progress->value() + Inc);
  ui->sg_progress->repaint();
}

void TprocessDlg::SetProgressValue(int Value) {
  SetGaugeValue(Value);
  ui->sg_progress->repaint();
}

void TprocessDlg::SetProgressMaxValue(int Max) {
  const int Value = ui->sg_progress->value();
  ui->sg_progress->setMaximum(Max);
  // The old value is applied again after the range changes, so it is clamped to the new maximum
  // instead of being reset. For example, a value of 80 with Max 50 leaves the gauge at 50.
  SetGaugeValue(Value);
}

void TprocessDlg::SetGaugeValue(int Value) {
  // A progress bar ignores values outside its range (and resets when the range shrinks under
  // it); a gauge stays full or empty instead.
  QProgressBar& Gauge = *ui->sg_progress;
  // The upper bound is raised to the minimum when the maximum is below it, so std::clamp never
  // gets lo > hi. With range 0..100, 130 gives 100 and -5 gives 0.
  Gauge.setValue(std::clamp(Value, Gauge.minimum(), std::max(Gauge.minimum(), Gauge.maximum())));
}

void TprocessDlg::SetCancelClick(bool BClick) {
  bCancel = BClick;
}

bool TprocessDlg::IsCancel() const {
  return bCancel;
}

void TprocessDlg::btn_cancelClick() {
  if (!bConvert) {
    bCancel = true;
    return;
  }
  if (FAsking) return;  // the question is already open
  FAsking = true;
  // The message box runs its own event loop, so further Cancel clicks or Escape presses can arrive
  // while it is open; the FAsking check above returns for them.
  const TModalResult Answer = ShowMessageBox(this, TMsgDlgType::mtConfirmation, mbYes | mbNo,
                                             QString::fromUtf16(kApplicationTitle),
                                             tr("Are you sure you want to stop converting?"));
  FAsking = false;
  if (Answer != TModalResult::mrYes) return;
  bCancel = true;
  // The window is hidden only for a confirmed conversion cancel. A plain cancel only sets the flag
  // and leaves the window for the loop to close.
  hide();
  if (FMainWindow) FMainWindow->activateWindow();
}

void TprocessDlg::reject() {
  btn_cancelClick();
}

}  // namespace lumora
