/*
 * Ends with drYes or drNo. Closing the window also answers drNo. The details part starts empty and
 * hidden, and it appears only after SetDetails is given lines.
 */
#include "shell/dialogs/convert_completed_dlg.h"

#include "shell/dialogs/dialog_results.h"
#include "shell/skin.h"
#include "ui_convert_completed_dlg.h"

#include <QPlainTextEdit>
#include <QToolButton>

namespace lumora {

TconvertCompletedDlg::TconvertCompletedDlg(QWidget* Parent)
    : QDialog(Parent), ui(std::make_unique<Ui::TconvertCompletedDlg>()) {
  ui->setupUi(this);
  connect(ui->btn_yes, &QPushButton::clicked, this, [this] { done(drYes); });
  connect(ui->btn_no, &QPushButton::clicked, this, [this] { done(drNo); });
  connect(ui->btn_details, &QToolButton::toggled, this, [this](bool Open) {
    ui->btn_details->setArrowType(Open ? Qt::DownArrow : Qt::RightArrow);
    ui->mmo_details->setVisible(Open);
    adjustSize();
  });
  // With no lines, the details toggle and text start hidden.
  SetDetails({});
}

TconvertCompletedDlg::~TconvertCompletedDlg() = default;

void TconvertCompletedDlg::Initialize(const QString& SkinName, const QString& Info) {
  ApplySkin(*this, SkinName);
  ui->lbl_info->setText(Info);
}

bool TconvertCompletedDlg::AlwaysShow() const {
  // The box is ticked to stop showing, so the result is the opposite of its state.
  return !ui->cb_alwysShow->isChecked();
}

void TconvertCompletedDlg::Trim() {
  ui->btn_yes->hide();
  ui->lbl_tip->hide();
  ui->btn_no->setText(tr("OK"));
  ui->btn_no->setDefault(true);
  adjustSize();
}

void TconvertCompletedDlg::SetDetails(const QStringList& Lines) {
  ui->mmo_details->setPlainText(Lines.join(u'\n'));
  // Unchecking emits toggled only when the state changes, so the text is also hidden explicitly
  // below.
  ui->btn_details->setChecked(false);
  ui->btn_details->setVisible(!Lines.isEmpty());
  ui->mmo_details->hide();
  adjustSize();
}

void TconvertCompletedDlg::reject() {
  done(drNo);
}

}  // namespace lumora
