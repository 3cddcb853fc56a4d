// Process entry of the desktop program: "mini" as the first argument starts the mini window,
// "--quick-convert" asks for a profile and then starts it, anything else starts the main window
// with the files and folders named.
#include <QApplication>
#include <QIcon>
#include <QTimer>

#include "shell/image_list_panel.h"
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

  const QStringList Arguments = QApplication::arguments();
  if (lumora::IsMiniMode(Arguments)) return lumora::RunMiniMode(Arguments);
  if (lumora::IsQuickConvert(Arguments)) return lumora::RunQuickConvert(Arguments);

  lumora::TMainForm MainForm;
  if (MainForm.StartupFailed()) return 1;
  MainForm.show();
  // The files come in once the window is up, as if dropped on it.
  QTimer::singleShot(0, &MainForm, [&MainForm, &Arguments] {
    lumora::AddCommandLinePaths(*MainForm.ImageListPanel(), Arguments);
  });
  return App.exec();
}
