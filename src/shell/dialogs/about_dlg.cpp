/*
 * Sets up the about box once in the constructor and fills it in Initialize from the program data,
 * which also stores the publisher address. The event filter on the program picture turns a
 * left-button release into opening that address. Until Initialize has run the address is empty, so
 * clicks on the picture do nothing but are still consumed.
 */
#include "shell/dialogs/about_dlg.h"
#include "shell/message_service.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QMouseEvent>

#include "shell/dialogs/dialog_results.h"
#include "shell/program_data.h"
#include "shell/skin.h"
#include "ui_about_dlg.h"

namespace lumora {

namespace {

constexpr int kPictureSize = 64;
const char kProgramIcon[] = ":/lumora/icons/lumora.svg";

// The address is escaped once and used both as the link target and as its shown text, so "a&b"
// appears as "a&amp;b" in both places.
QString LinkText(const QString& Url) {
  const QString Escaped = Url.toHtmlEscaped();
  return QStringLiteral("<a href=\"%1\">%1</a>").arg(Escaped);
}

}  // namespace

QString VersionText(const TProgramInfo& Info) {
  return QCoreApplication::translate("TFormAboutDlg", "Version ") + Info.VersionInfo +
         QStringLiteral("(Build ") + Info.VersionBuild + u')';
}

TFormAboutDlg::TFormAboutDlg(QWidget* Parent)
    : QDialog(Parent), ui(std::make_unique<Ui::TFormAboutDlg>()) {
  ui->setupUi(this);
  QFont NameFont = ui->lbl_programName->font();
  NameFont.setBold(true);
  // The program name is shown bold and a quarter larger than the label's font from the form.
  NameFont.setPointSizeF(NameFont.pointSizeF() * 1.25);
  ui->lbl_programName->setFont(NameFont);
  ui->img_program->setCursor(Qt::PointingHandCursor);
  ui->img_program->installEventFilter(this);
  ShowProgramPicture();
  connect(ui->btn_ok, &QPushButton::clicked, this, [this] { done(drOk); });
}

TFormAboutDlg::~TFormAboutDlg() = default;

void TFormAboutDlg::ShowProgramPicture() {
  // The bundled icon is used when the resource exists, otherwise the application's window icon;
  // either can still be null.
  const QIcon Icon =
      QFile::exists(kProgramIcon) ? QIcon(QString::fromLatin1(kProgramIcon)) : qApp->windowIcon();
  // Without any picture the box closes up instead of keeping an empty square.
  ui->img_program->setVisible(!Icon.isNull());
  if (Icon.isNull()) return;
  // Drawn at the dialog's device pixel ratio, so a high-density screen gets a sharp 64 by 64
  // picture.
  ui->img_program->setPixmap(Icon.pixmap(QSize(kPictureSize, kPictureSize), devicePixelRatioF()));
}

bool TFormAboutDlg::Initialize(const TProgramInfo* Info, const QString& SkinName) {
  if (!Info) return false;
  setWindowTitle(tr("About ") + Info->AppName);
  // Kept for eventFilter; the tooltip shows the same address.
  FPublisherUrl = QUrl(Info->AppPublisherURL);
  ui->img_program->setToolTip(Info->AppPublisherURL);
  ui->lbl_programName->setText(Info->AppName);
  ui->lbl_version->setText(VersionText(*Info));
  ui->lbl_copyright->setText(Info->AppCopyright);
  ui->lbl_homepageURL->setText(LinkText(Info->AppPublisherURL));
  ui->lbl_supprotURL->setText(LinkText(Info->AppSupportURL));
  ApplySkin(*this, SkinName);
  return true;
}

bool TFormAboutDlg::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == ui->img_program && Event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
    if (!FPublisherUrl.isEmpty()) OpenUrl(FPublisherUrl);
    // The release is consumed even without an address, so the picture label never handles it
    // itself.
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}

}  // namespace lumora
