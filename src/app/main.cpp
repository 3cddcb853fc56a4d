// Process entry of the desktop program: "mini" as the first argument starts the mini window,
// anything else the main window.
#include <QApplication>
#include <QIcon>

#include "shell/main_form.h"
#include "shell/process_entry.h"
#include "shell/program_data.h"
#include "shell/shell_resources.h"

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  const QString Title = QString::fromUtf16(lumora::kApplicationTitle);
  QApplication::setApplicationName(Title);
  QApplication::setApplicationDisplayName(Title);
  lumora::InitShellResources();
  QApplication::setWindowIcon(lumora::LumoraIcon(QStringLiteral("lumora")));

  if (lumora::IsMiniMode(QApplication::arguments())) return lumora::RunMiniMode();

  lumora::TMainForm MainForm;
  if (MainForm.StartupFailed()) return 1;
  MainForm.show();
  return App.exec();
}
