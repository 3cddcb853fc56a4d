#include "shell/dialogs/load_from_url_dlg.h"

#include <QHeaderView>
#include <QTableWidgetItem>

#include "base/utility.h"
#include "shell/dialogs/dialog_results.h"
#include "shell/dialogs/select_folder_dlg.h"
#include "shell/skin.h"
#include "ui_load_from_url_dlg.h"

namespace lumora {

namespace {

// Rows of the address grid: more than anyone types, and cheap because a row has no cell item
// until something is typed into it.
constexpr int kUrlRows = 3000;

}  // namespace

TLoadFromURLDlg::TLoadFromURLDlg(QWidget* Parent)
    : QDialog(Parent), ui(std::make_unique<Ui::TLoadFromURLDlg>()) {
  ui->setupUi(this);
  ui->sg_URL->setColumnCount(1);
  ui->sg_URL->setRowCount(kUrlRows);
  // Rows as tall as a line of text, like a grid, not the roomy default of a table.
  ui->sg_URL->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
  connect(ui->btn_browse, &QPushButton::clicked, this, &TLoadFromURLDlg::btn_browseClick);
  connect(ui->btn_ok, &QPushButton::clicked, this, [this] { done(drOk); });
  connect(ui->btn_cancel, &QPushButton::clicked, this, [this] { done(drCancel); });
}

TLoadFromURLDlg::~TLoadFromURLDlg() = default;

void TLoadFromURLDlg::Initialize(const QString& SkinName) {
  if (ApplySkin(*this, SkinName)) FSkinName = SkinName;
  ui->edt_dir->setText(GetSpecialFolder(sfPictures));
}

QStringList TLoadFromURLDlg::Urls() const {
  QStringList Result;
  for (int Row = 0; Row < ui->sg_URL->rowCount(); ++Row) {
    const QTableWidgetItem* Cell = ui->sg_URL->item(Row, 0);
    if (!Cell) continue;
    const QString Url = Cell->text().trimmed();
    if (!Url.isEmpty()) Result << Url;
  }
  return Result;
}

QString TLoadFromURLDlg::Dir() const {
  return ui->edt_dir->text();
}

void TLoadFromURLDlg::btn_browseClick() {
  QString Path = ui->edt_dir->text();
  bool Recursive = false;
  if (RunSelectFolderDialog(Path, Recursive, FSkinName, sfShowNewFolder | sfShowOk | sfShowCancel,
                            tr("Select a folder"), this))
    ui->edt_dir->setText(Path);
}

void TLoadFromURLDlg::reject() {
  done(drCancel);
}

}  // namespace lumora
