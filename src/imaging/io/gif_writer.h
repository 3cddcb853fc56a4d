// The GIF writer's entry points, for the format entry in gif.cpp (not public).
#pragma once

#include "imaging/format_entry.h"

#include <memory>

namespace lumora::imaging {

// One still GIF89a image: no looping extension.
Result<bool> gifWrite(QIODevice& device, const QImage& picture, const TIOParamsVals& params,
                      const ReaderParams* source);

// An animation that loops forever, written frame by frame.
std::unique_ptr<DocumentSink> openGifDocument(QIODevice& device);

}  // namespace lumora::imaging
