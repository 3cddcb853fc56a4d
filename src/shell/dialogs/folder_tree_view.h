// The folder tree of the folder chooser: a tree view whose running in-place name edit can be
// accepted from outside (the "New Folder" button accepts it).
#pragma once

#include <QTreeView>

namespace lumora {

class TFolderTreeView : public QTreeView {
  Q_OBJECT

 public:
  using QTreeView::QTreeView;

  bool IsEditing() const;
  // Commits the name typed into the running edit and closes the editor.
  void AcceptEdit();

 private:
  QWidget* RunningEditor() const;
};

}  // namespace lumora
