/*
 * Builds and runs the program's main window. FormCreate, called from the constructor, loads the
 * skin and program data, creates the shared managers, places each module panel on its page,
 * applies the defaults and then the settings file, and fills the profile list. The window owns the
 * shared objects until FormClose. FormClose runs once, from closeEvent or the destructor; it saves
 * the settings and releases the objects in a fixed order. The menu commands, the module list and
 * the status bar links are handled here. Each module page's summary goes to its entry in the
 * module list.
 */
#include "shell/main_form.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include "base/format_table.h"
#include "base/rotation_list.h"
#include "base/utility.h"
#include "engine/image_manager.h"
#include "geometry/border_manager.h"
#include "geometry/picture_info_manager.h"
#include "geometry/resize_manager.h"
#include "imagelist/image_list_model.h"
#include "imaging/registry.h"
#include "profilestore/profile_store_loader.h"
#include "shell/dialogs/about_dlg.h"
#include "shell/dialogs/select_folder_dlg.h"
#include "shell/image_list_panel.h"
#include "shell/log.h"
#include "shell/message_service.h"
#include "shell/panels/border_panel.h"
#include "shell/panels/convert_panel.h"
#include "shell/panels/convert_picture.h"
#include "shell/panels/correction_panel.h"
#include "shell/panels/crop_panel.h"
#include "shell/panels/format_panel.h"
#include "shell/panels/rename_panel.h"
#include "shell/panels/resize_panel.h"
#include "shell/preview_panel.h"
#include "shell/settings_file.h"
#include "shell/shell_resources.h"
#include "shell/skin.h"
#include "ui_main_form.h"
#include "watermark/crop_layer.h"
#include "watermark/layer_manager.h"

