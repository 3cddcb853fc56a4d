#include "shell/mini_form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include "base/utility.h"
#include "engine/conversion_session.h"
#include "engine/image_manager.h"
#include "profilestore/profile_store_loader.h"
#include "shell/background_run.h"
#include "shell/message_service.h"
#include "shell/skin.h"
#include "ui_mini_form.h"

namespace lumora {

namespace {

const QString kDefaultSkinFile = QStringLiteral("Zozavez.skn");
const QString kDestinationName = QStringLiteral("Lumora Image Converter Converted");
constexpr QSize kClientSize(383, 83);

// The window posts this to itself once it is up: the run starts from the event loop.
const QEvent::Type kStartConvertEvent = QEvent::Type(QEvent::User + 1);

QString Title() {
  return QString::fromUtf16(kApplicationTitle);
}

// The run reaches the window through this: its bar, its label and its Cancel button. Message
// boxes stand over the window.
class TMiniRunObserver final : public TRunObserver, public TConvertAsker {
 public:
  explicit TMiniRunObserver(TForm1& Form) : FForm(Form) {}

  TModalResult ShowMessage(TMsgDlgType Type, TMsgDlgButtons Buttons, const QString& Text) override {
    return ShowMessageBox(&FForm, Type, Buttons, Title(), Text);
  }
  // Mini mode names every output free on disk: nothing clashes, nothing is asked.
  TSameNameAnswer AskSameName(const QString&, const QString&) override {
    return TSameNameAnswer::snRename;
  }
  TSameNameAnswer AskSameName(const QString&, const QString&, bool& ApplyToAll) override {
    ApplyToAll = false;
    return TSameNameAnswer::snRename;
  }
  void BeginProgress(const QString&, int) override {}
  void EndProgress() override {}
  void StepProgress() override { FForm.StepProgress(); }
  bool CancelRequested() override { return FForm.CancelRequested(); }
  int FileLabelWidth() override { return Label().contentsRect().width(); }
  int TextWidth(const QString& Text) override {
    return QFontMetrics(Label().font()).horizontalAdvance(Text);
  }
  void ShowFileLabel(const QString& Text) override { FForm.ShowFileLabel(Text); }

