// The PSD writer, kept apart from the reader in psd.cpp which lists it in the format entry.
#pragma once

#include "imaging/format_entry.h"

namespace lumora::imaging {

// Writes the picture as a flattened version 1 file: RGB (with a transparency channel when the
// picture has alpha) or Grayscale, 8 bits, PackBits-compressed, with resolution and the source's
// metadata as image resources.
Result<bool> psdWrite(QIODevice& device, const QImage& picture, const TIOParamsVals& params,
                      const ReaderParams* source);

}  // namespace lumora::imaging
