// Our own parser of Photoshop image resources, where JPEG files keep their IPTC records.
#include "imaging/metadata.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray iptc = lumora::imaging::iptcFromPhotoshopResources(
      QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  // Whatever is found lies inside the input.
  if (iptc.size() > static_cast<qsizetype>(size)) __builtin_trap();
  (void)lumora::imaging::parseExif(
      QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  return 0;
}
