// The folder tree of the folder chooser: a tree view whose running in-place name edit can be
// accepted from outside (the "New Folder" button accepts it). The name edit opens with the whole
// name selected, so that typing replaces it, and rows are tall enough for the edit.
#pragma once

#include <QTreeView>

namespace lumora {

class TFolderTreeView : public QTreeView {
  Q_OBJECT

 public:
  explicit TFolderTreeView(QWidget* Parent = nullptr);

  bool IsEditing() const;
  // Commits the name typed into the running edit and closes the editor.
  void AcceptEdit();

 private:
  QWidget* RunningEditor() const;
};

}  // namespace lumora
