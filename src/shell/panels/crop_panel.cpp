/*
 * Drives the crop settings page: an Enable box, an exclusive Auto/Manual button pair that switches
 * a two-page stack, a ratio list with custom scale edits and three exclusive orientation boxes,
 * and four per-cent edits with Reset. Most user changes run a handler that refreshes the shown
 * widgets and then emits CropFrameChange, SummaryChanged and, unless a profile is being applied,
 * ProfileChange. Records are built from the widgets on demand by GetCropInfo and GetCropAutoInfo,
 * and written back by ApplyCropInfo, which raises FIsProfileFill around its work. SetManualEdits
 * raises FFlag so that edit changes made by code skip coupling and frame updates.
 */
#include "shell/panels/crop_panel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>

#include "base/rounding.h"
#include "geometry/crop.h"
#include "shell/panels/decimal_edit.h"
#include "ui_crop_panel.h"

namespace lumora {

namespace {

// Page indices of pgcl_Crop: ShowMode picks one of them, and CropModeClick compares the current
// page against the manual one.
constexpr int kAutoPage = 0;
constexpr int kManualPage = 1;
// Row 0 of the ratio list is the custom ratio, whose scale comes from the two edits instead of
// kCropRatios.
constexpr int kCustomRatio = 0;
// Icon indices returned by ImageIndex for cropping on and off.
constexpr int kImageCropOn = 19;
constexpr int kImageCropOff = 20;

// Separates the fields of the summary texts.
const QChar kCr(u'\r');

// Looks texts up in the TCropPanel translation context, where the summary and orientation texts
// live.
QString Tr(const char* Text) {
  return QCoreApplication::translate("TCropPanel", Text);
}

// coFit, and any value outside the enum, falls through to "Fit".
QString OrientationText(TCropOrientation Orientation) {
  switch (Orientation) {
    case coHorizontal:
      return Tr("Horizontal");
    case coVertical:
      return Tr("Vertical");
    case coFit:
      break;
  }
  return Tr("Fit");
}

// Sets an edit with its signals blocked, so valueChanged does not reach CropManualSizeChange.
void SetValue(QDoubleSpinBox* Edit, double Value) {
  const QSignalBlocker Blocker(Edit);
  Edit->setValue(Value);
}

}  // namespace

TCropPanel::TCropPanel(QWidget* Parent) : QWidget(Parent), ui(new Ui::TCropPanel) {
  ui->setupUi(this);

  // Speed buttons: the clicked one stays down, the other comes up.
  auto* ModeGroup = new QButtonGroup(this);
  ModeGroup->setExclusive(true);
  ModeGroup->addButton(ui->btn_cropAuto);
  ModeGroup->addButton(ui->btn_cropManual);

  // One of the three orientation boxes is always ticked.
  auto* OrientationGroup = new QButtonGroup(this);
  OrientationGroup->setExclusive(true);
  OrientationGroup->addButton(ui->cb_cropFit, coFit);
  OrientationGroup->addButton(ui->cb_cropLandscape, coHorizontal);
  OrientationGroup->addButton(ui->cb_cropPortrait, coVertical);

  // Starts in Auto mode with only that page sized, and shows or hides the custom edits to match
  // the ratio list's current row.
  ShowMode(false);
  ShowCustomRatio();

  connect(ui->cb_cropEnable, &QCheckBox::toggled, this, &TCropPanel::cb_cropEnableClick);
  connect(ModeGroup, &QButtonGroup::buttonClicked, this, &TCropPanel::CropModeClick);
  connect(ui->cbb_cropRatio, &QComboBox::currentIndexChanged, this,
          &TCropPanel::CropAutoSizeChange);
  for (QDoubleSpinBox* Edit : {ui->edt_cropAutoW, ui->edt_cropAutoH})
    connect(Edit, &QDoubleSpinBox::valueChanged, this, &TCropPanel::CropAutoSizeChange);
  // idToggled fires for the box that goes up as well as the one that goes down.
  connect(OrientationGroup, &QButtonGroup::idToggled, this, [this](int, bool Checked) {
    // The box that comes up reports too; one change is one notice.
    if (Checked) CropAutoSizeChange();
  });
  for (QDoubleSpinBox* Edit :
       {ui->edt_cropLeft, ui->edt_cropTop, ui->edt_cropWidth, ui->edt_cropHeight})
    connect(Edit, &QDoubleSpinBox::valueChanged, this, &TCropPanel::CropManualSizeChange);
  connect(ui->btn_cropReset, &QPushButton::clicked, this, &TCropPanel::btn_cropResetClick);

  // Runs last, so the controls start enabled or disabled according to the Enable box as loaded
  // from the form.
  EnableCropControls();
}

TCropPanel::~TCropPanel() = default;

// ---- Records ----

TCropAutoInfo TCropPanel::GetCropAutoInfo() const {
  TCropAutoInfo Auto;
  // currentIndex is -1 for an empty list; std::max maps that to the custom row 0, so kCropRatios
  // is never indexed with -1.
  Auto.RatioIdx = std::max(ui->cbb_cropRatio->currentIndex(), kCustomRatio);
  if (Auto.RatioIdx == kCustomRatio) {
    // Custom scales are rounded to whole numbers, e.g. 2.6 in the edit becomes 3.
    Auto.ScaleWidth = RoundHalfEven(ui->edt_cropAutoW->value());
    Auto.ScaleHeight = RoundHalfEven(ui->edt_cropAutoH->value());
  } else {
    // Preset rows take their scale from kCropRatios at the same index, so the list rows and that
    // table must stay in the same order.
    Auto.ScaleWidth = kCropRatios[Auto.RatioIdx].ScaleWidth;
    Auto.ScaleHeight = kCropRatios[Auto.RatioIdx].ScaleHeight;
  }
  Auto.Orientation = Orientation();
  return Auto;
}

std::shared_ptr<TCropInfo> TCropPanel::GetCropInfo() const {
  // A null pointer, not an empty record, marks cropping off.
  if (!CropEnabled()) return nullptr;
  auto Info = std::make_shared<TCropInfo>();
  // Only one of PCropManual and PCropAuto is filled, chosen by the mode button.
  if (IsManualMode()) {
    // Manual per-cents are stored rounded, e.g. 33.4 becomes 33, whereas ApplyCropToSize uses the
    // unrounded values.
    Info->PCropManual = std::make_shared<TCropManualInfo>(TCropManualInfo{
        .Top = RoundHalfEven(ui->edt_cropTop->value()),
        .Left = RoundHalfEven(ui->edt_cropLeft->value()),
        .Width = RoundHalfEven(ui->edt_cropWidth->value()),
        .Height = RoundHalfEven(ui->edt_cropHeight->value()),
    });
  } else {
    Info->PCropAuto = std::make_shared<TCropAutoInfo>(GetCropAutoInfo());
  }
  return Info;
}

void TCropPanel::ApplyCropInfo(const TCropInfo* Info) {
  // The previous flag is saved and restored rather than cleared, so a nested call does not end an
  // outer fill early.
  const bool WasFilling = FIsProfileFill;
  FIsProfileFill = true;
  // Toggling Enable runs cb_cropEnableClick, whose ProfileChange is held back by FIsProfileFill.
  ui->cb_cropEnable->setChecked(Info != nullptr);
  if (Info && Info->PCropAuto) {
    const TCropAutoInfo& Auto = *Info->PCropAuto;
    // An out-of-range stored index is clamped: a RatioIdx of -3 selects row 0, and one past the
    // list selects the last row.
    ui->cbb_cropRatio->setCurrentIndex(std::clamp(Auto.RatioIdx, 0, kCropRatioCount - 1));
    // Each setValue that changes a value runs CropAutoSizeChange; only its ProfileChange is
    // suppressed here.
    ui->edt_cropAutoW->setValue(Auto.ScaleWidth);
    ui->edt_cropAutoH->setValue(Auto.ScaleHeight);
    CheckOrientation(Auto.Orientation);
    // Called directly with the button, so the mode buttons and the stack page follow the record
    // without a click.
    CropModeClick(ui->btn_cropAuto);
  } else if (Info && Info->PCropManual) {
    const TCropManualInfo& Manual = *Info->PCropManual;
    // Left and top are set before width and height, and each change runs CropManualSizeChange, so
    // the sizes pass through the same coupling as typed values.
    ui->edt_cropLeft->setValue(Manual.Left);
    ui->edt_cropTop->setValue(Manual.Top);
    ui->edt_cropWidth->setValue(Manual.Width);
    ui->edt_cropHeight->setValue(Manual.Height);
    CropModeClick(ui->btn_cropManual);
  }
  // Both signals are sent even for a null record, so the window redraws the frame after cropping
  // is turned off.
  FIsProfileFill = WasFilling;
  emit SummaryChanged();
  emit CropFrameChange();
}

bool TCropPanel::CropEnabled() const {
  return ui->cb_cropEnable->isChecked();
}

bool TCropPanel::IsManualMode() const {
  return ui->btn_cropManual->isChecked();
}

void TCropPanel::ApplyCropToSize(int& W, int& H) const {
  if (!CropEnabled()) return;
  if (IsManualMode()) {
    // Manual mode uses the unrounded width and height per-cents.
    ApplyManualCropToSize(ui->edt_cropWidth->value(), ui->edt_cropHeight->value(), W, H);
    return;
  }
  // Auto mode hands the current auto record and the image size to GetCropAutoSize and takes back
  // the resulting size.
  const QSize Size = GetCropAutoSize(GetCropAutoInfo(), QSize(W, H));
  W = Size.width();
  H = Size.height();
}

// ---- Summary ----

QString TCropPanel::Summary() const {
  if (!CropEnabled()) return Tr("None");
  if (IsManualMode()) {
    // Width and height carry a trailing %, left and top do not; cleanText gives the edit's text
    // without prefix or suffix.
    return Tr("Manual") + kCr + Tr("Left: ") + ui->edt_cropLeft->cleanText() + kCr + Tr("Top: ") +
           ui->edt_cropTop->cleanText() + kCr + Tr("Width: ") + ui->edt_cropWidth->cleanText() +
           u'%' + kCr + Tr("Height: ") + ui->edt_cropHeight->cleanText() + u'%';
  }
  const TCropAutoInfo Auto = GetCropAutoInfo();
  return Tr("Auto") + kCr + Tr("Ratio: ") + QString::number(Auto.ScaleWidth) + Tr(" X ") +
         QString::number(Auto.ScaleHeight) + kCr + Tr("Orientation: ") +
         OrientationText(Auto.Orientation);
}

QString TCropPanel::ShortSummary() const {
  if (!CropEnabled()) return Tr("None");
  // Only the mode is named; a fixed line of dots stands in for the details.
  return (IsManualMode() ? Tr("Manual") : Tr("Auto")) + kCr + QStringLiteral("......");
}

int TCropPanel::ImageIndex() const {
  return CropEnabled() ? kImageCropOn : kImageCropOff;
}

// ---- Crop frame ----

QRectF TCropPanel::ManualCropPercent() const {
  // x is left and y is top, all in per-cents of the picture with their decimals.
  return QRectF(ui->edt_cropLeft->value(), ui->edt_cropTop->value(), ui->edt_cropWidth->value(),
                ui->edt_cropHeight->value());
}

bool TCropPanel::CropFrameMoved(const QRectF& Frame, const QRectF& Picture) {
  // A zero or negative picture size would divide by zero or flip signs, so such drags are ignored
  // and report no clamping.
  if (Picture.width() <= 0 || Picture.height() <= 0) return false;
  // The offset from the picture corner becomes a per-cent, e.g. frame x 150 over picture x 50 with
  // width 400 gives (150 - 50) * 100 / 400 = 25. Left and top stay unrounded here, unlike in
  // CropFrameResized.
  double Left = (Frame.x() - Picture.x()) * 100 / Picture.width();
  double Top = (Frame.y() - Picture.y()) * 100 / Picture.height();
  // Width and height are not taken from the frame: a move keeps the edited size, and only the
  // position is clamped against it.
  const bool Clamped =
      ClampCropFramePosition(Left, Top, ui->edt_cropWidth->value(), ui->edt_cropHeight->value());
  // Written with signals blocked and FFlag set, so the new position skips CropManualSizeChange and
  // its frame update; the frame already sits where it was dropped.
  SetManualEdits(Left, Top, ui->edt_cropWidth->value(), ui->edt_cropHeight->value());
  emit SummaryChanged();
  // The frame is re-applied only when clamping moved the values away from where it was dropped.
  if (Clamped) emit CropFrameChange();
  return Clamped;
}

bool TCropPanel::CropFrameResized(const QRectF& Frame, const QRectF& Picture) {
  if (Picture.width() <= 0 || Picture.height() <= 0) return false;
  int Left = RoundHalfEven((Frame.x() - Picture.x()) * 100 / Picture.width());
  int Top = RoundHalfEven((Frame.y() - Picture.y()) * 100 / Picture.height());
  // Each value is rounded to a whole per-cent, e.g. a width of 131 px over a 400 px picture is
  // 32.75 and becomes 33.
  int Width = RoundHalfEven(Frame.width() * 100 / Picture.width());
  int Height = RoundHalfEven(Frame.height() * 100 / Picture.height());
  const bool Clamped = ClampCropFrameRect(Left, Top, Width, Height);
  SetManualEdits(Left, Top, Width, Height);
  emit SummaryChanged();
  if (Clamped) emit CropFrameChange();
  return Clamped;
}

// ---- Handlers ----

void TCropPanel::cb_cropEnableClick() {
  // Controls are enabled or disabled first, so the frame and summary follow the new state.
  EnableCropControls();
  emit CropFrameChange();
  emit SummaryChanged();
  NotifyProfileChange();
}

void TCropPanel::CropModeClick(QAbstractButton* Sender) {
  // Changed compares the requested mode with the page shown, so clicking the already active button
  // sends nothing, while ShowMode still re-checks the buttons.
  const bool Manual = Sender == ui->btn_cropManual;
  const bool Changed = Manual != (ui->pgcl_Crop->currentIndex() == kManualPage);
  ShowMode(Manual);
  if (!Changed) return;
  emit CropFrameChange();
  NotifyProfileChange();
  emit SummaryChanged();
}

void TCropPanel::CropAutoSizeChange() {
  // The custom edits are shown only while row 0 is selected.
  ShowCustomRatio();
  // While FFlag is set the frame update is skipped, but the summary still refreshes.
  if (!FFlag) emit CropFrameChange();
  emit SummaryChanged();
  NotifyProfileChange();
}

void TCropPanel::CropManualSizeChange() {
  // Edits written by SetManualEdits are already coupled, so their changes are not handled again.
  if (FFlag) return;
  // The region ends inside the picture: a width or height reaching past 100 % is cut back.
  double Width = ui->edt_cropWidth->value();
  double Height = ui->edt_cropHeight->value();
  // CoupleCropManual may cut Width and Height back; the result is written back quietly, so the
  // edits show the coupled values.
  CoupleCropManual(ui->edt_cropLeft->value(), ui->edt_cropTop->value(), Width, Height);
  SetManualEdits(ui->edt_cropLeft->value(), ui->edt_cropTop->value(), Width, Height);
  emit CropFrameChange();
  NotifyProfileChange();
  emit SummaryChanged();
}

void TCropPanel::btn_cropResetClick() {
  // Reset covers the whole picture: origin 0, 0 and 100 % each way.
  SetManualEdits(0, 0, 100, 100);
  emit CropFrameChange();
  NotifyProfileChange();
  emit SummaryChanged();
}

// ---- Helpers ----

void TCropPanel::EnableCropControls() {
  const bool On = CropEnabled();
  const QList<QWidget*> Controls = {
      ui->cb_cropFit,
      ui->cb_cropLandscape,
      ui->cb_cropPortrait,
      ui->btn_cropAuto,
      ui->btn_cropManual,
      ui->lbl_cropLeft,
      ui->lbl_cropTop,
      ui->lbl_cropWidth,
      ui->lbl_cropHeight,
      ui->lbl_cropLeftPercent,
      ui->lbl_cropTopPercent,
      ui->lbl_cropWidthPercent,
      ui->lbl_cropHeightPercent,
      ui->edt_cropLeft,
      ui->edt_cropTop,
      ui->edt_cropWidth,
      ui->edt_cropHeight,
      ui->btn_cropReset,
  };
  for (QWidget* Control : Controls)
    if (Control->isEnabled() != On) Control->setEnabled(On);
}

void TCropPanel::ShowCustomRatio() {
  const bool Custom = ui->cbb_cropRatio->currentIndex() == kCustomRatio;
  // Hidden widgets take no room: the orientation label and boxes move up under the list.
  for (QWidget* Control :
       {static_cast<QWidget*>(ui->edt_cropAutoW), static_cast<QWidget*>(ui->lbl_cropAutoX),
        static_cast<QWidget*>(ui->edt_cropAutoH)})
    Control->setHidden(!Custom);
}

void TCropPanel::ShowMode(bool Manual) {
  // Both buttons are set explicitly because ShowMode also runs from the constructor and
  // ApplyCropInfo, where no click has checked either of them.
  ui->btn_cropManual->setChecked(Manual);
  ui->btn_cropAuto->setChecked(!Manual);
  QStackedWidget* Pages = ui->pgcl_Crop;
  Pages->setCurrentIndex(Manual ? kManualPage : kAutoPage);
  // The stack takes the height of the page shown.
  for (int Index = 0; Index < Pages->count(); ++Index) {
    const QSizePolicy::Policy Policy =
        Index == Pages->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
    // Ignored takes the hidden page's size hints out of the stack's sizing, so a taller inactive
    // page does not stretch it.
    Pages->widget(Index)->setSizePolicy(Policy, Policy);
  }
  // Tells the enclosing layout that the size hint changed, so the panel resizes at once.
  Pages->updateGeometry();
}

// Checking one box unchecks the others through the exclusive group, and its idToggled runs
// CropAutoSizeChange; any value other than the two named ones ticks Fit.
void TCropPanel::CheckOrientation(TCropOrientation Value) {
  switch (Value) {
    case coHorizontal:
      ui->cb_cropLandscape->setChecked(true);
      return;
    case coVertical:
      ui->cb_cropPortrait->setChecked(true);
      return;
    case coFit:
      break;
  }
  ui->cb_cropFit->setChecked(true);
}

// Fit is the answer whenever neither other box is ticked.
TCropOrientation TCropPanel::Orientation() const {
  if (ui->cb_cropLandscape->isChecked()) return coHorizontal;
  if (ui->cb_cropPortrait->isChecked()) return coVertical;
  return coFit;
}

void TCropPanel::SetManualEdits(double Left, double Top, double Width, double Height) {
  // Saved and restored, so a nested call keeps an outer FFlag set.
  const bool WasFilling = FFlag;
  FFlag = true;
  SetValue(ui->edt_cropLeft, Left);
  SetValue(ui->edt_cropTop, Top);
  SetValue(ui->edt_cropWidth, Width);
  SetValue(ui->edt_cropHeight, Height);
  FFlag = WasFilling;
}

void TCropPanel::NotifyProfileChange() {
  // Edit changes made while a profile is applied are not reported as user changes.
  if (!FIsProfileFill) emit ProfileChange();
}

}  // namespace lumora
