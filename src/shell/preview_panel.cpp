/*
 * Shows the selected image's output preview, with zoom buttons, an output info bar and the crop
 * frame on top. PreviewChange reads the subject and the job through the FSubject and FJob
 * callbacks, then takes the cached decode, or the list's thumbnail until the decode arrives. It
 * plans the output with PlanPreview and sends a numbered request to the renderer. Rendered shows
 * the result and counts it as final only when it answers the latest request made from a full
 * decode. PreviewLoaded and PreviewFailed feed the cache's answers back into PreviewChange. The
 * crop layer is placed in view coordinates after every zoom, scroll or setting change, and the
 * mouse handlers move or resize it in manual crop mode.
 */
#include "shell/preview_panel.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

#include "base/rounding.h"
#include "base/utility.h"
#include "geometry/crop.h"
#include "imagelist/preview_manager.h"
#include "shell/panels/crop_panel.h"
#include "shell/preview_view.h"
#include "shell/shell_resources.h"
#include "watermark/crop_layer.h"

namespace lumora {

namespace {

// The zoom buttons' steps, in percent of the output's own size.
constexpr std::array<double, 15> kZoomSteps = {5,   10,  15,  20,  25,  100.0 / 3, 50, 200.0 / 3,
                                               100, 150, 200, 300, 400, 600,       800};
// The displayed picture never grows beyond this many pixels a side.
constexpr double kLargestShown = 16000;
constexpr int kZoomIconSize = 18;

// Example: a rounded angle of 90 or -90 is not a multiple of 180, so the output's height lies
// along the displayed width.
bool IsQuarterTurn(float Angle) {
  return RoundHalfEven(Angle) % 180 != 0;
}

// Everything of a plan that the pixels depend on: a view of another size needs no new picture.
bool SamePixels(TPreviewPlan A, TPreviewPlan B) {
  // Zoom and Fited only decide how the picture is scaled in the view; clearing them on the
  // by-value copies compares everything else.
  A.Zoom = B.Zoom = 0;
  A.Fited = B.Fited = false;
  return A == B;
}

}  // namespace

TPreviewPanel::TPreviewPanel(QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("pl_preview"));
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  FView = new TPreviewView(this);
  Layout->addWidget(FView, 1);
  FCache = new TKtPreviewmanager(this);
  FRenderer = new TPreviewRenderer(this);

  act_zoomIn = new QAction(LumoraIcon(QStringLiteral("zoom-in")), tr("Zoom In"), this);
  act_zoomIn->setObjectName(QStringLiteral("act_zoomIn"));
  act_zoomOut = new QAction(LumoraIcon(QStringLiteral("zoom-out")), tr("Zoom Out"), this);
  act_zoomOut->setObjectName(QStringLiteral("act_zoomOut"));
  act_zoomFit = new QAction(LumoraIcon(QStringLiteral("zoom-fit")), tr("Fit"), this);
  act_zoomFit->setObjectName(QStringLiteral("act_zoomFit"));
  connect(act_zoomIn, &QAction::triggered, this, &TPreviewPanel::ZoomIn);
  connect(act_zoomOut, &QAction::triggered, this, &TPreviewPanel::ZoomOut);
  connect(act_zoomFit, &QAction::triggered, this, &TPreviewPanel::ZoomFit);
  // No plan has a picture yet, so the three zoom actions start disabled.
  UpdateZoomActions();

  // Under the view: the selected image's output name and size, and the zoom.
  auto* InfoBar = new QFrame(this);
  InfoBar->setObjectName(QStringLiteral("pl_OutputInfo"));
  auto* InfoLayout = new QHBoxLayout(InfoBar);
  InfoLayout->setContentsMargins(0, 0, 4, 0);
  InfoLayout->setSpacing(0);
  FOutputInfo = new QLabel(InfoBar);
  FOutputInfo->setObjectName(QStringLiteral("lbl_outputInfo"));
  // A narrow window breaks the line rather than hide the size.
  FOutputInfo->setWordWrap(true);
  InfoLayout->addWidget(FOutputInfo, 1);
  for (QAction* Zoom : {act_zoomOut, act_zoomFit, act_zoomIn}) {
    auto* Button = new QToolButton(InfoBar);
    // mid(4) drops the "act_" prefix, so act_zoomIn gets a button named btn_zoomIn.
    Button->setObjectName(QStringLiteral("btn_") + Zoom->objectName().mid(4));
    Button->setDefaultAction(Zoom);
    Button->setAutoRaise(true);
    Button->setIconSize(QSize(kZoomIconSize, kZoomIconSize));
    InfoLayout->addWidget(Button, 0, Qt::AlignVCenter);
  }
  Layout->addWidget(InfoBar);

