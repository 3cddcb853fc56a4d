// The ICO writer, kept apart from the reader in ico.cpp which lists it in the format entry.
#pragma once

#include "imaging/format_entry.h"

namespace lumora::imaging {

// Writes one icon image per entry of params.ICO_Sizes (up to the first empty one), in that order:
// the picture stretched to the entry's square size, at 32 bits (PNG for 256, else a DIB) or as an
// 8-bit palette DIB, each with its transparency mask.
Result<bool> icoWrite(QIODevice& device, const QImage& picture, const TIOParamsVals& params,
                      const ReaderParams* source);

}  // namespace lumora::imaging
