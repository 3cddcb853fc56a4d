// The image list's commands: adding (files, a folder, addresses, drops), removing, sorting,
// moving, rotating, and the count and buttons that follow the list. Their dialogs belong to the
// window, so that disabling the panel during a long operation leaves the progress dialog usable.
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>

#include "base/rotation_list.h"
#include "imagelist/download_images.h"
#include "imagelist/image_list_model.h"
#include "imagelist/list_operations.h"
#include "imagelist/preview_manager.h"
#include "imagelist/thumbnail_loader.h"
#include "imaging/registry.h"
#include "shell/dialogs/image_exist_dlg.h"
#include "shell/dialogs/load_from_url_dlg.h"
#include "shell/dialogs/select_folder_dlg.h"
#include "shell/image_list_panel.h"
#include "shell/image_list_view.h"
#include "shell/message_service.h"
#include "shell/preview_panel.h"
#include "shell/program_data.h"
#include "shell/window_progress.h"

namespace lumora {

namespace {
// The add-folder command shows "Include sub-directory", "OK" and "Cancel".
constexpr int kAddFolderFlags = sfShowTraverse | sfShowOk | sfShowCancel;
}  // namespace

// Wires the list view, the model, the thumbnail loader, the actions and the menus to the panel's
// commands, and creates the reusable address dialog. A second call would connect every signal
// again and create another address dialog.
void TImageListPanel::SetupImageList() {
  TImageListView* View = FListView;
  // The button states are refreshed before the preview changes, and listeners are told last.
  connect(View->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    UpdateSelectionButtons();
    SelectImageChange();
    emit SelectionChanged();
  });
  // The preview cache follows the part of the list in sight.
  for (QScrollBar* Bar : {View->horizontalScrollBar(), View->verticalScrollBar()})
    connect(Bar, &QScrollBar::valueChanged, this, &TImageListPanel::iemViewChange);
  // Any change in the model's rows or their order can change which entries are in sight, so all
  // five signals refresh the preview cache.
  TImageListModel* Model = FImageList.get();
  connect(Model, &QAbstractItemModel::rowsInserted, this, &TImageListPanel::iemViewChange);
  connect(Model, &QAbstractItemModel::rowsRemoved, this, &TImageListPanel::iemViewChange);
  connect(Model, &QAbstractItemModel::rowsMoved, this, &TImageListPanel::iemViewChange);
  connect(Model, &QAbstractItemModel::layoutChanged, this, &TImageListPanel::iemViewChange);
  connect(Model, &QAbstractItemModel::modelReset, this, &TImageListPanel::iemViewChange);
  // Until the cached picture is read, the preview shows the thumbnail.
  connect(FThumbnails.get(), &TThumbnailLoader::Loaded, this, [this](quint64 Id) {
    // A preview refresh happens only for the selected entry's thumbnail, in preview mode, while no
    // full picture is loaded yet; other loads are ignored here.
    const int Row = FListView->SelectedRow();
    if (IsPreviewMode() && Row >= 0 && FImageList->Entry(Row).Id == Id &&
        FPreview->OriginBmp().isNull())
      FPreview->PreviewChange();
  });
  connect(View, &TImageListView::PreviewRequested, this, &TImageListPanel::ShowPreviewOf);