  connect(FRenderer, &TPreviewRenderer::Rendered, this, &TPreviewPanel::Rendered);
  connect(FCache, &TKtPreviewmanager::PreviewLoaded, this, &TPreviewPanel::PreviewLoaded);
  connect(FCache, &TKtPreviewmanager::PreviewFailed, this, &TPreviewPanel::PreviewFailed);
  connect(FView, &TPreviewView::MouseDown, this, &TPreviewPanel::ievtMouseDown);
  connect(FView, &TPreviewView::MouseMove, this, &TPreviewPanel::ievtMouseMove);
  connect(FView, &TPreviewView::MouseUp, this, &TPreviewPanel::ievtMouseUp);
  // A view of another size may change the fit; a scrolled picture takes its frame along.
  connect(FView, &TPreviewView::ViewResized, this, [this] {
    // Replans only while a file is shown; an empty view has nothing to fit.
    if (!FShownFile.isEmpty()) PreviewChange();
  });
  connect(FView, &TPreviewView::PictureMoved, this, &TPreviewPanel::UpdateCropFrame);
  FView->AddLayer(TPreviewView::kCropLayer, [this](QPainter& Painter) { PaintCropFrame(Painter); });
}

TPreviewPanel::~TPreviewPanel() = default;

void TPreviewPanel::SetCropPage(TCropPanel* Page, TKtCropLayer* Layer) {
  FCropPage = Page;
  FCropLayer = Layer;
  UpdateCropFrame();
}

const QImage& TPreviewPanel::OriginBmp() const {
  return FView->Picture();
}

double TPreviewPanel::Zoom() const {
  return FView->Zoom();
}

void TPreviewPanel::SetOutputInfo(const QString& Text) {
  FOutputInfo->setText(Text);
  // repaint draws the label immediately instead of waiting for the next pass of the event loop.
  FOutputInfo->repaint();
}

QString TPreviewPanel::OutputInfo() const {
  return FOutputInfo->text();
}

bool TPreviewPanel::Rendering() const {
  // Counts as rendering while the renderer is busy, and also while the shown picture is not yet
  // the final one for the current file.
  return FRenderer->Busy() || (!FShownFile.isEmpty() && !FShowsFinal);
}

// ---- Rebuild ----

void TPreviewPanel::ClearPreview() {
  // Zeroing FRequestedSource and the requested plan makes the next PreviewChange request a render
  // even for the same pixels; FUserZoom 0 returns to the automatic zoom.
  FRenderer->Cancel();
  FShownFile.clear();
  FPlan = {};
  FRequestedPlan = {};
  FRequestedSource = 0;
  FShowsFinal = false;
  FUserZoom = 0;
  FView->SetEmptyText(QString());
  FView->SetPicture(QImage());
  UpdateZoomActions();
}

