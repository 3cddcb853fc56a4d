// Crop arithmetic: the oriented ratio, the crop rectangle, the crop step of a conversion, the
// size a crop leaves, and the pure parts of the crop panel (edit coupling, frame clamping).
//
// Shared rules: rectangles are in pixels of the image they are applied to; automatic crops fit
// the ratio with ScaleToFit (sides truncated, at least 1) and centre it with truncated offsets;
// manual crops take per-cents of the image rounded to the nearest integer with halves to even.
// A null TCropInfo means no crop. Nothing throws or needs a window.
#pragma once

#include "base/records.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <iterator>

namespace lumora {

// The ratio list of the crop panel; the index is TCropAutoInfo::RatioIdx. "Custom" takes its
// ratio from the two edits, so its terms here are 0.
struct TCropRatio {
  const char* Text;
  int ScaleWidth;
  int ScaleHeight;
};
inline constexpr TCropRatio kCropRatios[] = {
    {"Custom", 0, 0}, {"Square", 1, 1},  {"2 x 3", 2, 3},
    {"3 x 5", 3, 5},  {"4 x 3", 4, 3},   {"4 x 5", 4, 5},
    {"5 x 7", 5, 7},  {"8 x 10", 8, 10}, {"Wide Screen(16 x 9)", 16, 9},
};
inline constexpr int kCropRatioCount = static_cast<int>(std::size(kCropRatios));

// Turns the ratio W : H to follow an image of ImageW x ImageH (coFit; a square image keeps it),
// to lie (coHorizontal) or to stand (coVertical).
void OrientCropRatio(TCropOrientation Orientation, int ImageW, int ImageH, int& W, int& H);

// The largest rectangle of the oriented ratio inside Image (automatic crop size). A ratio with a
// 0 term gives the whole image.
QSize GetCropAutoSize(const TCropAutoInfo& Auto, QSize Image);

// The region the crop step cuts from an image of that size. Automatic: centred, offsets
// truncated. Manual: per-cents of the size, rounded. May reach beyond the image or be empty when
// the record is outside the panel's ranges; CropImage clips it.
QRect GetCropRect(const TCropInfo& Crop, QSize Image);

// The crop step: cuts the working image to GetCropRect. A region that misses the image entirely
// leaves the image as it was.
void CropImage(const TCropInfo* Crop, QImage& Image);

// The size the crop leaves of a W x H image (unchanged without a crop). The manual overload
// takes the panel's per-cents, which may have decimals.
void ApplyCropToSize(const TCropInfo* Crop, int& W, int& H);
void ApplyManualCropToSize(double WidthPercent, double HeightPercent, int& W, int& H);

// Manual edits of the panel: width and height are cut back so that the region ends inside the
// picture (left + width and top + height at most 100).
void CoupleCropManual(double Left, double Top, double& Width, double& Height);

// A dragged frame's position in per-cents: negative values become 0 and a frame reaching past
// the picture is moved back to end at its edge. True when anything was clamped.
bool ClampCropFramePosition(double& Left, double& Top, double Width, double Height);

// A frame resized by a handle, in rounded per-cents: an overhang on the left or top shrinks the
// frame and moves it to 0, a start past 100 is set to 100 and the frame shrinks by the excess,
// otherwise a frame ending past 100 shrinks to end there. True when anything was clamped.
bool ClampCropFrameRect(int& Left, int& Top, int& Width, int& Height);

}  // namespace lumora
