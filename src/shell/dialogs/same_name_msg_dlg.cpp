#include "shell/dialogs/same_name_msg_dlg.h"

#include <QFontMetrics>

#include <algorithm>

#include "shell/dialogs/dialog_results.h"
#include "shell/skin.h"
#include "ui_same_name_msg_dlg.h"

namespace lumora {

namespace {

// Width of the file name label, in device-independent pixels; fixed so the window never grows
// with a long path.
constexpr int kFileNameWidth = 400;

// Length of the longest prefix of Text that fits in Width.
qsizetype FittingLength(const QString& Text, const QFontMetrics& Metrics, int Width) {
  qsizetype Low = 0;
  qsizetype High = Text.size();
  while (Low < High) {
    const qsizetype Mid = (Low + High + 1) / 2;
    if (Metrics.horizontalAdvance(Text.left(Mid)) <= Width)
      Low = Mid;
    else
      High = Mid - 1;
  }
  return Low;
}

int TwoLineHeight(const QLabel& Label) {
  return 2 * QFontMetrics(Label.font()).lineSpacing() + 2;
}

}  // namespace

QString TwoLineFileName(const QString& FileName, const QFontMetrics& Metrics, int Width) {
  if (Metrics.horizontalAdvance(FileName) <= Width) return FileName;
  const qsizetype First = FittingLength(FileName, Metrics, Width);
  const QString Rest = FileName.mid(First);
  QString Second = Rest;
  if (Metrics.horizontalAdvance(Rest) > Width) {
    const qsizetype Fitting = FittingLength(Rest, Metrics, Width);
    Second = Rest.left(std::max<qsizetype>(0, Fitting - 4)) + QStringLiteral("...");
  }
  // A label breaks lines at "\n"; a carriage return would show as a stray glyph.
  return FileName.left(First) + u'\n' + Second;
}

TSameNameMsgDlg::TSameNameMsgDlg(QWidget* Parent)
    : QDialog(Parent), ui(std::make_unique<Ui::TSameNameMsgDlg>()) {
  ui->setupUi(this);
  ui->lbl_fileName->setTextFormat(Qt::PlainText);
  ui->lbl_fileName->setFixedSize(kFileNameWidth, TwoLineHeight(*ui->lbl_fileName));
  connect(ui->btn_rename, &QPushButton::clicked, this, [this] { done(drRename); });
  connect(ui->btn_overwrite, &QPushButton::clicked, this, [this] { done(drOverwrite); });
  connect(ui->btn_skip, &QPushButton::clicked, this, [this] { done(drSkip); });
  connect(ui->btn_cancel, &QPushButton::clicked, this, [this] { done(drCancel); });
}

TSameNameMsgDlg::~TSameNameMsgDlg() = default;

void TSameNameMsgDlg::Initialize(const QString& SkinName, const QString& Tip, bool ApplyToAll) {
  ApplySkin(*this, SkinName);
  ui->lbl_tip->setText(Tip);
  ui->cb_applytoall->setVisible(ApplyToAll);
  ui->cb_applytoall->setChecked(false);
}

void TSameNameMsgDlg::SetFileName(const QString& FileName) {
  QLabel& Label = *ui->lbl_fileName;
  // The lines are broken here, by measuring; the label's own word wrap would break a line that
  // fills the width once more at its last "/" or space and push the rest out of sight.
  Label.setWordWrap(false);
  // A skin may change the label's font, so measure with the font in force now.
  Label.ensurePolished();
  Label.setFixedHeight(TwoLineHeight(Label));
  const int Width = Label.contentsRect().width() - 2 * std::max(0, Label.margin());
  Label.setText(TwoLineFileName(FileName, QFontMetrics(Label.font()), Width));
  Label.setToolTip(FileName);
}

bool TSameNameMsgDlg::GetApplyToALL() const {
  return ui->cb_applytoall->isChecked();
}

void TSameNameMsgDlg::reject() {
  done(drCancel);
}

}  // namespace lumora