void TPreviewPanel::PreviewChange() {
  const TPreviewSubject Subject = FSubject ? FSubject() : TPreviewSubject();
  if (Subject.FileName.isEmpty()) {
    ClearPreview();
    return;
  }
  // Another picture: the view starts empty and at its automatic zoom.
  if (Subject.FileName != FShownFile) {
    ClearPreview();
    FShownFile = Subject.FileName;
  }
  const TPreviewPicture Cached = FCache->GetPreview(Subject.FileName);
  if (!Cached.Error.isEmpty()) {
    // A failed read shows the text instead of a picture; the empty plan disables the zoom buttons.
    FView->SetPicture(QImage());
    FView->SetEmptyText(tr("Cannot read"));
    FPlan = {};
    UpdateZoomActions();
    return;
  }
  // The cache knows the size the decoder met; the list may not have read the header yet.
  const QSize Stored = Cached.Stored.isEmpty() ? Subject.Stored : Cached.Stored;
  const QImage Source = Cached.Picture.isNull() ? Subject.Thumbnail : Cached.Picture;
  if (Stored.isEmpty() || Source.isNull()) return;  // PreviewLoaded comes back here

  // Without a job callback, the plan is made for a default TConvertInfo.
  FPlan = PlanPreview(Stored, Subject.Angle, FJob ? FJob() : TConvertInfo(), FView->ViewSize(),
                      FCache->ThumbSize(), kPreviewBox);
  // The old picture takes the new zoom at once, so the frame and buttons are right before the
  // render comes back.
  ApplyZoom();
  const bool Final = !Cached.Picture.isNull();
  // Skips the render when the same source image (compared by Qt cache key) would get the same
  // pixels, e.g. after a view resize that changes only the fit zoom.
  if (Source.cacheKey() == FRequestedSource && SamePixels(FPlan, FRequestedPlan)) return;
  FRequestedSource = Source.cacheKey();
  FRequestedPlan = FPlan;
  FRequestedFinal = Final;
  FShowsFinal = false;
  // Each request gets a new serial, so Rendered can tell the latest answer from stale ones.
  FRenderer->Request(++FSerial, Source, FPlan);
}

void TPreviewPanel::Rendered(quint64 Serial, const QImage& Picture) {
  // A picture of other settings with the same size still shows the change under way; one of
  // another size would not fit the frame placed for the current plan.
  if (Picture.isNull() || Picture.size() != FPlan.Picture) return;
  FView->SetEmptyText(QString());
  FView->SetPicture(Picture);
  // A picture from an older serial is shown but stays non-final, so Rendering keeps reporting
  // work.
  FShowsFinal = Serial == FSerial && FRequestedFinal;
  ApplyZoom();
  if (Serial == FSerial) emit PreviewShown();
}

void TPreviewPanel::PreviewLoaded(const QString& FileName) {
  if (FileName == FShownFile) PreviewChange();
}

void TPreviewPanel::PreviewFailed(const QString& FileName, const QString&) {
  if (FileName == FShownFile) PreviewChange();
}

void TPreviewPanel::WaitForPreview() {
  // A decode that finishes comes back through PreviewLoaded and may request a render, so the wait
  // repeats until the cache has nothing pending and the renderer is idle, at most 100 rounds.
  for (int Round = 0; Round < 100; ++Round) {
    FCache->WaitForDone();
    FRenderer->Flush();
    if (FCache->Pending() == 0 && !FRenderer->Busy()) break;
  }
}

// ---- Zoom ----

double TPreviewPanel::OutputPercent() const {
  const int Shown = IsQuarterTurn(FPlan.Angle) ? FPlan.Output.height() : FPlan.Output.width();
  // Without a planned picture, 100 stands in as the neutral percent.
  if (Shown <= 0 || FPlan.Picture.isEmpty()) return 100;
  // Example: a 400-pixel-wide picture of a 1600-pixel-wide output shown at zoom 50 reads as 50 *
  // 400 / 1600 = 12.5 percent of the output.
  return FView->Zoom() * FPlan.Picture.width() / Shown;
}

void TPreviewPanel::SetOutputPercent(double Percent) {
  FUserZoom = Percent;
  ApplyZoom();
}

void TPreviewPanel::ApplyZoom() {
  if (!FPlan.Picture.isEmpty()) {
    double Zoom = FPlan.Zoom;
    const int Shown = IsQuarterTurn(FPlan.Angle) ? FPlan.Output.height() : FPlan.Output.width();
    // The inverse of OutputPercent. Example: a user percent of 25 with a 1600-pixel output side
    // and a 400-pixel picture gives a view zoom of 25 * 1600 / 400 = 100.
    if (FUserZoom > 0 && Shown > 0) Zoom = FUserZoom * Shown / FPlan.Picture.width();
    FView->SetZoom(Zoom);
  }
  // The crop frame is placed in view pixels, so it follows every zoom change.
  UpdateCropFrame();
  UpdateZoomActions();
}

