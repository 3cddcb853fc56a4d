// The preview of the main window (`pl_preview`): the selected image as the run will write it,
// rebuilt from its cached small copy on every change of a setting (PreviewChange), shown in the
// image view with its zoom, and the crop frame over it, which the mouse moves and resizes on the
// crop page (CropMouseDown, CropMouseMove) and which follows the crop page's edits
// (UpdateCropFrame).
//
// The panel reads the job's records through the window's own job builder, so the preview shows
// what the same settings make in a run. Interface thread only.
#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>

#include <functional>

#include "base/records.h"
#include "imagelist/preview_render.h"
#include "shell/module_list.h"
#include "watermark/layer.h"

class QAction;
class QLabel;

namespace lumora {

class TCropPanel;
class TKtCropLayer;
class TKtPreviewmanager;
class TPreviewView;

// The selected list entry as the preview needs it.
struct TPreviewSubject {
  QString FileName;  // empty: no entry selected
  QSize Stored;      // from the list; empty until the header has been read
  float Angle = 0;   // the list's rotation
  QImage Thumbnail;  // shown, through the same steps, until the cached picture is read
};

// The mouse edit under way (TEditMode).
enum TEditMode : std::uint8_t { emNone, emMove, emResize, emRotate };

class TPreviewPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TPreviewPanel(QWidget* Parent = nullptr);
  ~TPreviewPanel() override;

  // Where the panel learns the selected entry (the image list) and the job's records (the
  // window's job builder).
  void SetSubjectSource(std::function<TPreviewSubject()> Source) { FSubject = std::move(Source); }
  void SetJobSource(std::function<TConvertInfo()> Source) { FJob = std::move(Source); }
  // The crop page whose frame is drawn and edited; the crop layer the window owns. Both outlive
  // the panel's use of them.
  void SetCropPage(TCropPanel* Page, TKtCropLayer* Layer);

  TKtPreviewmanager& Cache() const { return *FCache; }
  TPreviewView* View() const { return FView; }
  // The output info bar under the view (`pl_OutputInfo`).
  void SetOutputInfo(const QString& Text);
  QString OutputInfo() const;

  // Rebuilds the preview of the selected entry from scratch (nothing when none is selected).
  void PreviewChange();
  // Clears the view (another entry is about to be shown, or none).
  void ClearPreview();
  // The finished picture (FOriginBmp), its plan, and where it is shown.
  const QImage& OriginBmp() const;
  const TPreviewPlan& Plan() const { return FPlan; }
  QString ShownFile() const { return FShownFile; }
  TBlankScale BlankScale() const { return FPlan.Blank; }
  double Zoom() const;
  bool Fited() const { return FUserZoom <= 0 && FPlan.Fited; }
  // True while the shown picture is not yet the finished picture of the current settings.
  bool Rendering() const;
  // Waits until the selected picture is read and rendered and shows it (tests, tools).
  void WaitForPreview();

  // The module whose page is shown: the crop frame is edited with the mouse on the crop page only.
  void SetEditModule(TEditModule Module);
  // Re-applies the crop frame's size, position and selection from the crop page.
  void UpdateCropFrame();
  void CropMouseDown(int X, int Y);
  void CropMouseMove(int X, int Y);
  TEditMode EditMode() const { return FEditMode; }
  // The crop frame in the view's pixels, as drawn.
  QRectF CropFrame() const;

  // Zoom: in and out step through fixed sizes of the output (100 % shows the output at its own
  // size); Fit goes back to the automatic zoom.
  QAction* ZoomInAction() const { return act_zoomIn; }
  QAction* ZoomOutAction() const { return act_zoomOut; }
  QAction* ZoomFitAction() const { return act_zoomFit; }
  void ZoomIn();
  void ZoomOut();
  void ZoomFit();

 signals:
  // A mouse edit changed a setting: the profile list goes back to "Custom".
  void ProfileChange();
  // A picture of the current settings is shown.
  void PreviewShown();

 private:
  void ievtMouseDown(int X, int Y);
  void ievtMouseMove(int X, int Y);
  void ievtMouseUp(int X, int Y);
  void Rendered(quint64 Serial, const QImage& Picture);
  void PreviewLoaded(const QString& FileName);
  void PreviewFailed(const QString& FileName, const QString& Error);
  // Zoom and the frame after a new plan or a change of the view's size.
  void ApplyZoom();
  // The output's displayed size per output pixel, in percent: 100 at the output's own size.
  double OutputPercent() const;
  void SetOutputPercent(double Percent);
  void UpdateZoomActions();
  void PaintCropFrame(QPainter& Painter);
  Qt::CursorShape CropCursor(TTrackerNode Node, int X, int Y) const;

  TPreviewView* FView = nullptr;
  QLabel* FOutputInfo = nullptr;
  TKtPreviewmanager* FCache = nullptr;
  TPreviewRenderer* FRenderer = nullptr;
  QAction* act_zoomIn = nullptr;
  QAction* act_zoomOut = nullptr;
  QAction* act_zoomFit = nullptr;
  std::function<TPreviewSubject()> FSubject;
  std::function<TConvertInfo()> FJob;
  TCropPanel* FCropPage = nullptr;
  TKtCropLayer* FCropLayer = nullptr;

  TPreviewPlan FPlan;
  QString FShownFile;
  // The picture asked of the renderer last, and what it was made from.
  quint64 FSerial = 0;
  qint64 FRequestedSource = 0;
  TPreviewPlan FRequestedPlan;
  bool FRequestedFinal = false;
  bool FShowsFinal = false;  // the shown picture is made from the cached picture, not a stand-in
  // The output percent chosen with the zoom buttons; 0 or less: the automatic zoom.
  double FUserZoom = 0;

  TEditModule FEditModule = edFormat;
  TEditMode FEditMode = emNone;
  TTrackerNode FTrackerNode = tnNone;
};

}  // namespace lumora
