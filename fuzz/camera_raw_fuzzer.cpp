// Feeds arbitrary bytes named as a camera raw (DNG) file to the header reader and to a full
// decode: the structure check of raw containers, and LibRaw behind it.
#include "imaging/registry.h"

#include <QBuffer>

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumora::imaging;
  QBuffer buffer;
  buffer.setData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  buffer.open(QIODevice::ReadOnly);
  const QString name = QStringLiteral("x.dng");
  const auto info = readInfo(buffer, name);
  ReadOptions options;
  options.pixelLimit = 4'000'000;  // keep each run fast; the limit itself is under test too
  const int pages = info.ok() ? std::clamp(info->pageCount, 1, 4) : 1;
  for (int page = 0; page < pages; ++page)
    (void)readImage(buffer, name, page, options);
  return 0;
}
