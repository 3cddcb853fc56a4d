// The main window of the normal mode (`TMainForm`). It composes the module list, one page per
// editing module, the image list panel, the profile toolbar and the convert panel, owns the
// program's shared objects for its whole life, and runs the start-up and shut-down sequences.
#pragma once

#include <QMainWindow>
#include <QStringList>

#include <memory>
#include <optional>

#include "base/records.h"
#include "engine/conversion_session.h"
#include "imaging/image.h"
#include "shell/module_list.h"
#include "shell/program_data.h"
#include "shell/shell_paths.h"

class QComboBox;

namespace Ui {
class TMainForm;
}

namespace lumora {

class IKtProfileManager;
class TKtBorderManager;
class TKtCropLayer;
class TKtImageManager;
class TKtLayerManager;
class TFormatPanel;
class TBorderPanel;
class TCorrectionPanel;
class TCropPanel;
class TImageListModel;
class TRenamePanel;
class TResizePanel;
class TImageListPanel;
class TKtPictureInfoManager;
class TProfileToolbar;
class TKtResizeManager;
class TLog;
class TSettingsFile;

enum TWatermarkState : int { wsImage, wsText, wsNone };

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TMainForm(const TShellPaths& Paths = DefaultShellPaths(), QWidget* Parent = nullptr);
  ~TMainForm() override;

  // True when start-up could not go on (the profile store failed to initialise): the window
  // has closed itself and must not be shown.
  bool StartupFailed() const { return FStartupFailed; }

  const TProgramInfo* ProgramInfo() const { return FProgramInfo ? &*FProgramInfo : nullptr; }
  const QString& SkinName() const { return FSkinName; }
  // The add-images dialog's filter, in Qt's form.
  const QString& ImageFilter() const { return FImageFilter; }
  IKtProfileManager* ProfileStore() const { return FProfileStore.get(); }
  TLog* Log() const { return FLog.get(); }
  TEditModule EditModule() const { return FEditModule; }
  bool AlwaysShow() const { return FAlwaysShow; }

  // Menu commands.
  void ProgramExitClick();
  void SkinChooseClick();
  void HelpClick();
  void HomePageClick();
  void mni_SubmitFeedbackClick();
  void AboutClick();
  // "Browse..." of the destination.
  void SelectFolderClick();
  void mni_AlwaysshowdialogwhenconvertioniscompletedClick();

  // The module list.
  void CommonItemClick(TEditModule Module);
  void RefreshSummaries();
  void UpdateFormatSummary();
  void UpdateRenameSummary();
  void UpdateCorrectionSummary();
  void UpdateBorderSummary();
  void UpdateCropSummary();
  void UpdateResizeSummary();
  void UpdateOutputInfo();
  // Rebuilds the preview of the selected image (not while a profile is being applied).
  void PreviewChange();
  // The image list panel runs the list's commands; the window routes its notices.
  TImageListPanel* ImageListPanel() const;
  // Every top-level control on (a run or a long list operation has ended) or off.
  void EnableAllControls(bool Enable);

  // The convert command.
  void ConvertClick();

  // A module page's settings changed: the module list and the output info bar follow.
  void ModuleSummaryChanged();
  // The settings-changed notice of every option control.
  void ProfileChange();
  // The profile toolbar (main_form_profiles.cpp).
  void ProfileListChange(int Position);
  void SaveProfileClick();
  void DeleteProfileClick();
  void ImportProfileClick();
  void ExportProfileClick();
  int ProfileIdx() const { return FProfileIdx; }
  TFormatPanel* FormatPanel() const { return FFormatPanel; }
  TRenamePanel* RenamePanel() const { return FRenamePanel; }

 protected:
  void showEvent(QShowEvent* Event) override;    // FormShow
  void closeEvent(QCloseEvent* Event) override;  // FormClose
  void changeEvent(QEvent* Event) override;      // sknDyFormMinimize