  // The tip, the view and the buttons run the same commands as the File menu.
  connect(this, &TImageListPanel::AddImagesRequested, this,
          &TImageListPanel::AddImageSelectedClick);
  connect(View, &TImageListView::AddRequested, this, &TImageListPanel::AddImageSelectedClick);
  connect(View, &TImageListView::DeletePressed, this, &TImageListPanel::RemoveImageSelectedClick);
  // InsertBefore counts positions before the dragged row is taken out, so a downward move shifts
  // the target by one. Dragging row 2 to before row 5 gives target 4, while before row 0 stays 0.
  connect(View, &TImageListView::MoveRequested, this, [this](int From, int InsertBefore) {
    MoveDraggedImage(From, InsertBefore > From ? InsertBefore - 1 : InsertBefore);
  });
  connect(this, &TImageListPanel::PathsDropped, this, &TImageListPanel::AddDroppedPaths);
  connect(act_add, &QAction::triggered, this, &TImageListPanel::AddImageSelectedClick);
  connect(act_addFolder, &QAction::triggered, this, &TImageListPanel::AddImageFolderClick);
  connect(act_addFromURL, &QAction::triggered, this, &TImageListPanel::AddImageformURLClick);
  connect(act_remove, &QAction::triggered, this, &TImageListPanel::RemoveImageSelectedClick);
  connect(act_removeAll, &QAction::triggered, this, &TImageListPanel::RemoveImageAllClick);
  connect(act_moveForward, &QAction::triggered, this, [this] { MoveImageClick(true); });
  connect(act_moveBackward, &QAction::triggered, this, [this] { MoveImageClick(false); });
  // Left passes +90 and right passes -90.
  connect(act_rotateLeft, &QAction::triggered, this, [this] { RotateSelectedImageClick(90); });
  connect(act_rotateRight, &QAction::triggered, this, [this] { RotateSelectedImageClick(-90); });
  // Each rotate-all menu item carries its angle in its action data.
  connect(pm_rotateAll, &QMenu::triggered, this,
          [this](QAction* Item) { RotateAllImageClick(Item->data().toInt()); });
  for (QMenu* Sort : {pm_sort, pm_listSort})
    connect(Sort, &QMenu::triggered, this, &TImageListPanel::SortImagesClick);

  // The dialog is parented to the window, not the panel, and is kept for the panel's lifetime, so
  // typed addresses stay. Qt deletes it together with the window.
  FLoadFromURLDlg = new TLoadFromURLDlg(window());
}

void TImageListPanel::ShowError(const QString& Text) {
  ShowMessageBox(window(), TMsgDlgType::mtError, mbOK, QString::fromUtf16(kApplicationTitle), Text);
}

// ---- Adding ----

void TImageListPanel::ShowNotAdded(const QStringList& ExistFiles, const QStringList& InvalidFiles) {
  // When both lists are empty there is nothing to report, so no dialog opens.
  if (ExistFiles.isEmpty() && InvalidFiles.isEmpty()) return;
  TimageExistDlg Dialog(window());
  Dialog.Initialize(FSkinName);
  Dialog.FillFileList(ExistFiles, InvalidFiles);
  ExecDialog(Dialog);
}

void TImageListPanel::AddImagesWithFrame(const TAddImageInfo& Info) {
  // Each adding command checks the image manager first and shows an error when it is missing.
  if (!FImageManager) return ShowError(tr("ImageManager.dll is invalid."));
  emit BusyChanged(true);
  ShowAddTip(false);
  TAddImagesResult Result;
  {
    // The progress object lives in its own block, so it is destroyed before BusyChanged(false) and
    // before the report that follows.
    TDialogListProgress Progress(window(), FSkinName);
    Result = AddImages(Info, *FImageList, Progress);
  }
  emit BusyChanged(false);
  UpdateImageCount();
  // Scrolls to the selection that remains after adding, if there is one.
  if (FListView->SelectedRow() >= 0)
    FListView->scrollTo(FImageList->index(FListView->SelectedRow()));
  UpdateSelectionButtons();
  emit ListChanged();
  // Files already listed or unreadable are reported last, after the count, the buttons and the
  // listeners are up to date.
  ShowNotAdded(Result.ExistFiles, Result.InvalidFiles);
}

