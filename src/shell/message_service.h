// Every message box and every modal dialog of the desktop program goes through one service, so that
// tests can script the answers and never sit in a modal loop.
//
// The default service shows real boxes (QMessageBox, with the current skin) and runs dialogs with
// exec(). A test installs its own with TScopedMessageService; it sees the box's type, buttons,
// caption and text and returns the button "pressed", or drives a dialog and returns its result.
// Interface thread only.
#pragma once

#include <QString>

#include "engine/run_observer.h"

class QDialog;
class QUrl;
class QWidget;

namespace lumora {

struct TMessageRequest {
  TMsgDlgType Type = TMsgDlgType::mtInformation;
  TMsgDlgButtons Buttons = mbOK;
  QString Caption;
  QString Text;
};

class TMessageService {
 public:
  virtual ~TMessageService() = default;
  // Shows a box and returns the button chosen (closing the box counts as Cancel or No when the
  // box has one of them, else as the only button).
  virtual TModalResult ShowMessage(QWidget* Parent, const TMessageRequest& Request) = 0;
  // Runs a modal dialog and returns its result code (QDialog::exec's value: the button's modal
  // result, or 0 when closed).
  virtual int ExecDialog(QDialog& Dialog) = 0;
  // Asks the desktop to open an address or a folder; false when it could not. Tests override it
  // so that nothing is launched.
  virtual bool OpenUrl(const QUrl& Url);
};

// The service in force: the one a test installed, else the real one.
TMessageService& MessageService();

// Convenience: a box through the service in force.
TModalResult ShowMessageBox(QWidget* Parent, TMsgDlgType Type, TMsgDlgButtons Buttons,
                            const QString& Caption, const QString& Text);
int ExecDialog(QDialog& Dialog);
bool OpenUrl(const QUrl& Url);

// Installs a service for the life of the object (tests), restoring the previous one after.
class TScopedMessageService {
 public:
  explicit TScopedMessageService(TMessageService& Service);
  ~TScopedMessageService();
  TScopedMessageService(const TScopedMessageService&) = delete;
  TScopedMessageService& operator=(const TScopedMessageService&) = delete;

 private:
  TMessageService* FPrevious;
};

}  // namespace lumora
