/*
 * Loads an optional shared-library image module and adapts its C interface to ReaderParams, Image
 * and Error. FormatModule::load picks the first folder whose library loads and passes the ABI and
 * entry-point checks. info and read hand the module the whole file as one byte buffer. read copies
 * the returned RGBA pixels into a QImage before giving the module's buffer back.
 * defaultFormatModule builds the module once, from defaultModuleFolders, as a function-local
 * static and returns the same pointer on every call, or null when no folder held a usable module.
 */
#include "imaging/format_module.h"

#include "imaging/pixel_limit.h"
#include "imaging/plugin_api.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace lumora::imaging {
namespace {

// Files larger than this are not handed to the module, which needs them whole in memory.
constexpr qint64 kMaxModuleFileSize = qint64(1) << 30;

ErrorKind kindOf(int status) {
  switch (status) {
    case LUMORA_MODULE_CANNOT_OPEN:
      return ErrorKind::CannotOpen;
    case LUMORA_MODULE_UNSUPPORTED:
      return ErrorKind::Unsupported;
    case LUMORA_MODULE_TOO_LARGE:
      return ErrorKind::TooLarge;
    case LUMORA_MODULE_ABORTED:
      return ErrorKind::Aborted;
    default:
      // Any status not listed, including unknown future codes, counts as Corrupt.
      return ErrorKind::Corrupt;
  }
}

Result<QByteArray> readWhole(QIODevice& device) {
  // The size is checked before anything is read, so a file over 1 GiB is never loaded.
  if (device.size() > kMaxModuleFileSize)
    return makeError(ErrorKind::TooLarge, QStringLiteral("the file is too large to read"));
  device.seek(0);
  QByteArray data = device.readAll();
  if (data.isEmpty()) return makeError(ErrorKind::Corrupt, QStringLiteral("the file is empty"));
  return data;
}

ReaderParams paramsOf(const LumoraModuleInfo& info) {
  ReaderParams p;
  p.format = FileFormat::Plugin;
  p.width = info.width;
  p.height = info.height;
  p.bitsPerSample = info.bitsPerSample;
  p.samplesPerPixel = info.samplesPerPixel;
  // A module reporting 0 pages still yields 1.
  p.pageCount = std::max(1, int(info.pageCount));
  // DPI values are rounded to the nearest integer: 71.6 gives int(72.1), which is 72.
  p.dpiX = int(info.dpiX + 0.5);
  p.dpiY = int(info.dpiY + 0.5);
  return p;
}

Error moduleError(int status, const char* message) {
  return makeError(kindOf(status), QStringLiteral("%1").arg(QString::fromUtf8(message)));
}

QString executableFolder() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  // Without an application object, the executable's resolved path loses its last segment, so
  // /usr/bin/lumora gives /usr/bin.
  return QFileInfo(QStringLiteral("/proc/self/exe"))
      .canonicalFilePath()
      .section(QLatin1Char('/'), 0, -2);
}

}  // namespace

std::unique_ptr<FormatModule> FormatModule::load(const QStringList& folders) {
  for (const QString& folder : folders) {
    const QString path = QDir(folder).filePath(QString::fromLatin1(kFormatModuleFileName));
    if (!QFileInfo::exists(path)) continue;
    std::unique_ptr<FormatModule> module(new FormatModule);
    module->library_.setFileName(path);
    if (!module->library_.load()) continue;
    auto entry =
        reinterpret_cast<LumoraImageModuleEntry>(module->library_.resolve("lumoraImageModule"));
    const LumoraImageModuleV1* api = entry ? entry() : nullptr;
    // The module is only accepted when the ABI version matches and every required function and the
    // extension list are present; otherwise the next folder is tried.
    if (!api || api->abiVersion != LUMORA_IMAGE_MODULE_ABI || !api->info || !api->read ||
        !api->freePixels || !api->extensions)
      continue;
    module->api_ = api;
    // The extension list ends with a null pointer.
    for (const char* const* e = api->extensions; *e; ++e)
      module->extensions_.append(QString::fromLatin1(*e));
    return module;
  }
  return nullptr;
}

Result<ReaderParams> FormatModule::info(QIODevice& device, const QString& suffix) const {
  auto data = readWhole(device);
  if (!data) return data.error();
  LumoraModuleInfo info{};
  const QByteArray ext = suffix.toLatin1();
  const int status = api_->info(reinterpret_cast<const uint8_t*>(data->constData()),
                                size_t(data->size()), ext.constData(), &info);
  if (status != LUMORA_MODULE_OK) return moduleError(status, info.error);
  return paramsOf(info);
}

Result<Image> FormatModule::read(QIODevice& device, const QString& suffix, int page,
                                 const ReadOptions& options) const {
  auto data = readWhole(device);
  if (!data) return data.error();
  if (options.aborted())
    return makeError(ErrorKind::Aborted, QStringLiteral("reading was aborted"));
  LumoraModuleImage image{};
  const QByteArray ext = suffix.toLatin1();
  const int status =
      api_->read(reinterpret_cast<const uint8_t*>(data->constData()), size_t(data->size()),
                 ext.constData(), page, options.pixelLimit, &image);
  if (status != LUMORA_MODULE_OK) return moduleError(status, image.info.error);
  // Copy into a QImage we own, then give the module's buffer back to the module.
  QImage pixels;
  // Pixels are built only when checkPixelLimit gives false and the module returned a buffer.
  // Otherwise pixels stays null and the call fails as TooLarge.
  if (!checkPixelLimit(image.info.width, image.info.height, options.pixelLimit) && image.rgba) {
    const QImage view(image.rgba, image.info.width, image.info.height, image.info.width * 4,
                      QImage::Format_RGBA8888);
    // Converting to another format produces a new image, so nothing refers to the module's buffer
    // once freePixels runs.
    pixels = view.convertToFormat(image.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  }
  const ReaderParams params = paramsOf(image.info);
  // The buffer is released on both paths, before either error return below.
  api_->freePixels(&image);
  if (pixels.isNull())
    return makeError(ErrorKind::TooLarge, QStringLiteral("cannot allocate the image"));
  if (options.aborted())
    return makeError(ErrorKind::Aborted, QStringLiteral("reading was aborted"));
  options.report(100);
  return Image{pixels, params};
}

QStringList defaultModuleFolders() {
  const QString fromEnvironment = qEnvironmentVariable("LUMORA_MODULE_DIR");
  // A set LUMORA_MODULE_DIR replaces every other folder, so only that one is searched.
  if (!fromEnvironment.isEmpty()) return {fromEnvironment};
  const QString exe = executableFolder();
  QStringList folders{exe, exe + QStringLiteral("/plugins"),
                      exe + QStringLiteral("/../lib/lumora")};
#ifdef LUMORA_BUILD_MODULE_DIR
  folders.append(QStringLiteral(LUMORA_BUILD_MODULE_DIR));
#endif
  return folders;
}

const FormatModule* defaultFormatModule() {
  // load runs once, on the first call, and its result, null included, is kept for the program's
  // life.
  static const std::unique_ptr<FormatModule> module = FormatModule::load(defaultModuleFolders());
  return module.get();
}

}  // namespace lumora::imaging