void TImageListPanel::AddImageSelectedClick() {
  if (!FImageManager) return ShowError(tr("ImageManager.dll is invalid."));
  QFileDialog Dialog(window(), tr("Select images"), FOpenImageDir, FImageFilter);
  Dialog.setObjectName(QStringLiteral("OpenImageEnDialog1"));
  Dialog.setFileMode(QFileDialog::ExistingFiles);
  Dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (ExecDialog(Dialog) != QDialog::Accepted) return;
  const QStringList Files = Dialog.selectedFiles();
  if (Files.isEmpty()) return;
  // The folder of the first chosen file, with a trailing "/", becomes the start folder next time.
  FOpenImageDir = QFileInfo(Files.constFirst()).absolutePath() + u'/';
  // The fields are mode, files, folder and recursive: here an explicit file list with no folder.
  AddImagesWithFrame({mdAddSelected, Files, {}, false});
}

void TImageListPanel::AddImageFolderClick() {
  if (!FImageManager) return ShowError(tr("ImageManager.dll is invalid."));
  QString Folder = FSelFolderDir;
  bool Recursive = FRecursive;
  // Starts from the last folder and sub-directory choice; both are stored only when the user
  // presses OK.
  if (!RunSelectFolderDialog(Folder, Recursive, FSkinName, kAddFolderFlags, tr("Select A Folder"),
                             window()))
    return;
  FSelFolderDir = Folder;
  FRecursive = Recursive;
  AddImagesWithFrame({mdAddFolder, {}, Folder, Recursive});
}

void TImageListPanel::AddImageformURLClick() {
  if (!FImageManager) return ShowError(tr("ImageManager.dll is invalid."));
  // Initialize also resets the target folder to the pictures folder on every use, while the grid
  // keeps the addresses typed earlier.
  FLoadFromURLDlg->Initialize(FSkinName);
  if (ExecDialog(*FLoadFromURLDlg) != QDialog::Accepted) return;
  const QStringList Urls = FLoadFromURLDlg->Urls();
  if (Urls.isEmpty()) return;
  emit BusyChanged(true);
  TDownloadResult Downloaded;
  {
    TDialogListProgress Progress(window(), FSkinName);
    Downloaded = DownloadImages(Urls, FLoadFromURLDlg->Dir(), Progress);
  }
  emit BusyChanged(false);
  // Failed downloads are reported as invalid images, and that report comes before the saved files
  // are added (which may show a report of its own).
  ShowNotAdded({}, Downloaded.Failed);
  if (!Downloaded.Saved.isEmpty()) AddImagesWithFrame({mdAddSelected, Downloaded.Saved, {}, false});
}

void TImageListPanel::AddDroppedPaths(const QStringList& Files, const QStringList& Folders) {
  // Dropped files are added in one batch, and each dropped folder is added on its own, never
  // recursively, with its own progress and report.
  if (!Files.isEmpty()) AddImagesWithFrame({mdAddSelected, Files, {}, false});
  for (const QString& Folder : Folders)
    AddImagesWithFrame({mdAddFolder, {}, Folder, false});
}

// ---- Removing ----

void TImageListPanel::RemoveImageSelectedClick() {
  if (!FImageManager) return ShowError(tr("Can't load ImageManager.dll"));
  const QList<int> Rows = FListView->SelectedRows();
  // The rotation and cached preview of each selected file are dropped before the rows go, while
  // the row numbers still name those files.
  for (int Row : Rows) {
    RemoveRotation(*FRotationList, FImageList->FileName(Row));
    FPreview->Cache().RemovePreview(FImageList->FileName(Row));
  }
  RemoveImages(mdRemoveSelected, Rows, *FImageList);
  if (!Rows.isEmpty()) EnsurePreviewSelection(Rows.constFirst());
  UpdateImageCount();
  UpdateSelectionButtons();
  emit ListChanged();
}

void TImageListPanel::RemoveImageAllClick() {
  // Every per-file record (rotations, previews, pending thumbnails, read headers) is cleared along
  // with the rows.
  ClearRotations(*FRotationList);
  FPreview->Cache().RemoveAllPreview();
  FThumbnails->Cancel();
  FHeaderCache.clear();
  RemoveImages(mdRemoveAll, {}, *FImageList);
  UpdateImageCount();
  UpdateSelectionButtons();
  emit ListChanged();
}

