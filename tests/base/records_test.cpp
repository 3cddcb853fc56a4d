/*
 * Holds compile-time and runtime checks on the job and profile records. The format variants
 * TFormatInfo and TProfileFormatInfo hold one alternative per image format, at the index equal to
 * the format value. Records reach their settings through shared_ptr, so copying a TConvertInfo or
 * a TResizeInfo shares the settings rather than duplicating them. A setting that is off is a null
 * pointer. Each format record's defaults must equal the start values of its format page.
 */
#include "base/records.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace lumora {
namespace {

// The format record's alternative index is the TImageFormat ordinal, for jobs and profiles.
template <TImageFormat F, class Variant, class Record>
constexpr bool kAt = std::is_same_v<std::variant_alternative_t<F, Variant>, Record>;
// Each format's job record must sit at that format's index, so a std::get or index switch keyed by
// the format reaches the right record.
static_assert(kAt<ifJpg, TFormatInfo, TJpgFormatInfo> && kAt<ifBmp, TFormatInfo, TBmpFormatInfo> &&
              kAt<ifPng, TFormatInfo, TPngFormatInfo> && kAt<ifPdf, TFormatInfo, TPdfFormatInfo> &&
              kAt<ifTga, TFormatInfo, TTgaFormatInfo> &&
              kAt<ifTiff, TFormatInfo, TTiffFormatInfo> &&
              kAt<ifGif, TFormatInfo, TGifFormatInfo> && kAt<ifPsd, TFormatInfo, TPsdFormatInfo> &&
              kAt<ifPcx, TFormatInfo, TPcxFormatInfo> && kAt<ifIco, TFormatInfo, TIcoFormatInfo>);
// PDF, TIFF and GIF profiles use their own records, while TGA and ICO profiles use the job record
// type itself.
static_assert(kAt<ifPdf, TProfileFormatInfo, TPdfProfileFormatInfo> &&
              kAt<ifTiff, TProfileFormatInfo, TTiffProfileFormatInfo> &&
              kAt<ifGif, TProfileFormatInfo, TGifProfileFormatInfo> &&
              kAt<ifTga, TProfileFormatInfo, TTgaFormatInfo> &&
              kAt<ifIco, TProfileFormatInfo, TIcoFormatInfo>);
// Both variants must have exactly kImageFormatCount alternatives, so the variants and the format
// count cannot drift apart.
static_assert(std::variant_size_v<TFormatInfo> == kImageFormatCount &&
              std::variant_size_v<TProfileFormatInfo> == kImageFormatCount);

// Every pointer is filled, including the nested text watermark, so each one can be checked for
// sharing after the copy.
TEST(EngineRecords, CopyOfAJobSharesWhatItPointsTo) {
  TConvertInfo Job;
  Job.Format = ifIco;
  Job.PFormatInfo = std::make_shared<TFormatInfo>(TIcoFormatInfo{});
  Job.PSizeInfo = std::make_shared<TResizeInfo>();
  Job.PWMInfo = std::make_shared<TWatermarkInfo>();
  Job.PWMInfo->TwmInfo = std::make_shared<TTextWatermarkInfo>();
  Job.PCorrect = std::make_shared<TCorrectionInfo>();
  Job.PBorder = std::make_shared<TBorderInfo>();
  Job.PCrop = std::make_shared<TCropInfo>();
  Job.PRotate = std::make_shared<TRotateInfoList>();

  // The copy is member-wise: each shared_ptr is copied, so both records point to the same settings
  // objects.
  TConvertInfo Copy = Job;
  // What a run is allowed to change shows through the caller's record.
  std::get<TIcoFormatInfo>(*Copy.PFormatInfo).Sizes = icoSize32;
  Copy.PWMInfo->TwmInfo->TextInfo.Count = 3;
  Copy.PRotate->InfoList.append(TRotateInfo{QStringLiteral("/a.jpg"), 90});

  // Writes made through Copy show up in Job because no pointed-to object was duplicated.
  EXPECT_EQ(std::get<TIcoFormatInfo>(*Job.PFormatInfo).Sizes, icoSize32);
  EXPECT_EQ(Job.PWMInfo->TwmInfo->TextInfo.Count, 3);
  EXPECT_EQ(Job.PRotate->InfoList.size(), 1);
  // The untouched pointers compare equal, meaning they point to the same object, not to equal
  // copies.
  EXPECT_EQ(Copy.PSizeInfo, Job.PSizeInfo);
  EXPECT_EQ(Copy.PCorrect, Job.PCorrect);
  EXPECT_EQ(Copy.PBorder, Job.PBorder);
  EXPECT_EQ(Copy.PCrop, Job.PCrop);
}

// bySize and byPercent return a pointer into the sub-record only when it holds that kind. With no
// sub-record both return null.
TEST(EngineRecords, ResizeSubRecordFollowsItsKind) {
  TResizeInfo None;
  EXPECT_EQ(None.ResizeType, kResizeNone);
  EXPECT_EQ(None.PInfo, nullptr);
  EXPECT_EQ(None.bySize(), nullptr);
  EXPECT_EQ(None.byPercent(), nullptr);

  TResizeInfo Percent;
  Percent.ResizeType = rtByPercent;
  // Only the first value, 50, is checked; it lands in Percent.
  Percent.PInfo = std::make_shared<TResizeSubInfo>(TResizeByPercentInfo{50, 2});
  EXPECT_EQ(Percent.bySize(), nullptr);
  ASSERT_NE(Percent.byPercent(), nullptr);
  EXPECT_EQ(Percent.byPercent()->Percent, 50);

  // A copy (a preset copied into a job, say) points at the same sub-record.
  TResizeInfo Copy = Percent;
  // Changing the copy's percent from 50 to 75 also changes the original's, since both share one
  // sub-record.
  Copy.byPercent()->Percent = 75;
  EXPECT_EQ(Percent.byPercent()->Percent, 75);

  TResizeInfo Size;
  Size.ResizeType = rtBySize;
  Size.PInfo = std::make_shared<TResizeSubInfo>(TResizeBySizeInfo{});
  // The accessors are read through a const reference as well, so the const overloads follow the
  // same rule.
  const TResizeInfo& ConstSize = Size;
  EXPECT_NE(ConstSize.bySize(), nullptr);
  EXPECT_EQ(ConstSize.byPercent(), nullptr);
}

// Default-built profiles, jobs and watermarks start with every optional setting off, that is null,
// and with no destination files.
TEST(EngineRecords, SettingsThatAreOffAreNullPointers) {
  const TProfile Profile;
  EXPECT_EQ(Profile.FormatPointer, nullptr);
  EXPECT_EQ(Profile.SizePointer, nullptr);
  EXPECT_EQ(Profile.WatermarkPointer, nullptr);
  EXPECT_EQ(Profile.CorrectionPointer, nullptr);
  EXPECT_EQ(Profile.RenamePointer, nullptr);
  EXPECT_EQ(Profile.BorderPointer, nullptr);
  EXPECT_EQ(Profile.CropPointer, nullptr);

  const TConvertInfo Job;
  EXPECT_EQ(Job.PCrop, nullptr);
  EXPECT_EQ(Job.PSizeInfo, nullptr);
  EXPECT_TRUE(Job.DesFiles.isEmpty());
  EXPECT_EQ(kSkipOutput, QStringLiteral("skip"));

  const TWatermarkInfo Watermark;
  EXPECT_EQ(Watermark.TwmInfo, nullptr);
  EXPECT_EQ(Watermark.IwmInfo, nullptr);
}

// A record built without touching the format page matches the page's start values.
TEST(EngineRecords, FormatRecordsStartAsTheFormatPages) {
  const TJpgFormatInfo Jpg;
  EXPECT_EQ(Jpg.Quality, 80);
  EXPECT_EQ(Jpg.Smooth, 0);
  EXPECT_FALSE(Jpg.OptimalHuffman || Jpg.Progressive);
  EXPECT_TRUE(Jpg.KeepExif && Jpg.KeepIptc);

  // These match the start values of the PNG, TIFF, PCX and ICO pages. TIFF's job and profile
  // records must agree on compression.
  EXPECT_EQ(TPngFormatInfo{}.Compression, 6);
  EXPECT_EQ(TTiffFormatInfo{}.Compression, 1);
  EXPECT_EQ(TTiffProfileFormatInfo{}.Compression, 1);
  EXPECT_EQ(TTiffFormatInfo{}.JpegQuality, 80);
  EXPECT_EQ(TPcxFormatInfo{}.Compression, 1);
  EXPECT_TRUE(TIcoFormatInfo{}.AutoSize);

  // The delay edit starts at 100 ms; the job record holds hundredths of a second.
  EXPECT_EQ(TGifProfileFormatInfo{}.DelayMs, 100);
  // With the 100 ms start value, the job record holds 100 / 10 = 10 hundredths of a second.
  EXPECT_EQ(TGifFormatInfo{}.DelayTime, TGifProfileFormatInfo{}.DelayMs / 10);
}

}  // namespace
}  // namespace lumora
