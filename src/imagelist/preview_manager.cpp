/*
 * Fills and serves the preview cache. LoadPreviewPicture does one file's work on any thread: it
 * reads the header, decodes at reduced size, scales the result into the box and sets one pixel
 * format. TKtPreviewmanager keeps its entries in FEntries. Fill hands FQueue to an idle-priority
 * pool, at most kFillThreads reads at a time, and GetPreview sends the picture the view waits for
 * to a one-thread pool. Each task posts its result back as a queued call; there Deliver finds the
 * entry by Id, and Fill starts the next read.
 */
#include "imagelist/preview_manager.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSet>
#include <QThread>

#include <algorithm>

#include "base/utility.h"
#include "imaging/registry.h"

namespace lumora {

namespace {

// Background readers: enough to keep ahead of someone stepping through the strip, few enough to
// bound the memory of pictures being decoded.
constexpr int kFillThreads = 2;

QSize FitInto(QSize Size, QSize Box) {
  int W = Size.width(), H = Size.height();
  ScaleToFit(Size.width(), Size.height(), Box.width(), Box.height(), W, H);
  return QSize(W, H);
}

}  // namespace

TPreviewPicture LoadPreviewPicture(const QString& FileName, QSize Box,
                                   const std::atomic<bool>* Abort) {
  TPreviewPicture Result;
  imaging::Result<imaging::ReaderParams> Info = imaging::readInfo(FileName);
  if (!Info) {
    Result.Error = Info.error().message;
    return Result;
  }
  const QSize Header(Info->width, Info->height);
  const bool Larger = Header.width() > Box.width() || Header.height() > Box.height();
  imaging::ReadOptions Options;
  Options.abort = Abort;
  // reduceTo lets the reader decode near the fitted size instead of full size. An empty header
  // size never sets it, so such a file is read whole.
  if (Larger && !Header.isEmpty()) Options.reduceTo = FitInto(Header, Box);
  imaging::Result<imaging::Image> Read = imaging::readImage(FileName, 0, Options);
  if (!Read) {
    Result.Error = Read.error().message;
    return Result;
  }
  QImage Pixels = std::move(Read->pixels);
  // Sizes follow the picture as stored, also when it was decoded smaller (as in a run).
  Result.Stored = Options.reduceTo.isEmpty() ? Pixels.size() : Header;
  // Target is the stored size fitted into Box, so a reader that decoded larger or smaller than
  // asked still ends at the size a full decode would give. Pictures within Box keep their stored
  // size.
  const QSize Target = Result.Stored.width() > Box.width() || Result.Stored.height() > Box.height()
                           ? FitInto(Result.Stored, Box)
                           : Result.Stored;
  if (Pixels.size() != Target)
    Pixels = imaging::resample(Pixels, Target, imaging::ResampleFilter::Bilinear);
  // One pixel layout for every later step.
  const QImage::Format Working =
      Pixels.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
  if (!Pixels.isNull() && Pixels.format() != Working) Pixels.convertTo(Working);
  // A failed resample or conversion leaves a null image, which is reported as an error instead of
  // a picture.
  if (Pixels.isNull()) {
    Result.Error = QStringLiteral("out of memory");
    return Result;
  }
  Result.Picture = std::move(Pixels);
  return Result;
}

TKtPreviewmanager::TKtPreviewmanager(QObject* Parent) : QObject(Parent) {
  // The window around the strip is read only with time the interface does not need.
  FFillPool.setMaxThreadCount(kFillThreads);
  FFillPool.setThreadPriority(QThread::IdlePriority);
  FUrgentPool.setMaxThreadCount(1);
}

// Every abort flag is set first, so tasks that have not started skip their read and the waits stay
// short.
TKtPreviewmanager::~TKtPreviewmanager() {
  RemoveAllPreview();
  FFillPool.waitForDone();
  FUrgentPool.waitForDone();
}

// Only reads started afterwards use the new box; pictures already cached keep the size they were
// read at.
void TKtPreviewmanager::Initialize(int ThumbWidth, int ThumbHeight, int Front, int Back,
                                   imaging::ResampleFilter ResampleFilter) {
  FThumbSize = QSize(ThumbWidth, ThumbHeight);
  FFront = Front;
  FBack = Back;
  FFilter = ResampleFilter;
}

TKtPreviewmanager::TEntry* TKtPreviewmanager::Find(const QString& FileName) {
  for (TEntry& E : FEntries)
    if (E.FileName == FileName) return &E;
  return nullptr;
}

const TKtPreviewmanager::TEntry* TKtPreviewmanager::Find(const QString& FileName) const {
  for (const TEntry& E : FEntries)
    if (E.FileName == FileName) return &E;
  return nullptr;
}

// Ids come from FNextId and are never reused, so a late result for a dropped entry cannot land on
// a newer entry for the same file. The returned reference lasts only until FEntries next changes
// size.
TKtPreviewmanager::TEntry& TKtPreviewmanager::NewEntry(const QString& FileName) {
  TEntry Entry;
  Entry.FileName = FileName;
  Entry.Id = FNextId++;
  FEntries.push_back(std::move(Entry));
  return FEntries.back();
}

// An existing entry, in any state, is left as it is and is not queued again.
bool TKtPreviewmanager::CreatePreview(const QString& FileName) {
  if (Find(FileName)) return false;
  NewEntry(FileName);
  FQueue.push_back(FileName);
  Fill();
  return true;
}

TPreviewPicture TKtPreviewmanager::GetPreview(const QString& FileName) {
  TEntry* Entry = Find(FileName);
  if (!Entry) {
    Entry = &NewEntry(FileName);
  }
  // A failed entry returns its stored result, an empty picture with the error, and is not read
  // again.
  if (Entry->State == TState::Ready || Entry->State == TState::Failed) return Entry->Picture;
  if (!Entry->Urgent) {
    // Not left to the idle readers, which a busy machine may starve.
    Entry->Urgent = true;
    // An entry that is already reading on the fill pool is read a second time here; Deliver keeps
    // whichever result arrives first.
    std::erase(FQueue, FileName);
    Read(*Entry, FUrgentPool);
  }
  return {};
}

void TKtPreviewmanager::PreviewCenterChange(int Idx, const QStringList& Files,
                                            const QString& Keep) {
  const int Count = int(Files.size());
  QStringList Window;
  int First = 0;
  if (Idx >= 0 && Count > 0) {
    // With FFront 10, FBack 20, Idx 15 and 25 files: First is 5 and Last is 24, so Window holds
    // rows 5 to 24 and Idx sits at index 10.
    First = std::max(0, Idx - FFront);
    const int Last = std::min(Count - 1, Idx + FBack);
    for (int Row = First; Row <= Last; ++Row)
      Window << Files[Row];
  }
  QSet<QString> Wanted(Window.cbegin(), Window.cend());
  if (!Keep.isEmpty()) Wanted.insert(Keep);
  for (auto It = FEntries.begin(); It != FEntries.end();) {
    if (Wanted.contains(It->FileName)) {
      ++It;
    } else {
      // A running task holds its own shared copy of the flag, so erasing the entry does not free
      // the flag under it.
      It->Abort->store(true);
      It = FEntries.erase(It);
    }
  }

  // Nearest to the selected entry first (the next one before the previous one), so that
  // stepping through the strip finds its pictures read.
  int Centre = Keep.isEmpty() ? -1 : int(Window.indexOf(Keep));
  if (Centre < 0) Centre = Idx >= 0 ? Idx - First : 0;
  std::vector<int> Order(size_t(Window.size()));
  for (size_t I = 0; I < Order.size(); ++I)
    Order[I] = int(I);
  std::stable_sort(Order.begin(), Order.end(), [Centre](int A, int B) {
    // Rank by distance from Centre. With Centre 3, index 3 ranks -1, 4 ranks 1, 2 ranks 2, 5 ranks
    // 3 and 1 ranks 4, so reading alternates next, previous, next.
    const int Da = A >= Centre ? 2 * (A - Centre) - 1 : 2 * (Centre - A);
    const int Db = B >= Centre ? 2 * (B - Centre) - 1 : 2 * (Centre - B);
    return Da < Db;
  });
  QStringList Reading;
  if (!Keep.isEmpty()) Reading << Keep;
  for (int I : Order)
    if (Window[I] != Keep) Reading << Window[I];
  // The queue is rebuilt in the new order. Entries that are reading, read, failed or urgent are
  // left out.
  FQueue.clear();
  for (const QString& File : Reading) {
    TEntry* Entry = Find(File);
    if (!Entry) Entry = &NewEntry(File);
    if (Entry->State == TState::Queued && !Entry->Urgent) FQueue.push_back(File);
  }
  Fill();
}

void TKtPreviewmanager::RemovePreview(const QString& FileName) {
  std::erase(FQueue, FileName);
  for (auto It = FEntries.begin(); It != FEntries.end(); ++It) {
    if (It->FileName != FileName) continue;
    It->Abort->store(true);
    FEntries.erase(It);
    return;
  }
}

void TKtPreviewmanager::RemoveAllPreview() {
  FQueue.clear();
  for (TEntry& E : FEntries)
    E.Abort->store(true);
  FEntries.clear();
}

bool TKtPreviewmanager::IsNeededToFit(int Iw, int Ih, int ViewW, int ViewH) {
  return Iw > ViewW || Ih > ViewH;
}

int TKtPreviewmanager::IndexOfPreview(const QString& FileName) const {
  for (size_t I = 0; I < FEntries.size(); ++I)
    if (FEntries[I].FileName == FileName) return int(I);
  return -1;
}

bool TKtPreviewmanager::PreviewReady(const QString& FileName) const {
  const TEntry* Entry = Find(FileName);
  return Entry && Entry->State == TState::Ready;
}

QStringList TKtPreviewmanager::CachedFiles() const {
  QStringList Files;
  for (const TEntry& E : FEntries)
    Files << E.FileName;
  return Files;
}

qint64 TKtPreviewmanager::CachedBytes() const {
  qint64 Bytes = 0;
  for (const TEntry& E : FEntries)
    Bytes += E.Picture.Picture.sizeInBytes();
  return Bytes;
}

int TKtPreviewmanager::Pending() const {
  return int(std::count_if(FEntries.cbegin(), FEntries.cend(), [](const TEntry& E) {
    return E.State == TState::Queued || E.State == TState::Reading;
  }));
}

void TKtPreviewmanager::Fill() {
  // FFilling counts fill-pool tasks whose result has not yet been taken in, including those of
  // dropped entries, so at most kFillThreads fill reads run at once.
  while (FFilling < kFillThreads && !FQueue.empty()) {
    const QString File = FQueue.front();
    FQueue.pop_front();
    TEntry* Entry = Find(File);
    // Entries dropped, made urgent or already read since they were queued are skipped without
    // using a thread.
    if (!Entry || Entry->State != TState::Queued) continue;
    ++FFilling;
    Read(*Entry, FFillPool);
  }
}

void TKtPreviewmanager::Read(TEntry& Entry, QThreadPool& Pool) {
  Entry.State = TState::Reading;
  const bool Filling = &Pool == &FFillPool;
  Pool.start(
      [this, Id = Entry.Id, File = Entry.FileName, Box = FThumbSize, Abort = Entry.Abort, Filling] {
        TPreviewPicture Result;
        // An entry dropped before its task started is not read. The empty result still comes back
        // so that FFilling is decremented.
        if (!Abort->load()) Result = LoadPreviewPicture(File, Box, Abort.get());
        QMetaObject::invokeMethod(
            this,
            [this, Id, Filling, Result] {
              if (Filling) --FFilling;
              Deliver(Id, Result);
              Fill();
            },
            Qt::QueuedConnection);
      });
}

void TKtPreviewmanager::Deliver(quint64 Id, const TPreviewPicture& Result) {
  auto Entry =
      std::find_if(FEntries.begin(), FEntries.end(), [Id](const TEntry& E) { return E.Id == Id; });
  // Dropped meanwhile, or already read by the other pool.
  if (Entry == FEntries.end() || Entry->State == TState::Ready || Entry->State == TState::Failed)
    return;
  Entry->Picture = Result;
  const QString File = Entry->FileName;
  if (Result.Picture.isNull()) {
    Entry->State = TState::Failed;
    emit PreviewFailed(File, Result.Error);
  } else {
    Entry->State = TState::Ready;
    emit PreviewLoaded(File);
  }
}

void TKtPreviewmanager::WaitForDone() {
  // Each delivered result can start further reads through Fill, so waiting and delivering repeat
  // until nothing is queued, reading or undelivered.
  while (Pending() > 0 || FFilling > 0) {
    FFillPool.waitForDone();
    FUrgentPool.waitForDone();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
  }
}

}  // namespace lumora