 private:
  const QWidget& Label() const {
    return *FForm.findChild<QWidget*>(QStringLiteral("lbl_FileName"));
  }
  TForm1& FForm;
};

// "Profile=" of a small key=value file; lines starting with "#" or ";" and section lines are
// passed over. Nothing when the file holds no such key.
std::optional<QString> ProfileValueOf(const QString& ConfigFile) {
  QFile File(ConfigFile);
  if (!File.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
  while (!File.atEnd()) {
    const QString Line = QString::fromUtf8(File.readLine()).trimmed();
    if (Line.startsWith(u'#') || Line.startsWith(u';') || Line.startsWith(u'[')) continue;
    const qsizetype Equals = Line.indexOf(u'=');
    if (Equals > 0 && Line.left(Equals).trimmed() == QLatin1String("Profile"))
      return Line.mid(Equals + 1).trimmed();
  }
  return std::nullopt;
}

}  // namespace

TMiniProfileFolder MiniModeProfileFolder(const QString& AppName) {
  QString Dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
  if (Dirs.isEmpty()) Dirs = QStringLiteral("/etc/xdg");
  for (const QString& Dir : Dirs.split(u':', Qt::SkipEmptyParts)) {
    const QString ConfigFile = QDir(Dir).filePath(QStringLiteral("lumora/lumora.conf"));
    if (!QFileInfo(ConfigFile).isFile()) continue;
    const QString Folder = ProfileValueOf(ConfigFile).value_or(QString());
    if (Folder.isEmpty())
      return {{},
              QCoreApplication::translate("TForm1", "%1 names no profile folder (Profile=).")
                  .arg(ConfigFile)};
    if (!QFileInfo(Folder).isDir())
      return {{},
              QCoreApplication::translate("TForm1",
                                          "The profile folder \"%1\" named in %2 does not exist.")
                  .arg(Folder, ConfigFile)};
    return {AddPathDelimiter(Folder), {}};
  }
  const QString Folder = ProfileStoreFolder(AppName);
  if (!QFileInfo(Folder).isDir()) return {{}, {}};  // nothing has been stored yet
  return {Folder, {}};
}

TForm1::TForm1(const QStringList& Arguments, const TShellPaths& Paths, QWidget* Parent)
    : QWidget(Parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TForm1>()),
      FArguments(Arguments),
      FPaths(Paths) {
  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
  ui->setupUi(this);
  // The skin gives the window its background like the main window's.
  setAttribute(Qt::WA_StyledBackground);
  setFixedSize(kClientSize);
  connect(ui->btn_cancel, &QPushButton::clicked, this, &TForm1::btn_cancelClick);
  PlaceWindow();
  LoadData();
  InitParam();
}

void TForm1::PlaceWindow() {
  const QScreen* Screen = screen();
  if (!Screen) return;
  const QRect Area = Screen->availableGeometry();
  // The frame is known once the window is up; before that the client size stands in for it.
  const QSize Outer = isVisible() ? frameGeometry().size() : size();
  move(Area.x() + Area.width() - Outer.width(), Area.y() + Area.height() - Outer.height());
}

void TForm1::LoadData() {
  const QString DataFile = FPaths.DataFolder + QStringLiteral("const.dat");
  FProgramInfo = LoadProgramData(DataFile);
  if (!FProgramInfo)
    ShowMessageBox(this, TMsgDlgType::mtError, mbOK, Title(),
                   tr("Can't load program data.") + QStringLiteral("\n\rCheck file \"") +
                       QDir::toNativeSeparators(DataFile) + QStringLiteral("\" exists."));
}

void TForm1::InitParam() {
  // 1. The engine, with the default skin when it ships.
  ImageManager = std::make_unique<TKtImageManager>();
  const QString DefaultSkin = FPaths.SkinFolder + kDefaultSkinFile;
  if (QFileInfo::exists(DefaultSkin) && ApplyApplicationSkin(DefaultSkin)) {
    SkinPath = DefaultSkin;
    ImageManager->Initialize(SkinPath);
  }
  // 2. Where the profiles are.
  FStoreFolder = MiniModeProfileFolder(AppNameOf(FProgramInfo ? &*FProgramInfo : nullptr));
  // 5. The store, when there is a folder to open.
  if (!FStoreFolder.Folder.isEmpty()) {
    TProfileStoreLoad Load = LoadProfileStore(FPaths.ProfileLibraryPaths);
    if (Load.Store) {
      profileManager = std::move(Load.Store);
      profileManager->Init(FStoreFolder.Folder);
      profileManager->LoadProfiles();
    } else {
      FStoreProblem = tr("Can't load ProfileManager.dll");
    }
  }
  // 6. The bar counts files.
  ui->ProgressBar1->setRange(0, 1);
  ui->ProgressBar1->setValue(0);
  // 7. The run starts from the event loop, once the window is up.
  QCoreApplication::postEvent(this, new QEvent(kStartConvertEvent));
}

bool TForm1::event(QEvent* Event) {
  if (Event->type() == kStartConvertEvent) {
    StartConvert();
    return true;
  }
  return QWidget::event(Event);
}

void TForm1::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  // Placed again with the frame the window manager gave it.
  QTimer::singleShot(0, this, &TForm1::PlaceWindow);
}

void TForm1::Fail(const QString& Text, int Status) {
  ShowMessageBox(this, TMsgDlgType::mtError, mbOK, Title(), Text);
  Finish(Status);
}

void TForm1::StartConvert() {
  if (FStarted || FExitStatus) return;
  FStarted = true;
  // 2. The store and its profiles.
  if (!FStoreFolder.Problem.isEmpty()) return Fail(FStoreFolder.Problem, meUnusable);
  if (!FStoreProblem.isEmpty()) return Fail(FStoreProblem, meUnusable);
  const QList<const TProfile*> Profiles =
      profileManager ? profileManager->GetProfiles() : QList<const TProfile*>();
  if (Profiles.isEmpty())
    return Fail(tr("There is no stored profile to convert with.\r\nSave one in the main window "
                   "first."),
                meUnusable);
  // 3. The files.
  QStringList Files;
  for (qsizetype I = 1; I < FArguments.size(); ++I)
    Files << QFileInfo(FArguments[I]).absoluteFilePath();
  if (Files.isEmpty()) return Fail(tr("No image files were given to convert."), meUnusable);
  ui->lbl_FileName->setText(tr("Init Data..."));
  // 4. The profile.
  bool IsNumber = false;
  const QString IndexText = FArguments.value(0);
  const int Index = IndexText.toInt(&IsNumber);
  if (!IsNumber || Index < 0 || Index >= Profiles.size())
    return Fail(tr("\"%1\" is not a profile index. The stored profiles are numbered from 0 to %2.")
                    .arg(IndexText)
                    .arg(Profiles.size() - 1),
                meUnusable);
  const TProfile& Profile = *Profiles[Index];
  if (!Profile.FormatPointer)
    return Fail(tr("The profile \"%1\" has no output format.").arg(Profile.Name), meUnusable);

  // 5.-11. The job, by mini mode's rules, into the folder beside the first file.
  FDesFolder =
      AddPathDelimiter(QFileInfo(Files.constFirst()).absolutePath() + u'/' + kDestinationName);
  ui->ProgressBar1->setRange(0, int(Files.size()));
  TMiniRunObserver Observer(*this);
  TConversionSession Session(*ImageManager, Observer, Observer);
  if (Session.Plan(SettingsFromProfile(Profile, Files, FDesFolder)) != TPlanResult::Ready)
    return Finish(meIncomplete);

  // 12. The run, on a worker; the window stays live for Cancel.
  FRunning = true;
  const TConvertReturnInfo Result =
      Session.Run([&Observer](const TRunWork& Work) { return RunInBackground(Work, Observer); });
  FRunning = false;
  if (FCancel) return Finish(meIncomplete);
  OpenDesFolder();
  Finish(Result.Total > 0 && Result.Converted == Result.Total ? meConverted : meIncomplete);
}

void TForm1::OpenDesFolder() {
  if (QFileInfo(FDesFolder).isDir() && OpenUrl(QUrl::fromLocalFile(FDesFolder))) return;
  ShowMessageBox(this, TMsgDlgType::mtError, mbOK, Title(), tr("Open Folder Failed"));
}

void TForm1::ShowFileLabel(const QString& Text) {
  // The engine's fitted text: two lines, and nothing shown past a NUL.
  QString Shown = Text.left(Text.indexOf(QChar(u'\0')));
  Shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  ui->lbl_FileName->setText(Shown);
}

void TForm1::StepProgress() {
  ui->ProgressBar1->setValue(ui->ProgressBar1->value() + 1);
}

void TForm1::btn_cancelClick() {
  // A run under way stops at its next check and then ends the window: outputs are never left
  // half written.
  if (FRunning) {
    FCancel = true;
    ui->btn_cancel->setEnabled(false);
    return;
  }
  Finish(meIncomplete);
}

void TForm1::closeEvent(QCloseEvent* Event) {
  if (FRunning) {
    Event->ignore();
    btn_cancelClick();
    return;
  }
  if (!FExitStatus) Finish(meIncomplete);
  QWidget::closeEvent(Event);
}

void TForm1::Finish(int Status) {
  if (FExitStatus) return;
  FExitStatus = Status;
  hide();
  emit Finished(Status);
}

}  // namespace lumora
