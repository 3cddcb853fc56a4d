// What a conversion run asks of its caller: questions, messages, progress and the cancel button.
//
// The engine never shows a window. The main window answers through its dialogs (marshalled to the
// interface thread), the mini window through its bar and label, the command line from its flags,
// tests from a script. Only the run's coordinating thread calls an observer, never a worker, and
// always in list order, so the calls are exactly those a one-image-at-a-time run would make.
#pragma once

#include <QString>

#include <cstdint>

namespace lumora {

// The box types and button sets the run's messages use.
enum class TMsgDlgType : std::uint8_t { mtWarning, mtError, mtInformation, mtConfirmation };
enum TMsgDlgBtn : std::uint8_t { mbOK = 1, mbCancel = 2, mbYes = 4, mbNo = 8 };
using TMsgDlgButtons = std::uint8_t;
enum class TModalResult : std::uint8_t { mrOk, mrCancel, mrYes, mrNo };

// The answers of the same-name dialog.
enum class TSameNameAnswer : std::uint8_t { snOverwrite, snRename, snSkip, snCancel };

class TRunObserver {
 public:
  virtual ~TRunObserver() = default;

  // A message box captioned with the application title; returns the button chosen.
  virtual TModalResult ShowMessage(TMsgDlgType Type, TMsgDlgButtons Buttons,
                                   const QString& Text) = 0;
  // The same-name dialog for an existing one-document output (no "Apply to all").
  virtual TSameNameAnswer AskSameName(const QString& Tip, const QString& Path) = 0;

  // The progress dialog of a run in normal mode.
  virtual void BeginProgress(const QString& Caption, int Maximum) = 0;
  virtual void EndProgress() = 0;
  // One source done: the dialog's gauge in normal mode, the mini window's bar in mini mode.
  virtual void StepProgress() = 0;
  // True once the user asked to stop. Polled after every source and while workers are busy, so
  // loads and writes under way are aborted promptly.
  virtual bool CancelRequested() = 0;
  // True while the user is being asked whether to stop: the run puts no further output in place
  // until the answer (workers may finish the picture in hand), and none at all after a yes.
  virtual bool Paused() { return false; }

  // Mini mode's file-name label: its width in pixels, the width of a text in its font, and the
  // text to show (already fitted by DealStr).
  virtual int FileLabelWidth() { return 0; }
  virtual int TextWidth(const QString& Text) { return int(Text.size()); }
  virtual void ShowFileLabel(const QString& Text) { (void)Text; }

  // A page or source left out without a box (damaged file, failed write): the window stays quiet
  // about these, the command line names them.
  virtual void ReportSkipped(const QString& Path, const QString& Reason) {
    (void)Path;
    (void)Reason;
  }
};

}  // namespace lumora