void TImageListPanel::PruneMissingFiles() {
  // Walks from the end so that removing a row does not shift the rows still to be checked. With
  // rows 0..4 and row 3 missing, rows 0..2 keep their numbers.
  for (int Row = FImageList->Count() - 1; Row >= 0; --Row) {
    const QString Path = FImageList->FileName(Row);
    if (QFileInfo::exists(Path)) continue;
    RemoveRotation(*FRotationList, Path);
    FPreview->Cache().RemovePreview(Path);
    FImageList->RemoveRows({Row});
  }
  UpdateImageCount();
  UpdateSelectionButtons();
}

// ---- Order ----

void TImageListPanel::SortImagesClick(QAction* Item) {
  // Both menus show the same choice; keys and directions are each a radio group.
  const QString Clicked = Item->text().trimmed().toLower();
  // Checking the matching entry in both menus keeps them in step. Entries match by trimmed,
  // lower-cased text, so both menus need the same wording.
  for (QMenu* Menu : {pm_sort, pm_listSort})
    for (QAction* Entry : Menu->actions())
      if (!Entry->isSeparator() && Entry->text().trimmed().toLower() == Clicked)
        Entry->setChecked(true);
  // The key is the position of the checked entry before the separator, the direction after it.
  int Position = 0;
  // Separators are skipped before Position is increased, so an entry's position counts only the
  // actions that are not separators. The third key gives TSortMode(2).
  bool Keys = true;
  for (QAction* Entry : pm_sort->actions()) {
    if (Entry->isSeparator()) {
      Keys = false;
      continue;
    }
    if (Keys && Entry->isChecked()) FSortMode = TSortMode(Position);
    // The direction is descending only for an entry titled "descending"; any other checked entry
    // after the separator means ascending.
    if (!Keys && Entry->isChecked())
      FSortType =
          Entry->text().trimmed().toLower() == QLatin1String("descending") ? stDescend : stAscend;
    ++Position;
  }

  // The selection follows its entries to their new places.
  QStringList Selected;
  // The selection is remembered by file name, since sorting changes the row numbers.
  for (int Row : FListView->SelectedRows())
    Selected << FImageList->FileName(Row);
  SortImages(FSortMode, FSortType, *FImageList);
  const QStringList Sorted = FImageList->FileNames();
  QList<int> Rows;
  for (const QString& Path : Selected)
    Rows << std::max(0, int(Sorted.indexOf(Path)));
  if (!Rows.isEmpty()) FListView->SelectRows(Rows);
  UpdateSelectionButtons();
}

void TImageListPanel::MoveImageClick(bool Forward) {
  const int Row = FListView->SelectedRow();
  // Forward means toward the start (row - 1). The range check is left to MoveDraggedImage, so
  // moving row 0 forward does nothing.
  if (Row >= 0) MoveDraggedImage(Row, Forward ? Row - 1 : Row + 1);
}

void TImageListPanel::MoveDraggedImage(int Row, int Target) {
  // Negative, unchanged or past-the-end targets are rejected. With 5 rows, moving row 4 backward
  // to 5 is ignored.
  if (Row < 0 || Target < 0 || Row == Target || Target >= FImageList->Count()) return;
  // The selection is cleared before the move and set to the target after it, so it follows the
  // moved entry.
  FListView->clearSelection();
  MoveImage(Row, Target, *FImageList);
  FListView->SelectRows({Target});
  UpdateSelectionButtons();
}

// ---- Rotation ----

