// TKtImageManager: the conversion run. Given a job it loads every source (every page of a TIFF,
// every frame of a GIF), passes each image through the edit pipeline and writes one output per
// source or one document (PDF, multi-page TIFF, animated GIF) for them all.
//
// ConvertImages runs on the caller's thread, which coordinates: it alone talks to the observer,
// in list order, and puts finished outputs in place. Decoding, editing and encoding run on a
// pool of workers, several sources at once; the questions, messages, output names and counts are
// exactly those of a one-source-at-a-time run. Outputs are written to temporary files beside
// their targets and renamed when complete, so a failure or a cancel never leaves half a file.
#pragma once

#include "base/records.h"
#include "engine/process_image.h"
#include "engine/run_observer.h"

#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace lumora {

// A job made ready to run: the sources that exist (missing ones left out after one question) and,
// for one document, the file it is written to.
struct TRunPlan {
  TConvertInfo Job;
  // One document: its path, settled against an existing file; empty when nothing is to be
  // written (an empty name, or an answer that declined).
  QString DocumentPath;
  // The outputs that may replace a file: those that were there when the names were chosen (the
  // answer was to overwrite). Any other file that appears at an output's path meanwhile, another
  // run's for one, is kept, and the clash is settled again.
  QSet<QString> MayReplace;
};

// Builds a worker's watermark stamp for a job; null when the job has no watermark.
using TWatermarkStampFactory =
    std::function<std::unique_ptr<TWatermarkStamp>(const TConvertInfo& Job)>;

class TKtImageManager {
 public:
  TKtImageManager();
  ~TKtImageManager();
  TKtImageManager(const TKtImageManager&) = delete;
  TKtImageManager& operator=(const TKtImageManager&) = delete;

  // Remembers the skin file when it exists (the windows load it; the engine shows no window).
  bool Initialize(const QString& SkinName);
  bool Shutdown() { return true; }
  const QString& SkinName() const { return FSkinName; }

  // Workers of a run; 0 (the default) means one per processor core.
  void SetWorkerCount(int Count) { FWorkerCount = Count; }
  // The watermark layers' stamp by default; painting text needs a QGuiApplication.
  void SetWatermarkStampFactory(TWatermarkStampFactory Factory) {
    FWatermarkFactory = std::move(Factory);
  }

  // The run: PlanRun, then RunPlan. The job's lists and records stay shared with the caller; the
  // icon record of an auto-sized icon job receives the size set of the last image, as the
  // pipeline leaves it.
  TConvertReturnInfo ConvertImages(const TConvertInfo& Info, TRunObserver& Observer);
  // The questions before the first write: missing sources, and an existing one-document file.
  TRunPlan PlanRun(const TConvertInfo& Info, TRunObserver& Observer);
  // The run of a plan. Plan must stay alive and unchanged until it returns.
  TConvertReturnInfo RunPlan(const TRunPlan& Plan, TRunObserver& Observer);

  // msConvert while an output is being put in place, msIdle otherwise.
  TManagerStatus Status() const { return FStatus.load(); }

  static QString GetFormatExt(TImageFormat Format);

  // Fits a text into a label of Width pixels: unchanged when it fits, otherwise two lines, the
  // second cut and ended by "..." followed by a NUL character (the label shows text up to it).
  static QString DealStr(const QString& Str, const std::function<int(const QString&)>& TextWidth,
                         int Width);

  // The answer of the same-name dialog for a one-document output, as a file name: Name itself,
  // Name + "_001" (the first free counter), or kSkipOutput. Folder ends with a separator.
  static QString ResolveDocumentName(TSameNameAnswer Answer, const QString& Folder,
                                     const QString& Name, const QString& Ext,
                                     TRunObserver& Observer);

 private:
  friend class TConversionRun;

  QString FSkinName;
  int FWorkerCount = 0;
  TWatermarkStampFactory FWatermarkFactory;
  std::atomic<TManagerStatus> FStatus{msIdle};
};

}  // namespace lumora
