/*
 * Shows, in a two-column tree, the files that could not be added: each row holds the path and
 * whether it was already listed or could not be read. FillFileList rebuilds the rows and picks
 * singular or plural wording from the final row count. OK closes the dialog with drOk.
 */
#include "shell/dialogs/image_exist_dlg.h"

#include <QTreeWidgetItem>

#include "shell/dialogs/dialog_results.h"
#include "shell/skin.h"
#include "ui_image_exist_dlg.h"

namespace lumora {

TimageExistDlg::TimageExistDlg(QWidget* Parent)
    : QDialog(Parent), ui(std::make_unique<Ui::TimageExistDlg>()) {
  ui->setupUi(this);
  // Column widths are fixed, so a long path in the first column is cut off; the full path is also
  // put in each row's tooltip.
  ui->lv1->setColumnWidth(0, 200);
  ui->lv1->setColumnWidth(1, 170);
  connect(ui->btn_ok, &QPushButton::clicked, this, [this] { done(drOk); });
}

TimageExistDlg::~TimageExistDlg() = default;

void TimageExistDlg::Initialize(const QString& SkinName) {
  ApplySkin(*this, SkinName);
}

void TimageExistDlg::FillFileList(const QStringList& ExistFiles, const QStringList& InvalidFiles) {
  ui->lv1->clear();
  const auto AddRows = [this](const QStringList& Files, const QString& Type) {
    for (const QString& File : Files) {
      auto* Row = new QTreeWidgetItem(ui->lv1, {File, Type});
      Row->setToolTip(0, File);
    }
  };
  AddRows(ExistFiles, tr("Existing image"));
  AddRows(InvalidFiles, tr("Invalid image"));
  // Rows are counted after both lists are added. One existing file and no invalid ones gives the
  // singular text, while two rows of any mix, or no rows at all, give the plural.
  const bool OneRow = ui->lv1->topLevelItemCount() == 1;
  ui->lbl_fileList->setText(OneRow ? tr("Can't add this image to image list.")
                                   : tr("Can't add these images to image list."));
  setWindowTitle(OneRow ? tr("Can't Add This Image") : tr("Can't Add These Images"));
}

}  // namespace lumora
