// How the main window answers a conversion: the progress dialog with its Cancel button, message
// boxes captioned with the application title, and the same-name dialog. Used on the interface
// thread only (a run on a worker reaches it through ConvertInBackground).
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

#include "engine/convert_command.h"
#include "engine/run_observer.h"

class QWidget;

namespace lumora {

class TprocessDlg;

class TWindowRunObserver final : public TRunObserver, public TConvertAsker {
 public:
  TWindowRunObserver(QWidget* MainWindow, QString SkinName);
  ~TWindowRunObserver() override;

  TModalResult ShowMessage(TMsgDlgType Type, TMsgDlgButtons Buttons, const QString& Text) override;
  // The engine's question about an existing one-document output (no "Apply to all").
  TSameNameAnswer AskSameName(const QString& Tip, const QString& Path) override;
  // The output names' questions, with "Apply to all".
  TSameNameAnswer AskSameName(const QString& Tip, const QString& Path, bool& ApplyToAll) override;

  void BeginProgress(const QString& Caption, int Maximum) override;
  void EndProgress() override;
  void StepProgress() override;
  bool CancelRequested() override;
  bool Paused() override;
  // Kept for the end of the run: the window shows no box for these.
  void ReportSkipped(const QString& Path, const QString& Reason) override;

  // Every source or output that was not converted, with why: the skipped ones and the errors the
  // boxes showed, one line each.
  const QStringList& Failures() const { return FFailures; }

 private:
  TSameNameAnswer Ask(const QString& Tip, const QString& Path, bool ShowApplyToAll,
                      bool& ApplyToAll);

  QPointer<QWidget> FMainWindow;
  QString FSkinName;
  std::unique_ptr<TprocessDlg> FProgress;
  QStringList FFailures;
};

}  // namespace lumora
