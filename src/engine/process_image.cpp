/*
 * Runs the steps chosen in the Steps bits on the caller's image, in a fixed order. A blank
 * fraction is carried from resampling, border and rotation to the watermark. The other functions
 * act around that pipeline: they check whether an output would be too large, choose how small a
 * JPEG may be decoded, and centre a GIF frame on the shared canvas.
 */
#include "engine/process_image.h"

#include "engine/correction.h"
#include "engine/save_params.h"
#include "geometry/border_manager.h"
#include "geometry/crop.h"
#include "geometry/rotate_step.h"
#include "imaging/ops/geometry_ops.h"

namespace lumora {
namespace {

// The working view's background: uncovered corners and new canvas areas.
constexpr QRgb kViewBackground = qRgb(255, 255, 255);
constexpr int kLargestOutputSide = 9999;

}  // namespace

TProcessResult ProcessImage(QImage& Image, QSize Stored, std::uint8_t Steps, int Index,
                            const TConvertInfo& Job, TWatermarkStamp* Watermarks) {
  TProcessResult Result;
  TBlankScale& Blank = Result.Blank;
  const TResizeInfo* Resize = Job.PSizeInfo.get();
  const TBorderInfo* Border = Job.PBorder.get();
  // Resampling resets Blank, then compares the rule's target size, computed from Stored rather
  // than the decoded size, with the image's actual size.
  if (Steps & psResample) {
    Blank = {};
    TKtResizeManager::ResampleImage(Resize, Image, kViewBackground, Stored);
    int W = Stored.width(), H = Stored.height();
    TKtResizeManager::GetResizeSize(Stored.width(), Stored.height(), Resize, W, H);
    Blank = BlankFraction(QSize(W, H), Image.size());
  }
  if (Steps & psCorrect) ProcCorrection(Job.PCorrect.get(), &Image);
  // The border step's fraction replaces the resample's.
  if (Steps & psBorder) Blank = ApplyBorderStep(Resize, Border, Stored, Image);
  if (Steps & psCanvas) TKtResizeManager::ResizeImage(Resize, Border, Image, Stored);
  if (Steps & psRotate) {
    // An index outside the source list passes an empty source path to the rotation.
    const QString Source =
        Index >= 0 && Index < Job.SrcFiles.size() ? Job.SrcFiles[Index] : QString();
    ApplyRotateStep(Job.PRotate.get(), Source, Image, Blank, kViewBackground);
  }
  // Stamping after rotation lets the watermark clip to the final Blank; without a stamp the step
  // is skipped.
  if ((Steps & psWatermark) && Watermarks) Watermarks->Stamp(Image, Index, Blank);
  if (Steps & psCrop) CropImage(Job.PCrop.get(), Image);
  if (Steps & psSaveParams) ApplySaveParams(Job, Image, Result.Params);
  return Result;
}

bool OutputTooLarge(const TConvertInfo& Job, QSize Loaded) {
  if (!Job.PSizeInfo) return false;
  imaging::ReaderParams Params;
  Params.width = Loaded.width();
  Params.height = Loaded.height();
  int W = 0, H = 0;
  TKtResizeManager::GetTargertSize(Job.PSizeInfo.get(), Job.PBorder.get(), Params, W, H);
  // An output of exactly 9999 pixels on a side still passes.
  return W > kLargestOutputSide || H > kLargestOutputSide;
}

QSize ReducedDecodeSize(const TConvertInfo& Job, const imaging::ReaderParams& Source,
                        std::uint8_t Steps) {
  // Only a resampling job with a JPEG source is a candidate; anything else decodes in full.
  if (!(Steps & psResample) || Source.format != imaging::FileFormat::Jpeg) return {};
  const TResizeInfo* Resize = Job.PSizeInfo.get();
  if (!Resize || !Resize->PInfo) return {};
  const TResizeBySizeInfo* S = Resize->ResizeType == rtBySize ? Resize->bySize() : nullptr;
  const TResizeByPercentInfo* P = Resize->ResizeType == rtByPercent ? Resize->byPercent() : nullptr;
  if (!S && !P) return {};
  const imaging::ResampleFilter Filter = ResampleFilterOf(S ? S->Filter : P->Filter);
  if (Filter == imaging::ResampleFilter::Nearest) return {};
  int W = Source.width, H = Source.height;
  TKtResizeManager::GetResampleSize(Source.width, Source.height, Resize, W, H);
  // Each side must shrink to half or less. Example: 4000x3000 resampled to 1000x750 decodes at
  // 2000x1500 with bicubic and at 1000x750 with bilinear.
  if (W < 1 || H < 1 || 2 * W > Source.width || 2 * H > Source.height) return {};
  // The decoder's own reduction is a coarse filter. Bilinear loses nothing by resampling from
  // it; bicubic keeps its sharper response only when at least a halving is left to it.
  const int Margin = Filter == imaging::ResampleFilter::Bicubic ? 2 : 1;
  // The margin never asks for more than the source's own size.
  return QSize(std::min(Margin * W, Source.width), std::min(Margin * H, Source.height));
}

void FitGifCanvas(const TConvertInfo& Job, QImage& Image) {
  const TResizeInfo* Resize = Job.PSizeInfo.get();
  // A job without a canvas size, or an empty frame, leaves the image as it is.
  if (!Resize || Resize->Width == 0 || Resize->Height == 0 || Image.isNull()) return;
  const QSize Canvas(Resize->Width, Resize->Height);
  QImage Fitted = imaging::resizeCanvas(Image, Canvas, imaging::centredOffset(Image.size(), Canvas),
                                        kViewBackground);
  // A failed canvas resize keeps the frame unchanged.
  if (!Fitted.isNull()) Image = std::move(Fitted);
}

}  // namespace lumora
