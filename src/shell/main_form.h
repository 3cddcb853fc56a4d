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
class TKtResizeManager;
class TLog;
class TSettingsFile;

// Where the window finds what ships with the program; tests point these at their own folders.
struct TShellPaths {
  QString DataFolder;               // const.dat, filter.xml (trailing "/")
  QString SkinFolder;               // Zozavez.skn and other skins (trailing "/")
  QStringList ProfileLibraryPaths;  // candidates for libProfileManager.so
};
TShellPaths DefaultShellPaths();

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
  void ShowCompleted(const TConvertReturnInfo& Result);
  void UpdateDestinationHistory();
  // Shows an error box captioned with the application title.
  void ShowError(const QString& Text);
  // Opens an address of the program data; false when the desktop could not.
  bool OpenProgramUrl(const QString& Url);

  std::unique_ptr<Ui::TMainForm> ui;
  TShellPaths FPaths;
  QComboBox* cbb_profileList = nullptr;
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
