/*
 * Shows the image list as painted cards, either as a wrapping grid or, in strip mode, as a single
 * sideways-scrolling row. The grid or strip layout is chosen by SetStripMode. ApplyCellSize keeps
 * the grid size (FCell) that the delegate reports for every entry. A drag started here records its
 * row in FDragRow. While it moves, FInsertRow marks where paintEvent draws a red insertion line.
 * The drop only emits MoveRequested and leaves the model untouched. Drops of local files from
 * other programs are filtered by SplitDroppedPaths and reported through PathsDropped. Clicks,
 * double clicks and the Delete key are turned into request signals.
 */
#include "shell/image_list_view.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include "imagelist/image_list_model.h"
#include "imaging/registry.h"

namespace lumora {

namespace {

// Thumbnail mode's cell.
constexpr QSize kCellSize(118, 128);
// Room a strip card takes around its thumbnail, besides the caption's line.
constexpr int kStripCardMargin = 12;
// Vertical space between the picture area and the caption line.
constexpr int kCaptionGap = 4;
// The list's highlight colour.
const QColor kHighlight(0xC1, 0xDC, 0xFC);

// Paints each entry as a rounded card with a shadow, a picture area and a caption under it. Its
// size always comes from the view, so the delegate and the grid stay the same size.
class TThumbnailDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The view owns its delegate.
  explicit TThumbnailDelegate(TImageListView* View) : QStyledItemDelegate(View), FView(View) {}

