// The Corrections page: its controls and start values, the slider/value-edit coupling, the reset
// buttons, the summary texts and the entry icon, the job record, the profile record both ways,
// and the settings-changed notice.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include "case_name.h"
#include "qstring_print.h"
#include "page_test_support.h"
#include "shell/panels/correction_panel.h"

namespace lumora {

// Lets test failures print a correction record as its seven fields, not as raw bytes.
void PrintTo(const TCorrectionInfo& Info, std::ostream* Out) {
  *Out << "{B " << Info.Brightness << ", C " << Info.Contrast << ", S " << Info.Saturation
       << ", Blur " << Info.Blur << ", Sharpen " << Info.Sharpen << ", Grey " << Info.Grayscale
       << ", IsPre " << Info.IsPre << "}";
}

// Field-by-field equality over all seven fields, which `EXPECT_EQ` on records needs. Two default
// records compare equal.
bool operator==(const TCorrectionInfo& A, const TCorrectionInfo& B) {
  return A.Brightness == B.Brightness && A.Contrast == B.Contrast && A.Saturation == B.Saturation &&
         A.Blur == B.Blur && A.Sharpen == B.Sharpen && A.Grayscale == B.Grayscale &&
         A.IsPre == B.IsPre;
}

namespace {

// One slider row of the page.
struct TRow {
  // Row label used in traces and test names.
  const char* Name;
  // Object names of the row's slider, value edit, reset button and caption label.
  const char* Slider;
  const char* Edit;
  const char* Reset;
  const char* Label;
  // Caption text the label must show.
  const char* Caption;
};
// Lets parameterised test names and failures show the row.
LUMORA_PRINT_CASE(TRow)

const TRow kRows[] = {
    {"Brightness", "tkb_brightness", "edt_brightness", "btn_resetBrightness", "lbl_brightness",
     "Brightness:"},
    {"Contrast", "tkb_contrast", "edt_contrast", "btn_resetcontrast", "lbl_contrast", "Contrast:"},
    {"Saturation", "tkb_Saturation", "edt_Saturation", "btn_resetSaturation", "lbl_Saturation",
     "Saturation:"},
    {"SharpenBlur", "tkb_Blur", "edt_Blur", "btn_ResetBlur", "lbl_Blur", "Sharpen/Blur:"},
};

// Builds one corrections page and counts its three notices. It also records the summary text at
// the moment each summary notice fires, so tests can check that the page updated before notifying.
class CorrectionPanelTest : public testing::Test {
 protected:
  CorrectionPanelTest() {
    // Counts settings-changed notices; a profile apply is expected to leave this at zero.
    test::CountNotices(Panel, &TCorrectionPanel::ProfileChange, ProfileChanges);
    QObject::connect(&Panel, &TCorrectionPanel::SummaryChanged, [this] {
      ++SummaryChanges;
      // What the window reads when it refreshes: the page must already hold the new value.
      SummaryAtNotice = Panel.Summary();
    });
    // Counts preview-refresh notices.
    test::CountNotices(Panel, &TCorrectionPanel::PreviewChange, PreviewChanges);
  }

  // Finds a child control of the page by object name and type.
  template <typename T>
  T* Find(const char* Name) {
    return test::FindControl<T>(Panel, Name);
  }
  QSlider* Slider(const char* Name) { return Find<QSlider>(Name); }
  // The effect list: row 0 is the original photo and row 1 is grayscale.
  QComboBox* Effect() { return Find<QComboBox>("cbb_GrayScale"); }

  // The page as a user leaves it.
  void Set(const TCorrectionSliders& S) {
    // Values are set through the sliders, as a user move would, so the edits and notices follow
    // the same path.
    Slider("tkb_brightness")->setValue(S.Brightness);
    Slider("tkb_contrast")->setValue(S.Contrast);
    Slider("tkb_Saturation")->setValue(S.Saturation);
    Slider("tkb_Blur")->setValue(S.BlurSharpen);
    // The boolean picks row 1 of the effect list for grey and row 0 otherwise.
    Effect()->setCurrentIndex(S.Grayscale ? 1 : 0);
  }
  // Zeroes the counters so a test can check only the notices sent after this point.
  void ResetCounts() {
    ProfileChanges = 0;
    SummaryChanges = 0;
    PreviewChanges = 0;
  }

