// The Formats page: format buttons and menu items, option lists and their start values, the
// one-document options, advanced links, the TIFF rows, icon sizes, and the records built from it.
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "shell/message_service.h"
#include "shell/panels/format_panel.h"
#include "shell/panels/gif_delay_edit.h"

namespace lumora {
namespace {

// Format names in the order of the format values. A button is named "To" plus the name and
// captioned "To " plus the name; a menu action uses the name as both object name and text.
const QStringList kNames = {"Jpeg", "Bmp", "Png", "Pdf", "Tga", "Tiff", "Gif", "Psd", "Pcx", "Ico"};

// Answers every box with OK and keeps what was asked.
class TRecordingMessages final : public TMessageService {
 public:
  // Records every request and answers OK, so a warning never waits for a user.
  TModalResult ShowMessage(QWidget*, const TMessageRequest& Request) override {
    Requests.push_back(Request);
    return TModalResult::mrOk;
  }
  int ExecDialog(QDialog&) override { return 0; }
  std::vector<TMessageRequest> Requests;
};

// One FormatSwitched report: the new format and whether its one-document option was on.
struct TSwitch {
  TImageFormat Format;
  bool OneDocument;
};

// A set-up panel with its menu, counting what it reports.
class TPanelHarness {
 public:
  // The counters are connected before SetupFormats, so a notice sent while setting up would be
  // counted. SetupFormats also fills ConvertTo with one action per format.
  TPanelHarness() {
    QObject::connect(&Panel, &TFormatPanel::ProfileChange, [this] { ++ProfileChanges; });
    QObject::connect(&Panel, &TFormatPanel::FormatSummaryChanged, [this] { ++SummaryChanges; });
    QObject::connect(&Panel, &TFormatPanel::FormatSwitched, [this](TImageFormat Format, bool One) {
      Switches.push_back({Format, One});
    });
    Panel.SetupFormats(&ConvertTo);
  }

  template <typename T>
  T* Find(const QString& Name) {
    T* Control = Panel.findChild<T*>(Name);
    // A missing control is a non-fatal failure that names it; null is returned.
    EXPECT_NE(Control, nullptr) << Name.toStdString();
    return Control;
  }
  QAbstractButton* Button(TImageFormat Format) {
    return Find<QAbstractButton>("To" + kNames[Format]);
  }
  // Actions are looked up by object name among the menu's children.
  QAction* Item(TImageFormat Format) { return ConvertTo.findChild<QAction*>(kNames[Format]); }
  QString CurrentPage() {
    // The name of the stack's current page tells which format's options are shown.
    return Find<QStackedWidget>("pgcl_PagCtl")->currentWidget()->objectName();
  }
  // Called before a step, so the checks after it see only that step's notices.
  void ResetCounts() {
    ProfileChanges = 0;
    SummaryChanges = 0;
    Switches.clear();
  }

