// Feeds arbitrary bytes to format detection, the header reader and a full decode.
#include "imaging/registry.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumora::imaging;
  QBuffer buffer;
  buffer.setData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  buffer.open(QIODevice::ReadOnly);
  (void)readInfo(buffer, QString());
  ReadOptions options;
  options.pixelLimit = 4'000'000;  // keep each run fast; the limit itself is under test too
  (void)readImage(buffer, QString(), 0, options);
  return 0;
}
