// The Resize page: start values, ranges per unit, the unit conversion, the rule and ratio box
// coupling, the presets and their fall-back to "Custom", the enabling rules with the format
// switch, the summary texts, the job and profile records, and which changes send the
// settings-changed notice.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "case_name.h"
#include "geometry/resize_manager.h"
#include "qstring_print.h"
#include "page_test_support.h"
#include "shell/panels/color_button.h"
#include "shell/panels/resize_panel.h"
#include "shell/panels/wrap_check_box.h"

namespace lumora {
namespace {

// Colours as the page stores them; kRed is 255, the value the size preset file writes as
// background="255".
constexpr TColor kWhite = 0x00FFFFFF;
constexpr TColor kRed = 0x000000FF;

// Preset files as the user keeps them: one preset per file.
void WritePreset(const QString& Folder, const QString& File, const QString& Body) {
  // A failed open is a fatal failure that returns from this helper only; the test goes on without
  // the file.
  QFile Out(Folder + QLatin1Char('/') + File);
  ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
  Out.write(Body.toUtf8());
}

// Puts Attributes, unchanged, into the BySize element of a preset named Name.
QString SizePresetXml(const QString& Name, const QString& Attributes) {
  return QStringLiteral("<Preset Name=\"%1\"><SizeSettings><BySize %2/></SizeSettings></Preset>")
      .arg(Name, Attributes);
}

// A percent preset whose percent and filter index are written as attributes.
QString PercentPresetXml(const QString& Name, int Percent, int Filter) {
  return QStringLiteral(
             "<Preset Name=\"%1\"><SizeSettings><ByPercent percent=\"%2\" filter=\"%3\"/>"
             "</SizeSettings></Preset>")
      .arg(Name)
      .arg(Percent)
      .arg(Filter);
}

class ResizePanelTest : public testing::Test {
 public:  // the case tables act on the page through these
  // Counts the three notices the page sends; tests zero them with ResetCounts right before the
  // step they check.
  ResizePanelTest() {
    test::CountNotices(Page, &TResizePanel::ProfileChange, ProfileChanges);
    test::CountNotices(Page, &TResizePanel::SummaryChanged, SummaryChanges);
    test::CountNotices(Page, &TResizePanel::PreviewChange, PreviewChanges);
  }

  template <typename T>
  T* Find(const char* Name) {
    return test::FindControl<T>(Page, Name);
  }
  QCheckBox* Enable() { return Find<QCheckBox>("cb_resizeEnable"); }
  QToolButton* BySize() { return Find<QToolButton>("btn_resizeBySize"); }
  QToolButton* ByPercent() { return Find<QToolButton>("btn_resizeByPercent"); }
  QStackedWidget* Pages() { return Find<QStackedWidget>("pgcl_resize"); }
  QComboBox* SizePreset() { return Find<QComboBox>("cbb_sizePreset"); }
  QDoubleSpinBox* Width() { return Find<QDoubleSpinBox>("edt_resizeWidth"); }
  QDoubleSpinBox* Height() { return Find<QDoubleSpinBox>("edt_resizeHeight"); }
  QComboBox* Unit() { return Find<QComboBox>("cbb_resizeUnit"); }
  QSpinBox* Resolution() { return Find<QSpinBox>("edt_resolution"); }
  QComboBox* Rule() { return Find<QComboBox>("cbb_resizeRule"); }
  TColorButton* Background() { return Find<TColorButton>("btn_resizeBackground"); }
  QCheckBox* Ratio() { return Find<QCheckBox>("cb_preserveRatio"); }
  QPushButton* AdvancedLink() { return Find<QPushButton>("llbl_resizeAdvance"); }
  QCheckBox* Switch() { return Find<QCheckBox>("cb_switchSide"); }
  QComboBox* Policy() { return Find<QComboBox>("cbb_policy"); }
  QComboBox* Filter() { return Find<QComboBox>("cbb_resizeFilter"); }
  QComboBox* PercentPreset() { return Find<QComboBox>("cbb_percentPreset"); }
  QSpinBox* Percent() { return Find<QSpinBox>("edt_percent"); }
  QComboBox* PercentFilter() { return Find<QComboBox>("cbb_percentFilter"); }
  // Tells which page of the stack shows by the current widget's object name.
  bool OnPercentPage() { return Pages()->currentWidget()->objectName() == "pg_resizeByPercent"; }

  // A manager holding one size preset and NPercent percent presets, given to the page.
  void LoadPresets(int NPercent) {
    // A fatal failure here returns from LoadPresets only, so callers go on with whatever was
    // loaded.
    ASSERT_TRUE(Folder.isValid());
    WritePreset(Folder.path(), "print.xml",
                SizePresetXml("Print 4 x 6",
                              "width=\"4\" height=\"6\" unit=\"1\" resolution=\"200\""
                              " rule=\"2\" mode=\"2\" filter=\"2\" switch=\"true\""
                              " background=\"255\""));
    // The files are written unsorted and the list shows them by percent. Each file's filter is its
    // index modulo 3, so the 75 percent preset (third file, index 2) carries filter 2.
    const int Percents[] = {200, 25, 75, 10, 50};  // listed sorted: 10 25 50 75 200
    for (int Index = 0; Index < NPercent; ++Index)
      WritePreset(Folder.path(), QStringLiteral("p%1.xml").arg(Index),
                  PercentPresetXml(QStringLiteral("%1 percent").arg(Percents[Index]),
                                   Percents[Index], Index % 3));
    // The manager reads the folder's files first; the page is given the manager afterwards and
    // fills both preset lists from it.
    ASSERT_TRUE(Manager.Init(Folder.path()));
    ASSERT_TRUE(Manager.LoadResizePreset());
    Page.SetResizeManager(Manager);
  }
  void ResetCounts() { ProfileChanges = SummaryChanges = PreviewChanges = 0; }