  // The same size for every index, which matches setUniformItemSizes and the grid size that
  // ApplyCellSize sets.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return FView->CellSize();
  }

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
             const QModelIndex& Index) const override {
    Painter->save();
    Painter->setRenderHint(QPainter::Antialiasing);
    // A 4-pixel inset on each side leaves room for the shadow; a 118 x 128 grid cell gives a 110 x
    // 120 card.
    const QRect Cell = Option.rect.adjusted(4, 4, -4, -4);
    const bool Selected = Option.state & QStyle::State_Selected;
    const QFontMetrics Metrics(Option.font);
    const QRect Caption(Cell.left() + 2, Cell.bottom() - Metrics.height() - 2, Cell.width() - 4,
                        Metrics.height());
    // The picture fills the card above the caption, minus the gap. For a card at (4, 4) with a
    // 16-pixel font height, the caption's top is 123 - 16 - 2 = 105, so the picture starts at y 8
    // and is 105 - 4 - 4 - 4 = 93 pixels tall.
    const QRect Picture(Cell.left() + 4, Cell.top() + 4, Cell.width() - 8,
                        Caption.top() - kCaptionGap - Cell.top() - 4);

    // A soft shadow under a white card; the selected card is tinted.
    for (int I = 3; I >= 1; --I) {
      Painter->setPen(Qt::NoPen);
      // Drawn from the widest, faintest layer (alpha 14) to the narrowest (alpha 42); each layer
      // is offset down and to the right.
      Painter->setBrush(QColor(0, 0, 0, 14 * (4 - I)));
      Painter->drawRoundedRect(Cell.adjusted(-I + 2, -I + 3, I, I + 1), 6, 6);
    }
    Painter->setBrush(Selected ? kHighlight : Option.palette.color(QPalette::Base));
    Painter->setPen(Selected ? kHighlight.darker(130) : QColor(0, 0, 0, 30));
    Painter->drawRoundedRect(Cell, 6, 6);

    // The StateRole value picks one of three drawings: the thumbnail, the failure mark, or a grey
    // placeholder.
    const auto State = TThumbState(Index.data(TImageListModel::StateRole).toInt());
    const QImage Thumbnail = Index.data(Qt::DecorationRole).value<QImage>();
    if (State == TThumbState::tsReady && !Thumbnail.isNull()) {
      // boundedTo keeps small thumbnails at their own size, so pictures are only ever shrunk. A
      // 200 x 100 thumbnail in a 102 x 93 area is drawn at 102 x 51.
      const QSize Shown =
          Thumbnail.size().scaled(Picture.size().boundedTo(Thumbnail.size()), Qt::KeepAspectRatio);
      const QRect Target(Picture.center().x() - Shown.width() / 2 + 1,
                         Picture.center().y() - Shown.height() / 2 + 1, Shown.width(),
                         Shown.height());
      Painter->setRenderHint(QPainter::SmoothPixmapTransform);
      Painter->drawImage(Target, Thumbnail);
    } else if (State == TThumbState::tsFailed) {
      // A clear sign that this file cannot be read: a struck-through frame and the words.
      const QRect Mark(Picture.center().x() - 18, Picture.center().y() - 22, 36, 30);
      Painter->setPen(QPen(QColor(0xC0, 0x39, 0x2B), 2));
      Painter->setBrush(Qt::NoBrush);
      Painter->drawRoundedRect(Mark, 3, 3);
      Painter->drawLine(Mark.topLeft() + QPoint(4, 4), Mark.bottomRight() - QPoint(4, 4));
      Painter->setPen(QColor(0xC0, 0x39, 0x2B));
      Painter->drawText(QRect(Picture.left(), Mark.bottom() + 2, Picture.width(), Metrics.height()),
                        Qt::AlignCenter, QObject::tr("Cannot read"));
    } else {
      // A placeholder box for entries that are not ready yet, and for ready entries with no image.
      Painter->setPen(Qt::NoPen);
      Painter->setBrush(QColor(0, 0, 0, 12));
      Painter->drawRoundedRect(Picture.adjusted(10, 10, -10, -10), 4, 4);
    }

    Painter->setPen(Option.palette.color(QPalette::Text));
    // Eliding on the left keeps the end of the file name, with its extension, in sight.
    Painter->drawText(
        Caption, Qt::AlignCenter,
        Metrics.elidedText(Index.data(Qt::DisplayRole).toString(), Qt::ElideLeft, Caption.width()));
    // The dotted focus frame is drawn only when the focused entry is also selected.
    if (Option.state & QStyle::State_HasFocus && Selected) {
      Painter->setPen(QPen(kHighlight.darker(160), 1, Qt::DotLine));
      Painter->setBrush(Qt::NoBrush);
      Painter->drawRoundedRect(Cell.adjusted(1, 1, -1, -1), 5, 5);
    }
    // Matches the save() above, so pen, brush and render hints do not carry over to the next
    // entry.
    Painter->restore();
  }

 private:
  const TImageListView* FView;
};

}  // namespace

// Static movement and uniform sizes make every entry occupy one grid cell in model order.
// InsertionRow and paintEvent rely on that order.
TImageListView::TImageListView(QWidget* Parent) : QListView(Parent) {
  setObjectName(QStringLiteral("iem"));
  setViewMode(QListView::IconMode);
  setFlow(QListView::LeftToRight);
  setWrapping(true);
  setResizeMode(QListView::Adjust);
  setMovement(QListView::Static);
  setUniformItemSizes(true);
  setSpacing(0);
  // The delegate is created before SetStripMode, which sets FCell, the size the delegate reads.
  setItemDelegate(new TThumbnailDelegate(this));
  // FCell starts empty, so this call always applies the grid size for the first time.
  SetStripMode(false);
  setAcceptDrops(true);
  // The built-in indicator is turned off because paintEvent draws its own insertion line.
  setDropIndicatorShown(false);
  // Thumbnails can be dragged to another place in the list; files come in from outside.
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::MoveAction);
  // Long lists scroll smoothly instead of by whole rows.
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

