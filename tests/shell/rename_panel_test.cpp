// The Rename page: presets and their patterns, the switch to Custom on an edited pattern, the
// advanced link, the preview and summary texts, the wildcard menu and the insertion of a token,
// the rename record both ways, and the settings-changed notice.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "case_name.h"
#include "geometry/output_name.h"
#include "geometry/picture_info_manager.h"
#include "page_test_support.h"
#include "shell/panels/rename_panel.h"
#include "shell/panels/wildcard_menu.h"

namespace lumora {

// gtest calls this overload to print a TRenameInfo parameter in failure messages and test names'
// details instead of raw bytes.
void PrintTo(const TRenameInfo& Info, std::ostream* Out) {
  *Out << "{" << Info.Index << ", \"" << Info.Wild.toStdString() << "\", " << Info.IsAdvance << "}";
}

namespace {

// The patterns that the two named presets write into the pattern box.
const QString kName = QStringLiteral("{Original_Name}");
const QString kNameCounter = QStringLiteral("{Original_Name}_{Counter}");

// The wildcard menu as the user sees it; "-" is a separator.
const QStringList kMenuCaptions = {
    "Original Name",
    "Counter",
    "-",
    "Date(MM-DD-YY)",
    "Year",
    "Month",
    "Day",
    "-",
    "EXIF Model",
    "EXIF Software",
    "EXIF ExposureTime",
    "EXIF FNumber",
    "EXIF DateOriginal",
    "EXIF TimeOriginal",
    "EXIF FocalLength",
    "-",
    "Source Image Width",
    "Source Image Height",
    "Source Image BitDepth",
    "Source Image DPI",
    "Source Image CreateDate",
    "Source Image ModifiedDate",
    "-",
    "Destionation Image Size",
    "Destionation Image Width",
    "Destionation Image Height",
};

// Reads a menu back as its captions in order, with "-" for each separator, for comparison with
// kMenuCaptions.
QStringList MenuCaptions(const QMenu& Menu) {
  QStringList Captions;
  for (const QAction* Item : Menu.actions())
    Captions << (Item->isSeparator() ? QStringLiteral("-") : Item->text());
  return Captions;
}

class RenamePanelTest : public testing::Test {
 protected:
  // The counters are hooked up before the manager is given, so every notice from then on is
  // counted. The manager is what fills the wildcard menu; a panel that never gets one keeps it
  // empty.
  RenamePanelTest() {
    test::CountNotices(Panel, &TRenamePanel::ProfileChange, ProfileChanges);
    test::CountNotices(Panel, &TRenamePanel::SummaryChanged, SummaryChanges);
    Panel.SetWildcardManager(Manager);
  }

  template <typename T>
  T* Find(const char* Name) {
    return test::FindControl<T>(Panel, Name);
  }
  QComboBox* PresetBox() { return Find<QComboBox>("cbb_Preset"); }
  QLineEdit* PatternBox() { return Find<QLineEdit>("edt_renameText"); }
  QPushButton* Link() { return Find<QPushButton>("llbl_renameAdvance"); }
  QWidget* AdvancedPanel() { return Find<QWidget>("gp_renameAdvance"); }
  QString Preview() { return Find<QLabel>("lbl_RenamePreview")->text(); }
  QMenu* WildcardMenu() { return Find<QMenu>("skpm_wildcard"); }
  // Returns the wildcard-menu action whose text equals Caption. Otherwise it records a failure and
  // returns null, which callers must check before triggering.
  QAction* MenuEntry(const QString& Caption) {
    for (QAction* Item : WildcardMenu()->actions())
      if (Item->text() == Caption) return Item;
    ADD_FAILURE() << "no menu entry " << Caption.toStdString();
    return nullptr;
  }
  void ResetCounts() {
    ProfileChanges = 0;
    SummaryChanges = 0;
  }

