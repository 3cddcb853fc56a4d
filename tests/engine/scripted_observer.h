// A run observer for tests: answers from a script, records every call.
#pragma once

#include "engine/run_observer.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

namespace lumora::test {

struct TShownMessage {
  TMsgDlgType Type;
  TMsgDlgButtons Buttons;
  QString Text;
};

class TScriptedObserver : public TRunObserver {
 public:
  // Answers for ShowMessage in order; when they run out, the first button of the set
  // (OK, else Yes) is pressed.
  std::deque<TModalResult> Answers;
  TSameNameAnswer SameNameAnswer = TSameNameAnswer::snRename;
  // Cancel is reported from this progress step on (-1: never).
  int CancelAfterSteps = -1;

  std::vector<TShownMessage> Messages;
  QStringList SameNameAsked;
  QStringList Skipped;
  QStringList Labels;
  int Steps = 0;
  int ProgressMaximum = -1;
  bool ProgressOpen = false;

  TModalResult ShowMessage(TMsgDlgType Type, TMsgDlgButtons Buttons, const QString& Text) override {
    Messages.push_back({Type, Buttons, Text});
    if (!Answers.empty()) {
      const TModalResult R = Answers.front();
      Answers.pop_front();
      return R;
    }
    return (Buttons & mbOK) ? TModalResult::mrOk : TModalResult::mrYes;
  }
  TSameNameAnswer AskSameName(const QString& Tip, const QString& Path) override {
    SameNameAsked << Tip + QLatin1Char('|') + Path;
    return SameNameAnswer;
  }
  void BeginProgress(const QString&, int Maximum) override {
    ProgressMaximum = Maximum;
    ProgressOpen = true;
  }
  void EndProgress() override { ProgressOpen = false; }
  void StepProgress() override { ++Steps; }
  bool CancelRequested() override { return CancelAfterSteps >= 0 && Steps >= CancelAfterSteps; }
  int FileLabelWidth() override { return 20; }
  void ShowFileLabel(const QString& Text) override { Labels << Text; }
  void ReportSkipped(const QString& Path, const QString& Reason) override {
    Skipped << Path + QStringLiteral(": ") + Reason;
  }

  QStringList Texts() const {
    QStringList Out;
    for (const TShownMessage& M : Messages)
      Out << M.Text;
    return Out;
  }
};

}  // namespace lumora::test
