// The TIFF writer's side of the TIFF format entry (the reader is in tiff.cpp).
#pragma once

#include "imaging/format_entry.h"

#include <memory>

namespace lumora::imaging {

// A TIFF document on a fresh, seekable device opened for reading and writing: one directory per
// appended page, written as the page arrives.
std::unique_ptr<DocumentSink> openTiffDocument(QIODevice& device);

// A one-page TIFF file.
Result<bool> writeTiff(QIODevice& device, const QImage& picture, const TIOParamsVals& params,
                       const ReaderParams* source);

}  // namespace lumora::imaging
