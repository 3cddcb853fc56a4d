// The "Convert" panel of the main window (`gp_convert`): the destination box with its history,
// "Browse...", "Open", "Save in the same folder as source" and the convert picture.
#pragma once

#include <QGroupBox>
#include <QStringList>

#include <memory>

namespace Ui {
class TConvertPanel;
}

namespace lumora {

class TConvertPicture;

class TConvertPanel : public QGroupBox {
  Q_OBJECT
 public:
  explicit TConvertPanel(QWidget* Parent = nullptr);
  ~TConvertPanel() override;

  QString DestinationText() const;
  void SetDestinationText(const QString& Text);
  // The destination box's items, most recent first.
  QStringList DestinationHistory() const;
  void SetDestinationHistory(const QStringList& History);

  bool SaveInSourceFolder() const;
  // The format switch: a one-document job cannot save beside its sources, so the box is
  // disabled and cleared then.
  void EnableSourceFolderOption(bool Enabled);

  TConvertPicture* ConvertPicture() const;

  // cbb_desFolderChange: "Open" only with a destination typed.
  void cbb_desFolderChange();
  // OriginalFolderClick: the destination controls follow the box.
  void OriginalFolderClick();
  // OpenDesFolderClick: opens the destination folder in the file manager.
  void OpenDesFolderClick();

 signals:
  void BrowseClicked();
  void ConvertClicked();

 private:
  std::unique_ptr<Ui::TConvertPanel> ui;
};

}  // namespace lumora
