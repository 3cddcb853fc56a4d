#include "shell/dialogs/folder_tree_view.h"

#include <QAbstractItemDelegate>

namespace lumora {

QWidget* TFolderTreeView::RunningEditor() const {
  // Not state(): the view drops back to NoState whenever the model removes any row, even one
  // far from the edited item, while the editor stays open.
  return indexWidget(currentIndex());
}

bool TFolderTreeView::IsEditing() const {
  return RunningEditor() != nullptr;
}

void TFolderTreeView::AcceptEdit() {
  if (QWidget* Editor = RunningEditor()) {
    commitData(Editor);
    closeEditor(Editor, QAbstractItemDelegate::NoHint);
  }
}

}  // namespace lumora
