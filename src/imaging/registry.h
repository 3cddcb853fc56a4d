// The one list of image formats, and reading any image file through it.
//
// Detection goes by content first and by the file name's extension second, so a JPEG named
// photo.png is read as JPEG and a format without a signature is still found by its name.
// Every function is safe to call from several threads at once.
#pragma once

#include "imaging/format_entry.h"

#include <QIODevice>
#include <QString>

#include <span>

namespace lumora::imaging {

std::span<const FormatEntry* const> registeredFormats();

// The entry whose extensions include that of the file name, ignoring case; null when none.
const FormatEntry* formatForFileName(const QString& fileName);

// Detects the format of an open device (its position is left at 0); null when unrecognised.
const FormatEntry* detectFormat(QIODevice& device, const QString& fileName = {});

// Header only: format, size, depth, resolution, page count and metadata, no pixel decoding.
Result<ReaderParams> readInfo(const QString& path);
Result<ReaderParams> readInfo(QIODevice& device, const QString& fileName = {});

// Decodes one page or frame (0-based).
Result<Image> readImage(const QString& path, int page = 0, const ReadOptions& options = {});
Result<Image> readImage(QIODevice& device, const QString& fileName, int page,
                        const ReadOptions& options);

// Decodes every page or frame in order and hands each to the sink (a page that fails as its
// error; the next pages still come where the format allows). Animation frames are composed in
// one pass. The result is an error only when the file as a whole cannot be read.
Result<bool> readPages(QIODevice& device, const QString& fileName, const ReadOptions& options,
                       const PageSink& sink);

// The entry that writes files with this name's extension; null when none does.
const FormatEntry* writerForFileName(const QString& fileName);

// Writes the picture to `path` in the format its extension names. The file appears complete or not
// at all: the data goes to a temporary file beside it that replaces `path` only when everything
// was written, so a failure never leaves a truncated file nor destroys an existing one.
Result<bool> writeImage(const QString& path, const QImage& picture, const TIOParamsVals& params,
                        const ReaderParams* source = nullptr);

}  // namespace lumora::imaging
