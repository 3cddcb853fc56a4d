// A message service for window tests: records every box, answers from a script, drives modal
// dialogs with a callback and records the addresses the program asked the desktop to open.
#pragma once

#include <QDialog>
#include <QList>
#include <QUrl>

#include <deque>
#include <functional>
#include <vector>

#include "shell/message_service.h"

namespace lumora::test {

class ScriptedMessageService : public TMessageService {
 public:
  TModalResult ShowMessage(QWidget*, const TMessageRequest& Request) override {
    Messages.push_back(Request);
    // What happens meanwhile, while the box would be open.
    if (OnMessage) OnMessage(Request);
    if (Answers.empty()) return DefaultAnswer;
    const TModalResult Answer = Answers.front();
    Answers.pop_front();
    return Answer;
  }
  int ExecDialog(QDialog& Dialog) override {
    ++DialogsRun;
    return OnDialog ? OnDialog(Dialog) : 0;
  }
  bool OpenUrl(const QUrl& Url) override {
    Opened.push_back(Url);
    return OpenSucceeds;
  }

  QStringList Texts() const {
    QStringList Result;
    for (const TMessageRequest& M : Messages)
      Result << M.Text;
    return Result;
  }

  std::vector<TMessageRequest> Messages;
  std::deque<TModalResult> Answers;
  TModalResult DefaultAnswer = TModalResult::mrOk;  // once Answers has run out
  std::function<int(QDialog&)> OnDialog;
  std::function<void(const TMessageRequest&)> OnMessage;
  int DialogsRun = 0;
  QList<QUrl> Opened;
  bool OpenSucceeds = true;
};

}  // namespace lumora::test
