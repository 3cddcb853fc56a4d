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
  // A thumbnail dragged within the list was dropped: move entry From so that it lands before
  // the entry now at InsertBefore (the count for the end).
  void MoveRequested(int From, int InsertBefore);

 protected:
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void startDrag(Qt::DropActions SupportedActions) override;
  void dragLeaveEvent(QDragLeaveEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;

 private:
  // The row a drop at Position inserts before (the count for the end).
  int InsertionRow(const QPoint& Position) const;
  bool IsOwnDrag(const QDropEvent* Event) const;

  int FDragRow = -1;    // the entry being dragged within the list
  int FInsertRow = -1;  // where the red insertion line is drawn, or -1
};

}  // namespace lumora
