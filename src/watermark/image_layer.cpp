/*
 * Reads the image watermark's picture from a file, converts it to a 32-bit format and shrinks it
 * to fit the thumb size. It then takes the layer's size and ratio from the result.
 */
#include "watermark/image_layer.h"

#include "base/rounding.h"
#include "base/utility.h"
#include "imaging/registry.h"

#include <QFileInfo>

#include <algorithm>

namespace lumora {

void TKtImageLayer::Init() {
  FBmp = QImage();
}

bool TKtImageLayer::UpdateSrcFile(const QString& FileName) {
  // A path that is not a regular file keeps the old source and picture.
  if (QFileInfo(FileName).isFile()) {
    FSrcFile = FileName;
    LoadImage();
  }
  return !FBmp.isNull();
}

void TKtImageLayer::LoadImage() {
  if (!QFileInfo(FSrcFile).isFile()) return;
  auto Read = imaging::readImage(FSrcFile);
  // A failed read clears the picture, so UpdateSrcFile returns false.
  if (!Read || Read->pixels.isNull()) {
    FBmp = QImage();
    return;
  }
  QImage Picture = std::move(Read->pixels);
  // Indexed and one-bit pictures cannot be painted into or scaled smoothly; ARGB holds them all.
  if (Picture.format() != QImage::Format_ARGB32 &&
      Picture.format() != QImage::Format_ARGB32_Premultiplied &&
      Picture.format() != QImage::Format_RGB32)
    Picture = Picture.convertToFormat(
        Picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  // Pictures smaller than the thumb size in both sides keep their size; scaling is also skipped
  // when the fitted size equals the current one.
  if (Picture.width() >= FThumbWidth || Picture.height() >= FThumbHeight) {
    int W = Picture.width(), H = Picture.height();
    ScaleToFit(Picture.width(), Picture.height(), FThumbWidth, FThumbHeight, W, H);
    if (W != Picture.width() || H != Picture.height())
      Picture = Picture.scaled(W, H, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  FBmp = std::move(Picture);
  FWidth = float(FBmp.width());
  FHeight = float(FBmp.height());
  SetRatio(float(FBmp.width()) / float(FBmp.height()));
}

}  // namespace lumora