  // Declared first, so the preset files exist for the manager's whole life and are removed only
  // after the page and the manager.
  QTemporaryDir Folder;
  TKtResizeManager Manager;  // outlives the page
  TResizePanel Page;
  int ProfileChanges = 0;
  int SummaryChanges = 0;
  int PreviewChanges = 0;
};

// The item texts of a combo box, in order.
QStringList ItemsOf(QComboBox* List) {
  QStringList Items;
  for (int Index = 0; Index < List->count(); ++Index)
    Items << List->itemText(Index);
  return Items;
}

// At the start nothing is enabled and the size page shows. Both preset lists hold only Custom, and
// each control starts on its default.
TEST_F(ResizePanelTest, StartsOffOnTheSizePageWithItsDefaults) {
  EXPECT_FALSE(Enable()->isChecked());
  EXPECT_EQ(Enable()->text(), "Enable");
  EXPECT_EQ(BySize()->text(), "By Size");
  EXPECT_EQ(ByPercent()->text(), "By Percent");
  EXPECT_TRUE(BySize()->isChecked());
  EXPECT_FALSE(ByPercent()->isChecked());
  EXPECT_FALSE(OnPercentPage());

  EXPECT_EQ(ItemsOf(SizePreset()), QStringList{"Custom"});
  EXPECT_EQ(Width()->value(), 1024);
  EXPECT_EQ(Height()->value(), 768);
  EXPECT_EQ(ItemsOf(Unit()), (QStringList{"pixel", "inches", "mm"}));
  EXPECT_EQ(Unit()->currentIndex(), 0);
  EXPECT_EQ(Resolution()->value(), 300);
  EXPECT_EQ(ItemsOf(Rule()), (QStringList{"Fit", "Stretch", "Center", "Crop"}));
  EXPECT_EQ(Rule()->currentIndex(), 0);
  for (int Index = 0; Index < Rule()->count(); ++Index)
    EXPECT_FALSE(Rule()->itemIcon(Index).isNull()) << Index;
  EXPECT_EQ(Ratio()->text(), "Preserve aspect ratio");
  EXPECT_TRUE(Ratio()->isChecked());
  EXPECT_EQ(Background()->Color(), kWhite);
  // Hidden because the starting rule is Fit; only Center shows the button (see
  // RuleDrivesTheRatioBoxAndTheBackgroundButton).
  EXPECT_TRUE(Background()->isHidden());
  EXPECT_EQ(ItemsOf(Policy()), (QStringList{"Enlarge or reduce", "Only enlarge", "Only reduce"}));
  EXPECT_EQ(Policy()->currentIndex(), 0);
  const QStringList Filters = {"Nearest (Preserve hard edges)", "Bilinear",
                               "Bicubic (For smooth gradients)"};
  EXPECT_EQ(ItemsOf(Filter()), Filters);
  EXPECT_EQ(Filter()->currentText(), "Bilinear");
  EXPECT_EQ(Switch()->text(), "Switch width and height to match long side");
  EXPECT_FALSE(Switch()->isChecked());

  EXPECT_EQ(ItemsOf(PercentPreset()), QStringList{"Custom"});
  EXPECT_EQ(ItemsOf(PercentFilter()), Filters);
  EXPECT_EQ(PercentFilter()->currentText(), "Bilinear");

  // The advanced controls start hidden.
  EXPECT_EQ(AdvancedLink()->text(), "Advanced >>");
  for (QWidget* Control :
       {static_cast<QWidget*>(Switch()), static_cast<QWidget*>(Policy()),
        static_cast<QWidget*>(Filter()), static_cast<QWidget*>(Find<QLabel>("lbl_policy")),
        static_cast<QWidget*>(Find<QLabel>("lbl_resizeFilter"))})
    EXPECT_TRUE(Control->isHidden()) << Control->objectName().toStdString();

  // While off, the job record still exists with type kResizeNone and no settings, while the
  // profile record is null. ImageIndex is 14 while off and 8 while on.
  EXPECT_EQ(Page.Summary(), "None");
  EXPECT_EQ(Page.ImageIndex(), 14);
  EXPECT_EQ(Page.BuildResizeInfo()->ResizeType, kResizeNone);
  EXPECT_EQ(Page.BuildResizeInfo()->PInfo, nullptr);
  EXPECT_EQ(Page.BuildProfileResizeInfo(), nullptr);
}

TEST_F(ResizePanelTest, LabelsCarryTheirTexts) {
  const std::vector<std::pair<const char*, const char*>> Labels = {
      {"lbl_sizePreset", "Preset:"},
      {"lbl_resizeSize", "Size:"},
      {"lbl_resizeX", "X"},
      {"lbl_resizeUnit", "Unit:"},
      {"lbl_resizeBackground", "Background:"},
      {"lbl_resolution", "Resolution:"},
      {"lbl_resolutionUnit", "DPI"},
      {"lbl_resizeRule", "Rule:"},
      {"lbl_policy", "Policy:"},
      {"lbl_resizeFilter", "Resample Filter:"},
      {"lbl_percentPreset", "Preset:"},
      {"lbl_percent", "Percent:"},
      {"lbl_percentSign", "%"},
      {"lbl_percentFilter", "Resample Filter:"},
  };
  // Only labels that are found are checked; a missing one is skipped rather than dereferenced.
  for (const auto& [Name, Text] : Labels)
    if (QLabel* Label = Find<QLabel>(Name)) {
      EXPECT_EQ(Label->text(), Text) << Name;
    }
}

// ---- Units and ranges ----

struct UnitCase {
  // One unit case: the resolution is set first, then the unit is chosen, and the shown sizes,
  // bounds and summary are checked.
  const char* Name;
  int Resolution;
  int Unit;
  double Width;   // 1024 pixels converted
  double Height;  // 768 pixels converted
  double Min;
  double Max;
  const char* Summary;
};
LUMORA_PRINT_CASE(UnitCase)

class ResizeUnit : public ResizePanelTest, public testing::WithParamInterface<UnitCase> {};

// Worked for inches at 300 dpi: 1024 / 300 = 3.4133 shows as 3.413, and the pixel range 1 to 9999
// becomes 1/300 = 0.003 to 9999/300 = 33.33. Millimetres multiply by 25.4: 3.4133 × 25.4 = 86.699.
TEST_P(ResizeUnit, ConvertsTheShownSizeAndBoundsIt) {
  const UnitCase& C = GetParam();
  Enable()->click();
  Resolution()->setValue(C.Resolution);
  Unit()->setCurrentIndex(C.Unit);
  EXPECT_DOUBLE_EQ(Width()->value(), C.Width);
  EXPECT_DOUBLE_EQ(Height()->value(), C.Height);
  EXPECT_DOUBLE_EQ(Width()->minimum(), C.Min);
  EXPECT_DOUBLE_EQ(Width()->maximum(), C.Max);
  EXPECT_DOUBLE_EQ(Height()->maximum(), C.Max);
  EXPECT_EQ(Page.Summary(), C.Summary);
  // Back to pixels gives the start size again (within the display rounding).
  Unit()->setCurrentIndex(0);
  EXPECT_NEAR(Width()->value(), 1024, 1);
  EXPECT_NEAR(Height()->value(), 768, 1);
  // Back in pixels the edits show whole numbers again.
  EXPECT_EQ(Width()->decimals(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResizeUnit,
                         testing::Values(UnitCase{"pixels", 300, 0, 1024, 768, 1, 9999,
                                                  "1024 X 768 pixel"},
                                         UnitCase{"inches at 300 dpi", 300, 1, 3.413, 2.56, 0.003,
                                                  33.33, "3.413 X 2.56 inches"},
                                         UnitCase{"millimetres at 300 dpi", 300, 2, 86.699, 65.024,
                                                  0.085, 846.582, "86.699 X 65.024 mm"},
                                         UnitCase{"inches at 72 dpi", 72, 1, 14.222, 10.667, 0.014,
                                                  138.875, "14.222 X 10.667 inches"}),
                         test::CaseName<UnitCase>);

// 4 and 6 inches give exactly 4 × 25.4 = 101.6 and 6 × 25.4 = 152.4 mm, and the summary shows the
// same values.
TEST_F(ResizePanelTest, InchesConvertToMillimetresWithoutThePixelDetour) {
  Enable()->click();
  Unit()->setCurrentIndex(1);
  Width()->setValue(4);
  Height()->setValue(6);
  Unit()->setCurrentIndex(2);
  EXPECT_DOUBLE_EQ(Width()->value(), 101.6);
  EXPECT_DOUBLE_EQ(Height()->value(), 152.4);
  EXPECT_EQ(Page.Summary(), "101.6 X 152.4 mm");
}

// Worked: at 100 dpi the inch range is 1/100 = 0.01 to 9999/100 = 99.99, so 30 fits. At 1000 dpi
// the maximum becomes 9.999, so 30 is clamped down to it, and the job record carries the clamped
// value.
TEST_F(ResizePanelTest, ResolutionMovesTheBoundsOfInchesNotTheValues) {
  Enable()->click();
  Unit()->setCurrentIndex(1);
  Width()->setValue(30);
  Resolution()->setValue(100);
  EXPECT_DOUBLE_EQ(Width()->value(), 30);
  EXPECT_DOUBLE_EQ(Width()->maximum(), 99.99);
  EXPECT_DOUBLE_EQ(Width()->minimum(), 0.01);
  // A resolution that shrinks the range cuts the value to the new maximum.
  Resolution()->setValue(1000);
  EXPECT_DOUBLE_EQ(Width()->maximum(), 9.999);
  EXPECT_DOUBLE_EQ(Width()->value(), 9.999);
  EXPECT_FLOAT_EQ(Page.BuildResizeInfo()->bySize()->Width, 9.999f);
}

// Each edit clamps a value below its range to the low bound and one above to the high bound: 1 to
// 9999 for width and resolution, 1 to 1000 for the percent.
TEST_F(ResizePanelTest, EditsKeepTheirRanges) {
  struct Range {
    const char* Name;
    std::function<void(double)> Set;
    std::function<double()> Get;
    double Low, High;
  };
  const std::vector<Range> Ranges = {
      {"width", [this](double V) { Width()->setValue(V); }, [this] { return Width()->value(); }, 1,
       9999},
      {"resolution", [this](double V) { Resolution()->setValue(int(V)); },
       [this] { return double(Resolution()->value()); }, 1, 9999},
      {"percent", [this](double V) { Percent()->setValue(int(V)); },
       [this] { return double(Percent()->value()); }, 1, 1000},
  };
  for (const Range& R : Ranges) {
    R.Set(-5);
    EXPECT_EQ(R.Get(), R.Low) << R.Name;
    R.Set(100000);
    EXPECT_EQ(R.Get(), R.High) << R.Name;
  }
  // Pixels are whole numbers.
  Width()->setValue(640.6);
  // With no decimals in pixels, 640.6 rounds to 641.
  EXPECT_EQ(Width()->value(), 641);
}

// ---- Rule and ratio box ----

TEST_F(ResizePanelTest, RuleDrivesTheRatioBoxAndTheBackgroundButton) {
  // Only Fit checks the ratio box, and only Center shows the background button and its label. The
  // last case returns to Center to show that the button comes back.
  Enable()->click();
  struct Case {
    int Rule;
    bool Ratio;
    bool BackgroundShown;
  };
  for (const Case& C : {Case{2, false, true}, Case{3, false, false}, Case{1, false, false},
                        Case{0, true, false}, Case{2, false, true}}) {
    Rule()->setCurrentIndex(C.Rule);
    EXPECT_EQ(Ratio()->isChecked(), C.Ratio) << C.Rule;
    EXPECT_EQ(!Background()->isHidden(), C.BackgroundShown) << C.Rule;
    EXPECT_EQ(!Find<QLabel>("lbl_resizeBackground")->isHidden(), C.BackgroundShown) << C.Rule;
    // The box follows without choosing a rule back.
    EXPECT_EQ(Rule()->currentIndex(), C.Rule);
  }
}

// Checking the ratio box selects Fit and clearing it selects Stretch, whatever rule was chosen
// before.
TEST_F(ResizePanelTest, RatioBoxChoosesFitOrStretch) {
  Enable()->click();
  Rule()->setCurrentIndex(3);  // Crop: box unchecked
  Ratio()->click();
  EXPECT_EQ(Rule()->currentText(), "Fit");
  Ratio()->click();
  EXPECT_EQ(Rule()->currentText(), "Stretch");
  EXPECT_FALSE(Ratio()->isChecked());
}

// Starting from hidden, each click toggles the caption and the visibility of all five advanced
// controls together.
TEST_F(ResizePanelTest, AdvancedLinkShowsAndHidesTheAdvancedControls) {
  Enable()->click();
  const QList<QWidget*> Advanced = {Switch(), Policy(), Filter(), Find<QLabel>("lbl_policy"),
                                    Find<QLabel>("lbl_resizeFilter")};
  for (const bool Shown : {true, false}) {
    AdvancedLink()->click();
    EXPECT_EQ(AdvancedLink()->text(), Shown ? "<< Simple" : "Advanced >>");
    for (QWidget* Control : Advanced)
      EXPECT_EQ(!Control->isHidden(), Shown) << Control->objectName().toStdString();
  }
}

// ---- Presets ----

TEST_F(ResizePanelTest, PresetListsStartWithCustomAndTheFourthPercentPreset) {
  // With five percent presets the list shows Custom, then 10, 25, 50, 75 and 200. The page picks
  // index 4 (75 percent) with that file's filter 2, while the size list stays on Custom; loading
  // sends no ProfileChange.
  LoadPresets(5);
  EXPECT_EQ(ItemsOf(SizePreset()), (QStringList{"Custom", "Print 4 x 6"}));
  EXPECT_EQ(SizePreset()->currentIndex(), 0);
  EXPECT_EQ(ItemsOf(PercentPreset()), (QStringList{"Custom", "10 percent", "25 percent",
                                                   "50 percent", "75 percent", "200 percent"}));
  EXPECT_EQ(PercentPreset()->currentIndex(), 4);
  EXPECT_EQ(Percent()->value(), 75);
  EXPECT_EQ(PercentFilter()->currentIndex(), 2);  // written by the third file
  EXPECT_EQ(ProfileChanges, 0);
}

// Three presets (200, 25 and 75 percent) leave no fourth entry to pick, so the list stays on
// Custom and the percent on its start value of 100.
TEST_F(ResizePanelTest, FewerThanFourPercentPresetsKeepCustom) {
  LoadPresets(3);
  EXPECT_EQ(PercentPreset()->count(), 4);
  EXPECT_EQ(PercentPreset()->currentIndex(), 0);
  EXPECT_EQ(Percent()->value(), 100);
}

// The preset maps unit 1 to inches and rule 2 to Center, which clears the ratio box and shows the
// background. It maps mode 2 to "Only reduce" and background 255 to kRed. The list keeps its
// choice although filling changes many controls.
TEST_F(ResizePanelTest, SizePresetFillsEverySettingAndStaysChosen) {
  LoadPresets(0);
  Enable()->click();
  ResetCounts();
  SizePreset()->setCurrentIndex(1);
  EXPECT_EQ(SizePreset()->currentIndex(), 1);
  EXPECT_EQ(Unit()->currentText(), "inches");
  EXPECT_EQ(Width()->value(), 4);
  EXPECT_EQ(Height()->value(), 6);
  EXPECT_EQ(Resolution()->value(), 200);
  EXPECT_EQ(Rule()->currentText(), "Center");
  EXPECT_FALSE(Ratio()->isChecked());
  EXPECT_FALSE(Background()->isHidden());
  EXPECT_EQ(Background()->Color(), kRed);
  EXPECT_EQ(Policy()->currentText(), "Only reduce");
  EXPECT_EQ(Filter()->currentIndex(), 2);
  EXPECT_TRUE(Switch()->isChecked());
  EXPECT_EQ(Page.Summary(), "4 X 6 inches");
  // Choosing a preset is a user change, so each of the three notices fires.
  EXPECT_GE(ProfileChanges, 1);
  EXPECT_GE(SummaryChanges, 1);
  EXPECT_GE(PreviewChanges, 1);
}

// A manual change, and whether it belongs to the percent page (resetting the percent list) or to
// the size page (resetting the size list).
struct ManualCase {
  const char* Name;
  std::function<void(ResizePanelTest&)> Change;
  bool PercentPreset;  // the change belongs to the percent page
};
LUMORA_PRINT_CASE(ManualCase)

class ResizeManualChange : public ResizePanelTest,
                           public testing::WithParamInterface<ManualCase> {};

// Every manual change drops its preset list back to "Custom" and marks the profile changed.
TEST_P(ResizeManualChange, FallsBackToCustom) {
  // Both lists start on a preset. The change must reset only its own page's list to Custom (index
  // 0) and leave the other list's choice.
  const ManualCase& C = GetParam();
  LoadPresets(5);
  Enable()->click();
  SizePreset()->setCurrentIndex(1);
  PercentPreset()->setCurrentIndex(2);
  ResetCounts();
  C.Change(*this);
  EXPECT_EQ(SizePreset()->currentIndex(), C.PercentPreset ? 1 : 0);
  EXPECT_EQ(PercentPreset()->currentIndex(), C.PercentPreset ? 0 : 2);
  EXPECT_GE(ProfileChanges, 1);
  EXPECT_GE(SummaryChanges, 1);
  EXPECT_GE(PreviewChanges, 1);
}

// Choosing pixels counts as a change because the size preset had set inches.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResizeManualChange,
    testing::Values(
        ManualCase{"width", [](ResizePanelTest& T) { T.Width()->setValue(5); }, false},
        ManualCase{"height", [](ResizePanelTest& T) { T.Height()->setValue(5); }, false},
        ManualCase{"resolution", [](ResizePanelTest& T) { T.Resolution()->setValue(96); }, false},
        ManualCase{"unit", [](ResizePanelTest& T) { T.Unit()->setCurrentIndex(0); }, false},
        ManualCase{"rule", [](ResizePanelTest& T) { T.Rule()->setCurrentIndex(3); }, false},
        ManualCase{"ratio box", [](ResizePanelTest& T) { T.Ratio()->click(); }, false},
        ManualCase{"policy", [](ResizePanelTest& T) { T.Policy()->setCurrentIndex(1); }, false},
        ManualCase{"filter", [](ResizePanelTest& T) { T.Filter()->setCurrentIndex(0); }, false},
        ManualCase{"switch", [](ResizePanelTest& T) { T.Switch()->click(); }, false},
        ManualCase{"background", [](ResizePanelTest& T) { T.Background()->SetColor(0x00FF00); },
                   false},
        ManualCase{"percent", [](ResizePanelTest& T) { T.Percent()->setValue(33); }, true},
        ManualCase{"percent filter",
                   [](ResizePanelTest& T) { T.PercentFilter()->setCurrentIndex(0); }, true}),
    test::CaseName<ManualCase>);

// ---- Enabling ----

TEST_F(ResizePanelTest, EnableSwitchesEveryControlAndTheIcon) {
  // The controls that follow the Enable box; the Enable box itself stays usable.
  const QList<QWidget*> Controlled = {BySize(),
                                      ByPercent(),
                                      SizePreset(),
                                      Width(),
                                      Height(),
                                      Unit(),
                                      Resolution(),
                                      Rule(),
                                      Background(),
                                      Ratio(),
                                      AdvancedLink(),
                                      Switch(),
                                      Policy(),
                                      Filter(),
                                      PercentPreset(),
                                      Percent(),
                                      PercentFilter(),
                                      Find<QLabel>("lbl_resizeUnit"),
                                      Find<QLabel>("lbl_percentSign")};
  // The first click turns the page on and the second turns it off. Each click sends exactly one
  // ProfileChange, and ImageIndex goes to 8 while on and 14 while off.
  for (const bool On : {true, false}) {
    ResetCounts();
    Enable()->click();
    EXPECT_EQ(Enable()->isChecked(), On);
    for (QWidget* Control : Controlled)
      EXPECT_EQ(Control->isEnabled(), On) << Control->objectName().toStdString();
    EXPECT_EQ(Page.ImageIndex(), On ? 8 : 14);
    EXPECT_EQ(ProfileChanges, 1);
    EXPECT_GE(SummaryChanges, 1);
    EXPECT_GE(PreviewChanges, 1);
  }
}

// SetResizeAllowed(false) disables the whole page, the Enable box included, but keeps its check.
// The job record and the summary then act as off, while the profile record keeps the settings.
TEST_F(ResizePanelTest, FormatsWithoutResizingDisableTheWholePage) {
  Enable()->click();
  Page.SetResizeAllowed(false);
  EXPECT_TRUE(Enable()->isChecked());
  EXPECT_FALSE(Enable()->isEnabled());
  EXPECT_FALSE(Width()->isEnabled());
  EXPECT_FALSE(BySize()->isEnabled());
  EXPECT_EQ(Page.BuildResizeInfo()->ResizeType, kResizeNone);
  EXPECT_EQ(Page.BuildResizeInfo()->PInfo, nullptr);
  EXPECT_EQ(Page.Summary(), "None");
  EXPECT_EQ(Page.ImageIndex(), 14);
  // A profile still keeps what the box says.
  EXPECT_NE(Page.BuildProfileResizeInfo(), nullptr);

  // Allowing again restores each control's enabling from the Enable box, so the job record is by
  // size once more.
  Page.SetResizeAllowed(true);
  EXPECT_TRUE(Enable()->isEnabled());
  EXPECT_TRUE(Width()->isEnabled());
  EXPECT_EQ(Page.BuildResizeInfo()->ResizeType, rtBySize);

  // With the box clear, allowing again leaves the controls off.
  Enable()->click();
  Page.SetResizeAllowed(false);
  Page.SetResizeAllowed(true);
  EXPECT_TRUE(Enable()->isEnabled());
  EXPECT_FALSE(Width()->isEnabled());
}

// ---- Summaries ----

struct SummaryCase {
  // Set puts the page into a state; Summary and Short are the full and cut summaries expected for
  // it.
  const char* Name;
  std::function<void(ResizePanelTest&)> Set;
  const char* Summary;
  const char* Short;
};
LUMORA_PRINT_CASE(SummaryCase)

class ResizeSummary : public ResizePanelTest, public testing::WithParamInterface<SummaryCase> {};

TEST_P(ResizeSummary, ShowsTheShownValuesWithTheirUnit) {
  const SummaryCase& C = GetParam();
  C.Set(*this);
  EXPECT_EQ(Page.Summary(), C.Summary);
  EXPECT_EQ(Page.ShortSummary(), C.Short);
}

// ShortSummary keeps up to 20 characters whole. "12.345 X 23.456 inches" has 22, so it keeps the
// first 14 and adds "...".
INSTANTIATE_TEST_SUITE_P(
    Cases, ResizeSummary,
    testing::Values(SummaryCase{"off", [](ResizePanelTest&) {}, "None", "None"},
                    SummaryCase{"start size", [](ResizePanelTest& T) { T.Enable()->click(); },
                                "1024 X 768 pixel", "1024 X 768 pixel"},
                    SummaryCase{"percent page",
                                [](ResizePanelTest& T) {
                                  T.Enable()->click();
                                  T.ByPercent()->click();
                                  T.Percent()->setValue(50);
                                },
                                "50%", "50%"},
                    SummaryCase{"twenty characters stay whole",
                                [](ResizePanelTest& T) {
                                  T.Enable()->click();
                                  T.Unit()->setCurrentIndex(1);
                                  T.Width()->setValue(33.33);
                                  T.Height()->setValue(33.33);
                                },
                                "33.33 X 33.33 inches", "33.33 X 33.33 inches"},
                    SummaryCase{"longer text is cut at its tail",
                                [](ResizePanelTest& T) {
                                  T.Enable()->click();
                                  T.Unit()->setCurrentIndex(1);
                                  T.Width()->setValue(12.345);
                                  T.Height()->setValue(23.456);
                                },
                                "12.345 X 23.456 inches", "12.345 X 23.45..."},
                    SummaryCase{"off hides the settings",
                                [](ResizePanelTest& T) {
                                  // Turning the page off again gives "None" even though the width
                                  // was changed meanwhile.
                                  T.Enable()->click();
                                  T.Width()->setValue(800);
                                  T.Enable()->click();
                                },
                                "None", "None"}),
    test::CaseName<SummaryCase>);

// ---- Job record ----

struct RecordCase {
  // Set changes the enabled page; Type and Expected are the record's resize type and its by-size
  // or by-percent settings.
  const char* Name;
  std::function<void(ResizePanelTest&)> Set;
  std::uint8_t Type;
  TResizeSubInfo Expected;
};
LUMORA_PRINT_CASE(RecordCase)

class ResizeRecord : public ResizePanelTest, public testing::WithParamInterface<RecordCase> {};

// Width and height are floats, compared within a few units in the last place; every other field is
// compared exactly.
void ExpectSame(const TResizeBySizeInfo& A, const TResizeBySizeInfo& E) {
  EXPECT_FLOAT_EQ(A.Width, E.Width);
  EXPECT_FLOAT_EQ(A.Height, E.Height);
  EXPECT_EQ(A.Unit, E.Unit);
  EXPECT_EQ(A.Resolution, E.Resolution);
  EXPECT_EQ(A.Rule, E.Rule);
  EXPECT_EQ(A.Switch, E.Switch);
  EXPECT_EQ(A.Mode, E.Mode);
  EXPECT_EQ(A.Filter, E.Filter);
  EXPECT_EQ(A.Background, E.Background);
}

// The top-level Width and Height stay 0 in every record built here. The settings are checked
// through whichever variant Expected holds, and a missing variant is a fatal failure that ends
// this helper.
void ExpectSame(const TResizeInfo& Info, std::uint8_t Type, const TResizeSubInfo& Expected) {
  EXPECT_EQ(Info.ResizeType, Type);
  EXPECT_EQ(Info.Width, 0);
  EXPECT_EQ(Info.Height, 0);
  if (const auto* E = std::get_if<TResizeBySizeInfo>(&Expected)) {
    ASSERT_NE(Info.bySize(), nullptr);
    ExpectSame(*Info.bySize(), *E);
  } else {
    const auto& P = std::get<TResizeByPercentInfo>(Expected);
    ASSERT_NE(Info.byPercent(), nullptr);
    EXPECT_EQ(Info.byPercent()->Percent, P.Percent);
    EXPECT_EQ(Info.byPercent()->Filter, P.Filter);
  }
}

TEST_P(ResizeRecord, HoldsThePageAsShown) {
  const RecordCase& C = GetParam();
  Enable()->click();
  // The background is set to red before each case, so the cases show which rules carry it into the
  // record and which keep white.
  Background()->SetColor(kRed);
  C.Set(*this);
  ExpectSame(*Page.BuildResizeInfo(), C.Type, C.Expected);
}

// A by-size record at 300 dpi. Switch, Mode and Filter stay at TResizeBySizeInfo's own initial
// values, which the default cases expect to equal the page's start state.
TResizeBySizeInfo Size(float W, float H, int Unit, int Rule, TColor Background = kWhite) {
  TResizeBySizeInfo Info;
  Info.Width = W;
  Info.Height = H;
  Info.Unit = static_cast<std::uint8_t>(Unit);
  Info.Resolution = 300;
  Info.Rule = static_cast<std::uint8_t>(Rule);
  Info.Background = Background;
  return Info;
}

// Fit and Stretch records keep white although the button was set to red. Center and Crop carry
// red, Crop even though its button stays hidden.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResizeRecord,
    testing::Values(
        // The background belongs to Center and Crop only.
        RecordCase{"fit keeps the default background", [](ResizePanelTest&) {}, rtBySize,
                   Size(1024, 768, 0, 0)},
        RecordCase{"center carries the background",
                   [](ResizePanelTest& T) { T.Rule()->setCurrentIndex(2); }, rtBySize,
                   Size(1024, 768, 0, 2, kRed)},
        RecordCase{"crop carries the background",
                   [](ResizePanelTest& T) { T.Rule()->setCurrentIndex(3); }, rtBySize,
                   Size(1024, 768, 0, 3, kRed)},
        RecordCase{"inches as shown", [](ResizePanelTest& T) { T.Unit()->setCurrentIndex(1); },
                   rtBySize, Size(3.413f, 2.56f, 1, 0)},
        RecordCase{"advanced settings",
                   [](ResizePanelTest& T) {
                     T.Switch()->setChecked(true);
                     T.Policy()->setCurrentIndex(2);
                     T.Filter()->setCurrentIndex(0);
                     T.Rule()->setCurrentIndex(1);
                   },
                   rtBySize,
                   [] {
                     TResizeBySizeInfo I = Size(1024, 768, 0, 1);
                     I.Switch = true;
                     I.Mode = 2;
                     I.Filter = 0;
                     return I;
                   }()},
        RecordCase{"unselected lists count as their defaults",
                   [](ResizePanelTest& T) {
                     // Index -1 leaves the boxes with no selection; the record then holds the same
                     // rule, policy and filter as the start page.
                     T.Rule()->setCurrentIndex(-1);
                     T.Policy()->setCurrentIndex(-1);
                     T.Filter()->setCurrentIndex(-1);
                   },
                   rtBySize, Size(1024, 768, 0, 0)},
        RecordCase{"percent page",
                   [](ResizePanelTest& T) {
                     T.ByPercent()->click();
                     T.Percent()->setValue(40);
                     T.PercentFilter()->setCurrentIndex(2);
                   },
                   rtByPercent, TResizeByPercentInfo{.Percent = 40, .Filter = 2}},
        RecordCase{"unselected percent filter is bilinear",
                   [](ResizePanelTest& T) {
                     T.ByPercent()->click();
                     // With no filter selected, the percent record uses 1, the index of Bilinear
                     // in the filter list.
                     T.PercentFilter()->setCurrentIndex(-1);
                   },
                   rtByPercent, TResizeByPercentInfo{.Percent = 100, .Filter = 1}}),
    test::CaseName<RecordCase>);

// ---- Profiles ----

TEST_F(ResizePanelTest, ProfileRecordIsNullWhenOffAndRoundsTheSize) {
  // The profile record rounds the shown inch size to whole numbers: 3.413 becomes 3 and 2.56
  // becomes 3.
  EXPECT_EQ(Page.BuildProfileResizeInfo(), nullptr);
  Enable()->click();
  Unit()->setCurrentIndex(1);  // 3.413 x 2.56 inches
  const auto Info = Page.BuildProfileResizeInfo();
  ASSERT_NE(Info, nullptr);
  ExpectSame(*Info, rtBySize, Size(3, 3, 1, 0));
  // The job record keeps the decimals.
  EXPECT_FLOAT_EQ(Page.BuildResizeInfo()->bySize()->Width, 3.413f);
}

// Applying each profile must switch to its page and fill the controls so that building a profile
// gives the same record back. It must send the summary notice but no ProfileChange.
TEST_F(ResizePanelTest, ProfileRoundTripsAndSendsNoNotice) {
  TResizeBySizeInfo Stored = Size(150, 100, 2, 2, kRed);
  Stored.Resolution = 96;
  Stored.Switch = true;
  Stored.Mode = 1;
  Stored.Filter = 2;
  const std::vector<TResizeInfo> Profiles = {
      TResizeInfo{.ResizeType = rtBySize, .PInfo = std::make_shared<TResizeSubInfo>(Stored)},
      TResizeInfo{.ResizeType = rtByPercent,
                  .PInfo = std::make_shared<TResizeSubInfo>(
                      TResizeByPercentInfo{.Percent = 25, .Filter = 0})},
      // Millimetres beyond the bounds at the 96 dpi shown before: the resolution goes first.
      TResizeInfo{.ResizeType = rtBySize, .PInfo = std::make_shared<TResizeSubInfo>([] {
                                            // Worked: 9999 pixels at 96 dpi are 9999 / 96 × 25.4 =
                                            // 2645.7 mm, below 3000, while at 72 dpi they are
                                            // 3527.6 mm. The resolution must be applied before the
                                            // sizes, or they would be clamped.
                                            TResizeBySizeInfo I = Size(3000, 3400, 2, 0);
                                            I.Resolution = 72;
                                            return I;
                                          }())},
  };
  for (const TResizeInfo& Profile : Profiles) {
    // Start from the other page, so that applying must switch.
    (Profile.byPercent() ? BySize() : ByPercent())->click();
    ResetCounts();
    Page.ApplyResizeInfo(&Profile);
    EXPECT_EQ(ProfileChanges, 0);
    EXPECT_GE(SummaryChanges, 1);
    EXPECT_TRUE(Enable()->isChecked());
    EXPECT_EQ(OnPercentPage(), Profile.byPercent() != nullptr);
    const auto Back = Page.BuildProfileResizeInfo();
    ASSERT_NE(Back, nullptr);
    ExpectSame(*Back, Profile.ResizeType, *Profile.PInfo);
  }
  // The summary shows the last profile's sizes unclamped.
  EXPECT_EQ(Page.Summary(), "3000 X 3400 mm");
  // A user change after the profile sends the notice again.
  Width()->setValue(500);
  // Exactly one notice, so the quiet that ApplyResizeInfo keeps has ended with it.
  EXPECT_EQ(ProfileChanges, 1);
}

// Both a null record and one without settings turn the page off, disable its controls and make the
// profile record null, with no ProfileChange.
TEST_F(ResizePanelTest, ProfileWithoutResizeClearsEnable) {
  Enable()->click();
  Width()->setValue(800);
  ResetCounts();
  const TResizeInfo Empty;  // a stored 255 without settings
  for (const TResizeInfo* Info : {static_cast<const TResizeInfo*>(nullptr), &Empty}) {
    // Checked again each round, so the second record also has to clear the box.
    Enable()->setChecked(true);
    ResetCounts();
    Page.ApplyResizeInfo(Info);
    EXPECT_FALSE(Enable()->isChecked());
    EXPECT_FALSE(Width()->isEnabled());
    EXPECT_EQ(Width()->value(), 800);  // the settings stay for later
    EXPECT_EQ(ProfileChanges, 0);
    EXPECT_EQ(Page.BuildProfileResizeInfo(), nullptr);
  }
}

// Each switch to the other page sends one ProfileChange, and the job record's type changes with
// it.
TEST_F(ResizePanelTest, SwitchingPagesChangesTheRecordAndTheProfile) {
  Enable()->click();
  ResetCounts();
  ByPercent()->click();
  EXPECT_TRUE(OnPercentPage());
  EXPECT_TRUE(ByPercent()->isChecked());
  EXPECT_FALSE(BySize()->isChecked());
  EXPECT_EQ(Page.BuildResizeInfo()->ResizeType, rtByPercent);
  EXPECT_EQ(ProfileChanges, 1);
  // Clicking the page already shown changes nothing.
  ByPercent()->click();
  EXPECT_EQ(ProfileChanges, 1);
  BySize()->click();
  EXPECT_FALSE(OnPercentPage());
  EXPECT_EQ(ProfileChanges, 2);
}

// ---- Layout ----

TEST_F(ResizePanelTest, FitsTheModuleColumnWithEveryControlShown) {
  // Shows every control at once: Center's background button, the advanced group and millimetres.
  Enable()->click();
  Rule()->setCurrentIndex(2);
  AdvancedLink()->click();
  Unit()->setCurrentIndex(2);
  // At 1 dpi the millimetre maximum is 9999 × 25.4 = 253974.6, the longest number the width edits
  // can have to show.
  Resolution()->setValue(1);  // the widest millimetre range
  Page.resize(327, 600);
  Page.show();
  QApplication::processEvents();
  EXPECT_LE(Page.minimumSizeHint().width(), 327);
  // The page must take the 327-pixel width it was given and not grow past it.
  EXPECT_EQ(Page.width(), 327);
  // The long caption gets the lines it needs at the width it got, instead of being cut.
  EXPECT_GE(Switch()->height(), Switch()->heightForWidth(Switch()->width()));
  ByPercent()->click();
  QApplication::processEvents();
  EXPECT_LE(Page.minimumSizeHint().width(), 327);
}

// A wrapping check box asks for less minimum width than its one-line size. At a narrow width it
// grows taller than one line, and its text is kept whole.
TEST(WrapCheckBox, WrapsItsCaptionAndTogglesFromAnyLine) {
  TWrapCheckBox Box;
  Box.setText("Switch width and height to match long side");
  // The height the caption needs at a width where it fits on one line.
  const int OneLine = Box.heightForWidth(2000);
  EXPECT_LT(Box.minimumSizeHint().width(), Box.sizeHint().width());
  Box.resize(Box.minimumSizeHint().width() + 10,
             Box.heightForWidth(Box.minimumSizeHint().width() + 10));
  Box.show();
  QApplication::processEvents();
  EXPECT_GT(Box.height(), OneLine);
  EXPECT_EQ(Box.text(), "Switch width and height to match long side");
  // A click on the last line of the caption counts as a click on the box.
  QTest::mouseClick(&Box, Qt::LeftButton, {}, QPoint(Box.width() - 4, Box.height() - 3));
  EXPECT_TRUE(Box.isChecked());
}

}  // namespace
}  // namespace lumora
