#include "imaging/image.h"

namespace lumora::imaging {

QString fileFormatName(FileFormat format) {
  switch (format) {
    case FileFormat::Jpeg:
      return QStringLiteral("JPEG");
    case FileFormat::Png:
      return QStringLiteral("PNG");
    case FileFormat::Unknown:
      break;
  }
  return QStringLiteral("unknown");
}

}  // namespace lumora::imaging
