// The "Crop" module page of the main window: the Enable box, the Auto and Manual views of
// pgcl_Crop (ratio list, custom ratio edits and orientation boxes; left, top, width and height in
// per-cents with Reset), the job record, profile apply, and the summary texts.
//
// The crop frame on the preview is drawn and dragged by the window: it reads the values below,
// re-applies the frame on CropFrameChange, and hands drags back through CropFrameMoved and
// CropFrameResized. Interface thread only.
#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>

#include <memory>

#include "base/records.h"

class QAbstractButton;

namespace Ui {
class TCropPanel;
}

namespace lumora {

class TCropPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TCropPanel(QWidget* Parent = nullptr);
  ~TCropPanel() override;

  // The job record; null when cropping is off. A profile stores the same record.
  std::shared_ptr<TCropInfo> GetCropInfo() const;
  // The automatic settings as they stand, also while cropping is off or manual.
  TCropAutoInfo GetCropAutoInfo() const;
  // As a profile does it: a null record clears "Enable"; otherwise ticks it and fills the view of
  // the record's mode. Sends no ProfileChange.
  void ApplyCropInfo(const TCropInfo* Info);
  bool CropEnabled() const;
  bool IsManualMode() const;

  // The size the crop leaves of a W x H image; unchanged while cropping is off. Manual per-cents
  // are taken with their decimals.
  void ApplyCropToSize(int& W, int& H) const;

  QString Summary() const;
  QString ShortSummary() const;
  // The module list icon: 19 with cropping on, 20 with it off.
  int ImageIndex() const;

  // ---- For the crop frame on the preview ----
  // The frame is selectable while cropping is on, and selected (handles shown, draggable) in
  // manual mode.
  bool CropFrameSelectable() const { return CropEnabled(); }
  bool CropFrameSelected() const { return IsManualMode(); }
  // The manual edits as they stand, in per-cents with decimals.
  QRectF ManualCropPercent() const;
  // The frame was dragged to Frame over the displayed picture Picture (both in view pixels): the
  // left and top edits take its position in per-cents, kept inside the picture. True when the
  // position had to be clamped (CropFrameChange is then sent so the frame moves back).
  bool CropFrameMoved(const QRectF& Frame, const QRectF& Picture);
  // The frame was resized by a handle: the four edits take rounded per-cents, the frame cut back
  // to the picture. True (and CropFrameChange sent) when anything was clamped.
  bool CropFrameResized(const QRectF& Frame, const QRectF& Picture);

 signals:
  // The settings-changed notice; not sent while a profile is applied.
  void ProfileChange();
  // The window refreshes the module summaries and the output info bar.
  void SummaryChanged();
  // The crop frame's size, position or selection state must be re-applied (UpdateCropFrame) and
  // the preview repainted; the window does it once a preview exists.
  void CropFrameChange();

 private:
  // Handlers.
  void cb_cropEnableClick();
  void CropModeClick(QAbstractButton* Sender);
  void CropAutoSizeChange();
  void CropManualSizeChange();
  void btn_cropResetClick();

  void EnableCropControls();
  void ShowCustomRatio();
  void ShowMode(bool Manual);
  void CheckOrientation(TCropOrientation Orientation);
  TCropOrientation Orientation() const;
  // Sets the four manual edits without their change handling.
  void SetManualEdits(double Left, double Top, double Width, double Height);
  void NotifyProfileChange();

  std::unique_ptr<Ui::TCropPanel> ui;
  // Set while code fills the edits: no coupling, no frame update.
  bool FFlag = false;
  bool FIsProfileFill = false;
};

}  // namespace lumora
