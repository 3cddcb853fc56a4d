// The main window's image list commands: adding (files, a folder, addresses, drops), removing,
// sorting, moving, rotating, and the count and buttons that follow the list.
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include "base/rotation_list.h"
#include "imagelist/download_images.h"
#include "imagelist/image_list_model.h"
#include "imagelist/list_operations.h"
#include "imagelist/thumbnail_loader.h"
#include "imaging/registry.h"
#include "shell/dialogs/image_exist_dlg.h"
#include "shell/dialogs/load_from_url_dlg.h"
#include "shell/dialogs/select_folder_dlg.h"
#include "shell/image_list_panel.h"
#include "shell/image_list_view.h"
#include "shell/main_form.h"
#include "shell/message_service.h"
#include "shell/panels/border_panel.h"
#include "shell/window_progress.h"
#include "ui_main_form.h"

namespace lumora {

namespace {
// The add-folder command shows "Include sub-directory", "OK" and "Cancel".
constexpr int kAddFolderFlags = sfShowTraverse | sfShowOk | sfShowCancel;
}  // namespace

void TMainForm::SetupImageList() {
  FImageList = std::make_unique<TImageListModel>();
  FThumbnails = std::make_unique<TThumbnailLoader>();
  TImageListPanel* Panel = ui->gp_imageList;
  TImageListView* View = Panel->View();
  View->setModel(FImageList.get());
  connect(FImageList.get(), &TImageListModel::EntriesAdded, this, [this](int First, int Last) {
    for (int Row = First; Row <= Last; ++Row)
      FThumbnails->Request(FImageList->Entry(Row).Id, FImageList->Entry(Row).FileName);
  });
  connect(FThumbnails.get(), &TThumbnailLoader::Loaded, FImageList.get(),
          &TImageListModel::SetThumbnail);
  connect(FThumbnails.get(), &TThumbnailLoader::Failed, FImageList.get(),
          &TImageListModel::SetFailed);
  connect(View->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    UpdateSelectionButtons();
    UpdateBorderReference();
    UpdateOutputInfo();
  });

  // The panel's buttons and the File menu run the same commands.
  connect(Panel, &TImageListPanel::AddImagesRequested, this, &TMainForm::AddImageSelectedClick);
  connect(View, &TImageListView::AddRequested, this, &TMainForm::AddImageSelectedClick);
  connect(View, &TImageListView::DeletePressed, this, &TMainForm::RemoveImageSelectedClick);
  connect(View, &TImageListView::MoveRequested, this, [this](int From, int InsertBefore) {
    MoveDraggedImage(From, InsertBefore > From ? InsertBefore - 1 : InsertBefore);
  });
  connect(Panel, &TImageListPanel::PathsDropped, this, &TMainForm::AddDroppedPaths);
  for (QAction* Add : {ui->mni_Add, Panel->AddAction()})
    connect(Add, &QAction::triggered, this, &TMainForm::AddImageSelectedClick);
  for (QAction* Add : {ui->mni_AddFolder, Panel->AddFolderAction()})
    connect(Add, &QAction::triggered, this, &TMainForm::AddImageFolderClick);
  for (QAction* Add : {ui->mni_AddFromURL, Panel->AddFromUrlAction()})
    connect(Add, &QAction::triggered, this, &TMainForm::AddImageformURLClick);
  for (QAction* Remove : {ui->mni_Remove, Panel->RemoveAction()})
    connect(Remove, &QAction::triggered, this, &TMainForm::RemoveImageSelectedClick);
  for (QAction* Remove : {ui->mni_RemoveAll, Panel->RemoveAllAction()})
    connect(Remove, &QAction::triggered, this, &TMainForm::RemoveImageAllClick);
  connect(Panel->MoveForwardAction(), &QAction::triggered, this, [this] { MoveImageClick(true); });
  connect(Panel->MoveBackwardAction(), &QAction::triggered, this,
          [this] { MoveImageClick(false); });
  connect(Panel->RotateLeftAction(), &QAction::triggered, this,
          [this] { RotateSelectedImageClick(90); });
  connect(Panel->RotateRightAction(), &QAction::triggered, this,
          [this] { RotateSelectedImageClick(-90); });
  connect(Panel->RotateAllMenu(), &QMenu::triggered, this,
          [this](QAction* Item) { RotateAllImageClick(Item->data().toInt()); });
  for (QMenu* Sort : {Panel->SortMenu(), Panel->ContextSortMenu()})
    connect(Sort, &QMenu::triggered, this, &TMainForm::SortImagesClick);

