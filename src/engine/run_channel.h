// What one source's worker tells the run's coordinating thread, in the order it happened.
//
// The coordinator reads the channels strictly in list order, so every question and message
// reaches the user as a one-image-at-a-time run would raise them, while later sources are
// already being decoded and encoded. A worker that needs an answer waits for it; one that has
// produced enough results waits until they are taken, which bounds the memory of a run.
#pragma once

#include "imaging/atomic_file.h"
#include "imaging/image.h"
#include "imaging/writer_params.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace lumora {

struct TRunEvent {
  enum TKind {
    evMissing,       // the source does not exist
    evStarted,       // the source exists and is being loaded
    evOversize,      // question: the output would exceed 9999 pixels (answer: go on?)
    evOpenFailed,    // the source or a page cannot be opened ("Can not open file:")
    evLoadFailed,    // a page or the source could not be decoded (no box)
    evCreateFailed,  // the output file cannot be created ("Can not create file:")
    evWriteFailed,   // the output could not be written (no box)
    evWritten,       // one output encoded into File, not yet in place
    evImage,         // one processed picture for a document
    evDone,          // the source is finished
    evFinished,      // the worker has returned (after evDone, or alone when it was aborted)
  };
  TKind Kind = evDone;
  QString Reason;
  int Page = 0;
  // evWritten: the encoded output, committed by the coordinator.
  std::unique_ptr<imaging::AtomicFile> File;
  // evImage: the picture and its writer parameters.
  QImage Picture;
  imaging::TIOParamsVals Params;
  std::shared_ptr<const imaging::ReaderParams> Source;
  // evWritten, evImage: the icon sizes the picture chose (written back to the job in order).
  std::uint8_t IcoSizes = 0;
  // evDone: whether the source counts as converted and steps the progress.
  bool Counted = false;
  // evWritten, evDone: the source is converted page by page (each page its own output name).
  bool Paged = false;
};

class TRunChannel {
 public:
  explicit TRunChannel(const std::atomic<bool>& Abort) : FAbort(Abort) {}

  // Worker side. Results that carry data wait while two are already queued.
  void Post(TRunEvent Event) {
    std::unique_lock Lock(FMutex);
    const bool Heavy = Event.Kind == TRunEvent::evWritten || Event.Kind == TRunEvent::evImage;
    if (Heavy) FTaken.wait(Lock, [&] { return FHeavyQueued < kMaxQueuedResults || FAbort.load(); });
    if (FAbort.load() && Heavy) return;  // nobody will take it; the file is dropped here
    if (Heavy) ++FHeavyQueued;
    FEvents.push_back(std::move(Event));
    FPosted.notify_all();
  }
  // Worker side: posts a question and waits for the coordinator's answer; false when the run
  // is aborted meanwhile.
  bool Ask(TRunEvent Event) {
    std::unique_lock Lock(FMutex);
    FAnswer.reset();
    FEvents.push_back(std::move(Event));
    FPosted.notify_all();
    FTaken.wait(Lock, [&] { return FAnswer.has_value() || FAbort.load(); });
    return FAnswer.value_or(false) && !FAbort.load();
  }

  // Coordinator side: the next event, or nothing after Timeout.
  std::optional<TRunEvent> Take(std::chrono::milliseconds Timeout) {
    std::unique_lock Lock(FMutex);
    if (!FPosted.wait_for(Lock, Timeout, [&] { return !FEvents.empty(); })) return std::nullopt;
    TRunEvent Event = std::move(FEvents.front());
    FEvents.pop_front();
    if (Event.Kind == TRunEvent::evWritten || Event.Kind == TRunEvent::evImage) --FHeavyQueued;
    FTaken.notify_all();
    return Event;
  }
  void Answer(bool Value) {
    std::lock_guard Lock(FMutex);
    FAnswer = Value;
    FTaken.notify_all();
  }
  // Wakes a waiting worker after the abort flag was set.
  void Wake() {
    std::lock_guard Lock(FMutex);
    FTaken.notify_all();
  }

 private:
  static constexpr int kMaxQueuedResults = 2;
  const std::atomic<bool>& FAbort;
  std::mutex FMutex;
  std::condition_variable FPosted;
  std::condition_variable FTaken;
  std::deque<TRunEvent> FEvents;
  int FHeavyQueued = 0;
  std::optional<bool> FAnswer;
};

}  // namespace lumora
