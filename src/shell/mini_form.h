// The mini window (`TForm1`): started as `lumora mini INDEX FILE...`, it converts the files with
// the stored profile at INDEX (in the store's order) into "Lumora Image Converter Converted" beside
// the first file, showing each file and the progress, then opens that folder and ends. There is
// no editing, no settings file and no log.
//
// The run goes through the conversion session on a worker thread; the window stays live, and
// Cancel stops the run after the outputs under way (a cancelled output leaves no file behind).
// Interface thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

#include "shell/program_data.h"
#include "shell/shell_paths.h"

namespace Ui {
class TForm1;
}

namespace lumora {

class IKtProfileManager;
class TKtImageManager;

// How mini mode ends.
enum TMiniExitStatus : int {
  meConverted = 0,   // every file was converted
  meIncomplete = 1,  // cancelled, or some files (or all) were not converted
  meUnusable = 2,    // the command line, the store or the profile could not be used
};

// The store folder of mini mode: `Profile=` of the first `lumora/lumora.conf` of
// $XDG_CONFIG_DIRS that exists (the system-wide setting); without one, the per-user store folder.
struct TMiniProfileFolder {
  QString Folder;   // the folder to open; empty when there is none to use
  QString Problem;  // why not, for the user
};
TMiniProfileFolder MiniModeProfileFolder(const QString& AppName);

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // Arguments: INDEX then the files (what follows "mini" on the command line). Places the window,
  // reads the program data and prepares the run, which starts once the window is up.
  TForm1(const QStringList& Arguments, const TShellPaths& Paths, QWidget* Parent = nullptr);
  ~TForm1() override;

  // Set once Finished has been sent.
  std::optional<int> ExitStatus() const { return FExitStatus; }
  const QString& DesFolder() const { return FDesFolder; }

  // What the run shows: a file's label (fitted by the engine to two lines) and one more file done.
  void ShowFileLabel(const QString& Text);
  void StepProgress();
  bool CancelRequested() const { return FCancel; }

  // Bottom-right corner of the screen's available area (above a bottom panel), right edge flush.
  void PlaceWindow();

 signals:
  // The window has done its work (or was cancelled); the process ends with this status.
  void Finished(int ExitStatus);

 protected:
  bool event(QEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

 private:
  void FormCreate();
  void LoadData();
  void InitParam();
  void StartConvert();
  void btn_cancelClick();
  // Shows an error box over the window and ends with Status.
  void Fail(const QString& Text, int Status);
  void Finish(int Status);
  // After the run: the destination in the file manager.
  void OpenDesFolder();

  std::unique_ptr<Ui::TForm1> ui;
  QStringList FArguments;
  TShellPaths FPaths;
  QString SkinPath;
  std::optional<TProgramInfo> FProgramInfo;
  std::unique_ptr<IKtProfileManager> profileManager;
  std::unique_ptr<TKtImageManager> ImageManager;
  TMiniProfileFolder FStoreFolder;
  QString FStoreProblem;
  QString FDesFolder;
  bool FStarted = false;
  bool FRunning = false;
  bool FCancel = false;
  std::optional<int> FExitStatus;
};

}  // namespace lumora
