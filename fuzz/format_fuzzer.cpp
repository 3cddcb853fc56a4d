// Feeds arbitrary bytes to the header reader and to decodes of the first pages, named as the file
// the build gives in LUMORA_FUZZ_FILE_NAME (without it, the format is found from the bytes alone).
// LUMORA_FUZZ_PAGES caps the pages decoded (default 4); LUMORA_FUZZ_REDUCED_DECODE adds a decode
// reduced to 8 x 8, which takes other paths through decoders that can reduce.
#include "imaging/registry.h"

#include <QBuffer>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#ifndef LUMORA_FUZZ_PAGES
#define LUMORA_FUZZ_PAGES 4
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumora::imaging;
  QBuffer buffer;
  buffer.setData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  buffer.open(QIODevice::ReadOnly);
#ifdef LUMORA_FUZZ_FILE_NAME
  const QString name = QStringLiteral(LUMORA_FUZZ_FILE_NAME);
#else
  const QString name;
#endif
  const auto info = readInfo(buffer, name);
  ReadOptions options;
  options.pixelLimit = 4'000'000;  // keep each run fast; the limit itself is under test too
  const int pages = info.ok() ? std::clamp(info->pageCount, 1, LUMORA_FUZZ_PAGES) : 1;
  for (int page = 0; page < pages; ++page)
    (void)readImage(buffer, name, page, options);
#ifdef LUMORA_FUZZ_REDUCED_DECODE
  options.reduceTo = QSize(8, 8);
  (void)readImage(buffer, name, 0, options);
#endif
  return 0;
}