namespace lumora {

namespace {

// Applied at start-up only when this file is in the skin folder.
const QString kDefaultSkinFile = QStringLiteral("Zozavez.skn");
// The status bar's own links; the Help menu's addresses come from the program data.
const QString kFeedbackPage = QStringLiteral("https://lumora-converter.org/feedback/");
const QString kHomePage = QStringLiteral("https://lumora-converter.org/");

// The module list keeps this width. The pages get at least kModulePageWidth, and the image list
// takes the rest.
constexpr int kModuleListWidth = 156;
constexpr int kModulePageWidth = 327;
constexpr QSize kClientSize(977, 696);
// The smallest window is 980 x 727 with its frame; this is its client area.
constexpr QSize kMinimumClientSize(972, 696);

// Every extension a reader of ours takes, then everything.
QString BuiltInImageFilter() {
  // Example: readers listing "jpg", "jpeg" and again "jpg" give "All supported images (*.jpg
  // *.jpeg);;All files (*)". Duplicates are removed, but the order is kept.
  QStringList Masks;
  for (const imaging::FormatEntry* Entry : imaging::registeredFormats()) {
    if (!Entry->read) continue;  // written only, such as PDF
    for (const QString& Ext : Entry->extensions)
      Masks << QStringLiteral("*.") + Ext;
  }
  Masks.removeDuplicates();
  return QCoreApplication::translate("TMainForm", "All supported images") + QStringLiteral(" (") +
         Masks.join(u' ') + QStringLiteral(");;") +
         QCoreApplication::translate("TMainForm", "All files") + QStringLiteral(" (*)");
}

// Puts a module's panel on its page and routes its settings-changed notice.
template <typename TPanel>
TPanel* PlaceModulePanel(QWidget* Page, TMainForm& Form) {
  // The panel fills its page with no margin, and its ProfileChange notice goes to the window.
  auto* Panel = new TPanel(Page);
  auto* Layout = new QVBoxLayout(Page);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(Panel);
  QObject::connect(Panel, &TPanel::ProfileChange, &Form, &TMainForm::ProfileChange);
  return Panel;
}

// A page's summary changes reach the module list and the output info bar.
template <typename... TPanels>
void RouteSummaries(TMainForm& Form, TPanels*... Panels) {
  (QObject::connect(Panels, &TPanels::SummaryChanged, &Form, &TMainForm::ModuleSummaryChanged),
   ...);
}

// The application title is converted from UTF-16 each time it is needed.
QString Title() {
  return QString::fromUtf16(kApplicationTitle);
}

}  // namespace

// The data and skin folders shipped with the program, and where the profile store library may be.
TShellPaths DefaultShellPaths() {
  return {ShippedFolder(QStringLiteral("data")), ShippedFolder(QStringLiteral("skin")),
          ProfileStoreLibraryPaths()};
}

// setupUi must run before ArrangeFrame and FormCreate, because both use the ui widgets.
TMainForm::TMainForm(const TShellPaths& Paths, QWidget* Parent)
    : QMainWindow(Parent), ui(std::make_unique<Ui::TMainForm>()), FPaths(Paths) {
  InitShellResources();
  ui->setupUi(this);
  ArrangeFrame();
  FormCreate();
}

// FormClose ignores a second call, so a window already closed through closeEvent releases nothing
// twice.
TMainForm::~TMainForm() {
  FormClose();
}

void TMainForm::ArrangeFrame() {
  // The module list and the pages keep their widths; the image list takes the rest.
  ui->lst_Common->setFixedWidth(kModuleListWidth);
  ui->gp_imageList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  ui->gp_convert->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setMinimumSize(kMinimumClientSize);
  resize(kClientSize);
}

void TMainForm::EnableAllControls(bool Enable) {
  // closeEvent refuses to close while this flag is set.
  FBusy = !Enable;
  for (QWidget* Control :
       std::initializer_list<QWidget*>{menuBar(), ui->tlb_profile, ui->lst_Common, ui->pgcl_Common,
                                       ui->gp_imageList, ui->gp_convert})
    Control->setEnabled(Enable);
}

void TMainForm::ShowError(const QString& Text) {
  ShowMessageBox(this, TMsgDlgType::mtError, mbOK, Title(), Text);
}

// ---- Start-up ----

void TMainForm::FormCreate() {
  // 1. The default skin, when it ships.
  const QString DefaultSkin = FPaths.SkinFolder + kDefaultSkinFile;
  if (QFileInfo::exists(DefaultSkin)) {
    ApplyApplicationSkin(DefaultSkin);
    FSkinName = DefaultSkin;
  }
  // 2.-3. Program data and the add-images filter.
  LoadProgramFiles();
  // 4. Folders and shared objects; a profile store that cannot start ends here.
  CreateSharedObjects();
  // After a failed start-up the panels are never created. This is why later methods check the
  // panel pointers for null.
  if (FStartupFailed) return;
  // 5.-6. The format page and the initial settings.
  SetupModulePages();
  SetupImageList();
  SetupPreview();
  ApplyInitialSettings();
  ConnectCommands();
  // 8. The settings file over the defaults.
  LoadSettingsFile();
  // 9.-10. Profiles, image count, profile list and summaries.
  if (FProfileStore) FProfileStore->LoadProfiles();
  ui->gp_imageList->UpdateImageCount();
  ui->gp_imageList->UpdateSelectionButtons();
  FillProfileList();
  RefreshSummaries();
}

void TMainForm::LoadProgramFiles() {
  const QString DataFile = FPaths.DataFolder + QStringLiteral("const.dat");
  FProgramInfo = LoadProgramData(DataFile);
  // Missing program data is reported but does not stop start-up. Callers use ProgramInfo(), which
  // is then null.
  if (!FProgramInfo)
    ShowError(tr("Can't load program data.") + QStringLiteral("\n\rCheck file \"") +
              QDir::toNativeSeparators(DataFile) + QStringLiteral("\" exists."));

  const QString FilterFile = FPaths.DataFolder + QStringLiteral("filter.xml");
  const std::optional<QString> Filter = LoadImageFilter(FilterFile);
  if (Filter)
    FImageFilter = ToQtFileFilter(*Filter);
  else
    ShowError(tr("Can't load image filter.") + QStringLiteral("\n\rCheck file \"") +
              QDir::toNativeSeparators(FilterFile) + QStringLiteral("\" exists."));
  // Without the file the dialog offers what our readers read.
  if (FImageFilter.isEmpty()) FImageFilter = BuiltInImageFilter();
}

void TMainForm::CreateSharedObjects() {
  const QString AppName = AppNameOf(ProgramInfo());
  FProfileFolder = ProfileStoreFolder(AppName);
  FPresetFolder = ResizePresetFolder(AppName);

  // The skin dialog opens in the skin folder only when that folder exists.
  if (QFileInfo(FPaths.SkinFolder).isDir()) FSkinDialogDir = FPaths.SkinFolder;
  const QString Pictures = GetSpecialFolder(sfPictures);
  ui->gp_imageList->SetOpenImageDir(Pictures);
  ui->gp_imageList->SetSelFolderDir(Pictures);
  // The dialogs start in the pictures folder until LoadSettingsFile replaces these folders.
  FDesFolderDir = Pictures;

  TProfileStoreLoad Load = LoadProfileStore(FPaths.ProfileLibraryPaths);
  // If the library does not load, only an error is shown and the program goes on without a store.
  if (!Load.Store) {
    ShowError(tr("Can't load ProfileManager.dll"));
  } else {
    ForceFolders(FProfileFolder);
    if (!Load.Store->Init(FProfileFolder)) {
      ShowError(tr("Can't init ProfileManager"));
      // The store is kept even though Init failed, so FormClose still calls its Shutdown before
      // releasing it.
      FProfileStore = std::move(Load.Store);
      FStartupFailed = true;
      close();
      return;
    }
    FProfileStore = std::move(Load.Store);
  }

  FLog = std::make_unique<TLog>();
  // With no program data, the app name is empty, so the log goes to "log.txt" in the current
  // folder.
  FLog->Init(LogFilePath(FProgramInfo ? FProgramInfo->AppName : QString()));

  FImageManager = std::make_unique<TKtImageManager>();
  // A failed initialisation is only reported; the manager is kept.
  if (!FImageManager->Initialize(FSkinName)) ShowError(tr("Can't init ImageManager"));

  FResizeManager = std::make_unique<TKtResizeManager>();
  // SetupModulePages uses this manager and the wildcard manager, so this method must run first. A
  // failed start-up returns before SetupModulePages, so they are never used while null.
  FResizeManager->Init(FPresetFolder);
  FBorderManager = std::make_unique<TKtBorderManager>();
  FCropLayer = std::make_unique<TKtCropLayer>();
  FLayerManager = std::make_unique<TKtLayerManager>();
  FWildcardManager = std::make_unique<TKtPictureInfoManager>();
}

void TMainForm::ApplyInitialSettings() {
  // This default is overwritten by LoadSettingsFile when the settings file has a destination.
  ui->gp_convert->SetDestinationText(GetSpecialFolder(sfPictures));
  ui->lst_Common->SelectModule(edFormat);
  ui->pgcl_Common->setCurrentIndex(0);

  SetupProfileToolbar();

  // The status bar links use fixed addresses, not the ones from the program data, so they work
  // even without it.
  auto* Feedback =
      new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(kFeedbackPage, tr("Submit Feedback")),
                 ui->sb_status);
  Feedback->setObjectName(QStringLiteral("lbl_submitFeedback"));
  auto* Home = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(kHomePage, tr("Home Page")),
                          ui->sb_status);
  Home->setObjectName(QStringLiteral("lbl_homePage"));
  for (QLabel* Link : {Feedback, Home}) {
    Link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(Link, &QLabel::linkActivated, this, [](const QString& Url) { OpenUrl(QUrl(Url)); });
  }
  // Feedback sits on the left and can be covered by messages. Home Page is permanent on the right.
  ui->sb_status->addWidget(Feedback);
  ui->sb_status->addPermanentWidget(Home);
}

