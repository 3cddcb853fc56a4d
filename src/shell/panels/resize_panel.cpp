/*
 * Runs the resize page: an enable box, a by-size page and a by-percent page switched by two
 * exclusive buttons, preset lists filled from the resize manager, and unit conversion of the width
 * and height. Control changes end in SettingChanged. It sends ProfileChange unless a profile is
 * being applied (FIsProfileFill). It then sends SummaryChanged and PreviewChange, except while a
 * preset fill or unit conversion is writing the controls (FIsPresetFill, FFlag). Records are built
 * from the controls and applied back to them. FAllowed, set from outside, switches resizing off
 * whatever the box says.
 */
#include "shell/panels/resize_panel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>

#include <cmath>

#include "base/utility.h"
#include "geometry/resize_manager.h"
#include "ui_resize_panel.h"

namespace lumora {

namespace {

// Positions of the two pages in the pgcl_resize stack; IsPercentPage compares against
// kPercentPage.
constexpr int kSizePage = 0;
constexpr int kPercentPage = 1;
// The two values ImageIndex returns, for resizing on and off.
constexpr int kImageResizeOn = 8;
constexpr int kImageResizeOff = 14;
constexpr int kSummaryLength = 20;
// The percent preset chosen at start: the fourth one (list position 4, after "Custom").
constexpr int kStartPercentPreset = 4;
// Decimals shown for inches and millimetres; pixels take none.
constexpr int kUnitDecimals = 3;
// Positions in cbb_resizeRule. RuleIcon, SizeSettings and ApplySizeSettings all use this
// numbering, and Crop is the last valid position.
constexpr int kRuleFit = 0;
constexpr int kRuleStretch = 1;
constexpr int kRuleCenter = 2;
constexpr int kRuleCrop = 3;
// Filter position used when a filter list has no selection, or when a record holds a filter
// outside 0 to 2.
constexpr int kDefaultFilter = 1;
constexpr int kListMinimumChars = 8;

// Halves to even, as every setting of the program rounds.
int RoundEven(double Value) {
  // For example, 1023.5 gives 1024 and 1024.5 also gives 1024, under the default rounding mode
  // that nearbyint follows.
  return static_cast<int>(std::nearbyint(Value));
}

// An unselected list counts as Fallback.
int PositionOr(const QComboBox* List, int Fallback) {
  const int Index = List->currentIndex();
  // currentIndex is -1 when nothing is selected, which includes an empty list.
  return Index < 0 ? Fallback : Index;
}

// The picture of a fitting rule: the box as a frame, the picture as a filled area in it.
QIcon RuleIcon(int Rule) {
  constexpr int kSide = 32;
  QPixmap Pixmap(kSide, kSide);
  Pixmap.fill(Qt::transparent);
  QPainter Painter(&Pixmap);
  // The frame is 24 by 20 pixels at (4,6) in the 32-pixel square, and each rule's picture is
  // placed against it.
  const QRect Box(4, 6, 24, 20);
  QRect Picture;
  switch (Rule) {
    case kRuleFit:
      Picture = QRect(7, 6, 18, 20);  // inside the box, proportions kept
      break;
    case kRuleStretch:
      Picture = Box;  // exactly the box
      break;
    case kRuleCenter:
      Painter.fillRect(Box, QColor(0xD8, 0xD8, 0xD8));  // the canvas around the picture
      Picture = QRect(9, 10, 14, 12);
      break;
    default:
      Picture = QRect(1, 6, 30, 20);  // covering the box, cut at its sides
      break;
  }
  Painter.fillRect(Picture.intersected(QRect(0, 0, kSide, kSide)), QColor(0x4A, 0x90, 0xD9));
  Painter.setPen(QPen(QColor(0x33, 0x33, 0x33), 2));
  // The frame is drawn after the fills so it sits on top; shrinking it by one pixel keeps the
  // 2-pixel pen inside Box.
  Painter.drawRect(Box.adjusted(1, 1, -1, -1));
  return QIcon(Pixmap);
}

void SetIndex(QComboBox* List, int Index) {
  // Moves the list without running its currentIndexChanged handler.
  const QSignalBlocker Blocker(List);
  List->setCurrentIndex(Index);
}

}  // namespace

TResizePanel::TResizePanel(QWidget* Parent) : QWidget(Parent), ui(new Ui::TResizePanel) {
  ui->setupUi(this);

  // Long entries ("Bicubic (For smooth gradients)") must not widen the page past its column: the
  // lists take the width the page gives them.
  for (QComboBox* List : {ui->cbb_sizePreset, ui->cbb_resizeRule, ui->cbb_policy,
                          ui->cbb_resizeFilter, ui->cbb_percentPreset, ui->cbb_percentFilter}) {
    List->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    List->setMinimumContentsLength(kListMinimumChars);
  }
  for (int Rule = kRuleFit; Rule <= kRuleCrop; ++Rule)
    ui->cbb_resizeRule->setItemIcon(Rule, RuleIcon(Rule));
  // The background defaults to white. Its button stays hidden until the Center rule is chosen.
  ui->btn_resizeBackground->SetColor(0x00FFFFFF);
  ShowBackground(false);
  // The start size is 1024 by 768. These calls come before any handler is connected, so they
  // report nothing.
  ui->edt_resizeWidth->setValue(1024);
  ui->edt_resizeHeight->setValue(768);
  // Sets the bounds for the unit the list starts on. FResizeUnit then records that unit, which is
  // the one cbb_resizeUnitChange converts from.
  SetSizeUnitBounds(ui->cbb_resizeUnit->currentIndex());
  FResizeUnit = ui->cbb_resizeUnit->currentIndex();

  // Speed buttons: the clicked one stays down, the other comes up.
  auto* TypeGroup = new QButtonGroup(this);
  TypeGroup->setExclusive(true);
  TypeGroup->addButton(ui->btn_resizeBySize);
  TypeGroup->addButton(ui->btn_resizeByPercent);
  // The page starts on sizes, with the advanced controls hidden.
  ShowPage(false);
  ShowAdvanced(false);

  connect(ui->cb_resizeEnable, &QCheckBox::toggled, this, &TResizePanel::cb_resizeEnableClick);
  connect(TypeGroup, &QButtonGroup::buttonClicked, this, &TResizePanel::ResizeTypeClick);
  connect(ui->cbb_sizePreset, &QComboBox::currentIndexChanged, this,
          &TResizePanel::cbb_sizePresetChange);
  connect(ui->cbb_percentPreset, &QComboBox::currentIndexChanged, this,
          &TResizePanel::cbb_percentPresetChange);
  for (QDoubleSpinBox* Edit : {ui->edt_resizeWidth, ui->edt_resizeHeight})
    connect(Edit, &QDoubleSpinBox::valueChanged, this, &TResizePanel::ResizeSizeChange);
  connect(ui->edt_resolution, &QSpinBox::valueChanged, this, &TResizePanel::edt_resolutionChange);
  connect(ui->cbb_resizeUnit, &QComboBox::currentIndexChanged, this,
          &TResizePanel::cbb_resizeUnitChange);
  connect(ui->cbb_resizeRule, &QComboBox::currentIndexChanged, this,
          &TResizePanel::cbb_resizeRuleChange);
  connect(ui->cb_preserveRatio, &QCheckBox::toggled, this, &TResizePanel::cb_preserveRatioClick);
  for (QComboBox* List : {ui->cbb_policy, ui->cbb_resizeFilter})
    connect(List, &QComboBox::currentIndexChanged, this, &TResizePanel::ResizeSizeChange);
  connect(ui->cb_switchSide, &QCheckBox::toggled, this, &TResizePanel::ResizeSizeChange);
  connect(ui->btn_resizeBackground, &TColorButton::ColorChanged, this,
          &TResizePanel::ResizeSizeChange);
  connect(ui->edt_percent, &QSpinBox::valueChanged, this, &TResizePanel::ResizePercentChange);
  connect(ui->cbb_percentFilter, &QComboBox::currentIndexChanged, this,
          &TResizePanel::ResizePercentChange);
  connect(ui->llbl_resizeAdvance, &QPushButton::clicked, this,
          &TResizePanel::llbl_resizeAdvanceClick);

  // Runs after every connection so the page buttons and the stack start enabled or disabled by the
  // box's start state and FAllowed.
  EnableResizeControls();
}

TResizePanel::~TResizePanel() = default;

void TResizePanel::SetResizeManager(TKtResizeManager& Manager) {
  // Kept for the preset handlers, which read preset n-1 from it for list position n.
  FResizeManager = &Manager;
  const bool WasFilling = FIsProfileFill;
  // Filling the lists must not count as a settings change.
  FIsProfileFill = true;
  for (QComboBox* List : {ui->cbb_sizePreset, ui->cbb_percentPreset}) {
    // Blocked so that clearing the list and adding the Custom entry run no preset handler. The
    // preset names added after the blocker ends leave position 0 where it is.
    const QSignalBlocker Blocker(List);
    List->clear();
    List->addItem(tr("Custom"));
  }
  for (int Index = 0; Index < Manager.SizePresetCount(); ++Index)
    ui->cbb_sizePreset->addItem(Manager.GetSizePreset(Index)->Name);
  for (int Index = 0; Index < Manager.PercentPresetCount(); ++Index)
    ui->cbb_percentPreset->addItem(Manager.GetPercentPreset(Index)->Name);
  SetIndex(ui->cbb_sizePreset, 0);
  // Both lists start on Custom without their handlers running. When the manager has at least four
  // percent presets, position 4 (the fourth preset) is then selected with signals on.
  SetIndex(ui->cbb_percentPreset, 0);
  // The selection runs the preset handler, which copies the preset into the page.
  if (Manager.PercentPresetCount() >= kStartPercentPreset)
    ui->cbb_percentPreset->setCurrentIndex(kStartPercentPreset);
  FIsProfileFill = WasFilling;
}

// ---- Records ----

TResizeBySizeInfo TResizePanel::SizeSettings() const {
  TResizeBySizeInfo Info;
  // The spin boxes hold doubles; the record stores floats.
  Info.Width = static_cast<float>(ui->edt_resizeWidth->value());
  Info.Height = static_cast<float>(ui->edt_resizeHeight->value());
  Info.Unit = static_cast<std::uint8_t>(PositionOr(ui->cbb_resizeUnit, kUnitPixel));
  Info.Resolution = ui->edt_resolution->value();
  Info.Rule = static_cast<std::uint8_t>(PositionOr(ui->cbb_resizeRule, kRuleFit));
  Info.Switch = ui->cb_switchSide->isChecked();
  Info.Mode = static_cast<std::uint8_t>(PositionOr(ui->cbb_policy, 0));
  Info.Filter = PositionOr(ui->cbb_resizeFilter, kDefaultFilter);
  // The colour is taken only for Center and Crop; for Fit and Stretch the record keeps the
  // Background it was created with.
  if (Info.Rule == kRuleCenter || Info.Rule == kRuleCrop)
    Info.Background = ui->btn_resizeBackground->Color();
  return Info;
}

TResizeByPercentInfo TResizePanel::PercentSettings() const {
  return TResizeByPercentInfo{.Percent = ui->edt_percent->value(),
                              .Filter = PositionOr(ui->cbb_percentFilter, kDefaultFilter)};
}

std::shared_ptr<TResizeInfo> TResizePanel::BuildResizeInfo() const {
  auto Info = std::make_shared<TResizeInfo>();
  // When resizing is off, either because the format disallows it or the box is unchecked, the
  // record comes back as created, with no PInfo set here.
  if (!IsResizeOn()) return Info;
  if (IsPercentPage()) {
    Info->ResizeType = rtByPercent;
    Info->PInfo = std::make_shared<TResizeSubInfo>(PercentSettings());
  } else {
    Info->ResizeType = rtBySize;
    Info->PInfo = std::make_shared<TResizeSubInfo>(SizeSettings());
  }
  return Info;
}

std::shared_ptr<TResizeInfo> TResizePanel::BuildProfileResizeInfo() const {
  // The profile follows the box alone, whether or not the format allows resizing.
  if (!ui->cb_resizeEnable->isChecked()) return nullptr;
  // Unlike BuildResizeInfo, an unchecked box gives no record at all, while a checked one gives a
  // record even if FAllowed is false.
  auto Info = std::make_shared<TResizeInfo>();
  if (IsPercentPage()) {
    Info->ResizeType = rtByPercent;
    Info->PInfo = std::make_shared<TResizeSubInfo>(PercentSettings());
  } else {
    TResizeBySizeInfo Size = SizeSettings();
    // Only the profile's size is rounded, with RoundEven: 1024.4 becomes 1024 and 2.5 becomes 2.
    Size.Width = static_cast<float>(RoundEven(Size.Width));
    Size.Height = static_cast<float>(RoundEven(Size.Height));
    Info->ResizeType = rtBySize;
    Info->PInfo = std::make_shared<TResizeSubInfo>(Size);
  }
  return Info;
}

void TResizePanel::ApplyResizeInfo(const TResizeInfo* Info) {
  const bool WasFilling = FIsProfileFill;
  FIsProfileFill = true;
  // bySize and byPercent give the sub-record of that type or null. A null Info, or one of neither
  // type, unchecks the box and leaves both pages as they are.
  const TResizeBySizeInfo* Size = Info ? Info->bySize() : nullptr;
  const TResizeByPercentInfo* Percent = Info ? Info->byPercent() : nullptr;
  // setChecked runs cb_resizeEnableClick, which enables or disables the pages; its ProfileChange
  // is held back by FIsProfileFill.
  ui->cb_resizeEnable->setChecked(Size || Percent);
  if (Size) {
    ApplySizeSettings(*Size);
    ShowPage(false);
  } else if (Percent) {
    ApplyPercentSettings(*Percent);
    ShowPage(true);
  }
  UpdateResizeSummary();
  FIsProfileFill = WasFilling;
}

void TResizePanel::ApplySizeSettings(const TResizeBySizeInfo& Info) {
  // The resolution goes first: the bounds of inches and millimetres depend on it.
  ui->edt_resolution->setValue(Info.Resolution);
  // Units past millimetre fall back to pixels. The unit handler converts the current width and
  // height, and the record's own values then overwrite them.
  ui->cbb_resizeUnit->setCurrentIndex(Info.Unit <= kUnitMillimetre ? Info.Unit : kUnitPixel);
  ui->edt_resizeWidth->setValue(Info.Width);
  ui->edt_resizeHeight->setValue(Info.Height);
  // Setting the rule also sets the preserve-ratio box and the background's visibility, through
  // cbb_resizeRuleChange.
  ui->cbb_resizeRule->setCurrentIndex(Info.Rule <= kRuleCrop ? Info.Rule : kRuleFit);
  ui->btn_resizeBackground->SetColor(Info.Background);
  // The policy list has positions 0 to 2; any other value becomes 0.
  ui->cbb_policy->setCurrentIndex(Info.Mode <= 2 ? Info.Mode : 0);
  ui->cbb_resizeFilter->setCurrentIndex(Info.Filter >= 0 && Info.Filter <= 2 ? Info.Filter
                                                                             : kDefaultFilter);
  ui->cb_switchSide->setChecked(Info.Switch);
}

void TResizePanel::ApplyPercentSettings(const TResizeByPercentInfo& Info) {
  ui->edt_percent->setValue(Info.Percent);
  ui->cbb_percentFilter->setCurrentIndex(Info.Filter >= 0 && Info.Filter <= 2 ? Info.Filter
                                                                              : kDefaultFilter);
}

// ---- Enabling, summaries ----

void TResizePanel::SetResizeAllowed(bool Allowed) {
  // An unchanged permission does nothing, so no summary notice goes out.
  if (FAllowed == Allowed) return;
  FAllowed = Allowed;
  EnableResizeControls();
  UpdateResizeSummary();
}

bool TResizePanel::IsResizeOn() const {
  // Both must hold: a checked box alone does not resize while the format disallows it.
  return FAllowed && ui->cb_resizeEnable->isChecked();
}

QString TResizePanel::Summary() const {
  if (!IsResizeOn()) return tr("None");
  // cleanText drops the spin box's prefix and suffix, so a percent of 50 reads "50%".
  if (IsPercentPage()) return ui->edt_percent->cleanText() + QStringLiteral("%");
  // Indexed by unit: pixel, inch, millimetre. For example, 1024 by 768 in pixels reads "1024 X 768
  // pixel".
  static const char* const kUnitSuffix[] = {" pixel", " inches", " mm"};
  const int Unit = PositionOr(ui->cbb_resizeUnit, kUnitPixel);
  return ui->edt_resizeWidth->cleanText() + QStringLiteral(" X ") +
         ui->edt_resizeHeight->cleanText() + QString::fromLatin1(kUnitSuffix[Unit]);
}

QString TResizePanel::ShortSummary() const {
  return ShortenText(Summary(), kSummaryLength, kShortenTail);
}

int TResizePanel::ImageIndex() const {
  return IsResizeOn() ? kImageResizeOn : kImageResizeOff;
}

void TResizePanel::UpdateResizeSummary() {
  // Only the signal is sent; the window reads Summary and ShortSummary itself.
  emit SummaryChanged();
}

void TResizePanel::EnableResizeControls() {
  // The box follows FAllowed alone, while the page controls need the box checked as well.
  ui->cb_resizeEnable->setEnabled(FAllowed);
  const bool On = IsResizeOn();
  // Both pages with everything on them follow the box, and so do the page buttons.
  for (QWidget* Control :
       {static_cast<QWidget*>(ui->btn_resizeBySize), static_cast<QWidget*>(ui->btn_resizeByPercent),
        static_cast<QWidget*>(ui->pgcl_resize)})
    Control->setEnabled(On);
}

// ---- Handlers ----

void TResizePanel::SettingChanged() {
  // Only a profile fill holds back ProfileChange. The summary and preview also wait during a
  // preset fill or a unit conversion (FFlag), whose handler reports once at its end.
  if (!FIsProfileFill) emit ProfileChange();
  if (FIsPresetFill || FFlag) return;
  UpdateResizeSummary();
  emit PreviewChange();
}

void TResizePanel::cb_resizeEnableClick() {
  // Unlike SettingChanged, the enable box always refreshes the summary and preview, even during a
  // preset fill.
  EnableResizeControls();
  if (!FIsProfileFill) emit ProfileChange();
  UpdateResizeSummary();
  emit PreviewChange();
}

void TResizePanel::ResizeTypeClick(QAbstractButton* Sender) {
  const bool ByPercent = Sender == ui->btn_resizeByPercent;
  // A click on the button that is already pressed changes nothing.
  if (ByPercent == IsPercentPage()) return;
  ShowPage(ByPercent);
  SettingChanged();
}

void TResizePanel::cbb_sizePresetChange() {
  const int Index = ui->cbb_sizePreset->currentIndex();
  // Position 0 is Custom, so position 3 reads preset 2. Custom, or a missing manager, leaves the
  // page as it is.
  const TResizePreset* Preset =
      FResizeManager && Index > 0 ? FResizeManager->GetSizePreset(Index - 1) : nullptr;
  // A preset whose record is of the other type leaves the controls as they are.
  const TResizeBySizeInfo* Size = Preset && Preset->Info ? Preset->Info->bySize() : nullptr;
  if (Size) {
    const bool WasFilling = FIsPresetFill;
    // During the fill, the value handlers neither move the list back to Custom nor report.
    // SettingChanged below reports once.
    FIsPresetFill = true;
    ApplySizeSettings(*Size);
    FIsPresetFill = WasFilling;
  }
  SettingChanged();
}

void TResizePanel::cbb_percentPresetChange() {
  const int Index = ui->cbb_percentPreset->currentIndex();
  const TResizePreset* Preset =
      FResizeManager && Index > 0 ? FResizeManager->GetPercentPreset(Index - 1) : nullptr;
  const TResizeByPercentInfo* Percent =
      Preset && Preset->Info ? Preset->Info->byPercent() : nullptr;
  if (Percent) {
    const bool WasFilling = FIsPresetFill;
    FIsPresetFill = true;
    ApplyPercentSettings(*Percent);
    FIsPresetFill = WasFilling;
  }
  SettingChanged();
}

void TResizePanel::ResizeSizeChange() {
  // A change by hand puts the list back on Custom, with signals blocked so no preset handler runs.
  // A preset fill or a unit conversion keeps the chosen preset.
  if (!FIsPresetFill && !FFlag) SetIndex(ui->cbb_sizePreset, 0);
  SettingChanged();
}

void TResizePanel::ResizePercentChange() {
  if (!FIsPresetFill) SetIndex(ui->cbb_percentPreset, 0);
  SettingChanged();
}

void TResizePanel::edt_resolutionChange() {
  // The width and height stay in their unit; only what they may hold changes.
  SetSizeUnitBounds(FResizeUnit);
  // Reported as a size change, so the size preset list goes back to Custom.
  ResizeSizeChange();
}

void TResizePanel::cbb_resizeUnitChange() {
  // FResizeUnit still holds the old unit here, so both values are converted from it to the new
  // unit at the current resolution.
  const int Unit = PositionOr(ui->cbb_resizeUnit, kUnitPixel);
  const int Resolution = ui->edt_resolution->value();
  const double Width =
      ConvertResizeUnit(ui->edt_resizeWidth->value(), FResizeUnit, Unit, Resolution);
  const double Height =
      ConvertResizeUnit(ui->edt_resizeHeight->value(), FResizeUnit, Unit, Resolution);
  const bool WasPresetFill = FIsPresetFill;
  const bool WasConverting = FFlag;
  // Both flags stop the width and height handlers from resetting the preset and reporting. They
  // are restored before the single report at the end.
  FIsPresetFill = true;
  FFlag = true;
  SetSizeUnitBounds(Unit);
  ui->edt_resizeWidth->setValue(Width);
  ui->edt_resizeHeight->setValue(Height);
  FIsPresetFill = WasPresetFill;
  FFlag = WasConverting;
  // Recorded only after the conversion, so the next unit change converts from this unit.
  FResizeUnit = Unit;
  ResizeSizeChange();
}

void TResizePanel::SetSizeUnitBounds(int Unit) {
  double Min = 1;
  // Starting bounds, which GetResizeUnitBounds fills in for the unit and resolution.
  double Max = 9999;
  GetResizeUnitBounds(Unit, ui->edt_resolution->value(), Min, Max);
  const int Decimals = Unit == kUnitPixel ? 0 : kUnitDecimals;
  for (QDoubleSpinBox* Edit : {ui->edt_resizeWidth, ui->edt_resizeHeight}) {
    // Blocked because the new decimals and range can change the value, which must not run
    // ResizeSizeChange in the middle of the update.
    const QSignalBlocker Blocker(Edit);
    const double Value = Edit->value();
    Edit->setDecimals(Decimals);
    Edit->setRange(Min, Max);
    // A value the new bounds cut is reported like any other change by the caller.
    Edit->setValue(Value);
  }
}

void TResizePanel::cbb_resizeRuleChange() {
  const int Rule = PositionOr(ui->cbb_resizeRule, kRuleFit);
  // The colour is offered only for Center, though SizeSettings also stores it for Crop.
  ShowBackground(Rule == kRuleCenter);
  {
    // The box mirrors the rule; its own handler must not choose a rule back.
    const bool WasFilling = FIsPresetFill;
    FIsPresetFill = true;
    // The box is checked for Fit only: any other rule unchecks it.
    ui->cb_preserveRatio->setChecked(Rule == kRuleFit);
    FIsPresetFill = WasFilling;
  }
  ResizeSizeChange();
}

void TResizePanel::cb_preserveRatioClick() {
  // Ignored while cbb_resizeRuleChange mirrors the rule into the box, which stops the two handlers
  // from calling each other.
  if (FIsPresetFill) return;
  // Checking the box picks Fit and unchecking it picks Stretch; the rule handler then reports the
  // change.
  ui->cbb_resizeRule->setCurrentIndex(ui->cb_preserveRatio->isChecked() ? kRuleFit : kRuleStretch);
}

void TResizePanel::llbl_resizeAdvanceClick() {
  ShowAdvanced(!IsAdvanced());
}

// ---- Page helpers ----

void TResizePanel::ShowPage(bool ByPercent) {
  // The buttons are set here as well, so a page chosen by a record shows the right button pressed.
  ui->btn_resizeByPercent->setChecked(ByPercent);
  ui->btn_resizeBySize->setChecked(!ByPercent);
  QStackedWidget* Pages = ui->pgcl_resize;
  Pages->setCurrentIndex(ByPercent ? kPercentPage : kSizePage);
  // The stack takes the height of the page shown, so the short percent page leaves no gap.
  for (int Index = 0; Index < Pages->count(); ++Index) {
    const QSizePolicy::Policy Policy =
        Index == Pages->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
    // Ignored pages ask for no space, so the stack's size follows the visible page only.
    Pages->widget(Index)->setSizePolicy(Policy, Policy);
  }
  Pages->updateGeometry();
}

void TResizePanel::ShowBackground(bool Show) {
  ui->lbl_resizeBackground->setVisible(Show);
  ui->btn_resizeBackground->setVisible(Show);
}

bool TResizePanel::IsPercentPage() const {
  return ui->pgcl_resize->currentIndex() == kPercentPage;
}

void TResizePanel::ShowAdvanced(bool Show) {
  ui->llbl_resizeAdvance->setText(Show ? tr("<< Simple") : tr("Advanced >>"));
  for (QWidget* Control :
       {static_cast<QWidget*>(ui->cb_switchSide), static_cast<QWidget*>(ui->lbl_policy),
        static_cast<QWidget*>(ui->cbb_policy), static_cast<QWidget*>(ui->lbl_resizeFilter),
        static_cast<QWidget*>(ui->cbb_resizeFilter)})
    Control->setVisible(Show);
}

bool TResizePanel::IsAdvanced() const {
  // The link's caption holds the view state: "<< Simple" means the advanced controls are shown. It
  // is compared without regard to case against the same translated text that ShowAdvanced writes.
  return ui->llbl_resizeAdvance->text().compare(tr("<< Simple"), Qt::CaseInsensitive) == 0;
}

}  // namespace lumora
