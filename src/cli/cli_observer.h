// The command line's answers to a run: messages on standard error, questions answered from the
// flags, a progress bar on a terminal, and Ctrl+C as the cancel button.
#pragma once

#include "cli/cli_options.h"
#include "engine/convert_command.h"
#include "engine/run_observer.h"

#include <csignal>

namespace lumora::cli {

// Set by the SIGINT handler, polled by CancelRequested.
extern volatile std::sig_atomic_t GInterrupted;
// Installs the handler; a second Ctrl+C ends the program at once.
void InstallInterruptHandler();

class TCliObserver : public TRunObserver, public TConvertAsker {
 public:
  TCliObserver(const TCliOptions& Options, bool Terminal);

  TModalResult ShowMessage(TMsgDlgType Type, TMsgDlgButtons Buttons, const QString& Text) override;
  TSameNameAnswer AskSameName(const QString& Tip, const QString& Path) override;
  TSameNameAnswer AskSameName(const QString& Tip, const QString& Path, bool& ApplyToAll) override;
  void BeginProgress(const QString& Caption, int Maximum) override;
  void EndProgress() override;
  void StepProgress() override;
  bool CancelRequested() override;
  void ReportSkipped(const QString& Path, const QString& Reason) override;

  // A line on standard error, clear of the progress bar.
  void Print(const QString& Line);
  // Something planned was not written (exit status 1).
  void MarkFailed() { FFailed = true; }
  bool Failed() const { return FFailed; }
  // An answer or Ctrl+C stopped the run (exit status 3).
  bool Cancelled() const { return FCancelled || GInterrupted != 0; }

 private:
  void DrawBar();

  const TCliOptions& FOptions;
  bool FShowBar;
  bool FBarShown = false;
  int FMaximum = 0;
  int FDone = 0;
  bool FFailed = false;
  bool FCancelled = false;
};

}  // namespace lumora::cli
