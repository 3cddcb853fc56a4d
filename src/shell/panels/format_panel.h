// The "Formats" module page of the main window: the ten output format buttons on top and, under
// them, one option page per format. The panel owns the current output format (FFormat), turns its
// controls into the job's format record, and reports every setting change through ProfileChange.
// Interface thread only.
#pragma once

#include <QWidget>

#include <array>
#include <memory>

#include "base/format_table.h"
#include "base/records.h"
#include "shell/program_data.h"

class QAbstractButton;
class QAction;
class QActionGroup;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;
class QSpinBox;

namespace Ui {
class TFormatPanel;
}

namespace lumora {

class TFormatPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TFormatPanel(QWidget* Parent = nullptr);
  ~TFormatPanel() override;

  // Fills FFormatArray, adds the ten radio menu items (exclusive, named and captioned by the
  // format names, the one of FFormat checked) to ConvertTo when given, creates the ten checkable
  // format buttons ("To" + name, captioned "To " + name, two rows of five, the one of FFormat
  // pressed), fills every option list and gives every control its start value. Once only.
  void SetupFormats(QMenu* ConvertTo);

  TImageFormat Format() const { return FFormat; }
  // A profile's choice: FFormat := Format, then the format switch. Values outside the format
  // table are ignored.
  void SetFormat(TImageFormat Format);
  // Presses the button of FFormat as the user would: the format switch and FormatSummaryChanged.
  void ActivateFormatButton();

  // The one-document option of the current format is on (Pdf and Tiff "In one document", Gif
  // "Animated Gif"); false for the other formats.
  bool IsOneDocument() const;
  // The "File Name:" text of the current format's one-document option; empty for the formats
  // without one.
  QString OneDocumentName() const;
  // Caption of the pressed format button, e.g. "To Jpeg"; empty before SetupFormats.
  QString FormatButtonCaption() const;

  // The job's format record for FFormat from the controls. Creator (Pdf) is the program name of
  // the program data, empty when Info is null.
  std::shared_ptr<TFormatInfo> BuildFormatInfo(const TProgramInfo* Info) const;
  // The row of the page-size list that is selected (A4 while none is).
  TPdfPageSize GetPdfPageSize() const;

  // Profiles: the controls of the record's format take its values, each running its own change
  // handler (the format itself is not switched); and the record of FFormat as a profile keeps it
  // (GIF delay only when animated, icon sizes only when "AutoSize" is off).
  void ApplyProfileFormat(const TProfileFormatInfo& Info);
  std::shared_ptr<TProfileFormatInfo> BuildProfileFormatInfo() const;

 signals:
  // The settings-changed notice.
  void ProfileChange();
  // After the format switch and after a one-document option changed: the window enables "Save in
  // the same folder as source", resize and rename from these.
  void FormatSwitched(lumora::TImageFormat Format, bool OneDocument);
  // Only after FormatButtonClick: the window refreshes the module summary and output info bar.
  void FormatSummaryChanged();

 protected:
  void changeEvent(QEvent* Event) override;

 private:
  // Handlers.
  void FormatButtonClick(QAbstractButton* Button);
  void FormatItemClick(QAction* Item);
  void JpgQualityChange(QObject* Sender);
  void sksl_jpgSmoothChange();
  void edt_jpgSmoothChange();
  void sksl_tifCompressionQaulityChange();
  void edt_tifCompressionQualityChange();
  void cbb_tifCompressionChange(int Index);
  void cbb_tifBitDepthChange(int Index);
  // Says under the lists what the page changed by itself; empty hides it.
  void ShowTiffNotice(const QString& Text);
  void cb_pdfInOneClick();
  void cb_tiffInOneClick();
  void cb_animatedGifClick();
  void edt_GifFrameChange();
  void AdvancedLinkClick(QPushButton* Link, QWidget* AdvancedPanel);
  void IcoAutoSizeClick();
  void IcoSizeClick(QCheckBox* Box);

  void ConnectHandlers();
  void FillOptionLists();
  void ApplyStartValues();
  void CreateFormatButtons();
  void CreateFormatItems(QMenu* ConvertTo);
  // Press the button, check the item, notice, show the page, report the switch.
  void SwitchFormat();
  void ShowFormatPage();
  void OneDocumentChanged();
  // Every option control's change ends here; silent while the panel fills its own controls.
  void NotifyProfileChange();
  // Gives the label column of every option page one width, so the controls line up page to page.
  void AlignLabelColumns();
  std::array<QCheckBox*, 7> IcoSizeBoxes() const;
  // An option's control, set to or read as the option's value.
  void SetOptionControl(const TFormatOption& Option, int Value);
  int OptionControlValue(
      const TFormatOption& Option) const;  // 256 first, 16 last: the TIcoSizeBit order

  std::unique_ptr<Ui::TFormatPanel> ui;
  TImageFormat FFormat = ifJpg;
  QStringList FFormatArray;
  std::array<QAbstractButton*, kImageFormatCount> FFormatButtons{};
  std::array<QAction*, kImageFormatCount> FFormatItems{};
  QButtonGroup* FFormatButtonGroup = nullptr;
  QActionGroup* FFormatItemGroup = nullptr;
  bool FIsFilling = false;
  // A record is being applied: its values stand as stored, the page changes none of them.
  bool FApplyingRecord = false;
};

}  // namespace lumora
