// Reads the headers and thumbnails of listed images in the background, on a pool of threads, and
// hands each result to the interface thread, so that a long list fills in while the window stays
// responsive. Pictures are decoded at a reduced size where the format allows it (JPEG scaling).
//
// Thread rules: Request, Cancel and the signals belong to the thread that owns the loader (the
// interface thread); the pool's tasks touch nothing but their own data and the loader's
// queued-call entry point.
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QThreadPool>

#include <atomic>
#include <memory>

#include "imaging/image.h"

namespace lumora {

// The largest thumbnail the list shows.
inline constexpr QSize kThumbnailSize(160, 120);

struct TThumbnailResult {
  bool Ok = false;
  imaging::ReaderParams Params;
  QImage Thumbnail;
  QString Error;
};

// Reads one file's header and a thumbnail that fits Box (the work of one task; any thread).
TThumbnailResult LoadThumbnail(const QString& FileName, QSize Box,
                               const std::atomic<bool>* Abort = nullptr);

class TThumbnailLoader : public QObject {
  Q_OBJECT
 public:
  explicit TThumbnailLoader(QObject* Parent = nullptr);
  ~TThumbnailLoader() override;

  // Queues a file; its result arrives as Loaded or Failed with the same id.
  void Request(quint64 Id, const QString& FileName);
  // Drops everything queued and ignores results still under way (the list was cleared).
  void Cancel();
  // Waits until every task under way has finished (tests, shut-down).
  void WaitForDone();
  int Pending() const { return FPending; }

 signals:
  void Loaded(quint64 Id, const lumora::imaging::ReaderParams& Params, const QImage& Thumbnail);
  void Failed(quint64 Id, const QString& Error);
  // Every requested file has been answered.
  void AllDone();

 private:
  void Deliver(quint64 Id, quint64 Generation, const TThumbnailResult& Result);

  QThreadPool FPool;
  std::shared_ptr<std::atomic<bool>> FAbort;
  quint64 FGeneration = 0;
  int FPending = 0;
};

}  // namespace lumora
