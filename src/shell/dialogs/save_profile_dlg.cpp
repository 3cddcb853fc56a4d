#include "shell/dialogs/save_profile_dlg.h"

#include <QValidator>

#include "shell/dialogs/dialog_results.h"
#include "shell/skin.h"
#include "ui_save_profile_dlg.h"

namespace lumora {

namespace {

// A profile is a file named after it: the path separators are dropped as they are typed or pasted.
class TProfileNameValidator final : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& Input, int& Pos) const override {
    for (qsizetype I = Input.size() - 1; I >= 0; --I) {
      if (Input[I] != u'/' && Input[I] != u'\\') continue;
      Input.remove(I, 1);
      if (I < Pos) --Pos;
    }
    return Acceptable;
  }
};

}  // namespace

TsaveProfileDlg::TsaveProfileDlg(QWidget* Parent)
    : QDialog(Parent), ui(std::make_unique<Ui::TsaveProfileDlg>()) {
  ui->setupUi(this);
  ui->edt_profileName->setValidator(new TProfileNameValidator(ui->edt_profileName));
  ui->edt_profileName->selectAll();
  connect(ui->btn_ok, &QPushButton::clicked, this, [this] { done(drOk); });
  connect(ui->btn_cancel, &QPushButton::clicked, this, [this] { done(drCancel); });
  // Enter in the name box is OK.
  connect(ui->edt_profileName, &QLineEdit::returnPressed, this, [this] { done(drOk); });
}

TsaveProfileDlg::~TsaveProfileDlg() = default;

void TsaveProfileDlg::Initialize(const QString& SkinName) {
  ApplySkin(*this, SkinName);
}

QString TsaveProfileDlg::ProfileName() const {
  return ui->edt_profileName->text();
}

}  // namespace lumora
