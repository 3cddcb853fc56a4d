// The "Resize" module page of the main window: the Enable box, the "By Size" and "By Percent"
// pages of pgcl_resize with their preset lists, the box in pixels, inches or millimetres with its
// resolution, fitting rule, policy, filter and orientation switch, the percent with its filter,
// and the summary texts. The page turns its controls into the resize record and back.
// Interface thread only.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>

#include "base/records.h"

class QAbstractButton;
class QDoubleSpinBox;

namespace Ui {
class TResizePanel;
}

namespace lumora {

class TKtResizeManager;
struct TResizePreset;

class TResizePanel : public QWidget {
  Q_OBJECT

 public:
  explicit TResizePanel(QWidget* Parent = nullptr);
  ~TResizePanel() override;

  // Fills both preset lists from the manager (presets already loaded), which must outlive the
  // page, and selects the fourth percent preset (or "Custom" when there are fewer). Sends no
  // ProfileChange.
  void SetResizeManager(TKtResizeManager& Manager);

  // The job record: ResizeType kResizeNone and no PInfo when resizing is off or not allowed.
  std::shared_ptr<TResizeInfo> BuildResizeInfo() const;
  // What a profile stores: null when resizing is off; widths and heights rounded to whole numbers.
  std::shared_ptr<TResizeInfo> BuildProfileResizeInfo() const;
  // As a profile does it: null (or a record without settings) clears "Enable"; otherwise ticks
  // it, fills the page of the record's kind and shows that page. Sends no ProfileChange.
  void ApplyResizeInfo(const TResizeInfo* Info);

  // The output format's switch: PDF and icons get no resizing (the Enable box and every control
  // disabled); other formats enable the box and the controls follow it.
  void SetResizeAllowed(bool Allowed);
  // Ticked and allowed.
  bool IsResizeOn() const;

  QString Summary() const;
  QString ShortSummary() const;
  // The module list icon: 8 with resizing on, 14 with it off.
  int ImageIndex() const;

 signals:
  // The settings-changed notice; not sent while a profile is applied.
  void ProfileChange();
  // The window refreshes the module summaries and the output info bar.
  void SummaryChanged();
  // The resize of the selected image may look different; the window redraws its preview once it
  // has one.
  void PreviewChange();

 private:
  // Handlers.
  void cb_resizeEnableClick();
  void ResizeTypeClick(QAbstractButton* Sender);
  void cbb_sizePresetChange();
  void cbb_percentPresetChange();
  void ResizeSizeChange();
  void ResizePercentChange();
  void edt_resolutionChange();
  void cbb_resizeUnitChange();
  void cbb_resizeRuleChange();
  void cb_preserveRatioClick();
  void llbl_resizeAdvanceClick();

  // The end of every setting handler: the profile notice, and the refreshes unless code is
  // filling the controls.
  void SettingChanged();
  void UpdateResizeSummary();
  void EnableResizeControls();
  void ApplySizeSettings(const TResizeBySizeInfo& Info);
  void ApplyPercentSettings(const TResizeByPercentInfo& Info);
  // The width and height edits take the unit's decimals and the bounds at the current resolution.
  void SetSizeUnitBounds(int Unit);
  // The background colour belongs to the Center rule only.
  void ShowBackground(bool Show);
  void ShowPage(bool ByPercent);
  bool IsPercentPage() const;
  void ShowAdvanced(bool Show);
  bool IsAdvanced() const;
  TResizeBySizeInfo SizeSettings() const;
  TResizeByPercentInfo PercentSettings() const;

  std::unique_ptr<Ui::TResizePanel> ui;
  TKtResizeManager* FResizeManager = nullptr;
  // The unit the width and height edits are in, for the conversion when the unit list changes.
  int FResizeUnit = 0;
  bool FAllowed = true;
  // Set while a preset fills the controls: no fall-back to "Custom", no refreshes.
  bool FIsPresetFill = false;
  // Set while the unit conversion rewrites the width and height.
  bool FFlag = false;
  bool FIsProfileFill = false;
};

}  // namespace lumora
