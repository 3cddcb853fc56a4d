// The pixel formats the operations work in, shared by the files of src/imaging/ops (not public).
#pragma once

#include <QImage>

namespace lumora::imaging::detail {

// Format_ARGB32 when the picture has an alpha channel, Format_RGB32 otherwise; Grayscale8 stays
// as it is when the operation can keep it. Converting only when needed avoids a full copy.
inline QImage toWorkingFormat(const QImage& image, bool keepGrey) {
  if (keepGrey && image.format() == QImage::Format_Grayscale8) return image;
  const QImage::Format format =
      image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
  return image.format() == format ? image : image.convertToFormat(format);
}

inline bool validSize(QSize size) {
  return size.width() >= 1 && size.height() >= 1;
}

}  // namespace lumora::imaging::detail
