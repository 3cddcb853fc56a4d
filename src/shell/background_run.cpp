#include "shell/background_run.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <type_traits>

#include "engine/image_manager.h"

namespace lumora {

namespace {

// Runs Function on Context's thread and waits for its result.
template <typename F>
std::invoke_result_t<F> CallOn(QObject& Context, F&& Function) {
  using R = std::invoke_result_t<F>;
  if constexpr (std::is_void_v<R>) {
    QMetaObject::invokeMethod(&Context, std::forward<F>(Function), Qt::BlockingQueuedConnection);
  } else {
    R Result{};
    QMetaObject::invokeMethod(
        &Context, [&] { Result = Function(); }, Qt::BlockingQueuedConnection);
    return Result;
  }
}

// The observer the run sees on its thread: each call runs on the interface thread through a
// blocking queued call, so the window's dialogs are only ever touched there.
class TMarshallingObserver final : public TRunObserver {
 public:
  TMarshallingObserver(TRunObserver& Window, QObject& WindowContext)
      : FWindow(Window), FContext(WindowContext) {}

  TModalResult ShowMessage(TMsgDlgType Type, TMsgDlgButtons Buttons, const QString& Text) override {
    return CallOn(FContext, [&] { return FWindow.ShowMessage(Type, Buttons, Text); });
  }
  TSameNameAnswer AskSameName(const QString& Tip, const QString& Path) override {
    return CallOn(FContext, [&] { return FWindow.AskSameName(Tip, Path); });
  }
  void BeginProgress(const QString& Caption, int Maximum) override {
    CallOn(FContext, [&] { FWindow.BeginProgress(Caption, Maximum); });
  }
  void EndProgress() override {
    CallOn(FContext, [&] { FWindow.EndProgress(); });
  }
  void StepProgress() override {
    CallOn(FContext, [&] { FWindow.StepProgress(); });
  }
  bool CancelRequested() override {
    return CallOn(FContext, [&] { return FWindow.CancelRequested(); });
  }
  bool Paused() override {
    return CallOn(FContext, [&] { return FWindow.Paused(); });
  }
  int FileLabelWidth() override {
    return CallOn(FContext, [&] { return FWindow.FileLabelWidth(); });
  }
  int TextWidth(const QString& Text) override {
    return CallOn(FContext, [&] { return FWindow.TextWidth(Text); });
  }
  void ShowFileLabel(const QString& Text) override {
    CallOn(FContext, [&] { FWindow.ShowFileLabel(Text); });
  }
  void ReportSkipped(const QString& Path, const QString& Reason) override {
    CallOn(FContext, [&] { FWindow.ReportSkipped(Path, Reason); });
  }

 private:
  TRunObserver& FWindow;
  QObject& FContext;
};

}  // namespace

TConvertReturnInfo RunInBackground(const TRunWork& Work, TRunObserver& WindowObserver) {
  QObject Context;  // lives on the interface thread: the target of the handed-over calls
  TMarshallingObserver Observer(WindowObserver, Context);
  TConvertReturnInfo Result;
  QEventLoop Loop;
  QThread* Worker = QThread::create([&] { Result = Work(Observer); });
  QObject::connect(Worker, &QThread::finished, &Loop, &QEventLoop::quit, Qt::QueuedConnection);
  Worker->start();
  // Input still reaches the window: its controls are disabled by the caller, and the progress
  // dialog's Cancel must stay clickable.
  Loop.exec();
  Worker->wait();
  delete Worker;
  return Result;
}

TConvertReturnInfo ConvertInBackground(TKtImageManager& Manager, const TConvertInfo& Job,
                                       TRunObserver& WindowObserver) {
  return RunInBackground(
      [&Manager, &Job](TRunObserver& Observer) { return Manager.ConvertImages(Job, Observer); },
      WindowObserver);
}

}  // namespace lumora
