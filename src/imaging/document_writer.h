// Writing one PDF, multi-page TIFF or animated GIF page by page, as a one-document conversion
// does: open, append each picture as it is ready, close.
//
// Nothing appears at the path before close(): the pages go to a temporary file beside it, so a
// failure or a cancelled run never leaves a half-written document nor destroys an existing one.
#pragma once

#include "imaging/atomic_file.h"
#include "imaging/format_entry.h"

#include <QString>

#include <memory>

namespace lumora::imaging {

class DocumentWriter {
 public:
  // Starts a document in the format the path's extension names. Unsupported for an extension of
  // a single-image format; CannotOpen when the file cannot be created.
  static Result<std::unique_ptr<DocumentWriter>> open(const QString& path);
  // Without close() the document is dropped and the path left as it was.
  ~DocumentWriter();
  DocumentWriter(const DocumentWriter&) = delete;
  DocumentWriter& operator=(const DocumentWriter&) = delete;

  // Adds the picture as the next page or frame. A failed page leaves the document usable: the
  // pages before it are kept and the next append may succeed.
  Result<bool> append(const QImage& picture, const TIOParamsVals& params,
                      const ReaderParams* source = nullptr);
  int pageCount() const { return pages_; }

  // Finishes the document and puts it at the path. A document without pages is not written
  // (Corrupt: there is nothing to show) and the path keeps what it had. With KeepExisting a file
  // at the path stays and the result is false: the finished document waits for commitAs.
  Result<bool> close(CommitMode mode = CommitMode::Replace);
  // After close() gave false: puts the finished document at another path, or replaces.
  Result<bool> commitAs(const QString& path, CommitMode mode);

 private:
  DocumentWriter(const FormatEntry& entry, std::unique_ptr<AtomicFile> file);

  std::unique_ptr<AtomicFile> file_;
  std::unique_ptr<DocumentSink> sink_;
  int pages_ = 0;
};

}  // namespace lumora::imaging