void TMainForm::SetupModulePages() {
  // The format page is set up first, because the rename page takes its output extension from the
  // chosen format.
  FFormatPanel = PlaceModulePanel<TFormatPanel>(ui->pg_format, *this);
  FFormatPanel->SetupFormats(ui->ConvertTo);
  connect(FFormatPanel, &TFormatPanel::FormatSwitched, this, &TMainForm::FormatSwitched);
  connect(FFormatPanel, &TFormatPanel::FormatSummaryChanged, this,
          &TMainForm::ModuleSummaryChanged);
  FResizePanel = PlaceModulePanel<TResizePanel>(ui->pg_resize, *this);
  FResizeManager->LoadResizePreset();
  FResizePanel->SetResizeManager(*FResizeManager);
  FRenamePanel = PlaceModulePanel<TRenamePanel>(ui->pg_Rename, *this);
  FRenamePanel->SetWildcardManager(*FWildcardManager);
  FRenamePanel->SetOutputExtension(GetFormatExt(FFormatPanel->Format()).toLower());
  FCorrectionPanel = PlaceModulePanel<TCorrectionPanel>(ui->pg_correction, *this);
  FBorderPanel = PlaceModulePanel<TBorderPanel>(ui->pg_border, *this);
  FCropPanel = PlaceModulePanel<TCropPanel>(ui->pg_crop, *this);
  RouteSummaries(*this, FResizePanel, FRenamePanel, FCorrectionPanel, FBorderPanel, FCropPanel);
  // The pages keep their width (wider only when large fonts need it); the image list takes the
  // rest.
  ui->pgcl_Common->setFixedWidth(
      std::max(kModulePageWidth, ui->pgcl_Common->minimumSizeHint().width()));
}

