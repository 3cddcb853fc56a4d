// Mini mode as the file manager starts it: the small window, where it sits, a run of the files
// with a stored profile through the conversion session, Cancel in the middle of a run, every
// refusal with its message and exit status, where the store is found, the quick conversion's
// profile chooser, and the main window opened with files.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

#include "base/format_table.h"
#include "imagelist/image_list_model.h"
#include "main_form_fixture.h"
#include "shell/dialogs/choose_profile_dlg.h"
#include "shell/dialogs/dialog_results.h"
#include "shell/image_list_panel.h"
#include "shell/mini_form.h"
#include "shell/process_entry.h"

namespace lumora {
namespace {

// Name of the subfolder under Root/pictures where a run writes its outputs; Output and Outputs
// build their paths from it, and the first test expects this folder to be the one opened.
const QString kConverted = QStringLiteral("Lumora Image Converter Converted");

// A PNG profile that resizes by percent at 50, so a 40x30 picture comes out at 20x15; the other
// tests use these halved sizes to tell a converted file apart.
TProfile PngHalf(const QString& Name) {
  TProfile P;
  P.Name = Name;
  P.Format = ifPng;
  P.FormatPointer = std::make_shared<TProfileFormatInfo>(DefaultFormatSettings(ifPng));
  P.SizePointer = std::make_shared<TResizeInfo>();
  P.SizePointer->ResizeType = rtByPercent;
  P.SizePointer->PInfo = std::make_shared<TResizeSubInfo>(TResizeByPercentInfo{50, 1});
  P.CorrectionPointer = std::make_shared<TCorrectionInfo>();
  return P;
}

// A JPEG profile with format settings only and no size or correction part, so pictures keep their
// size; the quick conversion test sees its output keep the .jpg name.
TProfile Jpeg(const QString& Name) {
  TProfile P;
  P.Name = Name;
  P.Format = ifJpg;
  P.FormatPointer = std::make_shared<TProfileFormatInfo>(DefaultFormatSettings(ifJpg));
  return P;
}

class MiniModeTest : public MainFormTest {
 protected:
  // Points XDG_CONFIG_DIRS at Root/system-config so the system setting is read only from files a
  // test writes there; the refusal cases write lumora/lumora.conf under it.
  void SetUp() override {
    MainFormTest::SetUp();
    ShipProgramFiles();
    Env.set("XDG_CONFIG_DIRS", Root.filePath("system-config").toUtf8());
  }

