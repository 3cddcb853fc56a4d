#include "imagelist/thumbnail_loader.h"

#include <QMetaObject>
#include <QRunnable>
#include <QThread>

#include "base/utility.h"
#include "imaging/registry.h"

namespace lumora {

TThumbnailResult LoadThumbnail(const QString& FileName, QSize Box, const std::atomic<bool>* Abort) {
  TThumbnailResult Result;
  imaging::Result<imaging::ReaderParams> Info = imaging::readInfo(FileName);
  if (!Info) {
    Result.Error = Info.error().message;
    return Result;
  }
  Result.Params = Info.value();
  imaging::ReadOptions Options;
  Options.abort = Abort;
  int FitW = 0, FitH = 0;
  ScaleToFit(Info->width, Info->height, Box.width(), Box.height(), FitW, FitH);
  // The header's size is stored upright or not; either way the smaller side bounds the decode.
  if (FitW > 0 && FitH > 0) Options.reduceTo = QSize(std::min(FitW, FitH), std::min(FitW, FitH));
  imaging::Result<imaging::Image> Picture = imaging::readImage(FileName, 0, Options);
  if (!Picture) {
    Result.Error = Picture.error().message;
    return Result;
  }
  const QImage& Pixels = Picture->pixels;
  Result.Thumbnail = (Pixels.width() > Box.width() || Pixels.height() > Box.height())
                         ? Pixels.scaled(Box, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                         : Pixels;
  if (Result.Thumbnail.format() != QImage::Format_ARGB32_Premultiplied &&
      Result.Thumbnail.hasAlphaChannel())
    Result.Thumbnail.convertTo(QImage::Format_ARGB32_Premultiplied);
  Result.Ok = true;
  return Result;
}

TThumbnailLoader::TThumbnailLoader(QObject* Parent)
    : QObject(Parent), FAbort(std::make_shared<std::atomic<bool>>(false)) {
  // Thumbnails only use time the window does not need: the pool's threads run at idle priority
  // (the scheduler's idle class on Linux), so the window answers at once even with every core
  // decoding.
  FPool.setThreadPriority(QThread::IdlePriority);
}

TThumbnailLoader::~TThumbnailLoader() {
  Cancel();
  FPool.waitForDone();
}

void TThumbnailLoader::Request(quint64 Id, const QString& FileName) {
  ++FPending;
  const quint64 Generation = FGeneration;
  std::shared_ptr<std::atomic<bool>> Abort = FAbort;
  FPool.start([this, Id, FileName, Generation, Abort] {
    TThumbnailResult Result;
    if (!Abort->load()) Result = LoadThumbnail(FileName, kThumbnailSize, Abort.get());
    // Back on the loader's thread; a cancelled generation is dropped there.
    QMetaObject::invokeMethod(
        this, [this, Id, Generation, Result] { Deliver(Id, Generation, Result); },
        Qt::QueuedConnection);
  });
}

void TThumbnailLoader::Deliver(quint64 Id, quint64 Generation, const TThumbnailResult& Result) {
  if (Generation != FGeneration) return;
  if (Result.Ok)
    emit Loaded(Id, Result.Params, Result.Thumbnail);
  else
    emit Failed(Id, Result.Error);
  if (--FPending == 0) emit AllDone();
}

void TThumbnailLoader::Cancel() {
  FPool.clear();
  FAbort->store(true);
  FAbort = std::make_shared<std::atomic<bool>>(false);
  ++FGeneration;
  FPending = 0;
}

void TThumbnailLoader::WaitForDone() {
  FPool.waitForDone();
}

}  // namespace lumora
