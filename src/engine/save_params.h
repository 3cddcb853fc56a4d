// The writer parameters of one output image and ApplySaveParams, the last pipeline step, which
// fills them from the job's format record and brings the working picture to the format's colour
// depth and alpha handling.
//
// Plain data and a free function with no state: callable from any worker, one image each. The
// only shared thing it writes is the job's icon record (AutoSize stores the size set back), so a
// job with an auto-sized icon format must not be converted by two workers at once.
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>

#include "base/records.h"
#include "imaging/image.h"
#include "imaging/writer_params.h"

namespace lumora {

// The parameter set lives with the writers in the image library.
using imaging::kGifRestoreToPrevious;
using imaging::kIcoListSize;
using imaging::TIcoListEntry;
using imaging::TIOParamsVals;

// The last pipeline step: sets Params from Job's format record and converts Image to what the
// format's writer takes (alpha merged over white or dropped, 24-bit, or reduced to 256/16/2
// colours). Without a format record nothing is touched. With an icon format on AutoSize the size
// set chosen for this picture is written into the job's record.
void ApplySaveParams(const TConvertInfo& Job, QImage& Image, TIOParamsVals& Params);

// The resolution an output of a run states: the job's when it sets one, otherwise the source's,
// and none when the source states none (never the 96 dpi a picture in memory defaults to).
void StateResolution(TIOParamsVals& Params, const imaging::ReaderParams& Source);

// The icon sizes AutoSize picks for a picture whose larger side is LongSide (TIcoSizeBit set).
std::uint8_t AutoIcoSizes(int LongSide);

}  // namespace lumora
