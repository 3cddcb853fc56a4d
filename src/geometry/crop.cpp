/*
 * Computes crop regions and the sizes they leave, and clamps the crop panel's per-cent edits.
 * Automatic crops orient the ratio to the image, fit it with ScaleToFit and centre it. Manual
 * crops take per-cents of the image. CropImage clips the region to the image before cutting, and
 * ApplyCropToSize repeats the size arithmetic without touching pixels.
 */
#include "geometry/crop.h"

#include "base/rounding.h"
#include "base/utility.h"
#include "imaging/ops/geometry_ops.h"

#include <utility>

namespace lumora {

namespace {

int PercentOf(double Size, double Percent) {
  return RoundHalfEven(Size * Percent / 100.0);
}

}  // namespace

void OrientCropRatio(TCropOrientation Orientation, int ImageW, int ImageH, int& W, int& H) {
  bool Exchange = false;
  switch (Orientation) {
    case coFit:
      // coFit swaps only when the ratio's orientation disagrees with the image's, so a square
      // image or a square ratio never swaps. Example: 4:3 on a 600 x 800 image becomes 3:4.
      Exchange = (ImageH < ImageW && W < H) || (ImageW < ImageH && H < W);
      break;
    case coHorizontal:
      Exchange = W < H;
      break;
    case coVertical:
      Exchange = H < W;
      break;
  }
  if (Exchange) std::swap(W, H);
}

QSize GetCropAutoSize(const TCropAutoInfo& Auto, QSize Image) {
  int W = Auto.ScaleWidth, H = Auto.ScaleHeight;
  OrientCropRatio(Auto.Orientation, Image.width(), Image.height(), W, H);
  // ScaleToFit writes nothing for a 0 term; the whole image is the sensible region then.
  int Cw = Image.width(), Ch = Image.height();
  ScaleToFit(W, H, Image.width(), Image.height(), Cw, Ch);
  return QSize(Cw, Ch);
}

QRect GetCropRect(const TCropInfo& Crop, QSize Image) {
  const int W = Image.width(), H = Image.height();
  if (Crop.PCropAuto) {
    const QSize Size = GetCropAutoSize(*Crop.PCropAuto, Image);
    // Example: a 600 x 800 region in a 1000 x 800 image sits at (200, 0). Offsets truncate, so an
    // odd leftover pixel ends up on the right or bottom.
    return QRect(Trunc((W - Size.width()) / 2.0), Trunc((H - Size.height()) / 2.0), Size.width(),
                 Size.height());
  }
  if (Crop.PCropManual) {
    const TCropManualInfo& M = *Crop.PCropManual;
    return QRect(PercentOf(W, M.Left), PercentOf(H, M.Top), PercentOf(W, M.Width),
                 PercentOf(H, M.Height));
  }
  return QRect(QPoint(0, 0), Image);
}

void CropImage(const TCropInfo* Crop, QImage& Image) {
  if (!Crop || Image.isNull()) return;
  // The region is intersected first, so a manual record outside the panel's ranges cannot reach
  // outside the image.
  const QRect Region = GetCropRect(*Crop, Image.size()) & Image.rect();
  // Nothing is cut when the intersection is empty or when it covers the whole image.
  if (Region.isEmpty() || Region == Image.rect()) return;
  QImage Result = imaging::cropTo(Image, Region);
  if (!Result.isNull()) Image = std::move(Result);
}

void ApplyCropToSize(const TCropInfo* Crop, int& W, int& H) {
  if (!Crop) return;
  if (Crop->PCropAuto) {
    const QSize Size = GetCropAutoSize(*Crop->PCropAuto, QSize(W, H));
    W = Size.width();
    H = Size.height();
  } else if (Crop->PCropManual) {
    ApplyManualCropToSize(Crop->PCropManual->Width, Crop->PCropManual->Height, W, H);
  }
}

void ApplyManualCropToSize(double WidthPercent, double HeightPercent, int& W, int& H) {
  // Example: 1000 x 750 at 33.3 x 50 per cent gives 333 x 375.
  W = PercentOf(W, WidthPercent);
  H = PercentOf(H, HeightPercent);
}

void CoupleCropManual(double Left, double Top, double& Width, double& Height) {
  // Only the extents change; Left and Top are taken as they are.
  if (Left + Width > 100) Width = 100 - Left;
  if (Top + Height > 100) Height = 100 - Top;
}

bool ClampCropFramePosition(double& Left, double& Top, double Width, double Height) {
  bool Clamped = false;
  const auto Clamp = [&Clamped](double& Start, double Extent) {
    if (Start < 0) {
      Start = 0;
      Clamped = true;
    } else if (Start + Extent > 100) {
      // Example: Left 85 with Width 30 moves back to 70.
      Start = 100 - Extent;
      Clamped = true;
    }
  };
  Clamp(Left, Width);
  Clamp(Top, Height);
  return Clamped;
}

bool ClampCropFrameRect(int& Left, int& Top, int& Width, int& Height) {
  bool Clamped = false;
  const auto Clamp = [&Clamped](int& Start, int& Extent) {
    if (Start < 0) {
      // Example: Left -10 with Width 40 becomes Left 0 with Width 30, so the right edge stays at
      // 30.
      Extent += Start;
      Start = 0;
      Clamped = true;
    } else if (Start > 100) {
      // Example: Left 110 with Width 20 becomes Left 100 with Width 10.
      Extent -= Start - 100;
      Start = 100;
      Clamped = true;
    } else if (Start + Extent > 100) {
      Extent = 100 - Start;
      Clamped = true;
    }
  };
  Clamp(Left, Width);
  Clamp(Top, Height);
  return Clamped;
}

}  // namespace lumora
