// The Border page: start values, ranges, the unit conversions against the reference size, the
// simple view writing through to the four sides, the page switch, the two colour buttons kept in
// step, the enabling rule, the summary texts, the job and profile records, and which changes send
// the settings-changed notice.
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "case_name.h"
#include "scripted_message_service.h"
#include "page_test_support.h"
#include "shell/panels/border_panel.h"
#include "shell/panels/border_summary.h"
#include "shell/panels/color_button.h"

namespace lumora {

// Declared in namespace lumora so gtest finds it by argument-dependent lookup for EXPECT_EQ on
// TBorderInfo; every one of the eight fields must match.
bool operator==(const TBorderInfo& A, const TBorderInfo& B) {
  return A.Left == B.Left && A.Right == B.Right && A.Top == B.Top && A.Bottom == B.Bottom &&
         A.Color == B.Color && A.BorderMethod == B.BorderMethod && A.ApplyBorder == B.ApplyBorder &&
         A.Mode == B.Mode;
}

// Also found by argument-dependent lookup; gtest uses it to print records in failure messages, and
// std::dec is restored after the colour so later numbers print in decimal.
void PrintTo(const TBorderInfo& Info, std::ostream* Out) {
  *Out << "{L" << Info.Left << " R" << Info.Right << " T" << Info.Top << " B" << Info.Bottom
       << " color 0x" << std::hex << Info.Color << std::dec << " method " << Info.BorderMethod
       << " apply " << Info.ApplyBorder << " mode " << Info.Mode << "}";
}

namespace {

// The low byte is red: colours are held blue-green-red, as the ColorText cases show (0xFF0000 is
// clBlue).
constexpr TColor kRed = 0x0000FF;
// In summaries it shows as $00123456.
constexpr TColor kOdd = 0x123456;  // no name: written as its value

// Color defaults to 0 and Mode is left out, so it takes its default; ApplyBorder is set, so the
// record describes a ticked page.
TBorderInfo Sides(int Left, int Right, int Top, int Bottom, int Method, TColor Color = 0) {
  return TBorderInfo{.Left = Left,
                     .Right = Right,
                     .Top = Top,
                     .Bottom = Bottom,
                     .Color = Color,
                     .BorderMethod = Method,
                     .ApplyBorder = true};
}

class BorderPageTest : public testing::Test {
 public:  // the case tables act on the page through these
  BorderPageTest() {
    // Each emission of the three signals is tallied in its counter; ResetCounts zeroes them before
    // the step under test.
    test::CountNotices(Page, &TBorderPanel::ProfileChange, ProfileChanges);
    test::CountNotices(Page, &TBorderPanel::SummaryChanged, SummaryChanges);
    test::CountNotices(Page, &TBorderPanel::PreviewChange, PreviewChanges);
  }

  template <typename T>
  T* Find(const char* Name) {
    // Controls are found by object name on every call, so a renamed widget makes the lookup fail.
    return test::FindControl<T>(Page, Name);
  }
  QCheckBox* Enable() { return Find<QCheckBox>("cb_ApplyBorder"); }
  QToolButton* SimpleButton() { return Find<QToolButton>("btn_borderbySimple"); }
  QToolButton* AdvancedButton() { return Find<QToolButton>("btn_borderbyAdvance"); }
  QStackedWidget* Pages() { return Find<QStackedWidget>("pgcl_BorderMethod"); }
  QSpinBox* Width() { return Find<QSpinBox>("sedt_BorderWidth"); }
  QComboBox* SimpleUnit() { return Find<QComboBox>("cb_BorderSameMethod"); }
  QComboBox* AdvancedUnit() { return Find<QComboBox>("cb_BorderMethod"); }
  TColorButton* SimpleColor() { return Find<TColorButton>("cb_BorderColor"); }
  TColorButton* AdvancedColor() { return Find<TColorButton>("cb_Color"); }
  QSpinBox* Left() { return Find<QSpinBox>("sedt_Left"); }
  QSpinBox* Right() { return Find<QSpinBox>("sedt_Right"); }
  QSpinBox* Top() { return Find<QSpinBox>("sedt_Top"); }
  QSpinBox* Bottom() { return Find<QSpinBox>("sedt_Bottom"); }
  std::vector<QSpinBox*> FourSides() { return {Left(), Right(), Top(), Bottom()}; }
  // The advanced page is told apart by the current widget's object name.
  bool OnAdvancedPage() { return Pages()->currentWidget()->objectName() == "pg_borderAdvance"; }