void TMainForm::ModuleSummaryChanged() {
  RefreshSummaries();
  UpdateOutputInfo();
}

void TMainForm::FormatSwitched(TImageFormat Format, bool OneDocument) {
  // A one-document output disables the source-folder option and the rename page.
  ui->gp_convert->EnableSourceFolderOption(!OneDocument);
  // A PDF page and an icon have sizes of their own: resizing is not offered for them. One
  // document has one name: renaming is not offered for it.
  if (FResizePanel) FResizePanel->SetResizeAllowed(Format != ifPdf && Format != ifIco);
  ui->pg_Rename->setEnabled(!OneDocument);
  // The rename preview and entry name the output's extension.
  if (FRenamePanel) FRenamePanel->SetOutputExtension(GetFormatExt(Format).toLower());
  UpdateRenameSummary();
}

void TMainForm::ConnectCommands() {
  connect(ui->ProgramExit, &QAction::triggered, this, &TMainForm::ProgramExitClick);
  connect(ui->SkinChoose, &QAction::triggered, this, &TMainForm::SkinChooseClick);
  connect(ui->Help, &QAction::triggered, this, &TMainForm::HelpClick);
  connect(ui->HomePage, &QAction::triggered, this, &TMainForm::HomePageClick);
  connect(ui->mni_SubmitFeedback, &QAction::triggered, this, &TMainForm::mni_SubmitFeedbackClick);
  connect(ui->About, &QAction::triggered, this, &TMainForm::AboutClick);
  connect(ui->mni_Alwaysshowdialogwhenconvertioniscompleted, &QAction::triggered, this,
          &TMainForm::mni_AlwaysshowdialogwhenconvertioniscompletedClick);
  connect(ui->lst_Common, &TModuleList::ModuleClicked, this, &TMainForm::CommonItemClick);
  connect(ui->gp_convert, &TConvertPanel::ConvertClicked, this, &TMainForm::ConvertClick);
  connect(ui->mni_Convert, &QAction::triggered, this, &TMainForm::ConvertClick);
  connect(ui->gp_convert, &TConvertPanel::BrowseClicked, this, &TMainForm::SelectFolderClick);
}

void TMainForm::LoadSettingsFile() {
  FSettings = std::make_unique<TSettingsFile>(AppNameOf(ProgramInfo()));
  // The current destination is passed in before Load, so a settings file without one keeps the
  // default.
  FSettings->SetDestinationText(ui->gp_convert->DestinationText());
  FSettings->Load();
  ui->gp_convert->SetDestinationHistory(FSettings->DestinationHistory());
  ui->gp_convert->SetDestinationText(FSettings->DestinationText());
  FAlwaysShow = FSettings->AlwaysShow();
  ui->mni_Alwaysshowdialogwhenconvertioniscompleted->setChecked(FAlwaysShow);
  ui->gp_imageList->SetOpenImageDir(FSettings->OpenImageDir());
  ui->gp_imageList->SetSelFolderDir(FSettings->SelFolderDir());
  ui->gp_imageList->SetRecursive(FSettings->Recursive());
  FDesFolderDir = FSettings->DesFolderDir();
}

void TMainForm::SaveSettingsFile() {
  // No settings object exists when start-up ended before LoadSettingsFile.
  if (!FSettings) return;
  FSettings->SetDestinationHistory(ui->gp_convert->DestinationHistory());
  FSettings->SetDestinationText(ui->gp_convert->DestinationText());
  FSettings->SetAlwaysShow(FAlwaysShow);
  FSettings->SetOpenImageDir(ui->gp_imageList->OpenImageDir());
  FSettings->SetSelFolderDir(ui->gp_imageList->SelFolderDir());
  FSettings->SetRecursive(ui->gp_imageList->Recursive());
  FSettings->SetDesFolderDir(FDesFolderDir);
  FSettings->Save();
}

// ---- Show, close, minimise ----

void TMainForm::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  // FormShow runs on the first show only, not every time the window is shown again.
  if (!FShown) {
    FShown = true;
    FormShow();
  }
}

