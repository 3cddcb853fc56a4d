/*
 * Chooses a reader for a file and dispatches to it. readerFor first tries content detection
 * through the ordered table. When nothing matches but the extension names a readable built-in
 * format, it reports corrupt content; only after that does it fall back to the optional format
 * module by lower-case extension. readInfo, readImage and readPages all go through readerFor and
 * then call either the entry's or the module's functions. writeImage picks a writer by file name
 * alone and writes through an AtomicFile, which is committed only after the writer succeeds.
 */
#include "imaging/registry.h"

#include "imaging/atomic_file.h"
#include "imaging/format_module.h"
#include "imaging/io/formats.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace lumora::imaging {
namespace {

// Probes see at most this many leading bytes; a shorter file gives them a shorter head.
constexpr qint64 kProbeBytes = 64;

// Detection order: formats whose probe is more specific come before those they resemble (camera
// raw files built on TIFF before TIFF; formats without a signature last).
std::span<const FormatEntry* const> table() {
  // Built once on first use; the returned span refers to this static array.
  static const FormatEntry* const entries[] = {
      &jpegFormat(), &pngFormat(),  &cameraRawFormat(), &bmpFormat(), &tiffFormat(),
      &gifFormat(),  &icoFormat(),  &curFormat(),       &psdFormat(), &jpeg2000Format(),
      &webpFormat(), &heifFormat(), &svgFormat(),       &xpmFormat(), &xbmFormat(),
      &dcxFormat(),  &pcxFormat(),  &pnmFormat(),       &tgaFormat(), &wbmpFormat(),
      &pdfFormat(),
  };
  return entries;
}

// Opens a file for reading, telling a missing file and an unreadable one apart from a folder.
Result<bool> openFile(QFile& file) {
  // Checked before opening, so a missing file and a folder get their own messages; any other
  // failure uses QFile's error string.
  const QFileInfo fi(file.fileName());
  if (!fi.exists())
    return makeError(ErrorKind::CannotOpen,
                     QStringLiteral("%1: no such file").arg(file.fileName()));
  if (fi.isDir())
    return makeError(ErrorKind::CannotOpen, QStringLiteral("%1: is a folder").arg(file.fileName()));
  if (!file.open(QIODevice::ReadOnly))
    return makeError(ErrorKind::CannotOpen,
                     QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
  return true;
}

// The entry named by the file's extension, when it can read: write-only formats (PDF) have no
// reader to hand the file to.
const FormatEntry* readableFormatForFileName(const QString& fileName) {
  const FormatEntry* entry = formatForFileName(fileName);
  // Both read and info are required, because readInfo and readImage call whichever one they need.
  return entry && entry->read && entry->info ? entry : nullptr;
}

// How a file is read: a built-in entry, or the optional module by the file's extension.
struct Reader {
  const FormatEntry* entry = nullptr;
  const FormatModule* module = nullptr;
  QString suffix;
};

Result<Reader> readerFor(QIODevice& device, const QString& fileName) {
  // An empty device is refused before any probe runs.
  if (device.size() == 0) return makeError(ErrorKind::Corrupt, QStringLiteral("the file is empty"));
  if (const FormatEntry* entry = detectFormat(device, fileName)) return Reader{entry, nullptr, {}};
  // Here content detection has already failed. If the extension belongs to a built-in reader, the
  // file is called corrupt instead of being passed to the module; for example, "photo.png" holding
  // other data gets "the content is not valid … data".
  if (const FormatEntry* named = readableFormatForFileName(fileName))
    return makeError(
        ErrorKind::Corrupt,
        QStringLiteral("the content is not valid %1 data").arg(fileFormatName(named->format)));
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  // The module may be absent, so it is tested for null before handles() is called.
  if (const FormatModule* module = defaultFormatModule(); module && module->handles(suffix))
    return Reader{nullptr, module, suffix};
  return makeError(ErrorKind::Unsupported, QStringLiteral("not an image format that can be read"));
}

}  // namespace

std::span<const FormatEntry* const> registeredFormats() {
  return table();
}

const FormatEntry* formatForFileName(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  if (suffix.isEmpty()) return nullptr;
  // The first entry listing the suffix wins, so table order settles extensions claimed twice.
  for (const FormatEntry* entry : table())
    if (entry->extensions.contains(suffix)) return entry;
  return nullptr;
}

const FormatEntry* detectFormat(QIODevice& device, const QString& fileName) {
  device.seek(0);
  const QByteArray head = device.read(kProbeBytes);
  // Rewound so the chosen reader starts at the beginning of the device.
  device.seek(0);
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  for (const FormatEntry* entry : table())
    if (entry->probe && entry->probe(head, suffix)) return entry;
  // A name alone is trusted only for formats that have no signature to check.
  const FormatEntry* byName = readableFormatForFileName(fileName);
  // A format with no probe is returned by name only after every probe in the table has failed.
  return byName && !byName->probe ? byName : nullptr;
}

Result<ReaderParams> readInfo(QIODevice& device, const QString& fileName) {
  auto reader = readerFor(device, fileName);
  if (!reader) return reader.error();
  if (reader->module) return reader->module->info(device, reader->suffix);
  return reader->entry->info(device);
}

Result<ReaderParams> readInfo(const QString& path) {
  QFile file(path);
  if (auto opened = openFile(file); !opened) return opened.error();
  return readInfo(file, path);
}

Result<Image> readImage(QIODevice& device, const QString& fileName, int page,
                        const ReadOptions& options) {
  // A negative page is refused before any detection work.
  if (page < 0) return makeError(ErrorKind::Corrupt, QStringLiteral("no page %1").arg(page));
  auto reader = readerFor(device, fileName);
  if (!reader) return reader.error();
  // Abort is checked after detection and before the decoder starts.
  if (options.aborted())
    return makeError(ErrorKind::Aborted, QStringLiteral("reading was aborted"));
  if (reader->module) return reader->module->read(device, reader->suffix, page, options);
  return reader->entry->read(device, page, options);
}

Result<bool> readPages(QIODevice& device, const QString& fileName, const ReadOptions& options,
                       const PageSink& sink) {
  auto reader = readerFor(device, fileName);
  if (!reader) return reader.error();
  // Only built-in entries can supply readEach; a module always goes through the page loop below.
  if (reader->entry && reader->entry->readEach)
    return reader->entry->readEach(device, options, sink);
  auto info =
      reader->module ? reader->module->info(device, reader->suffix) : reader->entry->info(device);
  if (!info) return info.error();
  // A page count of 0 or less still reads one page. Every result, errors included, goes to the
  // sink; the sink returning false stops the loop. The call returns true even when pages failed.
  for (int page = 0; page < std::max(1, info->pageCount); ++page) {
    if (options.aborted())
      return makeError(ErrorKind::Aborted, QStringLiteral("reading was aborted"));
    Result<Image> image = reader->module
                              ? reader->module->read(device, reader->suffix, page, options)
                              : reader->entry->read(device, page, options);
    if (!sink(page, std::move(image))) break;
  }
  return true;
}

const FormatEntry* writerForFileName(const QString& fileName) {
  const FormatEntry* entry = formatForFileName(fileName);
  return entry && entry->write ? entry : nullptr;
}

Result<bool> writeImage(const QString& path, const QImage& picture, const TIOParamsVals& params,
                        const ReaderParams* source) {
  // Only the file name decides; the picture's source format plays no part.
  const FormatEntry* entry = writerForFileName(path);
  if (!entry)
    return makeError(ErrorKind::Unsupported,
                     QStringLiteral("%1: no writer for this file name").arg(path));
  if (picture.isNull())
    return makeError(ErrorKind::Corrupt, QStringLiteral("%1: nothing to write").arg(path));
  AtomicFile file(path);
  // On failure the open error is returned as it is, since its type already matches.
  if (auto opened = file.open(); !opened) return opened;
  auto written = entry->write(file.device(), picture, params, source);
  if (!written) return written.error();  // the temporary file is removed with `file`
  // The outcome of the commit becomes the result, so a failed rename is reported even after a
  // successful write.
  return file.commit();
}

Result<Image> readImage(const QString& path, int page, const ReadOptions& options) {
  QFile file(path);
  if (auto opened = openFile(file); !opened) return opened.error();
  return readImage(file, path, page, options);
}

}  // namespace lumora::imaging