  // Declared before Panel, so the menu is built first and destroyed last, and exists for as long
  // as Panel does.
  QMenu ConvertTo;
  TFormatPanel Panel;
  int ProfileChanges = 0;
  int SummaryChanges = 0;
  std::vector<TSwitch> Switches;
};

// Each test gets a new harness with a freshly set-up panel.
class FormatPanelTest : public testing::Test, public TPanelHarness {};

using TPanelStep = std::function<void(TPanelHarness&)>;

// Each step builder keeps the control name by value and acts through Find. A table can describe a
// change before any panel exists and then run it on each harness.
TPanelStep SetRow(const char* Name, int Row) {
  return [=](TPanelHarness& H) { H.Find<QComboBox>(Name)->setCurrentIndex(Row); };
}
TPanelStep Click(const char* Name) {
  return [=](TPanelHarness& H) { H.Find<QAbstractButton>(Name)->click(); };
}
TPanelStep SetSlider(const char* Name, int Value) {
  return [=](TPanelHarness& H) { H.Find<QSlider>(Name)->setValue(Value); };
}
TPanelStep SetSpin(const char* Name, int Value) {
  return [=](TPanelHarness& H) { H.Find<QSpinBox>(Name)->setValue(Value); };
}
TPanelStep SetText(const char* Name, const char* Text) {
  return [=](TPanelHarness& H) { H.Find<QLineEdit>(Name)->setText(Text); };
}
// Runs its steps in order as one step, for changes that need an earlier click, such as enabling
// the delay edit first.
TPanelStep Steps(std::vector<TPanelStep> List) {
  return [=](TPanelHarness& H) {
    for (const TPanelStep& Step : List)
      Step(H);
  };
}

TEST_F(FormatPanelTest, SetupCreatesTenButtonsInTwoRowsAndTenRadioItems) {
  // The buttons sit in gp_Format's grid five to a row: for example, index 7 is row 7/5 = 1, column
  // 7%5 = 2.
  auto* Grid = qobject_cast<QGridLayout*>(Find<QWidget>("gp_Format")->layout());
  ASSERT_NE(Grid, nullptr);
  for (int Index = 0; Index < kImageFormatCount; ++Index) {
    const auto Format = static_cast<TImageFormat>(Index);
    QAbstractButton* FormatButton = Button(Format);
    ASSERT_NE(FormatButton, nullptr);
    EXPECT_EQ(FormatButton->text(), "To " + kNames[Index]);
    EXPECT_TRUE(FormatButton->isCheckable());
    EXPECT_EQ(FormatButton->isChecked(), Format == ifJpg) << Index;
    int Row = -1, Column = -1, RowSpan = 0, ColumnSpan = 0;
    Grid->getItemPosition(Grid->indexOf(FormatButton), &Row, &Column, &RowSpan, &ColumnSpan);
    EXPECT_EQ(Row, Index / 5) << Index;
    EXPECT_EQ(Column, Index % 5) << Index;

    // The menu checks sit inside the loop, so the action count is checked on each pass. The
    // actions follow the same format order as the buttons.
    const QList<QAction*> Items = ConvertTo.actions();
    ASSERT_EQ(Items.size(), kImageFormatCount);
    EXPECT_EQ(Items[Index]->objectName(), kNames[Index]);
    EXPECT_EQ(Items[Index]->text(), kNames[Index]);
    EXPECT_TRUE(Items[Index]->isCheckable());
    EXPECT_EQ(Items[Index]->isChecked(), Format == ifJpg) << Index;
    ASSERT_NE(Items[Index]->actionGroup(), nullptr);
    // The exclusive group lets only one format be checked in the menu at a time.
    EXPECT_TRUE(Items[Index]->actionGroup()->isExclusive());
  }
  EXPECT_EQ(Panel.Format(), ifJpg);
  EXPECT_EQ(Panel.FormatButtonCaption(), "To Jpeg");
  // The panel starts on Jpeg: its button, its menu item and its page.
  EXPECT_EQ(CurrentPage(), "pg_Jpg");
  // Filling its own controls is not a change of the user's settings.
  EXPECT_EQ(ProfileChanges, 0);
  EXPECT_TRUE(Switches.empty());
}

TEST_F(FormatPanelTest, OptionPagesStandInTheirOwnOrder) {
  // The stack's pages have their own order, unlike the format order of buttons and menu, so tests
  // find a page by its name, not its index.
  const QStringList Order = {"pg_Jpg", "pg_Pdf", "pg_Tiff", "pg_Gif", "pg_Png",
                             "pg_Tga", "pg_Bmp", "pg_Psd",  "pg_Pcx", "pg_Ico"};
  auto* Pages = Find<QStackedWidget>("pgcl_PagCtl");
  ASSERT_EQ(Pages->count(), Order.size());
  for (int Index = 0; Index < Pages->count(); ++Index)
    EXPECT_EQ(Pages->widget(Index)->objectName(), Order[Index]);
}

TEST_F(FormatPanelTest, EveryListHasItsRowsAndStartValue) {
  // Shared by the bmp, tiff and pcx depth lists.
  const QStringList BitDepth24 = {"24(True color, RGB)", "8(Indexed)", "4(Indexed)", "1(Indexed)"};
  struct Case {
    const char* Control;
    QStringList Rows;
    int Start;
  };
  // Start is the row chosen after setup: for example, PNG compression starts at row 6, and TIFF
  // compression at row 5, LZW.
  const Case Cases[] = {
      {"cbb_bmpBitDepth", BitDepth24, 0},
      {"cbb_bmpCompression", {"Uncompressed", "RLE(Only 16 or 256 color bitmap)"}, 0},
      {"cbb_pngBitDepth", {"32(True color, RGBA)", "24(True color)", "8(Indexed)"}, 0},
      {"cbb_pngCompression",
       {"0(No compression)", "1", "2", "3", "4", "5", "6", "7", "8", "9(Best compression)"},
       6},
      {"cbb_pngFilter", {"None", "Sub", "Paeth", "Up", "Avg", "All"}, 0},
      {"cbb_pdfCompression",
       {"Uncompressed", "RLE", "G4Fax(Only black/white images)", "G3Fax(Only black/white images)",
        "DCT-jpeg(Only color images)", "LZW"},
       0},
      {"cbb_tgaBitDepth", {"32(True color, RGBA)", "24(True color, RGB)", "8(Indexed)"}, 0},
      {"cbb_tgaCompression", {"Uncompressed", "RLE Compression"}, 0},
      {"cbb_tifCompression",
       {"Uncompressed", "CCITT1D(Black/white)", "G3FAX1D(Black/white)", "G3FAX2D(Black/white)",
        "G4FAX(Black/white)", "LZW", "OLDJPEG(True color)", "JPEG(True color)", "PACKBITS", "ZIP",
        "DEFLATE)"},
       5},
      {"cbb_tifBitDepth", BitDepth24, 0},
      {"cbb_tifZipLevel", {"Fastest", "Normal", "Max"}, 0},
      {"cbb_pcxBitDepth", BitDepth24, 0},
      {"cbb_pcxCompression", {"Uncompressed", "RLE"}, 1},
  };
  for (const Case& C : Cases) {
    auto* Box = Find<QComboBox>(C.Control);
    ASSERT_NE(Box, nullptr);
    QStringList Rows;
    for (int Row = 0; Row < Box->count(); ++Row)
      Rows.append(Box->itemText(Row));
    EXPECT_EQ(Rows, C.Rows) << C.Control;
    EXPECT_EQ(Box->currentIndex(), C.Start) << C.Control;
  }
  auto* PageSize = Find<QComboBox>("cbb_pdfPageSize");
  ASSERT_EQ(PageSize->count(), 13);
  EXPECT_EQ(PageSize->itemText(0), "A0 840 x 1189 mm");
  EXPECT_EQ(PageSize->itemText(4), "A4 210 x 279 mm");
  EXPECT_EQ(PageSize->itemText(12), "Tabloid 17 x 22 inch");
  // The start page is row 4, the A4 row.
  EXPECT_EQ(PageSize->currentIndex(), 4);
  // At least ten visible rows, so all ten PNG levels show without scrolling.
  EXPECT_GE(Find<QComboBox>("cbb_pngCompression")->maxVisibleItems(), 10);
  // PCX output is always run-length compressed: its list is never offered.
  EXPECT_TRUE(Find<QWidget>("cbb_pcxCompression")->isHidden());
}

TEST_F(FormatPanelTest, OtherControlsStartWithTheirValues) {
  struct Slider {
    const char* Slider;
    const char* Edit;
    int Start;
  };
  // Each slider runs from 0 to 100, and its spin box starts at the slider's value.
  for (const Slider& C : {Slider{"sksl_JpgQuality", "edt_jpgQuality", 80},
                          Slider{"sksl_jpgSmooth", "edt_jpgSmooth", 0},
                          Slider{"sksl_tifCompressionQaulity", "edt_tifCompressionQuality", 80}}) {
    EXPECT_EQ(Find<QSlider>(C.Slider)->value(), C.Start) << C.Slider;
    EXPECT_EQ(Find<QSlider>(C.Slider)->minimum(), 0);
    EXPECT_EQ(Find<QSlider>(C.Slider)->maximum(), 100);
    EXPECT_EQ(Find<QSpinBox>(C.Edit)->value(), C.Start) << C.Edit;
    EXPECT_EQ(Find<QSpinBox>(C.Edit)->maximum(), 100);
  }
  struct Box {
    const char* Name;
    const char* Text;
    bool Checked;
  };
  const Box Boxes[] = {
      {"cb_jpgProgressive", "Progressive", false},
      {"cb_jpgHuffman", "Optimize huffman codes", false},
      {"cb_jpgExif", "Save EXIF, if exist", true},
      {"cb_jpgIptc", "Save IPTC, if exist", true},
      {"cb_pngInterlaced", "Interlaced", false},
      {"cb_pdfInOne", "In one document", false},
      {"cb_tiffInOne", "In one document", false},
      {"cb_tifExif", "Save EXIF, if exist", true},
      {"cb_tifIptc", "Save IPTC, if exist", true},
      {"cb_animatedGif", "Animated Gif", false},
      {"cb_gifInterlaced", "Interlaced", false},
      {"cb_icoAutoSize", "AutoSize", true},
      {"cb_ico256", "256 x 256", false},
      {"cb_ico128", "128 x 128", false},
      {"cb_ico64", "64 x 64", false},
      {"cb_ico48", "48 x 48", true},
      {"cb_ico32", "32 x 32", true},
      {"cb_ico24", "24 x 24", false},
      {"cb_ico16", "16 x 16", true},
      {"cb_ico256Colors", "256 Colors", false},
  };
  for (const Box& C : Boxes) {
    auto* Check = Find<QCheckBox>(C.Name);
    ASSERT_NE(Check, nullptr);
    EXPECT_EQ(Check->text(), C.Text) << C.Name;
    EXPECT_EQ(Check->isChecked(), C.Checked) << C.Name;
  }
  // One-document names wait, disabled, until their option is on.
  for (const char* Name : {"edt_pdfName", "edt_tiffName", "edt_gifName"}) {
    // "None" stands in the name while the one-document option is off.
    EXPECT_EQ(Find<QLineEdit>(Name)->text(), "None") << Name;
    EXPECT_FALSE(Find<QLineEdit>(Name)->isEnabled()) << Name;
  }
  EXPECT_EQ(Find<QLineEdit>("edt_GifFrame")->text(), "100");
  // The delay starts at "100", disabled until Animated Gif is turned on.
  EXPECT_FALSE(Find<QLineEdit>("edt_GifFrame")->isEnabled());
  EXPECT_FALSE(Find<QCheckBox>("cb_ico48")->isEnabled());  // "AutoSize" is on
}

TEST_F(FormatPanelTest, ButtonPathSwitchesAndAsksForTheSummary) {
  // Checked before ResetCounts, so the switch to PDF reports one document while that notice is not
  // counted.
  Find<QCheckBox>("cb_pdfInOne")->setChecked(true);
  ResetCounts();
  Button(ifPdf)->click();
  EXPECT_EQ(Panel.Format(), ifPdf);
  EXPECT_EQ(CurrentPage(), "pg_Pdf");
  EXPECT_TRUE(Item(ifPdf)->isChecked());
  EXPECT_FALSE(Item(ifJpg)->isChecked());
  EXPECT_FALSE(Button(ifJpg)->isChecked());
  EXPECT_EQ(Panel.FormatButtonCaption(), "To Pdf");
  // At least one profile change; the test does not fix how many notices one switch sends.
  EXPECT_GE(ProfileChanges, 1);
  // The button path asks for the format summary exactly once.
  EXPECT_EQ(SummaryChanges, 1);
  ASSERT_EQ(Switches.size(), 1u);
  EXPECT_EQ(Switches[0].Format, ifPdf);
  EXPECT_TRUE(Switches[0].OneDocument);
}

TEST_F(FormatPanelTest, MenuPathSwitchesWithoutTheSummary) {
  // Pages here are listed in format order, to be indexed by the format value.
  const QStringList Pages = {"pg_Jpg",  "pg_Bmp", "pg_Png", "pg_Pdf", "pg_Tga",
                             "pg_Tiff", "pg_Gif", "pg_Psd", "pg_Pcx", "pg_Ico"};
  // Runs from the last format to the first, so each trigger is a real change, the first one away
  // from the starting Jpeg.
  for (int Index = kImageFormatCount - 1; Index >= 0; --Index) {
    const auto Format = static_cast<TImageFormat>(Index);
    ResetCounts();
    Item(Format)->trigger();
    EXPECT_EQ(Panel.Format(), Format);
    EXPECT_EQ(CurrentPage(), Pages[Index]);
    EXPECT_TRUE(Button(Format)->isChecked()) << Index;
    EXPECT_TRUE(Item(Format)->isChecked()) << Index;
    EXPECT_EQ(Panel.FormatButtonCaption(), "To " + kNames[Index]);
    EXPECT_GE(ProfileChanges, 1);
    // The menu path switches without asking for the summary, unlike the button path.
    EXPECT_EQ(SummaryChanges, 0);
    ASSERT_EQ(Switches.size(), 1u);
    EXPECT_EQ(Switches[0].Format, Format);
    // No one-document option is on in this fixture, so every switch reports false.
    EXPECT_FALSE(Switches[0].OneDocument);
  }
  // Choosing the checked item again keeps it checked and runs the switch again.
  ResetCounts();
  Item(ifJpg)->trigger();
  EXPECT_TRUE(Item(ifJpg)->isChecked());
  // Still one switch report, although the format did not change.
  EXPECT_EQ(Switches.size(), 1u);
}

TEST_F(FormatPanelTest, ProfileChoiceSwitchesAndActivationRunsTheButtonPath) {
  Find<QCheckBox>("cb_animatedGif")->setChecked(true);
  ResetCounts();
  // SetFormat switches and reports the switch, but asks for no summary.
  Panel.SetFormat(ifGif);
  EXPECT_EQ(Panel.Format(), ifGif);
  EXPECT_EQ(CurrentPage(), "pg_Gif");
  EXPECT_TRUE(Button(ifGif)->isChecked());
  EXPECT_TRUE(Item(ifGif)->isChecked());
  EXPECT_EQ(SummaryChanges, 0);
  ASSERT_EQ(Switches.size(), 1u);
  // Animated Gif was turned on first, so the switch to GIF reports one document.
  EXPECT_TRUE(Switches[0].OneDocument);

  // ActivateFormatButton takes the button path for the format already chosen: one summary request
  // and one more switch report.
  Panel.ActivateFormatButton();
  EXPECT_EQ(SummaryChanges, 1);
  EXPECT_EQ(Switches.size(), 2u);

  Panel.SetFormat(static_cast<TImageFormat>(kImageFormatCount));
  // A value one past the last format is ignored, and the format stays GIF.
  EXPECT_EQ(Panel.Format(), ifGif);
}

TEST_F(FormatPanelTest, OneDocumentOptionsEnableTheirNameAndReport) {
  struct Case {
    TImageFormat Format;
    const char* Option;
    std::vector<const char*> Followers;  // enabled exactly while the option is on
  };
  const Case Cases[] = {
      {ifPdf, "cb_pdfInOne", {"lbl_pdfName", "edt_pdfName"}},
      {ifTiff, "cb_tiffInOne", {"lbl_tiffName", "edt_tiffName"}},
      {ifGif, "cb_animatedGif", {"edt_GifFrame", "lbl_gifMs", "lbl_gifName", "edt_gifName"}},
  };
  for (const Case& C : Cases) {
    Panel.SetFormat(C.Format);
    auto* Option = Find<QCheckBox>(C.Option);
    // In each case the name edit is the last follower.
    const QString NameEdit = C.Followers.back();

    ResetCounts();
    // Turning the option on fills the name with "Untitled", enables every follower, and reports a
    // switch with one document for the current format.
    Option->click();
    EXPECT_TRUE(Panel.IsOneDocument()) << C.Option;
    EXPECT_EQ(Panel.OneDocumentName(), "Untitled") << C.Option;
    EXPECT_EQ(Find<QLineEdit>(NameEdit)->text(), "Untitled");
    for (const char* Name : C.Followers)
      EXPECT_TRUE(Find<QWidget>(Name)->isEnabled()) << Name;
    EXPECT_GE(ProfileChanges, 1) << C.Option;
    ASSERT_EQ(Switches.size(), 1u) << C.Option;
    EXPECT_EQ(Switches[0].Format, C.Format);
    EXPECT_TRUE(Switches[0].OneDocument);

    ResetCounts();
    Option->click();
    EXPECT_FALSE(Panel.IsOneDocument()) << C.Option;
    // Turned off again, the name goes back to "None".
    EXPECT_EQ(Panel.OneDocumentName(), "None") << C.Option;
    for (const char* Name : C.Followers)
      EXPECT_FALSE(Find<QWidget>(Name)->isEnabled()) << Name;
    EXPECT_GE(ProfileChanges, 1) << C.Option;
    ASSERT_EQ(Switches.size(), 1u) << C.Option;
    EXPECT_FALSE(Switches[0].OneDocument);
  }
}

TEST_F(FormatPanelTest, AnimatedGifSetsTheDelayToo) {
  auto* Animated = Find<QCheckBox>("cb_animatedGif");
  auto* Delay = Find<QLineEdit>("edt_GifFrame");
  // Turning animation off writes "None" into the delay, and turning it on writes "100" again, so
  // the typed 2500 does not survive a toggle.
  Animated->click();
  EXPECT_EQ(Delay->text(), "100");
  Delay->setText("2500");
  Animated->click();
  EXPECT_EQ(Delay->text(), "None");
  Animated->click();
  EXPECT_EQ(Delay->text(), "100");
}

// IsOneDocument and OneDocumentName look only at the current format's option. PDF's option is on,
// yet with Jpeg current the name is empty, not "Untitled".
TEST_F(FormatPanelTest, OnlyTheCurrentFormatCountsAsOneDocument) {
  Find<QCheckBox>("cb_pdfInOne")->click();
  EXPECT_FALSE(Panel.IsOneDocument());  // the format is still Jpeg
  EXPECT_EQ(Panel.OneDocumentName(), "");
  Panel.SetFormat(ifTiff);
  EXPECT_FALSE(Panel.IsOneDocument());
  Panel.SetFormat(ifPdf);
  // Back on PDF, the option turned on earlier counts again.
  EXPECT_TRUE(Panel.IsOneDocument());
}

// All three options are on, so every name edit is enabled. Typing a name sends no profile change,
// and OneDocumentName reads the current format's name, here PDF's.
TEST_F(FormatPanelTest, NameEditsAreNoSettingChange) {
  Panel.SetFormat(ifPdf);
  Find<QCheckBox>("cb_pdfInOne")->click();
  Find<QCheckBox>("cb_tiffInOne")->click();
  Find<QCheckBox>("cb_animatedGif")->click();
  ResetCounts();
  for (const char* Name : {"edt_pdfName", "edt_tiffName", "edt_gifName"})
    Find<QLineEdit>(Name)->setText("Holiday");
  EXPECT_EQ(ProfileChanges, 0);
  EXPECT_EQ(Panel.OneDocumentName(), "Holiday");
}

TEST_F(FormatPanelTest, EveryOptionChangeIsReported) {
  struct Case {
    const char* Name;
    TPanelStep Change;
  };
  // The cases run in order on one panel, so earlier steps set up later ones. The gif delay step
  // turns animation on for the check after the loop, and the AutoSize click enables the size box.
  const Case Cases[] = {
      {"jpg quality slider", SetSlider("sksl_JpgQuality", 40)},
      {"jpg quality edit", SetSpin("edt_jpgQuality", 41)},
      {"jpg smooth", SetSlider("sksl_jpgSmooth", 7)},
      {"jpg progressive", Click("cb_jpgProgressive")},
      {"jpg huffman", Click("cb_jpgHuffman")},
      {"jpg exif", Click("cb_jpgExif")},
      {"jpg iptc", Click("cb_jpgIptc")},
      {"bmp depth", SetRow("cbb_bmpBitDepth", 1)},
      {"bmp compression", SetRow("cbb_bmpCompression", 1)},
      {"png depth", SetRow("cbb_pngBitDepth", 2)},
      {"png compression", SetRow("cbb_pngCompression", 9)},
      {"png filter", SetRow("cbb_pngFilter", 3)},
      {"png interlaced", Click("cb_pngInterlaced")},
      {"pdf compression", SetRow("cbb_pdfCompression", 5)},
      {"pdf page", SetRow("cbb_pdfPageSize", 0)},
      {"tga depth", SetRow("cbb_tgaBitDepth", 1)},
      {"tga compression", SetRow("cbb_tgaCompression", 1)},
      {"tif compression", SetRow("cbb_tifCompression", 8)},
      {"tif depth", SetRow("cbb_tifBitDepth", 3)},
      {"tif quality", SetSpin("edt_tifCompressionQuality", 5)},
      {"tif level", SetRow("cbb_tifZipLevel", 2)},
      {"tif exif", Click("cb_tifExif")},
      {"tif iptc", Click("cb_tifIptc")},
      {"gif interlaced", Click("cb_gifInterlaced")},
      {"gif delay", Steps({Click("cb_animatedGif"), SetText("edt_GifFrame", "350")})},
      {"pcx depth", SetRow("cbb_pcxBitDepth", 2)},
      {"ico auto size", Click("cb_icoAutoSize")},
      {"ico size", Click("cb_ico128")},  // enabled by the case above
      {"ico colours", Click("cb_ico256Colors")},
  };
  for (const Case& C : Cases) {
    ResetCounts();
    // The fixture is itself the harness the step acts on.
    C.Change(*this);
    EXPECT_GE(ProfileChanges, 1) << C.Name;
    EXPECT_EQ(SummaryChanges, 0) << C.Name;
  }
  // The delay edit alone, animation already on.
  ResetCounts();
  Find<QLineEdit>("edt_GifFrame")->setText("400");
  // A typed delay sends exactly one notice.
  EXPECT_EQ(ProfileChanges, 1);
}

// A slider and its spin box follow each other, and one change sends one profile change, not one
// from each control.
TEST_F(FormatPanelTest, SliderAndEditStayEqualWithOneNotice) {
  struct Case {
    const char* Slider;
    const char* Edit;
  };
  for (const Case& C :
       {Case{"sksl_JpgQuality", "edt_jpgQuality"}, Case{"sksl_jpgSmooth", "edt_jpgSmooth"},
        Case{"sksl_tifCompressionQaulity", "edt_tifCompressionQuality"}}) {
    auto* Slider = Find<QSlider>(C.Slider);
    auto* Edit = Find<QSpinBox>(C.Edit);
    ResetCounts();
    // 33 set on the slider is copied to the edit; 71 set on the edit is copied back to the slider.
    Slider->setValue(33);
    EXPECT_EQ(Edit->value(), 33) << C.Slider;
    EXPECT_EQ(ProfileChanges, 1) << C.Slider;
    ResetCounts();
    Edit->setValue(71);
    EXPECT_EQ(Slider->value(), 71) << C.Edit;
    EXPECT_EQ(ProfileChanges, 1) << C.Edit;
  }
}

TEST_F(FormatPanelTest, AdvancedLinksShowAndHideTheirControls) {
  struct Case {
    const char* Link;
    const char* Panel;
    std::vector<const char*> Controls;
  };
  const Case Cases[] = {
      {"btn_jpgAdvanced",
       "pl_jpgAdvanced",
       {"sksl_jpgSmooth", "edt_jpgSmooth", "cb_jpgProgressive", "cb_jpgHuffman", "cb_jpgExif",
        "cb_jpgIptc"}},
      {"btn_pngAdvanced", "pl_pngAdvanced", {"lbl_pngFilter", "cbb_pngFilter", "cb_pngInterlaced"}},
      {"btn_tifAdvanced", "pl_tifAdvanced", {"cb_tifExif", "cb_tifIptc"}},
      {"btn_icoAdvanced", "pl_icoAdvanced", {"cb_ico256Colors"}},
  };
  for (const Case& C : Cases) {
    auto* Link = Find<QPushButton>(C.Link);
    auto* Advanced = Find<QWidget>(C.Panel);
    QWidget* Page = Link->parentWidget();  // only one page of the stack is shown at a time
    for (const char* Name : C.Controls) {
      EXPECT_TRUE(Advanced->isAncestorOf(Find<QWidget>(Name))) << Name;
      // isVisibleTo(Page) judges visibility relative to the page, which works although the panel
      // is never shown.
      EXPECT_FALSE(Find<QWidget>(Name)->isVisibleTo(Page)) << Name;
    }
    EXPECT_EQ(Link->text(), "Advanced >>");
    ResetCounts();
    Link->click();
    EXPECT_EQ(Link->text(), "<< Simple");
    for (const char* Name : C.Controls)
      EXPECT_TRUE(Find<QWidget>(Name)->isVisibleTo(Page)) << Name;
    Link->click();
    EXPECT_EQ(Link->text(), "Advanced >>");
    // Closing hides the whole advanced panel, not only its controls.
    EXPECT_TRUE(Advanced->isHidden()) << C.Panel;
    EXPECT_EQ(ProfileChanges, 0) << C.Link;  // showing controls changes no setting
  }
}

// A quality row appears only for row 7, JPEG, and a level row only for row 9, ZIP. Rows 0, 6, 8
// and 10 show neither.
TEST_F(FormatPanelTest, TiffCompressionBringsItsOwnRow) {
  Panel.SetFormat(ifTiff);
  Panel.resize(327, 600);
  // Shown at the main window's page width, so the layouts place their widgets at real positions.
  Panel.show();
  auto* Compression = Find<QComboBox>("cbb_tifCompression");
  auto* InOne = Find<QWidget>("cb_tiffInOne");
  // Activates the panel's layout and every nested one before reading cb_tiffInOne's y, because
  // layouts otherwise update later from the event loop.
  auto TopOfInOne = [&] {
    Panel.layout()->activate();
    for (QLayout* Layout : Panel.findChildren<QLayout*>())
      Layout->activate();
    return InOne->mapTo(&Panel, QPoint(0, 0)).y();
  };
  // Row 5, LZW, shows neither extra row; its layout gives the base position.
  Compression->setCurrentIndex(5);
  const int PlainTop = TopOfInOne();
  struct Case {
    int Index;
    bool Quality;
    bool Level;
  };
  for (const Case& C : {Case{7, true, false}, Case{9, false, true}, Case{0, false, false},
                        Case{6, false, false}, Case{8, false, false}, Case{10, false, false}}) {
    Compression->setCurrentIndex(C.Index);
    EXPECT_EQ(Find<QWidget>("sksl_tifCompressionQaulity")->isVisibleTo(&Panel), C.Quality)
        << C.Index;
    EXPECT_EQ(Find<QWidget>("edt_tifCompressionQuality")->isVisibleTo(&Panel), C.Quality)
        << C.Index;
    EXPECT_EQ(Find<QWidget>("lbl_tifQuality")->isVisibleTo(&Panel), C.Quality) << C.Index;
    EXPECT_EQ(Find<QWidget>("cbb_tifZipLevel")->isVisibleTo(&Panel), C.Level) << C.Index;
    EXPECT_EQ(Find<QWidget>("lbl_tifZipLevel")->isVisibleTo(&Panel), C.Level) << C.Index;
    // The rows under it make room for the extra row and take their place back after.
    if (C.Quality || C.Level)
      EXPECT_GT(TopOfInOne(), PlainTop) << C.Index;
    else
      EXPECT_EQ(TopOfInOne(), PlainTop) << C.Index;
    // Changing the compression never leaves the TIFF page.
    EXPECT_EQ(CurrentPage(), "pg_Tiff");
  }
}

// The page is 327 pixels wide in the main window: every format's page fits, and the controls
// right of the labels start at one x on every page.
TEST_F(FormatPanelTest, PagesFitTheirWidthAndLineUp) {
  struct Case {
    TImageFormat Format;
    const char* FirstControl;
  };
  const Case Cases[] = {
      {ifJpg, "pl_jpgQuality"},   {ifPdf, "cbb_pdfCompression"}, {ifTiff, "cbb_tifCompression"},
      {ifGif, "pl_gifFrame"},     {ifPng, "cbb_pngBitDepth"},    {ifTga, "cbb_tgaBitDepth"},
      {ifBmp, "cbb_bmpBitDepth"}, {ifPcx, "cbb_pcxBitDepth"},
  };
  Panel.resize(327, 600);
  Panel.show();
  // Holds the first page's x; every later page is compared with it.
  std::optional<int> Left;
  for (const Case& C : Cases) {
    Panel.SetFormat(C.Format);
    for (QLayout* Layout : Panel.findChildren<QLayout*>())
      Layout->activate();
    // The minimum width must fit 327 pixels, or the page would be cut off or force the panel
    // wider.
    EXPECT_LE(Panel.minimumSizeHint().width(), 327) << C.FirstControl;
    const int X = Find<QWidget>(C.FirstControl)->mapTo(&Panel, QPoint(0, 0)).x();
    if (!Left) Left = X;
    EXPECT_EQ(X, *Left) << C.FirstControl;
  }
  // The advanced rows of Png line up with the page's own rows.
  Panel.SetFormat(ifPng);
  Find<QPushButton>("btn_pngAdvanced")->click();
  for (QLayout* Layout : Panel.findChildren<QLayout*>())
    Layout->activate();
  // With the advanced rows open, the filter list lines up with the same column as every page's
  // first control.
  EXPECT_EQ(Find<QWidget>("cbb_pngFilter")->mapTo(&Panel, QPoint(0, 0)).x(), *Left);
}

TEST_F(FormatPanelTest, IconSizesFollowAutoSizeAndKeepOneChecked) {
  TRecordingMessages Messages;
  // Warnings go to the recorder, answered OK, so they are kept rather than shown.
  TScopedMessageService Scoped(Messages);
  const QStringList Sizes = {"cb_ico256", "cb_ico128", "cb_ico64", "cb_ico48",
                             "cb_ico32",  "cb_ico24",  "cb_ico16"};
  auto* AutoSize = Find<QCheckBox>("cb_icoAutoSize");
  // AutoSize starts on. The first click turns it off and enables the sizes, the second turns it
  // back on and disables them, and the third leaves it off for the rest of the test.
  AutoSize->click();
  for (const QString& Name : Sizes)
    EXPECT_TRUE(Find<QCheckBox>(Name)->isEnabled());
  AutoSize->click();
  for (const QString& Name : Sizes)
    EXPECT_FALSE(Find<QCheckBox>(Name)->isEnabled());
  AutoSize->click();

  // The start set is 48, 32 and 16. Unchecking 48 and 32 leaves 16 as the only one, with no
  // warning.
  Find<QCheckBox>("cb_ico48")->click();
  Find<QCheckBox>("cb_ico32")->click();
  EXPECT_TRUE(Messages.Requests.empty());
  ResetCounts();
  auto* Last = Find<QCheckBox>("cb_ico16");
  // Unchecking the last size is refused: the box stays checked, one warning is shown, and no
  // profile change is sent.
  Last->click();
  EXPECT_TRUE(Last->isChecked());
  ASSERT_EQ(Messages.Requests.size(), 1u);
  EXPECT_EQ(Messages.Requests[0].Type, TMsgDlgType::mtWarning);
  EXPECT_EQ(Messages.Requests[0].Buttons, mbOK);
  EXPECT_EQ(Messages.Requests[0].Caption, "Lumora Image Converter");
  EXPECT_EQ(Messages.Requests[0].Text, "There must be one format of size at least.");
  EXPECT_EQ(ProfileChanges, 0);  // nothing changed

  Find<QCheckBox>("cb_ico64")->click();
  // With 64 checked, 16 may now be unchecked without a warning.
  Last->click();  // another size is on now
  EXPECT_FALSE(Last->isChecked());
  EXPECT_EQ(Messages.Requests.size(), 1u);
}

// ---- Records ----

TEST(FormatPanelRecords, BuildFormatInfoReadsTheControls) {
  struct Case {
    const char* Name;
    TImageFormat Format;
    TPanelStep Set;
    std::function<void(const TFormatInfo&)> Check;
  };
  auto Animated = [](const char* Delay) {
    // Turns animation on and types the delay into the frame edit.
    return Steps({Click("cb_animatedGif"), SetText("edt_GifFrame", Delay)});
  };
  const Case Cases[] = {
      {"jpeg", ifJpg,
       Steps({SetSpin("edt_jpgQuality", 55), SetSlider("sksl_jpgSmooth", 30),
              Click("btn_jpgAdvanced"), Click("cb_jpgHuffman"), Click("cb_jpgExif")}),
       [](const TFormatInfo& Info) {
         // Huffman was clicked on and EXIF off from their start values; Progressive and IPTC keep
         // theirs, false and true.
         const auto& R = std::get<TJpgFormatInfo>(Info);
         EXPECT_EQ(R.Quality, 55);
         EXPECT_EQ(R.Smooth, 30);
         EXPECT_TRUE(R.OptimalHuffman);
         EXPECT_FALSE(R.Progressive);
         EXPECT_FALSE(R.KeepExif);
         EXPECT_TRUE(R.KeepIptc);
       }},
      {"bmp", ifBmp, Steps({SetRow("cbb_bmpBitDepth", 2), SetRow("cbb_bmpCompression", 1)}),
       [](const TFormatInfo& Info) {
         EXPECT_EQ(std::get<TBmpFormatInfo>(Info).BitDepth, 2);
         EXPECT_EQ(std::get<TBmpFormatInfo>(Info).Compression, 1);
       }},
      {"png", ifPng,
       Steps({SetRow("cbb_pngBitDepth", 1), SetRow("cbb_pngCompression", 9),
              SetRow("cbb_pngFilter", 2), Click("btn_pngAdvanced"), Click("cb_pngInterlaced")}),
       [](const TFormatInfo& Info) {
         const auto& R = std::get<TPngFormatInfo>(Info);
         // Each list row index goes into the record as it stands.
         EXPECT_EQ(R.BitDepth, 1);
         EXPECT_EQ(R.Compression, 9);
         EXPECT_EQ(R.Filter, 2);
         EXPECT_TRUE(R.Interlaced);
       }},
      {"pdf letter", ifPdf, Steps({SetRow("cbb_pdfPageSize", 8), SetRow("cbb_pdfCompression", 4)}),
       [](const TFormatInfo& Info) {
         const auto& R = std::get<TPdfFormatInfo>(Info);
         // Row 8 of the page list gives a 612 by 792 page.
         EXPECT_EQ(R.PageW, 612);
         EXPECT_EQ(R.pageH, 792);
         EXPECT_EQ(R.Compression, 4);
         // Creator is the AppName given below; the other document fields stay empty.
         EXPECT_EQ(R.Creator, "Lumora Test Edition");
         EXPECT_TRUE(R.Author.isEmpty() && R.KeyWords.isEmpty() && R.Producer.isEmpty() &&
                     R.Subject.isEmpty() && R.Title.isEmpty());
       }},
      {"pdf start page", ifPdf, Steps({}),
       [](const TFormatInfo& Info) {
         // With no change, the start row 4 gives 595 by 842.
         EXPECT_EQ(std::get<TPdfFormatInfo>(Info).PageW, 595);
         EXPECT_EQ(std::get<TPdfFormatInfo>(Info).pageH, 842);
       }},
      {"tga", ifTga, Steps({SetRow("cbb_tgaBitDepth", 2), SetRow("cbb_tgaCompression", 1)}),
       [](const TFormatInfo& Info) {
         EXPECT_EQ(std::get<TTgaFormatInfo>(Info).BitDepth, 2);
         EXPECT_EQ(std::get<TTgaFormatInfo>(Info).Compression, 1);
       }},
      {"tiff zip max", ifTiff,
       Steps({SetSlider("sksl_tifCompressionQaulity", 33), SetRow("cbb_tifCompression", 9),
              SetRow("cbb_tifZipLevel", 2), SetRow("cbb_tifBitDepth", 3), Click("btn_tifAdvanced"),
              Click("cb_tifIptc")}),
       [](const TFormatInfo& Info) {
         // The quality slider was set although the compression is ZIP, row 9: the record carries
         // both, and the level comes from the ZIP level list.
         const auto& R = std::get<TTiffFormatInfo>(Info);
         EXPECT_EQ(R.Compression, 9);
         EXPECT_EQ(R.ZipLevel, 2);
         EXPECT_EQ(R.JpegQuality, 33);  // carried along; the writer uses it only with JPEG
         EXPECT_EQ(R.BitDepth, 3);
         EXPECT_TRUE(R.KeepExif);
         EXPECT_FALSE(R.KeepIptc);
       }},
      {"gif 250 ms", ifGif, Animated("250"),
       [](const TFormatInfo& Info) { EXPECT_EQ(std::get<TGifFormatInfo>(Info).DelayTime, 25); }},
      {"gif 105 ms", ifGif, Animated("105"),
       [](const TFormatInfo& Info) { EXPECT_EQ(std::get<TGifFormatInfo>(Info).DelayTime, 10); }},
      {"gif 60000 ms", ifGif, Animated("60000"),
       [](const TFormatInfo& Info) { EXPECT_EQ(std::get<TGifFormatInfo>(Info).DelayTime, 6000); }},
      {"gif not animated", ifGif,
       Steps({Animated("900"), Click("cb_animatedGif"), Click("cb_gifInterlaced")}),
       [](const TFormatInfo& Info) {
         // DelayTime is the millisecond delay divided by ten: 250 gives 25, 105 gives 10 and 60000
         // gives 6000. With animation off, the "None" text counts as 100, giving 10.
         EXPECT_EQ(std::get<TGifFormatInfo>(Info).DelayTime, 10);  // "None" counts as 100 ms
         EXPECT_TRUE(std::get<TGifFormatInfo>(Info).Interlaced);
       }},
      {"psd", ifPsd, Steps({}),
       [](const TFormatInfo& Info) { EXPECT_TRUE(std::holds_alternative<TPsdFormatInfo>(Info)); }},
      {"pcx", ifPcx, Steps({SetRow("cbb_pcxBitDepth", 3), SetRow("cbb_pcxCompression", 0)}),
       [](const TFormatInfo& Info) {
         // The record says compressed although row 0, Uncompressed, was chosen in the hidden list.
         EXPECT_EQ(std::get<TPcxFormatInfo>(Info).Compression, 1);
         EXPECT_EQ(std::get<TPcxFormatInfo>(Info).BitDepth, 3);
       }},
      {"ico chosen sizes", ifIco,
       Steps({Click("cb_icoAutoSize"), Click("cb_ico256"), Click("cb_ico48"),
              Click("btn_icoAdvanced"), Click("cb_ico256Colors")}),
       [](const TFormatInfo& Info) {
         // AutoSize off enables the sizes. The clicks turn 256 on and 48 off, leaving 256, 32 and
         // 16 from the start set.
         const auto& R = std::get<TIcoFormatInfo>(Info);
         EXPECT_FALSE(R.AutoSize);
         EXPECT_TRUE(R.Colors256);
         EXPECT_EQ(R.Sizes, icoSize256 | icoSize32 | icoSize16);
       }},
      {"ico auto size", ifIco, Steps({Click("cb_ico256")}),  // a disabled box: no click
       [](const TFormatInfo& Info) {
         EXPECT_TRUE(std::get<TIcoFormatInfo>(Info).AutoSize);
         EXPECT_EQ(std::get<TIcoFormatInfo>(Info).Sizes, 0);  // sizes come from each image
       }},
  };
  TProgramInfo Program;
  // The PDF record's Creator is taken from this name.
  Program.AppName = "Lumora Test Edition";
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // A new harness per case, so no case sees another's settings.
    TPanelHarness H;
    H.Panel.SetFormat(C.Format);
    C.Set(H);
    const std::shared_ptr<TFormatInfo> Info = H.Panel.BuildFormatInfo(&Program);
    ASSERT_NE(Info, nullptr);
    // The record's variant alternative has the same index as the format value.
    ASSERT_EQ(Info->index(), static_cast<std::size_t>(C.Format));
    C.Check(*Info);
  }
}

TEST(FormatPanelRecords, PdfCreatorIsEmptyWithoutProgramData) {
  TPanelHarness H;
  H.Panel.SetFormat(ifPdf);
  const std::shared_ptr<TFormatInfo> Info = H.Panel.BuildFormatInfo(nullptr);
  ASSERT_NE(Info, nullptr);
  // Without program data, Creator stays empty.
  EXPECT_TRUE(std::get<TPdfFormatInfo>(*Info).Creator.isEmpty());
  // GetPdfPageSize reports the start page's width of 595.
  EXPECT_EQ(H.Panel.GetPdfPageSize().Width, 595);
}

// A profile's format record comes back unchanged through the controls.
TEST(FormatPanelRecords, ProfileRecordsRoundTrip) {
  struct Case {
    const char* Name;
    TImageFormat Format;
    TProfileFormatInfo Record;
  };
  const Case Cases[] = {
      {"jpeg", ifJpg, TJpgFormatInfo{12, 34, true, true, false, false}},
      {"bmp", ifBmp, TBmpFormatInfo{3, 1}},
      {"png", ifPng, TPngFormatInfo{2, 0, 5, true}},
      {"pdf", ifPdf, TPdfProfileFormatInfo{11, 3, true}},
      {"tga", ifTga, TTgaFormatInfo{1, 1}},
      {"tiff", ifTiff, TTiffProfileFormatInfo{7, true, 2, 45, 1, false, true}},
      {"gif animated", ifGif, TGifProfileFormatInfo{700, true, true}},
      {"gif still", ifGif, TGifProfileFormatInfo{100, false, false}},
      {"psd", ifPsd, TPsdFormatInfo{}},
      {"pcx", ifPcx, TPcxFormatInfo{0, 2}},
      {"ico sizes", ifIco, TIcoFormatInfo{true, false, icoSize128 | icoSize24}},
      {"ico auto", ifIco, TIcoFormatInfo{false, true, 0}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TPanelHarness H;
    // The record is applied before the format is chosen, and the switch afterwards must leave the
    // filled controls as they are.
    H.Panel.ApplyProfileFormat(C.Record);
    H.Panel.SetFormat(C.Format);
    const std::shared_ptr<TProfileFormatInfo> Back = H.Panel.BuildProfileFormatInfo();
    ASSERT_NE(Back, nullptr);
    ASSERT_EQ(Back->index(), static_cast<std::size_t>(C.Format));
    // The variant's == needs the same alternative and equal values in it.
    EXPECT_TRUE(*Back == C.Record);
  }
}

TEST(FormatPanelRecords, ProfileKeepsTheGifDelayOnlyWhenAnimated) {
  TPanelHarness H;
  H.Panel.SetFormat(ifGif);
  H.Find<QCheckBox>("cb_animatedGif")->click();
  H.Find<QLineEdit>("edt_GifFrame")->setText("1500");
  // Builds a fresh record on each call, so it reads the controls as they are now.
  auto Delay = [&] {
    return std::get<TGifProfileFormatInfo>(*H.Panel.BuildProfileFormatInfo()).DelayMs;
  };
  EXPECT_EQ(Delay(), 1500);
  H.Find<QCheckBox>("cb_animatedGif")->click();
  // With animation off, the profile stores the record's default delay, not the 1500 still typed in
  // the edit.
  EXPECT_EQ(Delay(), TGifProfileFormatInfo{}.DelayMs);
}

// The validator takes whole milliseconds up to 60000, or "None". Texts that could still become
// valid are Intermediate; fixup turns texts below the range into 100 and texts above it into
// 60000.
TEST(GifDelayEdit, AcceptsWholeMillisecondsInRangeAndNone) {
  struct Case {
    const char* Text;
    QValidator::State State;
    const char* Fixed;  // after fixup
    int Ms;             // as the record reads it
  };
  // Six digits, a letter, a sign or a point make the text Invalid, so the edit refuses the key.
  // Five digits above 60000 stay Intermediate, so the user can still edit them.
  const Case Cases[] = {
      {"None", QValidator::Acceptable, "None", 100},
      {"100", QValidator::Acceptable, "100", 100},
      {"60000", QValidator::Acceptable, "60000", 60000},
      {"", QValidator::Intermediate, "100", 100},
      {"5", QValidator::Intermediate, "100", 100},  // on the way to 500
      {"60001", QValidator::Intermediate, "60000", 60000},
      {"99999", QValidator::Intermediate, "60000", 60000},
      {"123456", QValidator::Invalid, "", 0},
      {"12a", QValidator::Invalid, "", 0},
      {"-200", QValidator::Invalid, "", 0},
      {"1.5", QValidator::Invalid, "", 0},
  };
  TGifDelayValidator Validator;
  for (const Case& C : Cases) {
    QString Text = C.Text;
    int Pos = 0;
    EXPECT_EQ(Validator.validate(Text, Pos), C.State) << C.Text;
    // An Invalid text never stays in the edit, so neither fixup nor reading is checked for it.
    if (C.State == QValidator::Invalid) continue;
    Validator.fixup(Text);
    EXPECT_EQ(Text, C.Fixed) << C.Text;
    // Reads the text as typed, before fixup, and gives the same number fixup would leave.
    EXPECT_EQ(GifDelayMsFromText(C.Text), C.Ms) << C.Text;
  }
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// The page has a control of the table's kind for every option of every format, and each list
// holds the table's rows.
TEST_F(FormatPanelTest, EveryOptionOfTheTablesHasItsControl) {
  // Every option of every format in kFormatTable must have a control of the matching kind on the
  // panel, under the option's control name.
  for (const TFormatTableEntry& Entry : kFormatTable)
    for (const TFormatOption& Option : Entry.Options) {
      // The name is built from its data and size, so it needs no terminating zero.
      const QString Control = QString::fromLatin1(Option.Control.data(), Option.Control.size());
      SCOPED_TRACE(Control.toStdString());
      switch (Option.Kind) {
        case TOptionKind::Flag:
          EXPECT_NE(Panel.findChild<QCheckBox*>(Control), nullptr);
          break;
        case TOptionKind::Number:
          // A Number option is either a slider or a line edit; only a slider's range is compared
          // with Min and Max.
          EXPECT_TRUE(Panel.findChild<QSlider*>(Control) || Panel.findChild<QLineEdit*>(Control));
          if (auto* Slider = Panel.findChild<QSlider*>(Control)) {
            EXPECT_EQ(Slider->minimum(), Option.Min);
            EXPECT_EQ(Slider->maximum(), Option.Max);
          }
          break;
        case TOptionKind::Choice: {
          auto* List = Panel.findChild<QComboBox*>(Control);
          ASSERT_NE(List, nullptr);
          // An ASSERT here ends the test at the first list of the wrong length, before its rows
          // are read.
          ASSERT_EQ(List->count(), int(Option.Rows.size()));
          for (int Row = 0; Row < List->count(); ++Row)
            EXPECT_EQ(List->itemText(Row), QLatin1String(Option.Rows[size_t(Row)].Caption));
          break;
        }
        case TOptionKind::SizeSet:
          // A SizeSet has one checkbox per row, named as the control name followed by the row's
          // Cli text.
          for (const TOptionRow& Row : Option.Rows)
            EXPECT_NE(Panel.findChild<QCheckBox*>(Control + QLatin1String(Row.Cli)), nullptr)
                << Row.Cli;
          break;
      }
    }
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// The TIFF page keeps compression and depth from contradicting each other, and says so; a stored
// record is applied as it stands.
TEST_F(FormatPanelTest, TiffCompressionAndDepthStayCoherent) {
  // The coherence rules act on the TIFF page's two lists.
  Panel.SetFormat(ifTiff);
  auto* Compression = Find<QComboBox>("cbb_tifCompression");
  auto* Depth = Find<QComboBox>("cbb_tifBitDepth");
  auto* Notice = Find<QLabel>("lbl_tifNotice");
  EXPECT_EQ(Compression->currentText(), "LZW");  // a first TIFF of a photo is in colour
  EXPECT_TRUE(Notice->isHidden());
  struct Case {
    const char* Name;
    std::function<void()> Step;
    int Compression;
    int Depth;
    bool Notice;
  };
  // The cases run in order, each starting where the last one left off. Fax row 4 forces depth row
  // 3, 1 bit, with a notice. Another fax row keeps that depth, without a notice. Depth row 1
  // brings compression back to LZW, row 5, with a notice. ZIP, row 9, leaves the depth alone. A
  // stored record with compression 2 and depth 0 is taken unchanged, with no notice.
  const Case Cases[] = {
      {"fax compression takes 1 bit", [&] { Compression->setCurrentIndex(4); }, 4, 3, true},
      {"another fax row keeps 1 bit", [&] { Compression->setCurrentIndex(1); }, 1, 3, false},
      {"a colour depth takes LZW", [&] { Depth->setCurrentIndex(1); }, 5, 1, true},
      {"a colour compression leaves the depth", [&] { Compression->setCurrentIndex(9); }, 9, 1,
       false},
      {"a stored record stands as stored",
       [&] { Panel.ApplyProfileFormat(TTiffProfileFormatInfo{.Compression = 2, .BitDepth = 0}); },
       2, 0, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    C.Step();
    EXPECT_EQ(Compression->currentIndex(), C.Compression);
    EXPECT_EQ(Depth->currentIndex(), C.Depth);
    // On a failure, prints the notice text to show which message was up.
    EXPECT_EQ(!Notice->isHidden(), C.Notice) << Notice->text().toStdString();
  }
}

}  // namespace
}  // namespace lumora
