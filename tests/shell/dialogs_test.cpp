// The small dialogs: their texts, their results and the rules behind their controls.
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "dialog_test_support.h"
#include "shell/dialogs/about_dlg.h"
#include "shell/dialogs/choose_profile_dlg.h"
#include "shell/dialogs/convert_completed_dlg.h"
#include "shell/dialogs/dialog_results.h"
#include "shell/dialogs/image_exist_dlg.h"
#include "shell/dialogs/load_from_url_dlg.h"
#include "shell/dialogs/process_dlg.h"
#include "shell/dialogs/same_name_msg_dlg.h"
#include "shell/dialogs/same_profile_name_dlg.h"
#include "shell/dialogs/save_profile_dlg.h"
#include "shell/dialogs/select_folder_dlg.h"
#include "shell/program_data.h"
#include "shell/skin.h"

namespace lumora {
namespace {

using test::Control;
using test::TemporaryHome;
using test::TScriptedMessageService;

// ---- progress dialog -------------------------------------------------------------------------

TEST(ProcessDlg, InitDialogSetsUpTipGaugeAndFlags) {
  TprocessDlg Dialog;
  // Set before InitDialog so the checks below show that InitDialog clears a cancel flag left from
  // an earlier run of the same dialog.
  Dialog.bCancel = true;
  // The tip decides bConvert: "Analysing..." is not a conversion, so Cancel will not ask first
  // (see CancelAsksOnlyWhileConverting). The empty skin name keeps the built-in look, as
  // DialogSkins shows.
  Dialog.InitDialog(40, "Analysing...", "");
  EXPECT_FALSE(Dialog.bConvert);
  EXPECT_FALSE(Dialog.IsCancel());
  EXPECT_EQ(Control<QLabel>(Dialog, "lbl_tip").text(), "Analysing...");
  EXPECT_EQ(Dialog.windowTitle(), "Analysing...");
  // With no main window given, the dialog stays a top-level window without a parent. The two flags
  // keep it frameless and above other windows.
  EXPECT_EQ(Dialog.parentWidget(), nullptr);
  EXPECT_TRUE(Dialog.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(Dialog.windowFlags() & Qt::WindowStaysOnTopHint);

  // The gauge runs from 0 to the count passed to InitDialog, here 40, and starts empty.
  auto& Gauge = Control<QProgressBar>(Dialog, "sg_progress");
  EXPECT_EQ(Gauge.minimum(), 0);
  EXPECT_EQ(Gauge.maximum(), 40);
  EXPECT_EQ(Gauge.value(), 0);
  // Steps add to the current value: 3 then 7 gives 10.
  Dialog.ProgressBarStep(3);
  Dialog.ProgressBarStep(7);
  EXPECT_EQ(Gauge.value(), 10);
  // The text is the value as a percentage of the range: 10 of 40 reads 25%.
  EXPECT_EQ(Gauge.text(), "25%");
  // Lowering the maximum to 20 keeps the value 10, which is still inside the range.
  Dialog.SetProgressMaxValue(20);
  EXPECT_EQ(Gauge.value(), 10);
  Dialog.SetProgressValue(5);
  // 5 of the new maximum 20 again reads 25%, so the text follows both the value and the maximum.
  EXPECT_EQ(Gauge.text(), "25%");
  // Past either end the gauge stays full or empty rather than ignoring the step.
  Dialog.ProgressBarStep(30);
  // 5 + 30 = 35 is past the maximum of 20, so the value stops at 20 and the text reads 100%.
  EXPECT_EQ(Gauge.text(), "100%");
  Dialog.SetProgressMaxValue(10);
  // Shrinking the maximum below the current value 20 pulls the value down to the new maximum, 10.
  EXPECT_EQ(Gauge.value(), 10);
  Dialog.SetProgressValue(-3);
  // A negative value is clamped to the minimum 0 rather than rejected.
  EXPECT_EQ(Gauge.value(), 0);

  // A second InitDialog on the same dialog: the "Converting..." tip sets bConvert, and the gauge
  // restarts at 0 with the new maximum 8.
  Dialog.InitDialog(8, "Converting...", "");
  EXPECT_TRUE(Dialog.bConvert);
  EXPECT_EQ(Gauge.value(), 0);
  EXPECT_EQ(Gauge.maximum(), 8);
}

// Only a converting dialog asks before it cancels, and only a Yes answer cancels. For the other
// tips the click cancels at once and no box is recorded.
TEST(ProcessDlg, CancelAsksOnlyWhileConverting) {
  struct Case {
    const char* Tip;
    std::deque<TModalResult> Answers;
    bool Asks;
    bool Cancelled;
  };
  // The non-converting cases script no answer. If a box came up anyway, it would get the default
  // Cancel and the message count check would fail.
  const Case Cases[] = {
      {"Analysing...", {}, false, true},
      {"Loading...", {}, false, true},
      {"Converting...", {TModalResult::mrYes}, true, true},
      {"Converting...", {TModalResult::mrNo}, true, false},
  };
  for (const Case& C : Cases) {
    // Names the tip and the expected outcome in every failure raised inside this iteration.
    SCOPED_TRACE(std::string(C.Tip) + (C.Cancelled ? " cancelled" : " kept"));
    // A new service and scope per case, so Messages starts empty and holds only this case's boxes.
    TScriptedMessageService Service;
    Service.Answers = C.Answers;
    TScopedMessageService Scope(Service);
    TprocessDlg Dialog;
    Dialog.InitDialog(10, C.Tip, "");
    Dialog.show();
    // The window must be exposed before a real mouse click can reach its button.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));

    // A real mouse click while the loop only processes events, as the callers' loops do.
    QTest::mouseClick(&Control<QPushButton>(Dialog, "btn_cancel"), Qt::LeftButton);
    // IsCancel is read right after the click returns, so the confirmation is asked and answered
    // inside the click.
    EXPECT_EQ(Dialog.IsCancel(), C.Cancelled);
    // An ASSERT, so front() below is never read from an empty list.
    ASSERT_EQ(Service.Messages.size(), C.Asks ? 1u : 0u);
    if (C.Asks) {
      const TMessageRequest& Box = Service.Messages.front();
      EXPECT_EQ(Box.Type, TMsgDlgType::mtConfirmation);
      EXPECT_EQ(Box.Buttons, mbYes | mbNo);
      EXPECT_EQ(Box.Caption, "Lumora Image Converter");
      EXPECT_EQ(Box.Text, "Are you sure you want to stop converting?");
      // Yes hides the window; No leaves it on screen.
      EXPECT_EQ(Dialog.isVisible(), !C.Cancelled);
    }
  }
}

// A plain QDialog rejects and hides on Escape. Here Escape must run the same confirmation as the
// Cancel button instead.
TEST(ProcessDlg, EscapeActsLikeCancelInsteadOfHiding) {
  TScriptedMessageService Service;
  // One No answer. If Escape had rejected the dialog, no box would be recorded and the dialog
  // would be hidden.
  Service.Answers = {TModalResult::mrNo};
  TScopedMessageService Scope(Service);
  TprocessDlg Dialog;
  Dialog.InitDialog(5, "Converting...", "");
  Dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
  QTest::keyClick(&Dialog, Qt::Key_Escape);
  EXPECT_EQ(Service.Messages.size(), 1u);
  EXPECT_FALSE(Dialog.IsCancel());
  // Still shown and not cancelled: the No answer kept the conversion going.
  EXPECT_TRUE(Dialog.isVisible());
}

// The main window is shown and exposed first, so its frame geometry is final before the dialog
// centres on it.
TEST(ProcessDlg, CentresOnTheMainWindow) {
  QWidget Main;
  Main.setGeometry(200, 150, 900, 700);
  Main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main));
  TprocessDlg Dialog;
  // The fourth argument is the window to centre on; the dialog is not shown, so only its geometry
  // is checked.
  Dialog.InitDialog(1, "Rotating...", "", &Main);
  const QPoint Offset = Dialog.geometry().center() - Main.frameGeometry().center();
  // The two centres may differ by up to 2 pixels in total, which allows for halving odd widths and
  // heights.
  EXPECT_LE(Offset.manhattanLength(), 2) << Offset.x() << "," << Offset.y();
}

// ---- same-name dialog ------------------------------------------------------------------------

TEST(SameNameMsgDlg, TwoLineRule) {
  // TwoLineFileName is measured against the fixed-pitch system font, so a width in characters
  // turns into pixels.
  const QFontMetrics Metrics(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // In a fixed-pitch font, eight narrow letters and eight wide letters have the same advance. If
  // they differ, the character counts in the cases below would not hold, so the test is skipped.
  if (Metrics.horizontalAdvance("iiiiiiii") != Metrics.horizontalAdvance("WWWWWWWW"))
    GTEST_SKIP() << "no fixed-pitch font here to measure against";
  // Twenty characters fit, the twenty-first does not (advances may be fractional, so measure
  // the twenty together).
  const int Width = Metrics.horizontalAdvance(QString(20, u'x'));
  // Guards the boundary: the width holds 20 characters but not 21, or the cases at exactly 20 and
  // 21 could not be told apart.
  ASSERT_GT(Metrics.horizontalAdvance(QString(21, u'x')), Width);

  struct Case {
    const char* Path;
    const char* Shown;
  };
  // Worked case: "/photos/2024/summer/" is exactly 20 characters and fills the first line.
  // "beach/at/sunset/0001" is 20 more and fits the second line. With one more character the rest
  // is 21, so its first 16 characters, "beach/at/sunset/", are kept and "..." follows.
  const Case Cases[] = {
      {"/tmp/short.jpg", "/tmp/short.jpg"},
      {"/photos/2024/a1.jpg", "/photos/2024/a1.jpg"},        // 19 characters
      {"/photos/2024/ab1.jpg", "/photos/2024/ab1.jpg"},      // exactly 20
      {"/photos/2024/abc1.jpg", "/photos/2024/abc1.jp\ng"},  // 21: one character moves down
      {"/photos/2024/summer/beach.png", "/photos/2024/summer/\nbeach.png"},
      // The rest fits exactly in the second line.
      {"/photos/2024/summer/beach/at/sunset/0001", "/photos/2024/summer/\nbeach/at/sunset/0001"},
      // One character more: the rest's 20 fitting characters less four, then "...".
      {"/photos/2024/summer/beach/at/sunset/0001x", "/photos/2024/summer/\nbeach/at/sunset/..."},
      {"/photos/2024/summer/beach/at/sunset/0001.png", "/photos/2024/summer/\nbeach/at/sunset/..."},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(TwoLineFileName(C.Path, Metrics, Width).toStdString(), C.Shown);
}

// Unlike TwoLineRule, this measures with the label's own font and width, so the long path is built
// to overflow whatever font the platform gives.
TEST(SameNameMsgDlg, SetFileNameWrapsOnlyWhatDoesNotFitTheLabel) {
  TSameNameMsgDlg Dialog;
  Dialog.Initialize("", "The file already exists", true);
  auto& Label = Control<QLabel>(Dialog, "lbl_fileName");
  const QFontMetrics Metrics(Label.font());

  Dialog.SetFileName("/home/user/Pictures/a.jpg");
  // A path that fits the label is shown as given, with no line break.
  EXPECT_EQ(Label.text(), "/home/user/Pictures/a.jpg");
  // The line break is ours; the label must not break the lines again.
  EXPECT_FALSE(Label.wordWrap());

  QString Long = "/home/user/Pictures/";
  // The path grows by "holiday-" until it is wider than three label widths, so it needs a second
  // line and overflows that line too, whatever the font size.
  while (Metrics.horizontalAdvance(Long) <= 3 * Label.width())
    Long += "holiday-";
  Long += "end.jpg";
  Dialog.SetFileName(Long);
  const QStringList Lines = Label.text().split('\n');
  // Exactly two lines: the first is filled, and the second is cut short with "...".
  ASSERT_EQ(Lines.size(), 2);
  EXPECT_TRUE(Long.startsWith(Lines[0]));
  EXPECT_LE(Metrics.horizontalAdvance(Lines[0]), Label.width());
  // The first line is the longest prefix that fits: taking one more character would make it wider
  // than the label.
  EXPECT_GT(Metrics.horizontalAdvance(Long.left(Lines[0].size() + 1)), Label.width());
  EXPECT_TRUE(Lines[1].endsWith("..."));
  EXPECT_LE(Metrics.horizontalAdvance(Lines[1]), Label.width());
  // The second line continues where the first stopped: without its three dots it is a prefix of
  // the rest of the path.
  EXPECT_TRUE(Long.mid(Lines[0].size()).startsWith(Lines[1].chopped(3)));
  // Both lines stay visible in the fixed-size label.
  EXPECT_GE(Label.height(), 2 * Metrics.lineSpacing());
}

// The third argument decides whether "Apply to all" is offered. Hiding the box also unchecks it,
// so a tick from an earlier use cannot reach GetApplyToALL.
TEST(SameNameMsgDlg, InitializeShowsTipAndClearsApplyToAll) {
  TSameNameMsgDlg Dialog;
  // The title and the checkbox text come from the constructor, before any Initialize.
  EXPECT_EQ(Dialog.windowTitle(), "Such A File Already Exists");
  auto& ApplyToAll = Control<QCheckBox>(Dialog, "cb_applytoall");
  EXPECT_EQ(ApplyToAll.text(), "Apply to all");

  Dialog.Initialize("", "File already exists in conversion list", true);
  EXPECT_EQ(Control<QLabel>(Dialog, "lbl_tip").text(), "File already exists in conversion list");
  // isHidden rather than isVisible: the dialog is never shown, so isVisible would be false for
  // every child.
  EXPECT_FALSE(ApplyToAll.isHidden());
  ApplyToAll.setChecked(true);
  EXPECT_TRUE(Dialog.GetApplyToALL());

  Dialog.Initialize("", "The file already exists", false);
  EXPECT_TRUE(ApplyToAll.isHidden());
  EXPECT_FALSE(ApplyToAll.isChecked());
  EXPECT_FALSE(Dialog.GetApplyToALL());
}

// One dialog class, one button, the result code the callers test for.
struct ButtonCase {
  const char* Button;
  const char* Text;
  int Result;
};

// Builds a fresh dialog per case, so one button's result cannot hide another's. The named button
// must carry the listed text, end the dialog with the listed result code and hide it.
template <typename Dialog>
void ExpectButtonResults(const std::vector<ButtonCase>& Cases) {
  for (const ButtonCase& C : Cases) {
    Dialog Window;
    // open() returns at once, unlike exec(), so the test itself can click the button afterwards.
    Window.open();
    auto& Button = Control<QPushButton>(Window, C.Button);
    EXPECT_EQ(Button.text(), C.Text) << C.Button;
    Button.click();
    // QDialog::result holds the code the dialog ended with.
    EXPECT_EQ(Window.result(), C.Result) << C.Button;
    EXPECT_FALSE(Window.isVisible()) << C.Button;
  }
}

TEST(DialogButtons, EndWithTheResultsTheCallersExpect) {
  // The numbers are the codes the callers compare against, one per button.
  ExpectButtonResults<TSameNameMsgDlg>({{"btn_rename", "Rename", 4},
                                        {"btn_overwrite", "Overwrite", 1},
                                        {"btn_skip", "Skip", 5},
                                        {"btn_cancel", "Cancel", 2}});
  ExpectButtonResults<TconvertCompletedDlg>({{"btn_yes", "Yes", 6}, {"btn_no", "No", 7}});
  ExpectButtonResults<TimageExistDlg>({{"btn_ok", "OK", 1}});
  ExpectButtonResults<TLoadFromURLDlg>({{"btn_ok", "OK", 1}, {"btn_cancel", "Cancel", 2}});
  ExpectButtonResults<TFormAboutDlg>({{"btn_ok", "OK", 1}});
  ExpectButtonResults<TsaveProfileDlg>({{"btn_ok", "OK", 1}, {"btn_cancel", "Cancel", 2}});
  // Rename ends with the "retry" result.
  ExpectButtonResults<TsameProfileNameDlg>({{"btn_rename", "Rename", 4},
                                            {"btn_overwrite", "Overwrite", 1},
                                            {"btn_cancel", "Cancel", 2}});
  ExpectButtonResults<TChooseProfileDlg>(
      {{"btn_convert", "Convert", 1}, {"btn_cancel", "Cancel", 2}});
}

// Escape gives the cautious answer to each question: Cancel for the two name conflicts, No for
// opening the output folder.
TEST(DialogButtons, ClosingAQuestionIsTheCautiousAnswer) {
  TSameNameMsgDlg SameName;
  SameName.open();
  QTest::keyClick(&SameName, Qt::Key_Escape);
  EXPECT_EQ(SameName.result(), drCancel);

  TconvertCompletedDlg Completed;
  Completed.open();
  QTest::keyClick(&Completed, Qt::Key_Escape);
  EXPECT_EQ(Completed.result(), drNo);

  TsameProfileNameDlg SameProfile;
  SameProfile.open();
  QTest::keyClick(&SameProfile, Qt::Key_Escape);
  EXPECT_EQ(SameProfile.result(), drCancel);
}

// ---- profile dialogs -------------------------------------------------------------------------

TEST(SaveProfileDlg, StartsWithUntitledAndDropsPathSeparators) {
  TsaveProfileDlg Dialog;
  // An empty skin name keeps the built-in look. The name box starts as "Untitled", which is also
  // what ProfileName returns before any edit.
  Dialog.Initialize("");
  EXPECT_EQ(Dialog.windowTitle(), "Save Profile");
  EXPECT_EQ(Control<QLabel>(Dialog, "lbl_profileName").text(), "Profile Name :");
  auto& Name = Control<QLineEdit>(Dialog, "edt_profileName");
  EXPECT_EQ(Name.text(), "Untitled");
  EXPECT_EQ(Dialog.ProfileName(), "Untitled");
  // Shown before the name box receives typed keys.
  Dialog.show();

  // Typed: every "/" and "\" is discarded where it was typed, the caret stays in place.
  Name.clear();
  QTest::keyClicks(&Name, "Web/800\\px");
  // The literal is Web/800\px in C++. Dropping "/" and "\" leaves Web800px.
  EXPECT_EQ(Name.text(), "Web800px");
  QTest::keyClick(&Name, Qt::Key_Left);
  QTest::keyClick(&Name, Qt::Key_Left);
  QTest::keyClicks(&Name, "/_");
  // Two Left steps put the caret between "800" and "px". Of "/_" only "_" is kept there, giving
  // Web800_px.
  EXPECT_EQ(Name.text(), "Web800_px");
  // Pasted or set as a whole.
  Name.clear();
  Name.insert("a/b\\c d");
  // insert is the paste path: "a/b\\c d" loses both separators but keeps its space.
  EXPECT_EQ(Name.text(), "abc d");
  // Names longer than the store takes still reach the caller, which says what is wrong.
  Name.setText(QString(200, 'x'));
  // All 200 characters reach ProfileName; the dialog does not cut the name short.
  EXPECT_EQ(Dialog.ProfileName().size(), 200);
}

TEST(SaveProfileDlg, EnterInTheNameBoxIsOK) {
  TsaveProfileDlg Dialog;
  Dialog.open();
  auto& Name = Control<QLineEdit>(Dialog, "edt_profileName");
  Name.setText("Print");
  // Return in the name box acts as the dialog's default button: the dialog ends with drOk, hides
  // and keeps the typed name.
  QTest::keyClick(&Name, Qt::Key_Return);
  EXPECT_EQ(Dialog.result(), drOk);
  EXPECT_FALSE(Dialog.isVisible());
  EXPECT_EQ(Dialog.ProfileName(), "Print");
}

TEST(SameProfileNameDlg, ShowsTheNameItWasGiven) {
  TsameProfileNameDlg Dialog;
  EXPECT_EQ(Dialog.windowTitle(), "Profile Already Exists");
  EXPECT_EQ(Control<QLabel>(Dialog, "lbl_tip").text(), "The profile already exists");
  // Shown as plain text: a name is not markup.
  Dialog.Initialize("", "<b>Web</b> & print");
  EXPECT_EQ(Control<QLabel>(Dialog, "lbl_profileName").text(), "<b>Web</b> & print");
  // Plain text keeps the label from drawing "<b>" as bold or reading "&" as the start of an
  // entity.
  EXPECT_EQ(Control<QLabel>(Dialog, "lbl_profileName").textFormat(), Qt::PlainText);
}

TEST(ChooseProfileDlg, ListsTheNamesInOrderWithTheFirstChosen) {
  TChooseProfileDlg Dialog;
  // The third argument is the image count shown in the tip.
  Dialog.Initialize("", {"print", "Web"}, 3);
  const auto& List = Control<QListWidget>(Dialog, "lst_profiles");
  ASSERT_EQ(List.count(), 2);
  EXPECT_EQ(List.item(0)->text(), "print");
  // Names keep the order given, not sorted: "print" stays before "Web" although a case-sensitive
  // sort would put "Web" first.
  EXPECT_EQ(List.item(1)->text(), "Web");
  EXPECT_EQ(Dialog.SelectedIndex(), 0);
  EXPECT_EQ(Control<QLabel>(Dialog, "lbl_tip").text(), "Convert 3 image(s) with the profile:");
  Dialog.open();
  // The current row moves to 1 before activation, so SelectedIndex must follow the list's current
  // row.
  Control<QListWidget>(Dialog, "lst_profiles").setCurrentRow(1);
  // Activating a name converts with it.
  emit Control<QListWidget>(Dialog, "lst_profiles").itemActivated(List.item(1));
  EXPECT_EQ(Dialog.result(), drOk);
  EXPECT_EQ(Dialog.SelectedIndex(), 1);
}

// ---- images that were not added --------------------------------------------------------------

TEST(ImageExistDlg, ExistingRowsComeBeforeInvalidOnes) {
  TimageExistDlg Dialog;
  Dialog.Initialize("");
  // Existing paths come first, then invalid ones. The tree keeps that order and puts each row's
  // kind in column 1.
  Dialog.FillFileList({"/p/a.jpg", "/p/b.png"}, {"/p/broken.gif"});
  const auto& List = Control<QTreeWidget>(Dialog, "lv1");
  ASSERT_EQ(List.topLevelItemCount(), 3);
  const std::pair<const char*, const char*> Rows[] = {{"/p/a.jpg", "Existing image"},
                                                      {"/p/b.png", "Existing image"},
                                                      {"/p/broken.gif", "Invalid image"}};
  for (int Row = 0; Row < 3; ++Row) {
    EXPECT_EQ(List.topLevelItem(Row)->text(0), Rows[Row].first);
    EXPECT_EQ(List.topLevelItem(Row)->text(1), Rows[Row].second);
  }
  EXPECT_EQ(Control<QLabel>(Dialog, "lbl_fileList").text(),
            "Can't add these images to image list.");
  EXPECT_EQ(Dialog.windowTitle(), "Can't Add These Images");

  EXPECT_EQ(List.headerItem()->text(0), "File name");
  EXPECT_EQ(List.headerItem()->text(1), "Type");
  EXPECT_EQ(List.columnWidth(0), 200);
  // Fixed column widths: 200 for the name, 170 for the kind.
  EXPECT_EQ(List.columnWidth(1), 170);
}

// The wording is singular only when both lists together hold one path: 1+0 and 0+1 are singular,
// 1+1 and 2+0 are plural.
TEST(ImageExistDlg, OneRowInAllIsWordedInTheSingular) {
  struct Case {
    QStringList Exist;
    QStringList Invalid;
    bool Singular;
  };
  const Case Cases[] = {
      {{"/p/a.jpg"}, {}, true},
      {{}, {"/p/x.bmp"}, true},
      {{"/p/a.jpg"}, {"/p/x.bmp"}, false},
      {{"/p/a.jpg", "/p/b.jpg"}, {}, false},
  };
  // One dialog refilled, so a singular fill must not stick to a later plural one.
  TimageExistDlg Dialog;
  for (const Case& C : Cases) {
    Dialog.FillFileList(C.Exist, C.Invalid);
    const QString Label = Control<QLabel>(Dialog, "lbl_fileList").text();
    EXPECT_EQ(Label, C.Singular ? "Can't add this image to image list."
                                : "Can't add these images to image list.");
    EXPECT_EQ(Dialog.windowTitle(), C.Singular ? "Can't Add This Image" : "Can't Add These Images");
    // Each fill replaces the rows rather than adding to them, so the count is this case's paths
    // alone.
    EXPECT_EQ(Control<QTreeWidget>(Dialog, "lv1").topLevelItemCount(),
              C.Exist.size() + C.Invalid.size());
  }
}

// ---- conversion completed --------------------------------------------------------------------

TEST(ConvertCompletedDlg, ShowsInfoAndTheDontShowSwitch) {
  TconvertCompletedDlg Dialog;
  // The second argument is the summary line shown in lbl_info.
  Dialog.Initialize("", "3/4 image(s) are converted.");
  EXPECT_EQ(Dialog.windowTitle(), "Convertion Is Completed");
  EXPECT_EQ(Control<QLabel>(Dialog, "lbl_info").text(), "3/4 image(s) are converted.");
  EXPECT_EQ(Control<QLabel>(Dialog, "lbl_tip").text(), "Do you want to open the folder?");
  auto& DontShow = Control<QCheckBox>(Dialog, "cb_alwysShow");
  EXPECT_EQ(DontShow.text(), "Don't show when conversion completed");
  EXPECT_TRUE(Dialog.AlwaysShow());
  DontShow.setChecked(true);
  // The box reads "Don't show", so AlwaysShow is its opposite: unchecked gives true, checked gives
  // false.
  EXPECT_FALSE(Dialog.AlwaysShow());
}

TEST(ConvertCompletedDlg, TrimmedLeavesOnlyOkWhichAnswersNo) {
  TconvertCompletedDlg Full;
  Full.Initialize("", "2/2 image(s) are converted.");
  // Full is shown and laid out the same way without Trim, as the height to compare against.
  Full.show();
  TconvertCompletedDlg Trimmed;
  Trimmed.Initialize("", "2/2 image(s) are converted.");
  Trimmed.show();
  // Trim hides the Yes button and the question, keeps the checkbox, and relabels No as OK.
  Trimmed.Trim();

  EXPECT_TRUE(Control<QPushButton>(Trimmed, "btn_yes").isHidden());
  EXPECT_TRUE(Control<QLabel>(Trimmed, "lbl_tip").isHidden());
  EXPECT_FALSE(Control<QCheckBox>(Trimmed, "cb_alwysShow").isHidden());
  auto& Ok = Control<QPushButton>(Trimmed, "btn_no");
  EXPECT_EQ(Ok.text(), "OK");
  // With the question and one button gone, the trimmed dialog is shorter.
  EXPECT_LT(Trimmed.height(), Full.height());
  Ok.click();
  // The relabelled button still ends the dialog with drNo, so callers read it as "do not open the
  // folder".
  EXPECT_EQ(Trimmed.result(), drNo);
}

// ---- Load From URL ---------------------------------------------------------------------------

TEST(LoadFromURLDlg, UrlsSkipEmptyRowsAlsoBetweenFilledOnes) {
  TLoadFromURLDlg Dialog;
  auto& Grid = Control<QTableWidget>(Dialog, "sg_URL");
  EXPECT_EQ(Grid.columnCount(), 1);
  // A single column of 3000 rows with both headers hidden. Urls reads it from top to bottom.
  EXPECT_EQ(Grid.rowCount(), 3000);
  EXPECT_TRUE(Grid.horizontalHeader()->isHidden());
  EXPECT_TRUE(Grid.verticalHeader()->isHidden());
  // A fresh grid has no items at all, so Urls is empty rather than a list of empty strings.
  EXPECT_TRUE(Dialog.Urls().isEmpty());

  Grid.setItem(0, 0, new QTableWidgetItem("http://a.example/1.jpg"));
  Grid.setItem(3, 0, new QTableWidgetItem(""));     // emptied after typing
  Grid.setItem(4, 0, new QTableWidgetItem("   "));  // blanks only
  Grid.setItem(7, 0, new QTableWidgetItem("https://b.example/2.png"));
  Grid.setItem(2999, 0, new QTableWidgetItem("http://c.example/last.gif"));
  // Rows 0, 7 and 2999 are kept in order. The empty row 3 and the blank row 4 are skipped although
  // filled rows follow them, and the very last row is still read.
  EXPECT_EQ(Dialog.Urls(), QStringList({"http://a.example/1.jpg", "https://b.example/2.png",
                                        "http://c.example/last.gif"}));
}

TEST(LoadFromURLDlg, DirStartsAtPicturesAndBrowseReplacesItOnOk) {
  // TemporaryHome points HOME at a temporary folder, so the start folder is a known Pictures
  // folder. Target is the folder picked in the second Browse.
  TemporaryHome Home;
  QTemporaryDir Target;
  TScriptedMessageService Service;
  // Every dialog that Browse runs goes through this scripted service, whose OnDialog stands in for
  // the user.
  TScopedMessageService Scope(Service);
  TLoadFromURLDlg Dialog;
  Dialog.Initialize("");
  const auto& Dir = Control<QLineEdit>(Dialog, "edt_dir");
  EXPECT_TRUE(Dir.isReadOnly());
  // Compared as canonical paths, because the temporary folder may be reached through a symbolic
  // link.
  EXPECT_EQ(QDir(Dialog.Dir()).canonicalPath(), QDir(Home.Pictures).canonicalPath());
  EXPECT_EQ(Control<QLabel>(Dialog, "lbl_dir").text(), "Directionary:");

  // First Browse: the chooser starts at the pictures folder; the user cancels.
  // Second Browse: the user picks the target folder.
  QString Started;
  int Answer = drCancel;
  // Checks the chooser's set-up, records where its tree started, and returns Answer as the
  // chooser's result. Only for drOk does it select Target first.
  Service.OnDialog = [&](QDialog& Window) {
    // A reference dynamic_cast throws if Browse ran some other dialog, which fails the test.
    auto& Chooser = dynamic_cast<TselectFolderDlg&>(Window);
    EXPECT_EQ(Chooser.windowTitle(), "Select a folder");
    EXPECT_TRUE(Control<QCheckBox>(Chooser, "cb_traverse").isHidden());
    EXPECT_FALSE(Control<QPushButton>(Chooser, "btn_newFolder").isHidden());
    Started = Chooser.TreePath();
    if (Answer == drOk) Chooser.SelectPath(Target.path());
    return Answer;
  };
  const QString Before = Dialog.Dir();
  Control<QPushButton>(Dialog, "btn_browse").click();
  EXPECT_EQ(Started, QDir(Home.Pictures).canonicalPath());
  // A cancelled chooser leaves the folder as it was.
  EXPECT_EQ(Dialog.Dir(), Before);

  Answer = drOk;
  Control<QPushButton>(Dialog, "btn_browse").click();
  EXPECT_EQ(Dialog.Dir(), Target.path());
  // Both Browse clicks ran the chooser through the service.
  EXPECT_EQ(Service.DialogsRun, 2);
}

// ---- about box -------------------------------------------------------------------------------

TProgramInfo SampleInfo() {
  // The support address holds "&", so the link test can find it HTML-escaped in the label's
  // markup.
  TProgramInfo Info;
  Info.AppName = "Lumora Image Converter";
  Info.VersionInfo = "2.1";
  Info.VersionBuild = "417";
  Info.AppCopyright = "Copyright (C) 2026 Lumora";
  Info.AppPublisherURL = "https://lumora.example/";
  Info.AppSupportURL = "https://lumora.example/support?a=1&b=2";
  return Info;
}

TEST(AboutDlg, WithoutProgramDataItIsNotShown) {
  TFormAboutDlg Dialog;
  // Initialize returns false when it is given no program data.
  EXPECT_FALSE(Dialog.Initialize(nullptr, ""));
}

TEST(AboutDlg, FillsTextsAndLinks) {
  const TProgramInfo Info = SampleInfo();
  TFormAboutDlg Dialog;
  ASSERT_TRUE(Dialog.Initialize(&Info, ""));
  EXPECT_EQ(Dialog.windowTitle(), "About Lumora Image Converter");
  EXPECT_EQ(Control<QLabel>(Dialog, "lbl_programName").text(), "Lumora Image Converter");
  EXPECT_EQ(Control<QLabel>(Dialog, "lbl_version").text(), "Version 2.1(Build 417)");
  EXPECT_EQ(Control<QLabel>(Dialog, "lbl_copyright").text(), "Copyright (C) 2026 Lumora");

  const std::pair<const char*, QString> Links[] = {{"lbl_homepageURL", Info.AppPublisherURL},
                                                   {"lbl_supprotURL", Info.AppSupportURL}};
  for (const auto& [Name, Url] : Links) {
    const auto& Label = Control<QLabel>(Dialog, Name);
    EXPECT_TRUE(Label.openExternalLinks()) << Name;
    // The label's document turns the escaped link back into the address itself.
    QTextDocument Document;
    Document.setHtml(Label.text());
    EXPECT_EQ(Document.toPlainText(), Url) << Name;
    // The label text is HTML. Read as a document it shows the bare address, and its href holds the
    // address escaped, so the support link's "&" appears as "&amp;".
    EXPECT_TRUE(Label.text().contains("href=\"" + Url.toHtmlEscaped() + "\"")) << Name;
  }
  // The picture's tooltip shows the home page address.
  EXPECT_EQ(Control<QLabel>(Dialog, "img_program").toolTip(), Info.AppPublisherURL);
}

// Takes the addresses the program asks the desktop to open, so no browser starts.
class TUrlCatcher : public QObject {
  Q_OBJECT

 public slots:
  // The slot named "Open" in the setUrlHandler call below; it records each address in the order it
  // arrives.
  void Open(const QUrl& Url) { Opened << Url; }

 public:
  QList<QUrl> Opened;
};

TEST(AboutDlg, PictureAndLinksOpenTheirAddresses) {
  // The window icon is replaced by a plain 32x32 pixmap, so the picture has something to show, and
  // the old icon is put back at the end.
  const QIcon SavedIcon = qApp->windowIcon();
  QPixmap Picture(32, 32);
  Picture.fill(Qt::darkCyan);
  qApp->setWindowIcon(QIcon(Picture));
  TUrlCatcher Catcher;
  // Registered for https only, which covers both sample addresses.
  QDesktopServices::setUrlHandler("https", &Catcher, "Open");
  const TProgramInfo Info = SampleInfo();
  {
    // The dialog lives in its own block, so it is destroyed before the handler is removed and the
    // icon restored.
    TFormAboutDlg Dialog;
    ASSERT_TRUE(Dialog.Initialize(&Info, ""));
    Dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
    auto& Image = Control<QLabel>(Dialog, "img_program");
    EXPECT_FALSE(Image.isHidden());
    // With the application icon set above, the picture must hold a pixmap.
    EXPECT_FALSE(Image.pixmap().isNull());
    QTest::mouseClick(&Image, Qt::LeftButton);
    auto& Support = Control<QLabel>(Dialog, "lbl_supprotURL");
    // Clicks 8 pixels from the left at mid height, where the link text begins, so the click lands
    // on the anchor.
    QTest::mouseClick(&Support, Qt::LeftButton, {}, QPoint(8, Support.height() / 2));
  }
  QDesktopServices::unsetUrlHandler("https");
  qApp->setWindowIcon(SavedIcon);
  // The addresses arrive in click order: the home page from the picture, then the support link.
  EXPECT_EQ(Catcher.Opened, QList<QUrl>({QUrl(Info.AppPublisherURL), QUrl(Info.AppSupportURL)}));
}

TEST(AboutDlg, VersionTextAddsNoSpaceOfItsOwn) {
  struct Case {
    const char* Info;
    const char* Build;
    const char* Shown;
  };
  const Case Cases[] = {
      {"3.0", "12", "Version 3.0(Build 12)"},
      {"3.0 ", "12", "Version 3.0 (Build 12)"},
      {"", "", "Version (Build )"},
  };
  for (const Case& C : Cases) {
    TProgramInfo Info;
    Info.VersionInfo = C.Info;
    Info.VersionBuild = C.Build;
    // VersionText adds no separator of its own: a trailing space in VersionInfo gives the only
    // space before "(Build", and empty fields leave "Version (Build )".
    EXPECT_EQ(VersionText(Info), C.Shown) << '"' << C.Info << '"';
  }
}

// ---- skins -----------------------------------------------------------------------------------

TEST(DialogSkins, InitializeAppliesTheSkinOrKeepsTheBuiltInLook) {
  QTemporaryDir Dir;
  const QString Sheet = "QDialog { background: #203040; }";
  const QString Skn = Dir.filePath("look.skn");
  const QString Ini = Dir.filePath("look.ini");
  const QString Other = Dir.filePath("look.qss");
  // The .skn file gets the sheet in PackSkin's packed form; the .ini and .qss files get it as
  // UTF-8 text.
  for (const auto& [Name, Bytes] : {std::pair{Skn, PackSkin(Sheet)}, std::pair{Ini, Sheet.toUtf8()},
                                    std::pair{Other, Sheet.toUtf8()}}) {
    QFile File(Name);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
  }
  const TProgramInfo Info = SampleInfo();

  // Each entry builds one dialog through its own Initialize with the given skin name. The
  // unique_ptr deletes the dialog once its style sheet has been read.
  struct Dialog {
    const char* Name;
    std::function<std::unique_ptr<QDialog>(const QString&)> Make;
  };
  const Dialog Dialogs[] = {
      {"TprocessDlg",
       [](const QString& Skin) {
         auto D = std::make_unique<TprocessDlg>();
         D->InitDialog(1, "Loading...", Skin);
         return std::unique_ptr<QDialog>(std::move(D));
       }},
      {"TSameNameMsgDlg",
       [](const QString& Skin) {
         auto D = std::make_unique<TSameNameMsgDlg>();
         D->Initialize(Skin, "The file already exists", true);
         return std::unique_ptr<QDialog>(std::move(D));
       }},
      {"TimageExistDlg",
       [](const QString& Skin) {
         auto D = std::make_unique<TimageExistDlg>();
         D->Initialize(Skin);
         return std::unique_ptr<QDialog>(std::move(D));
       }},
      {"TconvertCompletedDlg",
       [](const QString& Skin) {
         auto D = std::make_unique<TconvertCompletedDlg>();
         D->Initialize(Skin, "1/1 image(s) are converted.");
         return std::unique_ptr<QDialog>(std::move(D));
       }},
      {"TselectFolderDlg",
       [](const QString& Skin) {
         auto D = std::make_unique<TselectFolderDlg>();
         D->Initialize(Skin, 15, "Select A Folder", false);
         return std::unique_ptr<QDialog>(std::move(D));
       }},
      {"TLoadFromURLDlg",
       [](const QString& Skin) {
         auto D = std::make_unique<TLoadFromURLDlg>();
         D->Initialize(Skin);
         return std::unique_ptr<QDialog>(std::move(D));
       }},
      {"TFormAboutDlg",
       [&Info](const QString& Skin) {
         auto D = std::make_unique<TFormAboutDlg>();
         D->Initialize(&Info, Skin);
         return std::unique_ptr<QDialog>(std::move(D));
       }},
      {"TsaveProfileDlg",
       [](const QString& Skin) {
         auto D = std::make_unique<TsaveProfileDlg>();
         D->Initialize(Skin);
         return std::unique_ptr<QDialog>(std::move(D));
       }},
      {"TsameProfileNameDlg",
       [](const QString& Skin) {
         auto D = std::make_unique<TsameProfileNameDlg>();
         D->Initialize(Skin, "Web");
         return std::unique_ptr<QDialog>(std::move(D));
       }},
      {"TChooseProfileDlg",
       [](const QString& Skin) {
         auto D = std::make_unique<TChooseProfileDlg>();
         D->Initialize(Skin, {"Web"}, 1);
         return std::unique_ptr<QDialog>(std::move(D));
       }},
  };
  // A skin applies only from an existing .skn or .ini file. Any other extension, a missing file or
  // an empty name leaves the style sheet empty.
  for (const Dialog& D : Dialogs) {
    // Each Make builds a new dialog, so one skin cannot carry over into the next check.
    EXPECT_EQ(D.Make(Skn)->styleSheet(), Sheet) << D.Name;
    EXPECT_EQ(D.Make(Ini)->styleSheet(), Sheet) << D.Name;
    EXPECT_EQ(D.Make(Other)->styleSheet(), "") << D.Name;
    EXPECT_EQ(D.Make(Dir.filePath("missing.skn"))->styleSheet(), "") << D.Name;
    EXPECT_EQ(D.Make("")->styleSheet(), "") << D.Name;
  }
}

// FSkinName records a skin name only once that skin has loaded; a missing file leaves it empty.
TEST(DialogSkins, LoadFromUrlKeepsOnlyASkinThatLoaded) {
  QTemporaryDir Dir;
  const QString Skin = Dir.filePath("look.ini");
  QFile File(Skin);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  File.write("QDialog { color: red; }");
  // Closed so the sheet is on disk before the dialog reads the file.
  File.close();
  TLoadFromURLDlg Dialog;
  Dialog.Initialize(Dir.filePath("missing.skn"));
  EXPECT_EQ(Dialog.FSkinName, "");
  Dialog.Initialize(Skin);
  EXPECT_EQ(Dialog.FSkinName, Skin);
}

}  // namespace
}  // namespace lumora

#include "dialogs_test.moc"
