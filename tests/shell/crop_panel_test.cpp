// The Crop page: start values and ranges, the enabling rule, the custom ratio edits shown only
// for "Custom", the coupling of the manual edits, Reset, the summary texts, the job record and
// the size a crop leaves, profile apply round trips, which changes send the settings-changed
// notice, and the crop frame's drags written back into the edits.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "case_name.h"
#include "geometry/crop.h"
#include "page_test_support.h"
#include "shell/panels/crop_panel.h"
#include "shell/panels/decimal_edit.h"

namespace lumora {

namespace {

// The record as one comparable value: mode, then the fields of that mode.
struct TCropFields {
  // Manual picks how A to D are read: in manual mode they are Left, Top, Width and Height in
  // per-cents, the order FieldsOf fills them in.
  bool Manual = false;
  int A = 0, B = 0, C = 0, D = 0;  // auto: RatioIdx, ScaleWidth, ScaleHeight, Orientation
  bool operator==(const TCropFields&) const = default;
};

// Lets gtest print a mismatch readably, so a manual value {true, 12, 14, 40, 51} shows as
// "manual{L12 T14 W40 H51}" and an automatic one as "auto{idx4 4:3 orient N}" with the
// orientation's integer.
void PrintTo(const TCropFields& F, std::ostream* Out) {
  *Out << (F.Manual ? "manual{L" : "auto{idx") << F.A << (F.Manual ? " T" : " ") << F.B
       << (F.Manual ? " W" : ":") << F.C << (F.Manual ? " H" : " orient ") << F.D << "}";
}

// The manual part is checked first; when it is empty the automatic part is dereferenced unchecked,
// so a record passed here must hold one of the two.
TCropFields FieldsOf(const TCropInfo& Info) {
  if (Info.PCropManual) {
    const TCropManualInfo& M = *Info.PCropManual;
    return {true, M.Left, M.Top, M.Width, M.Height};
  }
  const TCropAutoInfo& A = *Info.PCropAuto;
  return {false, A.RatioIdx, A.ScaleWidth, A.ScaleHeight, static_cast<int>(A.Orientation)};
}

// Builds a record with only the automatic part set, so FieldsOf reads it through the auto branch.
TCropInfo AutoInfo(int RatioIdx, int W, int H, TCropOrientation Orientation) {
  TCropInfo Info;
  Info.PCropAuto = std::make_shared<TCropAutoInfo>(TCropAutoInfo{RatioIdx, W, H, Orientation});
  return Info;
}

// The designated initializers name Top before Left, as C++20 requires them in declaration order;
// the parameters still take Left first to match TCropFields.
TCropInfo ManualInfo(int Left, int Top, int Width, int Height) {
  TCropInfo Info;
  Info.PCropManual = std::make_shared<TCropManualInfo>(
      TCropManualInfo{.Top = Top, .Left = Left, .Width = Width, .Height = Height});
  return Info;
}

// Each test gets a fresh page, so every case starts from the page's start values with cropping
// off.
class CropPanelTest : public testing::Test {
 public:  // the case tables act on the page through these
  // Page is built before this body runs, so the counters see only notices caused by what a test
  // does, not by the page's construction.
  CropPanelTest() {
    test::CountNotices(Page, &TCropPanel::ProfileChange, ProfileChanges);
    test::CountNotices(Page, &TCropPanel::SummaryChanged, SummaryChanges);
    test::CountNotices(Page, &TCropPanel::CropFrameChange, FrameChanges);
  }

  template <typename T>
  T* Find(const char* Name) {
    // Controls are looked up by their object names, so a renamed control makes these helpers fail
    // to find it.
    return test::FindControl<T>(Page, Name);
  }
  QCheckBox* Enable() { return Find<QCheckBox>("cb_cropEnable"); }
  QToolButton* AutoButton() { return Find<QToolButton>("btn_cropAuto"); }
  QToolButton* ManualButton() { return Find<QToolButton>("btn_cropManual"); }
  QStackedWidget* Pages() { return Find<QStackedWidget>("pgcl_Crop"); }
  QComboBox* Ratio() { return Find<QComboBox>("cbb_cropRatio"); }
  TDecimalEdit* RatioW() { return Find<TDecimalEdit>("edt_cropAutoW"); }
  TDecimalEdit* RatioH() { return Find<TDecimalEdit>("edt_cropAutoH"); }
  QCheckBox* Fit() { return Find<QCheckBox>("cb_cropFit"); }
  QCheckBox* Landscape() { return Find<QCheckBox>("cb_cropLandscape"); }
  QCheckBox* Portrait() { return Find<QCheckBox>("cb_cropPortrait"); }
  TDecimalEdit* Left() { return Find<TDecimalEdit>("edt_cropLeft"); }
  TDecimalEdit* Top() { return Find<TDecimalEdit>("edt_cropTop"); }
  TDecimalEdit* Width() { return Find<TDecimalEdit>("edt_cropWidth"); }
  TDecimalEdit* Height() { return Find<TDecimalEdit>("edt_cropHeight"); }
  QPushButton* Reset() { return Find<QPushButton>("btn_cropReset"); }

