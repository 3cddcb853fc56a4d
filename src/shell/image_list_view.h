// The thumbnail view of the image list (`iem`): a grid of thumbnail cards with the file name
// under each, several selectable entries, files and folders dropped from a file manager, and a
// "cannot read" card for a file whose picture cannot be read.
#pragma once

#include <QListView>
#include <QStringList>

namespace lumora {

class TImageListView : public QListView {
  Q_OBJECT
 public:
  explicit TImageListView(QWidget* Parent = nullptr);

  // Selected rows in list order.
  QList<int> SelectedRows() const;
  // The current entry (the one with the focus), or -1.
  int SelectedRow() const;
  void SelectRows(const QList<int>& Rows);

  // Splits dropped paths: folders, and files the image library can read (by extension or
  // content); anything else is left out.
  static void SplitDroppedPaths(const QStringList& Paths, QStringList& Files, QStringList& Folders);

 signals:
  // Files first, then folders (added without their sub-folders).
  void PathsDropped(const QStringList& Files, const QStringList& Folders);
  // A double click, or a click where there is no entry: the add-images command.
  void AddRequested();
  void DeletePressed();

 protected:
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
};

}  // namespace lumora
