/*
 * Routes message boxes, modal dialogs and desktop URL opening through one replaceable service.
 * ShowMessageBox, ExecDialog and OpenUrl each ask MessageService for the service in force. That is
 * the one a TScopedMessageService installed last, or else a real service built on first use. The
 * real service maps the request's type to a QMessageBox icon and its button flags to standard
 * buttons. It then runs the box modally and maps the clicked button back to a modal result.
 * Installation is one global pointer that each scoped object saves and restores, so nested scopes
 * must end in the reverse order of their creation.
 */
#include "shell/message_service.h"

#include <QDesktopServices>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

namespace lumora {

namespace {

// mtInformation falls out of the switch, and so does any value not listed; both end at the
// Information icon below.
QMessageBox::Icon IconOf(TMsgDlgType Type) {
  switch (Type) {
    case TMsgDlgType::mtWarning:
      return QMessageBox::Warning;
    case TMsgDlgType::mtError:
      return QMessageBox::Critical;
    case TMsgDlgType::mtConfirmation:
      return QMessageBox::Question;
    case TMsgDlgType::mtInformation:
      break;
  }
  return QMessageBox::Information;
}

class TRealMessageService final : public TMessageService {
 public:
  TModalResult ShowMessage(QWidget* Parent, const TMessageRequest& Request) override {
    QMessageBox Box(IconOf(Request.Type), Request.Caption, Request.Text, QMessageBox::NoButton,
                    Parent);
    struct Choice {
      TMsgDlgBtn Flag;
      QMessageBox::StandardButton Button;
      TModalResult Result;
    };
    static constexpr Choice kChoices[] = {
        {mbYes, QMessageBox::Yes, TModalResult::mrYes},
        {mbNo, QMessageBox::No, TModalResult::mrNo},
        {mbOK, QMessageBox::Ok, TModalResult::mrOk},
        {mbCancel, QMessageBox::Cancel, TModalResult::mrCancel},
    };
    for (const Choice& C : kChoices)
      if (Request.Buttons & C.Flag) Box.addButton(C.Button);
    // A request with none of the four flags still gets an Ok button so the box can be closed by a
    // click; the fallback below then answers mrOk.
    if (Box.buttons().isEmpty()) Box.addButton(QMessageBox::Ok);
    Box.exec();
    const QAbstractButton* Clicked = Box.clickedButton();
    for (const Choice& C : kChoices)
      if (Clicked == Box.button(C.Button)) return C.Result;
    // Closed with Escape or the title bar: the most cautious answer the box offers.
    if (Request.Buttons & mbCancel) return TModalResult::mrCancel;
    if (Request.Buttons & mbNo) return TModalResult::mrNo;
    if (Request.Buttons & mbYes) return TModalResult::mrYes;
    return TModalResult::mrOk;
  }

  int ExecDialog(QDialog& Dialog) override { return Dialog.exec(); }
};

TRealMessageService& RealService() {
  // Built on the first call and kept until the program ends.
  static TRealMessageService Service;
  return Service;
}

TMessageService* GInstalled = nullptr;

}  // namespace

TMessageService& MessageService() {
  return GInstalled ? *GInstalled : RealService();
}

TModalResult ShowMessageBox(QWidget* Parent, TMsgDlgType Type, TMsgDlgButtons Buttons,
                            const QString& Caption, const QString& Text) {
  return MessageService().ShowMessage(Parent, TMessageRequest{Type, Buttons, Caption, Text});
}

int ExecDialog(QDialog& Dialog) {
  return MessageService().ExecDialog(Dialog);
}

bool TMessageService::OpenUrl(const QUrl& Url) {
  return QDesktopServices::openUrl(Url);
}

bool OpenUrl(const QUrl& Url) {
  return MessageService().OpenUrl(Url);
}

// Saves the pointer in force (null when nothing is installed) so the destructor can put it back.
TScopedMessageService::TScopedMessageService(TMessageService& Service) : FPrevious(GInstalled) {
  GInstalled = &Service;
}

TScopedMessageService::~TScopedMessageService() {
  GInstalled = FPrevious;
}

}  // namespace lumora
