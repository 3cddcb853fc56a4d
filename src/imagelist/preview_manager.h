// TKtPreviewmanager: the preview cache. It keeps one downscaled picture per file, keyed by the
// file's full path (exact, case-sensitive), for the list entries around the visible part of the
// strip (FFront before the centre, FBack after it) and for the selected image. Pictures are read
// in the background: the window around the centre at idle priority, nearest entries first, and a
// picture asked for by GetPreview at once at normal priority. Memory is bounded by the window:
// at most FFront + FBack + 2 pictures (the window and the selection) of at most the picture size
// at 4 bytes a pixel, 78 MiB for the program's 10 + 20 entries of 800 x 800.
//
// Thread rules: every member function and signal belongs to the thread that owns the cache (the
// interface thread); the pool's tasks touch only their own copies and hand results back through
// a queued call.
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

#include "imaging/ops/geometry_ops.h"

namespace lumora {

// One cached picture: the file read at a reduced size and scaled to fit the picture size, and the
// size stored in the file (upright).
struct TPreviewPicture {
  QImage Picture;
  QSize Stored;
  QString Error;  // why the file could not be read
};

// Reads a file's first page into a picture that fits Box (the work of one task; any thread):
// reduced JPEG decoding where the format allows, then a smooth scale to ScaleToFit of the stored
// size; smaller pictures stay as they are.
TPreviewPicture LoadPreviewPicture(const QString& FileName, QSize Box,
                                   const std::atomic<bool>* Abort = nullptr);

class TKtPreviewmanager : public QObject {
  Q_OBJECT
 public:
  // FFront 10, FBack 20 and pictures of 600 x 600 until Initialize.
  explicit TKtPreviewmanager(QObject* Parent = nullptr);
  ~TKtPreviewmanager() override;

  // The picture size, the window around the centre and the display filter the view uses.
  void Initialize(int ThumbWidth, int ThumbHeight, int Front, int Back,
                  imaging::ResampleFilter ResampleFilter);
  QSize ThumbSize() const { return FThumbSize; }
  int Front() const { return FFront; }
  int Back() const { return FBack; }
  imaging::ResampleFilter DisplayFilter() const { return FFilter; }

  // Adds an entry for the file unless one exists and queues it for reading in the background.
  // True when an entry was added.
  bool CreatePreview(const QString& FileName);
  // The file's picture when it has been read. Otherwise an empty picture: the entry is made if
  // needed and read at once, and PreviewLoaded (or PreviewFailed) follows.
  TPreviewPicture GetPreview(const QString& FileName);
  // Moves the window to centre on list entry Idx of Files: entries before Idx - FFront and after
  // Idx + FBack are dropped, the others created, the nearest to Keep (the selected entry, kept
  // whatever the window) read first. Idx -1 keeps only Keep.
  void PreviewCenterChange(int Idx, const QStringList& Files, const QString& Keep = QString());
  void RemovePreview(const QString& FileName);
  void RemoveAllPreview();

  // True when a picture of Iw x Ih is larger than a view of ViewW x ViewH in either direction.
  static bool IsNeededToFit(int Iw, int Ih, int ViewW, int ViewH);
  // The entry's index (in the order entries were made), or -1.
  int IndexOfPreview(const QString& FileName) const;
  bool PreviewExists(const QString& FileName) const { return IndexOfPreview(FileName) >= 0; }
  bool PreviewReady(const QString& FileName) const;
  QStringList CachedFiles() const;
  int Count() const { return int(FEntries.size()); }
  // Bytes of the pictures held.
  qint64 CachedBytes() const;
  // Entries still to be read or being read.
  int Pending() const;
  // Waits until every read under way has finished and been taken in (tests, tools).
  void WaitForDone();

 signals:
  void PreviewLoaded(const QString& FileName);
  void PreviewFailed(const QString& FileName, const QString& Error);

 private:
  enum class TState { Queued, Reading, Ready, Failed };
  struct TEntry {
    QString FileName;
    quint64 Id = 0;
    TState State = TState::Queued;
    bool Urgent = false;  // also asked of the normal-priority pool
    TPreviewPicture Picture;
    std::shared_ptr<std::atomic<bool>> Abort = std::make_shared<std::atomic<bool>>(false);
  };
  TEntry& NewEntry(const QString& FileName);
  TEntry* Find(const QString& FileName);
  const TEntry* Find(const QString& FileName) const;
  // Starts queued entries while the background pool has room.
  void Fill();
  void Read(TEntry& Entry, QThreadPool& Pool);
  void Deliver(quint64 Id, const TPreviewPicture& Result);

  std::vector<TEntry> FEntries;
  // Files to read in the background, nearest first.
  std::deque<QString> FQueue;
  QThreadPool FFillPool;    // idle priority: the window around the centre
  QThreadPool FUrgentPool;  // normal priority: the picture the view waits for
  int FFilling = 0;
  quint64 FNextId = 1;
  QSize FThumbSize{600, 600};
  int FFront = 10;
  int FBack = 20;
  imaging::ResampleFilter FFilter = imaging::ResampleFilter::Nearest;
};

}  // namespace lumora
