/*
 * Builds the preview of one list entry in the shape the conversion job would give it. PlanPreview
 * works from sizes alone: the cached picture's size, the resample size, the box made by the Crop
 * or Center rule, border widths, correction, the turned size and the zoom the view shows it at.
 * RenderPreview applies that plan to a picture in a fixed order: scale to the cache size,
 * resample, cut, correct, add the border, centre on the canvas, turn. TPreviewRenderer runs
 * RenderPreview on one background thread, keeps only the latest waiting request and drops results
 * of renders started before a Cancel.
 */
#include "imagelist/preview_render.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>

#include "base/color.h"
#include "base/rounding.h"
#include "base/utility.h"
#include "engine/correction.h"
#include "geometry/border_manager.h"
#include "imaging/ops/geometry_ops.h"

namespace lumora {

namespace {

// The preview's own background: where the Crop rule's cut or a turn leaves no picture.
constexpr QRgb kViewBackground = qRgb(255, 255, 255);
// Rule codes of TResizeBySizeInfo.
constexpr int kRuleCenter = 2;
constexpr int kRuleCrop = 3;

// Any rounded angle that is not a multiple of 180 counts, so 90, -90 and 45 swap width and height,
// while 179.6 rounds to 180 and does not.
bool IsQuarterTurn(float Angle) {
  return RoundHalfEven(Angle) % 180 != 0;
}

QSize FitInto(QSize Size, QSize Box) {
  int W = Size.width(), H = Size.height();
  ScaleToFit(Size.width(), Size.height(), Box.width(), Box.height(), W, H);
  return QSize(W, H);
}

bool SameCorrection(const std::optional<TCorrectionInfo>& A,
                    const std::optional<TCorrectionInfo>& B) {
  // Two empty corrections are equal; an empty one and a set one are not.
  if (!A || !B) return A.has_value() == B.has_value();
  return A->Brightness == B->Brightness && A->Contrast == B->Contrast &&
         A->Saturation == B->Saturation && A->Blur == B->Blur && A->Sharpen == B->Sharpen &&
         A->Grayscale == B->Grayscale && A->IsPre == B->IsPre;
}

}  // namespace

bool TPreviewPlan::operator==(const TPreviewPlan& O) const {
  return Stored == O.Stored && Angle == O.Angle && Output == O.Output && Source == O.Source &&
         Box == O.Box && Resample == O.Resample && CutToBox == O.CutToBox &&
         SameCorrection(Correction, O.Correction) && Border == O.Border &&
         BorderColor == O.BorderColor && CenterCanvas == O.CenterCanvas &&
         Background == O.Background && Picture == O.Picture && Fited == O.Fited && Zoom == O.Zoom &&
         Blank.X == O.Blank.X && Blank.Y == O.Blank.Y;
}

TPreviewPlan PlanPreview(QSize Stored, float Angle, const TConvertInfo& Job, QSize ViewSize,
                         QSize CacheBox, QSize PreviewBox) {
  TPreviewPlan P;
  P.Stored = Stored;
  P.Angle = Angle;
  if (Stored.isEmpty()) return P;
  const int Ow = Stored.width(), Oh = Stored.height();
  const TResizeInfo* Resize = Job.PSizeInfo.get();
  const TBorderInfo* Border = Job.PBorder.get();
  const bool Quarter = IsQuarterTurn(Angle);

  // This is the fit LoadPreviewPicture applies, so with the same box Source is the size of the
  // cached picture that RenderPreview receives.
  P.Source = Ow > CacheBox.width() || Oh > CacheBox.height() ? FitInto(Stored, CacheBox) : Stored;
  int OW = 0, OH = 0;
  GetOutputSize(Resize, Border, Ow, Oh, OW, OH);
  P.Output = QSize(OW, OH);
  // For a turn that swaps the sides, the unturned output is compared with the view turned the same
  // way.
  const QSize View = Quarter ? ViewSize.transposed() : ViewSize;
  P.Fited = OW > View.width() || OH > View.height();

  // The box and the resampled size at output scale, then the box brought into the preview box.
  int W = Ow, H = Oh, W2 = Ow, H2 = Oh;
  TKtResizeManager::GetResizeSize(Ow, Oh, Resize, W, H);
  TKtResizeManager::GetResampleSize(Ow, Oh, Resize, W2, H2);
  // BoxWidth and Resampled keep the sizes at output scale, before the fit into PreviewBox, for
  // scaling the correction and border below.
  const int BoxWidth = W;
  const QSize Resampled(W2, H2);
  if (W > PreviewBox.width() || H > PreviewBox.height())
    ScaleToFit(W, H, PreviewBox.width(), PreviewBox.height(), W, H);
  P.Box = QSize(W, H);

  const TResizeBySizeInfo* BySize =
      Resize && Resize->ResizeType == rtBySize ? Resize->bySize() : nullptr;
  const TResizeByPercentInfo* ByPercent =
      Resize && Resize->ResizeType == rtByPercent ? Resize->byPercent() : nullptr;
  QSize Picture = P.Source;
  P.Resample = P.Source;
  if (ByPercent) {
    // An output that needs fitting is not resampled at all: the view's fit does the scaling.
    ScaleToFit(W2, H2, W, H, W2, H2);
    // When Fited is set, Resample stays at Source, so RenderPreview skips resampling and Picture
    // keeps the cache size.
    if (!P.Fited) Picture = P.Resample = QSize(W2, H2);
  } else if (BySize && BySize->Rule == kRuleCrop) {
    TKtResizeManager::FitCrop(W2, H2, W, H, W2, H2);
    P.Resample = QSize(W2, H2);
    P.CutToBox = true;
    // The render resamples to FitCrop's size and then cuts the result to the box, so the picture
    // ends at the box size.
    Picture = P.Box;
    W2 = W;
    H2 = H;
  } else if (BySize) {
    ScaleToFit(W2, H2, W, H, W2, H2);
    Picture = P.Resample = QSize(W2, H2);
  }

  // The correction is scaled from the box width at output scale to the preview picture's width.
  if (Job.PCorrect && !Picture.isEmpty())
    P.Correction = PreviewCorrectionInfo(*Job.PCorrect, BoxWidth, Picture.width());

  if (Border && Border->ApplyBorder) {
    P.Border = GetPreviewBorderWidths(*Border, Resampled, Picture);
    P.BorderColor = Border->Color;
  }
  QSize Canvas = Picture.grownBy(P.Border);
  if (BySize && BySize->Rule == kRuleCenter) {
    P.CenterCanvas = true;
    P.Background = BySize->Background;
    Canvas = P.Box.grownBy(P.Border);
    const double Wt = Canvas.width(), Ht = Canvas.height();
    if (W2 < W && Wt > 0) P.Blank.X = static_cast<float>((W - W2) / Wt);
    // Blank is the share of the canvas left empty. With a box 600 wide, a picture 450 wide and no
    // border, Blank.X is 150 / 600 = 0.25.
    if (H2 < H && Ht > 0) P.Blank.Y = static_cast<float>((H - H2) / Ht);
  }
  // After a quarter turn, a horizontal gap shows vertically.
  if (Quarter) std::swap(P.Blank.X, P.Blank.Y);
  P.Picture = Angle == 0 ? Canvas : imaging::rotatedSize(Canvas, Angle);

  if (P.Picture.isEmpty()) return P;
  if (P.Fited) {
    // The zoom that shows the whole turned picture in the view. A view of 800 x 600 and a picture
    // of 1600 x 900 give min(50, 66.7) = 50.
    const double Zx = 100.0 * ViewSize.width() / P.Picture.width();
    const double Zy = 100.0 * ViewSize.height() / P.Picture.height();
    P.Zoom = std::max(std::min(Zx, Zy), 0.0);
  } else {
    // At the output's own size: its width as the turned picture shows it.
    P.Zoom = 100.0 * (Quarter ? OH : OW) / P.Picture.width();
  }
  return P;
}

QImage RenderPreview(const QImage& Source, const TPreviewPlan& P) {
  using namespace imaging;
  // Without a source or a planned size there is nothing to draw, and a null image is returned.
  if (Source.isNull() || P.Source.isEmpty()) return {};
  QImage Image = Source;
  // A stand-in (the list's thumbnail while the cached picture is read) takes the cached
  // picture's size first, so that every size of the plan holds for it.
  if (Image.size() != P.Source) Image = resample(Image, P.Source, ResampleFilter::Bilinear);

  // Resample; the Crop rule cuts the picture to the box around its centre.
  if (!Image.isNull() && Image.size() != P.Resample)
    Image = resample(Image, P.Resample, ResampleFilter::Bilinear);
  // The cut is made around the centre; kViewBackground fills only where the resampled picture is
  // smaller than the box.
  if (P.CutToBox && !Image.isNull() && Image.size() != P.Box)
    Image = resizeCanvas(Image, P.Box, centredOffset(Image.size(), P.Box), kViewBackground);
  // Colour correction.
  if (P.Correction) ProcCorrection(&*P.Correction, &Image);
  // Border.
  if (!P.Border.isNull()) {
    // Only the plan's widths and colour are passed; the other fields of Widths keep their
    // defaults.
    TBorderInfo Widths;
    Widths.Left = P.Border.left();
    Widths.Top = P.Border.top();
    Widths.Right = P.Border.right();
    Widths.Bottom = P.Border.bottom();
    Widths.Color = P.BorderColor;
    TKtBorderManager::PreviewBorder(Image, Widths);
  }
  // The Center rule's canvas: the box plus the border.
  if (P.CenterCanvas && !Image.isNull()) {
    const QSize Canvas = P.Box.grownBy(P.Border);
    if (Image.size() != Canvas)
      Image = resizeCanvas(Image, Canvas, centredOffset(Image.size(), Canvas),
                           ColorToRgb(P.Background));
  }
  // Rotation by the list's angle.
  if (P.Angle != 0 && !Image.isNull()) Image = rotate(Image, P.Angle, kViewBackground);
  return Image;
}

// ---- TPreviewRenderer ----

TPreviewRenderer::TPreviewRenderer(QObject* Parent) : QObject(Parent) {
  FPool.setMaxThreadCount(1);
}

TPreviewRenderer::~TPreviewRenderer() {
  Cancel();
  FPool.waitForDone();
}

void TPreviewRenderer::Request(quint64 Serial, const QImage& Source, const TPreviewPlan& Plan) {
  TRequest Next{Serial, Source, Plan};
  // While a render runs, a new request replaces the waiting one, which is then never rendered.
  if (FRunning) {
    FWaiting = std::move(Next);
    return;
  }
  Start(std::move(Next));
}

void TPreviewRenderer::Start(TRequest Request) {
  FRunning = true;
  // The generation at start tells Finished whether a Cancel came in between.
  const quint64 Generation = FGeneration;
  FPool.start([this, Generation, Request = std::move(Request)] {
    const QImage Picture = RenderPreview(Request.Source, Request.Plan);
    QMetaObject::invokeMethod(
        this,
        [this, Generation, Serial = Request.Serial, Picture] {
          Finished(Generation, Serial, Picture);
        },
        Qt::QueuedConnection);
  });
}

void TPreviewRenderer::Finished(quint64 Generation, quint64 Serial, const QImage& Picture) {
  FRunning = false;
  if (Generation == FGeneration) emit Rendered(Serial, Picture);
  // A slot of Rendered may have called Request, which starts at once and sets FRunning. The
  // waiting request then waits for that task's Finished, so only one task runs at a time.
  if (FWaiting && !FRunning) {
    TRequest Next = std::move(*FWaiting);
    FWaiting.reset();
    Start(std::move(Next));
  }
}

// A running task is not stopped. Its result arrives but is not emitted, and FRunning stays set
// until it arrives.
void TPreviewRenderer::Cancel() {
  FWaiting.reset();
  ++FGeneration;
}

void TPreviewRenderer::Flush() {
  // Each delivered result may start the waiting request, so waiting and delivering repeat until
  // Busy returns false.
  while (Busy()) {
    FPool.waitForDone();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
  }
}

}  // namespace lumora