 private:
  void ArrangeFrame();
  void FormCreate();
  void FormShow();
  void FormClose();
  void LoadProgramFiles();
  void CreateSharedObjects();
  void ApplyInitialSettings();
  void LoadSettingsFile();
  void SaveSettingsFile();
  void FillProfileList();
  void SetupProfileToolbar();
  // Selects a list position without the list's own signal, then runs ProfileListChange: a
  // selection by code always runs it, also when the position does not change.
  void SelectProfilePosition(int Position);
  // Every page takes the profile's records (the caller holds FIsProfileFill).
  void ApplyProfile(const TProfile& Profile);
  // The pages' settings as a profile named Name.
  TProfile CaptureProfile(const QString& Name) const;
  // Saves Profile under Name, settling a taken name with the same-name dialog. The name it was
  // stored under, or empty when nothing was stored (every refusal has been shown).
  QString StoreProfile(QString Name, const TProfile& Profile);
  // Name + "_" + a counter of at least three digits, the first whose store file does not exist.
  QString FreeProfileName(const QString& Name) const;
  void ConnectCommands();
  // The module pages: each panel on its page, its notices routed.
  void SetupModulePages();
  // After the format switch: what a one-document job cannot do is not offered.
  void FormatSwitched(TImageFormat Format, bool OneDocument);
  // The image list panel: what its commands need, its menu items and its notices.
  void SetupImageList();
  // The preview: what it reads, what rebuilds it, and the mode each module page needs.
  void SetupPreview();
  void PreviewModuleChanged(TEditModule Module);
  // The border page converts its widths against the selected picture's size.
  void UpdateBorderReference();
  // The rename settings checked before a run; a refusal shows the rename page.
  bool RenameSettingsUsable();
  // What the panels hand to a conversion.
  TConversionSettings BuildSettings();
  // "N/M image(s) are converted."
  QString ResultText(const TConvertReturnInfo& Result);
  // The completion dialog, with what was not converted under "Details"; the same in the log.
  void ShowCompleted(const TConvertReturnInfo& Result, const QStringList& Failures);
  void LogFailures(const TConvertReturnInfo& Result, const QStringList& Failures);
  void UpdateDestinationHistory();
  // Shows an error box captioned with the application title.
  void ShowError(const QString& Text);
  // Opens an address of the program data; false when the desktop could not.
  bool OpenProgramUrl(const QString& Url);

  std::unique_ptr<Ui::TMainForm> ui;
  TShellPaths FPaths;
  QComboBox* cbb_profileList = nullptr;
  TProfileToolbar* FProfileBar = nullptr;
  TFormatPanel* FFormatPanel = nullptr;
  TRenamePanel* FRenamePanel = nullptr;
  TResizePanel* FResizePanel = nullptr;
  TCorrectionPanel* FCorrectionPanel = nullptr;
  TBorderPanel* FBorderPanel = nullptr;
  TCropPanel* FCropPanel = nullptr;

  // Shared objects owned for the window's life.
  std::optional<TProgramInfo> FProgramInfo;
  std::unique_ptr<IKtProfileManager> FProfileStore;
  std::unique_ptr<TKtImageManager> FImageManager;
  std::unique_ptr<TKtLayerManager> FLayerManager;
  std::unique_ptr<TKtCropLayer> FCropLayer;
  std::unique_ptr<TLog> FLog;
  std::unique_ptr<TKtResizeManager> FResizeManager;
  std::unique_ptr<TKtBorderManager> FBorderManager;
  std::unique_ptr<TKtPictureInfoManager> FWildcardManager;
  std::unique_ptr<TSettingsFile> FSettings;

  QString FSkinName;
  QString FSkinDialogDir;
  QString FImageFilter;
  QString FDesFolderDir;
  QString FProfileFolder;
  QString FPresetFolder;
  QString FProfileFileDir;  // where importing and exporting a profile file starts
  // The watermark settings of the profile applied last. The watermark page has none of its own
  // yet: until it does, a profile's watermark record is kept here as it was and saved back with
  // the other pages' settings.
  std::shared_ptr<TWatermarkInfo> FProfileWatermark;

  // Window state.
  int FProfileIdx = 0;
  bool FIsProfileFill = false;
  bool FAlwaysShow = true;
  int FPreviewWidth = 800;
  int FPreviewHeight = 800;
  float FIScale = 50.0f;
  float FTScale = 50.0f;
  float FCropScale = 100.0f;
  TEditModule FEditModule = edFormat;
  TWatermarkState FWatermarkStatus = wsNone;
  bool FTray = false;
  int FTrayCounter = 0;
  bool FStartupFailed = false;
  bool FShown = false;
  bool FClosed = false;
  bool FBusy = false;  // a run or a long list operation is under way
};

}  // namespace lumora