void TPreviewPanel::ZoomIn() {
  const double Current = OutputPercent();
  const int Longest = std::max(FPlan.Picture.width(), FPlan.Picture.height());
  for (double Step : kZoomSteps) {
    // The 1% tolerance keeps a step that merely rounds to the current percent, such as 100/3
    // against 33.33, from being taken as the next step.
    if (Step <= Current * 1.01) continue;
    // Stops rather than trying larger steps once the displayed longest side would pass
    // kLargestShown. Example: view zoom 100 at 12.5 percent, a step of 800 and a 2000-pixel side
    // give 100 * 800 / 12.5 * 2000 / 100 = 128000 pixels, so nothing happens.
    if (Longest > 0 && FView->Zoom() * Step / Current * Longest / 100 > kLargestShown) return;
    SetOutputPercent(Step);
    return;
  }
}

void TPreviewPanel::ZoomOut() {
  const double Current = OutputPercent();
  for (auto Step = kZoomSteps.rbegin(); Step != kZoomSteps.rend(); ++Step) {
    // Same tolerance mirrored: steps within 1% below the current percent are skipped.
    if (*Step >= Current * 0.99) continue;
    SetOutputPercent(*Step);
    return;
  }
}

void TPreviewPanel::ZoomFit() {
  FUserZoom = 0;
  ApplyZoom();
}

void TPreviewPanel::UpdateZoomActions() {
  const bool Shown = !FPlan.Picture.isEmpty();
  act_zoomIn->setEnabled(Shown);
  act_zoomOut->setEnabled(Shown);
  act_zoomFit->setEnabled(Shown);
}

// ---- Crop frame ----

void TPreviewPanel::SetEditModule(TEditModule Module) {
  FEditModule = Module;
  // Switching module drops any drag in progress and the cursor it set.
  FEditMode = emNone;
  FTrackerNode = tnNone;
  FView->SetViewCursor(Qt::ArrowCursor);
  UpdateCropFrame();
}

void TPreviewPanel::UpdateCropFrame() {
  if (!FCropLayer) return;
  const bool On = FCropPage && FCropPage->CropEnabled();
  // The handles show on the crop page only, and only in manual mode.
  FCropLayer->SetSelectable(On && FEditModule == edCrop);
  FCropLayer->SetSelected(On && FCropPage->CropFrameSelected());
  const QRectF Picture = FView->PictureRect();
  if (On && !Picture.isEmpty()) {
    const double BW = Picture.width(), BH = Picture.height();
    TAlignInfo Align;
    if (FCropPage->IsManualMode()) {
      const QRectF Percent = FCropPage->ManualCropPercent();
      // Manual frames are stored as percents of the picture, so the size scales with the displayed
      // picture; the left and top percents, rounded half to even, go to the top-left alignment as
      // its offsets.
      FCropLayer->SetWidth(float(BW * Percent.width() / 100));
      FCropLayer->SetHeight(float(BH * Percent.height() / 100));
      Align.ModeIdx = amTopLeft;
      Align.OffsetX = RoundHalfEven(Percent.left());
      Align.OffsetY = RoundHalfEven(Percent.top());
    } else {
      // The ratio follows the displayed picture's orientation.
      const TCropAutoInfo Auto = FCropPage->GetCropAutoInfo();
      const int RW = RoundHalfEven(BW), RH = RoundHalfEven(BH);
      int W = Auto.ScaleWidth, H = Auto.ScaleHeight, FW = RW, FH = RH;
      // Without a ratio (either side 0), the frame covers the whole displayed picture; otherwise
      // the oriented ratio is scaled against RW by RH into FW and FH, and the frame is centred.
      if (W > 0 && H > 0) {
        OrientCropRatio(Auto.Orientation, RW, RH, W, H);
        ScaleToFit(W, H, RW, RH, FW, FH);
      }
      FCropLayer->SetWidth(float(FW));
      FCropLayer->SetHeight(float(FH));
      Align.ModeIdx = amCenter;
    }
    // Picture.topLeft() makes the alignment relative to where the picture sits in the scrolled
    // view.
    FCropLayer->Align(float(BW), float(BH), Align, Picture.topLeft());
  }
  // The viewport is redrawn even when the crop is off, so a frame that was just switched off
  // disappears.
  FView->viewport()->update();
}

