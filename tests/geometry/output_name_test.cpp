/*
 * Checks how output file names are made. This covers the rename pattern check and its messages,
 * TOutputNamer walking a run's sources in list order with a counter, the expansion and cleaning of
 * EXIF values, folder separators, the lower-cased extension, the cut to length limits, the name
 * shown for one selected image, and the rename panel's texts. Listed builds reader parameters with
 * a fixed model and capture date, so date tokens have known results.
 */
#include "geometry/output_name.h"

#include "case_name.h"
#include "qstring_print.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumora {
namespace {

using test::CaseName;

// Takes the camera model as an argument so tests can feed it awkward values. The date "2011:09:06
// 14:05:09" expands to 09-06-2011 and 14-05-09 in the cases below.
imaging::ReaderParams Listed(const char* Model = "Cam 5") {
  imaging::ReaderParams P;
  P.width = 640;
  P.height = 480;
  P.exif.cameraModel = QString::fromUtf8(Model);
  P.exif.dateTimeOriginal = QStringLiteral("2011:09:06 14:05:09");
  return P;
}

// ---- Pattern check ----

TEST(RenamePattern, RefusesEmptyCustomPatternsAndForbiddenCharacters) {
  // Only a custom pattern can be refused for being empty; a preset ignores an empty pattern.
  EXPECT_EQ(CheckRenamePattern(rpCustom, ""), TPatternCheck::Empty);
  EXPECT_EQ(CheckRenamePattern(rpOriginalName, ""), TPatternCheck::Valid);
  EXPECT_EQ(CheckRenamePattern(rpCustom, "{Original_Name}_{Counter} (copy).x"),
            TPatternCheck::Valid);
  // Each of the nine characters is refused inside a custom pattern. A preset's pattern is still
  // checked for them.
  for (const QChar C : QStringView(u"\\/:*?\"<>|")) {
    EXPECT_EQ(CheckRenamePattern(rpCustom, QStringLiteral("a") + C + "b"),
              TPatternCheck::ForbiddenCharacter)
        << QString(C).toStdString();
    EXPECT_EQ(CheckRenamePattern(rpOriginalNameCounter, QString(C)),
              TPatternCheck::ForbiddenCharacter);
  }
}

TEST(RenamePattern, RefusalsUseTheProgramsTexts) {
  // The exact texts shown to the user are pinned here, and Valid maps to an empty string.
  EXPECT_EQ(PatternCheckMessage(TPatternCheck::Empty), "Please input valid output file name");
  EXPECT_EQ(PatternCheckMessage(TPatternCheck::ForbiddenCharacter),
            "Output file name can not contain any of the following characters: \\/:*?\"<>|");
  EXPECT_EQ(PatternCheckMessage(TPatternCheck::Valid), "");
}

// ---- Names of a run ----

struct RunCase {
  const char* Name;
  int Preset;
  const char* Pattern;
  std::vector<const char*> Sources;
  std::vector<const char*> Outputs;  // full paths
};
LUMORA_PRINT_CASE(RunCase)

class OutputNames : public testing::TestWithParam<RunCase> {};

TEST_P(OutputNames, FollowThePresetInListOrder) {
  const RunCase& C = GetParam();
  TKtPictureInfoManager Manager;
  // Whatever an earlier user left behind is reset by the run.
  Manager.SetCounter(41);
  Manager.SetFlag(PicFlag::WarterMark);
  // The extension is given as "JPG", and every output below uses ".jpg".
  TOutputNamer Namer(Manager, C.Preset, C.Pattern, "JPG", nullptr, nullptr);
  const imaging::ReaderParams P = Listed();
  ASSERT_EQ(C.Sources.size(), C.Outputs.size());
  for (size_t I = 0; I < C.Sources.size(); ++I) {
    // Next must be called once per source in list order, because each call advances the counter.
    const TOutputName Out = Namer.Next("/out", C.Sources[I], &P);
    EXPECT_EQ(Out.Path(), C.Outputs[I]) << I;
    EXPECT_FALSE(Out.Empty);
  }
}

// Original name drops only the last suffix, so b.c.tif becomes b.c.jpg. The counter is padded to
// three digits and repeats its value within one name. Tokens match regardless of case. Date colons
// become dashes, day first. An empty expansion becomes "image", even when two files then share one
// path. A dotless source has no original name, so the counter preset leaves "_001".
INSTANTIATE_TEST_SUITE_P(Cases, OutputNames,
                         testing::Values(RunCase{"original name",
                                                 rpOriginalName,
                                                 "ignored",
                                                 {"/in/a.png", "/in/b.c.tif"},
                                                 {"/out/a.jpg", "/out/b.c.jpg"}},
                                         RunCase{"original name and counter",
                                                 rpOriginalNameCounter,
                                                 "",
                                                 {"/in/a.png", "/in/b.png", "/in/c.png"},
                                                 {"/out/a_001.jpg", "/out/b_002.jpg",
                                                  "/out/c_003.jpg"}},
                                         RunCase{"counter twice in a pattern",
                                                 rpCustom,
                                                 "{Counter}_{Counter}",
                                                 {"/in/a.png", "/in/b.png"},
                                                 {"/out/001_001.jpg", "/out/002_002.jpg"}},
                                         RunCase{"lower-case tokens",
                                                 rpCustom,
                                                 "{original_name}-{counter}",
                                                 {"/in/a.png", "/in/b.png"},
                                                 {"/out/a-001.jpg", "/out/b-002.jpg"}},
                                         RunCase{"dates without slashes or colons",
                                                 rpCustom,
                                                 "{EXIF_DateOriginal} {EXIF_TimeOriginal}",
                                                 {"/in/a.png"},
                                                 {"/out/09-06-2011 14-05-09.jpg"}},
                                         RunCase{"empty expansion becomes image",
                                                 rpCustom,
                                                 "{EXIF_Software}",
                                                 {"/in/a.png", "/in/b.png"},
                                                 {"/out/image.jpg", "/out/image.jpg"}},
                                         RunCase{"a dotless source under a pattern",
                                                 rpCustom,
                                                 "{Original_Name}",
                                                 {"/in/README"},
                                                 {"/out/image.jpg"}},
                                         RunCase{"a dotless source with the counter",
                                                 rpOriginalNameCounter,
                                                 "",
                                                 {"/in/README"},
                                                 {"/out/_001.jpg"}}),
                         CaseName<RunCase>);

TEST(OutputNames, ADotlessSourceHasNoOriginalName) {
  TKtPictureInfoManager Manager;
  TOutputNamer Namer(Manager, rpOriginalName, "", "png", nullptr, nullptr);
  const imaging::ReaderParams P = Listed();
  // Under the plain original-name preset there is no "image" fallback. The result is flagged Empty
  // with an empty Name instead.
  const TOutputName Out = Namer.Next("/out/", "/in/README", &P);
  EXPECT_TRUE(Out.Empty);
  EXPECT_EQ(Out.Name, "");
}

TEST(OutputNames, ValuesStayInsideTheFolder) {
  TKtPictureInfoManager Manager;
  // Slashes and backslashes in a value become underscores, and none of the results starts with a
  // dot, so each path stays directly under /out.
  TOutputNamer Namer(Manager, rpCustom, "{EXIF_Model}", "png", nullptr, nullptr);
  struct {
    const char* Model;
    const char* Path;
  } const Cases[] = {
      {"A/B\\C", "/out/A_B_C.png"},
      {"..", "/out/_..png"},
      {"../../x", "/out/_._.._x.png"},
  };
  for (const auto& C : Cases) {
    const imaging::ReaderParams P = Listed(C.Model);
    EXPECT_EQ(Namer.Next("/out", "/in/a.jpg", &P).Path(), C.Path) << C.Model;
  }
}

TEST(OutputNames, FoldersKeepOrGainOneSeparator) {
  TKtPictureInfoManager Manager;
  TOutputNamer Namer(Manager, rpOriginalName, "", "Png", nullptr, nullptr);
  const imaging::ReaderParams P = Listed();
  struct {
    const char* Folder;
    const char* Path;
  } const Cases[] = {
      {"/out", "/out/a.png"},
      {"/out/", "/out/a.png"},
      {"/in\\", "/in\\a.png"},
  };
  for (const auto& C : Cases) {
    const TOutputName Out = Namer.Next(C.Folder, "/in/a.jpg", &P);
    EXPECT_EQ(Out.Path(), C.Path) << C.Folder;
    EXPECT_EQ(Out.Ext, ".png");
  }
}

TEST(OutputNames, WithoutReaderParametersThePatternStays) {
  TKtPictureInfoManager Manager;
  TOutputNamer Namer(Manager, rpCustom, "{Original_Name}_{Counter}", "jpg", nullptr, nullptr);
  // Without reader parameters nothing is expanded, and the counter is not advanced.
  EXPECT_EQ(Namer.Next("/out", "/in/a.png", nullptr).Name, "{Original_Name}_{Counter}");
  EXPECT_EQ(Manager.Counter(), 0);
}

// ---- The cut ----

TEST(OutputNameCut, KeepsFolderAndNameWithin240) {
  // The name is cut so that folder plus name is at most 240 characters; the extension is not
  // counted. A folder of 200 leaves 40, a folder of 239 leaves 1, and a folder of 240 or more
  // leaves nothing.
  const QString Ext = ".jpg";
  struct {
    int FolderLength;
    int NameLength;
    int Kept;
  } const Cases[] = {
      {10, 230, 230},                                           // exactly 240
      {10, 231, 230}, {200, 50, 40}, {239, 5, 1}, {240, 5, 0},  // nothing of the name is left
      {300, 5, 0},
  };
  for (const auto& C : Cases) {
    // FolderLength includes the trailing slash.
    const QString Folder = QString(C.FolderLength - 1, u'f') + u'/';
    const QString Name = QString(C.NameLength, u'n');
    EXPECT_EQ(CutOutputName(Folder, Name, Ext), QString(C.Kept, u'n'))
        << C.FolderLength << " + " << C.NameLength;
  }
}

TEST(OutputNameCut, NeverSplitsACharacterAndFitsTheFileSystem) {
  // A surrogate pair straddling character 240 goes as a whole.
  const QString Emoji = QString::fromUtf8("\xF0\x9F\x93\xB7");  // one character, two units
  const QString Folder = QStringLiteral("/o/");
  const QString Name = QString(236, u'n') + Emoji + u'x';
  // "/o/" is 3 characters, and 236 more bring the total to 239. The pair would end at 241, so both
  // units are dropped and the single character is never split.
  EXPECT_EQ(CutOutputName(Folder, Name, ".jpg").size(), 236);

  // 240 three-byte characters would be a 724-byte name: 83 of them and ".jpg" fit 255 bytes.
  const QString Wide(240, QChar(0x5199));
  const QString Cut = CutOutputName(Folder, Wide, ".jpg");
  // The name plus extension must also fit in 255 UTF-8 bytes. 83 three-byte characters and ".jpg"
  // come to 253 bytes, while 84 would need 256.
  EXPECT_EQ(Cut, QString(83, QChar(0x5199)));

  // Four-byte characters come off in whole pairs.
  QString Pictures;
  for (int I = 0; I < 100; ++I)
    Pictures += Emoji;
  const QString CutPictures = CutOutputName(Folder, Pictures, ".png");
  // 62 four-byte characters and ".png" come to 252 bytes, while 63 would need 256. The cut is 124
  // UTF-16 units.
  EXPECT_EQ(CutPictures, Pictures.left(2 * 62));
  EXPECT_LE((CutPictures + ".png").toUtf8().size(), kMaxFileNameBytes);
}

TEST(OutputNameCut, RunsCutLongNames) {
  TKtPictureInfoManager Manager;
  const QString Long(300, u'a');
  TOutputNamer Namer(Manager, rpCustom, Long, "tif", nullptr, nullptr);
  const imaging::ReaderParams P = Listed();
  const TOutputName Out = Namer.Next("/d", "/in/x.png", &P);
  // "/d/" takes 3 characters, which leaves 237 of the 240.
  EXPECT_EQ(Out.Name, QString(237, u'a'));
  EXPECT_EQ(Out.Path(), "/d/" + QString(237, u'a') + ".tif");
}

// ---- The info bar ----

TEST(OutputFileName, ShowsWhatTheRunGivesTheSelectedImage) {
  // Selected is the image's index in the list, so the counter shown is Selected + 1: index 2 shows
  // 003 and index 99 shows 100. The source "photo.jpeg" gives the original name "photo".
  struct {
    int Selected;
    int Preset;
    const char* Pattern;
    const char* Expected;
  } const Cases[] = {
      {0, rpOriginalName, "", "photo.jpg"},
      {2, rpOriginalNameCounter, "", "photo_003.jpg"},
      {0, rpCustom, "{Counter}", "001.jpg"},
      {99, rpCustom, "{Counter}-{counter}", "100-100.jpg"},
      {0, rpCustom, "{EXIF_DateOriginal}", "09-06-2011.jpg"},
      {0, rpCustom, "{EXIF_Software}", ".jpg"},  // only a run falls back to "image"
  };
  const imaging::ReaderParams P = Listed();
  for (const auto& C : Cases) {
    TKtPictureInfoManager Manager;  // starts with the watermark flavour
    EXPECT_EQ(GetOutputFileName(Manager, C.Selected, C.Preset, C.Pattern, "JPG", "/pics/photo.jpeg",
                                &P, nullptr, nullptr),
              C.Expected)
        << C.Pattern;
    // Each call leaves the manager's flag at Rename, whatever it held before.
    EXPECT_EQ(Manager.Flag(), PicFlag::Rename);
  }
}

// ---- Panel texts ----

TEST(RenamePanel, PresetsAndTheirPatterns) {
  EXPECT_EQ(RenamePresetPattern(rpCustom), "");
  EXPECT_EQ(RenamePresetPattern(rpOriginalName), "{Original_Name}");
  EXPECT_EQ(RenamePresetPattern(rpOriginalNameCounter), "{Original_Name}_{Counter}");

  // PresetForPattern keeps a preset only while the pattern matches that preset's text exactly,
  // including case. Anything else, and any custom preset, gives rpCustom.
  struct {
    int Preset;
    const char* Pattern;
    int After;
  } const Cases[] = {
      {rpOriginalName, "{Original_Name}", rpOriginalName},
      {rpOriginalName, "{Original_Name}x", rpCustom},
      {rpOriginalName, "{original_name}", rpCustom},
      {rpOriginalNameCounter, "{Original_Name}_{Counter}", rpOriginalNameCounter},
      {rpOriginalNameCounter, "{Original_Name}", rpCustom},
      {rpCustom, "{Original_Name}", rpCustom},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(PresetForPattern(C.Preset, C.Pattern), C.After) << C.Pattern;
}

TEST(RenamePanel, PreviewAndSummaryTexts) {
  EXPECT_EQ(RenamePreviewText("{Original_Name}", "JPG"), "{Original_Name}.jpg");
  // 41 characters: the first 34 and "...".
  const QString Long = QStringLiteral("{Original_Name}_{Counter}_{TIME_Year}");
  ASSERT_EQ((Long + ".png").size(), 41);
  // The preview holds at most 40 characters. The 41 characters here become the first 34 plus
  // "...", while 36 characters plus ".png" make exactly 40 and stay whole.
  EXPECT_EQ(RenamePreviewText(Long, "PNG"), Long.left(34) + "...");
  EXPECT_EQ(RenamePreviewText(QString(36, u'x'), "png"), QString(36, u'x') + ".png");

  // A preset's summary uses the preset's own pattern and ignores the one passed in; custom uses
  // the given one. The extension is always lower-cased.
  EXPECT_EQ(RenameSummaryText(rpOriginalName, "ignored", "TIF"), "{Original_Name}.tif");
  EXPECT_EQ(RenameSummaryText(rpOriginalNameCounter, "ignored", "Gif"),
            "{Original_Name}_{Counter}.gif");
  EXPECT_EQ(RenameSummaryText(rpCustom, "{EXIF_Model}", "PCX"), "{EXIF_Model}.pcx");
}

}  // namespace
}  // namespace lumora
