// The convert command through the main window: the destination checks, output names with both
// same-name dialogs, the run itself with files checked on disk, the completion dialog and the
// destination history.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "encoders.h"
#include "imagelist/image_list_model.h"
#include "imaging/registry.h"
#include "main_form_fixture.h"
#include "shell/dialogs/convert_completed_dlg.h"
#include "shell/dialogs/dialog_results.h"
#include "shell/dialogs/same_name_msg_dlg.h"
#include "shell/image_list_panel.h"
#include "shell/module_list.h"

namespace lumora {
namespace {

// Every dialog shown through Messages.OnDialog is answered by Answer, so runs need no user input.
class MainFormConvertTest : public StartedMainFormTest {
 protected:
  void SetUp() override {
    StartedMainFormTest::SetUp();
    Messages.OnDialog = [this](QDialog& Dialog) { return Answer(Dialog); };
  }
  void SetDestination(const QString& Folder) {
    // This sets only the edit text, as if typed; the history list is left as it is.
    Form->findChild<QComboBox*>("cbb_desFolder")->setEditText(Folder);
  }
  // The fixture does not create "out", so tests that need it existing call mkpath first.
  QString Destination() const { return Root.filePath("out"); }
  QStringList OutputFiles() const {
    // Listing hidden files too, sorted by name, makes the comparisons exact and stable.
    return QDir(Destination()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }

  // Same-name dialogs take the scripted answers in turn; the completion dialog is recorded.
  int Answer(QDialog& Dialog) {
    if (auto* Same = qobject_cast<TSameNameMsgDlg*>(&Dialog)) {
      // The tip text tells which clash was found, in the list or on disk.
      Asked << Same->findChild<QLabel*>("lbl_tip")->text();
      if (ApplyToAll) Same->findChild<QCheckBox*>("cb_applytoall")->setChecked(true);
      // When the scripted answers run out, drCancel is returned, so an unexpected extra question
      // cancels naming.
      const int Result = SameNameAnswers.empty() ? int(drCancel) : SameNameAnswers.front();
      if (!SameNameAnswers.empty()) SameNameAnswers.pop_front();
      return Result;
    }
    if (auto* Done = qobject_cast<TconvertCompletedDlg*>(&Dialog)) {
      Completed << Done->findChild<QLabel*>("lbl_info")->text();
      // A hidden yes button marks the trimmed dialog, which is shown when outputs go beside their
      // sources.
      CompletedTrimmed = Done->findChild<QAbstractButton*>("btn_yes")->isHidden();
      return int(drNo);
    }
    return 0;
  }

  std::deque<int> SameNameAnswers;
  bool ApplyToAll = false;
  QStringList Asked;
  QStringList Completed;
  bool CompletedTrimmed = false;
};

// Two pictures are converted to PNG into a missing folder. One Yes/No question creates the folder.
// The outputs keep their sizes (b.png stays 30x40), the completion text reads 2/2, and the
// destination becomes the first history entry.
TEST_F(MainFormConvertTest, ConvertsTheListIntoANewFolderAndRemembersIt) {
  Form->ImageListPanel()->AddDroppedPaths({Picture("a.jpg"), Picture("b.jpg", 30, 40)}, {});
  Form->findChild<QAbstractButton*>("ToPng")->click();
  SetDestination(Destination());
  Messages.Answers = {TModalResult::mrYes};  // create the missing folder
  Form->ConvertClick();
  ASSERT_EQ(Messages.Texts(),
            QStringList({"The specified destination folder does not exist.\r\nDo you want to "
                         "create it? "}));
  EXPECT_EQ(Messages.Messages[0].Buttons, mbYes | mbNo);
  EXPECT_EQ(OutputFiles(), QStringList({"a.png", "b.png"}));
  const auto Read = imaging::readInfo(Destination() + "/b.png");
  ASSERT_TRUE(Read);
  EXPECT_EQ(Read->width, 30);
  EXPECT_EQ(Read->height, 40);
  EXPECT_EQ(Completed, QStringList({"2/2 image(s) are converted."}));
  EXPECT_FALSE(CompletedTrimmed);
  auto* Box = Form->findChild<QComboBox*>("cbb_desFolder");
  ASSERT_GE(Box->count(), 1);
  EXPECT_EQ(Box->itemText(0), Destination());
}

// A blank destination is refused with a single-button message. Answering No to creating the folder
// leaves no folder and shows no completion dialog.
TEST_F(MainFormConvertTest, DestinationRefusalsStartNoRun) {
  Form->ImageListPanel()->AddDroppedPaths({Picture("a.jpg")}, {});
  SetDestination("   ");
  Form->ConvertClick();
  ASSERT_EQ(Messages.Messages.size(), 1u);
  EXPECT_EQ(Messages.Messages[0].Text, "The specified destination folder can't be empty.");
  EXPECT_EQ(Messages.Messages[0].Buttons, mbYes);

  Messages.Messages.clear();
  SetDestination(Destination());
  Messages.Answers = {TModalResult::mrNo};  // do not create it
  Form->ConvertClick();
  EXPECT_EQ(Messages.Messages.size(), 1u);
  EXPECT_FALSE(QFileInfo::exists(Destination()));
  EXPECT_TRUE(Completed.isEmpty());
}

// Saving beside the sources skips every destination check. The output sits next to beside.jpg, and
// the trimmed completion dialog appears.
TEST_F(MainFormConvertTest, OutputsBesideTheSourcesGetTheTrimmedDialog) {
  const QString Source = Picture("beside.jpg");
  Form->ImageListPanel()->AddDroppedPaths({Source}, {});
  Form->findChild<QAbstractButton*>("ToBmp")->click();
  SetDestination("");  // not checked when saving beside the sources
  Form->findChild<QCheckBox*>("cb_originalFolder")->setChecked(true);
  Form->ConvertClick();
  EXPECT_TRUE(Messages.Messages.empty());
  EXPECT_TRUE(QFileInfo::exists(Root.filePath("pictures/beside.bmp")));
  EXPECT_EQ(Completed, QStringList({"1/1 image(s) are converted."}));
  EXPECT_TRUE(CompletedTrimmed);
}

// Two sources named same.jpg clash within the list. Rename gives the second one the suffix "_001".
TEST_F(MainFormConvertTest, ClashInsideTheListIsRenamed) {
  Form->ImageListPanel()->AddDroppedPaths({Picture("x/same.jpg"), Picture("y/same.jpg")}, {});
  QDir().mkpath(Destination());
  SetDestination(Destination());
  SameNameAnswers = {drRename};
  Form->ConvertClick();
  EXPECT_EQ(Asked, QStringList({"File already exists in conversion list"}));
  EXPECT_EQ(OutputFiles(), QStringList({"same.jpg", "same_001.jpg"}));
}

// a.jpg clashes with a file already on disk. Skip with apply-to-all then also covers the list
// clash of the two b.jpg, so only one question is asked. The old a.jpg keeps its bytes, and only
// the first b.jpg is written.
TEST_F(MainFormConvertTest, SkipForAllAlsoSkipsLaterClashesInTheList) {
  Form->ImageListPanel()->AddDroppedPaths(
      {Picture("x/a.jpg"), Picture("x/b.jpg"), Picture("y/b.jpg")}, {});
  WriteFile(Destination() + "/a.jpg", "keep me");
  SetDestination(Destination());
  SameNameAnswers = {drSkip};
  ApplyToAll = true;
  Form->ConvertClick();
  EXPECT_EQ(Asked, QStringList({"The file already exists"}));  // asked once only
  EXPECT_EQ(OutputFiles(), QStringList({"a.jpg", "b.jpg"}));
  QFile Kept(Destination() + "/a.jpg");
  ASSERT_TRUE(Kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(Kept.readAll(), "keep me");
}

// Even a cancelled run moves the destination to the top of the history. An entry that matches it
// ignoring case is replaced, leaving two entries.
TEST_F(MainFormConvertTest, ARunThatConvertsNothingStillMovesTheDestinationUp) {
  Form->ImageListPanel()->AddDroppedPaths({Picture("a.jpg")}, {});
  WriteFile(Destination() + "/a.jpg", "keep me");
  auto* Box = Form->findChild<QComboBox*>("cbb_desFolder");
  Box->addItems({Root.filePath("elsewhere"), Destination().toUpper()});
  SetDestination(Destination());
  SameNameAnswers = {drCancel};  // naming cancelled: the engine gets no outputs
  Form->ConvertClick();
  EXPECT_TRUE(Completed.isEmpty());
  ASSERT_EQ(Box->count(), 2);  // the entry that differed only in case was replaced
  EXPECT_EQ(Box->itemText(0), Destination());
  EXPECT_EQ(Box->itemText(1), Root.filePath("elsewhere"));
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// A '|' in the pattern is refused before anything is written, and the rename page is shown. With a
// valid pattern, row 4 previews the name, and {Counter} numbers the outputs from 001 in list
// order.
TEST_F(MainFormConvertTest, RenamePatternNamesTheOutputsAndABadOneIsRefused) {
  Form->ImageListPanel()->AddDroppedPaths({Picture("a.jpg"), Picture("b.jpg")}, {});
  QDir().mkpath(Destination());
  SetDestination(Destination());
  auto* Pattern = Form->findChild<QLineEdit*>("edt_renameText");
  ASSERT_TRUE(Pattern);
  Pattern->setText("shot|{Counter}");
  Form->ConvertClick();
  ASSERT_EQ(Messages.Texts(),
            QStringList({"Output file name can not contain any of the following characters: "
                         "\\/:*?\"<>|"}));
  EXPECT_EQ(Form->EditModule(), edRename);  // the rename page is shown to mend it
  EXPECT_TRUE(OutputFiles().isEmpty());

  Messages.Messages.clear();
  Pattern->setText("shot_{Counter}");
  auto* List = Form->findChild<TModuleList*>("lst_Common");
  EXPECT_EQ(List->DigestInfo()[4], "shot_{Counter}.jpg");
  Form->ConvertClick();
  EXPECT_TRUE(Messages.Messages.empty());
  EXPECT_EQ(OutputFiles(), QStringList({"shot_001.jpg", "shot_002.jpg"}));
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

TEST_F(MainFormConvertTest, CorrectionsReachTheOutputsAndTheModuleList) {
  Form->ImageListPanel()->AddDroppedPaths({Picture("a.jpg", 40, 30)}, {});
  QDir().mkpath(Destination());
  SetDestination(Destination());
  Form->findChild<QAbstractButton*>("ToPng")->click();
  Form->findChild<QSlider*>("tkb_brightness")->setValue(50);
  auto* List = Form->findChild<TModuleList*>("lst_Common");
  // Row 5 shows the brightness setting with its value and icon 17.
  EXPECT_EQ(List->Caption(5), "Brightness: 50");
  EXPECT_EQ(List->ImageIndex(5), 17);
  Form->ConvertClick();
  const QImage Out(Destination() + "/a.png");
  ASSERT_FALSE(Out.isNull());
  // The blue quadrant (bottom left) gains red and green from the brightness.
  const QColor Blue = Out.pixelColor(5, 25);
  EXPECT_GT(Blue.red(), 60);
  EXPECT_GT(Blue.blue(), 200);
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// A 10-pixel border on every side turns 40x30 into 60x50 (40 + 2*10, 30 + 2*10). Row 6 shows it
// with icon 12.
TEST_F(MainFormConvertTest, ABorderGrowsTheOutputsAndShowsInTheModuleList) {
  Form->ImageListPanel()->AddDroppedPaths({Picture("a.jpg", 40, 30)}, {});
  QDir().mkpath(Destination());
  SetDestination(Destination());
  Form->findChild<QCheckBox*>("cb_ApplyBorder")->setChecked(true);
  Form->findChild<QComboBox*>("cb_BorderSameMethod")->setCurrentIndex(0);  // pixels
  Form->findChild<QSpinBox*>("sedt_BorderWidth")->setValue(10);
  auto* List = Form->findChild<TModuleList*>("lst_Common");
  EXPECT_EQ(List->ImageIndex(6), 12);
  EXPECT_TRUE(List->DigestInfo()[6].contains("Left: 10 pixel"))
      << List->DigestInfo()[6].toStdString();
  Form->ConvertClick();
  const auto Read = imaging::readInfo(Destination() + "/a.jpg");
  ASSERT_TRUE(Read);
  EXPECT_EQ(Read->width, 60);
  EXPECT_EQ(Read->height, 50);
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// The automatic square crop of a 40x30 picture keeps a 30x30 square, its side being the shorter
// edge. Row 7 shows the crop, with icon 19.
TEST_F(MainFormConvertTest, CropCutsTheOutputsAndShowsInTheModuleList) {
  Form->ImageListPanel()->AddDroppedPaths({Picture("a.jpg", 40, 30)}, {});
  QDir().mkpath(Destination());
  SetDestination(Destination());
  Form->findChild<QCheckBox*>("cb_cropEnable")->setChecked(true);  // automatic, "Square", "Fit"
  auto* List = Form->findChild<TModuleList*>("lst_Common");
  EXPECT_EQ(List->ImageIndex(7), 19);
  EXPECT_TRUE(List->Caption(7).startsWith("Auto"));
  Form->ConvertClick();
  const auto Read = imaging::readInfo(Destination() + "/a.jpg");
  ASSERT_TRUE(Read);
  EXPECT_EQ(Read->width, 30);
  EXPECT_EQ(Read->height, 30);
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// 50% of 40x30 gives 20x15. Row 2 shows "50%" with icon 8.
TEST_F(MainFormConvertTest, ResizeByPercentShrinksTheOutputs) {
  Form->ImageListPanel()->AddDroppedPaths({Picture("a.jpg", 40, 30)}, {});
  QDir().mkpath(Destination());
  SetDestination(Destination());
  Form->findChild<QCheckBox*>("cb_resizeEnable")->setChecked(true);
  Form->findChild<QAbstractButton*>("btn_resizeByPercent")->click();
  Form->findChild<QSpinBox*>("edt_percent")->setValue(50);
  auto* List = Form->findChild<TModuleList*>("lst_Common");
  EXPECT_EQ(List->Caption(2), "50%");
  EXPECT_EQ(List->ImageIndex(2), 8);
  Form->ConvertClick();
  const auto Read = imaging::readInfo(Destination() + "/a.jpg");
  ASSERT_TRUE(Read);
  EXPECT_EQ(Read->width, 20);
  EXPECT_EQ(Read->height, 15);
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// What a run could not convert is listed under "Details" of the completion dialog and in the log;
// a clean run has no details.
TEST_F(MainFormConvertTest, TheCompletionDialogAndTheLogNameWhatFailed) {
  const QString Damaged = Root.filePath("pictures/damaged.jpg");
  // The 14 bytes are passed with their length. The run reports this file as not converted.
  WriteFile(Damaged, QByteArray("\xFF\xD8\xFF\xE0 truncated", 14));
  struct Seen {
    bool DetailsOffered = false;
    QString Details;
  };
  std::vector<Seen> Dialogs;
  // This replaces the fixture's Answer and records whether the details button is shown, and the
  // details text.
  Messages.OnDialog = [&](QDialog& Dialog) {
    if (auto* Done = qobject_cast<TconvertCompletedDlg*>(&Dialog)) {
      auto* Button = Done->findChild<QAbstractButton*>("btn_details");
      auto* Text = Done->findChild<QPlainTextEdit*>("mmo_details");
      EXPECT_TRUE(Text->isHidden());  // collapsed until asked for
      Dialogs.push_back({!Button->isHidden(), Text->toPlainText()});
    }
    return int(drNo);
  };
  QDir().mkpath(Destination());
  SetDestination(Destination());
  Form->ImageListPanel()->AddDroppedPaths({Picture("good.jpg")}, {});
  Form->ConvertClick();
  // The list is emptied, so the second run holds only the damaged file and second.jpg.
  Form->ImageListPanel()->RemoveImageAllClick();
  Form->ImageListPanel()->AddDroppedPaths({Damaged, Picture("second.jpg")}, {});
  Form->ConvertClick();

  ASSERT_EQ(Dialogs.size(), 2u);
  // The first run converted everything, so no details button is offered.
  EXPECT_FALSE(Dialogs[0].DetailsOffered);
  EXPECT_TRUE(Dialogs[1].DetailsOffered);
  EXPECT_TRUE(Dialogs[1].Details.contains("damaged.jpg")) << Dialogs[1].Details.toStdString();
  // The run's log lies under the state folder, in the layout LogFilePath builds.
  QFile Log(XdgPath("XDG_STATE_HOME", "Lumora Image Converter/log/log.txt"));
  ASSERT_TRUE(Log.open(QIODevice::ReadOnly));
  const QString Logged = QString::fromUtf8(Log.readAll());
  EXPECT_TRUE(Logged.contains("1/2 image(s) are converted.")) << Logged.toStdString();
  EXPECT_TRUE(Logged.contains("damaged.jpg"));
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// Convert can be reached without the mouse: the File menu's "Convert", also on Ctrl+Return.
TEST_F(MainFormConvertTest, TheFileMenuConvertsOnCtrlReturn) {
  auto* Item = Form->findChild<QAction*>("mni_Convert");
  ASSERT_NE(Item, nullptr);
  // The '&' mnemonic marker is removed before the caption is compared.
  EXPECT_EQ(Item->text().remove(u'&'), "Convert");
  EXPECT_EQ(Item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Return));
  Form->ImageListPanel()->AddDroppedPaths({Picture("a.jpg")}, {});
  QDir().mkpath(Destination());
  SetDestination(Destination());
  // Triggering the action converts just like ConvertClick.
  Item->trigger();
  EXPECT_EQ(OutputFiles(), QStringList({"a.jpg"}));
}

}  // namespace
}  // namespace lumora
