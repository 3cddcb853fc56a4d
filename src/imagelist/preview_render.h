// The live preview's picture: the selected image as it will come out, made from its small cached
// copy. PlanPreview works out every size the job's records give it at preview scale (cheap, so
// the window can place the crop frame at once); RenderPreview makes the pixels by the run's steps
// in the run's order: resample, correction, border, canvas, rotation. Watermarks and the crop
// frame are drawn over the picture by the view, as the run draws and cuts them after these steps.
//
// PlanPreview and RenderPreview keep no state and may run on any thread. TPreviewRenderer is
// used from the thread that owns it (the interface thread); its work runs on one thread of its
// own and comes back as a queued signal.
#pragma once

#include <QImage>
#include <QMargins>
#include <QObject>
#include <QSize>
#include <QThreadPool>

#include <optional>

#include "base/records.h"
#include "geometry/resize_manager.h"

namespace lumora {

// The largest preview picture and the size of the cached pictures (FPreviewWidth x
// FPreviewHeight).
inline constexpr QSize kPreviewBox(800, 800);

// What the job's records make of one image at preview size.
struct TPreviewPlan {
  QSize Stored;           // Ow x Oh, the size stored in the file (upright)
  float Angle = 0;        // the list's rotation, degrees counter-clockwise
  QSize Output;           // OW x OH, the output size before the rotation (the info bar's rule)
  QSize Source;           // the cached picture: Stored scaled to fit the cache box
  QSize Box;              // W x H: the resize box in preview pixels
  QSize Resample;         // W2 x H2: the picture after the resample step, in preview pixels
  bool CutToBox = false;  // the Crop rule: the resampled picture is cut to the box
  std::optional<TCorrectionInfo> Correction;  // the preview's record; none when nothing applies
  QMargins Border;  // in preview pixels; null when there is no border to draw
  TColor BorderColor = 0;
  bool CenterCanvas = false;  // the Center rule's canvas (Box plus border) filled with Background
  TColor Background = 0;
  QSize Picture;  // the finished picture, after the rotation
  // The output is larger than the view (sides exchanged for a quarter turn): the view fits the
  // picture; otherwise Zoom (percent of the picture) shows it at the output's size.
  bool Fited = false;
  double Zoom = 100;
  // The part of the finished picture the Center rule leaves blank (FBlankScale), turned with it.
  TBlankScale Blank;

  bool operator==(const TPreviewPlan& Other) const;
};

// The plan for an image stored at Stored, turned by Angle, with the job's resize, correction and
// border records, shown in a view of ViewSize. CacheBox is the size the cache scales pictures
// into, PreviewBox the largest picture (both kPreviewBox in the window).
TPreviewPlan PlanPreview(QSize Stored, float Angle, const TConvertInfo& Job, QSize ViewSize,
                         QSize CacheBox = kPreviewBox, QSize PreviewBox = kPreviewBox);

// The finished picture of a plan from the cached picture (or any smaller stand-in, such as the
// list's thumbnail, which is first brought to the cached picture's size). Null when Source is.
QImage RenderPreview(const QImage& Source, const TPreviewPlan& Plan);

// Renders plans one after another on a thread of its own; while one renders, only the latest
// request waits, so a slider dragged quickly never queues up stale pictures.
class TPreviewRenderer : public QObject {
  Q_OBJECT
 public:
  explicit TPreviewRenderer(QObject* Parent = nullptr);
  ~TPreviewRenderer() override;

  // Asks for the picture of Plan from Source; the answer comes as Rendered with the same Serial.
  void Request(quint64 Serial, const QImage& Source, const TPreviewPlan& Plan);
  // Forgets the waiting request and ignores the one under way.
  void Cancel();
  // True while a request is rendering or waiting.
  bool Busy() const { return FRunning || FWaiting.has_value(); }
  // Renders everything asked for and delivers it before returning (tests, tools).
  void Flush();

 signals:
  void Rendered(quint64 Serial, const QImage& Picture);

 private:
  struct TRequest {
    quint64 Serial = 0;
    QImage Source;
    TPreviewPlan Plan;
  };
  void Start(TRequest Request);
  void Finished(quint64 Generation, quint64 Serial, const QImage& Picture);

  QThreadPool FPool;
  std::optional<TRequest> FWaiting;
  bool FRunning = false;
  quint64 FGeneration = 0;
};

}  // namespace lumora
