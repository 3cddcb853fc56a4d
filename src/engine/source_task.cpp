#include "engine/source_task.h"

#include "engine/abortable_device.h"
#include "engine/save_params.h"
#include "imaging/registry.h"

#include <QFile>
#include <QFileInfo>

namespace lumora {
namespace {

TRunEvent Event(TRunEvent::TKind Kind, QString Reason = {}, int Page = 0) {
  TRunEvent E;
  E.Kind = Kind;
  E.Reason = std::move(Reason);
  E.Page = Page;
  return E;
}

// A failed load: a file that cannot be opened gets a box, anything else is only reported.
TRunEvent LoadFailure(const imaging::Error& Error, int Page) {
  return Event(Error.kind == imaging::ErrorKind::CannotOpen ? TRunEvent::evOpenFailed
                                                            : TRunEvent::evLoadFailed,
               Error.message, Page);
}

std::uint8_t IcoSizesOf(const TConvertInfo& Job) {
  if (!Job.PFormatInfo) return 0;
  const auto* Ico = std::get_if<TIcoFormatInfo>(Job.PFormatInfo.get());
  return Ico ? Ico->Sizes : 0;
}

// Encodes the picture into a temporary file beside the output; the coordinator puts it in place.
TRunEvent Encode(const TSourceTask& Task, const QImage& Picture,
                 const imaging::TIOParamsVals& Params, const imaging::ReaderParams& Source,
                 int Page) {
  const QString& Target = Task.Job.DesFiles[Task.Index];
  const imaging::FormatEntry* Entry = imaging::writerForFileName(Target);
  if (!Entry)
    return Event(TRunEvent::evWriteFailed, QStringLiteral("no writer for this file name"), Page);
  auto File = std::make_unique<imaging::AtomicFile>(Target);
  if (auto Opened = File->open(); !Opened)
    return Event(TRunEvent::evCreateFailed, Opened.error().message, Page);
  TAbortableDevice Device(File->device(), *Task.Abort);
  auto Written = Entry->write(Device, Picture, Params, &Source);
  if (!Written) return Event(TRunEvent::evWriteFailed, Written.error().message, Page);
  // On the worker, so that putting outputs in place in list order costs only a rename.
  if (auto Synced = File->sync(); !Synced)
    return Event(TRunEvent::evWriteFailed, Synced.error().message, Page);
  TRunEvent E = Event(TRunEvent::evWritten, {}, Page);
  E.File = std::move(File);
  return E;
}

}  // namespace

bool IsPagedFormat(imaging::FileFormat Format) {
  return Format == imaging::FileFormat::Tiff || Format == imaging::FileFormat::Gif;
}

void RunSourceTask(const TSourceTask& Task, TRunChannel& Channel) {
  const QString& Path = Task.Job.SrcFiles[Task.Index];
  TRunEvent Done = Event(TRunEvent::evDone);
  if (!QFileInfo::exists(Path)) {
    Channel.Post(Event(TRunEvent::evMissing));
    Channel.Post(std::move(Done));
    return;
  }
  Channel.Post(Event(TRunEvent::evStarted));

  // The source stays open for all its pages: an output renamed over it cannot change what is
  // still to be read.
  QFile Source(Path);
  if (!Source.open(QIODevice::ReadOnly)) {
    Channel.Post(Event(TRunEvent::evOpenFailed, Source.errorString()));
    Channel.Post(std::move(Done));
    return;
  }
  auto Info = imaging::readInfo(Source, Path);
  if (!Info) {
    Channel.Post(LoadFailure(Info.error(), 0));
    Channel.Post(std::move(Done));
    return;
  }
  const bool Paged = IsPagedFormat(Info->format);
  bool AnyWritten = false;
  bool Ended = false;  // the run ends: an answer, or an abort
  // One loaded page or image through the size check, the pipeline and the encoder.
  const auto Convert = [&](int Page, imaging::Image& Image, QSize Stored) {
    if (OutputTooLarge(Task.Job, Stored) && !Channel.Ask(Event(TRunEvent::evOversize, {}, Page))) {
      Ended = true;
      return;
    }
    TProcessResult Processed =
        ProcessImage(Image.pixels, Stored, Task.Steps, Task.Index, Task.Job, Task.Watermarks);
    StateResolution(Processed.Params, Image.params);
    if (Task.Abort->load()) {
      Ended = true;
      return;
    }
    TRunEvent Result;
    if (Task.ForDocument) {
      if (Task.FitGif) FitGifCanvas(Task.Job, Image.pixels);
      Result = Event(TRunEvent::evImage, {}, Page);
      Result.Picture = std::move(Image.pixels);
      Result.Params = Processed.Params;
      Result.Source = std::make_shared<const imaging::ReaderParams>(std::move(Image.params));
    } else {
      Result = Encode(Task, Image.pixels, Processed.Params, Image.params, Page);
      if (Task.Abort->load()) {
        Ended = true;
        return;
      }
    }
    Result.IcoSizes = IcoSizesOf(Task.Job);
    Result.Paged = Paged;
    AnyWritten =
        AnyWritten || Result.Kind == TRunEvent::evWritten || Result.Kind == TRunEvent::evImage;
    Channel.Post(std::move(Result));
  };

  imaging::ReadOptions Options;
  Options.abort = Task.Abort;
  if (Paged) {
    // Pages in one pass: animation frames build on each other.
    auto Read = imaging::readPages(Source, Path, Options, [&](int Page, auto Loaded) {
      if (Task.Abort->load()) return false;
      if (!Loaded) {
        Channel.Post(LoadFailure(Loaded.error(), Page));
        return true;
      }
      Convert(Page, Loaded.value(), Loaded->pixels.size());
      return !Ended;
    });
    if (Ended || Task.Abort->load()) return;
    if (!Read) Channel.Post(LoadFailure(Read.error(), 0));
  } else {
    Options.reduceTo = ReducedDecodeSize(Task.Job, Info.value(), Task.Steps);
    auto Loaded = imaging::readImage(Source, Path, 0, Options);
    if (!Loaded) {
      if (Task.Abort->load()) return;
      Channel.Post(LoadFailure(Loaded.error(), 0));
      Channel.Post(std::move(Done));
      return;
    }
    // Every size follows the picture as stored, also when it was decoded smaller.
    const QSize Stored = Options.reduceTo.isEmpty()
                             ? Loaded->pixels.size()
                             : QSize(Loaded->params.width, Loaded->params.height);
    Convert(0, Loaded.value(), Stored);
    if (Ended) return;
  }
  // A paged source counts once however many of its pages were written; a single image only when
  // it was (the coordinator may still fail to put it in place).
  Done.Counted = Paged || AnyWritten;
  Done.Paged = Paged;
  Channel.Post(std::move(Done));
}

}  // namespace lumora