void TMainForm::FormShow() {
  const bool WasFilling = FIsProfileFill;
  // FIsProfileFill makes RefreshSummaries return at once while the format button and profile index
  // are restored. The old value is put back afterwards, so a caller that already held it keeps it.
  FIsProfileFill = true;
  if (FFormatPanel) FFormatPanel->ActivateFormatButton();
  if (cbb_profileList) cbb_profileList->setCurrentIndex(FProfileIdx);
  FIsProfileFill = WasFilling;
}

void TMainForm::closeEvent(QCloseEvent* Event) {
  // While a conversion or a long list operation runs, the objects it uses must stay: the window
  // closes once it has ended (Cancel ends it early).
  if (FBusy) {
    // Ignoring the event keeps the window and its objects until the work ends.
    Event->ignore();
    return;
  }
  FormClose();
  QMainWindow::closeEvent(Event);
}

void TMainForm::FormClose() {
  if (FClosed) return;
  FClosed = true;
  // After a failed start-up the pages never took their settings, so nothing is saved over the
  // settings file.
  if (!FStartupFailed) SaveSettingsFile();
  EmptyFolderFiles(TemporaryFilesFolder(AppNameOf(ProgramInfo())));
  // Released in this order whatever happened above.
  if (FProfileStore) FProfileStore->Shutdown();
  FProfileStore.reset();
  FLog.reset();
  if (FImageManager) FImageManager->Shutdown();
  FLayerManager.reset();
  if (const auto& Rotations = ui->gp_imageList->RotationList()) ClearRotations(*Rotations);
  if (FResizeManager) FResizeManager->Shutdown();
  // The preview reads the pages and draws the crop frame until here.
  ui->gp_imageList->Preview()->SetCropPage(nullptr, nullptr);
  ui->gp_imageList->Preview()->SetJobSource({});
  FCropLayer.reset();
  ui->gp_imageList->SetImageManager(nullptr);
  FImageManager.reset();
}

void TMainForm::changeEvent(QEvent* Event) {
  QMainWindow::changeEvent(Event);
  // FTray is set on minimising; nothing here clears it.
  if (Event->type() == QEvent::WindowStateChange && isMinimized()) FTray = true;
  // Files deleted in another program while the window was in the background leave the list
  // when the user comes back.
  if (Event->type() == QEvent::ActivationChange && isActiveWindow() &&
      ui->gp_imageList->ImageList().Count() > 0)
    ui->gp_imageList->PruneMissingFiles();
}

// ---- Menu commands ----

void TMainForm::ProgramExitClick() {
  close();
}

