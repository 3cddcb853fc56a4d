// Colour correction: the correction record built from the page's sliders, its two summaries, and
// ProcCorrection, which applies a record to the working picture of a run or to the preview.
//
// Everything here except ProcCorrection is pure and touches no widgets, so the panel, mini mode,
// the CLI and the tests share it. ProcCorrection is called from worker threads, one image each;
// it keeps no state.
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>

#include "base/records.h"

namespace lumora {

// The page's controls as numbers: the three colour sliders (-100..100), the sharpen/blur slider
// (-100..100, negative sharpens), and the effect list ("Grayscale" chosen).
struct TCorrectionSliders {
  std::int32_t Brightness = 0;
  std::int32_t Contrast = 0;
  std::int32_t Saturation = 0;
  std::int32_t BlurSharpen = 0;
  bool Grayscale = false;
};

// Brightness and saturation as the record holds them from the page: b x 5.12 rounded (halves to
// even) when b > 0, b itself otherwise.
std::int32_t ScaleCorrectionSlider(std::int32_t Slider);

// The record of a job or a preview (BuildCorrectionInfo without the widgets): Blur = v / 10
// rounded (halves to even) for v >= 0, Sharpen = -v for v < 0.
TCorrectionInfo BuildCorrectionInfo(const TCorrectionSliders& Sliders, bool IsPre);

// Mini mode's job record from a stored profile record (which holds unscaled slider values):
// brightness and saturation x 5.12 rounded, negative values included; IsPre false.
TCorrectionInfo ScaleProfileCorrection(const TCorrectionInfo& Stored);

// The record for the preview: IsPre set and Sharpen divided by the preview's scale
// (BoxWidth / PreviewWidth) and rounded; Blur unchanged. A width below 1 keeps Sharpen.
TCorrectionInfo PreviewCorrectionInfo(const TCorrectionInfo& Info, std::int32_t BoxWidth,
                                      std::int32_t PreviewWidth);

// The module list's hint: one line per setting in use, CR-separated; "None" when none is.
QString GetCorrectionSummary(const TCorrectionSliders& Sliders);

// The module list's caption: at most two lines; "......" as second line when more is set.
QString GetCorrectionShortSummary(const TCorrectionSliders& Sliders);

// The width a conversion's blur works at, so that its strength does not depend on output size.
inline constexpr int kCorrectionBlurWidth = 600;

// Applies the record to `View` in the documented order: grey, then brightness/contrast/saturation
// in one pass, then blur (a conversion blurs at kCorrectionBlurWidth and resamples back without a
// filter; the preview blurs at its own size), then sharpen (4-neighbourhood). Does nothing when
// either pointer or the picture is null, or when no step applies (the picture keeps its format).
void ProcCorrection(const TCorrectionInfo* Correct, QImage* View);

}  // namespace lumora
