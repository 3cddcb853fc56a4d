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

#include "qstring_print.h"  // QString in failure messages
#include "scoped_environment.h"
#include "scripted_message_service.h"
#include "shell/message_service.h"

namespace lumora::test {

// The dialogs' tests answer Cancel to any box they did not script.
class TScriptedMessageService final : public ScriptedMessageService {
 public:
  TScriptedMessageService() { DefaultAnswer = TModalResult::mrCancel; }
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