  // The user's own store under XDG_DATA_HOME; MiniModeProfileFolder is expected to return it with
  // a trailing "/" when no system setting names another folder.
  QString UserStore() const { return XdgPath("XDG_DATA_HOME", kTitle + "/profile"); }
  // Loads the profile library from Paths.ProfileLibraryPaths, initialises a store on Folder and
  // saves each profile; a failed load, init or save stops the calling test through the ASSERT.
  void Store(const QString& Folder, const std::vector<TProfile>& Profiles) {
    TProfileStoreLoad Load = LoadProfileStore(Paths.ProfileLibraryPaths);
    ASSERT_TRUE(Load.Store);
    ASSERT_TRUE(Load.Store->Init(Folder));
    for (const TProfile& P : Profiles)
      ASSERT_EQ(Load.Store->SaveProfile(P.Name, P, true), spSaved);
  }
  // Writes a JPEG of four quadrants at the given size, 40x30 by default, and returns its path.
  QString Picture(const QString& Name, int Width = 40, int Height = 30) {
    const QString Path = Root.filePath("pictures/" + Name);
    WriteFile(Path, testing::encodeJpeg(testing::quadrants(Width, Height)));
    return Path;
  }
  QString Output(const QString& Name) const {
    return Root.filePath("pictures/" + kConverted + "/" + Name);
  }
  // Hidden files are listed too and the list is sorted by name, so a leftover temporary file from
  // a run would show up in the comparisons.
  QStringList Outputs() const {
    return QDir(Root.filePath("pictures/" + kConverted))
        .entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }
  // Prepends the program name and "mini", the form IsMiniMode recognises, and returns the run's
  // exit status.
  int Mini(const QStringList& Arguments) {
    return RunMiniMode(QStringList{"lumora", "mini"} + Arguments, Paths);
  }
};

// ---- The window and a run ---------------------------------------------------------------------

TEST_F(MiniModeTest, ConvertsTheFilesWithTheProfileAtTheIndexAndOpensTheFolder) {
  // Index "1" below selects "b half", the second profile saved here, so the outputs are halved
  // PNGs.
  Store(UserStore(), {Jpeg("a first"), PngHalf("b half")});
  // Sizes 40x30, 60x40 and 80x50 halve to 20x15, 30x20 and 40x25, the sizes checked after the run.
  const QStringList Files = {Picture("one.jpg", 40, 30), Picture("two.jpg", 60, 40),
                             Picture("three.jpg", 80, 50)};
  // A name already taken in the destination is not overwritten.
  WriteFile(Output("two.png"), "keep me");

  // What the window shows while it runs, seen from the run's first step.
  QString Caption;
  QSize Client;
  Qt::WindowFlags Flags;
  QRect Frame;
  QRect Area;
  QStringList Labels;
  // The run holds its own event loop inside Mini, so this 1 ms timer samples the visible TForm1
  // while it works; Labels keeps each distinct label text in the order seen.
  QTimer Watch;
  QObject::connect(&Watch, &QTimer::timeout, [&] {
    for (QWidget* Window : QApplication::topLevelWidgets())
      if (auto* Form = qobject_cast<TForm1*>(Window); Form && Form->isVisible()) {
        Caption = Form->windowTitle();
        Client = Form->size();
        Flags = Form->windowFlags();
        Frame = Form->frameGeometry();
        Area = Form->screen()->availableGeometry();
        const QString Label = Form->findChild<QLabel*>("lbl_FileName")->text();
        if (Labels.isEmpty() || Labels.last() != Label) Labels << Label;
      }
  });
  Watch.start(1);

  EXPECT_EQ(Mini(QStringList{"1"} + Files), meConverted);
  EXPECT_TRUE(Messages.Messages.empty()) << Messages.Texts().join(" | ").toStdString();

  EXPECT_EQ(Caption, kTitle);
  EXPECT_EQ(Client, QSize(383, 83));
  EXPECT_TRUE(Flags & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(Flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                        Qt::WindowMaximizeButtonHint));
  // Flush with the right edge, just above whatever takes the bottom of the screen.
  EXPECT_EQ(Frame.bottomRight(), Area.bottomRight());
  EXPECT_FALSE(Labels.isEmpty());

  // two.png already held "keep me", so the second picture went to two_1.png; sorted by name the
  // four entries read one, three, two, two_1.
  EXPECT_EQ(Outputs(), QStringList({"one.png", "three.png", "two.png", "two_1.png"}));
  // two.png is not checked here: it is the pre-existing file, not a picture.
  for (const auto& [Name, Size] :
       {std::pair{"one.png", QSize(20, 15)}, std::pair{"two_1.png", QSize(30, 20)},
        std::pair{"three.png", QSize(40, 25)}})
    EXPECT_EQ(QImage(Output(Name)).size(), Size) << Name;
  // Exactly one folder is opened after a finished run; cleanPath lets a trailing slash on either
  // side still compare equal.
  ASSERT_EQ(Messages.Opened.size(), 1);
  EXPECT_EQ(QDir::cleanPath(Messages.Opened[0].toLocalFile()),
            QDir::cleanPath(Root.filePath("pictures/" + kConverted)));
}

TEST_F(MiniModeTest, WindowShowsTheFileAndCountsTheProgress) {
  // Checked on the window itself, without a run.
  TForm1 Form({"0"}, Paths);
  auto* Bar = Form.findChild<QProgressBar*>("ProgressBar1");
  auto* Label = Form.findChild<QLabel*>("lbl_FileName");
  ASSERT_TRUE(Bar && Label);
  EXPECT_EQ(Form.findChild<QPushButton*>("btn_cancel")->text(), "Cancel");
  // 351 wide, and tall enough for the two lines the engine fits the name into.
  EXPECT_EQ(Label->width(), 351);
  // At least 27 pixels and at least two lines of the label's font, whichever is larger.
  EXPECT_GE(Label->height(), std::max(27, 2 * QFontMetrics(Label->font()).lineSpacing()));
  EXPECT_EQ(Bar->size(), QSize(265, 19));
  // The engine's fitted text: a second line, and nothing past a NUL.
  Form.ShowFileLabel(QString("Converting: /a/long/path\r\n/rest...") + QChar(u'\0') + "hidden");
  EXPECT_EQ(Label->text(), "Converting: /a/long/path\n/rest...");
  // Each StepProgress call adds one, so two calls on a 0..3 range give 2.
  Bar->setRange(0, 3);
  Form.StepProgress();
  Form.StepProgress();
  EXPECT_EQ(Bar->value(), 2);
}

// InOneDoc puts both pictures into one document named Untitled; the existing Untitled.pdf makes
// the run use Untitled_1.pdf, and exactly two entries show no per-picture PDFs were made.
TEST_F(MiniModeTest, OneDocumentIsUntitledAndTakesTheFirstFreeName) {
  TProfile Pdf;
  Pdf.Name = "pdf";
  Pdf.Format = ifPdf;
  TPdfProfileFormatInfo Settings;
  Settings.InOneDoc = true;
  Pdf.FormatPointer = std::make_shared<TProfileFormatInfo>(Settings);
  Store(UserStore(), {Pdf});
  const QStringList Files = {Picture("a.jpg"), Picture("b.jpg")};
  WriteFile(Output("Untitled.pdf"), "an older one");
  EXPECT_EQ(Mini(QStringList{"0"} + Files), meConverted);
  EXPECT_EQ(Outputs(), QStringList({"Untitled.pdf", "Untitled_1.pdf"}));
}

// Sixteen 1600x1200 pictures make the run long enough to cancel after the first; each finished
// output is 800x600 at 50 percent.
TEST_F(MiniModeTest, CancelInTheMiddleLeavesOnlyCompleteOutputs) {
  Store(UserStore(), {PngHalf("half")});
  QStringList Files;
  // Names run big00 to big15, two digits padded with zero.
  for (int I = 0; I < 16; ++I)
    Files << Picture(QString("big%1.jpg").arg(I, 2, 10, QChar('0')), 1600, 1200);

  // Cancel as soon as the first file is done.
  bool Clicked = false;
  QTimer Watch;
  // Clicks Cancel once the bar reaches 1; Clicked keeps later timer ticks from clicking again.
  QObject::connect(&Watch, &QTimer::timeout, [&] {
    for (QWidget* Window : QApplication::topLevelWidgets())
      if (auto* Form = qobject_cast<TForm1*>(Window); Form && !Clicked) {
        auto* Bar = Form->findChild<QProgressBar*>("ProgressBar1");
        if (Bar->value() >= 1) {
          Clicked = true;
          Form->findChild<QPushButton*>("btn_cancel")->click();
        }
      }
  });
  Watch.start(1);

  EXPECT_EQ(Mini(QStringList{"0"} + Files), meIncomplete);
  ASSERT_TRUE(Clicked);
  const QStringList Written = Outputs();
  // At least the first picture finished and not all sixteen did.
  EXPECT_GE(Written.size(), 1);
  EXPECT_LT(Written.size(), Files.size());
  // Every file there is a whole picture under its own name: no temporary or half-written file.
  for (const QString& Name : Written) {
    EXPECT_TRUE(Name.startsWith("big") && Name.endsWith(".png")) << Name.toStdString();
    EXPECT_EQ(QImage(Output(Name)).size(), QSize(800, 600)) << Name.toStdString();
  }
  // A cancelled run opens nothing.
  EXPECT_TRUE(Messages.Opened.isEmpty());
  EXPECT_TRUE(Messages.Messages.empty()) << Messages.Texts().join(" | ").toStdString();
}

// ---- Refusals ---------------------------------------------------------------------------------

struct TRefusal {
  // Passed to SCOPED_TRACE so a failure names its case.
  const char* What;
  // Runs before the arguments are built, to write stores, settings or library paths for the case.
  std::function<void()> Prepare;
  QStringList Arguments;  // "FILE" stands for a picture
  QString Message;        // the start of the one box shown
};

TEST_F(MiniModeTest, EveryRefusalSaysWhyAndEndsWithoutConverting) {
  const QString SystemConfig = Root.filePath("system-config/lumora/lumora.conf");
  // With two profiles stored, the index message gives the valid range as 0 to 1.
  const std::vector<TRefusal> Cases = {
      {"nothing stored yet", [] {}, {"0", "FILE"}, "There is no stored profile to convert with."},
      {"an index that is no number",
       [this] {
         Store(UserStore(), {Jpeg("a"), Jpeg("b")});
       },
       {"x", "FILE"},
       "\"x\" is not a profile index. The stored profiles are numbered from 0 to 1."},
      {"an index past the end",
       [this] {
         Store(UserStore(), {Jpeg("a"), Jpeg("b")});
       },
       {"2", "FILE"},
       "\"2\" is not a profile index."},
      {"a negative index",
       [this] { Store(UserStore(), {Jpeg("a")}); },
       {"-1", "FILE"},
       "\"-1\" is not a profile index."},
      {"no index and no files",
       [this] { Store(UserStore(), {Jpeg("a")}); },
       {},
       "No image files were given to convert."},
      {"no files",
       [this] { Store(UserStore(), {Jpeg("a")}); },
       {"0"},
       "No image files were given to convert."},
      {"a system setting without a folder",
       [this, SystemConfig] {
         Store(UserStore(), {Jpeg("a")});
         // The key is present but its value is empty.
         WriteFile(SystemConfig, "# where the profiles are\nProfile=\n");
       },
       {"0", "FILE"},
       SystemConfig + " names no profile folder"},
      {"a system setting naming a missing folder",
       [this, SystemConfig] {
         Store(UserStore(), {Jpeg("a")});
         WriteFile(SystemConfig, "Profile=" + Root.filePath("gone").toUtf8() + "\n");
       },
       {"0", "FILE"},
       "The profile folder \"" + Root.filePath("gone") + "\" named in"},
      {"no profile library",
       [this] {
         Store(UserStore(), {Jpeg("a")});
         // A library path that does not exist; the refusal text begins with the library's Windows
         // name as written here.
         Paths.ProfileLibraryPaths = {Root.filePath("nowhere/libProfileManager.so")};
       },
       {"0", "FILE"},
       "Can't load ProfileManager.dll"},
  };
  // Before each case Root/home and Root/system-config are removed, the library paths are restored
  // and messages cleared, so one case's store, setting or path change cannot reach the next.
  for (const TRefusal& C : Cases) {
    SCOPED_TRACE(C.What);
    QDir(Root.filePath("home")).removeRecursively();
    QDir(Root.filePath("system-config")).removeRecursively();
    Paths.ProfileLibraryPaths = ProfileStoreLibraryPaths();
    Messages.Messages.clear();
    C.Prepare();
    QStringList Arguments = C.Arguments;
    // A picture is written for every case, even those whose arguments have no "FILE".
    Arguments.replaceInStrings("FILE", Picture("a.jpg"));
    // Each refusal returns meUnusable with exactly one error box titled kTitle, no outputs and
    // nothing opened.
    EXPECT_EQ(Mini(Arguments), meUnusable);
    ASSERT_EQ(Messages.Messages.size(), 1u) << Messages.Texts().join(" | ").toStdString();
    EXPECT_TRUE(Messages.Messages[0].Text.startsWith(C.Message))
        << Messages.Messages[0].Text.toStdString();
    EXPECT_EQ(Messages.Messages[0].Type, TMsgDlgType::mtError);
    EXPECT_EQ(Messages.Messages[0].Caption, kTitle);
    EXPECT_TRUE(Outputs().isEmpty());
    EXPECT_TRUE(Messages.Opened.isEmpty());
  }
}

TEST_F(MiniModeTest, TheSystemSettingNamesTheStoreBeforeTheUsersOwn) {
  const QString Shared = Root.filePath("shared profiles");
  Store(Shared, {PngHalf("site")});
  Store(UserStore(), {Jpeg("mine")});
  // The first folder of the list that has the file counts; comments and sections are passed over.
  Env.set("XDG_CONFIG_DIRS",
          (Root.filePath("empty-config") + ":" + Root.filePath("system-config")).toUtf8());
  // A comment line, a section header and spaces around "=" are all written here and must not spoil
  // the folder that is read.
  WriteFile(Root.filePath("system-config/lumora/lumora.conf"),
            "; installed with the program\n[Lumora]\nProfile = " + Shared.toUtf8() + "\n");
  EXPECT_EQ(MiniModeProfileFolder(kTitle).Folder, Shared + "/");
  // Index 0 now means "site" in the shared store, so a.jpg comes out as a.png rather than a JPEG
  // from "mine".
  EXPECT_EQ(Mini({"0", Picture("a.jpg")}), meConverted);
  EXPECT_EQ(Outputs(), QStringList({"a.png"}));

  // Without the file, the user's own store.
  QFile::remove(Root.filePath("system-config/lumora/lumora.conf"));
  EXPECT_EQ(MiniModeProfileFolder(kTitle).Folder, UserStore() + "/");
}

// ---- Quick conversion from the file manager ---------------------------------------------------

TEST_F(MiniModeTest, QuickConversionAsksForTheProfileOnlyWhenThereIsAChoice) {
  Store(UserStore(), {Jpeg("photo")});
  QStringList Chooser;
  // Records every entry of the profile chooser and selects its last row before accepting; any
  // other dialog gets 0.
  Messages.OnDialog = [&](QDialog& Dialog) {
    auto* Choose = qobject_cast<TChooseProfileDlg*>(&Dialog);
    if (!Choose) return 0;
    auto* List = Choose->findChild<QListWidget*>("lst_profiles");
    for (int I = 0; I < List->count(); ++I)
      Chooser << List->item(I)->text();
    List->setCurrentRow(List->count() - 1);
    return int(drOk);
  };
  // One profile: used without a question.
  EXPECT_EQ(RunQuickConvert({"lumora", "--quick-convert", Picture("a.jpg")}, Paths), meConverted);
  EXPECT_EQ(Messages.DialogsRun, 0);
  // With only the JPEG profile stored, the output keeps the .jpg name and no dialog ran.
  EXPECT_EQ(Outputs(), QStringList({"a.jpg"}));

  // Two: the chooser lists them in store order and its choice converts.
  Store(UserStore(), {PngHalf("web")});
  EXPECT_EQ(RunQuickConvert({"lumora", "--quick-convert", Picture("b.jpg")}, Paths), meConverted);
  EXPECT_EQ(Chooser, QStringList({"photo", "web"}));
  EXPECT_EQ(Outputs(), QStringList({"a.jpg", "b.png"}));

  // Declined: nothing happens.
  Messages.OnDialog = [](QDialog&) { return int(drCancel); };
  EXPECT_EQ(RunQuickConvert({"lumora", "--quick-convert", Picture("c.jpg")}, Paths), meIncomplete);
  EXPECT_EQ(Outputs(), QStringList({"a.jpg", "b.png"}));
}

TEST(ProcessEntry, TheFirstArgumentChoosesTheMode) {
  // Each row holds the arguments, the expected IsMiniMode and the expected IsQuickConvert; a mode
  // word counts only right after the program name, and "--quick-convert" counts even with no file
  // after it.
  const std::tuple<QStringList, bool, bool> Cases[] = {
      {{"lumora", "--quick-convert", "a.jpg"}, false, true},
      {{"lumora", "--quick-convert"}, false, true},
      {{"lumora", "a.jpg", "--quick-convert"}, false, false},
      {{"lumora", "mini", "0", "a.jpg"}, true, false},
      {{"lumora", "a.jpg"}, false, false},
  };
  for (const auto& [Arguments, Mini, Quick] : Cases) {
    EXPECT_EQ(IsMiniMode(Arguments), Mini) << Arguments.join(' ').toStdString();
    EXPECT_EQ(IsQuickConvert(Arguments), Quick) << Arguments.join(' ').toStdString();
  }
}

// The file manager's actions start what their names say.
TEST(DesktopEntry, ActionsStartTheMainWindowOrTheQuickConversion) {
  // The desktop entry file whose path the build passes in as LUMORA_DESKTOP_ENTRY.
  QFile File(LUMORA_DESKTOP_ENTRY);
  ASSERT_TRUE(File.open(QIODevice::ReadOnly | QIODevice::Text));
  std::map<QString, std::map<QString, QString>> Groups;
  QString Group;
  // A "[...]" line starts a group named by the text between the brackets; other lines split at
  // their first "=", so a value may hold more "=" signs; lines without "=" are passed over.
  for (const QString& Line : QString::fromUtf8(File.readAll()).split('\n')) {
    if (Line.startsWith('['))
      Group = Line.mid(1).chopped(1);
    else if (Line.contains('='))
      Groups[Group][Line.section('=', 0, 0)] = Line.section('=', 1);
  }
  EXPECT_EQ(Groups["Desktop Entry"]["Actions"], "convert;quick-convert;");
  // Splits Exec at spaces and puts one file path in place of %F, as a file manager would for one
  // selected file.
  const auto Arguments = [&](const QString& Action) {
    QStringList Words = Groups["Desktop Action " + Action]["Exec"].split(' ');
    Words.replaceInStrings("%F", "/pictures/a.jpg");
    return Words;
  };
  EXPECT_EQ(Groups["Desktop Action convert"]["Name"], "Convert with Lumora…");
  // The convert action starts neither mode, so it opens the main window.
  EXPECT_FALSE(IsMiniMode(Arguments("convert")) || IsQuickConvert(Arguments("convert")));
  EXPECT_EQ(Arguments("convert").first(), "lumora");
  EXPECT_EQ(Groups["Desktop Action quick-convert"]["Name"], "Quick convert with profile…");
  EXPECT_TRUE(IsQuickConvert(Arguments("quick-convert")));
  EXPECT_EQ(Arguments("quick-convert").last(), "/pictures/a.jpg");
}

TEST_F(MiniModeTest, TheMainWindowTakesTheFilesAndFoldersItIsGiven) {
  const QString One = Picture("one.jpg");
  Picture("folder/two.jpg");
  Picture("folder/deeper/three.jpg");
  TMainForm Form(Paths);
  // The program name is skipped, the unknown option and the missing file add nothing, and the
  // folder adds only its own files, not deeper/three.jpg.
  AddCommandLinePaths(*Form.ImageListPanel(),
                      {"lumora", One, "--unknown", Root.filePath("pictures/folder"),
                       Root.filePath("pictures/missing.jpg")});
  // The folder without its sub-folders, as if dropped.
  EXPECT_EQ(Form.ImageListPanel()->ImageList().FileNames(),
            QStringList({One, Root.filePath("pictures/folder/two.jpg")}));
}

}  // namespace
}  // namespace lumora
