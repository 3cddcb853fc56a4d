// The image list: the ordered sources of a run. Each entry holds its file's full path, a caption
// (the file name), the size stored in the file and its reader parameters once the header has been
// read, and a thumbnail. Headers and thumbnails are filled in later by the thumbnail loader, so
// adding a thousand files lists them at once.
//
// A Qt list model, used from the interface thread only; the selection lives in the view.
#pragma once

#include <QAbstractListModel>
#include <QImage>
#include <QSize>
#include <QStringList>

#include <optional>
#include <vector>

#include "imaging/image.h"

namespace lumora {

enum class TThumbState : quint8 { tsPending, tsReady, tsFailed };

struct TImageEntry {
  quint64 Id = 0;    // stable while the entry lives; thumbnails find their entry by it
  QString FileName;  // full path
  QString Caption;   // file name without folder
  QSize StoredSize;  // as the header states; empty until read
  std::optional<imaging::ReaderParams> Params;
  QImage Thumbnail;  // as read, upright
  float Angle = 0;   // the entry's rotation in degrees (counter-clockwise), shown on the thumbnail
  mutable QImage Shown;  // the thumbnail turned by Angle, made when first shown
  TThumbState State = TThumbState::tsPending;
  QString Error;  // why the file cannot be read, for a failed entry
};

class TImageListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Roles { FileNameRole = Qt::UserRole, StateRole, IdRole, StoredSizeRole };

  explicit TImageListModel(QObject* Parent = nullptr);

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;
  // Entries are dragged to another place in the list (the window moves them).
  Qt::DropActions supportedDragActions() const override;

  int Count() const { return int(FEntries.size()); }
  const TImageEntry& Entry(int Row) const { return FEntries[size_t(Row)]; }
  QString FileName(int Row) const { return FEntries[size_t(Row)].FileName; }
  QStringList FileNames() const;
  // The row of the entry with this id, or -1.
  int RowOfId(quint64 Id) const;

  // Appends an entry for the path and returns its row.
  int Append(const QString& FileName);
  // Removes the given rows (any order, duplicates ignored).
  void RemoveRows(QList<int> Rows);
  void Clear();
  // Moves one entry to another position; positions outside the list do nothing.
  bool Move(int From, int To);
  // Puts the entries in the order of Order (a permutation of the rows).
  void Reorder(const std::vector<int>& Order);

  // Header and thumbnail of an entry, from the loader. An entry that has gone is ignored.
  void SetThumbnail(quint64 Id, const imaging::ReaderParams& Params, const QImage& Thumbnail);
  void SetFailed(quint64 Id, const QString& Error);
  // Turns the shown thumbnail to the entry's rotation; the stored size stays as read.
  void SetAngle(int Row, float Angle);

 signals:
  // Entries were appended that need a header and a thumbnail.
  void EntriesAdded(int First, int Last);

 private:
  std::vector<TImageEntry> FEntries;
  quint64 FNextId = 1;
};

}  // namespace lumora
