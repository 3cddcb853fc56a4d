#include "shell/window_run_observer.h"

#include <QCoreApplication>
#include <QDir>

#include "shell/dialogs/dialog_results.h"
#include "shell/dialogs/process_dlg.h"
#include "shell/dialogs/same_name_msg_dlg.h"
#include "shell/message_service.h"
#include "shell/program_data.h"

namespace lumora {

TWindowRunObserver::TWindowRunObserver(QWidget* MainWindow, QString SkinName)
    : FMainWindow(MainWindow), FSkinName(std::move(SkinName)) {}

TWindowRunObserver::~TWindowRunObserver() = default;

TModalResult TWindowRunObserver::ShowMessage(TMsgDlgType Type, TMsgDlgButtons Buttons,
                                             const QString& Text) {
  // An error with nothing to decide names a source or an output that was not converted.
  if (Type == TMsgDlgType::mtError && Buttons == mbOK)
    FFailures << QString(Text).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  return ShowMessageBox(FMainWindow, Type, Buttons, QString::fromUtf16(kApplicationTitle), Text);
}

TSameNameAnswer TWindowRunObserver::Ask(const QString& Tip, const QString& Path,
                                        bool ShowApplyToAll, bool& ApplyToAll) {
  TSameNameMsgDlg Dialog(FMainWindow);
  Dialog.Initialize(FSkinName, Tip, ShowApplyToAll);
  Dialog.SetFileName(Path);
  const int Result = ExecDialog(Dialog);
  ApplyToAll = ShowApplyToAll && Dialog.GetApplyToALL();
  switch (Result) {
    case drRename:
      return TSameNameAnswer::snRename;
    case drOverwrite:
      return TSameNameAnswer::snOverwrite;
    case drSkip:
      return TSameNameAnswer::snSkip;
    default:
      return TSameNameAnswer::snCancel;
  }
}

TSameNameAnswer TWindowRunObserver::AskSameName(const QString& Tip, const QString& Path) {
  bool Unused = false;
  return Ask(Tip, Path, false, Unused);
}

TSameNameAnswer TWindowRunObserver::AskSameName(const QString& Tip, const QString& Path,
                                                bool& ApplyToAll) {
  return Ask(Tip, Path, true, ApplyToAll);
}

void TWindowRunObserver::BeginProgress(const QString& Caption, int Maximum) {
  FProgress = std::make_unique<TprocessDlg>();
  FProgress->InitDialog(Maximum, Caption, FSkinName, FMainWindow);
  FProgress->show();
}

void TWindowRunObserver::EndProgress() {
  if (!FProgress) return;
  FProgress->hide();
  // The stop question, open over the dialog, still runs inside its Cancel handler: the dialog
  // goes with this observer, after the answer.
  if (FProgress->Asking()) return;
  FProgress.reset();
}

void TWindowRunObserver::StepProgress() {
  if (FProgress) FProgress->ProgressBarStep(1);
}

void TWindowRunObserver::ReportSkipped(const QString& Path, const QString& Reason) {
  FFailures << QDir::toNativeSeparators(Path) + QStringLiteral(": ") + Reason;
}

bool TWindowRunObserver::Paused() {
  return FProgress && FProgress->Asking();
}

bool TWindowRunObserver::CancelRequested() {
  // The run happens on a worker; the window's own event loop keeps the Cancel button live.
  return FProgress && FProgress->IsCancel();
}

}  // namespace lumora
