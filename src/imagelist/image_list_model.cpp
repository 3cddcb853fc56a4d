/*
 * A flat Qt list model of image entries, each keyed by an Id handed out on append, so thumbnail
 * results arriving later find their row even after rows moved or were removed. data serves
 * captions, rotated thumbnails cached in Shown until the thumbnail or angle changes, tooltips and
 * custom roles. Move, Reorder and RemoveRows wrap their vector edits in the matching Qt
 * notifications so views and persistent indexes follow.
 */
#include "imagelist/image_list_model.h"

#include <QTransform>

#include <algorithm>

#include "base/utility.h"

namespace lumora {

TImageListModel::TImageListModel(QObject* Parent) : QAbstractListModel(Parent) {}

int TImageListModel::rowCount(const QModelIndex& Parent) const {
  // Entries have no children, so any valid parent gets 0 rows.
  return Parent.isValid() ? 0 : Count();
}

QVariant TImageListModel::data(const QModelIndex& Index, int Role) const {
  if (!Index.isValid() || Index.row() >= Count()) return {};
  const TImageEntry& E = FEntries[size_t(Index.row())];
  switch (Role) {
    case Qt::DisplayRole:
      return E.Caption;
    case Qt::DecorationRole:
      if (E.Thumbnail.isNull()) return {};
      if (E.Angle == 0) return E.Thumbnail;
      // The rotated copy is built on first request and kept; SetThumbnail and SetAngle clear it so
      // it is rebuilt.
      if (E.Shown.isNull()) {
        // Positive angles turn counter-clockwise; QTransform turns clockwise on screen.
        E.Shown = E.Thumbnail.transformed(QTransform().rotate(-E.Angle), Qt::SmoothTransformation);
      }
      return E.Shown;
    case Qt::ToolTipRole:
      // Failed entries show the error under the name; otherwise the stored size is added once
      // known, as in "a.jpg\n4000 x 3000".
      if (E.State == TThumbState::tsFailed) return E.FileName + u'\n' + E.Error;
      if (E.StoredSize.isValid())
        return QStringLiteral("%1\n%2 x %3")
            .arg(E.FileName)
            .arg(E.StoredSize.width())
            .arg(E.StoredSize.height());
      return E.FileName;
    case FileNameRole:
      return E.FileName;
    case StateRole:
      return int(E.State);
    case IdRole:
      return E.Id;
    case StoredSizeRole:
      return E.StoredSize;
    default:
      return {};
  }
}

Qt::ItemFlags TImageListModel::flags(const QModelIndex& Index) const {
  if (!Index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
         Qt::ItemNeverHasChildren;
}

Qt::DropActions TImageListModel::supportedDragActions() const {
  return Qt::MoveAction;
}

QStringList TImageListModel::FileNames() const {
  QStringList Names;
  Names.reserve(Count());
  for (const TImageEntry& E : FEntries)
    Names << E.FileName;
  return Names;
}

int TImageListModel::RowOfId(quint64 Id) const {
  // Linear search; -1 for an Id no longer in the list, which the Set functions treat as nothing to
  // do.
  for (size_t I = 0; I < FEntries.size(); ++I)
    if (FEntries[I].Id == Id) return int(I);
  return -1;
}

int TImageListModel::Append(const QString& FileName) {
  const int Row = Count();
  beginInsertRows(QModelIndex(), Row, Row);
  TImageEntry E;
  // Ids only increase, even across Clear, so a stale Id cannot reach a newer entry.
  E.Id = FNextId++;
  E.FileName = FileName;
  E.Caption = ExtractNameOfPath(FileName);
  FEntries.push_back(std::move(E));
  endInsertRows();
  // Emitted after endInsertRows, so listeners already see the new row.
  emit EntriesAdded(Row, Row);
  return Row;
}

void TImageListModel::RemoveRows(QList<int> Rows) {
  // Removing from the highest row down keeps the lower row numbers valid; {2, 5, 2} becomes {5,
  // 2}, and out-of-range rows are skipped.
  std::sort(Rows.begin(), Rows.end(), std::greater<int>());
  Rows.erase(std::unique(Rows.begin(), Rows.end()), Rows.end());
  for (int Row : Rows) {
    if (Row < 0 || Row >= Count()) continue;
    beginRemoveRows(QModelIndex(), Row, Row);
    FEntries.erase(FEntries.begin() + Row);
    endRemoveRows();
  }
}

void TImageListModel::Clear() {
  if (FEntries.empty()) return;
  beginResetModel();
  FEntries.clear();
  endResetModel();
}

bool TImageListModel::Move(int From, int To) {
  // Same-row or out-of-range moves return false without any notification.
  if (From < 0 || To < 0 || From >= Count() || To >= Count() || From == To) return false;
  // Qt's destination is the row the entry goes before, counted before the move.
  beginMoveRows(QModelIndex(), From, From, QModelIndex(), To > From ? To + 1 : To);
  // Erasing From and then inserting at To leaves the entry at final row To in both directions,
  // matching the destination given to Qt: From 1 and To 3 pass 4.
  TImageEntry Moved = std::move(FEntries[size_t(From)]);
  FEntries.erase(FEntries.begin() + From);
  FEntries.insert(FEntries.begin() + To, std::move(Moved));
  endMoveRows();
  return true;
}

void TImageListModel::Reorder(const std::vector<int>& Order) {
  // Order gives, for each new row, the old row that moves there; only its length is checked, so it
  // must be a permutation of the rows.
  if (Order.size() != FEntries.size()) return;
  emit layoutAboutToBeChanged();
  const QModelIndexList Before = persistentIndexList();
  // NewRowOf inverts Order: {2, 0, 1} gives {1, 2, 0}.
  std::vector<int> NewRowOf(Order.size());
  for (size_t NewRow = 0; NewRow < Order.size(); ++NewRow)
    NewRowOf[size_t(Order[NewRow])] = int(NewRow);
  std::vector<TImageEntry> Sorted;
  Sorted.reserve(FEntries.size());
  for (int Row : Order)
    Sorted.push_back(std::move(FEntries[size_t(Row)]));
  FEntries = std::move(Sorted);
  QModelIndexList After;
  // Persistent indexes such as the selection move with their entries.
  for (const QModelIndex& Old : Before)
    After << index(NewRowOf[size_t(Old.row())]);
  changePersistentIndexList(Before, After);
  emit layoutChanged();
}

void TImageListModel::SetThumbnail(quint64 Id, const imaging::ReaderParams& Params,
                                   const QImage& Thumbnail) {
  const int Row = RowOfId(Id);
  if (Row < 0) return;
  TImageEntry& E = FEntries[size_t(Row)];
  E.Params = Params;
  E.StoredSize = QSize(Params.width, Params.height);
  E.Thumbnail = Thumbnail;
  // Dropping the cached rotation makes the decoration rebuild from the new thumbnail.
  E.Shown = QImage();
  E.State = TThumbState::tsReady;
  const QModelIndex At = index(Row);
  emit dataChanged(At, At);
}

void TImageListModel::SetFailed(quint64 Id, const QString& Error) {
  const int Row = RowOfId(Id);
  if (Row < 0) return;
  TImageEntry& E = FEntries[size_t(Row)];
  // The thumbnail and stored size stay as they were; only the state and error change.
  E.State = TThumbState::tsFailed;
  E.Error = Error;
  const QModelIndex At = index(Row);
  emit dataChanged(At, At);
}

void TImageListModel::SetAngle(int Row, float Angle) {
  if (Row < 0 || Row >= Count()) return;
  TImageEntry& E = FEntries[size_t(Row)];
  E.Angle = Angle;
  E.Shown = QImage();
  const QModelIndex At = index(Row);
  // Only the decoration changed, so views need not refresh the other roles.
  emit dataChanged(At, At, {Qt::DecorationRole});
}

}  // namespace lumora
