// The folder chooser: a tree of the file system's folders, optionally with "Include sub-directory"
// and "New Folder". Paths are native "/" paths; the tree's path has no trailing "/" except for the
// root "/" itself.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QFileSystemModel;
class QKeyEvent;
class QModelIndex;

namespace Ui {
class TselectFolderDlg;
}

namespace lumora {

class TFolderTreeView;

// Which controls the chooser shows; callers combine them ("add folder" 13, destination 14).
enum TSelectFolderFlag : int {
  sfShowTraverse = 1,   // "Include sub-directory"
  sfShowNewFolder = 2,  // "New Folder"
  sfShowOk = 4,         // "OK"
  sfShowCancel = 8      // "Cancel"
};

class TselectFolderDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TselectFolderDlg(QWidget* Parent = nullptr);
  ~TselectFolderDlg() override;

  void Initialize(const QString& SkinName, int Flags, const QString& Title, bool Recursive);
  // Selects the folder whose path equals Path (a trailing "/" aside) and brings it into view;
  // nothing changes when there is no such folder.
  void SelectPath(const QString& Path);
  // The selected folder; empty when nothing is selected.
  QString TreePath() const;
  bool IsRecursive() const;
  QFileSystemModel& Model() const { return *FModel; }

 public slots:
  void TreeViewChange();
  void btn_newFolderClick();

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
  // Escape and the title bar's close button count as Cancel.
  void reject() override;

 private:
  void ShowNode(const QModelIndex& Index);
  void ScrollToCurrent();
  void FolderRenamed(const QString& Parent, const QString& OldName, const QString& NewName);
  void KeepFollowedFolder();

  std::unique_ptr<Ui::TselectFolderDlg> ui;
  QFileSystemModel* FModel;
  // The folder this dialog just created or renamed. The model's background listing, when it
  // was taken a moment before, drops the folder and adds it back; the selection (and the name
  // edit of a new folder) follow it back.
  QString FFollowPath;
  bool FReopenEdit = false;
  int FRemovingRows = 0;
  // An ancestor of the selected folder was just read; scroll again once it is sorted.
  bool FScrollOnLayout = false;
};

// Runs the chooser over Parent (the active window when null). Path is where it starts (trailing
// separators do not matter; the pictures folder when Path is no folder); on OK Path becomes the
// chosen folder and Recursive the state of "Include sub-directory", and the result is true.
// Flags: TSelectFolderFlag bits. An empty Title keeps the caption "Select A Folder".
bool RunSelectFolderDialog(QString& Path, bool& Recursive, const QString& SkinName, int Flags,
                           const QString& Title, QWidget* Parent = nullptr);

}  // namespace lumora
