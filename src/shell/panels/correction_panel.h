// The "Corrections" page of the main window: brightness, contrast, saturation and sharpen/blur
// sliders, each with a value edit and a "Reset" button, and the effect list. The panel turns its
// controls into the job record and the profile record, restores them from a profile, and reports
// every setting change through ProfileChange. Interface thread only.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>

#include "base/records.h"
#include "engine/correction.h"

class QSlider;
class QSpinBox;

namespace Ui {
class TCorrectionPanel;
}

namespace lumora {

class TCorrectionPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TCorrectionPanel(QWidget* Parent = nullptr);
  ~TCorrectionPanel() override;

  // The controls as numbers, for the record and the summaries.
  TCorrectionSliders Sliders() const;

  // The job record (IsPre false); the preview marks its own copy.
  TCorrectionInfo BuildCorrectionInfo() const;
  // As a profile does it: each control takes its stored value and runs its change handling,
  // without the settings-changed notice.
  void ApplyCorrectionInfo(const TCorrectionInfo& Info);
  // What a profile stores: the sliders without the job's scaling of brightness and saturation.
  TCorrectionInfo BuildProfileCorrectionInfo() const;

  // The module list entry: its hint, its caption and its icon number.
  QString Summary() const;
  QString ShortSummary() const;
  int ImageIndex() const;

 signals:
  // The settings-changed notice; not sent while a profile is applied.
  void ProfileChange();
  // The window refreshes the module summaries and the output info bar.
  void SummaryChanged();
  // A correction setting changed: the window rebuilds its preview.
  void PreviewChange();

 private:
  // Handlers.
  void CorrectionChange(QObject* Sender);
  void edt_brightnessChange();
  void edt_contrastChange();
  void edt_SaturationChange();
  void edt_BlurChange();
  void btn_resetBrightnessClick();
  void btn_resetcontrastClick();
  void btn_resetSaturationClick();
  void btn_resetBlurClick();

  void ConnectHandlers();
  // The value edit that shows this slider, or null for any other sender.
  QSpinBox* ValueEditOf(const QObject* Sender) const;
  static void MoveSliderToEdit(QSlider* Slider, const QSpinBox* Edit);
  void ResetSlider(QSlider* Slider);
  void NotifyProfileChange();

  std::unique_ptr<Ui::TCorrectionPanel> ui;
  bool FIsProfileFill = false;
};

}  // namespace lumora
