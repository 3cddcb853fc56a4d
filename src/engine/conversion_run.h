// One call of ConvertImages: the coordinating side of the run. It hands sources to the workers a
// few ahead of the one it is reading, reads their channels in list order, asks the observer,
// puts outputs in place and counts.
#pragma once

#include "engine/image_manager.h"
#include "engine/run_channel.h"
#include "engine/source_task.h"

#include <QThreadPool>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace lumora {

class TConversionRun {
 public:
  TConversionRun(TKtImageManager& Manager, const TRunPlan& Plan, TRunObserver& Observer);
  ~TConversionRun();

  TConvertReturnInfo ConvertEachImage();
  // Path: the document, settled by PlanRun.
  TConvertReturnInfo ConvertInOneDocument(const QString& Path);

 private:
  // How reading one source's channel ended.
  struct TSourceEnd {
    bool Counted = false;  // the worker counted it (paged, or a picture was produced)
    bool Paged = false;    // converted page by page
    bool EndRun = false;   // an answer ended the run
  };
  using TEventHandler = std::function<bool(TRunEvent&)>;  // false ends the run

  void Dispatch(int Index, std::uint8_t Steps, bool ForDocument, bool FitGif);
  void DispatchAhead(int Head, const std::vector<int>& Order, std::uint8_t Steps, bool ForDocument,
                     bool FitGif);
  // Reads the channel of Index until its worker returns; Handle gets the results.
  TSourceEnd ReadSource(int Index, const TEventHandler& Handle);
  // The events every run handles alike (missing source, questions, failures).
  bool HandleCommon(int Index, TRunEvent& Event, bool& EndRun);
  void PollCancel();
  // Before an output is put in place: holds while the observer is paused; false once the answer
  // to that pause was to stop.
  bool MayCommit();
  void StopWorkers();
  void WriteBackIcoSizes(std::uint8_t Sizes);
  TConvertInfo WorkerJob() const;
  std::unique_ptr<TWatermarkStamp> TakeStamp();
  void ReturnStamp(std::unique_ptr<TWatermarkStamp> Stamp);
  QString OnePageOutputPath(int Index, int Page) const;
  // How putting one output in place ended.
  enum class TPlaced { Placed, Skipped, Failed, EndRun };
  // Puts an output in place through CommitAs without replacing a file that appeared at Target
  // since the names were chosen: that clash is asked about again (rename, overwrite, skip). Target
  // becomes the path used.
  TPlaced PlaceOutput(
      QString& Target,
      const std::function<imaging::Result<bool>(const QString&, imaging::CommitMode)>& CommitAs);

  TKtImageManager& FManager;
  const TConvertInfo& FJob;
  // What may be replaced: the plan's choices, and the outputs this run put in place itself.
  QSet<QString> FMayReplace;
  TRunObserver& FObserver;
  std::atomic<bool> FAbort{false};
  bool FCancelled = false;
  bool FStoppedWhilePaused = false;
  bool FSkipAllMissing = false;
  QThreadPool FPool;
  int FLookahead = 2;
  std::map<int, std::unique_ptr<TRunChannel>> FChannels;
  int FNextDispatch = 0;
  std::mutex FStampMutex;
  std::vector<std::unique_ptr<TWatermarkStamp>> FStamps;
};

}  // namespace lumora
