// The formats' option tables: what every reader of them relies on, and the records built from them.
#include "base/format_options.h"

#include "base/format_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace lumora {
namespace {

// Turns a view into a std::string so it can be concatenated for SCOPED_TRACE.
std::string Text(std::string_view S) {
  return std::string(S);
}

TEST(FormatOptions, StartValuesAreThoseOfFreshRecords) {
  // Indexed by Entry.Format below, so this order must follow the TImageFormat values.
  const TProfileFormatInfo Fresh[] = {
      TJpgFormatInfo{}, TBmpFormatInfo{},         TPngFormatInfo{},        TPdfProfileFormatInfo{},
      TTgaFormatInfo{}, TTiffProfileFormatInfo{}, TGifProfileFormatInfo{}, TPsdFormatInfo{},
      TPcxFormatInfo{}, TIcoFormatInfo{}};
  for (const TFormatTableEntry& Entry : kFormatTable) {
    SCOPED_TRACE(Text(Entry.Name));
    // One start value differs from a fresh record: TIFF starts on LZW, in the window and on the
    // command line alike, so that a first TIFF of a photo is in colour.
    for (const bool CommandLine : {false, true}) {
      // Each format's start record is checked for both the window and the command line.
      TProfileFormatInfo Start = DefaultFormatSettings(Entry.Format, CommandLine);
      if (Entry.Format == ifTiff) {
        EXPECT_EQ(std::get<TTiffProfileFormatInfo>(Start).Compression, 5);
        // After checking 5, setting 1 lets the whole-record comparison below pass, which pins 1 as
        // the fresh TIFF value.
        std::get<TTiffProfileFormatInfo>(Start).Compression = 1;
      }
      EXPECT_TRUE(Start == Fresh[Entry.Format]);
    }
  }
}

// What the panel, the command line and the profile file take for granted of every option.
TEST(FormatOptions, EveryOptionIsWellFormed) {
  for (const TFormatTableEntry& Entry : kFormatTable) {
    // Keys and spellings are collected per format, so one key may appear in two formats.
    std::set<std::string_view> Keys, Spellings;
    int OneDocumentSwitches = 0;
    for (const TFormatOption& Option : Entry.Options) {
      SCOPED_TRACE(Text(Entry.Name) + " " + Text(Option.Key));
      EXPECT_TRUE(Keys.insert(Option.Key).second) << "profile keys are unique in a format";
      if (!Option.Cli.empty()) {
        // Options with no command-line spelling are exempt from this check.
        EXPECT_TRUE(Spellings.insert(Option.Cli).second) << "one option per spelling";
      }
      EXPECT_FALSE(Option.Control.empty());
      switch (Option.Kind) {
        case TOptionKind::Flag:
          EXPECT_TRUE(Option.Default == 0 || Option.Default == 1);
          break;
        case TOptionKind::Number:
          EXPECT_LT(Option.Min, Option.Max);
          // Numbers are range-checked with the command-line start value only.
          EXPECT_GE(Option.StartValue(true), Option.Min);
          EXPECT_LE(Option.StartValue(true), Option.Max);
          break;
        case TOptionKind::Choice:
          ASSERT_FALSE(Option.Rows.empty());
          // A choice's start value is a row index and must be below the row count, for both window
          // and command line.
          EXPECT_LT(Option.StartValue(false), int(Option.Rows.size()));
          EXPECT_LT(Option.StartValue(true), int(Option.Rows.size()));
          break;
        case TOptionKind::SizeSet:
          // Each row is one bit, so at most eight rows fit.
          EXPECT_LE(Option.Rows.size(), 8u) << "the set is a byte";
          break;
      }
      if (!Option.Needs.empty()) {
        // Needs names another option of the same format, and that option must be a flag.
        const TFormatOption* Flag = FindFormatOption(Entry.Format, Option.Needs);
        ASSERT_NE(Flag, nullptr);
        EXPECT_EQ(Flag->Kind, TOptionKind::Flag);
      }
      if (!Option.CliAuto.empty()) {
        ASSERT_NE(FindFormatOption(Entry.Format, Option.CliAuto), nullptr);
      }
      if (Option.OneDocument) ++OneDocumentSwitches;
      // The field is the option's own: a value set comes back and touches no other field.
      TProfileFormatInfo Settings = DefaultFormatSettings(Entry.Format);
      // Other differs from the default: the flipped flag, the maximum for numbers, and for choices
      // and size sets 2 when the default is 1, else 1.
      const int Other = Option.Kind == TOptionKind::Flag     ? 1 - Option.Default
                        : Option.Kind == TOptionKind::Number ? Option.Max
                                                             : 1 + (Option.Default == 1);
      Option.Field.Set(Settings, Other);
      EXPECT_EQ(Option.Field.Get(Settings), Other);
      // Every other option must still read its default, which catches two options sharing one
      // field.
      for (const TFormatOption& Rest : Entry.Options)
        if (&Rest != &Option) {
          EXPECT_EQ(Rest.Field.Get(Settings), Rest.Default) << Rest.Key;
        }
    }
    // A format with a one-document extension has exactly one such switch; one without has none.
    EXPECT_EQ(OneDocumentSwitches, Entry.OneDocExt.empty() ? 0 : 1) << Text(Entry.Name);
  }
}

TEST(FormatOptions, RowValuesAreTheDepthsAndIconSides) {
  const struct {
    TImageFormat Format;
    std::vector<int> Bits;
  } Cases[] = {
      {ifBmp, {24, 8, 4, 1}},  {ifPng, {32, 24, 8}},   {ifTga, {32, 24, 8}},
      {ifTiff, {24, 8, 4, 1}}, {ifPcx, {24, 8, 4, 1}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(int(C.Format));
    for (int Row = 0; Row < int(C.Bits.size()); ++Row)
      EXPECT_EQ(OptionRowValue(C.Format, "bit-depth", Row), C.Bits[size_t(Row)]);
    // One past the last row and -1 both give 0.
    EXPECT_EQ(OptionRowValue(C.Format, "bit-depth", int(C.Bits.size())), 0);
    EXPECT_EQ(OptionRowValue(C.Format, "bit-depth", -1), 0);
  }
  // ICO row 0 is 256 and row 6 is 16.
  EXPECT_EQ(OptionRowValue(ifIco, "sizes", 0), 256);
  EXPECT_EQ(OptionRowValue(ifIco, "sizes", 6), 16);
  // A format without the option gives 0.
  EXPECT_EQ(OptionRowValue(ifJpg, "bit-depth", 0), 0);
}

TEST(FormatOptions, NormalizingDropsFieldsThatMeanNothing) {
  // With the second field false, the delay goes back to 100; with it true, 700 is kept.
  TProfileFormatInfo Still = TGifProfileFormatInfo{700, false, true};
  NormalizeFormatSettings(Still);
  EXPECT_TRUE(Still == TProfileFormatInfo(TGifProfileFormatInfo{100, false, true}));
  TProfileFormatInfo Animated = TGifProfileFormatInfo{700, true, false};
  NormalizeFormatSettings(Animated);
  EXPECT_EQ(std::get<TGifProfileFormatInfo>(Animated).DelayMs, 700);

  // With the second field true, the chosen sizes drop to 0; with it false, icoSize48 stays.
  TProfileFormatInfo Auto = TIcoFormatInfo{true, true, icoSize48};
  NormalizeFormatSettings(Auto);
  EXPECT_EQ(std::get<TIcoFormatInfo>(Auto).Sizes, 0);
  TProfileFormatInfo Chosen = TIcoFormatInfo{true, false, icoSize48};
  NormalizeFormatSettings(Chosen);
  EXPECT_EQ(std::get<TIcoFormatInfo>(Chosen).Sizes, icoSize48);
}

TEST(FormatOptions, JobRecordsFromSettings) {
  // Page row 8 gives 612 by 792 points.
  const TFormatInfo Letter =
      JobFormatOf(TPdfProfileFormatInfo{8, 4, true}, QStringLiteral("Lumora Test"));
  const auto& Pdf = std::get<TPdfFormatInfo>(Letter);
  EXPECT_EQ(Pdf.PageW, 612);
  EXPECT_EQ(Pdf.pageH, 792);
  EXPECT_EQ(Pdf.Compression, 4);
  EXPECT_EQ(Pdf.Creator, "Lumora Test");
  EXPECT_TRUE(Pdf.Title.isEmpty());
  // A page row outside the list is A4.
  for (int Row : {-1, 13, 1000}) {
    const TPdfFormatInfo Outside =
        std::get<TPdfFormatInfo>(JobFormatOf(TPdfProfileFormatInfo{Row}, {}));
    EXPECT_EQ(Outside.PageW, 595) << Row;
    EXPECT_EQ(Outside.pageH, 842) << Row;
  }

  // The profile record's second field has no place in the job record, and the other six carry over
  // in order; in the GIF case below, 255 ms becomes 25, so the division truncates.
  EXPECT_TRUE(JobFormatOf(TTiffProfileFormatInfo{7, true, 2, 45, 1, false, true}, {}) ==
              TFormatInfo(TTiffFormatInfo{7, 2, 45, 1, false, true}));
  // The job holds the delay in hundredths of a second.
  EXPECT_TRUE(JobFormatOf(TGifProfileFormatInfo{255, true, true}, {}) ==
              TFormatInfo(TGifFormatInfo{25, true, true}));
  // The others are the same record.
  EXPECT_TRUE(JobFormatOf(TTgaFormatInfo{2, 1}, {}) == TFormatInfo(TTgaFormatInfo{2, 1}));
  // ICO settings pass through unchanged, sizes included.
  EXPECT_TRUE(JobFormatOf(TIcoFormatInfo{true, false, icoSize16}, {}) ==
              TFormatInfo(TIcoFormatInfo{true, false, icoSize16}));
}

}  // namespace
}  // namespace lumora