// Every setting that differs between the grid and the strip is switched here, in one place.
void TImageListView::SetStripMode(bool Strip) {
  FStrip = Strip;
  setWrapping(!Strip);
  setSelectionMode(Strip ? QAbstractItemView::SingleSelection
                         : QAbstractItemView::ExtendedSelection);
  setVerticalScrollBarPolicy(Strip ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Strip ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setHorizontalScrollMode(Strip ? QAbstractItemView::ScrollPerPixel
                                : QAbstractItemView::ScrollPerItem);
  // There is no selection model until a model is set. A multiple selection is cut down to one row,
  // because strip mode allows single selection only.
  if (Strip && selectionModel()) {
    // One selected entry: the current one, or the first selected.
    const int Row = SelectedRow();
    if (Row >= 0) SelectRows({Row});
  }
  ApplyCellSize();
}

// In grid mode the size is only stored, and it takes effect when strip mode is turned on.
void TImageListView::SetStripThumbnailSize(QSize Size) {
  FStripThumbnail = Size;
  if (FStrip) ApplyCellSize();
}

// The early return keeps repeated resize events from forcing a relayout when the size has not
// changed. The 36-pixel floor keeps the card usable in a very short viewport. With an 80 x 70
// thumbnail and a 100-pixel viewport, the card is 92 x 100.
void TImageListView::ApplyCellSize() {
  // A strip card is as tall as the strip leaves room for, so that it always holds one row.
  const QSize Cell = FStrip ? QSize(FStripThumbnail.width() + kStripCardMargin,
                                    std::max(viewport()->height(), kStripCardMargin * 3))
                            : kCellSize;
  if (Cell == FCell) return;
  FCell = Cell;
  setGridSize(FCell);
  // A new grid size changes every entry's position, so the items are laid out again at once.
  doItemsLayout();
}

void TImageListView::resizeEvent(QResizeEvent* Event) {
  QListView::resizeEvent(Event);
  // The strip's card height follows the viewport, so it is recomputed after the base class
  // resizes.
  if (FStrip) ApplyCellSize();
}

// An empty list gives -1. In grid mode, a miss at the first cell's centre gives 0, not -1.
int TImageListView::LeftEdgeRow() const {
  if (!model() || model()->rowCount() == 0) return -1;
  const QRect View = viewport()->rect();
  if (FStrip) {
    // At x = 0, or failing that at the strip's border, half way down.
    QModelIndex At = indexAt(QPoint(0, View.height() / 2));
    // Falls back to points a little further right, for when x = 0 is in the spacing before the
    // first card.
    if (!At.isValid()) At = indexAt(QPoint(spacing() + 1, View.height() / 2));
    if (!At.isValid()) At = indexAt(QPoint(1, FCell.height() / 2));
    return At.isValid() ? At.row() : -1;
  }
  const QModelIndex At = indexAt(QPoint(FCell.width() / 2, FCell.height() / 2));
  return At.isValid() ? At.row() : 0;
}

// Sorted ascending, whatever order the selection was made in.
QList<int> TImageListView::SelectedRows() const {
  QList<int> Rows;
  if (!selectionModel()) return Rows;
  for (const QModelIndex& Index : selectionModel()->selectedIndexes())
    Rows << Index.row();
  std::sort(Rows.begin(), Rows.end());
  return Rows;
}

// The current index wins only if it is selected; otherwise the lowest selected row is used, or -1.
int TImageListView::SelectedRow() const {
  const QModelIndex Current = currentIndex();
  if (Current.isValid() && selectionModel() && selectionModel()->isSelected(Current))
    return Current.row();
  const QList<int> Rows = SelectedRows();
  return Rows.isEmpty() ? -1 : Rows.constFirst();
}

// Rows outside the model are skipped. An empty list clears the selection. The last row given, not
// the highest, becomes current and is scrolled into view. NoUpdate leaves the new selection as it
// is.
void TImageListView::SelectRows(const QList<int>& Rows) {
  if (!selectionModel() || !model()) return;
  QItemSelection Selection;
  for (int Row : Rows) {
    const QModelIndex Index = model()->index(Row, 0);
    if (Index.isValid()) Selection.select(Index, Index);
  }
  selectionModel()->select(Selection, QItemSelectionModel::ClearAndSelect);
  if (!Rows.isEmpty()) {
    const QModelIndex Last = model()->index(Rows.constLast(), 0);
    selectionModel()->setCurrentIndex(Last, QItemSelectionModel::NoUpdate);
    scrollTo(Last);
  }
}

// Order is kept within each list. The extension check comes first, so most files are never opened.
// Paths that are neither a folder nor a file are dropped.
void TImageListView::SplitDroppedPaths(const QStringList& Paths, QStringList& Files,
                                       QStringList& Folders) {
  for (const QString& Path : Paths) {
    const QFileInfo Info(Path);
    if (Info.isDir()) {
      Folders << Path;
    } else if (Info.isFile()) {
      if (imaging::formatForFileName(Path)) {
        Files << Path;
        continue;
      }
      QFile File(Path);
      // A file with an unknown extension is kept only if its content is recognised as an image
      // format.
      if (File.open(QIODevice::ReadOnly) && imaging::detectFormat(File, Path)) Files << Path;
    }
  }
}

bool TImageListView::IsOwnDrag(const QDropEvent* Event) const {
  // The source check alone would not do, since FDragRow is set only between startDrag and the end
  // of its exec().
  return Event->source() == this && FDragRow >= 0;
}

// Over a card, the horizontal half decides the result. With a card spanning x 0 to 117, its centre
// is at 58, so x = 70 over row 5 gives 6.
int TImageListView::InsertionRow(const QPoint& Position) const {
  const int Count = model() ? model()->rowCount() : 0;
  const QModelIndex Under = indexAt(Position);
  if (Under.isValid()) {
    const QRect Cell = visualRect(Under);
    return Position.x() < Cell.center().x() ? Under.row() : Under.row() + 1;
  }
  // Past the last cell of a row, or below the last row: the nearest gap on the same line.
  for (int Row = 0; Row < Count; ++Row) {
    const QRect Cell = visualRect(model()->index(Row, 0));
    if (Position.y() < Cell.top()) return Row;
    if (Position.y() <= Cell.bottom() && Position.x() < Cell.left()) return Row;
  }
  return Count;
}

// Only the current entry is dragged, even when several are selected. The requested actions are
// ignored and MoveAction is always used.
void TImageListView::startDrag(Qt::DropActions) {
  const QModelIndex Current = currentIndex();
  if (!Current.isValid()) return;
  FDragRow = Current.row();
  // Our own drag, whose outcome only this list acts on: nothing is ever removed because some
  // other program accepted the drop.
  auto* Drag = new QDrag(this);
  auto* Mime = new QMimeData;
  Mime->setData(QStringLiteral("application/x-lumora-list-entry"), QByteArray::number(FDragRow));
  Drag->setMimeData(Mime);
  const QImage Thumbnail = Current.data(Qt::DecorationRole).value<QImage>();
  if (!Thumbnail.isNull())
    Drag->setPixmap(QPixmap::fromImage(
        Thumbnail.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  // exec() blocks until the drag ends. Its result is not used, because the move is signalled from
  // dropEvent.
  Drag->exec(Qt::MoveAction);
  FDragRow = -1;
  FInsertRow = -1;
  // Clears the insertion state even when the drop happened outside the list.
  viewport()->update();
}

void TImageListView::dragEnterEvent(QDragEnterEvent* Event) {
  // Accepts a drag that started here, or URLs whose source is null, meaning they come from another
  // program. Drags from other widgets in this application are ignored.
  if (IsOwnDrag(Event) || (Event->mimeData()->hasUrls() && Event->source() == nullptr))
    Event->acceptProposedAction();
  else
    Event->ignore();
}

void TImageListView::dragMoveEvent(QDragMoveEvent* Event) {
  if (IsOwnDrag(Event)) {
    // The insertion point is recomputed on every move, so the red line follows the cursor.
    FInsertRow = InsertionRow(Event->position().toPoint());
    viewport()->update();
    Event->acceptProposedAction();
  } else if (Event->mimeData()->hasUrls() && Event->source() == nullptr) {
    Event->acceptProposedAction();
  } else {
    Event->ignore();
  }
}

void TImageListView::dragLeaveEvent(QDragLeaveEvent* Event) {
  FInsertRow = -1;
  viewport()->update();
  QListView::dragLeaveEvent(Event);
}

void TImageListView::paintEvent(QPaintEvent* Event) {
  QListView::paintEvent(Event);
  if (FInsertRow < 0 || !model() || model()->rowCount() == 0) return;
  // A red line 2 pixels wide in the gap where the dragged thumbnail would land, from 10 pixels
  // inside the top of the slot to 10 pixels inside its bottom.
  const int Count = model()->rowCount();
  const bool AtEnd = FInsertRow >= Count;
  const QRect Slot = visualRect(model()->index(AtEnd ? Count - 1 : FInsertRow, 0));
  const int X = AtEnd ? Slot.right() : Slot.left();
  QPainter Painter(viewport());
  Painter.fillRect(QRect(X - 1, Slot.top() + 10, 2, Slot.height() - 20), Qt::red);
}

void TImageListView::dropEvent(QDropEvent* Event) {
  if (IsOwnDrag(Event)) {
    const int From = FDragRow;
    const int InsertBefore = InsertionRow(Event->position().toPoint());
    FInsertRow = -1;
    viewport()->update();
    // The model is not asked to move anything itself: the window moves the entry.
    Event->setDropAction(Qt::IgnoreAction);
    Event->accept();
    emit MoveRequested(From, InsertBefore);
    return;
  }
  QStringList Paths;
  // URLs that are not local files are skipped.
  for (const QUrl& Url : Event->mimeData()->urls())
    if (Url.isLocalFile()) Paths << Url.toLocalFile();
  QStringList Files, Folders;
  SplitDroppedPaths(Paths, Files, Folders);
  // The drop is accepted even when nothing usable remains; in that case no signal is sent.
  Event->acceptProposedAction();
  if (!Files.isEmpty() || !Folders.isEmpty()) emit PathsDropped(Files, Folders);
}

void TImageListView::mouseDoubleClickEvent(QMouseEvent* Event) {
  QListView::mouseDoubleClickEvent(Event);
  // The base class handles the double click first, so the entry under the cursor is already
  // current.
  if (Event->button() != Qt::LeftButton) return;
  const QModelIndex Under = indexAt(Event->position().toPoint());
  if (Under.isValid())
    emit PreviewRequested(Under.row());
  else
    emit AddRequested();
}

void TImageListView::wheelEvent(QWheelEvent* Event) {
  // Grid mode keeps the default vertical wheel scrolling.
  if (!FStrip) return QListView::wheelEvent(Event);
  // The strip scrolls sideways by the wheel's distance.
  const QPoint Delta = Event->angleDelta();
  // The vertical wheel is preferred, and the horizontal delta is used only when it is zero. One
  // notch of 120 moves the strip 120 pixels, to the left for an upward turn.
  const int Step = Delta.y() != 0 ? Delta.y() : Delta.x();
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() - Step);
  Event->accept();
}

void TImageListView::mousePressEvent(QMouseEvent* Event) {
  QListView::mousePressEvent(Event);
  // A left click anywhere on an empty list asks to add images, after normal click handling.
  if (Event->button() == Qt::LeftButton && model() && model()->rowCount() == 0) emit AddRequested();
}

void TImageListView::keyPressEvent(QKeyEvent* Event) {
  // Delete is intercepted only while there are entries; otherwise it goes to the base class.
  if (Event->key() == Qt::Key_Delete && model() && model()->rowCount() > 0) {
    emit DeletePressed();
    return;
  }
  QListView::keyPressEvent(Event);
}

}  // namespace lumora
