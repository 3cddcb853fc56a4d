// Feeds arbitrary bytes named as a BMP file to the header reader and to a full decode.
#include "imaging/registry.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumora::imaging;
  QBuffer buffer;
  buffer.setData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  buffer.open(QIODevice::ReadOnly);
  const QString name = QStringLiteral("x.bmp");
  (void)readInfo(buffer, name);
  ReadOptions options;
  options.pixelLimit = 4'000'000;  // keep each run fast; the limit itself is under test too
  (void)readImage(buffer, name, 0, options);
  return 0;
}
