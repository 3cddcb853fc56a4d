#include "shell/dialogs/folder_tree_view.h"

#include <QAbstractItemDelegate>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include <algorithm>

namespace lumora {

namespace {

class TFolderNameDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // A row as tall as the name edit, which a skin may pad: otherwise the edit is cut.
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    QSize Size = QStyledItemDelegate::sizeHint(Option, Index);
    if (FEditHeight < 0) FEditHeight = EditHeight(Option.widget);
    Size.setHeight(std::max(Size.height(), FEditHeight));
    return Size;
  }

  void setEditorData(QWidget* Editor, const QModelIndex& Index) const override {
    QStyledItemDelegate::setEditorData(Editor, Index);
    if (auto* Line = qobject_cast<QLineEdit*>(Editor)) Line->selectAll();
  }

 private:
  // The edit's height under the view's font and skin, measured once.
  static int EditHeight(const QWidget* View) {
    QLineEdit Probe;
    if (View) {
      Probe.setFont(View->font());
      Probe.setStyleSheet(View->styleSheet());
    }
    return Probe.sizeHint().height();
  }

  mutable int FEditHeight = -1;
};

}  // namespace

TFolderTreeView::TFolderTreeView(QWidget* Parent) : QTreeView(Parent) {
  setItemDelegate(new TFolderNameDelegate(this));
}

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
