// lumora-cli: the convert command of the main window on the command line. It parses options and
// prints; the conversion session of the engine does the rest, as it does for the window.
#include "base/format_table.h"
#include "cli/cli_observer.h"
#include "cli/cli_options.h"
#include "cli/cli_profile.h"
#include "engine/conversion_session.h"
#include "engine/scan_folder.h"
#include "imaging/registry.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

#include <unistd.h>
#include <cstdio>
#include <optional>

using namespace lumora;
using namespace lumora::cli;

namespace {

enum TExit : int { exOk = 0, exFailed = 1, exUsage = 2, exCancelled = 3 };

void Err(const QString& Text) {
  std::fprintf(stderr, "lumora-cli: %s\n", Text.toLocal8Bit().constData());
}

int UsageError(const QString& Text) {
  Err(Text);
  std::fputs("Try 'lumora-cli --help' for more information.\n", stderr);
  return exUsage;
}

// The sources in order: files as given, folders scanned, "-" read from standard input.
QStringList CollectSources(const TCliOptions& O) {
  QStringList Given;
  for (const QString& Input : O.Inputs) {
    if (Input != QLatin1String("-")) {
      Given << Input;
      continue;
    }
    QTextStream In(stdin);
    QString Line;
    while (In.readLineInto(&Line)) {
      if (Line.endsWith(u'\r')) Line.chop(1);
      if (!Line.isEmpty()) Given << Line;
    }
  }
  QStringList Sources;
  for (const QString& Path : Given) {
    const QFileInfo Info(Path);
    if (Info.isDir()) {
      for (const QString& File : ScanFolder(Info.absoluteFilePath(), O.Recursive))
        Sources << QDir::cleanPath(File);
    } else {
      // A missing file stays in the list: the run reports it as the window does.
      Sources << QDir::cleanPath(Info.absoluteFilePath());
    }
  }
  return Sources;
}

// A format without a writer in this build is refused before anything is converted.
std::optional<QString> Unavailable(const TCliOptions& O) {
  const QString Ext = GetFormatExt(O.Format);
  const imaging::FormatEntry* Writer = imaging::writerForFileName(QStringLiteral("x.") + Ext);
  if (!Writer || !Writer->write)
    return QStringLiteral("--format: %1 output is not available yet").arg(Ext);
  if (O.OneDocument && !Writer->openDocument)
    return QStringLiteral("--one-document: %1 documents are not available yet").arg(Ext);
  return std::nullopt;
}

// The watermark picture must be readable: the window lets no run start with a broken one.
std::optional<QString> CheckWatermarkPicture(const TCliOptions& O) {
  if (!O.ImageOn) return std::nullopt;
  const QString File = O.Image.ImageFileName;
  if (!QFileInfo(File).isFile())
    return QStringLiteral("--image: no picture file %1").arg(QDir::toNativeSeparators(File));
  if (!imaging::readInfo(File))
    return QStringLiteral("--image: can't read the picture %1").arg(QDir::toNativeSeparators(File));
  return std::nullopt;
}

// --save-profile and --list-profiles, before any conversion.
int RunProfileCommands(const TCliOptions& O) {
  TCliProfileStore Store;
  if (auto Error = Store.Open()) {
    Err(Error->Text());
    return exFailed;
  }
  for (const QString& Line : Store.LoadMessages())
    Err(QStringLiteral("skipped profile %1").arg(Line));
  // A dry run writes nothing, no profile either.
  if (O.SaveProfile && !O.DryRun) {
    if (auto Error = Store.Save(*O.SaveProfile, CaptureProfile(O, *O.SaveProfile))) {
      Err(Error->Text());
      return exFailed;
    }
  }
  if (O.ListProfiles) {
    QTextStream Out(stdout);
    for (const TProfile* P : Store.Profiles())
      Out << P->Name << '\n';
  }
  return exOk;
}

QString Summary(const TConvertReturnInfo& Result) {
  return QStringLiteral("%1/%2 image(s) are converted.").arg(Result.Converted).arg(Result.Total);
}

// --dry-run: one planned path (or skip) per source.
void PrintPlan(const TConversionSession& Session) {
  QTextStream Out(stdout);
  for (const QString& Path : Session.PlannedOutputs())
    Out << (Path == kSkipOutput ? Path : QDir::toNativeSeparators(Path)) << '\n';
}

// Qt's own notices (platform plug-in, runtime folder) are not the user's business; errors are.
void QuietMessages(QtMsgType Type, const QMessageLogContext&, const QString& Text) {
  if (Type == QtCriticalMsg || Type == QtFatalMsg) Err(Text);
}

}  // namespace

int main(int argc, char* argv[]) {
  qInstallMessageHandler(QuietMessages);
  // Fonts need a GUI application; without a display it runs off screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication App(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Lumora Image Converter"));
  QCoreApplication::setApplicationVersion(QStringLiteral(LUMORA_VERSION));

  TCliOptions O;
  if (auto Error = ParseCommandLine(QCoreApplication::arguments().mid(1), O, LoadProfileOption)) {
    if (Error->Exit != exUsage) {
      Err(Error->Text());
      return Error->Exit;
    }
    return UsageError(Error->Text());
  }
  if (O.Help) {
    std::fputs(HelpText().toLocal8Bit().constData(), stdout);
    return exOk;
  }
  if (O.Version) {
    std::printf("lumora-cli %s\n", LUMORA_VERSION);
    return exOk;
  }
  if (O.Inputs.isEmpty() && !O.ListProfiles && !O.SaveProfile)
    return UsageError(QStringLiteral("no input files or folders"));
  if (auto Missing = Unavailable(O)) {
    Err(*Missing);
    return exUsage;
  }
  if (auto Problem = CheckWatermarkPicture(O)) return UsageError(*Problem);
  if (O.SaveProfile || O.ListProfiles) {
    if (const int Exit = RunProfileCommands(O); Exit != exOk) return Exit;
    if (O.Inputs.isEmpty()) return exOk;
  }

  InstallInterruptHandler();
  TCliObserver Observer(O, isatty(STDERR_FILENO) != 0);
  const QStringList Sources = CollectSources(O);
  if (GInterrupted) return exCancelled;
  const QString DesFolder = QDir::cleanPath(
      QFileInfo(O.Output.isEmpty() ? QDir::currentPath() : O.Output).absoluteFilePath());

  TKtImageManager Engine;
  Engine.SetWorkerCount(O.Jobs);
  TConversionSession Session(Engine, Observer, Observer);
  const TPlanResult Planned = Session.Plan(BuildSettings(O, Sources, DesFolder), O.DryRun);
  if (Planned == TPlanResult::Refused) return exFailed;
  if (Planned == TPlanResult::Cancelled) {
    // Cancelled while naming: nothing is converted or counted.
    if (!O.Quiet && !O.DryRun) Observer.Print(Summary({}));
    return exCancelled;
  }
  if (Observer.Cancelled()) return exCancelled;
  if (O.DryRun) {
    PrintPlan(Session);
    return Observer.Failed() ? exFailed : exOk;
  }

  const TConvertReturnInfo Result = Session.Run();
  if (!O.Quiet) Observer.Print(Summary(Result));
  if (Observer.Cancelled()) return exCancelled;
  if (Observer.Failed() || Result.Converted < Session.PlannedFileCount()) return exFailed;
  return exOk;
}
