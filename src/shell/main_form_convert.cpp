// The convert command of the main window: the checks, the job built from the panels, the output
// names with their clashes settled, the run on a worker thread, the completion dialog and the
// destination history.
#include <QFileInfo>
#include <QMessageBox>

#include "engine/conversion_session.h"
#include "engine/image_manager.h"
#include "geometry/output_name.h"
#include "imagelist/image_list_model.h"
#include "shell/background_run.h"
#include "shell/dialogs/convert_completed_dlg.h"
#include "shell/dialogs/dialog_results.h"
#include "shell/image_list_panel.h"
#include "shell/log.h"
#include "shell/main_form.h"
#include "shell/message_service.h"
#include "shell/panels/border_panel.h"
#include "shell/panels/convert_panel.h"
#include "shell/panels/correction_panel.h"
#include "shell/panels/crop_panel.h"
#include "shell/panels/format_panel.h"
#include "shell/panels/rename_panel.h"
#include "shell/panels/resize_panel.h"
#include "shell/window_run_observer.h"
#include "ui_main_form.h"

namespace lumora {

namespace {
// The destination history keeps this many folders.
constexpr int kHistorySize = 8;
}  // namespace

// Returns true only when the rename preset and pattern pass CheckRenamePattern. Otherwise it shows
// the check's message, switches to the rename page and puts the cursor in the pattern field, so
// ConvertClick stops with the fault in view.
bool TMainForm::RenameSettingsUsable() {
  const TPatternCheck Check = CheckRenamePattern(FRenamePanel->Preset(), FRenamePanel->Pattern());
  if (Check == TPatternCheck::Valid) return true;
  ShowError(PatternCheckMessage(Check));
  CommonItemClick(edRename);
  FRenamePanel->FocusPattern();
  return false;
}

// Gathers the panels' current state into one job. ConvertClick plans with it, and the preview
// panel and the output info bar build it again on each read, so every run and every preview sees
// the same records.
TConversionSettings TMainForm::BuildSettings() {
  TConversionSettings Settings;
  Settings.SameFolder = ui->gp_convert->SaveInSourceFolder();
  TConvertInfo& Job = Settings.Job;
  TImageListPanel* List = ui->gp_imageList;
  Job.ImageCount = List->ImageList().Count();
  Job.Format = FFormatPanel->Format();
  Job.InOneDoc = FFormatPanel->IsOneDocument();
  Job.DesFolder = ui->gp_convert->DestinationText();
  Job.PreNameIdx = FRenamePanel->Preset();
  // With all images in one document, the name field carries that document's name instead of the
  // rename pattern.
  Job.EdtName = Job.InOneDoc ? FFormatPanel->OneDocumentName() : FRenamePanel->Pattern();
  Job.SrcFiles = List->ImageList().FileNames();
  Job.PFormatInfo = FFormatPanel->BuildFormatInfo(ProgramInfo());
  Job.PRotate = List->RotationList();
  Job.PSizeInfo = FResizePanel->BuildResizeInfo();
  // The watermark page has no settings yet: its record is "off".
  Job.PWMInfo = std::make_shared<TWatermarkInfo>();
  Job.PCorrect = std::make_shared<TCorrectionInfo>(FCorrectionPanel->BuildCorrectionInfo());
  Job.PBorder = std::make_shared<TBorderInfo>(FBorderPanel->BuildBorderInfo());
  Job.PCrop = FCropPanel->GetCropInfo();
  Job.ConvertMode = cmNormalMode;
  return Settings;
}

// The steps run in a fixed order. The list gets filled if empty, the rename pattern is checked,
// missing files are pruned, the session plans, and only then are the controls turned off for the
// run.
void TMainForm::ConvertClick() {
  if (!FImageManager) return ShowError(tr("ImageManager.dll is invalid."));
  TImageListPanel* List = ui->gp_imageList;
  // An empty list opens the add-images command once, and converting goes on only if the user
  // actually added something.
  if (List->ImageList().Count() == 0) {
    List->AddImageSelectedClick();
    if (List->ImageList().Count() == 0) return;
  }
  if (!RenameSettingsUsable()) return;
  // Pruning can empty the list again, for example when every listed file was deleted, hence the
  // second count check.
  List->PruneMissingFiles();
  if (List->ImageList().Count() == 0) return;

  TWindowRunObserver Observer(this, FSkinName);
  TConversionSession Session(*FImageManager, Observer, Observer);
  // The session asks the list panel for each source's reader parameters by index. The captured
  // panel pointer outlives the local session.
  Session.SetSourceParams([List](int Index) { return List->SourceParams(Index); });
  // A refused plan returns before any control is disabled, so nothing needs restoring.
  if (Session.Plan(BuildSettings()) == TPlanResult::Refused) return;

  // Run returns only with the finished result, so the controls come back on before the failures
  // are logged and the dialog is shown.
  EnableAllControls(false);
  const TConvertReturnInfo Result =
      Session.Run([&Observer](const TRunWork& Work) { return RunInBackground(Work, Observer); });
  EnableAllControls(true);
  LogFailures(Result, Observer.Failures());
  ShowCompleted(Result, Observer.Failures());
  // Runs after every planned run, whatever the outcome.
  UpdateDestinationHistory();
}

// For example, 3 of 5 converted reads "3/5 image(s) are converted.".
QString TMainForm::ResultText(const TConvertReturnInfo& Result) {
  return QStringLiteral("%1/%2").arg(Result.Converted).arg(Result.Total) +
         tr(" image(s) are converted.");
}

// Writes nothing when the run had no failures or there is no log. Otherwise one error entry holds
// the summary line followed by each failure.
void TMainForm::LogFailures(const TConvertReturnInfo& Result, const QStringList& Failures) {
  if (Failures.isEmpty() || !FLog) return;
  TLogInfo Entry;
  Entry.time = QDateTime::currentDateTime();
  Entry.infoType = itError;
  Entry.info = QStringList{ResultText(Result)} + Failures;
  FLog->WriteLog(Entry, false);
}

// Shown only when the run counted images and the user has not turned the dialog off. The dialog's
// own checkbox then rewrites that choice and the matching menu item.
void TMainForm::ShowCompleted(const TConvertReturnInfo& Result, const QStringList& Failures) {
  if (Result.Total <= 0 || !FAlwaysShow) return;
  TconvertCompletedDlg Dialog(this);
  Dialog.Initialize(FSkinName, ResultText(Result));
  Dialog.SetDetails(Failures);
  // Outputs beside their sources are in many folders: nothing to open.
  if (ui->gp_convert->SaveInSourceFolder()) Dialog.Trim();
  // "Yes" opens the destination only when at least one image was converted.
  if (ExecDialog(Dialog) == drYes && Result.Converted > 0) ui->gp_convert->OpenDesFolderClick();
  FAlwaysShow = Dialog.AlwaysShow();
  ui->mni_Alwaysshowdialogwhenconvertioniscompleted->setChecked(FAlwaysShow);
}

// The field's text always becomes FDesFolderDir, even when empty. Non-empty text moves to the
// front of the history without case duplicates, for example [B, a, C] plus "A" gives [A, B, C].
void TMainForm::UpdateDestinationHistory() {
  const QString Text = ui->gp_convert->DestinationText();
  FDesFolderDir = Text;
  if (Text.isEmpty()) return;
  QStringList History = ui->gp_convert->DestinationHistory();
  // Walking backwards keeps removeAt from skipping the entry after a removed one.
  for (qsizetype I = History.size() - 1; I >= 0; --I)
    if (History[I].compare(Text, Qt::CaseInsensitive) == 0) History.removeAt(I);
  History.prepend(Text);
  // Prepending adds at most one entry, so a list of nine loses its last one and is back to
  // kHistorySize.
  if (History.size() > kHistorySize) History.removeAt(kHistorySize);
  ui->gp_convert->SetDestinationHistory(History);
  ui->gp_convert->SetDestinationText(Text);
}

}  // namespace lumora
