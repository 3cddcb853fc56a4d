// Pixel buffers for photo-sized images.
#pragma once

#include <QImage>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace lumora::imaging {

// A new image like QImage(width, height, format), for a reader about to fill every pixel. A large
// one has its memory mapped in a single call: left to page faults, a 24-megapixel image takes
// some 24,000 of them, which costs a third as much as encoding it as a JPEG. Null when the memory
// cannot be had.
inline QImage newImageToFill(int width, int height, QImage::Format format) {
  QImage image(width, height, format);
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  constexpr qsizetype kPage = 4096;
  constexpr qsizetype kLarge = qsizetype(8) << 20;
  if (!image.isNull() && image.sizeInBytes() >= kLarge) {
    // The whole pages inside the buffer. Where the call is refused (older kernels), the pages
    // come by faults as usual.
    const auto start = reinterpret_cast<quintptr>(image.bits());
    const quintptr first = (start + kPage - 1) & ~quintptr(kPage - 1);
    const quintptr last = (start + quintptr(image.sizeInBytes())) & ~quintptr(kPage - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
  }
#endif
  return image;
}

}  // namespace lumora::imaging
