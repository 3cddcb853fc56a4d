/*
 * Wraps the convert panel's destination controls: the edit box with its history, the source-folder
 * box that takes over from them, "Open", "Browse..." and the convert picture. Two handlers keep
 * "Open" enabled only while a destination is typed and the source-folder box is off. "Browse..."
 * and the picture's click are not handled here; they are passed on as signals for the window.
 */
#include "shell/panels/convert_panel.h"

#include <QFileInfo>
#include <QUrl>

#include "shell/message_service.h"
#include "shell/panels/convert_picture.h"
#include "shell/program_data.h"
#include "ui_convert_panel.h"

namespace lumora {

TConvertPanel::TConvertPanel(QWidget* Parent)
    : QGroupBox(Parent), ui(std::make_unique<Ui::TConvertPanel>()) {
  ui->setupUi(this);
  connect(ui->cbb_desFolder, &QComboBox::editTextChanged, this,
          &TConvertPanel::cbb_desFolderChange);
  connect(ui->cb_originalFolder, &QCheckBox::toggled, this, &TConvertPanel::OriginalFolderClick);
  connect(ui->btn_openDir, &QPushButton::clicked, this, &TConvertPanel::OpenDesFolderClick);
  connect(ui->btn_Browse, &QPushButton::clicked, this, &TConvertPanel::BrowseClicked);
  connect(ui->img_convert, &TConvertPicture::clicked, this, &TConvertPanel::ConvertClicked);
  // Sets "Open" to match the box's starting text and the state of the source-folder box.
  cbb_desFolderChange();
}

TConvertPanel::~TConvertPanel() = default;

QString TConvertPanel::DestinationText() const {
  return ui->cbb_desFolder->currentText();
}

void TConvertPanel::SetDestinationText(const QString& Text) {
  ui->cbb_desFolder->setEditText(Text);
  // Called directly so that "Open" follows the new text even when the box sends no edit change.
  cbb_desFolderChange();
}

QStringList TConvertPanel::DestinationHistory() const {
  QStringList History;
  for (int I = 0; I < ui->cbb_desFolder->count(); ++I)
    History << ui->cbb_desFolder->itemText(I);
  return History;
}

void TConvertPanel::SetDestinationHistory(const QStringList& History) {
  // Clearing an editable box also empties its edit line, and adding items selects the first one,
  // so the typed text is saved first and put back afterwards.
  const QString Text = ui->cbb_desFolder->currentText();
  ui->cbb_desFolder->clear();
  ui->cbb_desFolder->addItems(History);
  ui->cbb_desFolder->setEditText(Text);
}

bool TConvertPanel::SaveInSourceFolder() const {
  return ui->cb_originalFolder->isChecked();
}

void TConvertPanel::EnableSourceFolderOption(bool Enabled) {
  // Unticking first lets OriginalFolderClick turn the destination controls back on before the box
  // itself is disabled.
  if (!Enabled) ui->cb_originalFolder->setChecked(false);
  ui->cb_originalFolder->setEnabled(Enabled);
}

TConvertPicture* TConvertPanel::ConvertPicture() const {
  return ui->img_convert;
}

void TConvertPanel::cbb_desFolderChange() {
  ui->btn_openDir->setEnabled(!ui->cbb_desFolder->currentText().isEmpty() &&
                              !ui->cb_originalFolder->isChecked());
}

void TConvertPanel::OriginalFolderClick() {
  const bool Own = !ui->cb_originalFolder->isChecked();
  ui->lbl_desFolder->setEnabled(Own);
  ui->cbb_desFolder->setEnabled(Own);
  ui->btn_Browse->setEnabled(Own);
  ui->btn_openDir->setEnabled(Own && !ui->cbb_desFolder->currentText().isEmpty());
}

void TConvertPanel::OpenDesFolderClick() {
  const QString Folder = ui->cbb_desFolder->currentText();
  if (Folder.isEmpty() || !QFileInfo(Folder).isDir()) {
    ShowMessageBox(window(), TMsgDlgType::mtError, mbOK, QString::fromUtf16(kApplicationTitle),
                   tr("The destination folder does't exist."));
    return;
  }
  OpenUrl(QUrl::fromLocalFile(Folder));
}

}  // namespace lumora
