#include "shell/dialogs/select_folder_dlg.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QTimer>

#include "base/utility.h"
#include "shell/dialogs/dialog_results.h"
#include "shell/dialogs/folder_tree_view.h"
#include "shell/message_service.h"
#include "shell/skin.h"
#include "ui_select_folder_dlg.h"

namespace lumora {

namespace {

// The folder named by Path without trailing separators; "/" for the root.
QString FolderOf(const QString& Path) {
  const QString Folder = StripPathDelimiters(Path);
  if (Folder.isEmpty() && !Path.isEmpty()) return QStringLiteral("/");
  return Folder;
}

}  // namespace

TselectFolderDlg::TselectFolderDlg(QWidget* Parent)
    : QDialog(Parent),
      ui(std::make_unique<Ui::TselectFolderDlg>()),
      FModel(new QFileSystemModel(this)) {
  ui->setupUi(this);
  // Folders only, hidden ones left out as a file manager does; names can be edited in place,
  // which renames the folder on disk.
  FModel->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
  FModel->setReadOnly(false);
  FModel->setRootPath(QDir::rootPath());
  // Counted before the view and its selection connect, so the selection moves they make while a
  // row goes are seen as forced.
  connect(FModel, &QFileSystemModel::rowsAboutToBeRemoved, this, [this] { ++FRemovingRows; });
  ui->TreeView->setModel(FModel);
  for (int Column = 1; Column < FModel->columnCount(); ++Column)
    ui->TreeView->hideColumn(Column);
  ui->TreeView->sortByColumn(0, Qt::AscendingOrder);

  connect(ui->TreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TselectFolderDlg::TreeViewChange);
  connect(FModel, &QFileSystemModel::fileRenamed, this, &TselectFolderDlg::FolderRenamed);
  // Rows come and go as the model re-reads folders, also for changes made by other programs;
  // a removed row takes the selection and any open name edit with it.
  connect(FModel, &QFileSystemModel::rowsRemoved, this, [this] {
    --FRemovingRows;
    QTimer::singleShot(0, this, &TselectFolderDlg::KeepFollowedFolder);
  });
  connect(FModel, &QFileSystemModel::rowsInserted, this,
          [this] { QTimer::singleShot(0, this, &TselectFolderDlg::KeepFollowedFolder); });
  // The model reads folders in the background and sorts them a moment later; keep the selected
  // folder in view while its ancestors fill in.
  connect(FModel, &QFileSystemModel::directoryLoaded, this, [this](const QString& Folder) {
    if (TreePath().startsWith(AddPathDelimiter(Folder))) {
      FScrollOnLayout = true;
      ScrollToCurrent();
    }
  });
  connect(FModel, &QFileSystemModel::layoutChanged, this, [this] {
    if (!FScrollOnLayout) return;
    FScrollOnLayout = false;
    ScrollToCurrent();
  });
  connect(ui->TreeView->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
          [this] { FReopenEdit = false; });
  connect(ui->btn_newFolder, &QPushButton::clicked, this, &TselectFolderDlg::btn_newFolderClick);
  connect(ui->btn_ok, &QPushButton::clicked, this, [this] { done(drOk); });
  connect(ui->btn_cancel, &QPushButton::clicked, this, [this] { done(drCancel); });
  TreeViewChange();
}

TselectFolderDlg::~TselectFolderDlg() {
  // The view, its delegate and the model are deleted after this part of the dialog is gone, and
  // still signal on the way out (an open name edit closes, rows go): nothing may reach it then.
  ui->TreeView->itemDelegate()->disconnect(this);
  ui->TreeView->selectionModel()->disconnect(this);
  FModel->disconnect(this);
}

void TselectFolderDlg::Initialize(const QString& SkinName, int Flags, const QString& Title,
                                  bool Recursive) {
  ApplySkin(*this, SkinName);
  if (!Title.isEmpty()) setWindowTitle(Title);
  ui->cb_traverse->setChecked(Recursive);
  ui->cb_traverse->setVisible(Flags & sfShowTraverse);
  ui->btn_newFolder->setVisible(Flags & sfShowNewFolder);
  ui->btn_ok->setVisible(Flags & sfShowOk);
  ui->btn_cancel->setVisible(Flags & sfShowCancel);
}

void TselectFolderDlg::SelectPath(const QString& Path) {
  const QString Folder = FolderOf(Path);
  if (Folder.isEmpty()) return;
  const QModelIndex Index = FModel->index(Folder);
  if (!Index.isValid() || FModel->filePath(Index) != Folder) return;
  ShowNode(Index);
}

void TselectFolderDlg::ShowNode(const QModelIndex& Index) {
  for (QModelIndex Parent = Index.parent(); Parent.isValid(); Parent = Parent.parent())
    ui->TreeView->expand(Parent);
  ui->TreeView->setCurrentIndex(Index);
  ScrollToCurrent();
}

void TselectFolderDlg::ScrollToCurrent() {
  const QModelIndex Current = ui->TreeView->currentIndex();
  if (Current.isValid()) ui->TreeView->scrollTo(Current, QAbstractItemView::PositionAtCenter);
}

QString TselectFolderDlg::TreePath() const {
  const QModelIndex Current = ui->TreeView->currentIndex();
  return Current.isValid() ? FModel->filePath(Current) : QString();
}

bool TselectFolderDlg::IsRecursive() const {
  return ui->cb_traverse->isChecked();
}

void TselectFolderDlg::FolderRenamed(const QString& Parent, const QString&,
                                     const QString& NewName) {
  FFollowPath = AddPathDelimiter(Parent) + NewName;
  TreeViewChange();
}

void TselectFolderDlg::KeepFollowedFolder() {
  if (FFollowPath.isEmpty()) return;
  if (!QFileInfo(FFollowPath).isDir()) {
    FFollowPath.clear();
    FReopenEdit = false;
    return;
  }
  if (TreePath() != FFollowPath) {
    const QModelIndex Index = FModel->index(FFollowPath);
    if (!Index.isValid()) return;
    ShowNode(Index);
  }
  if (FReopenEdit && !ui->TreeView->IsEditing()) ui->TreeView->edit(ui->TreeView->currentIndex());
}

void TselectFolderDlg::TreeViewChange() {
  const QString Path = TreePath();
  // Any move of the selection that a removed row did not force is the user's: stop following.
  if (FRemovingRows == 0 && Path != FFollowPath) {
    FFollowPath.clear();
    FReopenEdit = false;
  }
  ui->btn_ok->setEnabled(!Path.isEmpty() && QFileInfo(Path).isDir());
  ui->btn_newFolder->setEnabled(!Path.isEmpty() && CheckFolderWritable(Path) == fwWritable);
}

void TselectFolderDlg::btn_newFolderClick() {
  if (ui->TreeView->IsEditing()) {
    FReopenEdit = false;
    ui->TreeView->AcceptEdit();
    return;
  }
  const QString Parent = TreePath();
  if (Parent.isEmpty()) return;
  const QString Base = AddPathDelimiter(Parent);
  QString NewFolder = Base + QStringLiteral("New Folder");
  for (int N = 1; QFileInfo::exists(NewFolder); ++N)
    NewFolder = Base + QStringLiteral("New Folder(%1)").arg(N);
  if (!ForceFolders(NewFolder)) return;
  // The model learns of the folder when asked for it, without waiting for its file watcher.
  const QModelIndex Index = FModel->index(NewFolder);
  if (Index.isValid()) {
    ShowNode(Index);
    FFollowPath = NewFolder;
    ui->TreeView->edit(Index);
    FReopenEdit = ui->TreeView->IsEditing();
  }
  TreeViewChange();
}

void TselectFolderDlg::keyPressEvent(QKeyEvent* Event) {
  // Return in the name editor finishes the edit; it must not also press "OK".
  const bool IsReturn = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
  if (IsReturn && ui->TreeView->IsEditing()) {
    Event->accept();
    return;
  }
  QDialog::keyPressEvent(Event);
}

void TselectFolderDlg::reject() {
  done(drCancel);
}

bool RunSelectFolderDialog(QString& Path, bool& Recursive, const QString& SkinName, int Flags,
                           const QString& Title, QWidget* Parent) {
  TselectFolderDlg Dialog(Parent ? Parent : QApplication::activeWindow());
  Dialog.Initialize(SkinName, Flags, Title, Recursive);
  // An empty text is no folder, not the root.
  const QString Start = StripPathDelimiters(Path) + u'/';
  if (!Path.trimmed().isEmpty() && QFileInfo(Start).isDir()) Dialog.SelectPath(Start);
  if (Dialog.TreePath().isEmpty()) Dialog.SelectPath(GetSpecialFolder(sfPictures));
  const bool Ok = ExecDialog(Dialog) == drOk;
  if (Ok) {
    Path = Dialog.TreePath();
    Recursive = Dialog.IsRecursive();
  }
  if (Parent) Parent->activateWindow();
  return Ok;
}

}  // namespace lumora