  FLoadFromURLDlg = std::make_unique<TLoadFromURLDlg>(this);
}

// ---- Adding ----

void TMainForm::EnableAllControls(bool Enable) {
  FBusy = !Enable;
  for (QWidget* Control :
       std::initializer_list<QWidget*>{menuBar(), ui->tlb_profile, ui->lst_Common, ui->pgcl_Common,
                                       ui->gp_imageList, ui->gp_convert})
    Control->setEnabled(Enable);
}

void TMainForm::ShowNotAdded(const QStringList& ExistFiles, const QStringList& InvalidFiles) {
  if (ExistFiles.isEmpty() && InvalidFiles.isEmpty()) return;
  TimageExistDlg Dialog(this);
  Dialog.Initialize(FSkinName);
  Dialog.FillFileList(ExistFiles, InvalidFiles);
  ExecDialog(Dialog);
}

void TMainForm::AddImagesWithFrame(const TAddImageInfo& Info) {
  if (!FImageManager) return ShowError(tr("ImageManager.dll is invalid."));
  EnableAllControls(false);
  ui->gp_imageList->ShowAddTip(false);
  TAddImagesResult Result;
  {
    TDialogListProgress Progress(this, FSkinName);
    Result = AddImages(Info, *FImageList, Progress);
  }
  EnableAllControls(true);
  UpdateImageCount();
  TImageListView* View = ui->gp_imageList->View();
  if (View->SelectedRow() >= 0) View->scrollTo(FImageList->index(View->SelectedRow()));
  UpdateSelectionButtons();
  UpdateOutputInfo();
  ShowNotAdded(Result.ExistFiles, Result.InvalidFiles);
}

void TMainForm::AddImageSelectedClick() {
  if (!FImageManager) return ShowError(tr("ImageManager.dll is invalid."));
  QFileDialog Dialog(this, tr("Select images"), FOpenImageDir, FImageFilter);
  Dialog.setObjectName(QStringLiteral("OpenImageEnDialog1"));
  Dialog.setFileMode(QFileDialog::ExistingFiles);
  Dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (ExecDialog(Dialog) != QDialog::Accepted) return;
  const QStringList Files = Dialog.selectedFiles();
  if (Files.isEmpty()) return;
  FOpenImageDir = QFileInfo(Files.constFirst()).absolutePath() + u'/';
  AddImagesWithFrame({mdAddSelected, Files, {}, false});
}

void TMainForm::AddImageFolderClick() {
  if (!FImageManager) return ShowError(tr("ImageManager.dll is invalid."));
  QString Folder = FSelFolderDir;
  bool Recursive = FRecursive;
  if (!RunSelectFolderDialog(Folder, Recursive, FSkinName, kAddFolderFlags, tr("Select A Folder"),
                             this))
    return;
  FSelFolderDir = Folder;
  FRecursive = Recursive;
  AddImagesWithFrame({mdAddFolder, {}, Folder, Recursive});
}

void TMainForm::AddImageformURLClick() {
  if (!FImageManager) return ShowError(tr("ImageManager.dll is invalid."));
  FLoadFromURLDlg->Initialize(FSkinName);
  if (ExecDialog(*FLoadFromURLDlg) != QDialog::Accepted) return;
  const QStringList Urls = FLoadFromURLDlg->Urls();
  if (Urls.isEmpty()) return;
  EnableAllControls(false);
  TDownloadResult Downloaded;
  {
    TDialogListProgress Progress(this, FSkinName);
    Downloaded = DownloadImages(Urls, FLoadFromURLDlg->Dir(), Progress);
  }
  EnableAllControls(true);
  ShowNotAdded({}, Downloaded.Failed);
  if (!Downloaded.Saved.isEmpty()) AddImagesWithFrame({mdAddSelected, Downloaded.Saved, {}, false});
}

