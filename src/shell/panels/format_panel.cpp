/*
 * Builds and runs the output format page: a grid of exclusive format buttons, a matching exclusive
 * radio menu, a stack with one option page per format, and the option handlers. SetupFormats must
 * run once first. It fills the name array from kFormatTable, creates items and buttons, fills the
 * option lists, applies each format's default record and shows the current page, all with
 * FIsFilling raised so NotifyProfileChange and OneDocumentChanged stay silent. Every format choice
 * ends in SwitchFormat, which syncs button and menu item, shows the page and emits FormatSwitched.
 */
#include "shell/panels/format_panel.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLatin1StringView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>

#include "shell/message_service.h"
#include "shell/panels/gif_delay_edit.h"
#include "ui_format_panel.h"

namespace lumora {

namespace {

// Wraps the string_view's bytes as Latin-1; names from kFormatTable become object names and
// captions this way.
QString Latin1(std::string_view Text) {
  return QLatin1StringView(Text.data(), static_cast<qsizetype>(Text.size()));
}

// Icon sizes ticked at start; bit N of this mask belongs to box N of IcoSizeBoxes.
constexpr unsigned kIcoStartSizes = icoSize48 | icoSize32 | icoSize16;

// Format buttons fill a grid five to a row, each at least 55 by 45 pixels and stretching sideways.
constexpr int kFormatButtonsPerRow = 5;
constexpr int kFormatButtonWidth = 55;
constexpr int kFormatButtonHeight = 45;

// Sets a line edit's text without textChanged, so a handler that reports the change itself does
// not report it twice.
void SetTextQuietly(QLineEdit* Edit, const QString& Text) {
  const QSignalBlocker Blocker(Edit);
  Edit->setText(Text);
}

// Controls whose changes run a handler of their own, which sends the change notice itself.
bool HasOwnHandler(std::string_view Control) {
  // Each name here is connected by hand in ConnectHandlers; listing it keeps ConnectHandlers from
  // adding a second, plain NotifyProfileChange connection.
  return Control == "cbb_tifCompression" || Control == "cbb_tifBitDepth" ||
         Control == "cb_pdfInOne" || Control == "cb_tiffInOne" || Control == "cb_animatedGif" ||
         Control == "cb_icoAutoSize";
}

// Keeps one of a slider + spin edit pair equal to the other without a second change notice.
void CopyValueQuietly(int Value, QSlider* Slider, QSpinBox* Edit) {
  const QSignalBlocker SliderBlocker(Slider);
  const QSignalBlocker EditBlocker(Edit);
  Slider->setValue(Value);
  Edit->setValue(Value);
}

// False while the user has cleared the spin edit to type a new number.
bool SpinEditHasNumber(const QSpinBox* Edit) {
  return !Edit->cleanText().isEmpty();
}

}  // namespace

TFormatPanel::TFormatPanel(QWidget* Parent) : QWidget(Parent), ui(new Ui::TFormatPanel) {
  ui->setupUi(this);
  // The GIF delay text is checked by TGifDelayValidator as it is typed.
  ui->edt_GifFrame->setValidator(new TGifDelayValidator(ui->edt_GifFrame));
  // Ten visible rows show all compression levels, 0 to 9, without scrolling.
  ui->cbb_pngCompression->setMaxVisibleItems(10);
  ui->pgcl_PagCtl->setCurrentWidget(ui->pg_Jpg);
  // Label widths depend on the font, so they are equalised here and again on font or style
  // changes.
  AlignLabelColumns();
  // Handlers are connected before the option lists are filled; SetupFormats fills them later with
  // signals blocked.
  ConnectHandlers();
}

TFormatPanel::~TFormatPanel() = default;

void TFormatPanel::SetupFormats(QMenu* ConvertTo) {
  // A second call finds the array filled and returns, so menu items and buttons are not created
  // twice.
  if (!FFormatArray.isEmpty()) return;
  FIsFilling = true;
  // The array index is the format number, which the buttons and menu items also use.
  for (const TFormatTableEntry& Entry : kFormatTable)
    FFormatArray.append(Latin1(Entry.Name));
  CreateFormatItems(ConvertTo);
  CreateFormatButtons();
  FillOptionLists();
  ApplyStartValues();
  ShowFormatPage();
  FIsFilling = false;
}

void TFormatPanel::CreateFormatItems(QMenu* ConvertTo) {
  // Without a menu no items are made, and only the buttons offer the choice.
  if (!ConvertTo) return;
  FFormatItemGroup = new QActionGroup(this);
  FFormatItemGroup->setExclusive(true);
  for (int Index = 0; Index < kImageFormatCount; ++Index) {
    QAction* Item = ConvertTo->addAction(FFormatArray[Index]);
    Item->setObjectName(FFormatArray[Index]);
    Item->setCheckable(true);
    // The item of the current format starts checked.
    Item->setChecked(Index == FFormat);
    FFormatItemGroup->addAction(Item);
    FFormatItems[Index] = Item;
  }
  connect(FFormatItemGroup, &QActionGroup::triggered, this, &TFormatPanel::FormatItemClick);
}

void TFormatPanel::CreateFormatButtons() {
  FFormatButtonGroup = new QButtonGroup(this);
  FFormatButtonGroup->setExclusive(true);
  auto* Grid = qobject_cast<QGridLayout*>(ui->gp_Format->layout());
  for (int Index = 0; Index < kImageFormatCount; ++Index) {
    // The caption is a translated "To " plus the name, while the object name is "To" plus the
    // untranslated name, which FormatButtonClick parses back.
    auto* Button = new QPushButton(tr("To ") + FFormatArray[Index], ui->gp_Format);
    Button->setObjectName(QStringLiteral("To") + FFormatArray[Index]);
    Button->setCheckable(true);
    Button->setMinimumSize(kFormatButtonWidth, kFormatButtonHeight);
    Button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The pressed button stands out in bold: the checked look of a push button alone is faint.
    connect(Button, &QPushButton::toggled, Button, [Button](bool Pressed) {
      QFont Font = Button->font();
      Font.setBold(Pressed);
      Button->setFont(Font);
    });
    FFormatButtonGroup->addButton(Button, Index);
    // Index 7 goes to row 7 / 5 = 1, column 7 % 5 = 2.
    Grid->addWidget(Button, Index / kFormatButtonsPerRow, Index % kFormatButtonsPerRow);
    Button->setChecked(Index == FFormat);
    FFormatButtons[Index] = Button;
  }
  // buttonClicked fires on user clicks and click() but not on setChecked, so SwitchFormat's
  // syncing does not loop back here.
  connect(FFormatButtonGroup, &QButtonGroup::buttonClicked, this, &TFormatPanel::FormatButtonClick);
}

void TFormatPanel::FillOptionLists() {
  for (const TFormatTableEntry& Entry : kFormatTable)
    for (const TFormatOption& Option : Entry.Options) {
      if (Option.Kind != TOptionKind::Choice) continue;
      // Each Choice option names its combo box; signals are blocked so refilling does not run the
      // change handlers.
      auto* Box = findChild<QComboBox*>(Latin1(Option.Control));
      const QSignalBlocker Blocker(Box);
      Box->clear();
      // Captions are translated in kFormatOptionContext when the list is filled.
      for (const TOptionRow& Row : Option.Rows)
        Box->addItem(QCoreApplication::translate(kFormatOptionContext, Row.Caption));
    }
}

// The start values are those of a fresh record of each format.
void TFormatPanel::ApplyStartValues() {
  // Applying one default record per format sets the controls of every page, not just the one
  // shown.
  for (const TFormatTableEntry& Entry : kFormatTable)
    ApplyProfileFormat(DefaultFormatSettings(Entry.Format));
  // A profile brings icon sizes only with "AutoSize" off; the start set is ticked whatever the
  // mode.
  const std::array<QCheckBox*, 7> Sizes = IcoSizeBoxes();
  for (std::size_t Bit = 0; Bit < Sizes.size(); ++Bit) {
    const QSignalBlocker Blocker(Sizes[Bit]);
    // Signals are blocked, so IcoSizeClick's at-least-one check does not run on a half-built set.
    Sizes[Bit]->setChecked(kIcoStartSizes & (1u << Bit));
  }
  // Run once directly, so the TIFF quality and level rows match the start compression.
  cbb_tifCompressionChange(ui->cbb_tifCompression->currentIndex());
  // Enables or disables the size boxes to match the AutoSize box.
  IcoAutoSizeClick();
}

void TFormatPanel::ConnectHandlers() {
  // Lists and boxes without a handler of their own report their change and nothing else.
  for (const TFormatTableEntry& Entry : kFormatTable)
    for (const TFormatOption& Option : Entry.Options) {
      // Controls with their own handler are skipped, so each sends one notice, from that handler.
      if (HasOwnHandler(Option.Control)) continue;
      if (Option.Kind == TOptionKind::Choice)
        connect(findChild<QComboBox*>(Latin1(Option.Control)), &QComboBox::currentIndexChanged,
                this, &TFormatPanel::NotifyProfileChange);
      else if (Option.Kind == TOptionKind::Flag)
        connect(findChild<QCheckBox*>(Latin1(Option.Control)), &QCheckBox::toggled, this,
                &TFormatPanel::NotifyProfileChange);
    }

  // Both JPEG quality controls share one handler, which tells them apart by the sender passed in.
  connect(ui->sksl_JpgQuality, &QSlider::valueChanged, this,
          [this] { JpgQualityChange(ui->sksl_JpgQuality); });
  connect(ui->edt_jpgQuality, &QSpinBox::valueChanged, this,
          [this] { JpgQualityChange(ui->edt_jpgQuality); });
  connect(ui->sksl_jpgSmooth, &QSlider::valueChanged, this, &TFormatPanel::sksl_jpgSmoothChange);
  connect(ui->edt_jpgSmooth, &QSpinBox::valueChanged, this, &TFormatPanel::edt_jpgSmoothChange);
  connect(ui->sksl_tifCompressionQaulity, &QSlider::valueChanged, this,
          &TFormatPanel::sksl_tifCompressionQaulityChange);
  connect(ui->edt_tifCompressionQuality, &QSpinBox::valueChanged, this,
          &TFormatPanel::edt_tifCompressionQualityChange);
  connect(ui->cbb_tifCompression, &QComboBox::currentIndexChanged, this,
          &TFormatPanel::cbb_tifCompressionChange);
  connect(ui->cbb_tifBitDepth, &QComboBox::currentIndexChanged, this,
          &TFormatPanel::cbb_tifBitDepthChange);

  connect(ui->cb_pdfInOne, &QCheckBox::toggled, this, &TFormatPanel::cb_pdfInOneClick);
  connect(ui->cb_tiffInOne, &QCheckBox::toggled, this, &TFormatPanel::cb_tiffInOneClick);
  connect(ui->cb_animatedGif, &QCheckBox::toggled, this, &TFormatPanel::cb_animatedGifClick);
  connect(ui->edt_GifFrame, &QLineEdit::textChanged, this, &TFormatPanel::edt_GifFrameChange);

  const std::pair<QPushButton*, QWidget*> Links[] = {
      {ui->btn_jpgAdvanced, ui->pl_jpgAdvanced},
      {ui->btn_pngAdvanced, ui->pl_pngAdvanced},
      {ui->btn_tifAdvanced, ui->pl_tifAdvanced},
      {ui->btn_icoAdvanced, ui->pl_icoAdvanced},
  };
  // Each link shows or hides its own advanced panel.
  for (const auto& [Link, Panel] : Links)
    connect(Link, &QPushButton::clicked, this,
            [this, Link, Panel] { AdvancedLinkClick(Link, Panel); });

  connect(ui->cb_icoAutoSize, &QCheckBox::toggled, this, &TFormatPanel::IcoAutoSizeClick);
  for (QCheckBox* Box : IcoSizeBoxes())
    connect(Box, &QCheckBox::toggled, this, [this, Box] { IcoSizeClick(Box); });
}

// ---- Format choice ----

void TFormatPanel::SetFormat(TImageFormat Format) {
  // Out-of-range formats are ignored, leaving the current choice.
  if (static_cast<int>(Format) >= kImageFormatCount) return;
  FFormat = Format;
  SwitchFormat();
}

void TFormatPanel::ActivateFormatButton() {
  // click() runs the full user path through FormatButtonClick, so FormatSummaryChanged is sent as
  // well.
  if (QAbstractButton* Button = FFormatButtons[FFormat]) Button->click();
}

void TFormatPanel::FormatButtonClick(QAbstractButton* Button) {
  // Object names are "To" plus a format name, e.g. "ToPng" gives "Png" by mid(2), which is then
  // looked up in FFormatArray.
  const qsizetype Index = FFormatArray.indexOf(Button->objectName().mid(2));
  // The full name is compared again, so a button whose name only matches after its first two
  // characters is rejected.
  if (Index < 0 || QStringLiteral("To") + FFormatArray[Index] != Button->objectName()) return;
  FFormat = static_cast<TImageFormat>(Index);
  SwitchFormat();
  emit FormatSummaryChanged();
}

void TFormatPanel::FormatItemClick(QAction* Item) {
  Item->setChecked(true);  // a radio item stays on when clicked again
  const qsizetype Index = FFormatArray.indexOf(Item->objectName());
  if (Index < 0) return;
  FFormat = static_cast<TImageFormat>(Index);
  SwitchFormat();
}

void TFormatPanel::SwitchFormat() {
  // setChecked on the button and the item emits toggled but neither clicked nor triggered, so the
  // click handlers do not run again.
  if (QAbstractButton* Button = FFormatButtons[FFormat]) Button->setChecked(true);
  if (QAction* Item = FFormatItems[FFormat]) Item->setChecked(true);
  NotifyProfileChange();
  ShowFormatPage();
  // The window learns the format and whether the output goes into one document.
  emit FormatSwitched(FFormat, IsOneDocument());
}

void TFormatPanel::ShowFormatPage() {
  // Each format's OptionPage names a page widget; an unknown name leaves the current page shown.
  const QString PageName = Latin1(kFormatTable[FFormat].OptionPage);
  if (auto* Page = ui->pgcl_PagCtl->findChild<QWidget*>(PageName))
    ui->pgcl_PagCtl->setCurrentWidget(Page);
}

// Only PDF, TIFF and GIF can put all images into one document; every other format answers false.
bool TFormatPanel::IsOneDocument() const {
  switch (FFormat) {
    case ifPdf:
      return ui->cb_pdfInOne->isChecked();
    case ifTiff:
      return ui->cb_tiffInOne->isChecked();
    case ifGif:
      return ui->cb_animatedGif->isChecked();
    default:
      return false;
  }
}

// Empty for formats without a one-document mode.
QString TFormatPanel::OneDocumentName() const {
  switch (FFormat) {
    case ifPdf:
      return ui->edt_pdfName->text();
    case ifTiff:
      return ui->edt_tiffName->text();
    case ifGif:
      return ui->edt_gifName->text();
    default:
      return {};
  }
}

QString TFormatPanel::FormatButtonCaption() const {
  // Empty before the buttons exist or while none is pressed.
  const QAbstractButton* Pressed =
      FFormatButtonGroup ? FFormatButtonGroup->checkedButton() : nullptr;
  return Pressed ? Pressed->text() : QString();
}

// ---- Option handlers ----

void TFormatPanel::NotifyProfileChange() {
  if (!FIsFilling) emit ProfileChange();
}

void TFormatPanel::JpgQualityChange(QObject* Sender) {
  // A slider move always carries over, but a spin change only when the edit holds a number, so the
  // slider keeps its value while the edit is cleared for typing.
  if (Sender == ui->sksl_JpgQuality) {
    CopyValueQuietly(ui->sksl_JpgQuality->value(), ui->sksl_JpgQuality, ui->edt_jpgQuality);
  } else if (SpinEditHasNumber(ui->edt_jpgQuality)) {
    CopyValueQuietly(ui->edt_jpgQuality->value(), ui->sksl_JpgQuality, ui->edt_jpgQuality);
  }
  // The notice goes out even while the edit is empty.
  NotifyProfileChange();
}

void TFormatPanel::sksl_jpgSmoothChange() {
  CopyValueQuietly(ui->sksl_jpgSmooth->value(), ui->sksl_jpgSmooth, ui->edt_jpgSmooth);
  NotifyProfileChange();
}

void TFormatPanel::edt_jpgSmoothChange() {
  if (SpinEditHasNumber(ui->edt_jpgSmooth))
    CopyValueQuietly(ui->edt_jpgSmooth->value(), ui->sksl_jpgSmooth, ui->edt_jpgSmooth);
  NotifyProfileChange();
}

void TFormatPanel::sksl_tifCompressionQaulityChange() {
  CopyValueQuietly(ui->sksl_tifCompressionQaulity->value(), ui->sksl_tifCompressionQaulity,
                   ui->edt_tifCompressionQuality);
  NotifyProfileChange();
}

void TFormatPanel::edt_tifCompressionQualityChange() {
  if (SpinEditHasNumber(ui->edt_tifCompressionQuality))
    CopyValueQuietly(ui->edt_tifCompressionQuality->value(), ui->sksl_tifCompressionQaulity,
                     ui->edt_tifCompressionQuality);
  NotifyProfileChange();
}

// JPEG compression brings its quality row, ZIP its level row; the rows under them move down.
void TFormatPanel::cbb_tifCompressionChange(int Index) {
  // At most one extra row shows, since the index matches JPEG, ZIP or neither.
  const bool ShowQuality = Index == kTiffCompressionJpeg;
  const bool ShowLevel = Index == kTiffCompressionZip;
  ui->lbl_tifQuality->setVisible(ShowQuality);
  ui->pl_tifQuality->setVisible(ShowQuality);
  ui->lbl_tifZipLevel->setVisible(ShowLevel);
  ui->pl_tifZipLevel->setVisible(ShowLevel);
  // Fax compressions hold black and white only: the depth follows.
  if (!FApplyingRecord && IsBlackAndWhiteTiffCompression(Index) &&
      ui->cbb_tifBitDepth->currentIndex() != kTiffDepthOneBit) {
    {
      const QSignalBlocker Blocker(ui->cbb_tifBitDepth);
      ui->cbb_tifBitDepth->setCurrentIndex(kTiffDepthOneBit);
    }
    ShowTiffNotice(tr("Black-and-white compression: the bit depth is now 1."));
  } else {
    ShowTiffNotice({});
  }
  NotifyProfileChange();
}

void TFormatPanel::cbb_tifBitDepthChange(int Index) {
  // A colour depth cannot keep a fax compression: LZW takes its place.
  if (!FApplyingRecord && Index != kTiffDepthOneBit &&
      IsBlackAndWhiteTiffCompression(ui->cbb_tifCompression->currentIndex())) {
    {
      // Blocked, and the compression handler is called directly instead, so its rows update
      // without running through the signal.
      const QSignalBlocker Blocker(ui->cbb_tifCompression);
      ui->cbb_tifCompression->setCurrentIndex(kTiffCompressionLzw);
    }
    cbb_tifCompressionChange(kTiffCompressionLzw);
    // This notice replaces whatever cbb_tifCompressionChange has just shown.
    ShowTiffNotice(tr("More than two colours: the compression is now LZW."));
    // cbb_tifCompressionChange has already sent the profile notice, so it is not sent a second
    // time.
    return;
  }
  ShowTiffNotice({});
  NotifyProfileChange();
}

void TFormatPanel::ShowTiffNotice(const QString& Text) {
  ui->lbl_tifNotice->setText(Text);
  // An empty text hides the notice label.
  ui->lbl_tifNotice->setVisible(!Text.isEmpty());
}

void TFormatPanel::cb_pdfInOneClick() {
  const bool On = ui->cb_pdfInOne->isChecked();
  ui->lbl_pdfName->setEnabled(On);
  ui->edt_pdfName->setEnabled(On);
  // The name resets to a default whenever the box is toggled, and quietly, so only
  // OneDocumentChanged reports it.
  SetTextQuietly(ui->edt_pdfName, On ? tr("Untitled") : tr("None"));
  OneDocumentChanged();
}

void TFormatPanel::cb_tiffInOneClick() {
  const bool On = ui->cb_tiffInOne->isChecked();
  ui->lbl_tiffName->setEnabled(On);
  ui->edt_tiffName->setEnabled(On);
  SetTextQuietly(ui->edt_tiffName, On ? tr("Untitled") : tr("None"));
  OneDocumentChanged();
}

void TFormatPanel::cb_animatedGifClick() {
  const bool On = ui->cb_animatedGif->isChecked();
  for (QWidget* Control : std::initializer_list<QWidget*>{ui->edt_GifFrame, ui->lbl_gifMs,
                                                          ui->lbl_gifName, ui->edt_gifName})
    Control->setEnabled(On);
  SetTextQuietly(ui->edt_gifName, On ? tr("Untitled") : tr("None"));
  // With animation on the delay starts at kGifDelayMinMs; with it off the edit shows
  // GifDelayNoneText.
  SetTextQuietly(ui->edt_GifFrame, On ? QString::number(kGifDelayMinMs) : GifDelayNoneText());
  OneDocumentChanged();
}

void TFormatPanel::OneDocumentChanged() {
  // During SetupFormats FIsFilling holds back FormatSwitched as well as the profile notice.
  if (!FIsFilling) emit FormatSwitched(FFormat, IsOneDocument());
  NotifyProfileChange();
}

void TFormatPanel::edt_GifFrameChange() {
  NotifyProfileChange();
}

void TFormatPanel::AdvancedLinkClick(QPushButton* Link, QWidget* AdvancedPanel) {
  // isHidden reads the panel's own hidden flag, so the toggle works even while the page itself is
  // not visible.
  const bool Show = AdvancedPanel->isHidden();
  AdvancedPanel->setVisible(Show);
  Link->setText(Show ? tr("<< Simple") : tr("Advanced >>"));
}

void TFormatPanel::IcoAutoSizeClick() {
  // The size boxes can be edited only while AutoSize is off.
  const bool Manual = !ui->cb_icoAutoSize->isChecked();
  for (QCheckBox* Box : IcoSizeBoxes())
    Box->setEnabled(Manual);
  NotifyProfileChange();
}

void TFormatPanel::IcoSizeClick(QCheckBox* Box) {
  const std::array<QCheckBox*, 7> Sizes = IcoSizeBoxes();
  const bool AnyChecked = std::any_of(Sizes.begin(), Sizes.end(),
                                      [](const QCheckBox* Size) { return Size->isChecked(); });
  // Unticking the last box is undone: the box is re-ticked with its signals blocked, a warning is
  // shown and no change is reported.
  if (!AnyChecked) {
    {
      const QSignalBlocker Blocker(Box);
      Box->setChecked(true);
    }
    ShowMessageBox(this, TMsgDlgType::mtWarning, mbOK, QString::fromUtf16(kApplicationTitle),
                   tr("There must be one format of size at least."));
    return;
  }
  NotifyProfileChange();
}

// Runs from the largest size to the smallest; ApplyStartValues maps bit N of its mask to box N.
std::array<QCheckBox*, 7> TFormatPanel::IcoSizeBoxes() const {
  return {ui->cb_ico256, ui->cb_ico128, ui->cb_ico64, ui->cb_ico48,
          ui->cb_ico32,  ui->cb_ico24,  ui->cb_ico16};
}

// ---- Records ----

TPdfPageSize TFormatPanel::GetPdfPageSize() const {
  const int Row = ui->cbb_pdfPageSize->currentIndex();
  // A row outside kPdfPageSizes, such as -1 for an empty list, falls back to the page size of a
  // default PDF profile record.
  if (Row < 0 || Row >= static_cast<int>(kPdfPageSizes.size()))
    return kPdfPageSizes[static_cast<std::size_t>(TPdfProfileFormatInfo{}.PageSizeIndex)];
  return kPdfPageSizes[static_cast<std::size_t>(Row)];
}

std::shared_ptr<TFormatInfo> TFormatPanel::BuildFormatInfo(const TProgramInfo* Info) const {
  // A null program info gives an empty application name.
  auto Job = std::make_shared<TFormatInfo>(
      JobFormatOf(*BuildProfileFormatInfo(), Info ? Info->AppName : QString()));
  // PCX from the window is always run-length, whatever the hidden list says.
  if (auto* Pcx = std::get_if<TPcxFormatInfo>(Job.get())) Pcx->Compression = 1;
  return Job;
}

// ---- Look ----

void TFormatPanel::AlignLabelColumns() {
  // Collects the labels that sit in column 0 with a span of one, across every grid on the option
  // pages.
  QList<QLabel*> Labels;
  for (QGridLayout* Grid : ui->pgcl_PagCtl->findChildren<QGridLayout*>()) {
    for (int Item = 0; Item < Grid->count(); ++Item) {
      int Row = 0, Column = 0, RowSpan = 0, ColumnSpan = 0;
      Grid->getItemPosition(Item, &Row, &Column, &RowSpan, &ColumnSpan);
      auto* Label = qobject_cast<QLabel*>(Grid->itemAt(Item)->widget());
      if (Label && Column == 0 && ColumnSpan == 1) Labels.append(Label);
    }
  }
  int Width = 0;
  for (const QLabel* Label : Labels)
    Width = std::max(Width, Label->sizeHint().width());
  // Each of them gets the widest label's hint as its minimum width, so the edit columns line up
  // from page to page.
  for (QLabel* Label : Labels)
    Label->setMinimumWidth(Width);
}

void TFormatPanel::changeEvent(QEvent* Event) {
  // Font and style changes alter the labels' size hints, so the widths are worked out again.
  if (Event->type() == QEvent::FontChange || Event->type() == QEvent::StyleChange)
    AlignLabelColumns();
  // Passed on, so QWidget's own handling still runs.
  QWidget::changeEvent(Event);
}

}  // namespace lumora
