// The edit pipeline of a conversion run on one working image, and the per-image decisions that
// surround it: the output-size check, the reduced decode and the animated GIF's common canvas.
//
// Everything here works on the caller's picture and a read-only job, keeps no state and may run
// on any worker thread, one image each.
#pragma once

#include "base/records.h"
#include "geometry/resize_manager.h"
#include "imaging/image.h"
#include "imaging/writer_params.h"

#include <QImage>
#include <QSize>

#include <cstdint>

namespace lumora {

// The steps of the pipeline, in the order they run.
enum TProcessStep : std::uint8_t {
  psResample = 0x01,
  psCorrect = 0x02,
  psBorder = 0x04,
  psCanvas = 0x08,
  psRotate = 0x10,
  psWatermark = 0x20,
  psCrop = 0x40,
  psSaveParams = 0x80,
};
inline constexpr std::uint8_t kAllSteps = 0xFF;
// The one-PDF run leaves the size to the page: no resample and no canvas.
inline constexpr std::uint8_t kOnePdfSteps = 0xF6;

// Draws the run's watermarks into one image (the watermark step). Each worker has its own.
class TWatermarkStamp {
 public:
  virtual ~TWatermarkStamp() = default;
  // Places the layers for the source at Index on Image, draws them clipped to the picture area
  // that Blank leaves, and hides them again.
  virtual void Stamp(QImage& Image, int Index, TBlankScale Blank) = 0;
};

struct TProcessResult {
  TBlankScale Blank;
  imaging::TIOParamsVals Params;
};

// Runs the chosen steps on Image. Stored is the size of the image as loaded (upright); every size
// of the resize rule follows it, so a picture decoded at a reduced size ends exactly as a full
// decode would. Watermarks may be null (no watermark in the job).
TProcessResult ProcessImage(QImage& Image, QSize Stored, std::uint8_t Steps, int Index,
                            const TConvertInfo& Job, TWatermarkStamp* Watermarks);

// True when the job's resize rule and border make this image's output wider or taller than 9999
// pixels (exactly 9999 passes). Never true without a resize record.
bool OutputTooLarge(const TConvertInfo& Job, QSize Loaded);

// The smallest size a decoder may deliver for this source while the result stays as good as a
// full decode's (within a fraction of a decibel; its size is always the same), or an empty size
// when the full picture is needed: only a JPEG that the resize rule shrinks by half or more with
// a smoothing filter (a nearest-neighbour result depends on every source pixel).
QSize ReducedDecodeSize(const TConvertInfo& Job, const imaging::ReaderParams& Source,
                        std::uint8_t Steps);

// Centres an animated GIF's frame on the animation's canvas (the job's resize Width x Height,
// the largest output size), the new area white and opaque. Nothing when either is 0.
void FitGifCanvas(const TConvertInfo& Job, QImage& Image);

}  // namespace lumora