void TMainForm::AddDroppedPaths(const QStringList& Files, const QStringList& Folders) {
  if (!Files.isEmpty()) AddImagesWithFrame({mdAddSelected, Files, {}, false});
  for (const QString& Folder : Folders)
    AddImagesWithFrame({mdAddFolder, {}, Folder, false});
}

// ---- Removing ----

void TMainForm::RemoveImageSelectedClick() {
  if (!FImageManager) return ShowError(tr("Can't load ImageManager.dll"));
  const QList<int> Rows = ui->gp_imageList->View()->SelectedRows();
  for (int Row : Rows)
    RemoveRotation(*FRotationList, FImageList->FileName(Row));
  RemoveImages(mdRemoveSelected, Rows, *FImageList);
  UpdateImageCount();
  UpdateSelectionButtons();
  UpdateOutputInfo();
}

void TMainForm::RemoveImageAllClick() {
  ClearRotations(*FRotationList);
  FThumbnails->Cancel();
  FHeaderCache.clear();
  RemoveImages(mdRemoveAll, {}, *FImageList);
  UpdateImageCount();
  UpdateSelectionButtons();
  UpdateOutputInfo();
}

void TMainForm::PruneMissingFiles() {
  for (int Row = FImageList->Count() - 1; Row >= 0; --Row) {
    const QString Path = FImageList->FileName(Row);
    if (QFileInfo::exists(Path)) continue;
    RemoveRotation(*FRotationList, Path);
    FImageList->RemoveRows({Row});
  }
  UpdateImageCount();
  UpdateSelectionButtons();
}

// ---- Order ----

void TMainForm::SortImagesClick(QAction* Item) {
  // Both menus show the same choice; keys and directions are each a radio group.
  const QString Clicked = Item->text().trimmed().toLower();
  for (QMenu* Menu : {ui->gp_imageList->SortMenu(), ui->gp_imageList->ContextSortMenu()})
    for (QAction* Entry : Menu->actions())
      if (!Entry->isSeparator() && Entry->text().trimmed().toLower() == Clicked)
        Entry->setChecked(true);
  // The key is the position of the checked entry before the separator, the direction after it.
  int Position = 0;
  bool Keys = true;
  for (QAction* Entry : ui->gp_imageList->SortMenu()->actions()) {
    if (Entry->isSeparator()) {
      Keys = false;
      continue;
    }
    if (Keys && Entry->isChecked()) FSortMode = TSortMode(Position);
    if (!Keys && Entry->isChecked())
      FSortType =
          Entry->text().trimmed().toLower() == QLatin1String("descending") ? stDescend : stAscend;
    ++Position;
  }

  // The selection follows its entries to their new places.
  TImageListView* View = ui->gp_imageList->View();
  QStringList Selected;
  for (int Row : View->SelectedRows())
    Selected << FImageList->FileName(Row);
  SortImages(FSortMode, FSortType, *FImageList);
  const QStringList Sorted = FImageList->FileNames();
  QList<int> Rows;
  for (const QString& Path : Selected)
    Rows << std::max(0, int(Sorted.indexOf(Path)));
  if (!Rows.isEmpty()) View->SelectRows(Rows);
  UpdateSelectionButtons();
}

void TMainForm::MoveImageClick(bool Forward) {
  const int Row = ui->gp_imageList->View()->SelectedRow();
  if (Row >= 0) MoveDraggedImage(Row, Forward ? Row - 1 : Row + 1);
}

void TMainForm::MoveDraggedImage(int Row, int Target) {
  TImageListView* View = ui->gp_imageList->View();
  if (Row < 0 || Target < 0 || Row == Target || Target >= FImageList->Count()) return;
  View->clearSelection();
  MoveImage(Row, Target, *FImageList);
  View->SelectRows({Target});
  UpdateSelectionButtons();
}

