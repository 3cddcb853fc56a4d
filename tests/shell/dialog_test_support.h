// Helpers of the dialog tests: a message service with scripted answers, a bounded wait for
// things the event loop delivers later, and typed access to a dialog's controls by name.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "../geometry/qstring_print.h"  // QString in failure messages
#include "scoped_environment.h"
#include "shell/message_service.h"

namespace lumora::test {

// Records every box and answers from a queue (Cancel when the queue is empty); modal dialogs are
// handed to OnDialog, which drives them and returns their result (0 without one).
class TScriptedMessageService final : public TMessageService {
 public:
  TModalResult ShowMessage(QWidget*, const TMessageRequest& Request) override {
    Requests.push_back(Request);
    if (Answers.empty()) return TModalResult::mrCancel;
    const TModalResult Answer = Answers.front();
    Answers.pop_front();
    return Answer;
  }
  int ExecDialog(QDialog& Dialog) override {
    ++DialogsRun;
    return OnDialog ? OnDialog(Dialog) : 0;
  }

  std::vector<TMessageRequest> Requests;
  std::deque<TModalResult> Answers;
  std::function<int(QDialog&)> OnDialog;
  int DialogsRun = 0;
};

// Processes events until Done holds or the time is up; returns Done's last value.
inline bool WaitUntil(const std::function<bool()>& Done, int Milliseconds = 5000) {
  const QDeadlineTimer Deadline(Milliseconds);
  while (!Done()) {
    if (Deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// The control of that name and type; ends the test with a failure when there is none.
template <typename T>
T& Control(const QWidget& Window, const char* Name) {
  T* Found = Window.findChild<T*>(QString::fromLatin1(Name));
  if (!Found) throw std::runtime_error(std::string("no control of that type named ") + Name);
  return *Found;
}

// HOME and the XDG configuration in a temporary folder, so the pictures folder is
// <temporary>/Pictures; it is created unless told otherwise.
struct TemporaryHome {
  explicit TemporaryHome(bool MakePictures = true) {
    Env.set("HOME", Dir.path().toUtf8());
    Env.set("XDG_CONFIG_HOME", (Dir.path() + "/.config").toUtf8());
    Pictures = Dir.path() + "/Pictures";
    if (MakePictures) QDir().mkpath(Pictures);
  }
  QTemporaryDir Dir;
  ScopedEnvironment Env;
  QString Pictures;
};

}  // namespace lumora::test
