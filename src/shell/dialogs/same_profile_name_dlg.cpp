/*
 * Shows the clashing profile name and ends with drRename, drOverwrite or drCancel from its three
 * buttons. Closing the window also ends with drCancel through reject, so the caller only ever sees
 * those three results.
 */
#include "shell/dialogs/same_profile_name_dlg.h"

#include "shell/dialogs/dialog_results.h"
#include "shell/skin.h"
#include "ui_same_profile_name_dlg.h"

namespace lumora {

TsameProfileNameDlg::TsameProfileNameDlg(QWidget* Parent)
    : QDialog(Parent), ui(std::make_unique<Ui::TsameProfileNameDlg>()) {
  ui->setupUi(this);
  // Rename ends with the "retry" result, which is drRename's value.
  connect(ui->btn_rename, &QPushButton::clicked, this, [this] { done(drRename); });
  connect(ui->btn_overwrite, &QPushButton::clicked, this, [this] { done(drOverwrite); });
  connect(ui->btn_cancel, &QPushButton::clicked, this, [this] { done(drCancel); });
}

TsameProfileNameDlg::~TsameProfileNameDlg() = default;

void TsameProfileNameDlg::Initialize(const QString& SkinName, const QString& ProfileName) {
  ApplySkin(*this, SkinName);
  // The name is shown exactly as given; this method does no shortening.
  ui->lbl_profileName->setText(ProfileName);
}

void TsameProfileNameDlg::reject() {
  done(drCancel);
}

}  // namespace lumora
