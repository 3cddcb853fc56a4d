#include "shell/dialogs/folder_tree_view.h"

#include <QAbstractItemDelegate>

namespace lumora {

QWidget* TFolderTreeView::RunningEditor() const {
  if (state() != EditingState) return nullptr;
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