QRectF TPreviewPanel::CropFrame() const {
  if (!FCropLayer) return {};
  return QRectF(FCropLayer->X(), FCropLayer->Y(), FCropLayer->Width(), FCropLayer->Height());
}

void TPreviewPanel::PaintCropFrame(QPainter& Painter) {
  if (!FCropLayer || !FCropPage || !FCropPage->CropEnabled()) return;
  const QRectF Picture = FView->PictureRect();
  if (Picture.isEmpty()) return;
  // The clip keeps a frame that sticks out from drawing over the area around the picture.
  Painter.setClipRect(Picture);
  FCropLayer->Render(Picture.adjusted(-1, -1, 1, 1), Painter);
}

Qt::CursorShape TPreviewPanel::CropCursor(TTrackerNode Node, int X, int Y) const {
  switch (Node) {
    case tnNW:
    case tnSE:
      return Qt::SizeFDiagCursor;
    case tnNC:
    case tnSC:
      return Qt::SizeVerCursor;
    case tnNE:
    case tnSW:
      return Qt::SizeBDiagCursor;
    case tnCW:
    case tnCE:
      return Qt::SizeHorCursor;
    default:
      // Away from every handle: inside the frame offers moving, anywhere else the plain arrow.
      return FCropLayer->CursorInRect(X, Y) ? Qt::SizeAllCursor : Qt::ArrowCursor;
  }
}

void TPreviewPanel::CropMouseDown(int X, int Y) {
  // Dragging works only with the crop on and in manual mode; automatic frames follow the ratio.
  if (!FCropLayer || !FCropPage || !FCropPage->CropEnabled() || !FCropPage->IsManualMode()) return;
  FView->SetViewCursor(Qt::ArrowCursor);
  FTrackerNode = FCropLayer->CursorInTracker(X, Y);
  const Qt::CursorShape Cursor = CropCursor(FTrackerNode, X, Y);
  if (FTrackerNode != tnNone) {
    FEditMode = emResize;
  } else if (Cursor == Qt::SizeAllCursor) {
    FEditMode = emMove;
    // The press point is kept so Move can shift the frame by the distance dragged.
    FCropLayer->SetCursorOrigin(QPointF(X, Y));
  } else {
    FEditMode = emNone;
  }
  FView->SetViewCursor(Cursor);
}

void TPreviewPanel::CropMouseMove(int X, int Y) {
  if (!FCropLayer || !FCropPage || !FCropPage->CropEnabled() || !FCropPage->IsManualMode()) return;
  const QRectF Before = CropFrame();
  switch (FEditMode) {
    case emMove:
      FCropLayer->Move(X, Y);
      // A frame pushed past the picture is put back by the page (CropFrameChange).
      FCropPage->CropFrameMoved(CropFrame(), FView->PictureRect());
      break;
    case emResize:
      FCropLayer->Resize(FTrackerNode, X, Y);
      FCropPage->CropFrameResized(CropFrame(), FView->PictureRect());
      break;
    default:
      // Without a drag, only the hover cursor is updated, and no profile notice is sent.
      FView->SetViewCursor(CropCursor(FCropLayer->CursorInTracker(X, Y), X, Y));
      return;
  }
  const QRectF After = CropFrame();
  // Changes under one pixel in position or size do not count as a settings change.
  const auto Moved = [](double A, double B) { return std::abs(A - B) >= 1; };
  if (Moved(Before.x(), After.x()) || Moved(Before.y(), After.y()) ||
      Moved(Before.width(), After.width()) || Moved(Before.height(), After.height()))
    emit ProfileChange();
}

// ---- Mouse ----

void TPreviewPanel::ievtMouseDown(int X, int Y) {
  // Without a shown file there is no picture to edit on.
  if (FShownFile.isEmpty()) return;
  if (FEditModule == edCrop) CropMouseDown(X, Y);
  FView->viewport()->update();
}

void TPreviewPanel::ievtMouseMove(int X, int Y) {
  if (FShownFile.isEmpty()) return;
  if (FEditModule == edCrop) CropMouseMove(X, Y);
  FView->viewport()->update();
}

void TPreviewPanel::ievtMouseUp(int, int) {
  // Any release ends the drag, whatever module is active.
  FEditMode = emNone;
  FTrackerNode = tnNone;
}

}  // namespace lumora