void TImageListPanel::ApplyRotation(const QList<int>& Rows, int Angle, bool WithProgress) {
  emit BusyChanged(true);
  TDialogListProgress Progress(window(), FSkinName);
  // Without WithProgress, Begin, Step and End are never called on the progress object.
  if (WithProgress) Progress.Begin(QStringLiteral("Rotating..."), int(Rows.size()));
  for (int Row : Rows) {
    const QString Path = FImageList->FileName(Row);
    AddRotation(*FRotationList, Path, float(Angle));
    // The entry's angle is set from GetRotation after AddRotation, so it shows the value stored in
    // the rotation list, not just this step's angle.
    FImageList->SetAngle(Row, GetRotation(*FRotationList, Path));
    if (!WithProgress) continue;
    Progress.Step();
    // Cancel is checked after each step, so the current file is always rotated and only the later
    // rows are left unchanged.
    if (Progress.IsCancel()) break;
  }
  if (WithProgress) Progress.End();
  // The shown picture turns with its entry.
  if (IsPreviewMode()) FPreview->PreviewChange();
  // ListChanged is sent even after a cancel, because the rows rotated so far have changed.
  emit ListChanged();
  emit BusyChanged(false);
}

void TImageListPanel::RotateAllImageClick(int Angle) {
  QList<int> Rows;
  for (int Row = 0; Row < FImageList->Count(); ++Row)
    Rows << Row;
  // With an empty list the loop does nothing, but the progress window and both busy signals still
  // run.
  ApplyRotation(Rows, Angle, true);
}

void TImageListPanel::RotateSelectedImageClick(int Angle) {
  const QList<int> Rows = FListView->SelectedRows();
  // With no selection there is nothing to rotate, and no progress window opens.
  if (Rows.isEmpty()) return;
  ApplyRotation(Rows, Angle, true);
}

// ---- Count and buttons ----

void TImageListPanel::UpdateImageCount() {
  const int Count = FImageList->Count();
  act_removeAll->setEnabled(Count > 0);
  btn_sort->setEnabled(Count > 0);
  pm_listSort->setEnabled(Count > 0);
  btn_rotateAll->setEnabled(Count > 0);
  ShowAddTip(Count == 0);
  SetImageCount(Count);
  EnsurePreviewSelection(0);
  // An empty list also drops the read headers and the shown preview.
  if (Count == 0) {
    FHeaderCache.clear();
    FPreview->ClearPreview();
  }
}

void TImageListPanel::UpdateSelectionButtons() {
  const QList<int> Rows = FListView->SelectedRows();
  const bool Selected = !Rows.isEmpty();
  act_remove->setEnabled(Selected);
  act_rotateLeft->setEnabled(Selected);
  act_rotateRight->setEnabled(Selected);
  // Move forward needs exactly one selected row with a row above it, and move backward needs one
  // with a row below it. With 3 rows, row 2 can only move forward.
  const int Row = FListView->SelectedRow();
  const bool One = Rows.size() == 1;
  act_moveForward->setEnabled(Selected && One && Row > 0);
  act_moveBackward->setEnabled(Selected && One && Row < FImageList->Count() - 1);
}

// Returns reader parameters for a row: the entry's own when it has them, otherwise a header read
// from disk and cached by file name. Returns nullptr for an out-of-range row or for a file whose
// header can't be read.
const imaging::ReaderParams* TImageListPanel::SourceParams(int Row) {
  if (Row < 0 || Row >= FImageList->Count()) return nullptr;
  const TImageEntry& Entry = FImageList->Entry(Row);
  // The pointer points into the entry or into FHeaderCache, so it holds only while those stay
  // unchanged; clearing FHeaderCache ends it.
  if (Entry.Params) return &*Entry.Params;
  // The thumbnail has not arrived yet: read the header now.
  auto Cached = FHeaderCache.find(Entry.FileName);
  if (Cached == FHeaderCache.end()) {
    imaging::Result<imaging::ReaderParams> Info = imaging::readInfo(Entry.FileName);
    // A failed read is not cached, so the next call for the same file reads the header again.
    if (!Info) return nullptr;
    Cached = FHeaderCache.emplace(Entry.FileName, Info.value()).first;
  }
  return &Cached->second;
}

}  // namespace lumora
