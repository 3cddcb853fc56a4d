/*
 * Tests for TKtPictureInfoManager, which expands brace tokens such as {Counter} or {EXIF_Model} in
 * a text, using a picture's reader parameters, optional resize and border settings and the
 * picture's path. Photo() supplies one fixed set of picture values and Manager() fixes the flag
 * and the clock, so every expected string can be worked out by hand. The flag picks the flavour:
 * Rename gives file-name-friendly dashes and replaces unsafe characters, while WarterMark gives
 * slashes and colons and leaves values as they are. The counter is state held by the manager, so
 * tests that care about it build a fresh manager or follow its advance across calls.
 */
#include "geometry/picture_info_manager.h"

#include "case_name.h"
#include "qstring_print.h"
#include "resize_fixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <climits>
#include <cstdlib>

namespace lumora {
namespace {

using test::Border;
using test::Box;
using test::CaseName;

// A camera picture as the reader lists it.
imaging::ReaderParams Photo() {
  // Each value feeds one expected expansion: 4000 x 3000 gives the width and height, 8 bits times
  // 3 samples gives the 24-bit depth, and dpiX 300 is the DPI shown, with dpiY set differently so
  // reading the wrong axis would fail.
  imaging::ReaderParams P;
  P.width = 4000;
  P.height = 3000;
  P.bitsPerSample = 8;
  P.samplesPerPixel = 3;
  P.dpiX = 300;
  P.dpiY = 72;
  P.exif.cameraModel = QStringLiteral("Cam 5");
  P.exif.software = QStringLiteral("Firmware 1.2");
  // 0.004 s is 1/250, which expands to "1-250" when renaming and "1/250" in a watermark.
  P.exif.exposureTime = 0.004;
  P.exif.fNumber = 2.8;
  P.exif.focalLength = 50;
  // This is the colon-separated EXIF form the date functions parse; it comes out month first, as
  // 09-06-2011 or 09/06/2011.
  P.exif.dateTimeOriginal = QStringLiteral("2011:09:06 14:05:09");
  return P;
}

// Month, day, hour, minute and second all differ, so a swapped field shows.
const QDateTime kNow(QDate(2024, 3, 7), QTime(8, 9, 10), Qt::LocalTime);

// The clock is replaced by one that always returns kNow, so {TIME_*} tokens and empty dates give
// 03-07-2024 08:09:10. The counter starts at 0 in each new manager.
TKtPictureInfoManager Manager(PicFlag Flag) {
  TKtPictureInfoManager M;
  M.SetFlag(Flag);
  M.SetClock([] { return kNow; });
  return M;
}

// General numbers are written with the system locale's separator, so expectations hold "%dp" and
// swap it for this value to pass under any locale.
QString Dp() {
  return QLocale::system().decimalPoint();
}

// ---- The table ----

TEST(WildcardTable, HoldsTheTokensDescriptionsAndGroups) {
  // The row index is the wildcard id, so row 21 is the destination height. Texts are compared
  // exactly, so the tokens and descriptions must keep these spellings and this letter case.
  struct {
    int InfoType;
    const char* Token;
    const char* Desc;
  } const Rows[] = {
      {22, "{Original_Name}", "Original Name"},
      {22, "{Counter}", "Counter"},
      {22, "{TIME_Date}", "Date(MM-DD-YY)"},
      {22, "{TIME_Year}", "Year"},
      {22, "{TIME_Month}", "Month"},
      {21, "{TIME_Day}", "Day"},
      {21, "{EXIF_Model}", "EXIF Model"},
      {21, "{EXIF_Software}", "EXIF Software"},
      {21, "{EXIF_ExposureTime}", "EXIF ExposureTime"},
      {21, "{EXIF_FNumber}", "EXIF FNumber"},
      {21, "{EXIF_DateOriginal}", "EXIF DateOriginal"},
      {21, "{EXIF_TimeOriginal}", "EXIF TimeOriginal"},
      {20, "{EXIF_FocalLength}", "EXIF FocalLength"},
      {20, "{IMAGE_Width}", "Source Image Width"},
      {20, "{IMAGE_Height}", "Source Image Height"},
      {20, "{IMAGE_BitDepth}", "Source Image BitDepth"},
      {20, "{IMAGE_DPI}", "Source Image DPI"},
      {23, "{IMAGE_CreateDate}", "Source Image CreateDate"},
      {23, "{IMAGE_ModifiedDate}", "Source Image ModifiedDate"},
      {23, "{IMAGE_DstSize}", "Destionation Image Size"},
      {23, "{IMAGE_DstWidth}", "Destionation Image Width"},
      {23, "{IMage_DstHeight}", "Destionation Image Height"},
  };
  const TKtPictureInfoManager M;
  // The loop below runs to kWildcatCount, so this also checks that the table holds exactly as many
  // entries as there are ids.
  ASSERT_EQ(std::size(Rows), M.info().size());
  for (int Id = 0; Id < kWildcatCount; ++Id) {
    SCOPED_TRACE(Id);
    EXPECT_EQ(M.info()[Id].WildcatId, Id);
    EXPECT_EQ(M.info()[Id].InfoType, Rows[Id].InfoType);
    EXPECT_EQ(M.info()[Id].strWildcat, QString::fromLatin1(Rows[Id].Token));
    EXPECT_EQ(M.info()[Id].strWildcatDesc, QString::fromLatin1(Rows[Id].Desc));
  }
  // A default-built manager starts with counter 0 and the WarterMark flag.
  EXPECT_EQ(M.Counter(), 0);
  EXPECT_EQ(M.Flag(), PicFlag::WarterMark);
}

TEST(WildcardTable, LooksUpTokensAndIdsByExactDescription) {
  const TKtPictureInfoManager M;
  // Both lookups compare the whole description, case included. A miss gives an empty token and
  // index 0, the same index as "Original Name", so IndexOf alone cannot tell a miss from that
  // entry.
  EXPECT_EQ(M.FindWildCardByDes("Destionation Image Height"), "{IMage_DstHeight}");
  EXPECT_EQ(M.FindWildCardByDes("EXIF Model"), "{EXIF_Model}");
  EXPECT_EQ(M.IndexOf("Destionation Image Height"), 21);
  EXPECT_EQ(M.IndexOf("Counter"), 1);
  for (const char* Missing : {"", "counter", "Destination Image Height", "Counter "}) {
    EXPECT_EQ(M.FindWildCardByDes(Missing), "") << Missing;
    EXPECT_EQ(M.IndexOf(Missing), 0) << Missing;
  }
}

TEST(WildcardTable, MenuHasSeparatorsBetweenTheGroups) {
  // The 22 captions come in groups of 2, 4, 7, 6 and 3, with a "-" separator between neighbouring
  // groups, which makes 26 entries in all. These groups do not follow the InfoType values in the
  // table.
  const QStringList Captions = WildcardMenuCaptions(TKtPictureInfoManager());
  ASSERT_EQ(Captions.size(), 26);
  for (int Pos : {2, 7, 15, 22})
    EXPECT_EQ(Captions[Pos], "-") << Pos;
  EXPECT_EQ(Captions.count("-"), 4);
  EXPECT_EQ(Captions.mid(0, 2), QStringList({"Original Name", "Counter"}));
  EXPECT_EQ(Captions.mid(3, 4), QStringList({"Date(MM-DD-YY)", "Year", "Month", "Day"}));
  EXPECT_EQ(Captions[8], "EXIF Model");
  EXPECT_EQ(Captions[14], "EXIF FocalLength");
  EXPECT_EQ(Captions[16], "Source Image Width");
  EXPECT_EQ(Captions[21], "Source Image ModifiedDate");
  EXPECT_EQ(Captions.mid(23), QStringList({"Destionation Image Size", "Destionation Image Width",
                                           "Destionation Image Height"}));
}

// ---- Counter and exposure time ----

TEST(WildcardCounter, AdvancesAndPadsToThreeDigits) {
  // ConvertCounter first increments the referenced value, then formats it. Positive results are
  // padded to three digits (8 becomes 9 and then "009"), longer ones keep every digit (999 gives
  // "1000"), and zero or negative results are not padded (-2 gives "-1").
  struct {
    std::int32_t Before;
    const char* Text;
    std::int32_t After;
  } const Cases[] = {
      {0, "001", 1},      {8, "009", 9},
      {9, "010", 10},     {98, "099", 99},
      {99, "100", 100},   {999, "1000", 1000},
      {-1, "0", 0},       {-2, "-1", -1},
      {-100, "-99", -99}, {INT_MAX, "-2147483648", INT_MIN},  // wraps instead of overflowing
  };
  for (const auto& C : Cases) {
    // A copy is passed because ConvertCounter changes its argument, and the new value is checked
    // too.
    std::int32_t I = C.Before;
    EXPECT_EQ(TKtPictureInfoManager::ConvertCounter(I), C.Text) << C.Before;
    EXPECT_EQ(I, C.After) << C.Before;
  }
}

// DealExposureTime writes 1 over the reciprocal rounded to an integer, joined with '-' when
// renaming, since a slash would act as a folder separator in a file name, and with '/' in a
// watermark. For 2 s the reciprocal is 0.5, which rounds to 0; for 0.8 s it is 1.25, which gives
// 1. Zero or negative times give "-1" in both flavours.
TEST(WildcardExposure, WritesTheRoundedReciprocal) {
  struct {
    long double Time;
    const char* Rename;
    const char* Stamp;
  } const Cases[] = {
      {0.004L, "1-250", "1/250"},
      {0.004, "1-250", "1/250"},  // as a double from the reader
      {1.0L / 3, "1-3", "1/3"},
      {2, "1-0", "1/0"},  // 0.5 goes to the even neighbour
      {0.8L, "1-1", "1/1"},
      {30, "1-0", "1/0"},
      {-1, "-1", "-1"},  // no exposure time
      {0, "-1", "-1"},
      {-0.5, "-1", "-1"},
  };
  // The two managers differ only in their flag.
  const TKtPictureInfoManager Rename = Manager(PicFlag::Rename);
  const TKtPictureInfoManager Stamp = Manager(PicFlag::WarterMark);
  for (const auto& C : Cases) {
    EXPECT_EQ(Rename.DealExposureTime(C.Time), C.Rename) << static_cast<double>(C.Time);
    EXPECT_EQ(Stamp.DealExposureTime(C.Time), C.Stamp) << static_cast<double>(C.Time);
  }
}

// ---- Dates ----

struct DateCase {
  const char* Name;
  PicFlag Flag;
  const char* Input;
  const char* Date;      // DateTimeOriginalDeal(Input, false)
  const char* Time;      // DateTimeOriginalDeal(Input, true)
  const char* DateTime;  // ProcessDateAccordingtoJudge(Input)
};
LUMORA_PRINT_CASE(DateCase)

class WildcardDates : public testing::TestWithParam<DateCase> {};

// Renaming uses dashes in both the date and the time and joins them with "- ", while a watermark
// uses slashes, colons and one space. Both put the month first, and an empty input falls back to
// the clock.
TEST_P(WildcardDates, FollowTheFlavour) {
  const DateCase& C = GetParam();
  const TKtPictureInfoManager M = Manager(C.Flag);
  EXPECT_EQ(M.DateTimeOriginalDeal(C.Input, false), C.Date);
  EXPECT_EQ(M.DateTimeOriginalDeal(C.Input, true), C.Time);
  EXPECT_EQ(M.ProcessDateAccordingtoJudge(C.Input), C.DateTime);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WildcardDates,
    testing::Values(DateCase{"rename", PicFlag::Rename, "2011:09:06 14:05:09", "09-06-2011",
                             "14-05-09", "09-06-2011- 14-05-09"},
                    DateCase{"watermark", PicFlag::WarterMark, "2011:09:06 14:05:09", "09/06/2011",
                             "14:05:09", "09/06/2011 14:05:09"},
                    DateCase{"midnight on new year", PicFlag::Rename, "2000:01:01 00:00:00",
                             "01-01-2000", "00-00-00", "01-01-2000- 00-00-00"},
                    DateCase{"zero date", PicFlag::WarterMark, "1899:12:30 00:00:00", "12/30/1899",
                             "00:00:00", "12/30/1899 00:00:00"},
                    DateCase{"leap day", PicFlag::WarterMark, "2012:02:29 23:59:59", "02/29/2012",
                             "23:59:59", "02/29/2012 23:59:59"},
                    DateCase{"empty is now when renaming", PicFlag::Rename, "", "03-07-2024",
                             "08-09-10", "03-07-2024- 08-09-10"},
                    DateCase{"empty is now in a watermark", PicFlag::WarterMark, "", "03/07/2024",
                             "08:09:10", "03/07/2024 08:09:10"}),
    CaseName<DateCase>);

// In these TimeDeal patterns, letters work in either case. A single letter is not padded. M and MM
// mean minutes right after an hour field and the month otherwise. N always means minutes. Text in
// single or double quotes is copied without its quotes.
TEST(WildcardDates, FormatPatternsKnowTheirFields) {
  const TKtPictureInfoManager M = Manager(PicFlag::Rename);
  const char* Input = "2011:09:06 14:05:09";
  struct {
    const char* Format;
    const char* Expected;
  } const Cases[] = {
      {"D.M.YY H:M:S", "6.9.11 14:5:9"},  // single letters are not padded
      {"dd/mm/yyyy", "06/09/2011"},       // no hour before: mm is the month
      {"hh' h 'mm", "14 h 05"},           // a literal between hour and mm
      {"HH:NN", "14:05"},                 // N is always minutes
      {"'MM' MM \"DD\"", "MM 09 DD"},     // quoted text is copied
      {"YYYY-MM-DD'T'HH:MM:SS", "2011-09-06T14:05:09"},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(M.TimeDeal(Input, C.Format), C.Expected) << C.Format;
}

// The thrown text rebuilds the input in a fixed shape, whatever the flag. It is the five
// characters from index 5 with ':' turned into '/', then '/', then the first four characters, then
// the last nine. For "garbage" that gives "ge" + "/" + "garb" + "garbage".
TEST(WildcardDates, AMalformedDateIsAnError) {
  struct {
    const char* Input;
    const char* Rebuilt;
  } const Cases[] = {
      {"2011:13:06 14:05:09", "13/06/2011 14:05:09"},  // no 13th month
      {"2011:02:30 14:05:09", "02/30/2011 14:05:09"},
      {"2011:09:06 24:00:00", "09/06/2011 24:00:00"},
      {"0000:00:00 00:00:00", "00/00/0000 00:00:00"},
      {"2011-09-06 14:05:09", "09-06/2011 14:05:09"},  // dashes are not the EXIF form
      {"    :  :     :  :  ", "  /  /       :  :  "},
      {"2011:09:06", "09/06/2011011:09:06"},  // the time is taken from the end
      {"garbage", "ge/garbgarbage"},
  };
  // Both flavours throw with the same rebuilt text, and what() must contain it.
  for (const PicFlag Flag : {PicFlag::Rename, PicFlag::WarterMark}) {
    const TKtPictureInfoManager M = Manager(Flag);
    for (const auto& C : Cases) {
      try {
        M.DateTimeOriginalDeal(C.Input, false);
        ADD_FAILURE() << "no error for " << C.Input;
      } catch (const TWildcardDateError& E) {
        EXPECT_EQ(E.Text(), C.Rebuilt);
        EXPECT_NE(std::string(E.what()).find(C.Rebuilt), std::string::npos) << E.what();
      }
    }
  }
}

// The date error escapes from ReplaceWildCard only when the text holds the date token, so other
// tokens from the same picture still expand.
TEST(WildcardDates, AMalformedExifDateLeavesTheExpansion) {
  TKtPictureInfoManager M = Manager(PicFlag::Rename);
  imaging::ReaderParams P = Photo();
  P.exif.dateTimeOriginal = QStringLiteral("2011:13:45 99:99:99");
  EXPECT_THROW(M.ReplaceWildCard("{EXIF_DateOriginal}", &P, nullptr, nullptr, "/a/b.jpg"),
               TWildcardDateError);
  // Texts without the date token never read it.
  EXPECT_EQ(M.ReplaceWildCard("{EXIF_Model}", &P, nullptr, nullptr, "/a/b.jpg"), "Cam 5");
}

// ---- Expansion of one image ----

struct ExpandCase {
  const char* Name;
  PicFlag Flag;
  const char* Text;
  const char* Expected;  // "%dp" stands for the user's decimal separator
};
LUMORA_PRINT_CASE(ExpandCase)

class WildcardExpansion : public testing::TestWithParam<ExpandCase> {};

// The expected text is localised the same way as the output before the two are compared.
TEST_P(WildcardExpansion, GivesTheValues) {
  const ExpandCase& C = GetParam();
  TKtPictureInfoManager M = Manager(C.Flag);
  const imaging::ReaderParams P = Photo();
  const QString Expected = QString::fromUtf8(C.Expected).replace("%dp", Dp());
  EXPECT_EQ(M.ReplaceWildCard(QString::fromUtf8(C.Text), &P, nullptr, nullptr,
                              "/pictures/trip/beach.day.jpg"),
            Expected);
}

// The path's base name keeps every dot but the last, so "beach.day.jpg" gives "beach.day". The
// counter advances once per text, so repeated tokens all show 001. {TIME_Date} uses dashes in both
// flavours. Only complete tokens match, so "{Counter {Counter}}" keeps its outer braces. Without
// resize or border settings, the target size equals the source size.
INSTANTIATE_TEST_SUITE_P(
    Cases, WildcardExpansion,
    testing::Values(
        ExpandCase{"original name", PicFlag::Rename, "{Original_Name}", "beach.day"},
        ExpandCase{"literal text around tokens", PicFlag::Rename, "x-{Original_Name}-{Counter}.",
                   "x-beach.day-001."},
        ExpandCase{"tokens ignore case", PicFlag::Rename, "{counter}{ORIGINAL_NAME}{image_width}",
                   "001beach.day4000"},
        ExpandCase{"counter once per text", PicFlag::Rename, "{Counter}_{Counter}_{COUNTER}",
                   "001_001_001"},
        ExpandCase{"today", PicFlag::Rename, "{TIME_Date} {TIME_Year} {TIME_Month} {TIME_Day}",
                   "03-07-2024 2024 03 07"},
        ExpandCase{"today in a watermark", PicFlag::WarterMark, "{TIME_Date}", "03-07-2024"},
        ExpandCase{"exif texts", PicFlag::WarterMark, "{EXIF_Model}, {EXIF_Software}",
                   "Cam 5, Firmware 1.2"},
        ExpandCase{"exposure when renaming", PicFlag::Rename, "{EXIF_ExposureTime}", "1-250"},
        ExpandCase{"exposure in a watermark", PicFlag::WarterMark, "{EXIF_ExposureTime}", "1/250"},
        ExpandCase{"f-number and focal length", PicFlag::WarterMark,
                   "f{EXIF_FNumber} {EXIF_FocalLength}mm", "f2%dp8 50mm"},
        ExpandCase{"capture date when renaming", PicFlag::Rename,
                   "{EXIF_DateOriginal}_{EXIF_TimeOriginal}", "09-06-2011_14-05-09"},
        ExpandCase{"capture date in a watermark", PicFlag::WarterMark,
                   "{EXIF_DateOriginal} {EXIF_TimeOriginal}", "09/06/2011 14:05:09"},
        ExpandCase{"source image", PicFlag::Rename,
                   "{IMAGE_Width}x{IMAGE_Height} {IMAGE_BitDepth}bit {IMAGE_DPI}dpi",
                   "4000x3000 24bit 300dpi"},
        ExpandCase{"target size without settings is the stored size", PicFlag::Rename,
                   "{IMAGE_DstSize} {IMAGE_DstWidth} {IMage_DstHeight}", "4000x3000 4000 3000"},
        ExpandCase{"unknown and broken tokens stay", PicFlag::Rename, "{Nope} {Counter {Counter}}",
                   "{Nope} {Counter 001}"},
        ExpandCase{"no tokens", PicFlag::Rename, "plain", "plain"},
        ExpandCase{"empty", PicFlag::Rename, "", ""}),
    CaseName<ExpandCase>);

// FNumber and FocalLength are written with up to 15 significant digits and no trailing zeros, so
// 1/3 gives fifteen threes after the separator. The two-argument ReplaceWildcard is used because
// these tokens need no path or target settings.
TEST(WildcardExpansion, GeneralNumbersKeepFifteenDigits) {
  TKtPictureInfoManager M = Manager(PicFlag::WarterMark);
  imaging::ReaderParams P = Photo();
  struct {
    double Value;
    const char* Expected;
  } const Cases[] = {
      {2.8, "2%dp8"}, {1.0 / 3, "0%dp333333333333333"}, {18, "18"},
      {0, "0"},       {123.456, "123%dp456"},
  };
  for (const auto& C : Cases) {
    P.exif.fNumber = C.Value;
    P.exif.focalLength = C.Value;
    const QString Expected = QString::fromUtf8(C.Expected).replace("%dp", Dp());
    EXPECT_EQ(M.ReplaceWildcard("{EXIF_FNumber}|{EXIF_FocalLength}", &P),
              Expected + u'|' + Expected);
  }
}

// The picture is fitted into 800 x 800 keeping its 4:3 shape, so the scale is 0.2 and the result
// is 800 x 600. The enabled border adds 10+20 to the width and 5+15 to the height, giving 830 x
// 620. The disabled border, Off, adds nothing.
TEST(WildcardExpansion, TargetSizeFollowsResizeAndBorder) {
  TKtPictureInfoManager M = Manager(PicFlag::Rename);
  const imaging::ReaderParams P = Photo();
  const auto Resize = Box(800, 800);         // fit 4000 x 3000 into 800 x 800: 800 x 600
  const auto Frame = Border(10, 20, 5, 15);  // + 30 x 20
  const auto Off = Border(10, 20, 5, 15, 0, false);
  struct {
    const TResizeInfo* Prs;
    const TBorderInfo* Pb;
    const char* Expected;
  } const Cases[] = {
      {Resize.get(), nullptr, "800x600 800 600"},
      {Resize.get(), Frame.get(), "830x620 830 620"},
      {nullptr, Frame.get(), "4030x3020 4030 3020"},
      {Resize.get(), Off.get(), "800x600 800 600"},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(M.ReplaceWildCard("{IMAGE_DstSize} {image_dstwidth} {IMage_DstHeight}", &P, C.Prs,
                                C.Pb, "/a/b.jpg"),
              C.Expected);
  }
}

// The tokens are replaced id by id in a single pass over the table. A value brought in by id 6 is
// therefore only seen by ids after 6: the width (id 13) expands, while the name (id 0) and the
// counter (id 1) stay literal.
TEST(WildcardExpansion, ValuesAreExpandedByLaterTokensOnly) {
  TKtPictureInfoManager M = Manager(PicFlag::WarterMark);
  imaging::ReaderParams P = Photo();
  // Model (id 6) comes after Original Name (0) and before Width (13).
  P.exif.cameraModel = QStringLiteral("{Original_Name} {IMAGE_Width} {Counter}");
  EXPECT_EQ(M.ReplaceWildCard("{EXIF_Model}", &P, nullptr, nullptr, "/a/pic.jpg"),
            "{Original_Name} 4000 {Counter}");
  // A token the text already held is replaced before the model adds another one.
  EXPECT_EQ(M.ReplaceWildCard("{Counter} {EXIF_Model}", &P, nullptr, nullptr, "/a/pic.jpg"),
            "001 {Original_Name} 4000 {Counter}");
  // A value holding its own token is not expanded again.
  P.exif.cameraModel = QStringLiteral("{EXIF_Model}");
  EXPECT_EQ(M.ReplaceWildCard("{EXIF_Model}", &P, nullptr, nullptr, "/a/pic.jpg"), "{EXIF_Model}");
}

// The counter advances once for each call whose text holds the token, and not at all for other
// texts. Null reader parameters return the text unchanged and leave the counter alone.
// SetCounter(99) makes the next value 100, and ResetCounter returns to 0, so the next value is
// 001.
TEST(WildcardExpansion, CounterAdvancesOnlyForTextsWithTheToken) {
  TKtPictureInfoManager M = Manager(PicFlag::Rename);
  const imaging::ReaderParams P = Photo();
  EXPECT_EQ(M.ReplaceWildCard("{Counter}_{counter}", &P, nullptr, nullptr, "/a/b.jpg"), "001_001");
  EXPECT_EQ(M.ReplaceWildCard("{Original_Name}", &P, nullptr, nullptr, "/a/b.jpg"), "b");
  EXPECT_EQ(M.ReplaceWildCard("{Counter}_{Counter}", &P, nullptr, nullptr, "/a/b.jpg"), "002_002");
  EXPECT_EQ(M.Counter(), 2);
  // Without reader parameters nothing is expanded and nothing advances.
  EXPECT_EQ(M.ReplaceWildCard("{Counter}", nullptr, nullptr, nullptr, "/a/b.jpg"), "{Counter}");
  EXPECT_EQ(M.ReplaceWildcard("{Counter}", nullptr), "{Counter}");
  EXPECT_EQ(M.Counter(), 2);
  M.SetCounter(99);
  EXPECT_EQ(M.ReplaceWildcard("{Counter}", &P), "100");
  M.ResetCounter();
  EXPECT_EQ(M.ReplaceWildcard("{Counter}", &P), "001");
}

// Each line is expanded on its own, so the counter advances per line that holds the token: 001 for
// the first line, nothing for the empty one, 002 for the third. An empty list gives one empty
// line. The same manager then reaches 003, and the reduced form has no path, so the name comes out
// empty.
TEST(WildcardExpansion, ListsExpandLineByLine) {
  TKtPictureInfoManager M = Manager(PicFlag::WarterMark);
  const imaging::ReaderParams P = Photo();
  EXPECT_EQ(M.ReplaceWildcardByList({"#{Counter} {Original_Name}", "", "{Counter}/{counter}"}, &P,
                                    nullptr, nullptr, "/a/b.jpg"),
            QStringList({"#001 b", "", "002/002"}));
  EXPECT_EQ(M.ReplaceWildcardByList(QStringList(), &P, nullptr, nullptr, "/a/b.jpg"),
            QStringList({""}));
  EXPECT_EQ(M.ReplaceWildcardByList(QStringList(), &P), QStringList({""}));
  EXPECT_EQ(M.ReplaceWildcardByList({"{Counter}", "{Original_Name}"}, &P),
            QStringList({"003", ""}));
  EXPECT_EQ(M.ReplaceWildcardByList({"{Counter}", "x"}, nullptr, nullptr, nullptr, "/a/b.jpg"),
            QStringList({"{Counter}", "x"}));
}

// With only reader parameters, ids 1 to 16 (counter through DPI) match the full call, and the
// name, file dates and target size come out empty. Ids past the table give empty text in both
// calls. Both managers count alike, so the counters agree, and the final text shows 002 after id 1
// used 001.
TEST(WildcardExpansion, ReducedVersionsLackFileAndTargetValues) {
  const imaging::ReaderParams P = Photo();
  const auto Resize = Box(800, 800);
  for (const PicFlag Flag : {PicFlag::Rename, PicFlag::WarterMark}) {
    TKtPictureInfoManager Full = Manager(Flag);
    TKtPictureInfoManager Reduced = Manager(Flag);
    for (int Id = 0; Id < kWildcatCount + 2; ++Id) {
      SCOPED_TRACE(Id);
      const QString Whole = Full.FindStringByWildcard(Id, &P, Resize.get(), nullptr, "/a/b.jpg");
      const QString Part = Reduced.FindStringByWildcard(Id, &P);
      if (Id >= 1 && Id <= 16) {
        EXPECT_EQ(Part, Whole);
      } else {
        EXPECT_EQ(Part, "");
        EXPECT_EQ(Whole.isEmpty(), Id >= kWildcatCount);
      }
    }
    EXPECT_EQ(Reduced.ReplaceWildcard("[{Original_Name}|{IMAGE_DstSize}|{Counter}]", &P),
              "[||002]");
  }
}

// When renaming, every '/', '\\', ':', '*', '?', '"', '<', '>', '|', newline and tab in a value
// becomes '_', and a value that starts with ".." has its first dot replaced. So "../../etc/passwd"
// first becomes ".._.._etc_passwd" and then "_._.._etc_passwd". Other dots and non-ASCII letters
// stay.
TEST(WildcardExpansion, ValuesCannotLeaveTheFolderWhenRenaming) {
  struct {
    const char* Model;
    const char* Rename;
  } const Cases[] = {
      {"A/B\\C", "A_B_C"},
      {"../../etc/passwd", "_._.._etc_passwd"},
      {"..", "_."},
      {"...", "_.."},
      {".hidden", ".hidden"},
      {"a..b", "a..b"},
      {"x:*?\"<>|y", "x_______y"},
      {"line\nbreak\ttab", "line_break_tab"},
      {"Über Cam 5", "Über Cam 5"},
  };
  const imaging::ReaderParams Base = Photo();
  for (const auto& C : Cases) {
    imaging::ReaderParams P = Base;
    P.exif.cameraModel = QString::fromUtf8(C.Model);
    TKtPictureInfoManager Rename = Manager(PicFlag::Rename);
    TKtPictureInfoManager Stamp = Manager(PicFlag::WarterMark);
    EXPECT_EQ(Rename.ReplaceWildCard("{EXIF_Model}", &P, nullptr, nullptr, "/a/b.jpg"),
              QString::fromUtf8(C.Rename));
    EXPECT_EQ(Rename.FindStringByWildcard(wiExifModel, &P), QString::fromUtf8(C.Rename));
    // A watermark is free text.
    EXPECT_EQ(Stamp.ReplaceWildCard("{EXIF_Model}", &P, nullptr, nullptr, "/a/b.jpg"),
              QString::fromUtf8(C.Model));
  }
  // Literal text of the pattern is not the values' business.
  TKtPictureInfoManager Rename = Manager(PicFlag::Rename);
  // Only the value is changed here: the pattern's own "../" stays, and the ".." value becomes
  // "_.".
  imaging::ReaderParams P = Base;
  P.exif.software = QStringLiteral("..");
  EXPECT_EQ(Rename.ReplaceWildCard("../{EXIF_Software}", &P, nullptr, nullptr, "/a/b.jpg"),
            "../_.");
}

// ---- File dates ----

TEST(WildcardFileDates, MissingFileGivesTheZeroDate) {
  // A path that cannot be read gives 1899-12-30 00:00:00 for both file dates, in the usual shape
  // of each flavour.
  const imaging::ReaderParams P = Photo();
  const QString Missing = QStringLiteral("/nonexistent/folder/pic.jpg");
  TKtPictureInfoManager Rename = Manager(PicFlag::Rename);
  EXPECT_EQ(Rename.ReplaceWildCard("{IMAGE_CreateDate}|{IMAGE_ModifiedDate}", &P, nullptr, nullptr,
                                   Missing),
            "12-30-1899- 00-00-00|12-30-1899- 00-00-00");
  TKtPictureInfoManager Stamp = Manager(PicFlag::WarterMark);
  EXPECT_EQ(Stamp.ReplaceWildCard("{IMAGE_CreateDate}|{IMAGE_ModifiedDate}", &P, nullptr, nullptr,
                                  Missing),
            "12/30/1899 00:00:00|12/30/1899 00:00:00");
}

TEST(WildcardFileDates, ModifiedDateIsTheFilesLocalTime) {
  // A real file is needed so that its modification time can be set to a known local time.
  QTemporaryDir Folder;
  ASSERT_TRUE(Folder.isValid());
  const QString Path = Folder.filePath("shot.jpg");
  QFile File(Path);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  File.write("x");
  File.flush();  // a later flush would touch the time again
  const QDateTime Stamp(QDate(2011, 9, 6), QTime(14, 5, 9), Qt::LocalTime);
  ASSERT_TRUE(File.setFileTime(Stamp, QFileDevice::FileModificationTime));
  File.close();

  // The modification time is read as local time and formatted exactly like the EXIF capture date.
  const imaging::ReaderParams P = Photo();
  TKtPictureInfoManager Rename = Manager(PicFlag::Rename);
  EXPECT_EQ(Rename.ReplaceWildCard("{IMAGE_ModifiedDate}", &P, nullptr, nullptr, Path),
            "09-06-2011- 14-05-09");
  TKtPictureInfoManager Stamped = Manager(PicFlag::WarterMark);
  EXPECT_EQ(Stamped.ReplaceWildCard("{IMAGE_ModifiedDate}", &P, nullptr, nullptr, Path),
            "09/06/2011 14:05:09");

  // The creation time cannot be set; it is recent and in the same shape.
  const QString Created = Stamped.ReplaceWildCard("{IMAGE_CreateDate}", &P, nullptr, nullptr, Path);
  // The watermark shape parses as month/day/year. The 120-second margin allows for a slow run
  // between creating the file and this check.
  const QDateTime Read = QDateTime::fromString(Created, "MM/dd/yyyy HH:mm:ss");
  ASSERT_TRUE(Read.isValid()) << Created.toStdString();
  EXPECT_LE(std::abs(Read.secsTo(QDateTime::currentDateTime())), 120);
}

}  // namespace
}  // namespace lumora
