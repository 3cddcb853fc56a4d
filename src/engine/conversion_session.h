// One conversion from a front end's settings to the run. The main window, lumora-cli and mini mode
// all come here, and none of them repeats a step: the destination checked (and created), the
// one-document name cut, every output named with its clashes settled, the watermark texts
// expanded for each source, the animation canvas, the sources checked and the document's file
// settled; then the run.
//
// Planning asks its questions on the caller's thread, through the observer and the asker it was
// given. The run may be handed to another thread by the caller's executor; the session itself is
// used from one thread only.
#pragma once

#include "base/records.h"
#include "engine/convert_command.h"
#include "engine/image_manager.h"
#include "engine/run_observer.h"
#include "geometry/picture_info_manager.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace lumora {

// How the outputs of a run are named.
enum class TNamingRule : std::uint8_t {
  // By the job's rename preset and pattern; a clash with a planned output or a file on disk is
  // asked about (the main window, the command line).
  Rename,
  // Each source's own base name, or "Untitled" for one document, made free on disk (and among
  // the run's own outputs) with "_1", "_2"…, without a question (mini mode).
  FirstFree,
};

// What a front end hands over.
struct TConversionSettings {
  // The job's records as the settings stand: SrcFiles in list order, Format with PFormatInfo,
  // every edit record, PRotate, ConvertMode, DesFolder; PreNameIdx with EdtName the rename
  // pattern, or, with InOneDoc, EdtName the document's name. The plan fills DesFiles.
  TConvertInfo Job;
  // Each output beside its source; otherwise in Job.DesFolder, which is checked first.
  bool SameFolder = false;
  TNamingRule Naming = TNamingRule::Rename;
};

enum class TPlanResult : std::uint8_t {
  Ready,      // the run may start
  Refused,    // a check failed and its message has been shown; nothing may run
  Cancelled,  // an answer to a name clash stopped it; the run converts nothing
};

// The run of a planned job, given the observer to use.
using TRunWork = std::function<TConvertReturnInfo(TRunObserver& Observer)>;
// Carries out a run: calls Work once, on this thread or another, and returns its result.
using TRunExecutor = std::function<TConvertReturnInfo(const TRunWork& Work)>;

class TConversionSession {
 public:
  // Engine, Observer and Asker outlive the session. Observer and Asker are usually one object.
  TConversionSession(TKtImageManager& Engine, TRunObserver& Observer, TConvertAsker& Asker);

  // The reader parameters of the source at an index of the settings' list, for the wildcards and
  // the animation canvas. Without them each source's header is read once, when first needed, and
  // an unreadable source gets empty parameters.
  void SetSourceParams(TSourceParams Params) { FParams = std::move(Params); }

  // Everything before the first write. A dry run checks the destination but neither asks about a
  // missing one nor creates it.
  TPlanResult Plan(TConversionSettings Settings, bool DryRun = false);

  // The planned job (valid after Plan).
  const TConvertInfo& Job() const { return FPlan.Job; }
  // One line per source of the settings, in order: the output path, or kSkipOutput for a source
  // that will not be written. In one-document mode every source that goes in shows the
  // document's path.
  QStringList PlannedOutputs() const;
  // How many files the run is to write: the outputs that are not skipped, or 1 for a document.
  int PlannedFileCount() const;

  // The run of a Ready plan; nothing for any other (Converted and Total 0). Without an executor
  // it runs on this thread.
  TConvertReturnInfo Run(const TRunExecutor& Executor = {});

 private:
  bool CheckDestination(const TConversionSettings& Settings, bool DryRun);
  void NameOutputs(TConversionSettings& Settings, TKtPictureInfoManager& Names);
  const imaging::ReaderParams* ParamsOf(int Index);

  TKtImageManager& FEngine;
  TRunObserver& FObserver;
  TConvertAsker& FAsker;
  TSourceParams FParams;
  std::map<int, imaging::ReaderParams> FReadParams;
  QStringList FSources;
  TRunPlan FPlan;
  TPlanResult FResult = TPlanResult::Refused;
};

// The settings of a stored profile for these files, by the rules of mini mode: the profile's
// format settings become the job's format record (a TIFF or PDF saved "in one document" and an
// animated GIF make one document), its resize, watermark, border and crop records are the job's,
// brightness and saturation are scaled by 5.12 (halves to even, negative values too); no rename
// record, no rotation; outputs named by TNamingRule::FirstFree. A profile without a format record
// gives a job without one, which mini mode does not run.
TConversionSettings SettingsFromProfile(const TProfile& Profile, const QStringList& Files,
                                        const QString& DesFolder);

}  // namespace lumora
