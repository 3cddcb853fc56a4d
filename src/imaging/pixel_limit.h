// The guard every reader runs before allocating pixels for dimensions taken from a file.
#pragma once

#include "imaging/error.h"

#include <cstdint>
#include <optional>

namespace lumora::imaging {

// An error when width x height is not a positive size within the limit.
inline std::optional<Error> checkPixelLimit(std::int64_t width, std::int64_t height,
                                            std::int64_t limit) {
  if (width <= 0 || height <= 0)
    return makeError(ErrorKind::Corrupt,
                     QStringLiteral("the image has no pixels (%1 x %2)").arg(width).arg(height));
  // Dimensions come from 32-bit fields, so the product cannot overflow 64 bits.
  if (width > INT32_MAX || height > INT32_MAX || width * height > limit)
    return makeError(ErrorKind::TooLarge,
                     QStringLiteral("%1 x %2 pixels exceed the limit of %3 megapixels")
                         .arg(width)
                         .arg(height)
                         .arg(limit / 1'000'000));
  return std::nullopt;
}

}  // namespace lumora::imaging
