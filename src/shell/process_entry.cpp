/*
 * Chooses the process's mode from the first argument and runs the mini or quick-convert flows, or
 * feeds the main window's list. RunQuickConvert may ask for a profile, then rebuilds the arguments
 * as "program mini INDEX FILE..." and hands them to RunMiniMode, which blocks in a local event
 * loop until the mini form finishes.
 */
#include "shell/process_entry.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>

#include "profilestore/profile_store_loader.h"
#include "shell/dialogs/choose_profile_dlg.h"
#include "shell/dialogs/dialog_results.h"
#include "shell/image_list_panel.h"
#include "shell/message_service.h"
#include "shell/mini_form.h"
#include "shell/program_data.h"
#include "shell/skin.h"

namespace lumora {

namespace {
const QString kQuickConvert = QStringLiteral("--quick-convert");
}  // namespace

bool IsMiniMode(const QStringList& Arguments) {
  return Arguments.size() > 1 && Arguments[1] == QLatin1String("mini");
}

bool IsQuickConvert(const QStringList& Arguments) {
  return Arguments.size() > 1 && Arguments[1] == kQuickConvert;
}

int RunMiniMode(const QStringList& Arguments, const TShellPaths& Paths) {
  TForm1 Form(Arguments.mid(2), Paths);
  QEventLoop Loop;
  QObject::connect(&Form, &TForm1::Finished, &Loop, &QEventLoop::quit);
  Form.show();
  // The form may already hold an exit status after construction and show. exec runs only when none
  // is set, because a Finished emitted before exec would never quit the loop. With no status at
  // all, the result is meIncomplete.
  if (!Form.ExitStatus()) Loop.exec();
  return Form.ExitStatus().value_or(meIncomplete);
}

int RunQuickConvert(const QStringList& Arguments, const TShellPaths& Paths) {
  const QStringList Files = Arguments.mid(2);
  // Index 0 stays the choice when there are no files, no profile folder, no store, a store that
  // fails to open, or fewer than two profiles.
  QString Index = QStringLiteral("0");
  // Which profiles there are; any problem with the store is the mini window's to report.
  const std::optional<TProgramInfo> Info =
      LoadProgramData(Paths.DataFolder + QStringLiteral("const.dat"));
  const TMiniProfileFolder Folder = MiniModeProfileFolder(AppNameOf(Info ? &*Info : nullptr));
  TProfileStoreLoad Load = LoadProfileStore(Paths.ProfileLibraryPaths);
  if (!Files.isEmpty() && !Folder.Folder.isEmpty() && Load.Store &&
      Load.Store->Init(Folder.Folder)) {
    Load.Store->LoadProfiles();
    QStringList Names;
    for (const TProfile* Profile : Load.Store->GetProfiles())
      Names << Profile->Name;
    if (Names.size() > 1) {
      const QString Skin = Paths.SkinFolder + QStringLiteral("Zozavez.skn");
      // The skin is applied only when its file exists; the dialog still gets the path either way.
      if (QFileInfo::exists(Skin)) ApplyApplicationSkin(Skin);
      TChooseProfileDlg Dialog;
      Dialog.Initialize(Skin, Names, int(Files.size()));
      // Cancel, or no selection, ends with meIncomplete, and mini mode is never started.
      if (ExecDialog(Dialog) != drOk || Dialog.SelectedIndex() < 0) return meIncomplete;
      Index = QString::number(Dialog.SelectedIndex());
    }
  }
  // Example: "lumora --quick-convert a.jpg b.jpg" with the second profile chosen becomes "lumora
  // mini 1 a.jpg b.jpg".
  return RunMiniMode(QStringList{Arguments.value(0), QStringLiteral("mini"), Index} + Files, Paths);
}

void AddCommandLinePaths(TImageListPanel& List, const QStringList& Arguments) {
  QStringList Files;
  QStringList Folders;
  // Starts at 1 to skip the program. An argument that is neither an existing folder nor an
  // existing file is dropped without a message.
  for (qsizetype I = 1; I < Arguments.size(); ++I) {
    const QString& Argument = Arguments[I];
    if (Argument.startsWith(u'-')) continue;
    const QFileInfo Info(Argument);
    if (Info.isDir())
      Folders << Info.absoluteFilePath();
    else if (Info.isFile())
      Files << Info.absoluteFilePath();
  }
  if (!Files.isEmpty() || !Folders.isEmpty()) List.AddDroppedPaths(Files, Folders);
}

}  // namespace lumora
