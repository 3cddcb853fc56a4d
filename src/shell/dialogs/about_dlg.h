// The about box: program picture, name, version, copyright and the home page and support links.
#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

#include <memory>

namespace Ui {
class TFormAboutDlg;
}

namespace lumora {

struct TProgramInfo;

// "Version " + VersionInfo + "(Build " + VersionBuild + ")": the space before the parenthesis is
// the one VersionInfo may end with, none is added.
QString VersionText(const TProgramInfo& Info);

class TFormAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TFormAboutDlg(QWidget* Parent = nullptr);
  ~TFormAboutDlg() override;

  // False without program data: the caller then reports it instead of showing the box.
  bool Initialize(const TProgramInfo* Info, const QString& SkinName);

 protected:
  // A click on the program picture opens the publisher's home page.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void ShowProgramPicture();

  std::unique_ptr<Ui::TFormAboutDlg> ui;
  QUrl FPublisherUrl;
};

}  // namespace lumora
