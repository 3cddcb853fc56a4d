// Profiles in the main window: the list and its store, applying a profile to every page and saving
// the pages back, the fall-back to "Custom", the save and delete commands with their dialogs and
// questions, one store with lumora-cli, and profile files imported and exported.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "base/format_table.h"
#include "geometry/output_name.h"
#include "main_form_fixture.h"
#include "page_test_support.h"
#include "shell/dialogs/dialog_results.h"
#include "shell/dialogs/same_profile_name_dlg.h"
#include "shell/dialogs/save_profile_dlg.h"
#include "shell/panels/format_panel.h"

namespace lumora {
namespace {

using test::FindControl;

// ---- Profiles to store ---------------------------------------------------------------------

// Every option of a format away from its start value, within its range.
TProfileFormatInfo FormatAwayFromDefaults(TImageFormat Format) {
  // Starting from the format's default record keeps any field that FormatOptions does not list at
  // its start value, so only the listed options move.
  TProfileFormatInfo Info = DefaultFormatSettings(Format);
  for (const TFormatOption& Option : FormatOptions(Format)) {
    int Value = Option.Default;
    switch (Option.Kind) {
      case TOptionKind::Flag:
        // A flag is flipped: any nonzero default becomes 0, and a zero default becomes 1.
        Value = Option.Default ? 0 : 1;
        break;
      case TOptionKind::Number:
        // A default already at Max drops to Min. Any other default moves up by 1 plus a third of
        // its headroom, so it stays within Max. For example, default 75 with Max 100 gives 75 + 1
        // + 8 = 84, and default 99 with Max 100 gives 100.
        Value = Option.Default == Option.Max
                    ? Option.Min
                    : Option.Default + 1 + (Option.Max - Option.Default) / 3;
        break;
      case TOptionKind::Choice:
        // A default of row 0 takes the last row, and any other default takes row 0. For example,
        // four rows with default 0 give 3.
        Value = Option.Default == 0 ? int(Option.Rows.size()) - 1 : 0;
        break;
      case TOptionKind::SizeSet:
        // A size set ignores its default and always gets the same pattern of alternate bits.
        Value = 0b1010101;
        break;
    }
    // Option.Field writes the integer into whichever member of the variant record the option
    // belongs to.
    Option.Field.Set(Info, Value);
  }
  // NormalizeFormatSettings runs once, after every option is set, so it sees the whole record and
  // not each change alone.
  NormalizeFormatSettings(Info);
  return Info;
}

// Wraps a by-size record in a TResizeInfo marked rtBySize. The sub-record is built from a copy of
// Size.
std::shared_ptr<TResizeInfo> BySize(TResizeBySizeInfo Size) {
  auto Info = std::make_shared<TResizeInfo>();
  Info->ResizeType = rtBySize;
  Info->PInfo = std::make_shared<TResizeSubInfo>(Size);
  return Info;
}

// Same wrapping as BySize, with rtByPercent and a sub-record of percent and filter.
std::shared_ptr<TResizeInfo> ByPercent(int Percent, int Filter) {
  auto Info = std::make_shared<TResizeInfo>();
  Info->ResizeType = rtByPercent;
  Info->PInfo = std::make_shared<TResizeSubInfo>(TResizeByPercentInfo{Percent, Filter});
  return Info;
}

// A text watermark is always present. The shadow and the image watermark are added only on
// request. The text has a %Name% placeholder and a line with leading and trailing spaces, so both
// must come back unchanged through apply and save.
std::shared_ptr<TWatermarkInfo> Watermarks(bool Image, bool Shadow) {
  auto Info = std::make_shared<TWatermarkInfo>();
  Info->TwmInfo = std::make_shared<TTextWatermarkInfo>();
  Info->TwmInfo->TextInfo.Text = {"© %Name%", "  two  "};
  Info->TwmInfo->TextInfo.FontName = "Liberation Sans";
  Info->TwmInfo->TextInfo.FontStyle = 5;
  Info->TwmInfo->TextInfo.FontAlign = saRight;
  Info->TwmInfo->Align = {amButtomRight, -10, 12};
  Info->TwmInfo->Rotate = -15;
  Info->TwmInfo->Opacity = 60;
  if (Shadow)
    Info->TwmInfo->Shadow = std::make_shared<TShadowInfo>(TShadowInfo{45, 5, 70, 3.5f, 0x00112233});
  if (Image) {
    Info->IwmInfo = std::make_shared<TImageWatermarkInfo>();
    Info->IwmInfo->ImageFileName = "/pictures/logo.png";
    Info->IwmInfo->Mode = wmTile;
    Info->IwmInfo->Scale = 25;
    Info->IwmInfo->Opacity = 30;
  }
  return Info;
}

// Only the automatic sub-record is set; PCropManual stays empty.
std::shared_ptr<TCropInfo> AutoCrop(int RatioIdx, int W, int H, TCropOrientation Orientation) {
  auto Info = std::make_shared<TCropInfo>();
  Info->PCropAuto = std::make_shared<TCropAutoInfo>(TCropAutoInfo{RatioIdx, W, H, Orientation});
  return Info;
}

// Only the manual sub-record is set; PCropAuto stays empty.
std::shared_ptr<TCropInfo> ManualCrop(int Top, int Left, int Width, int Height) {
  auto Info = std::make_shared<TCropInfo>();
  Info->PCropManual = std::make_shared<TCropManualInfo>(TCropManualInfo{Top, Left, Width, Height});
  return Info;
}

// Index 0 keeps the given pattern. Any other index ignores Wild and stores
// RenamePresetPattern(Index), so a preset profile holds the same text the preset would give.
std::shared_ptr<TRenameInfo> Rename(int Index, const QString& Wild, bool Advanced) {
  return std::make_shared<TRenameInfo>(
      TRenameInfo{Index, Index == 0 ? Wild : RenamePresetPattern(Index), Advanced});
}

// The profiles the window is to bring back: every format with its options away from their start
// values (and some formats twice, with the options that depend on a switch), and every kind of
// every other record, spread over them.
std::vector<TProfile> ProfileTable() {
  // One record per format index, from 0 to kImageFormatCount - 1, followed by the extra records
  // below. That makes the table kImageFormatCount + 4 profiles long.
  std::vector<TProfileFormatInfo> Formats;
  for (int F = 0; F < kImageFormatCount; ++F)
    Formats.push_back(FormatAwayFromDefaults(TImageFormat(F)));
  // The other side of the switches: a still GIF, icons of automatic sizes, a TIFF of pages.
  Formats.push_back(DefaultFormatSettings(ifGif));
  Formats.push_back(DefaultFormatSettings(ifIco));
  TTiffProfileFormatInfo Tiff;
  Tiff.Compression = 3;
  Tiff.JpegQuality = 55;
  Formats.push_back(Tiff);
  TJpgFormatInfo Jpg;
  Jpg.Quality = 100;
  Jpg.Smooth = 100;
  Formats.push_back(Jpg);

  // Index 0 of each list is nullptr or neutral, so some profiles carry no record of that kind.
  // That checks that the pages clear a record as well as set it.
  const std::vector<std::shared_ptr<TResizeInfo>> Resizes = {
      nullptr,
      BySize({100, 150, 2, 300, 2, true, 2, 2, 0x00336699}),
      ByPercent(37, 0),
      BySize({1024, 768, 0, 150, 3, false, 1, 0, 0x00FFFFFF}),
      BySize({4, 6, 1, 72, 0, true, 0, 1, 0x00FFFFFF}),
  };
  const std::vector<std::shared_ptr<TWatermarkInfo>> Marks = {nullptr, Watermarks(true, true),
                                                              Watermarks(false, false)};
  const std::vector<TCorrectionInfo> Corrections = {
      {}, {25, -40, 60, 5, 0, false}, {-100, 100, -7, 0, 35, true}, {0, 0, 0, 10, 0, true}};
  const std::vector<std::shared_ptr<TRenameInfo>> Renames = {
      Rename(1, {}, false), Rename(0, "%Name%_web_%Counter%", true), Rename(2, {}, true),
      Rename(0, "photo", false)};
  // The seventh border field is always true here; only sizes, colour, method and the last flag
  // vary.
  auto Border = [](int L, int R, int T, int B, TColor C, int Method, bool Mode) {
    return std::make_shared<TBorderInfo>(TBorderInfo{L, R, T, B, C, Method, true, Mode});
  };
  const std::vector<std::shared_ptr<TBorderInfo>> Borders = {
      nullptr, Border(8, 8, 8, 8, 0x00FFFFFF, 0, false), Border(3, 5, 7, 9, 0x00102030, 1, true),
      Border(20, 1, 0, 40, 0x000000FF, 0, true)};
  const std::vector<std::shared_ptr<TCropInfo>> Crops = {
      nullptr, AutoCrop(0, 16, 9, coHorizontal), ManualCrop(10, 20, 50, 60),
      AutoCrop(2, 2, 3, coVertical), AutoCrop(1, 1, 1, coFit)};

  std::vector<TProfile> Profiles;
  for (std::size_t I = 0; I < Formats.size(); ++I) {
    TProfile P;
    // The format comes from which alternative the variant holds. This assumes the alternatives of
    // TProfileFormatInfo follow the order of TImageFormat.
    P.Format = TImageFormat(Formats[I].index());
    // Two digits, zero-padded and in base 10: I = 7 gives "P07". The names therefore sort in table
    // order while there are fewer than 100 profiles.
    P.Name = QStringLiteral("P%1").arg(I, 2, 10, QLatin1Char('0'));
    P.FormatPointer = std::make_shared<TProfileFormatInfo>(Formats[I]);
    P.SizePointer = Resizes[I % Resizes.size()];
    P.WatermarkPointer = Marks[I % Marks.size()];
    // Corrections are stored by value, so each profile gets its own record. The other kinds share
    // one pointer among all profiles that pick the same index.
    P.CorrectionPointer = std::make_shared<TCorrectionInfo>(Corrections[I % Corrections.size()]);
    P.RenamePointer = Renames[I % Renames.size()];
    P.BorderPointer = Borders[I % Borders.size()];
    P.CropPointer = Crops[I % Crops.size()];
    Profiles.push_back(P);
  }
  return Profiles;
}

// Returns an empty array when the file cannot be opened, so a missing file shows up as an empty
// result.
QByteArray ReadBytes(const QString& Path) {
  QFile File(Path);
  return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// ---- The window with a store -----------------------------------------------------------------

const QString kKeep = QStringLiteral("<keep what the dialog offers>");

class MainFormProfilesTest : public MainFormTest {
 protected:
  // ShipProgramFiles puts the program's data in place before any window is built. Every modal
  // dialog is routed to Answer, so no test waits on a real dialog.
  void SetUp() override {
    MainFormTest::SetUp();
    ShipProgramFiles();
    Messages.OnDialog = [this](QDialog& Dialog) { return Answer(Dialog); };
  }
  // The window is destroyed before the base fixture's teardown, since it was built from that
  // fixture's Paths and Messages.
  void TearDown() override {
    Form.reset();
    MainFormTest::TearDown();
  }

  // StoreFile appends the profile name unchanged, so these tests rely on the store using the
  // profile name as the file name.
  QString StoreFolder() const { return XdgPath("XDG_DATA_HOME", kTitle + "/profile"); }
  QString StoreFile(const QString& Name) const { return StoreFolder() + "/" + Name + ".xml"; }

  // Profiles stored before the window starts, as lumora-cli or an earlier session left them.
  void Store(const std::vector<TProfile>& Profiles) {
    // Loads the store library on its own, separately from any window, from the same library paths
    // the window will use. A save that does not report spSaved fails the test and names the
    // profile.
    TProfileStoreLoad Load = LoadProfileStore(Paths.ProfileLibraryPaths);
    ASSERT_TRUE(Load.Store);
    ASSERT_TRUE(Load.Store->Init(StoreFolder()));
    for (const TProfile& P : Profiles)
      ASSERT_EQ(Load.Store->SaveProfile(P.Name, P, true), spSaved) << P.Name.toStdString();
  }
  // A PNG profile by default, with default format settings, neutral corrections, rename preset 1
  // and a 50 % resize with filter 1. Watermark, border and crop are left empty.
  static TProfile Simple(const QString& Name, TImageFormat Format = ifPng) {
    TProfile P;
    P.Name = Name;
    P.Format = Format;
    P.FormatPointer = std::make_shared<TProfileFormatInfo>(DefaultFormatSettings(Format));
    P.CorrectionPointer = std::make_shared<TCorrectionInfo>();
    P.RenamePointer = Rename(1, {}, false);
    P.SizePointer = ByPercent(50, 1);
    return P;
  }

  // Call this after Store so the new window reads the stored profiles. A second call replaces the
  // window and reloads the list. Clearing Messages drops whatever construction reported, so later
  // checks see only the test's own messages.
  void Start() {
    Form = std::make_unique<TMainForm>(Paths);
    Messages.Messages.clear();
  }
  QComboBox& List() const { return *Form->findChild<QComboBox*>("cbb_profileList"); }
  QStringList Entries() const {
    QStringList Names;
    for (int I = 0; I < List().count(); ++I)
      Names << List().itemText(I);
    return Names;
  }
  // As the user picks an entry.
  void Choose(const QString& Name) {
    // findText matches exactly and with case by default, so "beta" does not find "Beta 2".
    const int Position = List().findText(Name);
    ASSERT_GE(Position, 0) << Name.toStdString();
    // setCurrentIndex emits currentIndexChanged but not activated, so the window has to react to
    // index changes for this to apply a profile.
    List().setCurrentIndex(Position);
  }
  template <typename T>
  T* Control(const char* Name) const {
    return FindControl<T>(*Form, Name);
  }

  // The save dialog takes the next scripted name (kKeep leaves the offered text); the same-name
  // dialog the next scripted answer; file dialogs the next scripted path.
  int Answer(QDialog& Dialog) {
    // Each kind of dialog records what it showed before it answers. The scripted queues are
    // consumed front first, and an empty queue means cancel.
    if (auto* Save = qobject_cast<TsaveProfileDlg*>(&Dialog)) {
      auto* Edit = Save->findChild<QLineEdit*>("edt_profileName");
      SaveDialogTexts << Edit->text();
      if (Names.empty()) return drCancel;
      const QString Name = Names.front();
      Names.pop_front();
      // kKeep accepts whatever text the dialog offered, such as "Untitled".
      if (Name != kKeep) Edit->setText(Name);
      return drOk;
    }
    // The label text is recorded so tests can check how the same-name dialog shortens long names.
    if (auto* Same = qobject_cast<TsameProfileNameDlg*>(&Dialog)) {
      SameNameShown << Same->findChild<QLabel*>("lbl_profileName")->text();
      if (SameNameAnswers.empty()) return drCancel;
      const int Result = SameNameAnswers.front();
      SameNameAnswers.pop_front();
      return Result;
    }
    // The object name identifies which file dialog opened, for example "dlg_exportProfile".
    if (auto* Files = qobject_cast<QFileDialog*>(&Dialog)) {
      FileDialogs << Files->objectName();
      if (FilePaths.empty()) return QDialog::Rejected;
      Files->selectFile(FilePaths.front());
      FilePaths.pop_front();
      return QDialog::Accepted;
    }
    // Any other dialog gets 0.
    return 0;
  }

  std::unique_ptr<TMainForm> Form;
  // Scripted names for successive save dialogs. Tests refill the queue by assignment before each
  // command.
  std::deque<QString> Names;
  std::deque<int> SameNameAnswers;
  std::deque<QString> FilePaths;
  // The three lists below accumulate over the whole test. Only a test that clears one starts it
  // afresh.
  QStringList SaveDialogTexts;
  QStringList SameNameShown;
  QStringList FileDialogs;
};

// ---- The list ----------------------------------------------------------------------------------

TEST_F(MainFormProfilesTest, ListShowsCustomThenTheStoredNamesInStoreOrder) {
  // The profiles are saved in a mixed order. The expected list is alphabetical without regard to
  // case, with "Custom" first.
  Store({Simple("gamma"), Simple("Alpha"), Simple("beta"), Simple("Beta 2")});
  Start();
  EXPECT_EQ(Entries(), QStringList({"Custom", "Alpha", "beta", "Beta 2", "gamma"}));
  // The window starts on "Custom", at position 0.
  EXPECT_EQ(List().currentIndex(), 0);
  EXPECT_TRUE(List().isEnabled());
  EXPECT_EQ(Form->findChild<QLabel*>("lbl_profile")->text(), "Profile:");
  auto* Save = Control<QToolButton>("btn_saveProfile");
  auto* Delete = Control<QToolButton>("btn_deleteProfile");
  EXPECT_EQ(Save->text(), "Save Profile");
  EXPECT_EQ(Delete->text(), "Delete Profile");
  EXPECT_FALSE(Save->icon().isNull());
  EXPECT_FALSE(Delete->icon().isNull());
  // "Custom" may be saved, not deleted; a stored profile the other way round.
  EXPECT_TRUE(Save->isEnabled());
  EXPECT_FALSE(Delete->isEnabled());
  Choose("beta");
  // ProfileIdx counts "Custom" as 0, so "beta" is 2, after "Alpha".
  EXPECT_EQ(Form->ProfileIdx(), 2);
  EXPECT_FALSE(Save->isEnabled());
  EXPECT_TRUE(Delete->isEnabled());
  // Nothing in this test may raise a message box.
  EXPECT_TRUE(Messages.Messages.empty()) << Messages.Texts().join(" | ").toStdString();
}

TEST_F(MainFormProfilesTest, ChoosingAProfileSetsEveryPage) {
  TProfile P = Simple("Print", ifTiff);
  TTiffProfileFormatInfo Tiff;
  Tiff.InOneDoc = true;
  Tiff.Compression = 3;
  Tiff.JpegQuality = 42;
  P.FormatPointer = std::make_shared<TProfileFormatInfo>(Tiff);
  P.SizePointer = BySize({1200, 800, 0, 300, 1, false, 0, 2, 0x00FFFFFF});
  // The first correction value, 30, is checked on the brightness slider. The fourth, 4, is checked
  // as 40 on the blur slider.
  P.CorrectionPointer = std::make_shared<TCorrectionInfo>(TCorrectionInfo{30, 0, 0, 4, 0, true});
  P.BorderPointer =
      std::make_shared<TBorderInfo>(TBorderInfo{6, 6, 6, 6, 0x000000FF, 0, true, false});
  P.CropPointer = ManualCrop(10, 20, 50, 60);
  Store({P});
  Start();
  Choose("Print");

  EXPECT_EQ(Form->FormatPanel()->Format(), ifTiff);
  EXPECT_TRUE(Form->FormatPanel()->IsOneDocument());
  // The TIFF's JpegQuality of 42 appears on this slider; the name is used as the window spells it.
  EXPECT_EQ(Control<QSlider>("sksl_tifCompressionQaulity")->value(), 42);
  EXPECT_TRUE(Control<QCheckBox>("cb_resizeEnable")->isChecked());
  EXPECT_EQ(Control<QSlider>("tkb_brightness")->value(), 30);
  // Blur is kept as a tenth of the slider.
  EXPECT_EQ(Control<QSlider>("tkb_Blur")->value(), 40);
  EXPECT_TRUE(Control<QCheckBox>("cb_ApplyBorder")->isChecked());
  EXPECT_TRUE(Control<QCheckBox>("cb_cropEnable")->isChecked());
  // The list stays on the profile: applying it is no manual change.
  EXPECT_EQ(List().currentText(), "Print");
  EXPECT_TRUE(Messages.Messages.empty()) << Messages.Texts().join(" | ").toStdString();
}

// A profile applied to the pages and saved again is the same file, byte for byte, for every
// format and every kind of every record. Profiles follow one another, so a record a page failed
// to take or to clear shows as a difference.
TEST_F(MainFormProfilesTest, AppliedProfilesSaveBackByteForByte) {
  const std::vector<TProfile> Profiles = ProfileTable();
  Store(Profiles);
  Start();
  for (const TProfile& P : Profiles) {
    SCOPED_TRACE(P.Name.toStdString());
    Choose(P.Name);
    // Each save dialog takes the copy's name, for example "Copy of P03".
    Names = {"Copy of " + P.Name};
    Form->SaveProfileClick();
    // The test stops at the first profile that raises a message, since later profiles would start
    // from a broken state.
    ASSERT_TRUE(Messages.Messages.empty()) << Messages.Texts().join(" | ").toStdString();
    QByteArray Copy = ReadBytes(StoreFile("Copy of " + P.Name));
    ASSERT_FALSE(Copy.isEmpty());
    // The name attribute should be the only difference between the copy and the original. It is
    // swapped back before the whole texts are compared; comparing as strings gives a readable
    // diff.
    Copy.replace("name=\"Copy of " + P.Name.toUtf8() + "\"", "name=\"" + P.Name.toUtf8() + "\"");
    EXPECT_EQ(QString::fromUtf8(Copy), QString::fromUtf8(ReadBytes(StoreFile(P.Name))));
    // Saving selects what was saved.
    EXPECT_EQ(List().currentText(), "Copy of " + P.Name);
  }
}

// ---- Back to "Custom" ------------------------------------------------------------------------

TEST_F(MainFormProfilesTest, AnyManualChangeFallsBackToCustomAndKeepsTheRest) {
  TProfile P = Simple("Web", ifJpg);
  P.BorderPointer = std::make_shared<TBorderInfo>(TBorderInfo{4, 4, 4, 4, 0, 0, true, false});
  P.CropPointer = AutoCrop(1, 1, 1, coFit);
  Store({P});
  Start();
  // Each entry names one page and the user action that changes it. The name labels failures and
  // picks out the checkbox the action is allowed to move.
  const std::vector<std::pair<const char*, std::function<void(TMainForm&)>>> Changes = {
      {"format option",
       [](TMainForm& F) { FindControl<QSlider>(F, "sksl_JpgQuality")->setValue(33); }},
      {"format", [](TMainForm& F) { FindControl<QAbstractButton>(F, "ToPng")->click(); }},
      {"resize", [](TMainForm& F) { FindControl<QCheckBox>(F, "cb_resizeEnable")->click(); }},
      {"rename", [](TMainForm& F) { FindControl<QComboBox>(F, "cbb_Preset")->setCurrentIndex(2); }},
      {"correction", [](TMainForm& F) { FindControl<QSlider>(F, "tkb_contrast")->setValue(12); }},
      {"border", [](TMainForm& F) { FindControl<QCheckBox>(F, "cb_ApplyBorder")->click(); }},
      {"crop", [](TMainForm& F) { FindControl<QCheckBox>(F, "cb_cropEnable")->click(); }},
  };
  for (const auto& [What, Change] : Changes) {
    SCOPED_TRACE(What);
    // Each change starts from the profile again, because the previous change left the list on
    // "Custom".
    Choose("Web");
    ASSERT_EQ(List().currentText(), "Web");
    // Taken before the change, so it can be checked that only the touched setting moved.
    const bool ResizeOn = Control<QCheckBox>("cb_resizeEnable")->isChecked();
    const bool BorderOn = Control<QCheckBox>("cb_ApplyBorder")->isChecked();
    Change(*Form);
    // Both the list and ProfileIdx must return to "Custom", whichever page was touched.
    EXPECT_EQ(List().currentIndex(), 0);
    EXPECT_EQ(Form->ProfileIdx(), 0);
    EXPECT_TRUE(Control<QToolButton>("btn_saveProfile")->isEnabled());
    EXPECT_FALSE(Control<QToolButton>("btn_deleteProfile")->isEnabled());
    // Only the setting the user touched moved.
    if (std::string(What) != "resize") {
      EXPECT_EQ(Control<QCheckBox>("cb_resizeEnable")->isChecked(), ResizeOn);
    }
    if (std::string(What) != "border") {
      EXPECT_EQ(Control<QCheckBox>("cb_ApplyBorder")->isChecked(), BorderOn);
    }
  }
  EXPECT_TRUE(Messages.Messages.empty()) << Messages.Texts().join(" | ").toStdString();
}

// ---- Save -------------------------------------------------------------------------------------

TEST_F(MainFormProfilesTest, SaveAsksForANameAndSelectsTheSavedProfile) {
  Start();
  // Changes a page so that the save has something other than defaults to write.
  Control<QSlider>("sksl_JpgQuality")->setValue(61);
  Names = {kKeep};  // "Untitled" as offered
  // Clicking the button should reach the same handler that the later direct calls use.
  Control<QToolButton>("btn_saveProfile")->click();
  EXPECT_EQ(SaveDialogTexts, QStringList({"Untitled"}));
  EXPECT_EQ(Entries(), QStringList({"Custom", "Untitled"}));
  EXPECT_EQ(List().currentText(), "Untitled");
  EXPECT_TRUE(QFileInfo::exists(StoreFile("Untitled")));
  // What was saved is what the pages showed.
  EXPECT_NE(ReadBytes(StoreFile("Untitled")).indexOf("quality=\"61\""), -1);
  // Cancelling the dialog saves nothing.
  Form->SaveProfileClick();
  EXPECT_EQ(Entries(), QStringList({"Custom", "Untitled"}));
  // Names that differ only in case are two profiles; the one saved is the one selected.
  Names = {"untitled"};
  Form->SaveProfileClick();
  // Three entries mean "untitled" was saved without the same-name dialog. That dialog would have
  // cancelled, because SameNameAnswers was empty.
  EXPECT_EQ(Entries().size(), 3);
  EXPECT_EQ(List().currentText(), "untitled");
  // "Untitled" is taken, so the same-name dialog appears and is answered with overwrite.
  Names = {"Untitled"};
  SameNameAnswers = {drOverwrite};
  Form->SaveProfileClick();
  EXPECT_EQ(List().currentText(), "Untitled");
  EXPECT_TRUE(Messages.Messages.empty()) << Messages.Texts().join(" | ").toStdString();
}

TEST_F(MainFormProfilesTest, RefusedNamesAskAgainWithUntitled) {
  Start();
  // One name per attempt: empty, 129 characters (one over the limit), then a name that is
  // accepted.
  Names = {"", QString(129, u'n'), "Fine"};
  Form->SaveProfileClick();
  // One message for each refused name, and none for the accepted one.
  ASSERT_EQ(Messages.Messages.size(), 2u);
  EXPECT_EQ(Messages.Messages[0].Text, "Profile name can't be empty");
  EXPECT_EQ(Messages.Messages[0].Buttons, mbYes);
  EXPECT_EQ(Messages.Messages[0].Caption, kTitle);
  // The long name is shown as its first 122 characters followed by "...". The text is pinned
  // exactly as the window writes it.
  EXPECT_EQ(Messages.Messages[1].Text,
            QString(122, u'n') + "...\r\nThe profile name is to long.\r\nTry a shorter name.");
  EXPECT_EQ(Messages.Messages[1].Buttons, mbYes);
  // Each attempt is a new dialog that starts with "Untitled".
  EXPECT_EQ(SaveDialogTexts, QStringList({"Untitled", "Untitled", "Untitled"}));
  EXPECT_EQ(Entries(), QStringList({"Custom", "Fine"}));
  // A name of exactly the longest length is taken.
  Names = {QString(128, u'm')};
  Form->SaveProfileClick();
  EXPECT_EQ(List().currentText(), QString(128, u'm'));
}

TEST_F(MainFormProfilesTest, ATakenNameIsRenamedOverwrittenOrLeftAlone) {
  // "Web_001" is already taken, so a rename has to skip it.
  Store({Simple("Web"), Simple("Web_001")});
  Start();
  // The stored file's bytes are kept to prove whether later steps touched it.
  const QByteArray Stored = ReadBytes(StoreFile("Web"));

  // Cancel: nothing changes.
  Names = {"Web"};
  SameNameAnswers = {drCancel};
  Form->SaveProfileClick();
  EXPECT_EQ(SameNameShown, QStringList({"Web"}));
  EXPECT_EQ(ReadBytes(StoreFile("Web")), Stored);
  EXPECT_EQ(Entries(), QStringList({"Custom", "Web", "Web_001"}));

  // Rename: the first free counter of at least three digits, then selected.
  Names = {"Web"};
  // The counter skips the taken "Web_001" and lands on "Web_002".
  SameNameAnswers = {drRename};
  Form->SaveProfileClick();
  EXPECT_EQ(Entries(), QStringList({"Custom", "Web", "Web_001", "Web_002"}));
  EXPECT_EQ(List().currentText(), "Web_002");

  // Overwrite: the file is replaced by the pages' settings (JPEG, not the stored PNG).
  Names = {"Web"};
  SameNameAnswers = {drOverwrite};
  Form->SaveProfileClick();
  // The window's pages still show its start format, JPEG, while the stored "Web" was PNG, so the
  // file must change.
  EXPECT_NE(ReadBytes(StoreFile("Web")), Stored);
  EXPECT_NE(ReadBytes(StoreFile("Web")).indexOf("format=\"jpg\""), -1);
  EXPECT_EQ(List().currentText(), "Web");
  EXPECT_TRUE(Messages.Messages.empty()) << Messages.Texts().join(" | ").toStdString();

  // A long name is shown shortened in the dialog.
  const QString Long = QString(60, u'L');
  // Saves into the store while a window is open. Start then builds a new window, so the list
  // includes the new name.
  Store({Simple(Long)});
  Start();
  Names = {Long};
  SameNameAnswers = {drCancel};
  SameNameShown.clear();
  Form->SaveProfileClick();
  // A 60-character name is shown as its first 50 characters followed by "...".
  EXPECT_EQ(SameNameShown, QStringList({QString(50, u'L') + "..."}));
}

TEST_F(MainFormProfilesTest, AFileThatCannotBeOverwrittenAsksToRenameOrSkip) {
  Store({Simple("Locked")});
  // The owner may read the file but not write it, so the overwrite fails while reading for
  // comparison still works.
  QFile(StoreFile("Locked")).setPermissions(QFileDevice::ReadOwner);
  Start();
  const QByteArray Stored = ReadBytes(StoreFile("Locked"));

  // No: skipped, the file stays as it was.
  Names = {"Locked"};
  SameNameAnswers = {drOverwrite};
  // The scripted message box answer for the "can't overwrite" question.
  Messages.Answers = {TModalResult::mrNo};
  Form->SaveProfileClick();
  ASSERT_EQ(Messages.Messages.size(), 1u);
  // The path in the message uses the platform's native separators.
  EXPECT_EQ(Messages.Messages[0].Text,
            "Can't overwrite file \"" + QDir::toNativeSeparators(StoreFile("Locked")) +
                "\"\r\nClick yes to rename this file, or no to skip this file");
  EXPECT_EQ(Messages.Messages[0].Buttons, mbYes | mbNo);
  EXPECT_EQ(ReadBytes(StoreFile("Locked")), Stored);
  EXPECT_EQ(Entries(), QStringList({"Custom", "Locked"}));

  // Yes: stored under the next free name.
  Names = {"Locked"};
  SameNameAnswers = {drOverwrite};
  Messages.Answers = {TModalResult::mrYes};
  Form->SaveProfileClick();
  EXPECT_EQ(Entries(), QStringList({"Custom", "Locked", "Locked_001"}));
  // Renaming saves a new file and leaves the locked one untouched.
  EXPECT_EQ(ReadBytes(StoreFile("Locked")), Stored);
}

TEST_F(MainFormProfilesTest, AStoreThatCannotSaveSaysSo) {
  Start();
  Names = {"tab\there"};  // a control character makes no file name the store accepts
  Form->SaveProfileClick();
  // Exactly one message, and the list keeps only "Custom".
  EXPECT_EQ(Messages.Texts(), QStringList({"Failed to save profile"}));
  EXPECT_EQ(Entries(), QStringList({"Custom"}));
}

// ---- Delete ---------------------------------------------------------------------------------

TEST_F(MainFormProfilesTest, DeleteAsksFirstAndReturnsToCustom) {
  Store({Simple("A"), Simple("B")});
  Start();
  // Nothing to delete on "Custom".
  Form->DeleteProfileClick();
  EXPECT_TRUE(Messages.Messages.empty());

  Choose("A");
  // Answers queues the replies to message boxes, in the same way the other queues script the
  // dialogs.
  Messages.Answers = {TModalResult::mrNo};
  Control<QToolButton>("btn_deleteProfile")->click();
  EXPECT_EQ(Messages.Texts(), QStringList({"Are you sure to remove the profile?"}));
  EXPECT_EQ(Messages.Messages[0].Type, TMsgDlgType::mtConfirmation);
  EXPECT_EQ(Messages.Messages[0].Buttons, mbYes | mbNo);
  EXPECT_EQ(Entries(), QStringList({"Custom", "A", "B"}));
  // Answering No leaves both the list and its selection as they were.
  EXPECT_EQ(List().currentText(), "A");

  Messages.Answers = {TModalResult::mrYes};
  Control<QToolButton>("btn_deleteProfile")->click();
  EXPECT_EQ(Entries(), QStringList({"Custom", "B"}));
  // After a delete the list returns to "Custom".
  EXPECT_EQ(List().currentIndex(), 0);
  // Only the chosen profile's file is removed.
  EXPECT_FALSE(QFileInfo::exists(StoreFile("A")));
  EXPECT_TRUE(QFileInfo::exists(StoreFile("B")));
}

TEST_F(MainFormProfilesTest, WithoutTheLibraryEveryCommandSaysSo) {
  // A library path that does not exist, so the store never loads.
  Paths.ProfileLibraryPaths = {Root.filePath("nowhere/libProfileManager.so")};
  Start();
  // Without the store the list is empty; even "Custom" is missing.
  EXPECT_EQ(Entries(), QStringList());
  Form->SaveProfileClick();
  Form->DeleteProfileClick();
  Form->ImportProfileClick();
  Form->ExportProfileClick();
  // Start cleared the start-up message, so these four come from the four commands in call order.
  // The texts are pinned exactly, including the lower-case start of the save command's text.
  EXPECT_EQ(Messages.Texts(),
            QStringList({"Can't load profileManager.dll", "Can't load ProfileManager.dll",
                         "Can't load ProfileManager.dll", "Can't load ProfileManager.dll"}));
  // Every command refuses before opening any dialog.
  EXPECT_EQ(Messages.DialogsRun, 0);
}

// ---- One store with lumora-cli -------------------------------------------------------------

QProcess::ExitStatus RunCli(const QStringList& Arguments, QByteArray& Out, int& Code) {
  // QProcess passes on the test's environment by default, so lumora-cli sees the same XDG folders
  // as the window.
  QProcess Cli;
  Cli.start(QStringLiteral(LUMORA_CLI_PATH), Arguments);
  // Waits at most 60 seconds.
  Cli.waitForFinished(60000);
  // Standard output and standard error are joined so that a failing assertion shows both.
  Out = Cli.readAllStandardOutput() + Cli.readAllStandardError();
  Code = Cli.exitCode();
  return Cli.exitStatus();
}

TEST_F(MainFormProfilesTest, ProfilesOfLumoraCliAndOfTheWindowAreOneStore) {
  QByteArray Out;
  int Code = -1;
  // The command-line tool writes into the store folder before any window exists.
  RunCli({"--save-profile", "from cli", "-f", "png", "--resize", "50%"}, Out, Code);
  ASSERT_EQ(Code, 0) << Out.toStdString();
  Start();
  EXPECT_EQ(Entries(), QStringList({"Custom", "from cli"}));
  Choose("from cli");
  EXPECT_EQ(Form->FormatPanel()->Format(), ifPng);
  EXPECT_TRUE(Control<QCheckBox>("cb_resizeEnable")->isChecked());

  // And the other way round.
  Control<QCheckBox>("cb_resizeEnable")->click();
  Names = {"from window"};
  Form->SaveProfileClick();
  RunCli({"--list-profiles"}, Out, Code);
  ASSERT_EQ(Code, 0) << Out.toStdString();
  // The tool prints one name per line, and SkipEmptyParts drops the empty piece after the last
  // newline.
  EXPECT_EQ(QString::fromUtf8(Out).split('\n', Qt::SkipEmptyParts),
            QStringList({"from cli", "from window"}));
}

// ---- Import and export ------------------------------------------------------------------------

TEST_F(MainFormProfilesTest, ExportedProfilesImportAsTheyWere) {
  // Table entry 1 combines a by-size resize, text and image watermarks with a shadow, an advanced
  // wildcard rename, a border and a 16:9 automatic crop, so the export carries every kind of
  // record.
  TProfile P = ProfileTable()[1];
  P.Name = "Shared";
  Store({P});
  Start();
  const QString Exported = Root.filePath("exchange/For friends.xml");
  // The export folder must exist before the export dialog chooses a file inside it.
  QDir().mkpath(Root.filePath("exchange"));
  Choose("Shared");
  FilePaths = {Exported};
  Form->ExportProfileClick();
  EXPECT_EQ(FileDialogs, QStringList({"dlg_exportProfile"}));
  ASSERT_TRUE(QFileInfo::exists(Exported));
  QByteArray Bytes = ReadBytes(Exported);
  // The exported file is named after its file, "For friends". Once that name is swapped back, it
  // matches the stored profile byte for byte.
  Bytes.replace("name=\"For friends\"", "name=\"Shared\"");
  EXPECT_EQ(Bytes, ReadBytes(StoreFile("Shared")));

  // Imported under the file's name, chosen and applied.
  FilePaths = {Exported};
  Form->ImportProfileClick();
  // The imported name sorts before "Shared".
  EXPECT_EQ(Entries(), QStringList({"Custom", "For friends", "Shared"}));
  EXPECT_EQ(List().currentText(), "For friends");
  EXPECT_EQ(Form->FormatPanel()->Format(), P.Format);
  Bytes = ReadBytes(StoreFile("For friends"));
  // Stored as imported: the store file equals the exported file byte for byte.
  EXPECT_EQ(Bytes, ReadBytes(Exported));
  EXPECT_TRUE(Messages.Messages.empty()) << Messages.Texts().join(" | ").toStdString();

  // "Custom" exports the pages as they stand.
  Control<QCheckBox>("cb_cropEnable")->click();
  FilePaths = {Root.filePath("exchange/custom.xml")};
  Form->ExportProfileClick();
  // Only the root element is checked here, not the contents of the export.
  EXPECT_NE(ReadBytes(Root.filePath("exchange/custom.xml")).indexOf("<lumora-profile"), -1);
}

TEST_F(MainFormProfilesTest, AFailedImportSaysWhyAndLosesNothing) {
  Store({Simple("Web")});
  Start();
  const QByteArray Stored = ReadBytes(StoreFile("Web"));
  const QString Damaged = Root.filePath("exchange/Web.xml");
  const QString Newer = Root.filePath("exchange/Newer.xml");
  // Cut off partway through an attribute, so it cannot be read as a profile.
  WriteFile(Damaged, "<lumora-profile version=\"1\" format=\"png\"><png compression=");
  QByteArray Future = Stored;
  // The copy claims version 7 in place of version 1.
  Future.replace("version=\"1\"", "version=\"7\"");
  WriteFile(Newer, Future);

  // One path for each of the three imports below; the third file is never written.
  FilePaths = {Damaged, Newer, Root.filePath("exchange/missing.xml")};
  Form->ImportProfileClick();
  Form->ImportProfileClick();
  Form->ImportProfileClick();
  ASSERT_EQ(Messages.Messages.size(), 3u);
  EXPECT_TRUE(Messages.Messages[0].Text.contains("is not a profile or is damaged"));
  EXPECT_TRUE(Messages.Messages[0].Text.contains(QDir::toNativeSeparators(Damaged)));
  EXPECT_TRUE(Messages.Messages[1].Text.contains("newer version"));
  EXPECT_TRUE(Messages.Messages[1].Text.contains("version 7"));
  EXPECT_TRUE(Messages.Messages[2].Text.startsWith("Can't read the file"));
  // Every failure is reported as an error message.
  for (const TMessageRequest& M : Messages.Messages)
    EXPECT_EQ(M.Type, TMsgDlgType::mtError);

  // A good file under a taken name asks first; Cancel keeps the stored one.
  const QString Good = Root.filePath("exchange/good/Web.xml");
  QDir().mkpath(Root.filePath("exchange/good"));
  // QByteArray(Stored) makes a copy, because replace changes its array and Stored is const. The
  // changed category keeps the file valid but different from the stored one.
  WriteFile(Good, QByteArray(Stored).replace("category=\"\"", "category=\"other\""));
  FilePaths = {Good};
  SameNameAnswers = {drCancel};
  Form->ImportProfileClick();
  EXPECT_EQ(SameNameShown, QStringList({"Web"}));
  // Cancelling the same-name question leaves the stored file and the list unchanged.
  EXPECT_EQ(ReadBytes(StoreFile("Web")), Stored);
  EXPECT_EQ(Entries(), QStringList({"Custom", "Web"}));
}

}  // namespace
}  // namespace lumora
