/*
 * Binds the four correction sliders, their spin-box edits and reset buttons, and the grayscale
 * list to the correction records. A slider or list change runs CorrectionChange, which copies the
 * slider into its edit and sends the summary, preview and profile notices. An edit change only
 * moves its slider, and the slider's own change then does the rest. FIsProfileFill, set while a
 * profile is applied, holds back only ProfileChange, so the summaries and preview still refresh.
 */
#include "shell/panels/correction_panel.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include "ui_correction_panel.h"

namespace lumora {

namespace {

// cbb_GrayScale positions.
constexpr int kOriginalPhoto = 0;
constexpr int kGrayscale = 1;

// Module icon numbers of the "Corrections" entry.
constexpr int kCorrectionOffImage = 11;
constexpr int kCorrectionOnImage = 17;

// ImageIndex shows the off icon only when the short summary equals this text.
const QString kNoCorrection = QStringLiteral("None");

}  // namespace

TCorrectionPanel::TCorrectionPanel(QWidget* Parent)
    : QWidget(Parent), ui(new Ui::TCorrectionPanel) {
  ui->setupUi(this);
  ConnectHandlers();
}

TCorrectionPanel::~TCorrectionPanel() = default;

void TCorrectionPanel::ConnectHandlers() {
  for (QSlider* Slider : {ui->tkb_brightness, ui->tkb_contrast, ui->tkb_Saturation, ui->tkb_Blur})
    connect(Slider, &QSlider::valueChanged, this, [this, Slider] { CorrectionChange(Slider); });
  connect(ui->cbb_GrayScale, &QComboBox::currentIndexChanged, this,
          [this] { CorrectionChange(ui->cbb_GrayScale); });

  connect(ui->edt_brightness, &QSpinBox::valueChanged, this,
          &TCorrectionPanel::edt_brightnessChange);
  connect(ui->edt_contrast, &QSpinBox::valueChanged, this, &TCorrectionPanel::edt_contrastChange);
  connect(ui->edt_Saturation, &QSpinBox::valueChanged, this,
          &TCorrectionPanel::edt_SaturationChange);
  connect(ui->edt_Blur, &QSpinBox::valueChanged, this, &TCorrectionPanel::edt_BlurChange);

  connect(ui->btn_resetBrightness, &QPushButton::clicked, this,
          &TCorrectionPanel::btn_resetBrightnessClick);
  connect(ui->btn_resetcontrast, &QPushButton::clicked, this,
          &TCorrectionPanel::btn_resetcontrastClick);
  connect(ui->btn_resetSaturation, &QPushButton::clicked, this,
          &TCorrectionPanel::btn_resetSaturationClick);
  connect(ui->btn_ResetBlur, &QPushButton::clicked, this, &TCorrectionPanel::btn_resetBlurClick);
}

TCorrectionSliders TCorrectionPanel::Sliders() const {
  return TCorrectionSliders{.Brightness = ui->tkb_brightness->value(),
                            .Contrast = ui->tkb_contrast->value(),
                            .Saturation = ui->tkb_Saturation->value(),
                            .BlurSharpen = ui->tkb_Blur->value(),
                            .Grayscale = ui->cbb_GrayScale->currentIndex() == kGrayscale};
}

TCorrectionInfo TCorrectionPanel::BuildCorrectionInfo() const {
  return lumora::BuildCorrectionInfo(Sliders(), false);
}

TCorrectionInfo TCorrectionPanel::BuildProfileCorrectionInfo() const {
  const TCorrectionSliders Current = Sliders();
  // Blur and Sharpen are stored as the job has them; only the 5.12 factor is left out.
  TCorrectionInfo Info = lumora::BuildCorrectionInfo(Current, false);
  // Brightness and saturation are overwritten with the raw slider values, replacing whatever
  // BuildCorrectionInfo made of them.
  Info.Brightness = Current.Brightness;
  Info.Saturation = Current.Saturation;
  return Info;
}

void TCorrectionPanel::ApplyCorrectionInfo(const TCorrectionInfo& Info) {
  // The flag is saved and restored rather than cleared, so a call made during another fill leaves
  // FIsProfileFill set for that fill.
  const bool WasFilling = FIsProfileFill;
  FIsProfileFill = true;
  // Each setValue that moves a slider runs CorrectionChange, so the edits, summary and preview
  // follow; only ProfileChange is held back.
  ui->tkb_brightness->setValue(Info.Brightness);
  ui->tkb_contrast->setValue(Info.Contrast);
  ui->tkb_Saturation->setValue(Info.Saturation);
  int BlurSharpen = 0;
  // Blur is stored in tenths of the slider's positive side and sharpen as its negative side. Blur
  // 3 gives 30, Sharpen 5 with no blur gives -5, and blur wins when both are set.
  if (Info.Blur > 0)
    BlurSharpen = Info.Blur * 10;
  else if (Info.Sharpen > 0)
    BlurSharpen = -Info.Sharpen;
  ui->tkb_Blur->setValue(BlurSharpen);
  ui->cbb_GrayScale->setCurrentIndex(Info.Grayscale ? kGrayscale : kOriginalPhoto);
  FIsProfileFill = WasFilling;
}

QString TCorrectionPanel::Summary() const {
  return GetCorrectionSummary(Sliders());
}

QString TCorrectionPanel::ShortSummary() const {
  return GetCorrectionShortSummary(Sliders());
}

int TCorrectionPanel::ImageIndex() const {
  return ShortSummary() == kNoCorrection ? kCorrectionOffImage : kCorrectionOnImage;
}

// ---- Handlers ----

void TCorrectionPanel::CorrectionChange(QObject* Sender) {
  emit SummaryChanged();
  // Only the four sliders have an edit; for the grayscale list ValueEditOf returns null, so the
  // cast below only ever meets sliders.
  if (QSpinBox* Edit = ValueEditOf(Sender)) {
    // Quietly: the edit's own handler would only move the slider back to where it is.
    const QSignalBlocker Blocker(Edit);
    Edit->setValue(static_cast<QSlider*>(Sender)->value());
  }
  emit PreviewChange();
  NotifyProfileChange();
}

void TCorrectionPanel::edt_brightnessChange() {
  MoveSliderToEdit(ui->tkb_brightness, ui->edt_brightness);
}

void TCorrectionPanel::edt_contrastChange() {
  MoveSliderToEdit(ui->tkb_contrast, ui->edt_contrast);
}

void TCorrectionPanel::edt_SaturationChange() {
  MoveSliderToEdit(ui->tkb_Saturation, ui->edt_Saturation);
}

void TCorrectionPanel::edt_BlurChange() {
  MoveSliderToEdit(ui->tkb_Blur, ui->edt_Blur);
}

void TCorrectionPanel::btn_resetBrightnessClick() {
  ResetSlider(ui->tkb_brightness);
}

void TCorrectionPanel::btn_resetcontrastClick() {
  ResetSlider(ui->tkb_contrast);
}

void TCorrectionPanel::btn_resetSaturationClick() {
  ResetSlider(ui->tkb_Saturation);
}

void TCorrectionPanel::btn_resetBlurClick() {
  ResetSlider(ui->tkb_Blur);
}

// ---- Helpers ----

QSpinBox* TCorrectionPanel::ValueEditOf(const QObject* Sender) const {
  if (!Sender) return nullptr;
  // The name is lower-cased so "tkb_Saturation" and "tkb_Blur" match whatever their case in the
  // form; any other name, including the grayscale list's, gives null.
  const QString Name = Sender->objectName().toLower();
  if (Name == QLatin1String("tkb_brightness")) return ui->edt_brightness;
  if (Name == QLatin1String("tkb_contrast")) return ui->edt_contrast;
  if (Name == QLatin1String("tkb_saturation")) return ui->edt_Saturation;
  if (Name == QLatin1String("tkb_blur")) return ui->edt_Blur;
  return nullptr;
}

void TCorrectionPanel::MoveSliderToEdit(QSlider* Slider, const QSpinBox* Edit) {
  // Only whole numbers in the slider's range reach here: a cleared or half-typed edit sends no
  // change, so the slider waits for the number. Its own change handling writes it back and sends
  // the notices.
  Slider->setValue(Edit->value());
}

void TCorrectionPanel::ResetSlider(QSlider* Slider) {
  // At zero, the setValue below moves nothing, so neither this notice nor the slider's change
  // handling runs.
  if (Slider->value() != 0) NotifyProfileChange();
  Slider->setValue(0);
}

void TCorrectionPanel::NotifyProfileChange() {
  // ApplyCorrectionInfo sets the flag, so a fill from a profile never reports itself as a settings
  // change.
  if (!FIsProfileFill) emit ProfileChange();
}

}  // namespace lumora
