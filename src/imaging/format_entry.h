// One image file format as the registry lists it: how to recognise it and how to read it.
// Readers take a random-access device positioned anywhere; they seek to 0 themselves.
#pragma once

#include "imaging/error.h"
#include "imaging/image.h"
#include "imaging/read_options.h"
#include "imaging/writer_params.h"

#include <QByteArrayView>
#include <QIODevice>
#include <QStringList>

namespace lumora::imaging {

struct FormatEntry {
  FileFormat format = FileFormat::Unknown;
  QStringList extensions;  // lower case, without the dot
  // True when the first bytes of a file (at least 64 when the file is that long) are this format.
  // The file name's extension (lower case, no dot, possibly empty) lets formats that share a
  // container tell themselves apart, as camera raw files built on TIFF do.
  bool (*probe)(QByteArrayView head, const QString& suffix) = nullptr;
  // Reads the header only: no pixel data is decoded.
  Result<ReaderParams> (*info)(QIODevice& device) = nullptr;
  // Decodes one page or frame.
  Result<Image> (*read)(QIODevice& device, int page, const ReadOptions& options) = nullptr;
  // Encodes one picture (the pixels as the conversion left them, already at the format's depth)
  // into a fresh device. `source`, when given, is what the reader learnt of the source file: its
  // metadata blocks, which the writer keeps as the parameters say. Null for read-only formats.
  Result<bool> (*write)(QIODevice& device, const QImage& picture, const TIOParamsVals& params,
                        const ReaderParams* source) = nullptr;
  bool hasAlpha = false;
  bool multiPage = false;
  bool hasMetadata = false;
};

}  // namespace lumora::imaging
