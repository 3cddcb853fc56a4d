// The progress dialog as the list operations and the conversion run see it from the window.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <memory>

#include "imagelist/list_operations.h"

class QWidget;

namespace lumora {

class TprocessDlg;

// Shows the progress dialog of a long list operation ("Analysing...", "Loading...",
// "Downloading...", "Rotating..."). Operations that finish at once never flash it: it appears
// only once the work has taken a moment.
class TDialogListProgress final : public TListProgress {
 public:
  TDialogListProgress(QWidget* MainWindow, QString SkinName);
  ~TDialogListProgress() override;

  void Begin(const QString& Text, int Maximum) override;
  void Hide() override;
  void Step() override;
  bool IsCancel() override;
  void End() override;

  TprocessDlg& Dialog() const { return *FDialog; }

 private:
  void ShowWhenSlow();

  QPointer<QWidget> FMainWindow;
  QString FSkinName;
  std::unique_ptr<TprocessDlg> FDialog;
  QElapsedTimer FSince;
  QElapsedTimer FSinceEvents;
  bool FActive = false;
};

}  // namespace lumora
