// The run's watermark step for one worker: its own layers, built once and stamped on every image
// the worker processes.
#pragma once

#include "base/records.h"
#include "engine/process_image.h"
#include "engine/watermark_stamp.h"

#include <memory>

namespace lumora {

class TLayerWatermarkStamp final : public TWatermarkStamp {
 public:
  explicit TLayerWatermarkStamp(const TWatermarkInfo& Info);
  ~TLayerWatermarkStamp() override;

  void Stamp(QImage& Image, int Index, TBlankScale Blank) override;

  // The factory the conversion run uses: a stamp for a job with a watermark, else none.
  static std::unique_ptr<TWatermarkStamp> ForJob(const TConvertInfo& Job);

 private:
  // A private copy of the settings: the text record's Count changes with every image.
  TWatermarkInfo FInfo;
  TKtWatermarkStamper FStamper;
};

}  // namespace lumora