  // A fresh page for each test, so no values or counts carry over between tests.
  TCorrectionPanel Panel;
  int ProfileChanges = 0;
  int SummaryChanges = 0;
  int PreviewChanges = 0;
  // Empty until the first summary notice.
  QString SummaryAtNotice;
};

// Checks every row's range, start value, reset button and caption, then checks the effect list.
// Finally it checks that an untouched page gives empty records, `None` summaries and image index
// 11.
TEST_F(CorrectionPanelTest, StartsWithNoCorrection) {
  for (const TRow& Row : kRows) {
    SCOPED_TRACE(Row.Name);
    QSlider* S = Slider(Row.Slider);
    QSpinBox* E = Find<QSpinBox>(Row.Edit);
    ASSERT_TRUE(S && E);
    EXPECT_EQ(S->minimum(), -100);
    EXPECT_EQ(S->maximum(), 100);
    EXPECT_EQ(S->value(), 0);
    EXPECT_EQ(E->minimum(), -100);
    EXPECT_EQ(E->maximum(), 100);
    EXPECT_EQ(E->value(), 0);
    EXPECT_EQ(Find<QPushButton>(Row.Reset)->text(), "Reset");
    EXPECT_EQ(Find<QLabel>(Row.Label)->text(), Row.Caption);
  }
  // The effect list has exactly two rows, and the first is selected at start.
  ASSERT_EQ(Effect()->count(), 2);
  EXPECT_EQ(Effect()->itemText(0), "Original Photo");
  EXPECT_EQ(Effect()->itemText(1), "Grayscale");
  EXPECT_EQ(Effect()->currentIndex(), 0);
  EXPECT_EQ(Find<QLabel>("lbl_GrayScale")->text(), "Effect:");

  // Both records equal a default-constructed one, so a fresh page asks for no correction.
  EXPECT_EQ(Panel.BuildCorrectionInfo(), TCorrectionInfo{});
  EXPECT_EQ(Panel.BuildProfileCorrectionInfo(), TCorrectionInfo{});
  EXPECT_EQ(Panel.Summary(), "None");
  EXPECT_EQ(Panel.ShortSummary(), "None");
  // Index 11 is the entry icon while nothing is set; every summary case with a setting expects 17.
  EXPECT_EQ(Panel.ImageIndex(), 11);
}

// Runs the same checks once per slider row of kRows.
class CorrectionRow : public CorrectionPanelTest, public testing::WithParamInterface<TRow> {
 protected:
  QSlider* RowSlider() { return Slider(GetParam().Slider); }
  QSpinBox* RowEdit() { return Find<QSpinBox>(GetParam().Edit); }
  QPushButton* RowReset() { return Find<QPushButton>(GetParam().Reset); }
};

// A slider move must reach its own edit and leave the other rows at zero.
TEST_P(CorrectionRow, SliderWritesItsValueIntoItsEditAndNoOther) {
  RowSlider()->setValue(-37);
  EXPECT_EQ(RowEdit()->value(), -37);
  for (const TRow& Other : kRows) {
    // The row's own entry is skipped by comparing pointers, which works because both come from the
    // same kRows entry.
    if (Other.Slider == GetParam().Slider) continue;
    EXPECT_EQ(Find<QSpinBox>(Other.Edit)->value(), 0) << Other.Edit;
    EXPECT_EQ(Slider(Other.Slider)->value(), 0) << Other.Slider;
  }
}

// Ctrl+A selects the edit's text, so the typed `-45` replaces the zero instead of adding to it.
// The typed value must move the slider and send the change notices.
TEST_P(CorrectionRow, TypedNumberMovesTheSliderAndCountsAsAChange) {
  RowEdit()->setFocus();
  QTest::keyClick(RowEdit(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(RowEdit(), "-45");
  EXPECT_EQ(RowSlider()->value(), -45);
  EXPECT_EQ(RowEdit()->value(), -45);
  EXPECT_GT(ProfileChanges, 0);
  EXPECT_GT(PreviewChanges, 0);
  EXPECT_EQ(SummaryAtNotice, Panel.Summary());
}

// After select-all and Backspace the edit is empty. The slider must keep its previous value of 30
// rather than jump to zero.
TEST_P(CorrectionRow, ClearedEditLeavesTheSliderWhereItIs) {
  RowSlider()->setValue(30);
  RowEdit()->setFocus();
  QTest::keyClick(RowEdit(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(RowEdit(), Qt::Key_Backspace);
  EXPECT_EQ(RowSlider()->value(), 30);
}

// The edit's range is also -100 to 100, so 250 and -250 are clamped before they reach the slider.
TEST_P(CorrectionRow, EditKeepsToTheSliderRange) {
  RowEdit()->setValue(250);
  EXPECT_EQ(RowSlider()->value(), 100);
  RowEdit()->setValue(-250);
  EXPECT_EQ(RowSlider()->value(), -100);
  EXPECT_EQ(RowEdit()->value(), -100);
}

// The first reset moves the slider from 60 to 0 and notifies. The second click finds it already at
// 0 and must send no notice of any kind.
TEST_P(CorrectionRow, ResetSetsTheSliderToZeroAndNotifiesOnlyWhenItMoved) {
  RowSlider()->setValue(60);
  ResetCounts();
  QTest::mouseClick(RowReset(), Qt::LeftButton);
  EXPECT_EQ(RowSlider()->value(), 0);
  EXPECT_EQ(RowEdit()->value(), 0);
  EXPECT_GT(ProfileChanges, 0);
  EXPECT_GT(SummaryChanges, 0);
  EXPECT_EQ(Panel.Summary(), "None");

  ResetCounts();
  QTest::mouseClick(RowReset(), Qt::LeftButton);
  EXPECT_EQ(RowSlider()->value(), 0);
  EXPECT_EQ(ProfileChanges, 0);
  EXPECT_EQ(SummaryChanges, 0);
  EXPECT_EQ(PreviewChanges, 0);
}

// Any non-zero value makes the summary change from `None`. The summary stored at the notice must
// already equal the page's current one.
TEST_P(CorrectionRow, UserMoveSendsEveryNoticeWithTheNewValueInPlace) {
  RowSlider()->setValue(12);
  EXPECT_GT(ProfileChanges, 0);
  EXPECT_GT(PreviewChanges, 0);
  EXPECT_GT(SummaryChanges, 0);
  EXPECT_NE(SummaryAtNotice, "None");
  EXPECT_EQ(SummaryAtNotice, Panel.Summary());
}

// One instance per kRows entry, named by the row's Name.
INSTANTIATE_TEST_SUITE_P(Sliders, CorrectionRow, testing::ValuesIn(kRows), test::CaseName<TRow>);

// Choosing grayscale sends the same notices as a slider move, with the summary already updated.
TEST_F(CorrectionPanelTest, EffectChoiceSendsTheNotices) {
  Effect()->setCurrentIndex(1);
  EXPECT_GT(ProfileChanges, 0);
  EXPECT_GT(PreviewChanges, 0);
  EXPECT_EQ(SummaryAtNotice, "Effect: GrayScale");
  // The effect list has no value edit; the sliders' edits stay as they are.
  EXPECT_EQ(Find<QSpinBox>("edt_brightness")->value(), 0);
}

// One summary case: the slider values to set, the expected full and short summary texts, and the
// expected entry icon index.
struct TSummaryCase {
  const char* Name;
  TCorrectionSliders Sliders;
  const char* Summary;
  const char* Short;
  int Image;
};
LUMORA_PRINT_CASE(TSummaryCase)

class CorrectionSummary : public CorrectionPanelTest,
                          public testing::WithParamInterface<TSummaryCase> {};

// The values are set through the controls, then all three outputs are read back.
TEST_P(CorrectionSummary, FullAndShortTextAndIcon) {
  const TSummaryCase& Case = GetParam();
  Set(Case.Sliders);
  EXPECT_EQ(Panel.Summary(), QString::fromUtf8(Case.Summary));
  EXPECT_EQ(Panel.ShortSummary(), QString::fromUtf8(Case.Short));
  EXPECT_EQ(Panel.ImageIndex(), Case.Image);
}

// Summary lines are joined with \r, and a negative blur/sharpen value appears in the full text as
// Sharpen with its magnitude. The short text may keep only the first line plus `......`. In the
// SharpenHeadsItsCutAsBlur case it says Blur where the full text says Sharpen.
INSTANTIATE_TEST_SUITE_P(
    Texts, CorrectionSummary,
    testing::Values(
        TSummaryCase{"Nothing", {}, "None", "None", 11},
        TSummaryCase{"BrightnessAndContrast",
                     {.Brightness = 10, .Contrast = 5},
                     "Brightness: 10\rContrast: 5",
                     "Brightness: 10\rContrast: 5",
                     17},
        TSummaryCase{"ThreeColourSettingsAreCut",
                     {.Brightness = 10, .Contrast = 5, .Saturation = 3},
                     "Brightness: 10\rContrast: 5\rSaturation: 3",
                     "Brightness: 10\r......",
                     17},
        TSummaryCase{"BlurWithGrey",
                     {.BlurSharpen = 30, .Grayscale = true},
                     "Blur: 30\rEffect: GrayScale",
                     "Blur: 30\r......",
                     17},
        TSummaryCase{"SharpenHeadsItsCutAsBlur",
                     {.BlurSharpen = -20, .Grayscale = true},
                     "Sharpen: 20\rEffect: GrayScale",
                     "Blur: 20\r......",
                     17},
        TSummaryCase{"SharpenAlone", {.BlurSharpen = -20}, "Sharpen: 20", "Sharpen: 20", 17},
        TSummaryCase{"NegativeSaturationWithGrey",
                     {.Saturation = -100, .Grayscale = true},
                     "Saturation: -100\rEffect: GrayScale",
                     "Saturation: -100\rEffect: GrayScale",
                     17},
        TSummaryCase{"GreyOnly", {.Grayscale = true}, "Effect: GrayScale", "Effect: GrayScale", 17},
        TSummaryCase{"EverythingSet",
                     {.Brightness = -5,
                      .Contrast = 100,
                      .Saturation = 7,
                      .BlurSharpen = 100,
                      .Grayscale = true},
                     "Brightness: -5\rContrast: 100\rSaturation: 7\rBlur: 100\rEffect: GrayScale",
                     "Brightness: -5\r......",
                     17}),
    test::CaseName<TSummaryCase>);

// One record case: the slider values, the record sent to the job, and the record saved in a
// profile.
struct TRecordCase {
  const char* Name;
  TCorrectionSliders Sliders;
  TCorrectionInfo Job;
  TCorrectionInfo Profile;
};
LUMORA_PRINT_CASE(TRecordCase)

class CorrectionRecord : public CorrectionPanelTest,
                         public testing::WithParamInterface<TRecordCase> {};

// Positive brightness and saturation are scaled in the job record only: 100 becomes 512, 50
// becomes 256 and 1 becomes 5, while negative values pass unchanged. Blur is stored in tens in
// both records: 40 becomes 4, 5 becomes 0, and both 15 and 25 become 2. A negative value becomes a
// positive Sharpen.
TEST_P(CorrectionRecord, JobScalesBrightnessAndSaturationWhileTheProfileKeepsTheSliders) {
  const TRecordCase& Case = GetParam();
  Set(Case.Sliders);
  EXPECT_EQ(Panel.BuildCorrectionInfo(), Case.Job);
  EXPECT_EQ(Panel.BuildProfileCorrectionInfo(), Case.Profile);
}

INSTANTIATE_TEST_SUITE_P(
    Records, CorrectionRecord,
    testing::Values(
        TRecordCase{
            "FullBrightness", {.Brightness = 100}, {.Brightness = 512}, {.Brightness = 100}},
        TRecordCase{
            "DarkestIsNotScaled", {.Brightness = -100}, {.Brightness = -100}, {.Brightness = -100}},
        TRecordCase{"SmallestStepRounds",
                    {.Brightness = 1, .Saturation = 1},
                    {.Brightness = 5, .Saturation = 5},
                    {.Brightness = 1, .Saturation = 1}},
        TRecordCase{"ContrastAsItStands",
                    {.Contrast = -63, .Saturation = -20},
                    {.Contrast = -63, .Saturation = -20},
                    {.Contrast = -63, .Saturation = -20}},
        TRecordCase{"Sharpen", {.BlurSharpen = -40}, {.Sharpen = 40}, {.Sharpen = 40}},
        TRecordCase{"Blur", {.BlurSharpen = 40}, {.Blur = 4}, {.Blur = 4}},
        TRecordCase{"BlurFiveRoundsToNothing", {.BlurSharpen = 5}, {}, {}},
        TRecordCase{"BlurFifteenRoundsUp", {.BlurSharpen = 15}, {.Blur = 2}, {.Blur = 2}},
        TRecordCase{"BlurTwentyFiveRoundsDown", {.BlurSharpen = 25}, {.Blur = 2}, {.Blur = 2}},
        TRecordCase{"Grey", {.Grayscale = true}, {.Grayscale = true}, {.Grayscale = true}},
        TRecordCase{"HalfSaturation",
                    {.Saturation = 50, .BlurSharpen = 100},
                    {.Saturation = 256, .Blur = 10},
                    {.Saturation = 50, .Blur = 10}}),
    test::CaseName<TRecordCase>);

// One round-trip case: the values saved on one page and the values expected back on another page
// after the profile is applied.
struct TRoundTripCase {
  const char* Name;
  TCorrectionSliders Saved;
  TCorrectionSliders Restored;
};
LUMORA_PRINT_CASE(TRoundTripCase)

class CorrectionRoundTrip : public CorrectionPanelTest,
                            public testing::WithParamInterface<TRoundTripCase> {};

// The profile record of one page is applied to a second page with different settings. Its sliders,
// edits and job record must come back as expected.
TEST_P(CorrectionRoundTrip, ProfileBringsTheSlidersBack) {
  const TRoundTripCase& Case = GetParam();
  Set(Case.Saved);
  const TCorrectionInfo Stored = Panel.BuildProfileCorrectionInfo();

  // Another page, left with other settings, takes the profile.
  TCorrectionPanel Other;
  // The second page starts with non-zero contrast and blur and with grey chosen. A value left over
  // from before the apply would show up as a mismatch.
  Other.findChild<QSlider*>("tkb_contrast")->setValue(77);
  Other.findChild<QSlider*>("tkb_Blur")->setValue(-90);
  Other.findChild<QComboBox*>("cbb_GrayScale")->setCurrentIndex(1);
  Other.ApplyCorrectionInfo(Stored);

  // The slider values as the page now holds them.
  const TCorrectionSliders Back = Other.Sliders();
  EXPECT_EQ(Back.Brightness, Case.Restored.Brightness);
  EXPECT_EQ(Back.Contrast, Case.Restored.Contrast);
  EXPECT_EQ(Back.Saturation, Case.Restored.Saturation);
  EXPECT_EQ(Back.BlurSharpen, Case.Restored.BlurSharpen);
  EXPECT_EQ(Back.Grayscale, Case.Restored.Grayscale);
  // The value edits follow the sliders, as after a user's move.
  EXPECT_EQ(Other.findChild<QSpinBox*>("edt_Blur")->value(), Case.Restored.BlurSharpen);
  EXPECT_EQ(Other.findChild<QSpinBox*>("edt_brightness")->value(), Case.Restored.Brightness);
  // Even where blur comes back rounded, the job record matches the one from the first page.
  EXPECT_EQ(Other.BuildCorrectionInfo(), Panel.BuildCorrectionInfo());
}

// Blur is stored in tens, so 57 is saved as 6 and returns as 60. A blur of 4 is saved as 0 and is
// lost.
INSTANTIATE_TEST_SUITE_P(
    Profiles, CorrectionRoundTrip,
    testing::Values(TRoundTripCase{"Nothing", {}, {}},
                    TRoundTripCase{"BlurFifty", {.BlurSharpen = 50}, {.BlurSharpen = 50}},
                    TRoundTripCase{"SharpenThirty", {.BlurSharpen = -30}, {.BlurSharpen = -30}},
                    TRoundTripCase{"BlurComesBackInTens", {.BlurSharpen = 57}, {.BlurSharpen = 60}},
                    TRoundTripCase{"BlurBelowHalfAStepIsLost", {.BlurSharpen = 4}, {}},
                    TRoundTripCase{
                        "ColoursWithoutScaling",
                        {.Brightness = 100, .Contrast = -100, .Saturation = 33, .Grayscale = true},
                        {.Brightness = 100, .Contrast = -100, .Saturation = 33, .Grayscale = true}},
                    TRoundTripCase{"NegativeColours",
                                   {.Brightness = -70, .Saturation = -1, .BlurSharpen = -100},
                                   {.Brightness = -70, .Saturation = -1, .BlurSharpen = -100}}),
    test::CaseName<TRoundTripCase>);

// One apply case: a stored blur and sharpen pair, and the combined slider value it must give.
struct TApplyCase {
  const char* Name;
  TCorrectionInfo Stored;
  int BlurSharpen;
};
LUMORA_PRINT_CASE(TApplyCase)

class CorrectionApply : public CorrectionPanelTest,
                        public testing::WithParamInterface<TApplyCase> {};

// The slider is preset to 33, so an expected result of 0 shows that the apply overwrote it rather
// than left it.
TEST_P(CorrectionApply, BlurSliderFromTheStoredBlurOrSharpen) {
  Slider("tkb_Blur")->setValue(33);
  Panel.ApplyCorrectionInfo(GetParam().Stored);
  EXPECT_EQ(Slider("tkb_Blur")->value(), GetParam().BlurSharpen);
}

// A stored blur is multiplied by ten and a stored sharpen becomes negative. When both are set,
// blur wins. Negative stored values give 0, and a blur of 40 stops at the slider's end of 100.
INSTANTIATE_TEST_SUITE_P(
    Profiles, CorrectionApply,
    testing::Values(TApplyCase{"Blur", {.Blur = 3}, 30},
                    TApplyCase{"Sharpen", {.Sharpen = 45}, -45}, TApplyCase{"NeitherIsZero", {}, 0},
                    // A damaged profile: blur is read first.
                    TApplyCase{"BothSetTakesTheBlur", {.Blur = 2, .Sharpen = 80}, 20},
                    TApplyCase{"NegativeValuesMeanNothing", {.Blur = -3, .Sharpen = -5}, 0},
                    TApplyCase{"LargeBlurStopsAtTheEnd", {.Blur = 40}, 100}),
    test::CaseName<TApplyCase>);

// Applying a profile updates the controls and sends summary and preview notices, but no
// settings-changed notice.
TEST_F(CorrectionPanelTest, ApplyingAProfileSendsNoSettingsChangedNotice) {
  TCorrectionInfo Stored;
  Stored.Brightness = 20;
  Stored.Contrast = -10;
  Stored.Saturation = 5;
  Stored.Sharpen = 15;
  Stored.Grayscale = true;
  Panel.ApplyCorrectionInfo(Stored);
  EXPECT_EQ(ProfileChanges, 0);
  // The window still learns that its summaries and preview are out of date.
  EXPECT_GT(SummaryChanges, 0);
  EXPECT_GT(PreviewChanges, 0);
  EXPECT_EQ(Panel.Summary(),
            "Brightness: 20\rContrast: -10\rSaturation: 5\rSharpen: 15\r"
            "Effect: GrayScale");

  // The guard ends with the apply: the next user change is noticed again.
  Slider("tkb_contrast")->setValue(0);
  // Exactly one notice for the user's move, which shows that the apply's suppression did not
  // linger afterwards.
  EXPECT_EQ(ProfileChanges, 1);
}

}  // namespace
}  // namespace lumora
