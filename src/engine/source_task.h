// The worker's side of a run: one source from its existence check to its encoded outputs, every
// step reported on the source's channel.
#pragma once

#include "base/records.h"
#include "engine/process_image.h"
#include "engine/run_channel.h"

#include <atomic>
#include <cstdint>

namespace lumora {

struct TSourceTask {
  // The worker's copy of the job: shares the caller's records except those the pipeline writes.
  TConvertInfo Job;
  int Index = 0;
  std::uint8_t Steps = kAllSteps;
  // Pictures go to a document (evImage) instead of files of their own (evWritten).
  bool ForDocument = false;
  // Animated GIF: each frame centred on the animation's canvas.
  bool FitGif = false;
  const std::atomic<bool>* Abort = nullptr;
  TWatermarkStamp* Watermarks = nullptr;
};

// Loads, edits and encodes the source; ends with evDone unless the run was aborted.
void RunSourceTask(const TSourceTask& Task, TRunChannel& Channel);

// True for sources converted page by page (multi-page TIFF, GIF frames).
bool IsPagedFormat(imaging::FileFormat Format);

}  // namespace lumora
