// The thumbnail view of the image list (`iem`): in thumbnail mode a grid of thumbnail cards with
// the file name under each and several selectable entries; in preview mode a one-row strip under
// the preview with one selectable entry. Files and folders dropped from a file manager, and a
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

  // Thumbnail mode: the grid of 118 x 128 cards, several selectable entries, a vertical scroll
  // bar when needed. Preview mode: one row of cards of the strip's thumbnail size, one
  // selectable entry (the current one stays selected), a horizontal scroll bar always shown.
  void SetStripMode(bool Strip);
  bool StripMode() const { return FStrip; }
  // The strip's thumbnail size (80 x 70 at first, then following the splitter).
  void SetStripThumbnailSize(QSize Size);
  QSize StripThumbnailSize() const { return FStripThumbnail; }
  // The card size in use.
  QSize CellSize() const { return FCell; }
  // The entry at the strip's left edge (the first entry in sight in thumbnail mode), or -1.
  int LeftEdgeRow() const;

  // Splits dropped paths: folders, and files the image library can read (by extension or
  // content); anything else is left out.
  static void SplitDroppedPaths(const QStringList& Paths, QStringList& Files, QStringList& Folders);

 signals:
  // Files first, then folders (added without their sub-folders).
  void PathsDropped(const QStringList& Files, const QStringList& Folders);
  // A double click where there is no entry, or a click on the empty list: the add-images command.
  void AddRequested();
  // A double click on an entry: show its preview.
  void PreviewRequested(int Row);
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
  void wheelEvent(QWheelEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  // The row a drop at Position inserts before (the count for the end).
  int InsertionRow(const QPoint& Position) const;
  bool IsOwnDrag(const QDropEvent* Event) const;

  void ApplyCellSize();

  bool FStrip = false;
  QSize FStripThumbnail{80, 70};
  QSize FCell;
  int FDragRow = -1;    // the entry being dragged within the list
  int FInsertRow = -1;  // where the red insertion line is drawn, or -1
};

}  // namespace lumora
