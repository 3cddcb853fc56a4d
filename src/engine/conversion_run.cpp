/*
 * Converts a job's sources on a thread pool while the calling thread coordinates. Dispatch starts
 * each source a few places ahead as a worker task that posts events to its own TRunChannel.
 * ReadSource reads those channels strictly in source order: HandleCommon takes the shared events
 * and a per-mode handler takes the rest, so dialogs and file placement all happen on the
 * coordinating thread. Outputs go through PlaceOutput, which asks the observer when a name is
 * taken. A cancel or an ending answer sets FAbort and wakes the channels. StopWorkers must finish
 * before a result is returned.
 */
#include "engine/conversion_run.h"

#include "base/format_table.h"
#include "base/utility.h"
#include "engine/run_messages.h"
#include "imaging/document_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <thread>

namespace lumora {
namespace {

using namespace std::chrono_literals;
// How often the coordinator looks at the cancel button while workers are busy.
constexpr auto kCancelPoll = 50ms;

TRunEvent Finished() {
  TRunEvent E;
  E.Kind = TRunEvent::evFinished;
  return E;
}

}  // namespace

TConversionRun::TConversionRun(TKtImageManager& Manager, const TRunPlan& Plan,
                               TRunObserver& Observer)
    : FManager(Manager), FJob(Plan.Job), FMayReplace(Plan.MayReplace), FObserver(Observer) {
  // A worker count of zero or less means one worker per ideal thread, and at least one.
  const int Workers =
      Manager.FWorkerCount > 0 ? Manager.FWorkerCount : std::max(1, QThread::idealThreadCount());
  FPool.setMaxThreadCount(Workers);
  // One source ahead of each worker keeps them busy while the coordinator waits on the head.
  FLookahead = Workers;
}

TConversionRun::~TConversionRun() {
  StopWorkers();
}

TConvertInfo TConversionRun::WorkerJob() const {
  // Each worker gets its own copy of an icon format record. With a shared record, workers would
  // overwrite each other's chosen sizes.
  TConvertInfo Job = FJob;
  // The pipeline writes the icon size set into the format record: each worker writes its own,
  // and the coordinator copies it back in list order.
  if (Job.PFormatInfo && std::holds_alternative<TIcoFormatInfo>(*Job.PFormatInfo))
    Job.PFormatInfo = std::make_shared<TFormatInfo>(*Job.PFormatInfo);
  return Job;
}

void TConversionRun::WriteBackIcoSizes(std::uint8_t Sizes) {
  if (!FJob.PFormatInfo) return;
  // Runs only after an output is placed, so with automatic sizing the job ends up with the sizes
  // of the last placed source.
  if (auto* Ico = std::get_if<TIcoFormatInfo>(FJob.PFormatInfo.get()); Ico && Ico->AutoSize)
    Ico->Sizes = Sizes;
}

std::unique_ptr<TWatermarkStamp> TConversionRun::TakeStamp() {
  // Watermark stamps are reused between tasks from a pool guarded by FStampMutex. A new stamp is
  // made outside the lock only when the pool is empty. The result is null when the job has no
  // watermarks or no factory exists, and ReturnStamp ignores null.
  if (!FJob.PWMInfo || !FManager.FWatermarkFactory) return nullptr;
  {
    std::lock_guard Lock(FStampMutex);
    if (!FStamps.empty()) {
      auto Stamp = std::move(FStamps.back());
      FStamps.pop_back();
      return Stamp;
    }
  }
  return FManager.FWatermarkFactory(FJob);
}

void TConversionRun::ReturnStamp(std::unique_ptr<TWatermarkStamp> Stamp) {
  if (!Stamp) return;
  std::lock_guard Lock(FStampMutex);
  FStamps.push_back(std::move(Stamp));
}

void TConversionRun::Dispatch(int Index, std::uint8_t Steps, bool ForDocument, bool FitGif) {
  // The channel is registered before the task starts, so ReadSource finds it. The task keeps only
  // a raw pointer and posts Finished as its last act, and ReadSource waits for that before erasing
  // the channel.
  auto Channel = std::make_unique<TRunChannel>(FAbort);
  TRunChannel* Out = Channel.get();
  FChannels[Index] = std::move(Channel);
  TSourceTask Task;
  Task.Job = WorkerJob();
  Task.Index = Index;
  Task.Steps = Steps;
  Task.ForDocument = ForDocument;
  Task.FitGif = FitGif;
  Task.Abort = &FAbort;
  FPool.start([this, Task, Out]() mutable {
    std::unique_ptr<TWatermarkStamp> Stamp = TakeStamp();
    Task.Watermarks = Stamp.get();
    RunSourceTask(Task, *Out);
    ReturnStamp(std::move(Stamp));
    Out->Post(Finished());
  });
}

void TConversionRun::DispatchAhead(int Head, const std::vector<int>& Order, std::uint8_t Steps,
                                   bool ForDocument, bool FitGif) {
  // Keeps up to FLookahead sources dispatched past the head. With 4 workers, head 0 dispatches
  // positions 0 to 4, and each later head adds one more.
  while (FNextDispatch < int(Order.size()) && FNextDispatch <= Head + FLookahead)
    Dispatch(Order[size_t(FNextDispatch++)], Steps, ForDocument, FitGif);
}

TConversionRun::TPlaced TConversionRun::PlaceOutput(
    QString& Target,
    const std::function<imaging::Result<bool>(const QString&, imaging::CommitMode)>& CommitAs) {
  // Replace is allowed only for targets in FMayReplace. Otherwise a commit that finds a file
  // present returns false instead of overwriting, and the loop asks the observer until the output
  // is placed, fails, is skipped or ends the run.
  imaging::CommitMode Mode = FMayReplace.contains(Target) ? imaging::CommitMode::Replace
                                                          : imaging::CommitMode::KeepExisting;
  for (;;) {
    FManager.FStatus = msConvert;
    const auto Committed = CommitAs(Target, Mode);
    FManager.FStatus = msIdle;
    if (!Committed) return TPlaced::Failed;
    if (Committed.value()) {
      // Two sources named alike write one file, the later one last.
      FMayReplace.insert(Target);
      return TPlaced::Placed;
    }
    // Something put a file there since the names were chosen, another run perhaps.
    const TSameNameAnswer Answer =
        FObserver.AskSameName(run_messages::FileAlreadyExists(), QDir::toNativeSeparators(Target));
    const QFileInfo Info(Target);
    const QString Folder = AddPathDelimiter(Info.absolutePath());
    const QString Ext = Info.suffix().isEmpty() ? QString() : u'.' + Info.suffix();
    switch (Answer) {
      case TSameNameAnswer::snOverwrite:
        Mode = imaging::CommitMode::Replace;
        break;
      case TSameNameAnswer::snRename:
        // Renaming picks a new name beside the taken one and retries without replacing.
        Target = Folder + MakeUniqueName(Folder, Ext, Info.completeBaseName(), 1, {}) + Ext;
        Mode = imaging::CommitMode::KeepExisting;
        break;
      case TSameNameAnswer::snSkip:
        return TPlaced::Skipped;
      // Any other answer ends the run.
      default:
        return TPlaced::EndRun;
    }
  }
}

bool TConversionRun::MayCommit() {
  bool Held = false;
  // Holds outputs while paused, checking every 50 ms. A cancel made during the pause sets
  // FStoppedWhilePaused, and once set, no later output is committed either.
  while (!FCancelled && FObserver.Paused()) {
    Held = true;
    std::this_thread::sleep_for(kCancelPoll);
  }
  if (Held) {
    PollCancel();
    FStoppedWhilePaused = FCancelled;
  }
  return !FStoppedWhilePaused;
}

void TConversionRun::PollCancel() {
  if (FCancelled || !FObserver.CancelRequested()) return;
  // The cancel is taken only once. FAbort makes pending writes through TAbortableDevice fail, and
  // waking the channels lets waits return promptly.
  FCancelled = true;
  // Loads and writes under way stop at their next check; what is finished is still taken.
  FAbort = true;
  for (auto& [Index, Channel] : FChannels)
    Channel->Wake();
}

void TConversionRun::StopWorkers() {
  // The order matters: workers are told to stop and woken, then awaited, and only then are
  // channels freed, because running tasks still hold raw pointers to them. The destructor calls
  // this again and finds no channels.
  FAbort = true;
  for (auto& [Index, Channel] : FChannels)
    Channel->Wake();
  FPool.waitForDone();
  // Outputs nobody put in place are dropped with their events: their temporary files go.
  FChannels.clear();
}

bool TConversionRun::HandleCommon(int Index, TRunEvent& Event, bool& EndRun) {
  // Returns true when the event is consumed; false leaves it to the mode's handler. EndRun is set
  // when the user declines to go on.
  switch (Event.Kind) {
    case TRunEvent::evMissing:
      FObserver.ReportSkipped(FJob.SrcFiles[Index], run_messages::SourceMissingReason());
      // Only the first missing source asks. Yes skips every later one silently, and No ends the
      // run.
      if (!FSkipAllMissing) {
        if (FObserver.ShowMessage(TMsgDlgType::mtWarning, mbYes | mbNo,
                                  run_messages::MissingDuringRun()) == TModalResult::mrYes)
          FSkipAllMissing = true;
        else
          EndRun = true;
      }
      return true;
    case TRunEvent::evStarted:
      if (FJob.ConvertMode == cmMiniMode) {
        const auto Width = [this](const QString& Text) { return FObserver.TextWidth(Text); };
        FObserver.ShowFileLabel(
            TKtImageManager::DealStr(run_messages::ConvertingLabel() + FJob.SrcFiles[Index], Width,
                                     FObserver.FileLabelWidth()));
      }
      return true;
    case TRunEvent::evOversize: {
      const bool GoOn = FObserver.ShowMessage(TMsgDlgType::mtWarning, mbOK | mbCancel,
                                              run_messages::OutputTooLarge()) == TModalResult::mrOk;
      // The worker waits on its channel for this answer; OK lets it continue with the large
      // output.
      FChannels.at(Index)->Answer(GoOn);
      EndRun = !GoOn;
      return true;
    }
    case TRunEvent::evOpenFailed:
      FObserver.ShowMessage(TMsgDlgType::mtError, mbOK,
                            run_messages::CannotOpen(FJob.SrcFiles[Index]));
      return true;
    case TRunEvent::evLoadFailed:
      FObserver.ReportSkipped(FJob.SrcFiles[Index], Event.Reason);
      return true;
    case TRunEvent::evWriteFailed:
      FObserver.ReportSkipped(
          Index < FJob.DesFiles.size() ? FJob.DesFiles[Index] : FJob.SrcFiles[Index], Event.Reason);
      return true;
    case TRunEvent::evCreateFailed:
      FObserver.ShowMessage(TMsgDlgType::mtError, mbOK,
                            run_messages::CannotCreate(FJob.DesFiles[Index]));
      return true;
    default:
      return false;
  }
}

TConversionRun::TSourceEnd TConversionRun::ReadSource(int Index, const TEventHandler& Handle) {
  TRunChannel& Channel = *FChannels.at(Index);
  TSourceEnd End;
  for (;;) {
    // Waits in 50 ms slices and checks for a cancel between them. The loop always drains until
    // Finished, even after the run has ended, so the worker has stopped using the channel before
    // it is erased.
    std::optional<TRunEvent> Event = Channel.Take(kCancelPoll);
    if (!Event) {
      PollCancel();
      continue;
    }
    if (Event->Kind == TRunEvent::evFinished) break;
    if (Event->Kind == TRunEvent::evDone) {
      End.Counted = Event->Counted;
      End.Paged = Event->Paged;
      continue;
    }
    if (End.EndRun) continue;  // the run is over: the rest is dropped unseen
    bool EndRun = false;
    // An event that neither handler takes ends the run.
    if (!HandleCommon(Index, *Event, EndRun) && !Handle(*Event)) EndRun = true;
    if (EndRun) {
      End.EndRun = true;
      // Ending the run aborts every worker, not only this one.
      FAbort = true;
      for (auto& [I, C] : FChannels)
        C->Wake();
    }
  }
  FChannels.erase(Index);
  return End;
}

// A page of a paged source goes to the output path, or beside it as name(page).ext once a file
// of that path exists.
QString TConversionRun::OnePageOutputPath(int Index, int Page) const {
  const QString& Target = FJob.DesFiles[Index];
  // For example, once out/a.tif exists, page 3 goes to out/a(3.tif) as out/a(3).tif, and a target
  // with no suffix gets none: out/a becomes out/a(3).
  if (!QFileInfo::exists(Target)) return Target;
  const QFileInfo Info(Target);
  const QString Suffix = Info.suffix().isEmpty() ? QString() : QLatin1Char('.') + Info.suffix();
  return Info.path() + QLatin1Char('/') + Info.completeBaseName() +
         QStringLiteral("(%1)").arg(Page) + Suffix;
}

TConvertReturnInfo TConversionRun::ConvertEachImage() {
  TConvertReturnInfo Result;
  // Only sources whose output isn't kSkipOutput are converted, up to the shorter of the two lists.
  // An empty output list returns a total of zero.
  if (FJob.DesFiles.isEmpty()) return Result;
  Result.Total = FJob.ImageCount;
  const bool Normal = FJob.ConvertMode == cmNormalMode;
  if (Normal) FObserver.BeginProgress(run_messages::ConvertingCaption(), int(FJob.DesFiles.size()));

  std::vector<int> Order;
  const int Count = int(std::min(FJob.DesFiles.size(), FJob.SrcFiles.size()));
  for (int I = 0; I < Count; ++I)
    if (FJob.DesFiles[I] != kSkipOutput) Order.push_back(I);

  for (int K = 0; K < int(Order.size()); ++K) {
    DispatchAhead(K, Order, kAllSteps, false, false);
    const int Index = Order[size_t(K)];
    bool Placed = false;
    const TSourceEnd End = ReadSource(Index, [&](TRunEvent& Event) {
      // Only written outputs are placed. After a cancel during a pause they are dropped unplaced.
      if (Event.Kind != TRunEvent::evWritten || !MayCommit()) return true;
      QString Target = Event.Paged ? OnePageOutputPath(Index, Event.Page) : FJob.DesFiles[Index];
      switch (PlaceOutput(Target, [&](const QString& Path, imaging::CommitMode Mode) {
        return Event.File->commitAs(Path, Mode);
      })) {
        case TPlaced::Placed:
          Placed = true;
          WriteBackIcoSizes(Event.IcoSizes);
          return true;
        case TPlaced::Failed:
          FObserver.ShowMessage(TMsgDlgType::mtError, mbOK,
                                run_messages::CannotCreate(FJob.DesFiles[Index]));
          return true;
        case TPlaced::Skipped:
          return true;
        case TPlaced::EndRun:
          return false;
      }
      return true;
    });
    if (End.EndRun) break;
    // A paged source counts even when none of its pages was placed; any other source counts only
    // when its output was placed.
    if (!End.Counted || (!End.Paged && !Placed)) continue;  // skipped: no progress, not counted
    FObserver.StepProgress();
    PollCancel();
    if (FCancelled) break;
    ++Result.Converted;
  }
  // Stops the workers before closing progress, so no task outlives the run.
  StopWorkers();
  if (Normal) FObserver.EndProgress();
  return Result;
}

TConvertReturnInfo TConversionRun::ConvertInOneDocument(const QString& Path) {
  TConvertReturnInfo Result;
  Result.Total = 1;
  const bool Normal = FJob.ConvertMode == cmNormalMode;
  // Every source is read in order into one document with a total of one. A PDF is opened before
  // anything is dispatched, and a failed open returns with nothing converted.
  if (Normal) FObserver.BeginProgress(run_messages::ConvertingCaption(), int(FJob.SrcFiles.size()));
  // An existing document the user chose to overwrite is replaced when the new one is complete,
  // not before, so a run that writes nothing leaves it as it was.
  std::unique_ptr<imaging::DocumentWriter> Writer;
  const auto OpenWriter = [&]() {
    auto Opened = imaging::DocumentWriter::open(Path);
    if (!Opened) {
      FObserver.ShowMessage(TMsgDlgType::mtError, mbOK, run_messages::CannotCreate(Path));
      return false;
    }
    Writer = std::move(Opened.value());
    return true;
  };
  if (FJob.Format == ifPdf && !OpenWriter()) {
    if (Normal) FObserver.EndProgress();
    return Result;
  }

  // PDF pages take the reduced step set, and GIF frames are fitted to the document.
  const std::uint8_t Steps = FJob.Format == ifPdf ? kOnePdfSteps : kAllSteps;
  const bool FitGif = FJob.Format == ifGif;
  std::vector<int> Order(size_t(FJob.SrcFiles.size()));
  for (int I = 0; I < int(Order.size()); ++I)
    Order[size_t(I)] = I;
  bool Ended = false;
  for (int K = 0; K < int(Order.size()); ++K) {
    DispatchAhead(K, Order, Steps, true, FitGif);
    const int Index = Order[size_t(K)];
    const TSourceEnd End = ReadSource(Index, [&](TRunEvent& Event) {
      if (Event.Kind != TRunEvent::evImage || !MayCommit()) return true;
      // The first picture creates a TIFF or GIF; when that fails the next picture tries again.
      if (!Writer && !OpenWriter()) return true;
      FManager.FStatus = msConvert;
      auto Appended = Writer->append(Event.Picture, Event.Params, Event.Source.get());
      FManager.FStatus = msIdle;
      // A picture the writer refuses is reported as skipped, and the run goes on with the next
      // source.
      if (!Appended) FObserver.ReportSkipped(FJob.SrcFiles[Index], Appended.error().message);
      return true;
    });
    if (End.EndRun) {
      Ended = true;
      break;
    }
    if (!End.Counted) continue;
    FObserver.StepProgress();
    PollCancel();
    if (FCancelled) break;
  }
  StopWorkers();
  // The run counts as converted unless an answer ended it; a failed placement below resets this to
  // zero.
  if (!Ended) Result.Converted = 1;
  // The pages written so far are kept, also after a cancel or an answer that ended the run.
  if (Writer) {
    QString Target = Path;
    bool Finished = false;
    const TPlaced Placed = PlaceOutput(Target, [&](const QString& At, imaging::CommitMode Mode) {
      // The first attempt finishes the document; a later one only puts it elsewhere.
      if (Finished) return Writer->commitAs(At, Mode);
      Finished = true;
      auto Closed = Writer->close(Mode);
      if (!Closed) FObserver.ReportSkipped(At, Closed.error().message);
      return Closed;
    });
    if (Placed != TPlaced::Placed) Result.Converted = 0;
  }
  if (Normal) FObserver.EndProgress();
  // A cancelled run in normal mode reports a total of zero.
  if (Normal && FCancelled) Result.Total = 0;
  return Result;
}

}  // namespace lumora
