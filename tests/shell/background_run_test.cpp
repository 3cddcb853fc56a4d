// A conversion started from the window runs on a worker thread; the window's observer is only
// ever called on the interface thread, in the same order as in a run on the caller's thread.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "engine/image_manager.h"
#include "run_fixtures.h"
#include "scripted_message_service.h"
#include "scripted_observer.h"
#include "shell/background_run.h"
#include "shell/dialogs/process_dlg.h"
#include "shell/window_run_observer.h"

namespace lumora {
namespace {

// Records on which thread each call arrives.
class ThreadCheckingObserver final : public test::TScriptedObserver {
 public:
  TModalResult ShowMessage(TMsgDlgType Type, TMsgDlgButtons Buttons, const QString& Text) override {
    Check();
    return TScriptedObserver::ShowMessage(Type, Buttons, Text);
  }
  void BeginProgress(const QString& Caption, int Maximum) override {
    Check();
    TScriptedObserver::BeginProgress(Caption, Maximum);
  }
  void StepProgress() override {
    Check();
    TScriptedObserver::StepProgress();
  }
  bool CancelRequested() override {
    Check();
    return TScriptedObserver::CancelRequested();
  }
  int OffThreadCalls = 0;

 private:
  void Check() {
    if (QThread::currentThread() != qApp->thread()) ++OffThreadCalls;
  }
};

TEST(BackgroundRun, ObserverCallsArriveOnTheInterfaceThreadInRunOrder) {
  QTemporaryDir Dir;
  QStringList Sources, Outputs, DirectOutputs;
  for (int I = 0; I < 4; ++I) {
    Sources << test::WritePicture(Dir.filePath(QString("s%1.png").arg(I)),
                                  test::Gradient(QSize(64, 48), I));
    Outputs << Dir.filePath(QString("bg%1.jpg").arg(I));
    DirectOutputs << Dir.filePath(QString("direct%1.jpg").arg(I));
  }
  // A damaged source in the middle gives the run something to say.
  QFile Broken(Sources[2]);
  ASSERT_TRUE(Broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
  Broken.write("\x89PNG\r\n\x1a\n broken");
  Broken.close();

  TKtImageManager Manager;
  ThreadCheckingObserver Window;
  const TConvertReturnInfo Result =
      ConvertInBackground(Manager, test::EachImageJob(Sources, Outputs), Window);
  EXPECT_EQ(Window.OffThreadCalls, 0);

  test::TScriptedObserver Direct;
  const TConvertReturnInfo Expected =
      Manager.ConvertImages(test::EachImageJob(Sources, DirectOutputs), Direct);
  EXPECT_EQ(Result.Converted, Expected.Converted);
  EXPECT_EQ(Result.Total, Expected.Total);
  EXPECT_EQ(Window.Texts(), Direct.Texts());
  EXPECT_EQ(Window.Steps, Direct.Steps);
  EXPECT_EQ(Window.Skipped.size(), Direct.Skipped.size());
  for (int I : {0, 1, 3})
    EXPECT_TRUE(QFile::exists(Outputs[I])) << I;
}

TEST(BackgroundRun, CancelFromTheWindowStopsTheRun) {
  QTemporaryDir Dir;
  QStringList Sources, Outputs;
  for (int I = 0; I < 6; ++I) {
    Sources << test::WritePicture(Dir.filePath(QString("s%1.png").arg(I)),
                                  test::Gradient(QSize(64, 48), I));
    Outputs << Dir.filePath(QString("o%1.jpg").arg(I));
  }
  TKtImageManager Manager;
  ThreadCheckingObserver Window;
  Window.CancelAfterSteps = 2;
  const TConvertReturnInfo Result =
      ConvertInBackground(Manager, test::EachImageJob(Sources, Outputs), Window);
  EXPECT_EQ(Window.OffThreadCalls, 0);
  EXPECT_LT(Result.Converted, 6);
  // Stops exactly where a run on the caller's thread stops.
  QStringList DirectOutputs;
  for (int I = 0; I < 6; ++I)
    DirectOutputs << Dir.filePath(QString("d%1.jpg").arg(I));
  test::TScriptedObserver Direct;
  Direct.CancelAfterSteps = 2;
  EXPECT_EQ(Manager.ConvertImages(test::EachImageJob(Sources, DirectOutputs), Direct).Converted,
            Result.Converted);
}

// "Are you sure you want to stop converting?" holds the run while it is open, and the progress
// dialog it belongs to outlives it whatever ends first: the answer or the run.
TEST(WindowRunObserver, TheStopQuestionHoldsTheRunAndOutlivesItsEnd) {
  struct Case {
    const char* Name;
    TModalResult Answer;
    bool RunEndsWhileOpen;
  };
  for (const Case& C :
       {Case{"yes", TModalResult::mrYes, false}, Case{"no", TModalResult::mrNo, false},
        Case{"run ends, then yes", TModalResult::mrYes, true},
        Case{"run ends, then no", TModalResult::mrNo, true}}) {
    SCOPED_TRACE(C.Name);
    test::ScriptedMessageService Messages;
    TScopedMessageService Installed(Messages);
    auto Observer = std::make_unique<TWindowRunObserver>(nullptr, QString());
    Observer->BeginProgress(QStringLiteral("Converting..."), 4);
    TprocessDlg* Dialog = nullptr;
    for (QWidget* Window : QApplication::topLevelWidgets())
      if (auto* Found = qobject_cast<TprocessDlg*>(Window); Found && Found->isVisible())
        Dialog = Found;
    ASSERT_NE(Dialog, nullptr);

    bool PausedWhileOpen = false;
    Messages.Answers = {C.Answer};
    Messages.OnMessage = [&](const TMessageRequest&) {
      PausedWhileOpen = Observer->Paused();
      if (C.RunEndsWhileOpen) Observer->EndProgress();
    };
    Dialog->btn_cancelClick();
    EXPECT_EQ(Messages.Texts(), QStringList{"Are you sure you want to stop converting?"});
    EXPECT_TRUE(PausedWhileOpen);
    EXPECT_FALSE(Observer->Paused());
    if (!C.RunEndsWhileOpen) {
      EXPECT_EQ(Observer->CancelRequested(), C.Answer == TModalResult::mrYes);
      Observer->EndProgress();
    }
    Observer.reset();  // the dialog goes with it
  }
}

}  // namespace
}  // namespace lumora