// ---- Rotation ----

void TMainForm::ApplyRotation(const QList<int>& Rows, int Angle, bool WithProgress) {
  EnableAllControls(false);
  TDialogListProgress Progress(this, FSkinName);
  if (WithProgress) Progress.Begin(QStringLiteral("Rotating..."), int(Rows.size()));
  for (int Row : Rows) {
    const QString Path = FImageList->FileName(Row);
    AddRotation(*FRotationList, Path, float(Angle));
    FImageList->SetAngle(Row, GetRotation(*FRotationList, Path));
    if (!WithProgress) continue;
    Progress.Step();
    if (Progress.IsCancel()) break;
  }
  if (WithProgress) Progress.End();
  UpdateOutputInfo();
  EnableAllControls(true);
}

void TMainForm::RotateAllImageClick(int Angle) {
  QList<int> Rows;
  for (int Row = 0; Row < FImageList->Count(); ++Row)
    Rows << Row;
  ApplyRotation(Rows, Angle, true);
}

void TMainForm::RotateSelectedImageClick(int Angle) {
  const QList<int> Rows = ui->gp_imageList->View()->SelectedRows();
  if (Rows.isEmpty()) return;
  ApplyRotation(Rows, Angle, true);
}

// ---- Count and buttons ----

void TMainForm::UpdateImageCount() {
  const int Count = FImageList->Count();
  TImageListPanel* Panel = ui->gp_imageList;
  for (QAction* RemoveAll : {ui->mni_RemoveAll, Panel->RemoveAllAction()})
    RemoveAll->setEnabled(Count > 0);
  Panel->SortButton()->setEnabled(Count > 0);
  Panel->ContextSortMenu()->setEnabled(Count > 0);
  Panel->RotateAllButton()->setEnabled(Count > 0);
  Panel->ShowAddTip(Count == 0);
  Panel->SetImageCount(Count);
  if (Count == 0) FHeaderCache.clear();
}

void TMainForm::UpdateSelectionButtons() {
  TImageListPanel* Panel = ui->gp_imageList;
  const QList<int> Rows = Panel->View()->SelectedRows();
  const bool Selected = !Rows.isEmpty();
  for (QAction* Remove : {ui->mni_Remove, Panel->RemoveAction()})
    Remove->setEnabled(Selected);
  Panel->RotateLeftAction()->setEnabled(Selected);
  Panel->RotateRightAction()->setEnabled(Selected);
  const int Row = Panel->View()->SelectedRow();
  const bool One = Rows.size() == 1;
  Panel->MoveForwardAction()->setEnabled(Selected && One && Row > 0);
  Panel->MoveBackwardAction()->setEnabled(Selected && One && Row < FImageList->Count() - 1);
}

void TMainForm::UpdateBorderReference() {
  // Pixel and percent widths convert against the selected picture (resizing is off until its
  // page has settings, so that is its stored size).
  const imaging::ReaderParams* Params = SourceParams(ui->gp_imageList->View()->SelectedRow());
  FBorderPanel->SetReferenceSize(Params ? QSize(Params->width, Params->height) : QSize());
}

const imaging::ReaderParams* TMainForm::SourceParams(int Row) {
  if (Row < 0 || Row >= FImageList->Count()) return nullptr;
  const TImageEntry& Entry = FImageList->Entry(Row);
  if (Entry.Params) return &*Entry.Params;
  // The thumbnail has not arrived yet: read the header now.
  auto Cached = FHeaderCache.find(Entry.FileName);
  if (Cached == FHeaderCache.end()) {
    imaging::Result<imaging::ReaderParams> Info = imaging::readInfo(Entry.FileName);
    if (!Info) return nullptr;
    Cached = FHeaderCache.emplace(Entry.FileName, Info.value()).first;
  }
  return &Cached->second;
}

}  // namespace lumora