  // The user's way in: tick "Enable" and pick a page and a unit.
  void StartOn(bool Advanced, int Method) {
    // Ticked first: the page controls are disabled while Enable is off, and QAbstractButton::click
    // does nothing on a disabled button.
    Enable()->click();
    (Advanced ? AdvancedButton() : SimpleButton())->click();
    (Advanced ? AdvancedUnit() : SimpleUnit())->setCurrentIndex(Method);
  }
  void SetFour(int L, int R, int T, int B) {
    Left()->setValue(L);
    Right()->setValue(R);
    Top()->setValue(T);
    Bottom()->setValue(B);
  }
  void ResetCounts() { ProfileChanges = SummaryChanges = PreviewChanges = 0; }

  TBorderPanel Page;
  int ProfileChanges = 0;
  int SummaryChanges = 0;
  int PreviewChanges = 0;
};

TEST_F(BorderPageTest, StartsOffOnTheSimpleViewInPercent) {
  EXPECT_FALSE(Enable()->isChecked());
  EXPECT_EQ(Enable()->text(), "Enable");
  EXPECT_EQ(SimpleButton()->text(), "Simple");
  EXPECT_EQ(AdvancedButton()->text(), "Advanced");
  EXPECT_TRUE(SimpleButton()->isChecked());
  EXPECT_FALSE(AdvancedButton()->isChecked());
  EXPECT_FALSE(OnAdvancedPage());
  for (QComboBox* Unit : {SimpleUnit(), AdvancedUnit()}) {
    ASSERT_EQ(Unit->count(), 2);
    EXPECT_EQ(Unit->itemText(0), "pixel");
    EXPECT_EQ(Unit->itemText(1), "percent");
    EXPECT_EQ(Unit->currentText(), "percent");
  }
  EXPECT_EQ(Width()->value(), 0);
  EXPECT_EQ(Width()->maximum(), 50);
  for (QSpinBox* Side : FourSides()) {
    EXPECT_EQ(Side->value(), 0);
    EXPECT_EQ(Side->minimum(), 0);
    EXPECT_EQ(Side->maximum(), 50);
  }
  // At start both unit boxes show percent, which BorderMethod reports as byPersent.
  EXPECT_EQ(Page.BorderMethod(), TBorderMode::byPersent);
  EXPECT_EQ(Page.Summary(), "None");
  EXPECT_EQ(Page.ShortSummary(), "None");
  EXPECT_EQ(Page.ImageIndex(), 18);
}

TEST_F(BorderPageTest, LabelsCarryTheirTexts) {
  const std::vector<std::pair<const char*, const char*>> Labels = {
      {"lbl_BorderColor", "Border Color:"},
      {"lbl_BorderWidth", "Border Width:"},
      {"lbl_Color", "Border Color:"},
      {"lbl_Left", "Left:"},
      {"lbl_Right", "Right:"},
      {"lbl_Top", "Top:"},
      {"lbl_Bottom", "Bottom:"},
  };
  for (const auto& [Name, Text] : Labels)
    if (QLabel* Label = Find<QLabel>(Name)) {
      EXPECT_EQ(Label->text(), Text) << Name;
    }
}

TEST_F(BorderPageTest, EnableSwitchesEveryControlAndTheIcon) {
  const QList<QWidget*> Controlled = {Left(),
                                      Right(),
                                      Top(),
                                      Bottom(),
                                      AdvancedColor(),
                                      SimpleColor(),
                                      AdvancedUnit(),
                                      SimpleUnit(),
                                      Width(),
                                      SimpleButton(),
                                      AdvancedButton(),
                                      Find<QLabel>("lbl_BorderColor"),
                                      Find<QLabel>("lbl_BorderWidth"),
                                      Find<QLabel>("lbl_Color"),
                                      Find<QLabel>("lbl_Left"),
                                      Find<QLabel>("lbl_Right"),
                                      Find<QLabel>("lbl_Top"),
                                      Find<QLabel>("lbl_Bottom")};
  // The page starts unticked, so the first click ticks Enable and the second unticks it; each
  // click sends exactly one profile notice.
  for (const bool On : {true, false}) {
    ResetCounts();
    Enable()->click();
    EXPECT_EQ(Enable()->isChecked(), On);
    for (QWidget* Control : Controlled)
      EXPECT_EQ(Control->isEnabled(), On) << Control->objectName().toStdString();
    // Enable itself always stays usable, or the page could never be turned back on.
    EXPECT_TRUE(Enable()->isEnabled());
    EXPECT_EQ(Page.ImageIndex(), On ? 12 : 18);
    EXPECT_EQ(Page.BuildBorderInfo().ApplyBorder, On);
    EXPECT_EQ(ProfileChanges, 1);
    EXPECT_GE(SummaryChanges, 1);
    EXPECT_GE(PreviewChanges, 1);
  }
}

// ---- Ranges ----

struct RangeCase {
  const char* Name;
  bool Advanced;
  int Method;
  // Typed is passed to setValue; Kept is what the spin box holds afterwards, cut to 0 to 50 in
  // percent or 0 to 2000 in pixels.
  int Typed;
  int Kept;
};
LUMORA_PRINT_CASE(RangeCase)

class BorderRange : public BorderPageTest, public testing::WithParamInterface<RangeCase> {};

TEST_P(BorderRange, WidthsStayWithinTheUnitsLimit) {
  const RangeCase& C = GetParam();
  StartOn(C.Advanced, C.Method);
  // The simple view has one width edit; the advanced view has the four sides.
  std::vector<QSpinBox*> Edits = C.Advanced ? FourSides() : std::vector<QSpinBox*>{Width()};
  for (QSpinBox* Edit : Edits) {
    Edit->setValue(C.Typed);
    EXPECT_EQ(Edit->value(), C.Kept) << Edit->objectName().toStdString();
  }
  const TBorderInfo Info = Page.BuildBorderInfo();
  // The simple width is written to every side, so Left and Bottom both hold Kept in either view.
  EXPECT_EQ(Info.Left, C.Kept);
  EXPECT_EQ(Info.Bottom, C.Kept);
}

INSTANTIATE_TEST_SUITE_P(
    Units, BorderRange,
    testing::Values(RangeCase{"simple percent at 50", false, 1, 50, 50},
                    RangeCase{"simple percent above 50", false, 1, 51, 50},
                    RangeCase{"simple pixel at 2000", false, 0, 2000, 2000},
                    RangeCase{"simple pixel above 2000", false, 0, 2001, 2000},
                    RangeCase{"simple negative", false, 0, -5, 0},
                    RangeCase{"advanced percent above 50", true, 1, 80, 50},
                    RangeCase{"advanced pixel above 2000", true, 0, 2500, 2000},
                    RangeCase{"advanced pixel below 2000", true, 0, 1999, 1999}),
    test::CaseName<RangeCase>);

// ---- Unit conversions ----

struct AdvancedUnitCase {
  const char* Name;
  QSize Reference;
  int FromMethod;
  TBorderInfo Before;  // the four sides only
  TBorderInfo After;
};
LUMORA_PRINT_CASE(AdvancedUnitCase)

class AdvancedUnitChange : public BorderPageTest,
                           public testing::WithParamInterface<AdvancedUnitCase> {};

TEST_P(AdvancedUnitChange, ConvertsTheFourSidesAgainstTheReference) {
  const AdvancedUnitCase& C = GetParam();
  StartOn(true, C.FromMethod);
  SetFour(C.Before.Left, C.Before.Right, C.Before.Top, C.Before.Bottom);
  // Set after the values, so it is in place when the unit change converts them.
  Page.SetReferenceSize(C.Reference);
  ResetCounts();
  // Unit indexes are 0 and 1, so this flips to the other unit.
  const int ToMethod = 1 - C.FromMethod;
  AdvancedUnit()->setCurrentIndex(ToMethod);
  const TBorderInfo Info = Page.BuildBorderInfo();
  EXPECT_EQ(Info.Left, C.After.Left);
  EXPECT_EQ(Info.Right, C.After.Right);
  EXPECT_EQ(Info.Top, C.After.Top);
  EXPECT_EQ(Info.Bottom, C.After.Bottom);
  EXPECT_EQ(Info.BorderMethod, ToMethod);
  EXPECT_EQ(Left()->maximum(), ToMethod == 1 ? 50 : 2000);
  EXPECT_EQ(Page.BorderMethod(), ToMethod == 1 ? TBorderMode::byPersent : TBorderMode::byPixel);
  // One notice for the whole change, not one per converted side.
  EXPECT_EQ(ProfileChanges, 1);
}

// Left and right scale by the reference width, top and bottom by its height: 120 of 1200 is 10 %,
// 30 of 600 is 5 %; halves round to even (5 % of 1010 is 50.5, giving 50, and of 1030 is 51.5,
// giving 52); with no image the values stay, cut to 50 in percent; a zero width leaves all four
// sides as they were, a zero height converts only left and right.
INSTANTIATE_TEST_SUITE_P(
    Conversions, AdvancedUnitChange,
    testing::Values(AdvancedUnitCase{"pixels to percent", QSize(1200, 600), 0,
                                     Sides(120, 60, 30, 12, 0), Sides(10, 5, 5, 2, 1)},
                    AdvancedUnitCase{"percent to pixels", QSize(1200, 600), 1,
                                     Sides(10, 5, 5, 2, 1), Sides(120, 60, 30, 12, 0)},
                    AdvancedUnitCase{"halves to even", QSize(1010, 1030), 1, Sides(5, 5, 5, 5, 1),
                                     Sides(50, 50, 52, 52, 0)},
                    AdvancedUnitCase{"no image leaves the values", QSize(), 0,
                                     Sides(40, 30, 20, 10, 0), Sides(40, 30, 20, 10, 1)},
                    AdvancedUnitCase{"no image cuts to the percent limit", QSize(), 0,
                                     Sides(120, 30, 20, 10, 0), Sides(50, 30, 20, 10, 1)},
                    AdvancedUnitCase{"zero width reference leaves the values", QSize(0, 600), 1,
                                     Sides(10, 5, 5, 2, 1), Sides(10, 5, 5, 2, 0)},
                    AdvancedUnitCase{"zero height keeps top and bottom", QSize(1200, 0), 0,
                                     Sides(120, 60, 30, 12, 0), Sides(10, 5, 30, 12, 1)}),
    test::CaseName<AdvancedUnitCase>);

// 120 of 1200 is 10 %, and 10 % of 1200 is 120 again, so the round trip loses nothing when the
// division is exact.
TEST_F(BorderPageTest, AdvancedUnitRoundTripRestoresThePixels) {
  StartOn(true, 0);
  SetFour(120, 120, 120, 120);
  Page.SetReferenceSize(QSize(1200, 1200));
  AdvancedUnit()->setCurrentIndex(1);
  EXPECT_EQ(Left()->value(), 10);
  AdvancedUnit()->setCurrentIndex(0);
  for (QSpinBox* Side : FourSides())
    EXPECT_EQ(Side->value(), 120);
}

struct SimpleUnitCase {
  const char* Name;
  QSize Reference;
  int FromMethod;
  int Before;
  int After;
};
LUMORA_PRINT_CASE(SimpleUnitCase)

class SimpleUnitChange : public BorderPageTest,
                         public testing::WithParamInterface<SimpleUnitCase> {};

// Only the simple width is converted, against the reference width alone.
TEST_P(SimpleUnitChange, ConvertsTheWidthByTheReferenceWidthAndWritesThrough) {
  const SimpleUnitCase& C = GetParam();
  StartOn(false, C.FromMethod);
  Width()->setValue(C.Before);
  Page.SetReferenceSize(C.Reference);
  ResetCounts();
  const int ToMethod = 1 - C.FromMethod;
  SimpleUnit()->setCurrentIndex(ToMethod);
  EXPECT_EQ(Width()->value(), C.After);
  EXPECT_EQ(Width()->maximum(), ToMethod == 1 ? 50 : 2000);
  // The job takes the simple view's unit and width on all four sides.
  EXPECT_EQ(Page.BuildBorderInfo(), Sides(C.After, C.After, C.After, C.After, ToMethod));
  EXPECT_EQ(ProfileChanges, 1);
}

// 10 % of 1200 is 120; 100 of a 1000 wide image is 10 % whatever the height; 5 % of 1010 is 50.5,
// rounded to even 50; with no image the width stays, cut to 50 when going to percent.
INSTANTIATE_TEST_SUITE_P(
    Conversions, SimpleUnitChange,
    testing::Values(SimpleUnitCase{"percent to pixels", QSize(1200, 300), 1, 10, 120},
                    SimpleUnitCase{"pixels to percent", QSize(1200, 300), 0, 120, 10},
                    SimpleUnitCase{"height plays no part", QSize(1000, 10), 0, 100, 10},
                    SimpleUnitCase{"halves to even", QSize(1010, 10), 1, 5, 50},
                    SimpleUnitCase{"no image keeps the width", QSize(), 0, 40, 40},
                    SimpleUnitCase{"no image cuts to the percent limit", QSize(), 0, 300, 50}),
    test::CaseName<SimpleUnitCase>);

// ---- Simple view, pages ----

TEST_F(BorderPageTest, SimpleWidthGoesToAllFourSidesInItsUnit) {
  StartOn(false, 0);
  ResetCounts();
  // One simple width edit writes all four sides and moves the advanced unit and limit to pixels,
  // yet sends a single profile notice.
  Width()->setValue(17);
  for (QSpinBox* Side : FourSides())
    EXPECT_EQ(Side->value(), 17);
  EXPECT_EQ(AdvancedUnit()->currentIndex(), 0);
  EXPECT_EQ(Left()->maximum(), 2000);
  EXPECT_EQ(ProfileChanges, 1);
  EXPECT_EQ(PreviewChanges, 1);
}

// Going back to the simple view takes the left side (12) as the width and the advanced unit
// (pixel) for the simple unit.
TEST_F(BorderPageTest, AdvancedToSimpleTakesTheLeftWidthForAllSides) {
  StartOn(true, 0);
  SetFour(12, 3, 4, 5);
  ResetCounts();
  SimpleButton()->click();
  EXPECT_FALSE(OnAdvancedPage());
  EXPECT_TRUE(SimpleButton()->isChecked());
  EXPECT_FALSE(AdvancedButton()->isChecked());
  EXPECT_EQ(Width()->value(), 12);
  EXPECT_EQ(Width()->maximum(), 2000);
  EXPECT_EQ(SimpleUnit()->currentIndex(), 0);
  EXPECT_EQ(Page.BuildBorderInfo(), Sides(12, 12, 12, 12, 0));
  EXPECT_EQ(ProfileChanges, 1);
  EXPECT_GE(SummaryChanges, 1);
  EXPECT_GE(PreviewChanges, 1);
}

TEST_F(BorderPageTest, SimpleToAdvancedTakesTheSimpleUnitAndWidth) {
  StartOn(false, 0);
  // 300 lies above the 50 % limit, so it survives on the four sides only if they are in pixels.
  Width()->setValue(300);
  ResetCounts();
  AdvancedButton()->click();
  EXPECT_TRUE(OnAdvancedPage());
  EXPECT_TRUE(AdvancedButton()->isChecked());
  EXPECT_EQ(AdvancedUnit()->currentIndex(), 0);
  for (QSpinBox* Side : FourSides())
    EXPECT_EQ(Side->value(), 300);
  EXPECT_EQ(ProfileChanges, 1);
}

// Re-clicking the button already down keeps the page and record unchanged and sends no profile
// notice, though the summary notice still comes once.
TEST_F(BorderPageTest, ClickingTheButtonThatIsDownChangesNoSetting) {
  StartOn(true, 0);
  SetFour(12, 3, 4, 5);
  ResetCounts();
  AdvancedButton()->click();
  EXPECT_TRUE(AdvancedButton()->isChecked());
  EXPECT_TRUE(OnAdvancedPage());
  EXPECT_EQ(Page.BuildBorderInfo(), Sides(12, 3, 4, 5, 0));
  EXPECT_EQ(ProfileChanges, 0);
  EXPECT_EQ(SummaryChanges, 1);
}

// ---- Colours ----

TEST_F(BorderPageTest, TheTwoColourButtonsFollowEachOther) {
  StartOn(false, 0);
  ResetCounts();
  // Setting either button updates the other and the record, with one profile notice per real
  // change.
  SimpleColor()->SetColor(kRed);
  EXPECT_EQ(AdvancedColor()->Color(), kRed);
  EXPECT_EQ(Page.BuildBorderInfo().Color, kRed);
  EXPECT_EQ(ProfileChanges, 1);

  ResetCounts();
  AdvancedColor()->SetColor(kOdd);
  EXPECT_EQ(SimpleColor()->Color(), kOdd);
  EXPECT_EQ(Page.BuildBorderInfo().Color, kOdd);
  EXPECT_EQ(ProfileChanges, 1);

  // The same colour again, also with a high byte that carries no colour, is no change.
  ResetCounts();
  AdvancedColor()->SetColor(kOdd);
  // Only the low three bytes are kept: BuildBorderInfo still reports kOdd without the high byte.
  SimpleColor()->SetColor(0xFF000000u | kOdd);
  EXPECT_EQ(Page.BuildBorderInfo().Color, kOdd);
  EXPECT_EQ(ProfileChanges, 0);
}

struct ColorDialogCase {
  const char* Name;
  int Result;
  TColor Expected;
};
LUMORA_PRINT_CASE(ColorDialogCase)

class ColorDialogChoice : public BorderPageTest,
                          public testing::WithParamInterface<ColorDialogCase> {};

TEST_P(ColorDialogChoice, TheDialogsColourIsStoredAsBlueGreenRed) {
  const ColorDialogCase& C = GetParam();
  StartOn(false, 0);
  test::ScriptedMessageService Service;
  TScopedMessageService Scope(Service);
  std::optional<QColor> Offered;
  // The scripted service stands in for the modal colour dialog: it notes the colour offered, picks
  // red 0x12, green 0x34, blue 0x56 and returns the case's result.
  Service.OnDialog = [&](QDialog& Dialog) {
    // A reference dynamic_cast throws std::bad_cast if the dialog is not a colour dialog.
    auto& ColorDialog = dynamic_cast<QColorDialog&>(Dialog);
    Offered = ColorDialog.currentColor();
    ColorDialog.setCurrentColor(QColor(0x12, 0x34, 0x56));
    return C.Result;
  };
  SimpleColor()->SetColor(kRed);
  SimpleColor()->click();
  ASSERT_TRUE(Offered.has_value());
  // kRed (0x0000FF) is offered as pure red, so the low byte is read as red.
  EXPECT_EQ(*Offered, QColor(Qt::red));
  EXPECT_EQ(SimpleColor()->Color(), C.Expected);
  EXPECT_EQ(AdvancedColor()->Color(), C.Expected);
}

// Accepting stores 0x563412, blue in the high byte; cancelling keeps the earlier kRed on both
// buttons.
INSTANTIATE_TEST_SUITE_P(Results, ColorDialogChoice,
                         testing::Values(ColorDialogCase{"ok", QDialog::Accepted, 0x563412},
                                         ColorDialogCase{"cancel", QDialog::Rejected, kRed}),
                         test::CaseName<ColorDialogCase>);

// ---- Summaries ----

struct SummaryCase {
  const char* Name;
  std::optional<TBorderInfo> Info;
  const char* Full;
  const char* Short;
};
LUMORA_PRINT_CASE(SummaryCase)

class BorderSummary : public BorderPageTest, public testing::WithParamInterface<SummaryCase> {};

// A null record turns the border off and both texts read "None"; otherwise the full text lists the
// colour and four sides joined by CR, and the short text holds only the colour and a fixed tail.
TEST_P(BorderSummary, ListsTheColourAndEverySide) {
  const SummaryCase& C = GetParam();
  Page.ApplyBorderInfo(C.Info ? &*C.Info : nullptr);
  EXPECT_EQ(Page.Summary(), QString::fromLatin1(C.Full));
  EXPECT_EQ(Page.ShortSummary(), QString::fromLatin1(C.Short));
  // The pure texts agree with the page for the record it builds.
  EXPECT_EQ(BorderSummaryText(Page.BuildBorderInfo()), Page.Summary());
}

// Pixel sides read "N pixel"; percent sides read "N%" with a CR of their own, so percent lines are
// split by a double CR and the text ends with one; colours without a name print as $ and eight
// capital hex digits.
INSTANTIATE_TEST_SUITE_P(
    Texts, BorderSummary,
    testing::Values(
        SummaryCase{"off", std::nullopt, "None", "None"},
        SummaryCase{"pixels", TBorderInfo{10, 5, 3, 0, kRed, 0, true, true},
                    "Color: clRed\rLeft: 10 pixel\rRight: 5 pixel\rTop: 3 pixel\rBottom: 0 pixel",
                    "Color : clRed\r....."},
        SummaryCase{"percent lines end with a break",
                    TBorderInfo{10, 5, 3, 1, 0xFFFFFF, 1, true, true},
                    "Color: clWhite\rLeft: 10%\r\rRight: 5%\r\rTop: 3%\r\rBottom: 1%\r",
                    "Color : clWhite\r....."},
        SummaryCase{
            "unnamed colour", TBorderInfo{7, 7, 7, 7, kOdd, 0, true, false},
            "Color: $00123456\rLeft: 7 pixel\rRight: 7 pixel\rTop: 7 pixel\rBottom: 7 pixel",
            "Color : $00123456\r....."},
        SummaryCase{"hexadecimal digits in capitals",
                    TBorderInfo{1, 1, 1, 1, 0xABCDEF, 1, true, false},
                    "Color: $00ABCDEF\rLeft: 1%\r\rRight: 1%\r\rTop: 1%\r\rBottom: 1%\r",
                    "Color : $00ABCDEF\r....."}),
    test::CaseName<SummaryCase>);

// Only exact matches get a name: 0x0000FE, one below red, prints as $000000FE.
TEST(BorderColorText, NamesTheStandardColoursOnly) {
  const std::vector<std::pair<TColor, const char*>> Cases = {
      {0x000000, "clBlack"},   {0x0000FF, "clRed"},     {0xFF0000, "clBlue"},
      {0x00FF00, "clLime"},    {0x008000, "clGreen"},   {0x808080, "clGray"},
      {0xC0C0C0, "clSilver"},  {0xFFFFFF, "clWhite"},   {0x0000FE, "$000000FE"},
      {0x010000, "$00010000"}, {0xFFFFFE, "$00FFFFFE"},
  };
  for (const auto& [Color, Text] : Cases)
    EXPECT_EQ(ColorText(Color), QString::fromLatin1(Text)) << std::hex << Color;
}

// ---- Records ----

struct RecordCase {
  const char* Name;
  std::function<void(BorderPageTest&)> Act;
  TBorderInfo Job;
  // Mode is expected only in the profile record; the job record always carries it as false in
  // these cases.
  bool Mode;
};
LUMORA_PRINT_CASE(RecordCase)

class BorderJobRecord : public BorderPageTest, public testing::WithParamInterface<RecordCase> {};

// The job and profile records differ only in Mode, which is true here just for the advanced page.
TEST_P(BorderJobRecord, CarriesTheFourSidesTheAdvancedUnitAndColour) {
  const RecordCase& C = GetParam();
  C.Act(*this);
  EXPECT_EQ(Page.BuildBorderInfo(), C.Job);
  TBorderInfo Profile = C.Job;
  Profile.Mode = C.Mode;
  EXPECT_EQ(Page.BuildProfileBorderInfo(), Profile);
}

// At start the record is in percent (method 1) with ApplyBorder off; unticking Enable keeps the
// sides and unit but clears ApplyBorder.
INSTANTIATE_TEST_SUITE_P(
    UserSettings, BorderJobRecord,
    testing::Values(RecordCase{"start", [](BorderPageTest&) {},
                               TBorderInfo{0, 0, 0, 0, 0, 1, false, false}, false},
                    RecordCase{"off keeps the values",
                               [](BorderPageTest& T) {
                                 T.StartOn(false, 0);
                                 T.Width()->setValue(25);
                                 T.Enable()->click();
                               },
                               TBorderInfo{25, 25, 25, 25, 0, 0, false, false}, false},
                    RecordCase{"simple percent",
                               [](BorderPageTest& T) {
                                 T.StartOn(false, 1);
                                 T.Width()->setValue(8);
                                 T.SimpleColor()->SetColor(kRed);
                               },
                               TBorderInfo{8, 8, 8, 8, kRed, 1, true, false}, false},
                    RecordCase{"advanced pixels",
                               [](BorderPageTest& T) {
                                 T.StartOn(true, 0);
                                 T.SetFour(1, 2, 3, 4);
                                 T.AdvancedColor()->SetColor(kOdd);
                               },
                               TBorderInfo{1, 2, 3, 4, kOdd, 0, true, false}, true}),
    test::CaseName<RecordCase>);

struct ProfileCase {
  const char* Name;
  TBorderInfo Stored;
  // What BuildProfileBorderInfo gives back after applying Stored.
  TBorderInfo Captured;
  bool Advanced;
};
LUMORA_PRINT_CASE(ProfileCase)

class BorderProfile : public BorderPageTest, public testing::WithParamInterface<ProfileCase> {};

TEST_P(BorderProfile, ApplyThenCaptureGivesTheRecordBack) {
  const ProfileCase& C = GetParam();
  // Start from settings unlike the profile's, so every field has to be written.
  StartOn(!C.Stored.Mode, 1 - C.Stored.BorderMethod);
  SetFour(2, 2, 2, 2);
  ResetCounts();
  // Applying a profile sends no profile notice, only the summary notice.
  Page.ApplyBorderInfo(C.Stored);
  EXPECT_EQ(Page.BuildProfileBorderInfo(), C.Captured);
  EXPECT_EQ(OnAdvancedPage(), C.Advanced);
  EXPECT_EQ(AdvancedButton()->isChecked(), C.Advanced);
  EXPECT_EQ(SimpleButton()->isChecked(), !C.Advanced);
  EXPECT_EQ(SimpleUnit()->currentIndex(), C.Captured.BorderMethod);
  EXPECT_EQ(Width()->value(), C.Captured.Left);
  EXPECT_EQ(SimpleColor()->Color(), C.Captured.Color);
  EXPECT_EQ(Left()->maximum(), C.Captured.BorderMethod == 1 ? 50 : 2000);
  EXPECT_EQ(ProfileChanges, 0);
  EXPECT_GE(SummaryChanges, 1);
  // A second pass gives the same record: applying is stable.
  Page.ApplyBorderInfo(Page.BuildProfileBorderInfo());
  EXPECT_EQ(Page.BuildProfileBorderInfo(), C.Captured);
}

// The simple view copies the left width (9) to all sides, a stored ApplyBorder of false still
// ticks Enable, and 80 % is cut to the 50 % limit.
INSTANTIATE_TEST_SUITE_P(
    Profiles, BorderProfile,
    testing::Values(
        ProfileCase{"advanced pixels", TBorderInfo{1, 2, 3, 1500, kOdd, 0, true, true},
                    TBorderInfo{1, 2, 3, 1500, kOdd, 0, true, true}, true},
        ProfileCase{"advanced percent", TBorderInfo{10, 20, 30, 40, kRed, 1, true, true},
                    TBorderInfo{10, 20, 30, 40, kRed, 1, true, true}, true},
        ProfileCase{"simple takes the left width everywhere",
                    TBorderInfo{9, 2, 3, 4, kRed, 0, true, false},
                    TBorderInfo{9, 9, 9, 9, kRed, 0, true, false}, false},
        ProfileCase{"stored apply flag is not read", TBorderInfo{6, 6, 6, 6, 0, 1, false, false},
                    TBorderInfo{6, 6, 6, 6, 0, 1, true, false}, false},
        ProfileCase{"percent above the limit", TBorderInfo{80, 80, 80, 80, 0, 1, true, true},
                    TBorderInfo{50, 50, 50, 50, 0, 1, true, true}, true}),
    test::CaseName<ProfileCase>);

TEST_F(BorderPageTest, AProfileWithoutBorderUnticksEnableAndKeepsTheRest) {
  StartOn(true, 0);
  SetFour(1, 2, 3, 4);
  ResetCounts();
  // A null profile record unticks Enable and disables the sides but keeps their values and unit.
  Page.ApplyBorderInfo(nullptr);
  EXPECT_FALSE(Enable()->isChecked());
  EXPECT_FALSE(Left()->isEnabled());
  EXPECT_EQ(Page.BuildBorderInfo(), (TBorderInfo{1, 2, 3, 4, 0, 0, false, false}));
  EXPECT_EQ(Page.ImageIndex(), 18);
  EXPECT_EQ(ProfileChanges, 0);
  EXPECT_GE(SummaryChanges, 1);
}

// ---- Settings-changed notice ----

struct NoticeCase {
  const char* Name;
  std::function<void(BorderPageTest&)> Act;
};
LUMORA_PRINT_CASE(NoticeCase)

class BorderNotice : public BorderPageTest, public testing::WithParamInterface<NoticeCase> {};

TEST_P(BorderNotice, AUserChangeSendsOneNoticeAndAsksForThePreview) {
  // A non-zero pixel width first, so each change below moves the record away from a set value.
  StartOn(false, 0);
  Width()->setValue(5);
  ResetCounts();
  GetParam().Act(*this);
  EXPECT_EQ(ProfileChanges, 1);
  EXPECT_GE(SummaryChanges, 1);
  EXPECT_GE(PreviewChanges, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, BorderNotice,
    testing::Values(
        NoticeCase{"enable", [](BorderPageTest& T) { T.Enable()->click(); }},
        NoticeCase{"width", [](BorderPageTest& T) { T.Width()->setValue(6); }},
        NoticeCase{"simple unit", [](BorderPageTest& T) { T.SimpleUnit()->setCurrentIndex(1); }},
        NoticeCase{"simple colour", [](BorderPageTest& T) { T.SimpleColor()->SetColor(kRed); }},
        NoticeCase{"page", [](BorderPageTest& T) { T.AdvancedButton()->click(); }},
        NoticeCase{"one side",
                   [](BorderPageTest& T) {
                     // Counts are reset after the page switch, so only the side or unit change
                     // that follows is counted.
                     T.AdvancedButton()->click();
                     T.ResetCounts();
                     T.Top()->setValue(9);
                   }},
        NoticeCase{"advanced unit",
                   [](BorderPageTest& T) {
                     T.AdvancedButton()->click();
                     T.ResetCounts();
                     T.AdvancedUnit()->setCurrentIndex(1);
                   }}),
    test::CaseName<NoticeCase>);

TEST_F(BorderPageTest, PreviewWidthsFollowTheRecord) {
  // QMargins takes left, top, right, bottom, unlike the left, right, top, bottom order of
  // TBorderInfo, so the right side's 100 comes third.
  Page.ApplyBorderInfo(TBorderInfo{10, 20, 5, 0, 0, 1, true, true});
  // 10 % and 20 % of 1000, 5 % of 500, shown at half size (12.5 to even).
  EXPECT_EQ(Page.GetPreviewBorderWidths(QSize(1000, 500), QSize(500, 250)),
            QMargins(50, 12, 100, 0));
}

}  // namespace
}  // namespace lumora