void TMainForm::SkinChooseClick() {
  QFileDialog Dialog(this, tr("Open file"), FSkinDialogDir, tr("skin file (*.skn *.ini)"));
  Dialog.setObjectName(QStringLiteral("dlg_skin"));
  Dialog.setFileMode(QFileDialog::ExistingFile);
  Dialog.setAcceptMode(QFileDialog::AcceptOpen);
  Dialog.setOption(QFileDialog::DontUseNativeDialog);
  // A cancelled dialog or an empty selection leaves the skin as it is.
  if (ExecDialog(Dialog) != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return;
  const QString Chosen = Dialog.selectedFiles().constFirst();
  // A file of an unknown skin kind, or one that fails to apply, changes nothing. The image list
  // and image manager are switched only after the skin has applied.
  if (SkinKindOf(Chosen) == TSkinKind::skNone) return;
  if (!ApplyApplicationSkin(Chosen)) return;
  FSkinName = Chosen;
  ui->gp_imageList->SetSkinName(FSkinName);
  if (FImageManager) FImageManager->Initialize(FSkinName);
}

bool TMainForm::OpenProgramUrl(const QString& Url) {
  // An empty address counts as failure without trying the desktop.
  return !Url.isEmpty() && OpenUrl(QUrl(Url));
}

void TMainForm::HelpClick() {
  // Without program data there is no help address, so the generic error is shown.
  if (!FProgramInfo) return ShowError(tr("Invalid program data."));
  if (!OpenProgramUrl(FProgramInfo->AppHelpURL))
    ShowMessageBox(this, TMsgDlgType::mtError, mbOK, FProgramInfo->AppName,
                   tr("Can't open URL:") + FProgramInfo->AppHelpURL);
}

void TMainForm::HomePageClick() {
  if (!FProgramInfo) return ShowError(tr("Invalid program data."));
  if (!OpenProgramUrl(FProgramInfo->AppPublisherURL))
    ShowMessageBox(this, TMsgDlgType::mtError, mbYes, FProgramInfo->AppName,
                   tr("Can't open URL:") + FProgramInfo->AppPublisherURL);
}

void TMainForm::mni_SubmitFeedbackClick() {
  if (!FProgramInfo) return ShowError(tr("Invalid program data."));
  if (!OpenProgramUrl(FProgramInfo->FeedbackURL))
    ShowMessageBox(this, TMsgDlgType::mtError, mbYes, Title(),
                   tr("Can't open URL:") + FProgramInfo->FeedbackURL);
}

void TMainForm::AboutClick() {
  TFormAboutDlg Dialog(this);
  if (!Dialog.Initialize(ProgramInfo(), FSkinName)) return ShowError(tr("Invalid program data."));
  ExecDialog(Dialog);
}

void TMainForm::SelectFolderClick() {
  // The destination's dialog starts where the add-folder dialog last was, and the other way round.
  QString Folder = ui->gp_imageList->SelFolderDir();
  // Receives the state of the sub-folder box, which this dialog does not show, so it is not used.
  bool Unused = false;
  // "New Folder", "OK" and "Cancel", no sub-folder box.
  if (!RunSelectFolderDialog(Folder, Unused, FSkinName, sfShowNewFolder | sfShowOk | sfShowCancel,
                             tr("Select A Folder"), this))
    return;
  // The chosen folder becomes both the destination and the starting folder of the add-folder
  // dialog.
  ui->gp_imageList->SetSelFolderDir(Folder);
  ui->gp_convert->SetDestinationText(Folder);
}

void TMainForm::mni_AlwaysshowdialogwhenconvertioniscompletedClick() {
  // The menu item is checkable and has already toggled, so its state is read and stored.
  FAlwaysShow = ui->mni_Alwaysshowdialogwhenconvertioniscompleted->isChecked();
}

// ---- Module list ----

void TMainForm::CommonItemClick(TEditModule Module) {
  // The module's enum value is used as the page index, so the pages must be in enum order.
  ui->pgcl_Common->setCurrentIndex(int(Module));
  ui->lst_Common->SelectModule(Module);
  // Switching modules clears the watermark status before the preview switches to the new module's
  // mode.
  FWatermarkStatus = wsNone;
  FEditModule = Module;
  PreviewModuleChanged(Module);
}

void TMainForm::RefreshSummaries() {
  // While a profile is being applied, this is skipped so the summaries are not rebuilt for every
  // control. They are refreshed once the fill has ended.
  if (FIsProfileFill) return;
  UpdateFormatSummary();
  UpdateResizeSummary();
  // The watermark page has no settings yet: it is off in every job, and its entry says so.
  ui->lst_Common->SetEntry(1 + edWatermark, tr("None"), tr("None"), 15);
  UpdateRenameSummary();
  UpdateCorrectionSummary();
  UpdateCropSummary();
  UpdateBorderSummary();
}

void TMainForm::UpdateCorrectionSummary() {
  if (!FCorrectionPanel) return;
  ui->lst_Common->SetEntry(1 + edCorrect, FCorrectionPanel->ShortSummary(),
                           FCorrectionPanel->Summary(), FCorrectionPanel->ImageIndex());
}

void TMainForm::UpdateBorderSummary() {
  if (!FBorderPanel) return;
  ui->lst_Common->SetEntry(1 + edBorder, FBorderPanel->ShortSummary(), FBorderPanel->Summary(),
                           FBorderPanel->ImageIndex());
}

void TMainForm::UpdateResizeSummary() {
  if (!FResizePanel) return;
  ui->lst_Common->SetEntry(1 + edResize, FResizePanel->ShortSummary(), FResizePanel->Summary(),
                           FResizePanel->ImageIndex());
}

void TMainForm::UpdateCropSummary() {
  if (!FCropPanel) return;
  ui->lst_Common->SetEntry(1 + edCrop, FCropPanel->ShortSummary(), FCropPanel->Summary(),
                           FCropPanel->ImageIndex());
}

void TMainForm::UpdateFormatSummary() {
  // Without a format panel the entry is set to empty text.
  const QString Caption = FFormatPanel ? FFormatPanel->FormatButtonCaption() : QString();
  ui->lst_Common->SetEntry(1 + edFormat, Caption, Caption, 0);
}

void TMainForm::UpdateRenameSummary() {
  // Like the other page summaries, this does nothing before its panel exists.
  if (!FRenamePanel) return;
  ui->lst_Common->SetEntry(1 + edRename, FRenamePanel->ShortRenameSummary(),
                           FRenamePanel->RenameSummary(), 10);
}

}  // namespace lumora
