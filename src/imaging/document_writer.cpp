/*
 * Creates a multi-page document from the format entry matching the path, streams pages to that
 * entry's sink over an AtomicFile, and commits the file only after the sink has finished.
 */
#include "imaging/document_writer.h"

#include "imaging/registry.h"

namespace lumora::imaging {

Result<std::unique_ptr<DocumentWriter>> DocumentWriter::open(const QString& path) {
  const FormatEntry* entry = writerForFileName(path);
  if (!entry || !entry->openDocument)
    return makeError(ErrorKind::Unsupported,
                     QStringLiteral("%1: not a format that holds several pages").arg(path));
  auto file = std::make_unique<AtomicFile>(path);
  if (auto opened = file->open(); !opened) return opened.error();
  return std::unique_ptr<DocumentWriter>(new DocumentWriter(*entry, std::move(file)));
}

DocumentWriter::DocumentWriter(const FormatEntry& entry, std::unique_ptr<AtomicFile> file)
    : file_(std::move(file)), sink_(entry.openDocument(file_->device())) {}

DocumentWriter::~DocumentWriter() {
  // The AtomicFile destructor then discards the temporary file unless close() committed it.
  sink_.reset();  // before the file it writes to goes away
}

Result<bool> DocumentWriter::append(const QImage& picture, const TIOParamsVals& params,
                                    const ReaderParams* source) {
  if (!sink_)
    return makeError(ErrorKind::CannotOpen,
                     QStringLiteral("%1: the document is closed").arg(file_->targetPath()));
  if (picture.isNull())
    return makeError(ErrorKind::Corrupt,
                     QStringLiteral("%1: nothing to write").arg(file_->targetPath()));
  auto appended = sink_->append(picture, params, source);
  if (appended) ++pages_;
  return appended;
}

Result<bool> DocumentWriter::close(CommitMode mode) {
  if (!sink_)
    return makeError(ErrorKind::CannotOpen,
                     QStringLiteral("%1: the document is closed").arg(file_->targetPath()));
  // With zero pages finish() is never called, and the document fails as Corrupt.
  auto finished = pages_ > 0
                      ? sink_->finish()
                      : Result<bool>(makeError(
                            ErrorKind::Corrupt,
                            QStringLiteral("%1: no page was written").arg(file_->targetPath())));
  // The sink is dropped whatever the outcome, so every later append or close reports the document
  // as closed.
  sink_.reset();
  if (!finished) {
    file_->discard();
    return finished;
  }
  return file_->commitAs(file_->targetPath(), mode);
}

Result<bool> DocumentWriter::commitAs(const QString& path, CommitMode mode) {
  return file_->commitAs(path, mode);
}

}  // namespace lumora::imaging
