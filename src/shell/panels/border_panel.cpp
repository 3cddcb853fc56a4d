/*
 * Edits the border settings in two views on a stacked widget. The simple page has one common width
 * and its own unit list; the advanced page has four side widths and a second unit list.
 * BuildBorderInfo reads only the side widths, cb_BorderMethod and cb_Color, so every simple-view
 * change is written through to those controls before anything is reported. The two colour buttons
 * are kept equal in the same way. Programmatic updates go through SetWidth and SetIndex, which
 * block signals. While FDrawFlag is false, OnBorderChange only re-enables controls. While
 * FIsProfileFill is true, ProfileChange is never emitted.
 */
#include "shell/panels/border_panel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>

#include "engine/convert_command.h"
#include "geometry/border_manager.h"
#include "shell/panels/border_summary.h"
#include "ui_border_panel.h"

namespace lumora {

namespace {

constexpr int kSimplePage = 0;
constexpr int kAdvancedPage = 1;
constexpr int kImageBorderOn = 12;
constexpr int kImageBorderOff = 18;

// Any method value other than percent is treated as pixels; ModeOf and MaximumOf follow the same
// rule.
int MethodOf(std::int32_t BorderMethod) {
  return BorderMethod == kBorderByPercent ? kBorderByPercent : kBorderByPixel;
}

TBorderMode ModeOf(int Method) {
  return Method == kBorderByPercent ? TBorderMode::byPersent : TBorderMode::byPixel;
}

int MaximumOf(int Method) {
  return Method == kBorderByPercent ? kBorderMaxPercent : kBorderMaxPixels;
}

// Sets a width without its change handling. The maximum is raised first so that a value about to
// be converted is never cut to the old unit's limit; the unit's own limit then applies.
void SetWidth(QSpinBox* Edit, int Value, int Maximum) {
  const QSignalBlocker Blocker(Edit);
  Edit->setMaximum(kBorderMaxPixels);
  Edit->setValue(Value);
  // If Value is above Maximum, lowering the maximum also lowers the value to it, with signals
  // still blocked.
  Edit->setMaximum(Maximum);
}

void SetIndex(QComboBox* List, int Index) {
  const QSignalBlocker Blocker(List);
  List->setCurrentIndex(Index);
}

}  // namespace

TBorderPanel::TBorderPanel(QWidget* Parent) : QWidget(Parent), ui(new Ui::TBorderPanel) {
  ui->setupUi(this);

  // Speed buttons: the clicked one stays down, the other comes up.
  auto* TypeGroup = new QButtonGroup(this);
  TypeGroup->setExclusive(true);
  TypeGroup->addButton(ui->btn_borderbySimple);
  TypeGroup->addButton(ui->btn_borderbyAdvance);

  // The starting unit is the advanced list's index from the form, and the side maxima follow it.
  const int Method = ui->cb_BorderMethod->currentIndex();
  FBorderMethod = ModeOf(Method);
  for (QSpinBox* Edit : {ui->sedt_Left, ui->sedt_Right, ui->sedt_Top, ui->sedt_Bottom})
    Edit->setMaximum(MaximumOf(Method));
  ui->sedt_BorderWidth->setMaximum(MaximumOf(ui->cb_BorderSameMethod->currentIndex()));
  // The panel opens on the simple page.
  ShowPage(false);

  connect(ui->cb_ApplyBorder, &QCheckBox::toggled, this, &TBorderPanel::OnBorderChange);
  for (QSpinBox* Edit : {ui->sedt_Left, ui->sedt_Right, ui->sedt_Top, ui->sedt_Bottom})
    connect(Edit, &QSpinBox::valueChanged, this, &TBorderPanel::OnBorderChange);
  connect(ui->sedt_BorderWidth, &QSpinBox::valueChanged, this,
          &TBorderPanel::sedt_BorderWidthChange);
  connect(ui->cb_BorderMethod, &QComboBox::currentIndexChanged, this,
          &TBorderPanel::BorderMethodChange);
  connect(ui->cb_BorderSameMethod, &QComboBox::currentIndexChanged, this,
          &TBorderPanel::cb_BorderSameMethodChange);
  connect(ui->cb_Color, &TColorButton::ColorChanged, this, &TBorderPanel::cb_ColorChangeColor);
  connect(ui->cb_BorderColor, &TColorButton::ColorChanged, this,
          &TBorderPanel::cb_BorderColorChangeColor);
  connect(TypeGroup, &QButtonGroup::buttonClicked, this, &TBorderPanel::BorderTypeClick);

  // Controls start enabled or disabled to match the checkbox before any profile is applied.
  EnableBorderControls();
}

TBorderPanel::~TBorderPanel() = default;

TBorderInfo TBorderPanel::BuildBorderInfo() const {
  return lumora::BuildBorderInfo(TBorderValues{
      .Left = static_cast<double>(ui->sedt_Left->value()),
      .Right = static_cast<double>(ui->sedt_Right->value()),
      .Top = static_cast<double>(ui->sedt_Top->value()),
      .Bottom = static_cast<double>(ui->sedt_Bottom->value()),
      .Color = ui->cb_Color->Color(),
      .Method = ui->cb_BorderMethod->currentIndex(),
      .Enabled = IsBorderEnabled(),
  });
}

TBorderInfo TBorderPanel::BuildProfileBorderInfo() const {
  TBorderInfo Info = BuildBorderInfo();
  // Only the profile form records which page is shown; the job form from BuildBorderInfo does not
  // set Mode here.
  Info.Mode = ui->btn_borderbyAdvance->isChecked();
  return Info;
}

bool TBorderPanel::IsBorderEnabled() const {
  return ui->cb_ApplyBorder->isChecked();
}

void TBorderPanel::ApplyBorderInfo(const TBorderInfo& Info) {
  ApplyBorderInfo(&Info);
}

void TBorderPanel::ApplyBorderInfo(const TBorderInfo* Info) {
  const bool WasFilling = FIsProfileFill;
  // The previous value is restored at the end rather than cleared, so a call nested in another
  // fill keeps the outer fill's suppression.
  FIsProfileFill = true;
  // A null Info only unchecks the border; all width, unit and colour controls keep their values.
  ui->cb_ApplyBorder->setChecked(Info != nullptr);
  if (Info) {
    const int Method = MethodOf(Info->BorderMethod);
    SetIndex(ui->cb_BorderMethod, Method);
    // Both unit lists get the same unit so the two pages agree.
    SetIndex(ui->cb_BorderSameMethod, Method);
    FBorderMethod = ModeOf(Method);
    // The common width writes through to all four sides; the advanced view then sets its own.
    SetWidth(ui->sedt_BorderWidth, Info->Left, MaximumOf(Method));
    // This spreads Info->Left to all four sides in the chosen unit; in the simple view every side
    // equals Left.
    sedt_BorderWidthChange();
    ui->cb_Color->SetColor(Info->Color);
    ShowPage(Info->Mode);
    // In the advanced view the four sides then take their own values from Info.
    if (Info->Mode) SetAdvancedWidths(*Info, Method);
  }
  // Updates enabled state and, if FDrawFlag is set, emits the summary and preview signals;
  // ProfileChange stays blocked by FIsProfileFill.
  OnBorderChange();
  FIsProfileFill = WasFilling;
}

QString TBorderPanel::Summary() const {
  return BorderSummaryText(BuildBorderInfo());
}

QString TBorderPanel::ShortSummary() const {
  return ShortBorderSummaryText(BuildBorderInfo());
}

int TBorderPanel::ImageIndex() const {
  return IsBorderEnabled() ? kImageBorderOn : kImageBorderOff;
}

// Converting widths between units needs this size; BorderMethodChange and
// cb_BorderSameMethodChange use it.
void TBorderPanel::SetReferenceSize(QSize Size) {
  // An empty size (no image selected) is a reference of 0, which the conversions leave alone.
  FReference = Size.isValid() ? Size : QSize(0, 0);
}

QMargins TBorderPanel::GetPreviewBorderWidths(QSize Resampled, QSize PreviewPicture) const {
  return lumora::GetPreviewBorderWidths(BuildBorderInfo(), Resampled, PreviewPicture);
}

// ---- Handlers ----

void TBorderPanel::OnBorderChange() {
  EnableBorderControls();
  // With drawing off, nothing is reported; the caller that turned it off reports once at the end.
  if (!FDrawFlag) return;
  NotifyProfileChange();
  emit SummaryChanged();
  emit PreviewChange();
}

void TBorderPanel::BorderTypeClick(QAbstractButton* Sender) {
  const bool Advanced = Sender == ui->btn_borderbyAdvance;
  // Clicking the button that is already down leaves Changed false, so values are not copied and no
  // profile change is reported.
  const bool Changed = Advanced != IsAdvancedPage();
  ShowPage(Advanced);
  if (Changed) pgcl_BorderMethodChange();
  emit SummaryChanged();
  if (Changed) NotifyProfileChange();
  emit PreviewChange();
}

void TBorderPanel::pgcl_BorderMethodChange() {
  const bool WasDrawing = FDrawFlag;
  FDrawFlag = false;
  // Moving to the advanced page gives all four sides the common width and unit. Moving back makes
  // the left side's width the common width and spreads it to all sides. For example, sides 5, 10,
  // 15 and 20 all become 5.
  if (IsAdvancedPage()) {
    const int Method = ui->cb_BorderSameMethod->currentIndex();
    SetIndex(ui->cb_BorderMethod, Method);
    FBorderMethod = ModeOf(Method);
    const int Width = ui->sedt_BorderWidth->value();
    SetAdvancedWidths(TBorderInfo{.Left = Width, .Right = Width, .Top = Width, .Bottom = Width},
                      Method);
  } else {
    SetIndex(ui->cb_BorderSameMethod, ui->cb_BorderMethod->currentIndex());
    SetWidth(ui->sedt_BorderWidth, ui->sedt_Left->value(), ui->sedt_Left->maximum());
    // The simple view shows one width: the four sides take it, so the job matches the view.
    sedt_BorderWidthChange();
  }
  FDrawFlag = WasDrawing;
}

void TBorderPanel::BorderMethodChange() {
  const int Method = ui->cb_BorderMethod->currentIndex();
  const bool WasDrawing = FDrawFlag;
  FDrawFlag = false;
  FBorderMethod = ModeOf(Method);
  TBorderInfo Values = BuildBorderInfo();
  // The four side widths are converted to the new unit against FReference and written back with
  // the new unit's maximum.
  ConvertBorderValues(Values, Method, FReference);
  SetAdvancedWidths(Values, Method);
  FDrawFlag = WasDrawing;
  OnBorderChange();
}

void TBorderPanel::cb_BorderSameMethodChange() {
  // The change is ignored while drawing is off, so the width is not converted twice during a
  // multi-step update.
  if (!FDrawFlag) return;
  FDrawFlag = false;
  const int Method = ui->cb_BorderSameMethod->currentIndex();
  // The advanced list still holds the unit the width is in.
  const bool Convert = ui->cb_BorderMethod->currentIndex() != Method;
  int Width = ui->sedt_BorderWidth->value();
  // Without a reference width no conversion is possible; the number is kept and read in the new
  // unit.
  if (Convert && FReference.width() > 0) {
    Width = Method == kBorderByPercent ? BorderPixelsToPercent(Width, FReference.width())
                                       : BorderPercentToPixels(Width, FReference.width());
  }
  SetWidth(ui->sedt_BorderWidth, Width, MaximumOf(Method));
  // Drawing was on at entry (see the early return), so setting it back to true restores the state
  // it had.
  FDrawFlag = true;
  // Also without a reference size the unit goes through to the sides, so the job uses the unit
  // the user sees.
  sedt_BorderWidthChange();
}

void TBorderPanel::sedt_BorderWidthChange() {
  const int Method = ui->cb_BorderSameMethod->currentIndex();
  // The common unit becomes the advanced unit, so the job uses what the simple view shows.
  SetIndex(ui->cb_BorderMethod, Method);
  FBorderMethod = ModeOf(Method);
  const bool WasDrawing = FDrawFlag;
  FDrawFlag = false;
  const int Width = ui->sedt_BorderWidth->value();
  // Each side gets the common width, with the unit's maximum applied.
  SetAdvancedWidths(TBorderInfo{.Left = Width, .Right = Width, .Top = Width, .Bottom = Width},
                    Method);
  FDrawFlag = WasDrawing;
  OnBorderChange();
}

void TBorderPanel::cb_ColorChangeColor() {
  {
    // Blocking cb_BorderColor keeps its handler from copying the colour straight back and
    // reporting the change a second time.
    const QSignalBlocker Blocker(ui->cb_BorderColor);
    ui->cb_BorderColor->SetColor(ui->cb_Color->Color());
  }
  OnBorderChange();
}

void TBorderPanel::cb_BorderColorChangeColor() {
  // The advanced button's own handling copies it back and reports the change.
  if (ui->cb_Color->Color() != ui->cb_BorderColor->Color())
    ui->cb_Color->SetColor(ui->cb_BorderColor->Color());
}

// ---- Helpers ----

void TBorderPanel::EnableBorderControls() {
  const bool On = IsBorderEnabled();
  // Every border control follows the checkbox; the checkbox itself is left enabled.
  const QList<QWidget*> Controls = {
      ui->sedt_Left,          ui->sedt_Right,          ui->sedt_Top,        ui->sedt_Bottom,
      ui->cb_Color,           ui->cb_BorderColor,      ui->cb_BorderMethod, ui->cb_BorderSameMethod,
      ui->sedt_BorderWidth,   ui->lbl_BorderColor,     ui->lbl_BorderWidth, ui->lbl_Color,
      ui->lbl_Left,           ui->lbl_Right,           ui->lbl_Top,         ui->lbl_Bottom,
      ui->btn_borderbySimple, ui->btn_borderbyAdvance,
  };
  for (QWidget* Control : Controls)
    Control->setEnabled(On);
}

void TBorderPanel::SetAdvancedWidths(const TBorderInfo& Values, int Method) {
  // All four sides share the unit's maximum, so a pixel width is not clamped to the percent limit
  // and the reverse.
  const int Maximum = MaximumOf(Method);
  SetWidth(ui->sedt_Left, Values.Left, Maximum);
  SetWidth(ui->sedt_Right, Values.Right, Maximum);
  SetWidth(ui->sedt_Top, Values.Top, Maximum);
  SetWidth(ui->sedt_Bottom, Values.Bottom, Maximum);
}

void TBorderPanel::ShowPage(bool Advanced) {
  ui->btn_borderbyAdvance->setChecked(Advanced);
  ui->btn_borderbySimple->setChecked(!Advanced);
  QStackedWidget* Pages = ui->pgcl_BorderMethod;
  Pages->setCurrentIndex(Advanced ? kAdvancedPage : kSimplePage);
  // The stack takes the height of the page shown, so the simple view leaves no empty rows.
  for (int Index = 0; Index < Pages->count(); ++Index) {
    const QSizePolicy::Policy Policy =
        Index == Pages->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
    // Hidden pages get an Ignored policy so their size does not count toward the stack's height.
    Pages->widget(Index)->setSizePolicy(Policy, Policy);
  }
  Pages->updateGeometry();
}

bool TBorderPanel::IsAdvancedPage() const {
  return ui->pgcl_BorderMethod->currentIndex() == kAdvancedPage;
}

void TBorderPanel::NotifyProfileChange() {
  // Changes made by ApplyBorderInfo come from a profile, so they are not reported as profile
  // edits.
  if (!FIsProfileFill) emit ProfileChange();
}

}  // namespace lumora
