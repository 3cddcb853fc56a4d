/*
 * Answers a conversion's questions and reports from the command-line options. ShowMessage
 * recognises the engine's message texts and answers each as the flags say, recording failure or
 * cancellation, which the caller reads through Failed and Cancelled for the exit status. The
 * progress bar lives on one line of standard error; Print clears it, writes its own line and draws
 * it again. A SIGINT handler only sets GInterrupted, which CancelRequested polls.
 */
#include "cli/cli_observer.h"

#include "engine/run_messages.h"

#include <cstdio>

namespace lumora::cli {

// sig_atomic_t and volatile, so the handler may write it and the run's polling sees the change.
volatile std::sig_atomic_t GInterrupted = 0;

namespace {
void OnInterrupt(int) {
  GInterrupted = 1;
}

// A box's text as one line.
QString OneLine(QString Text) {
  Text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  Text.replace(u'\r', u' ');
  Text.replace(u'\n', u' ');
  return Text;
}
}  // namespace

void InstallInterruptHandler() {
  struct sigaction Action {};
  Action.sa_handler = OnInterrupt;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &Action, nullptr);
}

TCliObserver::TCliObserver(const TCliOptions& Options, bool Terminal)
    : FOptions(Options), FShowBar(Terminal && !Options.Quiet) {}

void TCliObserver::Print(const QString& Line) {
  // "\r\033[K" returns to the line's start and erases it, so a message never mixes with the bar.
  if (FBarShown) std::fputs("\r\033[K", stderr);
  std::fprintf(stderr, "%s\n", OneLine(Line).toLocal8Bit().constData());
  if (FBarShown) DrawBar();
  std::fflush(stderr);
}

TModalResult TCliObserver::ShowMessage(TMsgDlgType Type, TMsgDlgButtons Buttons,
                                       const QString& Text) {
  (void)Type;
  // The folder is created as the option promises, without a word.
  if (Text == convert_messages::DestinationMissing()) return TModalResult::mrYes;
  Print(Text);
  const auto Cancel = [this](TModalResult R) {
    FCancelled = true;
    return R;
  };
  if (Text == run_messages::MissingBeforeRun()) {
    FFailed = true;
    // Before the run OK skips the missing sources and Cancel stops; during it Yes skips and No
    // stops, and both mark the run failed.
    return FOptions.MissingSkip ? TModalResult::mrOk : Cancel(TModalResult::mrCancel);
  }
  if (Text == run_messages::MissingDuringRun()) {
    FFailed = true;
    return FOptions.MissingSkip ? TModalResult::mrYes : Cancel(TModalResult::mrNo);
  }
  if (Text == run_messages::OutputTooLarge())
    return FOptions.OversizeContinue ? TModalResult::mrOk : Cancel(TModalResult::mrCancel);
  // "Can't overwrite file": Yes gives the output a new name, as --on-exists overwrite promises.
  if (Text.startsWith(run_messages::tr("Can't overwrite file "))) return TModalResult::mrYes;
  // Every other box reports a source or output that was not written.
  FFailed = true;
  // The box is answered with OK where it has one, else with Yes.
  return (Buttons & mbOK) ? TModalResult::mrOk : TModalResult::mrYes;
}

TSameNameAnswer TCliObserver::AskSameName(const QString& Tip, const QString& Path) {
  (void)Tip;
  (void)Path;
  // Every same-name question gets the one --on-exists answer; cancel also marks the run cancelled.
  if (FOptions.OnExists == TSameNameAnswer::snCancel) FCancelled = true;
  return FOptions.OnExists;
}

TSameNameAnswer TCliObserver::AskSameName(const QString& Tip, const QString& Path,
                                          bool& ApplyToAll) {
  // Apply-to-all is set, so the engine need not ask again for later files.
  ApplyToAll = true;
  return AskSameName(Tip, Path);
}

void TCliObserver::BeginProgress(const QString& Caption, int Maximum) {
  (void)Caption;
  FMaximum = Maximum;
  FDone = 0;
  if (FShowBar) DrawBar();
}

void TCliObserver::EndProgress() {
  if (FBarShown) {
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
  }
  FBarShown = false;
}

void TCliObserver::StepProgress() {
  ++FDone;
  if (FShowBar) DrawBar();
}

void TCliObserver::DrawBar() {
  constexpr int Width = 30;
  // Marks are FDone * 30 / FMaximum, truncated: 7 of 20 gives 10; min caps them at 30 when steps
  // outrun the maximum, and a maximum of 0 draws an empty bar.
  const int Filled = FMaximum > 0 ? std::min(Width, FDone * Width / FMaximum) : 0;
  std::fprintf(stderr, "\r[%s%s] %d/%d", std::string(size_t(Filled), '#').c_str(),
               std::string(size_t(Width - Filled), ' ').c_str(), FDone, FMaximum);
  std::fflush(stderr);
  FBarShown = true;
}

bool TCliObserver::CancelRequested() {
  return GInterrupted != 0;
}

void TCliObserver::ReportSkipped(const QString& Path, const QString& Reason) {
  FFailed = true;
  Print(Path + QStringLiteral(": ") + Reason);
}

}  // namespace lumora::cli
