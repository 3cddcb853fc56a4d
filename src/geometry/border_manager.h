// The border: its widths in pixels, the border step of a conversion with its blank fraction, the
// preview's border, and the pure parts of the border panel (unit conversions, preview widths).
//
// Shared rules: widths are whole pixels; per-cent widths are taken of the width (left, right) or
// the height (top, bottom) and rounded to the nearest integer with halves to even. The new area
// is filled with the border colour at full opacity; the picture keeps its own pixels and alpha.
// A null TBorderInfo, or one with ApplyBorder false, means no border. Nothing throws or needs a
// window.
#pragma once

#include "base/records.h"
#include "geometry/resize_manager.h"

#include <QImage>
#include <QMargins>
#include <QSize>

namespace lumora {

// BorderMethod codes.
inline constexpr int kBorderByPixel = 0;
inline constexpr int kBorderByPercent = 1;
// The largest width the panel accepts in each unit.
inline constexpr int kBorderMaxPixels = 2000;
inline constexpr int kBorderMaxPercent = 50;

class TKtBorderManager {
 public:
  // The engine's border on the working image, per-cents taken of its current size.
  static void ApplyBorder(QImage& Image, const TBorderInfo* Info);
  // The preview's border: the four values are already pixels of the preview picture, and the
  // border is drawn whether or not ApplyBorder is set.
  static void PreviewBorder(QImage& Image, const TBorderInfo& Info);
};

// The four widths ApplyBorder adds to an image of that size.
QMargins GetBorderPixels(const TBorderInfo& Info, QSize Image);

// The engine's border step: ApplyBorder, then the blank fraction of the final canvas (the resize
// box of the stored size grown by the border just added). Non-zero only for the Center rule.
TBlankScale ApplyBorderStep(const TResizeInfo* Resize, const TBorderInfo* Border, QSize Stored,
                            QImage& Image);

// One width converted between units against a reference length (the resized width for left and
// right, the height for top and bottom). A reference of 0 leaves the value as it is.
int BorderPercentToPixels(int Value, int Reference);
int BorderPixelsToPercent(int Value, int Reference);

// The panel's four advanced values converted to ToMethod against the reference size; a 0
// reference width leaves all four untouched, a 0 height the top and bottom.
void ConvertBorderValues(TBorderInfo& Values, int ToMethod, QSize Reference);

// The four widths in pixels of the preview picture: per-cents taken of the resampled size, then
// scaled by preview / resampled size.
QMargins GetPreviewBorderWidths(const TBorderInfo& Info, QSize Resampled, QSize PreviewPicture);

}  // namespace lumora
