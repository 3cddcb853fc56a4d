/*
 * Keeps the preset list, the pattern box and the preview label of the rename page in step with
 * each other. Choosing a named preset writes its pattern into the box. Editing the box lets
 * PresetForPattern move the list, with signals blocked, and redraws the preview with FExt.
 * FIsProfileFill keeps ProfileChange quiet while a profile is being applied. The wildcard menu
 * inserts tokens that the manager passed to SetWildcardManager looks up from the item captions.
 */
#include "shell/panels/rename_panel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>

#include "base/format_table.h"
#include "base/utility.h"
#include "geometry/output_name.h"
#include "geometry/picture_info_manager.h"
#include "shell/panels/wildcard_menu.h"
#include "ui_rename_panel.h"

namespace lumora {

namespace {

constexpr int kSummaryLength = 18;

}  // namespace

TRenamePanel::TRenamePanel(QWidget* Parent)
    : QWidget(Parent), ui(new Ui::TRenamePanel), FExt(GetFormatExt(ifJpg)) {
  ui->setupUi(this);
  skpm_wildcard = new QMenu(this);
  skpm_wildcard->setObjectName(QStringLiteral("skpm_wildcard"));

  connect(ui->cbb_Preset, &QComboBox::currentIndexChanged, this, &TRenamePanel::cbb_PresetChange);
  connect(ui->edt_renameText, &QLineEdit::textChanged, this, &TRenamePanel::edt_renameTextChange);
  connect(ui->llbl_renameAdvance, &QPushButton::clicked, this,
          &TRenamePanel::llbl_renameAdvanceClick);
  connect(ui->btn_renameAdvance, &QPushButton::clicked, this,
          &TRenamePanel::btn_renameAdvanceClick);
  connect(skpm_wildcard, &QMenu::triggered, this, &TRenamePanel::OnPopupWlidcardMenu);
  // Handlers are connected first, but this call runs directly: it sets the label and may move the
  // preset list for the pattern the form starts with.
  UpdateRenamePreview();
}

TRenamePanel::~TRenamePanel() = default;

void TRenamePanel::SetWildcardManager(TKtPictureInfoManager& Manager) {
  FWildcardManager = &Manager;
  FillWildcardMenu(Manager, *skpm_wildcard);
}

void TRenamePanel::SetOutputExtension(const QString& Ext) {
  FExt = Ext;
  UpdateRenamePreview();
}

int TRenamePanel::Preset() const {
  return ui->cbb_Preset->currentIndex();
}

QString TRenamePanel::Pattern() const {
  return ui->edt_renameText->text();
}

void TRenamePanel::FocusPattern() {
  // A hidden box takes no focus: the refusal that sends the user here must show it.
  if (!IsAdvance()) ShowAdvanced(true);
  ui->edt_renameText->setFocus(Qt::OtherFocusReason);
}

TRenameInfo TRenamePanel::BuildRenameInfo() const {
  return TRenameInfo{.Index = Preset(), .Wild = Pattern(), .IsAdvance = IsAdvance()};
}

void TRenamePanel::ApplyRenameInfo(const TRenameInfo& Info) {
  // The earlier flag is restored rather than cleared, so a fill nested inside another one keeps
  // the outer fill silent.
  const bool WasFilling = FIsProfileFill;
  FIsProfileFill = true;
  if (Info.Index >= 0 && Info.Index < ui->cbb_Preset->count()) {
    // The change handling runs once, also when the preset is already the profile's.
    {
      // With the blocker on, setCurrentIndex runs no handler, so cbb_PresetChange below runs
      // exactly once, whether or not the index moved.
      const QSignalBlocker Blocker(ui->cbb_Preset);
      ui->cbb_Preset->setCurrentIndex(Info.Index);
    }
    cbb_PresetChange();
  }
  // setText runs edt_renameTextChange, which may move the preset list and sends SummaryChanged;
  // its ProfileChange is held back by FIsProfileFill.
  ui->edt_renameText->setText(Info.Wild);
  ShowAdvanced(Info.IsAdvance);
  FIsProfileFill = WasFilling;
}

QString TRenamePanel::RenameSummary() const {
  return RenameSummaryText(Preset(), Pattern(), FExt);
}

QString TRenamePanel::ShortRenameSummary() const {
  return ShortenText(RenameSummary(), kSummaryLength, kShortenTail);
}

// ---- Handlers ----

void TRenamePanel::cbb_PresetChange() {
  // Custom keeps the text in the box and opens the advanced view so the pattern can be edited. A
  // named preset rewrites the box instead, and the box's own handler then redraws the preview.
  if (Preset() == rpCustom)
    ShowAdvanced(true);
  else
    ApplyRenamePreset();
  NotifyProfileChange();
  emit SummaryChanged();
}

void TRenamePanel::edt_renameTextChange() {
  UpdateRenamePreview();
  emit SummaryChanged();
  NotifyProfileChange();
}

void TRenamePanel::llbl_renameAdvanceClick() {
  ApplyRenamePreset();
  NotifyProfileChange();
  // For a named preset the link first puts that preset's pattern back in the box (Custom keeps its
  // text), and only then toggles the view.
  ShowAdvanced(!IsAdvance());
}

void TRenamePanel::btn_renameAdvanceClick() {
  // Nothing pops up while the menu has no items, as is the case before SetWildcardManager fills
  // it.
  if (skpm_wildcard->isEmpty()) return;
  QPushButton* Button = ui->btn_renameAdvance;
  // The menu opens at the button's top-right corner, mapped to screen coordinates.
  skpm_wildcard->popup(Button->mapToGlobal(QPoint(Button->width(), 0)));
}

void TRenamePanel::OnPopupWlidcardMenu(QAction* Item) {
  if (!FWildcardManager || !Item) return;
  // The item's caption is a wildcard description; the manager maps it back to its token. An
  // unknown caption gives an empty token and inserts nothing.
  const QString Token = FWildcardManager->FindWildCardByDes(Item->text());
  if (Token.isEmpty()) return;
  QLineEdit* Edit = ui->edt_renameText;
  // At the caret, keeping any selected text: a wildcard adds to the pattern, never replaces.
  const int Caret = Edit->cursorPosition();
  QString Text = Edit->text();
  Text.insert(Caret, Token);
  // setText runs edt_renameTextChange, so the preview, the preset list and the summaries follow
  // the new pattern.
  Edit->setText(Text);
  // setText moved the caret to the end, so it is put back just after the token: caret 4 and a
  // 5-character token give 9.
  Edit->setCursorPosition(Caret + static_cast<int>(Token.size()));
  // Not a tab focus, so the box does not select its whole text.
  Edit->setFocus(Qt::OtherFocusReason);
}

// ---- Helpers ----

void TRenamePanel::ApplyRenamePreset() {
  if (Preset() == rpCustom) return;
  ui->edt_renameText->setText(RenamePresetPattern(Preset()));
}

void TRenamePanel::UpdateRenamePreview() {
  // PresetForPattern takes the current preset and pattern and returns the preset the list should
  // show.
  const int Wanted = PresetForPattern(Preset(), Pattern());
  if (Wanted != Preset()) {
    // Only the choice moves: the pattern the user is typing stays, and so does the view.
    const QSignalBlocker Blocker(ui->cbb_Preset);
    ui->cbb_Preset->setCurrentIndex(Wanted);
  }
  const QString Full = Pattern() + OutputExtension(FExt);
  const QString Shown = RenamePreviewText(Pattern(), FExt);
  ui->lbl_RenamePreview->setText(Shown);
  // The label may show a cut-down name from RenamePreviewText; the tooltip then carries the full
  // name with its extension, and it is cleared when nothing was cut.
  ui->lbl_RenamePreview->setToolTip(Shown == Full ? QString() : Full);
}

void TRenamePanel::ShowAdvanced(bool Show) {
  ui->llbl_renameAdvance->setText(Show ? tr("<< Simple") : tr("Advanced >>"));
  ui->gp_renameAdvance->setVisible(Show);
}

bool TRenamePanel::IsAdvance() const {
  // isHidden reads the group's own state, so the answer is right even while the panel itself is
  // not on screen.
  return !ui->gp_renameAdvance->isHidden();
}

void TRenamePanel::NotifyProfileChange() {
  if (!FIsProfileFill) emit ProfileChange();
}

}  // namespace lumora
