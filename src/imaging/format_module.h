// The optional format module: a shared library, loaded at run time when present, that reads the
// rarer input formats (see plugin_api.h). The program works without it; files only it could read
// are then "unsupported".
#pragma once

#include "imaging/error.h"
#include "imaging/image.h"
#include "imaging/read_options.h"

#include <QIODevice>
#include <QLibrary>
#include <QStringList>

#include <memory>

struct LumoraImageModuleV1;

namespace lumora::imaging {

inline constexpr char kFormatModuleFileName[] = "liblumora-magick.so";

class FormatModule {
 public:
  // Loads the module file from the first folder that has it; null when none has or it is not a
  // valid module.
  static std::unique_ptr<FormatModule> load(const QStringList& folders);

  // Lower-case extensions without the dot.
  const QStringList& extensions() const { return extensions_; }
  bool handles(const QString& suffix) const { return extensions_.contains(suffix); }

  Result<ReaderParams> info(QIODevice& device, const QString& suffix) const;
  Result<Image> read(QIODevice& device, const QString& suffix, int page,
                     const ReadOptions& options) const;

 private:
  FormatModule() = default;
  QLibrary library_;
  const LumoraImageModuleV1* api_ = nullptr;
  QStringList extensions_;
};

// Where the program looks for the module: $LUMORA_MODULE_DIR alone when set; otherwise beside
// the executable, in its "plugins" folder, in ../lib/lumora, and in the build tree.
QStringList defaultModuleFolders();

// The module of this process, loaded on first use; null when absent. Safe from any thread.
const FormatModule* defaultFormatModule();

}  // namespace lumora::imaging