  // The box toggles, so this turns cropping on only from the off state; a second click turns it
  // off again, as later tests rely on.
  void EnableCrop() { Enable()->click(); }
  // The order matters because of the coupling: for (10, 10, 50, 50) Left 10 first cuts Width to 90
  // and Top 10 cuts Height to 90, then Width and Height are set last and end as typed.
  void SetManual(double L, double T, double W, double H) {
    ManualButton()->click();
    Left()->setValue(L);
    Top()->setValue(T);
    Width()->setValue(W);
    Height()->setValue(H);
  }
  // Zeroes all three counters so later expectations count only the actions that follow.
  void ResetCounts() { ProfileChanges = SummaryChanges = FrameChanges = 0; }

  TCropPanel Page;
  int ProfileChanges = 0;
  int SummaryChanges = 0;
  int FrameChanges = 0;
};

TEST_F(CropPanelTest, StartsOffInAutomaticModeWithSquareAndFit) {
  EXPECT_FALSE(Enable()->isChecked());
  EXPECT_EQ(Enable()->text(), "Enable");
  EXPECT_TRUE(AutoButton()->isChecked());
  EXPECT_FALSE(ManualButton()->isChecked());
  EXPECT_EQ(AutoButton()->text(), "Auto");
  EXPECT_EQ(ManualButton()->text(), "Manual");
  EXPECT_EQ(Pages()->currentWidget()->objectName(), "pg_cropAuto");
  EXPECT_EQ(Pages()->widget(1)->windowTitle(), "Manul");

  // ASSERT rather than EXPECT because the loop indexes the list and the ratio table together, and
  // a shorter list would make itemText read past its end.
  ASSERT_EQ(Ratio()->count(), kCropRatioCount);
  for (int Index = 0; Index < kCropRatioCount; ++Index)
    EXPECT_EQ(Ratio()->itemText(Index), QString::fromLatin1(kCropRatios[Index].Text));
  // The start selection is not the custom entry, which is why the custom terms start hidden in a
  // later test.
  EXPECT_EQ(Ratio()->currentText(), "Square");
  EXPECT_EQ(RatioW()->value(), 1);
  EXPECT_EQ(RatioH()->value(), 1);
  EXPECT_EQ(Find<QLabel>("lbl_cropAutoX")->text(), "X");

  EXPECT_TRUE(Fit()->isChecked());
  EXPECT_FALSE(Landscape()->isChecked());
  EXPECT_FALSE(Portrait()->isChecked());
  EXPECT_EQ(Fit()->text(), "Fit");
  EXPECT_EQ(Landscape()->text(), "Landscape");
  EXPECT_EQ(Portrait()->text(), "Portait ");
  EXPECT_EQ(Find<QLabel>("lbl_cropRatio")->text(), "Crop Ratio:");
  EXPECT_EQ(Find<QLabel>("lbl_cropOrientation")->text(), "Crop Orientation:");
  EXPECT_EQ(Reset()->text(), "Reset");

  // With no edits the manual region is the whole picture in per-cents, and no record exists while
  // cropping is off.
  EXPECT_EQ(Page.ManualCropPercent(), QRectF(0, 0, 100, 100));
  EXPECT_EQ(Page.GetCropInfo(), nullptr);
  EXPECT_EQ(Page.ImageIndex(), 20);
  EXPECT_FALSE(Page.CropFrameSelectable());
  EXPECT_FALSE(Page.CropFrameSelected());
}

// Ratio terms start at 1, so a custom ratio never has a zero term; the four region edits are
// per-cents of the picture and stay within 0 to 100.
TEST_F(CropPanelTest, EditRangesKeepPerCentsAndRatioTermsUsable) {
  struct Range {
    TDecimalEdit* Edit;
    double Minimum, Maximum;
  };
  for (const Range& R : {Range{RatioW(), 1, 9999}, Range{RatioH(), 1, 9999}, Range{Left(), 0, 100},
                         Range{Top(), 0, 100}, Range{Width(), 0, 100}, Range{Height(), 0, 100}}) {
    SCOPED_TRACE(R.Edit->objectName().toStdString());
    EXPECT_EQ(R.Edit->minimum(), R.Minimum);
    EXPECT_EQ(R.Edit->maximum(), R.Maximum);
    // Dragging the frame gives decimals; the edits must hold them.
    EXPECT_GE(R.Edit->decimals(), 2);
  }
}

// cleanText drops trailing zeros, so a whole value reads "50" and a decimal one keeps only the
// digits it needs.
TEST_F(CropPanelTest, EditsShowNoTrailingZeros) {
  Width()->setValue(50);
  EXPECT_EQ(Width()->cleanText(), "50");
  Width()->setValue(12.5);
  EXPECT_EQ(Width()->cleanText(), "12.5");
  Width()->setValue(33.33);
  EXPECT_EQ(Width()->cleanText(), "33.33");
  Width()->setValue(100);
  EXPECT_EQ(Width()->cleanText(), "100");
}

// Every control listed here follows the Enable box; the ratio list is checked apart because it
// stays usable while cropping is off.
TEST_F(CropPanelTest, EnableSwitchesTheModeButtonsOrientationAndManualControls) {
  const QList<QWidget*> Switched = {
      Fit(),
      Landscape(),
      Portrait(),
      AutoButton(),
      ManualButton(),
      Left(),
      Top(),
      Width(),
      Height(),
      Reset(),
      Find<QLabel>("lbl_cropLeft"),
      Find<QLabel>("lbl_cropHeightPercent"),
  };
  for (QWidget* Control : Switched)
    EXPECT_FALSE(Control->isEnabled()) << Control->objectName().toStdString();
  // The ratio list is not among the switched controls.
  EXPECT_TRUE(Ratio()->isEnabled());

  EnableCrop();
  for (QWidget* Control : Switched)
    EXPECT_TRUE(Control->isEnabled()) << Control->objectName().toStdString();
  // Switching cropping on also makes the crop frame selectable and changes the image index from 20
  // to 19.
  EXPECT_EQ(Page.ImageIndex(), 19);
  EXPECT_TRUE(Page.CropFrameSelectable());

  Enable()->click();
  for (QWidget* Control : Switched)
    EXPECT_FALSE(Control->isEnabled()) << Control->objectName().toStdString();
  EXPECT_EQ(Page.ImageIndex(), 20);
}

// Index 0 is the custom entry, so its two terms and the "X" label appear only while it is chosen;
// index 8 is a preset and hides them again.
TEST_F(CropPanelTest, CustomRatioEditsShowOnlyForCustom) {
  const QList<QWidget*> Custom = {RatioW(), RatioH(), Find<QLabel>("lbl_cropAutoX")};
  for (QWidget* Control : Custom)
    EXPECT_TRUE(Control->isHidden());
  Ratio()->setCurrentIndex(0);
  for (QWidget* Control : Custom)
    EXPECT_FALSE(Control->isHidden());
  Ratio()->setCurrentIndex(8);
  for (QWidget* Control : Custom)
    EXPECT_TRUE(Control->isHidden());
}

// The three orientation boxes act as one choice; clicking the box already ticked does not untick
// it, so one of them always stays ticked.
TEST_F(CropPanelTest, OrientationBoxesAreOneOfThree) {
  EnableCrop();
  Landscape()->click();
  EXPECT_TRUE(Landscape()->isChecked());
  EXPECT_FALSE(Fit()->isChecked());
  // Clicking the ticked box leaves it ticked.
  Landscape()->click();
  EXPECT_TRUE(Landscape()->isChecked());
  Portrait()->click();
  EXPECT_FALSE(Landscape()->isChecked());
  // Portrait is stored in the automatic record as coVertical.
  EXPECT_EQ(Page.GetCropAutoInfo().Orientation, coVertical);
}

// The mode buttons also choose the stacked page and whether the crop frame is selected; the frame
// is selected only in manual mode.
TEST_F(CropPanelTest, ModeButtonsChooseThePageAndSelectTheFrame) {
  EnableCrop();
  ManualButton()->click();
  EXPECT_TRUE(ManualButton()->isChecked());
  EXPECT_FALSE(AutoButton()->isChecked());
  EXPECT_EQ(Pages()->currentWidget()->objectName(), "pg_cropManual");
  EXPECT_TRUE(Page.CropFrameSelected());
  // The pressed button stays down.
  ManualButton()->click();
  EXPECT_TRUE(ManualButton()->isChecked());
  AutoButton()->click();
  EXPECT_EQ(Pages()->currentWidget()->objectName(), "pg_cropAuto");
  EXPECT_FALSE(Page.CropFrameSelected());
}

// Act runs after cropping is on and manual mode is chosen; Expected is the region in per-cents
// after the page has coupled the edits.
struct CouplingCase {
  const char* Name;
  std::function<void(CropPanelTest&)> Act;
  QRectF Expected;  // left, top, width, height
};
LUMORA_PRINT_CASE(CouplingCase)

class CropCouplingTest : public CropPanelTest, public testing::WithParamInterface<CouplingCase> {};

// The edits are coupled so that Left plus Width and Top plus Height never exceed 100.
TEST_P(CropCouplingTest, ManualRegionEndsInsideThePicture) {
  EnableCrop();
  ManualButton()->click();
  GetParam().Act(*this);
  EXPECT_EQ(Page.ManualCropPercent(), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, CropCouplingTest,
    testing::Values(
        CouplingCase{"width typed past the edge",
                     [](CropPanelTest& T) {
                       // Left 30 cuts the full width to 70; Width 20 fits; Width 80 would end at
                       // 110, so Width is cut back to 70 and Left stays at 30.
                       T.Left()->setValue(30);
                       T.Width()->setValue(20);
                       T.Width()->setValue(80);
                     },
                     QRectF(30, 0, 70, 100)},
        CouplingCase{"left moved with the full width",
                     [](CropPanelTest& T) { T.Left()->setValue(30); }, QRectF(30, 0, 70, 100)},
        CouplingCase{"top moved with the full height",
                     [](CropPanelTest& T) { T.Top()->setValue(12.5); }, QRectF(0, 12.5, 100, 87.5)},
        CouplingCase{"height typed past the edge",
                     [](CropPanelTest& T) {
                       // Top 60 cuts Height to 40, and a typed Height of 90 would end at 150, so
                       // it is cut back to 40 as well.
                       T.Top()->setValue(60);
                       T.Height()->setValue(90);
                     },
                     QRectF(0, 60, 100, 40)},
        CouplingCase{"inside stays as typed",
                     [](CropPanelTest& T) {
                       // Left 30 with Width 50 ends at 80; moving Left to 10 keeps Width at 50,
                       // since 10 + 50 stays inside and the width is not grown back.
                       T.Left()->setValue(30);
                       T.Width()->setValue(50);
                       T.Left()->setValue(10);
                     },
                     QRectF(10, 0, 50, 100)},
        CouplingCase{"left at the edge leaves no width",
                     [](CropPanelTest& T) { T.Left()->setValue(100); }, QRectF(100, 0, 0, 100)},
        CouplingCase{"reset restores the whole picture",
                     [](CropPanelTest& T) {
                       // Reset returns to 0, 0, 100, 100 however many edits came before it.
                       T.Left()->setValue(20);
                       T.Top()->setValue(30);
                       T.Width()->setValue(10);
                       T.Reset()->click();
                     },
                     QRectF(0, 0, 100, 100)}),
    test::CaseName<CouplingCase>);

// Full is the summary with its lines joined by carriage returns; Short keeps only the mode line
// followed by dots.
struct SummaryCase {
  const char* Name;
  std::function<void(CropPanelTest&)> Act;
  const char* Full;
  const char* Short;
};
LUMORA_PRINT_CASE(SummaryCase)

class CropSummaryTest : public CropPanelTest, public testing::WithParamInterface<SummaryCase> {};

// No cropping is switched on here; each case's Act decides the state the texts are read from.
TEST_P(CropSummaryTest, ReadsAsDocumented) {
  GetParam().Act(*this);
  EXPECT_EQ(Page.Summary(), QString::fromUtf8(GetParam().Full));
  EXPECT_EQ(Page.ShortSummary(), QString::fromUtf8(GetParam().Short));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CropSummaryTest,
    testing::Values(SummaryCase{"off", [](CropPanelTest&) {}, "None", "None"},
                    SummaryCase{"off keeps None in manual mode",
                                [](CropPanelTest& T) {
                                  // Once cropping is off again, the summary reads None even though
                                  // manual mode and its region are still set.
                                  T.EnableCrop();
                                  T.SetManual(10, 10, 50, 50);
                                  T.Enable()->click();
                                },
                                "None", "None"},
                    SummaryCase{"start values", [](CropPanelTest& T) { T.EnableCrop(); },
                                "Auto\rRatio: 1 X 1\rOrientation: Fit", "Auto\r......"},
                    SummaryCase{"preset landscape",
                                [](CropPanelTest& T) {
                                  T.EnableCrop();
                                  // Index 4 reads as "4 X 3" and index 8 as "16 X 9", taken from
                                  // the ratio table rather than from the hidden custom edits.
                                  T.Ratio()->setCurrentIndex(4);
                                  T.Landscape()->click();
                                },
                                "Auto\rRatio: 4 X 3\rOrientation: Horizontal", "Auto\r......"},
                    SummaryCase{"wide screen portrait",
                                [](CropPanelTest& T) {
                                  T.EnableCrop();
                                  T.Ratio()->setCurrentIndex(8);
                                  T.Portrait()->click();
                                },
                                "Auto\rRatio: 16 X 9\rOrientation: Vertical", "Auto\r......"},
                    SummaryCase{"custom terms rounded half to even",
                                [](CropPanelTest& T) {
                                  T.EnableCrop();
                                  T.Ratio()->setCurrentIndex(0);
                                  // The custom terms are rounded half to even in the text: 2.5
                                  // becomes 2 and 3.5 becomes 4.
                                  T.RatioW()->setValue(2.5);
                                  T.RatioH()->setValue(3.5);
                                },
                                "Auto\rRatio: 2 X 4\rOrientation: Fit", "Auto\r......"},
                    SummaryCase{"manual whole numbers",
                                [](CropPanelTest& T) {
                                  // Only Width and Height carry a per-cent sign; Left and Top are
                                  // shown as bare numbers.
                                  T.EnableCrop();
                                  T.SetManual(10, 10, 50, 50);
                                },
                                "Manual\rLeft: 10\rTop: 10\rWidth: 50%\rHeight: 50%",
                                "Manual\r......"},
                    SummaryCase{"manual shows the edits' decimals",
                                [](CropPanelTest& T) {
                                  // The summary keeps the edits' decimals (12.5, 33.25), unlike
                                  // the record, which rounds them.
                                  T.EnableCrop();
                                  T.SetManual(12.5, 0, 33.25, 100);
                                },
                                "Manual\rLeft: 12.5\rTop: 0\rWidth: 33.25%\rHeight: 100%",
                                "Manual\r......"}),
    test::CaseName<SummaryCase>);

// An empty Expected means GetCropInfo must return null rather than a record.
struct RecordCase {
  const char* Name;
  std::function<void(CropPanelTest&)> Act;
  std::optional<TCropFields> Expected;  // none: no crop record
};
LUMORA_PRINT_CASE(RecordCase)

class CropRecordTest : public CropPanelTest, public testing::WithParamInterface<RecordCase> {};

TEST_P(CropRecordTest, BuiltFromThePage) {
  GetParam().Act(*this);
  const std::shared_ptr<TCropInfo> Info = Page.GetCropInfo();
  if (!GetParam().Expected) {
    EXPECT_EQ(Info, nullptr);
    return;
  }
  ASSERT_NE(Info, nullptr);
  // Exactly one of the two is set.
  EXPECT_NE(Info->PCropAuto == nullptr, Info->PCropManual == nullptr);
  EXPECT_EQ(FieldsOf(*Info), *GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Records, CropRecordTest,
    testing::Values(RecordCase{"off", [](CropPanelTest& T) { T.SetManual(10, 10, 50, 50); },
                               std::nullopt},
                    RecordCase{"start values", [](CropPanelTest& T) { T.EnableCrop(); },
                               TCropFields{false, 1, 1, 1, coFit}},
                    RecordCase{"preset takes the table's ratio, not the edits",
                               [](CropPanelTest& T) {
                                 // The custom term 7 typed while on index 0 is ignored once index
                                 // 7 is chosen; the record takes 8 and 10 from the ratio table for
                                 // that entry.
                                 T.EnableCrop();
                                 T.Ratio()->setCurrentIndex(0);
                                 T.RatioW()->setValue(7);
                                 T.Ratio()->setCurrentIndex(7);
                                 T.Portrait()->click();
                               },
                               TCropFields{false, 7, 8, 10, coVertical}},
                    RecordCase{"custom ratio rounds its terms",
                               [](CropPanelTest& T) {
                                 T.EnableCrop();
                                 T.Ratio()->setCurrentIndex(0);
                                 // Half to even and ordinary rounding agree on these terms: 16.6
                                 // becomes 17 and 9.5 becomes 10, while the ratio index stays 0.
                                 T.RatioW()->setValue(16.6);
                                 T.RatioH()->setValue(9.5);
                                 T.Landscape()->click();
                               },
                               TCropFields{false, 0, 17, 10, coHorizontal}},
                    RecordCase{"manual rounds half to even",
                               [](CropPanelTest& T) {
                                 T.EnableCrop();
                                 // Each per-cent is rounded half to even: 12.5 to 12, 13.5 to 14,
                                 // 40.4 to 40 and 50.6 to 51.
                                 T.SetManual(12.5, 13.5, 40.4, 50.6);
                               },
                               TCropFields{true, 12, 14, 40, 51}},
                    RecordCase{"back to auto keeps the automatic settings",
                               [](CropPanelTest& T) {
                                 T.EnableCrop();
                                 // Index 2 is kept through the manual detour, so returning to Auto
                                 // gives 2 and 3 as the terms with Fit still chosen.
                                 T.Ratio()->setCurrentIndex(2);
                                 T.SetManual(10, 10, 50, 50);
                                 T.AutoButton()->click();
                               },
                               TCropFields{false, 2, 2, 3, coFit}}),
    test::CaseName<RecordCase>);

// Image is the size handed in; ApplyCropToSize changes W and H in place, and Expected is what they
// hold afterwards.
struct SizeCase {
  const char* Name;
  std::function<void(CropPanelTest&)> Act;
  QSize Image;
  QSize Expected;
};
LUMORA_PRINT_CASE(SizeCase)

class CropSizeTest : public CropPanelTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(CropSizeTest, SizeTheCropLeaves) {
  GetParam().Act(*this);
  int W = GetParam().Image.width();
  int H = GetParam().Image.height();
  Page.ApplyCropToSize(W, H);
  EXPECT_EQ(QSize(W, H), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, CropSizeTest,
    testing::Values(SizeCase{"off leaves the size",
                             [](CropPanelTest& T) { T.Ratio()->setCurrentIndex(4); },
                             QSize(3000, 4000), QSize(3000, 4000)},
                    SizeCase{"4 x 3 fit follows a portrait image",
                             [](CropPanelTest& T) {
                               // Fit follows the image's orientation, so 4:3 on a 3000 x 4000
                               // portrait image acts as 3:4, which that image already matches
                               // exactly.
                               T.EnableCrop();
                               T.Ratio()->setCurrentIndex(4);
                             },
                             QSize(3000, 4000), QSize(3000, 4000)},
                    SizeCase{"4 x 3 landscape on a portrait image",
                             [](CropPanelTest& T) {
                               T.EnableCrop();
                               // Forcing landscape keeps the width of 3000 and takes the height as
                               // 3000 * 3 / 4 = 2250.
                               T.Ratio()->setCurrentIndex(4);
                               T.Landscape()->click();
                             },
                             QSize(3000, 4000), QSize(3000, 2250)},
                    SizeCase{"square", [](CropPanelTest& T) { T.EnableCrop(); }, QSize(1001, 600),
                             QSize(600, 600)},
                    SizeCase{"manual halves go to even",
                             [](CropPanelTest& T) {
                               // 50 % of 1001 is 500.5, which rounds half to even down to 500 on
                               // both sides.
                               T.EnableCrop();
                               T.SetManual(10, 10, 50, 50);
                             },
                             QSize(1001, 1001), QSize(500, 500)},
                    // The size uses the edits' decimals, not the record's rounded per-cents.
                    SizeCase{"manual keeps decimals",
                             [](CropPanelTest& T) {
                               // 50.4 % of 1000 gives 504, and 100 % of 10 keeps 10.
                               T.EnableCrop();
                               T.SetManual(0, 0, 50.4, 100);
                             },
                             QSize(1000, 10), QSize(504, 10)}),
    test::CaseName<SizeCase>);

struct ProfileCase {
  const char* Name;
  TCropInfo Info;
};
LUMORA_PRINT_CASE(ProfileCase)

class CropProfileTest : public CropPanelTest, public testing::WithParamInterface<ProfileCase> {};

// The page is first moved to settings that differ from every case (ratio 6, landscape, region 40,
// 45, 20, 25, back to Auto, then off), so the round trip cannot pass just because values went
// unchanged.
TEST_P(CropProfileTest, ApplyThenCaptureGivesTheRecordBackWithoutNotice) {
  // Start from settings unlike every case.
  EnableCrop();
  Ratio()->setCurrentIndex(6);
  Landscape()->click();
  SetManual(40, 45, 20, 25);
  AutoButton()->click();
  Enable()->click();
  // Counting starts only here, so the expectations below see only what ApplyCropInfo sends.
  ResetCounts();

  // Applying a record updates the summary and the frame but sends no ProfileChange, since the
  // values come from a profile and not from the user.
  Page.ApplyCropInfo(&GetParam().Info);
  EXPECT_EQ(ProfileChanges, 0);
  EXPECT_GE(SummaryChanges, 1);
  EXPECT_GE(FrameChanges, 1);
  EXPECT_TRUE(Enable()->isChecked());
  const bool Manual = GetParam().Info.PCropManual != nullptr;
  EXPECT_EQ(ManualButton()->isChecked(), Manual);
  // Stacked page 1 is the manual page and page 0 the automatic one.
  EXPECT_EQ(Pages()->currentIndex(), Manual ? 1 : 0);
  const std::shared_ptr<TCropInfo> Back = Page.GetCropInfo();
  ASSERT_NE(Back, nullptr);
  // The record read back must equal the one applied; for the custom entry this means its own terms
  // 7 and 2 were put into the edits.
  EXPECT_EQ(FieldsOf(*Back), FieldsOf(GetParam().Info));

  // A change by the user afterwards is a settings change again.
  Enable()->click();
  EXPECT_EQ(ProfileChanges, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Records, CropProfileTest,
    testing::Values(ProfileCase{"square fit", AutoInfo(1, 1, 1, coFit)},
                    ProfileCase{"4 x 3 landscape", AutoInfo(4, 4, 3, coHorizontal)},
                    ProfileCase{"wide screen portrait", AutoInfo(8, 16, 9, coVertical)},
                    ProfileCase{"custom ratio", AutoInfo(0, 7, 2, coVertical)},
                    ProfileCase{"manual region", ManualInfo(10, 20, 50, 60)},
                    ProfileCase{"manual whole picture", ManualInfo(0, 0, 100, 100)},
                    ProfileCase{"manual at the right edge", ManualInfo(75, 0, 25, 100)}),
    test::CaseName<ProfileCase>);

// The first apply runs while cropping is already off; the second one switches cropping off with no
// ProfileChange but leaves the manual edits as they were.
TEST_F(CropPanelTest, ApplyingNoRecordTurnsCroppingOffQuietly) {
  Page.ApplyCropInfo(nullptr);
  EnableCrop();
  SetManual(10, 10, 50, 50);
  ResetCounts();
  Page.ApplyCropInfo(nullptr);
  EXPECT_FALSE(Enable()->isChecked());
  EXPECT_EQ(Page.GetCropInfo(), nullptr);
  EXPECT_EQ(Page.Summary(), "None");
  EXPECT_EQ(ProfileChanges, 0);
  // The other settings stay for the next time cropping is switched on.
  EXPECT_EQ(Page.ManualCropPercent(), QRectF(10, 10, 50, 50));
}

// Applying a record with index 0 shows the custom edits, which start hidden, and fills them with
// its terms 5 and 4.
TEST_F(CropPanelTest, ApplyingACustomRatioShowsItsEdits) {
  const TCropInfo Info = AutoInfo(0, 5, 4, coFit);
  Page.ApplyCropInfo(&Info);
  EXPECT_FALSE(RatioW()->isHidden());
  EXPECT_EQ(Page.Summary(), "Auto\rRatio: 5 X 4\rOrientation: Fit");
}

// ProfileChanges is the exact count expected, while FrameChange only states whether at least one
// frame notice came.
struct NoticeCase {
  const char* Name;
  std::function<void(CropPanelTest&)> Act;
  int ProfileChanges;
  bool FrameChange;
};
LUMORA_PRINT_CASE(NoticeCase)

class CropNoticeTest : public CropPanelTest, public testing::WithParamInterface<NoticeCase> {};

TEST_P(CropNoticeTest, UserChangesMarkTheProfileChanged) {
  // Cropping is on before counting starts, so the "enable" case measures switching it off again.
  EnableCrop();
  ResetCounts();
  GetParam().Act(*this);
  // An exact count of 1 for the coupled edit means that cutting Width to 70 after Left 30 adds no
  // second ProfileChange; clicking Auto while already in Auto sends nothing.
  EXPECT_EQ(ProfileChanges, GetParam().ProfileChanges);
  EXPECT_EQ(FrameChanges > 0, GetParam().FrameChange);
  // The summary notice is required only for cases where a ProfileChange is expected.
  if (GetParam().ProfileChanges > 0) {
    EXPECT_GE(SummaryChanges, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Controls, CropNoticeTest,
    testing::Values(
        NoticeCase{"enable", [](CropPanelTest& T) { T.Enable()->click(); }, 1, true},
        NoticeCase{"manual mode", [](CropPanelTest& T) { T.ManualButton()->click(); }, 1, true},
        NoticeCase{"auto again while auto", [](CropPanelTest& T) { T.AutoButton()->click(); }, 0,
                   false},
        NoticeCase{"ratio", [](CropPanelTest& T) { T.Ratio()->setCurrentIndex(3); }, 1, true},
        NoticeCase{"custom term", [](CropPanelTest& T) { T.RatioH()->setValue(3); }, 1, true},
        NoticeCase{"orientation", [](CropPanelTest& T) { T.Portrait()->click(); }, 1, true},
        NoticeCase{"manual edit", [](CropPanelTest& T) { T.Top()->setValue(5); }, 1, true},
        NoticeCase{"manual edit coupled", [](CropPanelTest& T) { T.Left()->setValue(30); }, 1,
                   true},
        NoticeCase{"reset", [](CropPanelTest& T) { T.Reset()->click(); }, 1, true}),
    test::CaseName<NoticeCase>);

// The picture sits at 20, 10 and is 200 x 100 pixels, so the 40 x 50 per-cent region is an 80 x 50
// pixel frame.
TEST_F(CropPanelTest, FrameDraggedBeyondThePictureStopsAtItsEdge) {
  EnableCrop();
  SetManual(10, 10, 40, 50);
  ResetCounts();
  const QRectF Picture(20, 10, 200, 100);

  // 40 % of 200 wide, moved so that it would end 30 px past the right edge.
  EXPECT_TRUE(Page.CropFrameMoved(QRectF(20 + 150, 10 + 25, 80, 50), Picture));
  EXPECT_EQ(Page.ManualCropPercent(), QRectF(60, 25, 40, 50));
  EXPECT_EQ(FrameChanges, 1);
  // The window decides from the frame's pixels whether the profile changed.
  EXPECT_EQ(ProfileChanges, 0);
  EXPECT_EQ(SummaryChanges, 1);

  // Above and left of the picture: both become 0.
  EXPECT_TRUE(Page.CropFrameMoved(QRectF(0, 0, 80, 50), Picture));
  EXPECT_EQ(Page.ManualCropPercent(), QRectF(0, 0, 40, 50));

  // Inside: the per-cents keep their decimals and no re-apply is asked for.
  ResetCounts();
  // The position 25 / 200 = 12.5 % and 12.5 / 100 = 12.5 % lies inside, so false is returned and
  // no frame notice is sent.
  EXPECT_FALSE(Page.CropFrameMoved(QRectF(20 + 25, 10 + 12.5, 80, 50), Picture));
  EXPECT_EQ(Page.ManualCropPercent(), QRectF(12.5, 12.5, 40, 50));
  EXPECT_EQ(FrameChanges, 0);
  EXPECT_EQ(Page.Summary(), "Manual\rLeft: 12.5\rTop: 12.5\rWidth: 40%\rHeight: 50%");
}

// Unlike a move, a resize past an edge cuts the frame's size instead of shifting it.
TEST_F(CropPanelTest, FrameResizedPastThePictureIsCutBack) {
  EnableCrop();
  ManualButton()->click();
  ResetCounts();
  const QRectF Picture(0, 0, 400, 200);

  // Dragged 10 % past the left and 20 % past the bottom.
  EXPECT_TRUE(Page.CropFrameResized(QRectF(-40, 100, 200, 140), Picture));
  EXPECT_EQ(Page.ManualCropPercent(), QRectF(0, 50, 40, 50));
  EXPECT_EQ(FrameChanges, 1);
  EXPECT_EQ(ProfileChanges, 0);

  // Inside: rounded per-cents, nothing clamped.
  ResetCounts();
  // The frame gives 12.5 %, 12.5 %, 50.5 % and 50.5 %, which round half to even to 12, 12, 50 and
  // 50; nothing is clamped, so false is returned.
  EXPECT_FALSE(Page.CropFrameResized(QRectF(50, 25, 202, 101), Picture));
  EXPECT_EQ(Page.ManualCropPercent(), QRectF(12, 12, 50, 50));
  EXPECT_EQ(FrameChanges, 0);
  const std::shared_ptr<TCropInfo> Info = Page.GetCropInfo();
  ASSERT_NE(Info, nullptr);
  // The record carries the same rounded values that the edits now hold.
  EXPECT_EQ(FieldsOf(*Info), (TCropFields{true, 12, 12, 50, 50}));
}

}  // namespace

}  // namespace lumora
