// lumora-window-tour: saves pictures of the main window and of every dialog as a user would see
// them, with the shipped skin, so their look can be checked after a change without clicking
// through the program. Usage: lumora-window-tour OUTPUT_FOLDER [PICTURE_FOLDER]
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>

#include <cstdio>

#include "base/format_table.h"
#include "shell/dialogs/about_dlg.h"
#include "shell/dialogs/convert_completed_dlg.h"
#include "shell/dialogs/image_exist_dlg.h"
#include "shell/dialogs/load_from_url_dlg.h"
#include "shell/dialogs/process_dlg.h"
#include "shell/dialogs/same_name_msg_dlg.h"
#include "shell/dialogs/select_folder_dlg.h"
#include "shell/image_list_panel.h"
#include "shell/main_form.h"
#include "shell/panels/format_panel.h"

namespace {

void Settle(int Milliseconds) {
  QElapsedTimer Timer;
  Timer.start();
  while (Timer.elapsed() < Milliseconds)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void Save(QWidget& Window, const QString& Folder, const QString& Name) {
  Window.show();
  Settle(150);
  const QString Path = Folder + u'/' + Name + QStringLiteral(".png");
  if (!Window.grab().save(Path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(Path));
}

// Converts the list into OUTPUT_FOLDER/converted and takes pictures of the window and its
// progress dialog during the run and of the completion dialog after it.
void ConvertWhileWatching(lumora::TMainForm& Form, const QString& Out) {
  const QString Destination = Out + QStringLiteral("/converted");
  QDir().mkpath(Destination);
  Form.findChild<QComboBox*>(QStringLiteral("cbb_desFolder"))->setEditText(Destination);
  QTimer Watch;
  bool SawProgress = false;
  QObject::connect(&Watch, &QTimer::timeout, [&] {
    for (QWidget* Window : QApplication::topLevelWidgets()) {
      if (!Window->isVisible()) continue;
      if (auto* Progress = qobject_cast<lumora::TprocessDlg*>(Window); Progress && !SawProgress) {
        SawProgress = true;
        Progress->grab().save(Out + QStringLiteral("/run-progress.png"));
        Form.grab().save(Out + QStringLiteral("/run-main.png"));
      }
      if (auto* Done = qobject_cast<lumora::TconvertCompletedDlg*>(Window)) {
        Done->grab().save(Out + QStringLiteral("/run-completed.png"));
        Done->done(7);
      }
    }
  });
  Watch.start(700);
  Form.ConvertClick();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: lumora-window-tour OUTPUT_FOLDER [PICTURE_FOLDER]\n");
    return 2;
  }
  const QString Out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(Out);

  // The program's shipped files: beside the program in the build tree (src/app), or installed.
  lumora::TShellPaths Paths = lumora::DefaultShellPaths();
  const QString BuildTree = QApplication::applicationDirPath() + QStringLiteral("/../../app/");
  if (QDir(BuildTree + QStringLiteral("data")).exists()) {
    Paths.DataFolder = BuildTree + QStringLiteral("data/");
    Paths.SkinFolder = BuildTree + QStringLiteral("skin/");
  }
  lumora::TMainForm Form(Paths);
  if (Form.StartupFailed()) return 1;
  Form.show();
  for (const auto& Entry : lumora::kFormatTable) {
    const QString Name = QString::fromLatin1(Entry.Name.data(), Entry.Name.size());
    if (auto* Button = Form.findChild<QAbstractButton*>(QStringLiteral("To") + Name))
      Button->click();
    Save(Form, Out, QStringLiteral("main-") + Name.toLower());
  }
  Form.findChild<QAbstractButton*>(QStringLiteral("ToJpeg"))->click();
  for (int Module = lumora::edResize; Module < lumora::kModuleCount; ++Module) {
    Form.CommonItemClick(lumora::TEditModule(Module));
    Save(Form, Out,
         QStringLiteral("page-") + lumora::ModuleTitle(lumora::TEditModule(Module)).toLower());
  }
  Form.CommonItemClick(lumora::edFormat);
  if (argc > 2) {
    Form.ImageListPanel()->AddDroppedPaths({}, {QString::fromLocal8Bit(argv[2])});
    Settle(4000);  // thumbnails arrive in the background
    Save(Form, Out, QStringLiteral("main-list"));
    ConvertWhileWatching(Form, Out);
  }
  const QString Skin = Form.SkinName();

  lumora::TprocessDlg Progress;
  Progress.InitDialog(10, QStringLiteral("Converting..."), Skin, &Form);
  Progress.SetProgressValue(4);
  Save(Progress, Out, QStringLiteral("dlg-progress"));
  Progress.hide();

  lumora::TSameNameMsgDlg Same(&Form);
  Same.Initialize(Skin, QStringLiteral("The file already exists"), true);
  Same.SetFileName(
      QDir::homePath() +
      QStringLiteral("/Pictures/Holidays 2026/Converted for the family album/IMG_20260812_"
                     "183045_panorama_final_version.jpg"));
  Save(Same, Out, QStringLiteral("dlg-same-name"));

  lumora::TimageExistDlg Exist(&Form);
  Exist.Initialize(Skin);
  Exist.FillFileList({QDir::homePath() + QStringLiteral("/Pictures/a.jpg"),
                      QDir::homePath() + QStringLiteral("/Pictures/b.jpg")},
                     {QDir::homePath() + QStringLiteral("/Pictures/broken.png")});
  Save(Exist, Out, QStringLiteral("dlg-image-exist"));

  lumora::TconvertCompletedDlg Completed(&Form);
  Completed.Initialize(Skin, QStringLiteral("12/12 image(s) are converted."));
  Save(Completed, Out, QStringLiteral("dlg-completed"));
  lumora::TconvertCompletedDlg Trimmed(&Form);
  Trimmed.Initialize(Skin, QStringLiteral("12/12 image(s) are converted."));
  Trimmed.Trim();
  Save(Trimmed, Out, QStringLiteral("dlg-completed-trimmed"));
  lumora::TconvertCompletedDlg Failed(&Form);
  Failed.Initialize(Skin, QStringLiteral("10/12 image(s) are converted."));
  Failed.SetDetails({QDir::homePath() + QStringLiteral("/Pictures/scan_07.tif: TIFF: the file is "
                                                       "cut short"),
                     QStringLiteral("Can not create file:") + QDir::homePath() +
                         QStringLiteral("/Pictures/out/IMG_2231.jpg")});
  Save(Failed, Out, QStringLiteral("dlg-completed-failures"));
  Failed.findChild<QAbstractButton*>(QStringLiteral("btn_details"))->click();
  Save(Failed, Out, QStringLiteral("dlg-completed-details"));

  lumora::TselectFolderDlg Folder(&Form);
  Folder.Initialize(Skin, 13, QStringLiteral("Select A Folder"), false);
  Folder.SelectPath(QDir::homePath());
  Save(Folder, Out, QStringLiteral("dlg-select-folder"));

  lumora::TLoadFromURLDlg Url(&Form);
  Url.Initialize(Skin);
  Save(Url, Out, QStringLiteral("dlg-load-from-url"));

  lumora::TFormAboutDlg About(&Form);
  if (About.Initialize(Form.ProgramInfo(), Skin)) Save(About, Out, QStringLiteral("dlg-about"));
  return 0;
}
