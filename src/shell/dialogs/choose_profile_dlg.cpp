/*
 * Lists the profile names, selects the first, and ends with drOk from Convert or from activating a
 * row, or with drCancel. The caller reads SelectedIndex afterwards.
 */
#include "shell/dialogs/choose_profile_dlg.h"

#include "shell/dialogs/dialog_results.h"
#include "shell/skin.h"
#include "ui_choose_profile_dlg.h"

namespace lumora {

TChooseProfileDlg::TChooseProfileDlg(QWidget* Parent)
    : QDialog(Parent), ui(std::make_unique<Ui::TChooseProfileDlg>()) {
  ui->setupUi(this);
  connect(ui->btn_convert, &QPushButton::clicked, this, [this] { done(drOk); });
  connect(ui->btn_cancel, &QPushButton::clicked, this, [this] { done(drCancel); });
  // Activating a row, by double-click or Enter, accepts just as Convert does.
  connect(ui->lst_profiles, &QListWidget::itemActivated, this, [this] { done(drOk); });
}

TChooseProfileDlg::~TChooseProfileDlg() = default;

void TChooseProfileDlg::Initialize(const QString& SkinName, const QStringList& Names,
                                   int FileCount) {
  ApplySkin(*this, SkinName);
  ui->lbl_tip->setText(tr("Convert %n image(s) with the profile:", nullptr, FileCount));
  ui->lst_profiles->clear();
  ui->lst_profiles->addItems(Names);
  // With no names nothing is selected, and SelectedIndex stays -1.
  if (!Names.isEmpty()) ui->lst_profiles->setCurrentRow(0);
}

int TChooseProfileDlg::SelectedIndex() const {
  return ui->lst_profiles->currentRow();
}

}  // namespace lumora
