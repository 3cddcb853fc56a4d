// The "Image List" panel of the main window: the list area (`gp_view`) with the tip panel
// (`pl_tip`) over an empty list, and the output info bar (`pl_OutputInfo`) under it.
#pragma once

#include <QGroupBox>

class QFrame;
class QLabel;

namespace lumora {

class TImageListPanel : public QGroupBox {
  Q_OBJECT
 public:
  explicit TImageListPanel(QWidget* Parent = nullptr);

  // ShowAddTip: the tip over the empty list.
  void ShowAddTip(bool Show);
  bool AddTipShown() const;
  // The output info bar's text (UpdateOutputInfo).
  void SetOutputInfo(const QString& Text);
  QString OutputInfo() const;

 signals:
  // A click on the tip: the add-images command.
  void AddImagesRequested();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QWidget* FView = nullptr;
  QFrame* FTip = nullptr;
  QFrame* FDragTip = nullptr;
  QLabel* FOutputInfo = nullptr;
};

}  // namespace lumora