  // Declared before Panel, so it is built before the constructor hands it to the panel and
  // destroyed only after the panel.
  TKtPictureInfoManager Manager;
  TRenamePanel Panel;
  // Fed by the panel's ProfileChange and SummaryChanged signals; ResetCounts zeroes both right
  // before the step a test checks.
  int ProfileChanges = 0;
  int SummaryChanges = 0;
};

// The preset box lists Custom, Original Name and Original Name + Counter at the indexes named by
// the rp constants. The panel starts on Original Name, with the pattern box and its "+" button
// inside the hidden advanced group.
TEST_F(RenamePanelTest, StartsOnOriginalNameWithTheSimpleView) {
  QComboBox* Box = PresetBox();
  ASSERT_EQ(Box->count(), 3);
  EXPECT_EQ(Box->itemText(rpCustom), "Custom");
  EXPECT_EQ(Box->itemText(rpOriginalName), "Original Name");
  EXPECT_EQ(Box->itemText(rpOriginalNameCounter), "Original Name + Counter");
  EXPECT_EQ(Panel.Preset(), rpOriginalName);
  EXPECT_EQ(Panel.Pattern(), kName);
  EXPECT_EQ(Link()->text(), "Advanced >>");
  EXPECT_TRUE(AdvancedPanel()->isHidden());
  EXPECT_EQ(Find<QPushButton>("btn_renameAdvance")->text(), "+");
  EXPECT_EQ(Find<QPushButton>("btn_renameAdvance")->parentWidget(), AdvancedPanel());
  EXPECT_EQ(PatternBox()->parentWidget(), AdvancedPanel());
  EXPECT_EQ(Find<QLabel>("lbl_RenameOutPut")->text(), "Output name:");
  // The first format is JPEG until the window says otherwise.
  EXPECT_EQ(Preview(), "{Original_Name}.jpg");
  EXPECT_EQ(Panel.RenameSummary(), "{Original_Name}.jpg");
}

// One preset change: From is chosen, Typed optionally replaces the pattern, then To is chosen.
// Pattern and Advanced are the expected pattern and visibility of the advanced group.
struct TPresetCase {
  const char* Name;
  int From;           // preset chosen first
  const char* Typed;  // then typed into the pattern box when not null
  int To;
  const char* Pattern;
  bool Advanced;
};
LUMORA_PRINT_CASE(TPresetCase)

class RenamePresetChoice : public RenamePanelTest,
                           public testing::WithParamInterface<TPresetCase> {};

// Choosing Custom opens the advanced group and keeps whatever pattern is there. A named preset
// writes its own pattern and leaves the group open or closed as it was.
TEST_P(RenamePresetChoice, WritesThePresetPatternOrKeepsACustomOne) {
  const TPresetCase& Case = GetParam();
  PresetBox()->setCurrentIndex(Case.From);
  if (Case.Typed) PatternBox()->setText(QString::fromUtf8(Case.Typed));
  PresetBox()->setCurrentIndex(Case.To);
  EXPECT_EQ(Panel.Preset(), Case.To);
  EXPECT_EQ(Panel.Pattern(), QString::fromUtf8(Case.Pattern));
  EXPECT_EQ(!AdvancedPanel()->isHidden(), Case.Advanced);
  EXPECT_EQ(Link()->text(), Case.Advanced ? "<< Simple" : "Advanced >>");
}

// In the last two cases Custom opened the group first, so the group is still open after the named
// Counter preset is chosen.
INSTANTIATE_TEST_SUITE_P(
    Presets, RenamePresetChoice,
    testing::Values(TPresetCase{"CustomKeepsThePatternAndOpensTheBox", rpOriginalName, nullptr,
                                rpCustom, "{Original_Name}", true},
                    TPresetCase{"CounterPreset", rpOriginalName, nullptr, rpOriginalNameCounter,
                                "{Original_Name}_{Counter}", false},
                    TPresetCase{"BackFromCounterToName", rpOriginalNameCounter, nullptr,
                                rpOriginalName, "{Original_Name}", false},
                    TPresetCase{"NamedPresetOverwritesACustomPattern", rpCustom, "trip_{Counter}",
                                rpOriginalNameCounter, "{Original_Name}_{Counter}", true},
                    TPresetCase{"CustomAgainKeepsWhatWasTyped", rpCustom, "trip_{Counter}",
                                rpCustom, "trip_{Counter}", true}),
    test::CaseName<TPresetCase>);

// The preset chosen first, an edit made to the pattern box, and the preset expected afterwards.
struct TEditCase {
  const char* Name;
  int Preset;
  std::function<void(QLineEdit*)> Edit;
  int Expected;
};
LUMORA_PRINT_CASE(TEditCase)

class RenamePatternEdit : public RenamePanelTest, public testing::WithParamInterface<TEditCase> {};

// Any edit of the pattern text switches to Custom, even one that ends on a named preset's exact
// pattern.
TEST_P(RenamePatternEdit, AnEditedNamedPatternMakesThePresetCustom) {
  const TEditCase& Case = GetParam();
  PresetBox()->setCurrentIndex(Case.Preset);
  Case.Edit(PatternBox());
  EXPECT_EQ(Panel.Preset(), Case.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, RenamePatternEdit,
    testing::Values(TEditCase{"TypingAfterTheName", rpOriginalName,
                              [](QLineEdit* Edit) {
                                // Moves the caret to the end without selecting, so the key adds or
                                // removes the last character instead of replacing a selection.
                                Edit->end(false);
                                QTest::keyClick(Edit, Qt::Key_X);
                              },
                              rpCustom},
                    TEditCase{"BackspaceInTheCounterPattern", rpOriginalNameCounter,
                              [](QLineEdit* Edit) {
                                Edit->end(false);
                                QTest::keyClick(Edit, Qt::Key_Backspace);
                              },
                              rpCustom},
                    TEditCase{"OtherPresetsPattern", rpOriginalName,
                              [](QLineEdit* Edit) { Edit->setText("{Original_Name}_{Counter}"); },
                              rpCustom},
                    TEditCase{"SamePatternWrittenAgain", rpOriginalNameCounter,
                              [](QLineEdit* Edit) {
                                // The text ends equal to the Counter preset's pattern, yet the
                                // preset stays Custom because it was edited on the way.
                                Edit->setText("x");
                                Edit->setText("{Original_Name}_{Counter}");
                              },
                              rpCustom},
                    TEditCase{"CustomStaysCustomOnANamedPattern", rpCustom,
                              [](QLineEdit* Edit) { Edit->setText("{Original_Name}"); }, rpCustom}),
    test::CaseName<TEditCase>);

// The switch to Custom during typing must neither rewrite the typed pattern nor close the group
// that the link opened.
TEST_F(RenamePanelTest, SwitchToCustomByTypingKeepsTheTextAndTheView) {
  // Open the pattern box the way the user does, then type into the named pattern.
  Link()->click();
  PatternBox()->end(false);
  QTest::keyClicks(PatternBox(), "_x");
  EXPECT_EQ(Panel.Preset(), rpCustom);
  EXPECT_EQ(Panel.Pattern(), "{Original_Name}_x");
  EXPECT_EQ(Link()->text(), "<< Simple");
  EXPECT_FALSE(AdvancedPanel()->isHidden());
}

// Each click on the link sends one ProfileChange, so two clicks count 2. Hiding the group writes
// the Counter pattern back, which matches the preset and so keeps it named.
TEST_F(RenamePanelTest, AdvancedLinkTogglesThePatternBox) {
  PresetBox()->setCurrentIndex(rpOriginalNameCounter);
  ResetCounts();
  Link()->click();
  EXPECT_EQ(Link()->text(), "<< Simple");
  EXPECT_FALSE(AdvancedPanel()->isHidden());
  Link()->click();
  EXPECT_EQ(Link()->text(), "Advanced >>");
  EXPECT_TRUE(AdvancedPanel()->isHidden());
  EXPECT_EQ(ProfileChanges, 2);
  // The preset's pattern is written again, which leaves a named preset as it was.
  EXPECT_EQ(Panel.Preset(), rpOriginalNameCounter);
  EXPECT_EQ(Panel.Pattern(), kNameCounter);
}

// Custom starts with the group open. The first click hides it and the second reopens it, without
// touching the typed pattern.
TEST_F(RenamePanelTest, AdvancedLinkKeepsACustomPattern) {
  PresetBox()->setCurrentIndex(rpCustom);
  PatternBox()->setText("scan_{Counter}");
  Link()->click();
  EXPECT_TRUE(AdvancedPanel()->isHidden());
  Link()->click();
  EXPECT_FALSE(AdvancedPanel()->isHidden());
  EXPECT_EQ(Panel.Preset(), rpCustom);
  EXPECT_EQ(Panel.Pattern(), "scan_{Counter}");
}

// Pattern is typed only for Custom. Ext is given as the caller passes it and shows lower-cased.
// ShortSummary is the cut form of Summary.
struct TTextCase {
  const char* Name;
  int Preset;
  const char* Pattern;  // for Custom
  const char* Ext;
  const char* Preview;
  const char* Summary;
  const char* ShortSummary;
};
LUMORA_PRINT_CASE(TTextCase)

// "a" and twenty two-byte letters; cut at 40 bytes the preview keeps sixteen of them, cut at 18
// the summary five.
const char* const kAccented =
    "aéééééééééé"
    "éééééééééé";
// 1 + 16 × 2 = 33 bytes, then "...". A seventeenth letter would make 35 bytes, beyond the 34 kept,
// as in the long ASCII case below.
const char* const kAccentedPreview =
    "aééééééééééééééé"
    "é...";
const char* const kAccentedSummary =
    "aéééééééééé"
    "éééééééééé"
    ".jpg";
// 1 + 5 × 2 = 11 bytes, then "...". A sixth letter would make 13 bytes, beyond the 12 that the
// short summary keeps.
const char* const kAccentedShort = "aééééé...";

class RenameTexts : public RenamePanelTest, public testing::WithParamInterface<TTextCase> {};

// The extension is set before the preset so the texts are built with it. For Custom the pattern is
// typed after choosing, since choosing Custom keeps the pattern already there.
TEST_P(RenameTexts, PreviewAndSummaryFollowPresetPatternAndExtension) {
  const TTextCase& Case = GetParam();
  Panel.SetOutputExtension(QString::fromUtf8(Case.Ext));
  PresetBox()->setCurrentIndex(Case.Preset);
  if (Case.Preset == rpCustom) PatternBox()->setText(QString::fromUtf8(Case.Pattern));
  EXPECT_EQ(Preview(), QString::fromUtf8(Case.Preview));
  EXPECT_EQ(Panel.RenameSummary(), QString::fromUtf8(Case.Summary));
  EXPECT_EQ(Panel.ShortRenameSummary(), QString::fromUtf8(Case.ShortSummary));
  // A cut preview keeps the whole name at hand.
  const QString Full = Panel.Pattern() + "." + QString::fromUtf8(Case.Ext).toLower();
  // The tool tip holds the full name only when the shown preview differs from it, that is, when
  // the preview was cut.
  const QString Tip = Find<QLabel>("lbl_RenamePreview")->toolTip();
  EXPECT_EQ(Tip, Preview() == Full ? QString() : Full);
}

// Worked cut: "holiday_{TIME_Date}_{EXIF_Model}_{Counter}" plus ".png" is 46 characters, over 40,
// so the preview keeps the first 34 and adds "...". The short summary keeps names of up to 18
// whole ("img_{Counter}.bmp" has 17); a longer one keeps its first 12 plus "...".
INSTANTIATE_TEST_SUITE_P(
    Texts, RenameTexts,
    testing::Values(
        TTextCase{"OriginalName", rpOriginalName, nullptr, "png", "{Original_Name}.png",
                  "{Original_Name}.png", "{Original_Na..."},
        TTextCase{"OriginalNameCounter", rpOriginalNameCounter, nullptr, "tif",
                  "{Original_Name}_{Counter}.tif", "{Original_Name}_{Counter}.tif",
                  "{Original_Na..."},
        TTextCase{"ExtensionLowerCased", rpCustom, "a", "GIF", "a.gif", "a.gif", "a.gif"},
        TTextCase{"ShortCustomFitsBoth", rpCustom, "img_{Counter}", "bmp", "img_{Counter}.bmp",
                  "img_{Counter}.bmp", "img_{Counter}.bmp"},
        TTextCase{"ExactlyFortyIsNotCut", rpCustom, "012345678901234567890123456789012345", "pdf",
                  "012345678901234567890123456789012345.pdf",
                  "012345678901234567890123456789012345.pdf", "012345678901..."},
        TTextCase{"LongCustomCutAtForty", rpCustom, "holiday_{TIME_Date}_{EXIF_Model}_{Counter}",
                  "png", "holiday_{TIME_Date}_{EXIF_Model}_{...",
                  "holiday_{TIME_Date}_{EXIF_Model}_{Counter}.png", "holiday_{TIM..."},
        // Two bytes per letter: the cuts count bytes and never split a letter.
        TTextCase{"CutsCountBytes", rpCustom, kAccented, "jpg", kAccentedPreview, kAccentedSummary,
                  kAccentedShort}),
    test::CaseName<TTextCase>);

// A new extension rewrites only the preview; the named preset stays chosen.
TEST_F(RenamePanelTest, NewExtensionRefreshesThePreview) {
  PresetBox()->setCurrentIndex(rpOriginalNameCounter);
  Panel.SetOutputExtension("ico");
  EXPECT_EQ(Preview(), "{Original_Name}_{Counter}.ico");
  EXPECT_EQ(Panel.Preset(), rpOriginalNameCounter);
}

// SummaryChanged must fire at least once for each way the name can change, menu insertion
// included. More than one notice per step is allowed.
TEST_F(RenamePanelTest, SummaryChangedFollowsEveryNameChange) {
  const std::vector<std::pair<const char*, std::function<void()>>> Steps = {
      {"preset", [this] { PresetBox()->setCurrentIndex(rpOriginalNameCounter); }},
      {"custom preset", [this] { PresetBox()->setCurrentIndex(rpCustom); }},
      {"pattern", [this] { PatternBox()->setText("x_{Counter}"); }},
      {"wildcard", [this] { MenuEntry("Year")->trigger(); }},
  };
  for (const auto& [Name, Step] : Steps) {
    ResetCounts();
    Step();
    EXPECT_GE(SummaryChanges, 1) << Name;
  }
}

// The menu starts with a leftover action, so the check shows that filling clears earlier entries.
// The captions come from the manager, grouped by separators.
TEST(WildcardMenu, ListsTheDescriptionsInGroups) {
  TKtPictureInfoManager Manager;
  QMenu Menu;
  Menu.addAction("stale entry");
  FillWildcardMenu(Manager, Menu);
  EXPECT_EQ(MenuCaptions(Menu), kMenuCaptions);
  // Filling again replaces the entries instead of adding to them.
  FillWildcardMenu(Manager, Menu);
  EXPECT_EQ(MenuCaptions(Menu), kMenuCaptions);
}

// The fixture's panel was given the manager and lists its entries; a panel that never got one has
// an empty menu.
TEST_F(RenamePanelTest, PanelMenuIsFilledByTheManager) {
  EXPECT_EQ(MenuCaptions(*WildcardMenu()), kMenuCaptions);
  TRenamePanel Bare;
  EXPECT_TRUE(Bare.findChild<QMenu*>("skpm_wildcard")->isEmpty());
}

// The panel is sized to the 327-pixel page and must be on screen before the click, so the popup
// has a real place. The menu's left edge must meet the button's right edge.
TEST_F(RenamePanelTest, PlusButtonPopsTheMenuUpAtItsTopRightCorner) {
  Panel.resize(327, 400);
  Panel.show();
  Link()->click();
  auto* Button = Find<QPushButton>("btn_renameAdvance");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Panel));
  Button->click();
  QMenu* Menu = WildcardMenu();
  EXPECT_TRUE(Menu->isVisible());
  // The screen may push the menu up, never sideways at this place.
  EXPECT_EQ(Menu->geometry().left(), Button->mapToGlobal(QPoint(Button->width(), 0)).x());
  Menu->hide();
}

// Text is the pattern before the insert, and SelectFrom with SelectLength set the caret or
// selection as QLineEdit::setSelection does. Expected and Caret are the text and caret position
// afterwards.
struct TInsertCase {
  const char* Name;
  const char* Text;
  int SelectFrom;
  int SelectLength;  // 0: only the caret at SelectFrom; negative: selected leftwards
  const char* Entry;
  const char* Expected;
  int Caret;
};
LUMORA_PRINT_CASE(TInsertCase)

class RenameWildcardInsert : public RenamePanelTest,
                             public testing::WithParamInterface<TInsertCase> {};

// The token goes in at the caret, not over the selection. The caret lands right after it, the
// selection is cleared and focus returns to the box. Worked: "ab" with the caret at 1 plus the
// 15-character "{Original_Name}" gives "a{Original_Name}b" with the caret at 1 + 15 = 16.
TEST_P(RenameWildcardInsert, PutsTheTokenAtTheCaret) {
  const TInsertCase& Case = GetParam();
  Panel.show();
  Link()->click();
  PresetBox()->setCurrentIndex(rpCustom);
  // The focus is elsewhere, as when the menu is open; the box keeps its caret and selection.
  PresetBox()->setFocus();
  QLineEdit* Edit = PatternBox();
  Edit->setText(Case.Text);
  if (Case.SelectLength == 0)
    Edit->setCursorPosition(Case.SelectFrom);
  else
    Edit->setSelection(Case.SelectFrom, Case.SelectLength);

  QAction* Entry = MenuEntry(Case.Entry);
  ASSERT_NE(Entry, nullptr);
  Entry->trigger();
  EXPECT_EQ(Edit->text(), QString::fromUtf8(Case.Expected));
  EXPECT_EQ(Edit->cursorPosition(), Case.Caret);
  EXPECT_FALSE(Edit->hasSelectedText());
  EXPECT_EQ(Panel.focusWidget(), Edit);
  EXPECT_EQ(Preview(), QString::fromUtf8(Case.Expected) + ".jpg");
}

// A rightward selection leaves the caret at its end (5) and a leftward one at its start (0), which
// is where the token goes. That gives "photo{Counter}_" with caret 5 + 9 = 14, and
// "{Counter}photo_" with caret 9.
INSTANTIATE_TEST_SUITE_P(
    Inserts, RenameWildcardInsert,
    testing::Values(
        TInsertCase{"AtTheEnd", "photo_", 6, 0, "Counter", "photo_{Counter}", 15},
        TInsertCase{"AtTheStart", "_x", 0, 0, "Year", "{TIME_Year}_x", 11},
        TInsertCase{"InTheMiddle", "ab", 1, 0, "Original Name", "a{Original_Name}b", 16},
        TInsertCase{"AfterARightwardSelection", "photo_", 0, 5, "Counter", "photo{Counter}_", 14},
        TInsertCase{"BeforeALeftwardSelection", "photo_", 5, -5, "Counter", "{Counter}photo_", 9},
        TInsertCase{"MixedCaseToken", "", 0, 0, "Destionation Image Height", "{IMage_DstHeight}",
                    17},
        TInsertCase{"DescriptionWithBrackets", "d", 1, 0, "Date(MM-DD-YY)", "d{TIME_Date}", 12}),
    test::CaseName<TInsertCase>);

// Inserting a token counts as an edit just like typing, so it turns the Original Name preset into
// Custom.
TEST_F(RenamePanelTest, WildcardIntoANamedPatternMakesItCustom) {
  Link()->click();
  PatternBox()->end(false);
  MenuEntry("Counter")->trigger();
  EXPECT_EQ(Panel.Pattern(), "{Original_Name}{Counter}");
  EXPECT_EQ(Panel.Preset(), rpCustom);
}

// FocusPattern opens the hidden group, flips the link caption and moves focus into the pattern
// box, even when another widget had it.
TEST_F(RenamePanelTest, FocusPatternOpensTheHiddenBox) {
  Panel.show();
  PresetBox()->setFocus();
  Panel.FocusPattern();
  EXPECT_FALSE(AdvancedPanel()->isHidden());
  EXPECT_EQ(Link()->text(), "<< Simple");
  EXPECT_EQ(Panel.focusWidget(), PatternBox());
}

// Parameterised by whole TRenameInfo records, which failure messages print through the PrintTo
// above.
class RenameRecord : public RenamePanelTest, public testing::WithParamInterface<TRenameInfo> {};

TEST_P(RenameRecord, ApplyThenBuildGivesTheRecordBack) {
  // Start away from every value of the record.
  const TRenameInfo& Info = GetParam();
  // Starts on a different named preset and on the opposite view: the link is clicked open only
  // when the record wants it closed. Apply must then change both.
  PresetBox()->setCurrentIndex(Info.Index == rpOriginalName ? rpOriginalNameCounter
                                                            : rpOriginalName);
  if (!Info.IsAdvance) Link()->click();
  ResetCounts();

  Panel.ApplyRenameInfo(Info);
  const TRenameInfo Built = Panel.BuildRenameInfo();
  EXPECT_EQ(Built.Index, Info.Index);
  EXPECT_EQ(Built.Wild, Info.Wild);
  EXPECT_EQ(Built.IsAdvance, Info.IsAdvance);
  EXPECT_EQ(AdvancedPanel()->isHidden(), !Info.IsAdvance);
  EXPECT_EQ(Link()->text(), Info.IsAdvance ? "<< Simple" : "Advanced >>");
  EXPECT_EQ(Preview(), Info.Wild + ".jpg");
  // Applying a stored record is not a user change, so no ProfileChange may come from it.
  EXPECT_EQ(ProfileChanges, 0);
}

// Covers a custom pattern in both views, an empty custom pattern, and each named preset with its
// own pattern.
INSTANTIATE_TEST_SUITE_P(
    Records, RenameRecord,
    testing::Values(TRenameInfo{rpCustom, "img_{Counter}", true},
                    TRenameInfo{rpCustom, "img_{Counter}", false}, TRenameInfo{rpCustom, "", false},
                    TRenameInfo{rpOriginalName, "{Original_Name}", true},
                    TRenameInfo{rpOriginalNameCounter, "{Original_Name}_{Counter}", false}));

// The pattern differs from the Counter preset's, so the preset falls to Custom. The stored pattern
// and the record's closed view are kept.
TEST_F(RenamePanelTest, AppliedRecordWithAForeignPatternBecomesCustom) {
  // As a profile applies it: the preset, then the pattern, which no longer matches the preset.
  Panel.ApplyRenameInfo({rpOriginalNameCounter, "x_{Counter}", false});
  EXPECT_EQ(Panel.Preset(), rpCustom);
  EXPECT_EQ(Panel.Pattern(), "x_{Counter}");
  EXPECT_TRUE(AdvancedPanel()->isHidden());
}

// Index 7 matches no preset, so the box keeps its choice, while the view still follows the
// record's IsAdvance.
TEST_F(RenamePanelTest, AppliedRecordWithAnUnknownPresetKeepsThePreset) {
  PresetBox()->setCurrentIndex(rpOriginalNameCounter);
  Panel.ApplyRenameInfo({7, "{Original_Name}_{Counter}", true});
  EXPECT_EQ(Panel.Preset(), rpOriginalNameCounter);
  EXPECT_FALSE(AdvancedPanel()->isHidden());
}

// Each user step must send ProfileChange. The calls the program makes itself (applying records, a
// new extension, FocusPattern) must send none, and that quiet must end once they return.
TEST_F(RenamePanelTest, ProfileChangeFollowsUserChangesOnly) {
  const std::vector<std::pair<const char*, std::function<void()>>> UserSteps = {
      {"preset", [this] { PresetBox()->setCurrentIndex(rpOriginalNameCounter); }},
      {"custom preset", [this] { PresetBox()->setCurrentIndex(rpCustom); }},
      {"typing", [this] { QTest::keyClicks(PatternBox(), "ab"); }},
      {"link", [this] { Link()->click(); }},
      {"wildcard", [this] { MenuEntry("Month")->trigger(); }},
  };
  for (const auto& [Name, Step] : UserSteps) {
    ResetCounts();
    Step();
    EXPECT_GE(ProfileChanges, 1) << Name;
  }

  ResetCounts();
  Panel.ApplyRenameInfo({rpOriginalName, "{Original_Name}", true});
  Panel.ApplyRenameInfo({rpCustom, "other", false});
  Panel.SetOutputExtension("png");
  Panel.FocusPattern();
  EXPECT_EQ(ProfileChanges, 0);
  // After a profile the user's changes count again.
  PresetBox()->setCurrentIndex(rpOriginalName);
  EXPECT_GE(ProfileChanges, 1);
}

// An 80-character custom pattern and the named Counter preset must each keep the panel's minimum
// width within the 327-pixel page.
TEST_F(RenamePanelTest, FitsThePageWidthWithTheLongestTexts) {
  Panel.SetOutputExtension("tif");
  Panel.ApplyRenameInfo({rpCustom, QString(80, QChar('W')), true});
  EXPECT_LE(Panel.minimumSizeHint().width(), 327);
  PresetBox()->setCurrentIndex(rpOriginalNameCounter);
  EXPECT_LE(Panel.minimumSizeHint().width(), 327);
}

}  // namespace
}  // namespace lumora
