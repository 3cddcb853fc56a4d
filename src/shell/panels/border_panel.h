// The "Border" module page of the main window: the Enable box, the Simple and Advanced views of
// pgcl_BorderMethod with their colour buttons, widths and unit lists, the conversions between
// pixels and per-cents against the selected image's size, and the summary texts. The simple view
// always writes through to the four advanced widths, which are the ones a job uses.
// Interface thread only.
#pragma once

#include <QMargins>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

#include "base/records.h"

class QAbstractButton;

namespace Ui {
class TBorderPanel;
}

namespace lumora {

// The unit of the advanced widths as last applied.
enum class TBorderMode { byPixel, byPersent };

class TBorderPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TBorderPanel(QWidget* Parent = nullptr);
  ~TBorderPanel() override;

  // The job record: the four advanced widths, cb_Color, "Enable" and the advanced unit list.
  // Built also when the border is off (ApplyBorder false); Mode stays false.
  TBorderInfo BuildBorderInfo() const;
  // What a profile stores: the job record with Mode from the "Advanced" button. A profile keeps
  // it only while IsBorderEnabled().
  TBorderInfo BuildProfileBorderInfo() const;
  bool IsBorderEnabled() const;
  // As a profile does it: ticks "Enable" and fills both views from the record; a null record
  // (a profile saved without border) unticks "Enable". Sends no ProfileChange.
  void ApplyBorderInfo(const TBorderInfo& Info);
  void ApplyBorderInfo(const TBorderInfo* Info);

  QString Summary() const;
  QString ShortSummary() const;
  // The module list icon: 12 with the border on, 18 with it off.
  int ImageIndex() const;

  // The reference size of the unit conversions: the selected image's size under the current
  // resize settings, or an empty size when no image is selected (values then stay as they are).
  void SetReferenceSize(QSize Size);
  QSize ReferenceSize() const { return FReference; }
  TBorderMode BorderMethod() const { return FBorderMethod; }
  // The four widths in pixels of a preview picture showing an image of the resampled size.
  QMargins GetPreviewBorderWidths(QSize Resampled, QSize PreviewPicture) const;

 signals:
  // The settings-changed notice; not sent while a profile is applied.
  void ProfileChange();
  // The window refreshes the module summaries and the output info bar.
  void SummaryChanged();
  // The border as drawn on the selected image may have changed; the window redraws its preview
  // when it holds a picture of a selected image.
  void PreviewChange();

 private:
  // Handlers.
  void OnBorderChange();
  void BorderTypeClick(QAbstractButton* Sender);
  void pgcl_BorderMethodChange();
  void BorderMethodChange();
  void cb_BorderSameMethodChange();
  void sedt_BorderWidthChange();
  void cb_ColorChangeColor();
  void cb_BorderColorChangeColor();

  void EnableBorderControls();
  // Sets the four advanced widths without their change handling, after fitting their maximum to
  // the unit.
  void SetAdvancedWidths(const TBorderInfo& Values, int Method);
  void ShowPage(bool Advanced);
  bool IsAdvancedPage() const;
  void NotifyProfileChange();

  std::unique_ptr<Ui::TBorderPanel> ui;
  QSize FReference{0, 0};
  TBorderMode FBorderMethod = TBorderMode::byPixel;
  // Cleared while code fills the controls: no settings-changed notice, no refreshes.
  bool FDrawFlag = true;
  bool FIsProfileFill = false;
};

}  // namespace lumora
