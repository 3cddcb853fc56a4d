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

#include <functional>
#include <memory>

namespace lumora::imaging {

// A multi-page file being written (PDF, TIFF, GIF): each page is encoded when it arrives and only
// the closing parts wait for finish(), so a long document never holds more than one page in
// memory. The device stays open and seekable for the sink's whole life.
class DocumentSink {
 public:
  virtual ~DocumentSink() = default;
  // Adds the picture as the next page or frame.
  virtual Result<bool> append(const QImage& picture, const TIOParamsVals& params,
                              const ReaderParams* source) = 0;
  // Writes what follows the last page; nothing may be appended afterwards.
  virtual Result<bool> finish() = 0;
};

// Receives the pages of a file one after another (a page that failed as its error); returns
// false to stop reading.
using PageSink = std::function<bool(int page, Result<Image> image)>;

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
  // Decodes every page in one pass, for formats whose pages build on each other (animation
  // frames): reading them one by one would decode the start again for each. Null when `read`
  // of each page costs no more.
  Result<bool> (*readEach)(QIODevice& device, const ReadOptions& options,
                           const PageSink& sink) = nullptr;
  // Encodes one picture (the pixels as the conversion left them, already at the format's depth)
  // into a fresh device. `source`, when given, is what the reader learnt of the source file: its
  // metadata blocks, which the writer keeps as the parameters say. Null for read-only formats.
  Result<bool> (*write)(QIODevice& device, const QImage& picture, const TIOParamsVals& params,
                        const ReaderParams* source) = nullptr;
  // Starts a multi-page file on a fresh device; null for single-image formats.
  std::unique_ptr<DocumentSink> (*openDocument)(QIODevice& device) = nullptr;
  bool hasAlpha = false;
  bool multiPage = false;
  bool hasMetadata = false;
};

}  // namespace lumora::imaging

namespace lumora::imaging {

// A single-image write of a multi-page format: a document of one page.
inline Result<bool> writeOnePageDocument(const FormatEntry& entry, QIODevice& device,
                                         const QImage& picture, const TIOParamsVals& params,
                                         const ReaderParams* source) {
  std::unique_ptr<DocumentSink> sink = entry.openDocument(device);
  if (auto appended = sink->append(picture, params, source); !appended) return appended;
  return sink->finish();
}

}  // namespace lumora::imaging
