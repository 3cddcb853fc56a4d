#include "shell/window_progress.h"

#include <QCoreApplication>

#include "shell/dialogs/process_dlg.h"

namespace lumora {

namespace {
// How long an operation may run before its progress dialog appears.
constexpr qint64 kShowAfterMs = 300;
// Events are let through this often: often enough for a responsive window and Cancel, rarely
// enough that a long list is not laid out again after every single entry.
constexpr qint64 kEventsEveryMs = 25;
}  // namespace

TDialogListProgress::TDialogListProgress(QWidget* MainWindow, QString SkinName)
    : FMainWindow(MainWindow),
      FSkinName(std::move(SkinName)),
      FDialog(std::make_unique<TprocessDlg>()) {}

TDialogListProgress::~TDialogListProgress() = default;

void TDialogListProgress::Begin(const QString& Text, int Maximum) {
  FDialog->InitDialog(Maximum, Text, FSkinName, FMainWindow);
  FActive = true;
  FSince.start();
  FSinceEvents.start();
}

void TDialogListProgress::Hide() {
  FDialog->hide();
  FActive = false;
}

void TDialogListProgress::ShowWhenSlow() {
  if (FActive && !FDialog->isVisible() && FSince.elapsed() >= kShowAfterMs) FDialog->show();
}

void TDialogListProgress::Step() {
  FDialog->ProgressBarStep(1);
  ShowWhenSlow();
  // Lets the dialog repaint and its Cancel button be clicked.
  if (FSinceEvents.elapsed() >= kEventsEveryMs) {
    QCoreApplication::processEvents();
    FSinceEvents.restart();
  }
}

bool TDialogListProgress::IsCancel() {
  return FDialog->IsCancel();
}

void TDialogListProgress::End() {
  FDialog->hide();
  FActive = false;
}

}  // namespace lumora
