// The main window's start-up and shut-down, its menus and module list, and the commands that
// reach outside the window (help pages, skins).
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "main_form_fixture.h"
#include "profilestore/profile_store_loader.h"
#include "shell/log.h"
#include "shell/main_form.h"
#include "shell/module_list.h"
#include "shell/panels/format_panel.h"
#include "shell/process_entry.h"
#include "shell/skin.h"

namespace lumora {
namespace {

TEST_F(MainFormTest, StartsQuietlyWithItsProgramFiles) {
  // With the shipped program files, start-up raises no message at all.
  ShipProgramFiles();
  TMainForm Form(Paths);
  EXPECT_TRUE(Messages.Messages.empty()) << Messages.Texts().join("|").toStdString();
  EXPECT_FALSE(Form.StartupFailed());
  ASSERT_TRUE(Form.ProgramInfo());
  // The version, the default skin and the image filter come from the shipped program data.
  EXPECT_EQ(Form.ProgramInfo()->VersionInfo, "1.2");
  EXPECT_EQ(Form.SkinName(), Paths.SkinFolder + "Zozavez.skn");
  EXPECT_EQ(qApp->styleSheet(), kSkinSheet);
  EXPECT_EQ(Form.ImageFilter(), "JPEG (*.jpg *.jpeg)");
  EXPECT_EQ(Form.windowTitle(), kTitle);
  EXPECT_NE(Form.ProfileStore(), nullptr);
  ASSERT_TRUE(Form.Log());
  // The log lives under XDG_STATE_HOME, and the profile store folder under XDG_DATA_HOME is
  // created at start.
  EXPECT_EQ(Form.Log()->FilePath(), XdgPath("XDG_STATE_HOME", kTitle + "/log/log.txt"));
  EXPECT_TRUE(QFileInfo(XdgPath("XDG_DATA_HOME", kTitle + "/profile")).isDir());
}

TEST_F(MainFormTest, MissingProgramFilesAreReportedAndStartUpGoesOn) {
  // No program files are shipped, so both data files are missing.
  TMainForm Form(Paths);
  const QString Data = QDir::toNativeSeparators(Paths.DataFolder);
  // One error for each missing file, in the order shown, each with the OK button and the window
  // title as caption.
  EXPECT_EQ(
      Messages.Texts(),
      QStringList({"Can't load program data.\n\rCheck file \"" + Data + "const.dat\" exists.",
                   "Can't load image filter.\n\rCheck file \"" + Data + "filter.xml\" exists."}));
  for (const TMessageRequest& M : Messages.Messages) {
    EXPECT_EQ(M.Type, TMsgDlgType::mtError);
    EXPECT_EQ(M.Buttons, mbOK);
    EXPECT_EQ(M.Caption, kTitle);
  }
  // Missing data files do not count as a failed start.
  EXPECT_FALSE(Form.StartupFailed());
  EXPECT_EQ(Form.ProgramInfo(), nullptr);
  // The add dialog then offers what the readers read.
  EXPECT_TRUE(Form.ImageFilter().startsWith("All supported images (*."))
      << Form.ImageFilter().toStdString();
  // The trailing space makes this match a whole "*.jpg" pattern that is followed by another
  // pattern.
  EXPECT_TRUE(Form.ImageFilter().contains("*.jpg "));
  EXPECT_FALSE(Form.ImageFilter().contains("*.pdf"));
  // No default skin: the built-in look, and an empty skin name for the dialogs.
  EXPECT_EQ(Form.SkinName(), "");
  EXPECT_EQ(qApp->styleSheet(), "");
  // Without program data the log is log.txt in the current folder.
  ASSERT_TRUE(Form.Log());
  // A relative path, so the file appears in Root, the current folder during the test.
  EXPECT_EQ(Form.Log()->FilePath(), "log.txt");
  EXPECT_TRUE(QFileInfo::exists(Root.filePath("log.txt")));
  // Closing writes the settings, which the next check looks for.
  Form.close();
  // The settings still live under the application title.
  EXPECT_TRUE(QFileInfo::exists(XdgPath("XDG_CONFIG_HOME", kTitle + "/config.ini")));
}

TEST_F(MainFormTest, WithoutProfileLibraryTheWindowRunsWithoutProfiles) {
  ShipProgramFiles();
  // A library path that does not exist: there is one message, the store stays null and the window
  // still runs.
  Paths.ProfileLibraryPaths = {Root.filePath("nowhere/libProfileManager.so")};
  TMainForm Form(Paths);
  EXPECT_EQ(Messages.Texts(), QStringList({"Can't load ProfileManager.dll"}));
  EXPECT_FALSE(Form.StartupFailed());
  EXPECT_EQ(Form.ProfileStore(), nullptr);
  EXPECT_NE(Form.Log(), nullptr);
}

TEST_F(MainFormTest, ProfileStoreThatCannotStartClosesTheWindow) {
  ShipProgramFiles();
  // A file where the profile folder must be.
  WriteFile(XdgPath("XDG_DATA_HOME", kTitle + "/profile"), "not a folder");
  TMainForm Form(Paths);
  EXPECT_EQ(Messages.Texts(), QStringList({"Can't init ProfileManager"}));
  EXPECT_TRUE(Form.StartupFailed());
}

TEST_F(MainFormTest, MenusCarryTheirCaptions) {
  ShipProgramFiles();
  TMainForm Form(Paths);
  // Each pair is an action's object name and its exact caption, with the & mnemonics and trailing
  // spaces kept.
  const std::pair<const char*, const char*> Items[] = {
      {"mni_Add", "&Add"},
      {"mni_AddFolder", "Add &Folder     "},
      {"mni_AddFromURL", "Add from &URL"},
      {"mni_Remove", "Remove         "},
      {"mni_RemoveAll", "&Remove All   "},
      {"SkinChoose", "Choose &Skin"},
      {"mni_Alwaysshowdialogwhenconvertioniscompleted", "Always show conversion completed dialog"},
      {"ProgramExit", "Ex&it"},
      {"Help", "Help"},
      {"mni_SubmitFeedback", "Submit Feedback"},
      {"HomePage", "Home Page"},
      {"About", "About"},
  };
  for (const auto& [Name, Caption] : Items) {
    const auto* Action = Form.findChild<QAction*>(Name);
    ASSERT_TRUE(Action) << Name;
    EXPECT_EQ(Action->text(), Caption) << Name;
  }
  QStringList Menus;
  for (QAction* Action : Form.menuBar()->actions())
    Menus << Action->text();
  EXPECT_EQ(Menus, QStringList({"&File", "&Help"}));
  const auto* File = Form.findChild<QMenu*>("mni_File");
  ASSERT_TRUE(File);
  QStringList FileItems;
  for (QAction* Action : File->actions())
    FileItems << (Action->isSeparator() ? "-" : Action->text());
  EXPECT_EQ(FileItems, QStringList({"&Add", "Add &Folder     ", "Add from &URL", "-",
                                    "Remove         ", "&Remove All   ", "-", "Convert &to",
                                    "&Convert", "-", "Choose &Skin", "Options", "-", "Ex&it"}));
  // The conversion-completed dialog option starts checked.
  EXPECT_TRUE(
      Form.findChild<QAction*>("mni_Alwaysshowdialogwhenconvertioniscompleted")->isChecked());
}

TEST_F(MainFormTest, ModuleListShowsTitlesAndSummaries) {
  ShipProgramFiles();
  TMainForm Form(Paths);
  auto* List = Form.findChild<TModuleList*>("lst_Common");
  ASSERT_TRUE(List);
  // Row 0 is the "Task" header, and rows 1 to 7 are the seven modules.
  ASSERT_EQ(List->count(), 8);
  EXPECT_EQ(List->item(0)->data(Qt::UserRole).toString(), "Task");
  const QStringList Titles = {"Formats",     "Resize", "Watermark", "Rename",
                              "Corrections", "Border", "Crop"};
  for (int P = 1; P <= 7; ++P)
    EXPECT_EQ(List->item(P)->data(Qt::UserRole).toString(), Titles[P - 1]);
  // With the default JPEG format the first module reads "To Jpeg". Its caption and its summary
  // agree.
  EXPECT_EQ(List->Caption(1), "To Jpeg");
  EXPECT_EQ(List->DigestInfo()[1], "To Jpeg");
  // The rename entry is cut to 18 bytes; its hint keeps the whole text.
  EXPECT_EQ(List->Caption(4), "{Original_Na...");
  EXPECT_EQ(List->DigestInfo()[4], "{Original_Name}.jpg");
  EXPECT_EQ(List->item(4)->toolTip(), "{Original_Name}.jpg");
  // Modules that are off show "None" and their grey picture.
  const std::pair<int, int> OffIcons[] = {{2, 14}, {3, 15}, {5, 11}, {6, 18}, {7, 20}};
  for (const auto& [Position, Image] : OffIcons) {
    EXPECT_EQ(List->Caption(Position), "None") << Position;
    EXPECT_EQ(List->ImageIndex(Position), Image) << Position;
  }
}

TEST_F(MainFormTest, ClickingAModuleShowsItsPage) {
  ShipProgramFiles();
  TMainForm Form(Paths);
  auto* Pages = Form.findChild<QStackedWidget*>("pgcl_Common");
  ASSERT_TRUE(Pages);
  const QStringList PageNames = {"pg_format",     "pg_resize", "pg_Watermark", "pg_Rename",
                                 "pg_correction", "pg_border", "pg_crop"};
  // There are seven pages and none for the "Task" row, so each page index is its list row minus
  // one.
  ASSERT_EQ(Pages->count(), 7);
  for (int I = 0; I < 7; ++I)
    EXPECT_EQ(Pages->widget(I)->objectName(), PageNames[I]);
  EXPECT_EQ(Form.EditModule(), edFormat);
  // edCorrect shows page 4 and selects list row 5, one further down because of the header row.
  Form.CommonItemClick(edCorrect);
  EXPECT_EQ(Pages->currentIndex(), 4);
  EXPECT_EQ(Form.EditModule(), edCorrect);
  auto* List = Form.findChild<TModuleList*>("lst_Common");
  EXPECT_EQ(List->currentRow(), 5);
}

TEST_F(MainFormTest, HelpMenuOpensTheProgramAddresses) {
  ShipProgramFiles();
  TMainForm Form(Paths);
  struct Case {
    // A pointer to the menu command, so that one loop can drive all three items.
    void (TMainForm::*Command)();
    const char* Url;
    TMsgDlgButtons FailureButtons;
    const char* FailureCaption;
  };
  // Home Page and Submit Feedback answer a failure with a single Yes button.
  const Case Cases[] = {
      {&TMainForm::HelpClick, "https://help.example/", mbOK, "Lumora Image Converter"},
      {&TMainForm::HomePageClick, "https://home.example/", mbYes, "Lumora Image Converter"},
      {&TMainForm::mni_SubmitFeedbackClick, "https://feedback.example/", mbYes,
       "Lumora Image Converter"},
  };
  // Each command is run twice: once with opening succeeding, expecting one URL and no message;
  // once with it failing, expecting exactly one message.
  for (const Case& C : Cases) {
    Messages.Messages.clear();
    Messages.Opened.clear();
    Messages.OpenSucceeds = true;
    (Form.*C.Command)();
    EXPECT_EQ(Messages.Opened, QList<QUrl>({QUrl(C.Url)}));
    EXPECT_TRUE(Messages.Messages.empty());
    Messages.OpenSucceeds = false;
    (Form.*C.Command)();
    ASSERT_EQ(Messages.Messages.size(), 1u) << C.Url;
    EXPECT_EQ(Messages.Messages[0].Text, QString("Can't open URL:") + C.Url);
    // Help fails with OK, while the other two fail with a single Yes.
    EXPECT_EQ(Messages.Messages[0].Buttons, C.FailureButtons) << C.Url;
    EXPECT_EQ(Messages.Messages[0].Caption, C.FailureCaption);
  }
}

TEST_F(MainFormTest, HelpMenuWithoutProgramDataSaysSo) {
  TMainForm Form(Paths);
  // The start-up messages about missing files are dropped, so only the four command messages are
  // counted.
  Messages.Messages.clear();
  for (auto Command : {&TMainForm::HelpClick, &TMainForm::HomePageClick,
                       &TMainForm::mni_SubmitFeedbackClick, &TMainForm::AboutClick})
    (Form.*Command)();
  // Without program data all four commands, including About, give the same text and open nothing.
  EXPECT_EQ(Messages.Texts(), QStringList(4, "Invalid program data."));
  EXPECT_TRUE(Messages.Opened.isEmpty());
}

TEST_F(MainFormTest, ChosenSkinAppliesToTheWholeProgram) {
  ShipProgramFiles();
  WriteFile(Paths.SkinFolder + "Plain.ini", "QWidget { color: #202020; }");
  WriteFile(Paths.SkinFolder + "Other.css", "QWidget { color: red; }");
  TMainForm Form(Paths);
  QString Chosen;
  // The file dialog must be titled "Open file" and start in the skin folder; it then selects
  // Chosen.
  Messages.OnDialog = [&](QDialog& Dialog) {
    auto& Files = dynamic_cast<QFileDialog&>(Dialog);
    EXPECT_EQ(Files.windowTitle(), "Open file");
    EXPECT_EQ(QDir(Files.directory()).absolutePath(), QDir(Paths.SkinFolder).absolutePath());
    Files.selectFile(Chosen);
    return int(QDialog::Accepted);
  };
  Chosen = Paths.SkinFolder + "Plain.ini";
  Form.SkinChooseClick();
  EXPECT_EQ(Form.SkinName(), Chosen);
  // A .ini skin becomes the whole application's style sheet, not only the window's.
  EXPECT_EQ(qApp->styleSheet(), "QWidget { color: #202020; }");
  // Another extension loads nothing and keeps the current skin.
  Chosen = Paths.SkinFolder + "Other.css";
  Form.SkinChooseClick();
  EXPECT_EQ(Form.SkinName(), Paths.SkinFolder + "Plain.ini");
  EXPECT_EQ(qApp->styleSheet(), "QWidget { color: #202020; }");
  // Cancel changes nothing.
  Messages.OnDialog = [](QDialog&) { return int(QDialog::Rejected); };
  Form.SkinChooseClick();
  EXPECT_EQ(Form.SkinName(), Paths.SkinFolder + "Plain.ini");
}

TEST_F(MainFormTest, ClosingSavesSettingsAndEmptiesTheTemporaryFolder) {
  ShipProgramFiles();
  // The window's temporary folder under XDG_CACHE_HOME. It gets a plain file, a hidden file and a
  // file in a subfolder.
  const QString Temp = XdgPath("XDG_CACHE_HOME", kTitle + "/tmp/");
  WriteFile(Temp + "a.tmp", "x");
  WriteFile(Temp + ".hidden", "x");
  WriteFile(Temp + "keep/b.tmp", "x");
  {
    TMainForm Form(Paths);
    // A finished run puts its destination into the history.
    Form.findChild<QComboBox*>("cbb_desFolder")->addItems({Root.path(), Temp});
    // Closing removes the top-level files, hidden ones included, and leaves the subfolder's file
    // in place.
    Form.close();
    EXPECT_FALSE(QFileInfo::exists(Temp + "a.tmp"));
    EXPECT_FALSE(QFileInfo::exists(Temp + ".hidden"));
    EXPECT_TRUE(QFileInfo::exists(Temp + "keep/b.tmp"));
  }
  QFile Config(XdgPath("XDG_CONFIG_HOME", kTitle + "/config.ini"));
  ASSERT_TRUE(Config.open(QIODevice::ReadOnly));
  // The saved settings include the history.
  EXPECT_TRUE(Config.readAll().contains(Root.path().toUtf8()));
  // The next start offers the history again, the latest destination in the box.
  TMainForm Again(Paths);
  auto* Box = Again.findChild<QComboBox*>("cbb_desFolder");
  // The next window restores the history: its first entry is current and the second is Temp.
  EXPECT_EQ(Box->currentText(), Root.path());
  ASSERT_EQ(Box->count(), 2);
  EXPECT_EQ(Box->itemText(1), Temp);
}

TEST(ProcessEntry, OnlyTheExactWordMiniAsksForTheMiniWindow) {
  // Only an exact, lower-case "mini" as the first argument after the program name turns the mini
  // window on; later arguments do not matter.
  const std::pair<QStringList, bool> Cases[] = {
      {{"lumora", "mini"}, true}, {{"lumora", "Mini"}, false},      {{"lumora", "MINI"}, false},
      {{"lumora"}, false},        {{"lumora", "x", "mini"}, false}, {{"lumora", "mini", "x"}, true},
  };
  for (const auto& [Arguments, Mini] : Cases)
    EXPECT_EQ(IsMiniMode(Arguments), Mini) << Arguments.join(' ').toStdString();
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

TEST_F(MainFormTest, FormatSwitchUpdatesSummariesAndWhatOneDocumentJobsCannotDo) {
  ShipProgramFiles();
  TMainForm Form(Paths);
  auto* List = Form.findChild<TModuleList*>("lst_Common");
  auto* SourceFolder = Form.findChild<QCheckBox*>("cb_originalFolder");
  ASSERT_TRUE(List && SourceFolder);

  // Switching to PNG updates the format caption and the rename summary's extension.
  Form.findChild<QAbstractButton*>("ToPng")->click();
  EXPECT_EQ(List->Caption(1), "To Png");
  EXPECT_EQ(List->DigestInfo()[4], "{Original_Name}.png");

  // A one-document PDF cannot be saved beside its sources.
  SourceFolder->setChecked(true);
  Form.findChild<QAbstractButton*>("ToPdf")->click();
  auto* ResizePage = Form.findChild<QCheckBox*>("cb_resizeEnable");  // resizing offered
  auto* RenamePage = Form.findChild<QWidget*>("pg_Rename");
  // Selecting PDF alone turns resize off, before the one-document option is set.
  EXPECT_FALSE(ResizePage->isEnabled());  // no resizing for PDF pages
  // One document disables and unticks the source-folder option and disables the rename page;
  // unticking it enables both again.
  Form.findChild<QCheckBox*>("cb_pdfInOne")->click();
  EXPECT_FALSE(SourceFolder->isEnabled());
  EXPECT_FALSE(SourceFolder->isChecked());
  EXPECT_FALSE(RenamePage->isEnabled());
  Form.findChild<QCheckBox*>("cb_pdfInOne")->click();
  EXPECT_TRUE(SourceFolder->isEnabled());
  EXPECT_TRUE(RenamePage->isEnabled());
  Form.findChild<QAbstractButton*>("ToIco")->click();
  EXPECT_FALSE(ResizePage->isEnabled());
  Form.findChild<QAbstractButton*>("ToGif")->click();
  EXPECT_TRUE(ResizePage->isEnabled());
  // An animated GIF restricts the same options that a one-document PDF does.
  Form.findChild<QCheckBox*>("cb_animatedGif")->click();
  EXPECT_FALSE(RenamePage->isEnabled());
  EXPECT_FALSE(SourceFolder->isEnabled());

  // Choosing through the menu switches the format but leaves the format entry's text alone.
  QAction* Tiff = nullptr;
  for (QAction* Item : Form.findChild<QMenu*>("ConvertTo")->actions())
    if (Item->objectName() == "Tiff") Tiff = Item;
  ASSERT_TRUE(Tiff);
  // Triggering the menu item switches the format to TIFF. The format caption keeps "To Gif" while
  // the rename summary changes to .tif.
  Tiff->trigger();
  EXPECT_EQ(Form.FormatPanel()->Format(), ifTiff);
  EXPECT_EQ(List->Caption(1), "To Gif");
  EXPECT_EQ(List->DigestInfo()[4], "{Original_Name}.tif");
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

TEST_F(MainFormTest, TheWindowDoesNotCloseWhileARunIsUnderWay) {
  ShipProgramFiles();
  TMainForm Form(Paths);
  const QString Config = XdgPath("XDG_CONFIG_HOME", kTitle + "/config.ini");
  // Disabled controls stand for a run in progress.
  Form.EnableAllControls(false);  // what a run does while it lasts
  // Close is refused and no settings are written.
  EXPECT_FALSE(Form.close());
  EXPECT_FALSE(QFileInfo::exists(Config));
  Form.EnableAllControls(true);
  // Once the controls are enabled again, close is accepted and the settings file appears.
  EXPECT_TRUE(Form.close());
  EXPECT_TRUE(QFileInfo::exists(Config));
}

}  // namespace
}  // namespace lumora
