/*
 * Checks, byte for byte, the profile-record encoders and decoders for formats, correction,
 * resizing, borders and renaming. Each LayoutCase holds a record with known values and the offsets
 * and bytes its layout must contain. The parameterized tests encode that record into a 0xAA-filled
 * buffer and into zeros, decode the expected bytes and encode them again, and require every other
 * buffer size to be refused. ByteCases replace one boolean or enumeration byte of an all-zero
 * record and expect the decode to accept or refuse it. The remaining tests cover dispatch by
 * format, the Tga field order, the GIF delay, the background kept only for rules 2 and 3, a size
 * record without its sub-record, and the rename wildcard passed alongside the bytes.
 */
#include "engine/profile_layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace lumora {
namespace {

// Byte images are spelled out here rather than produced by the code under test.
QByteArray Bytes(std::initializer_list<int> Values) {
  QByteArray Out;
  for (int V : Values)
    Out.append(static_cast<char>(V));
  return Out;
}

// Little-endian: 0x0A0B0C0D gives 0D 0C 0B 0A. The distinct bytes make any byte-order or width
// error show up.
QByteArray Le32(std::uint32_t V) {
  return Bytes({int(V & 0xFF), int((V >> 8) & 0xFF), int((V >> 16) & 0xFF), int(V >> 24)});
}

QByteArray Filled(qsizetype Size, char Fill) {
  return QByteArray(Size, Fill);
}

// The span views the array's own storage, so whatever the encoder writes lands in B.
std::span<char> Whole(QByteArray& B) {
  return {B.data(), static_cast<std::size_t>(B.size())};
}

// Hex is separated by spaces so gtest failure messages show the bytes one at a time.
std::string Hex(const QByteArray& B) {
  return B.toHex(' ').toStdString();
}

struct Field {
  qsizetype Offset;
  QByteArray Value;
};

// One profile record with known field values and the bytes its layout must hold for them.
struct LayoutCase {
  std::string Name;
  qsizetype Size;
  std::function<bool(std::span<char>)> EncodeInto;
  std::function<QByteArray()> EncodeZeroFilled;
  // Decodes and encodes the result again into zeros; empty when decoding fails.
  std::function<QByteArray(QByteArrayView)> DecodeThenEncode;
  std::vector<Field> Written;

  // Size bytes of Fill with every Written field pasted at its offset; replace with an equal length
  // keeps the size fixed. GifStill with Fill 0 gives eight bytes, where only byte 4 is 0 and byte
  // 5 is 1.
  QByteArray Expected(char Fill) const {
    QByteArray Out = Filled(Size, Fill);
    for (const Field& F : Written)
      Out.replace(F.Offset, F.Value.size(), F.Value);
    return Out;
  }
};

// Lets gtest print the case name instead of dumping the struct's bytes.
void PrintTo(const LayoutCase& C, std::ostream* Os) {
  *Os << C.Name;
}

// The three entry points of one record's layout.
template <class Record>
struct Codec {
  std::function<bool(const Record&, std::span<char>)> EncodeInto;
  std::function<QByteArray(const Record&)> EncodeZeroFilled;
  std::function<std::optional<Record>(QByteArrayView)> Decode;
};

// Info and the codec are captured by value, so each case works after LayoutCases returns. Decoding
// and then encoding into zeros lets decoded fields be compared as bytes, with no equality operator
// needed on records.
template <class Record>
LayoutCase MakeCase(std::string Name, qsizetype Size, Record Info, Codec<Record> C,
                    std::vector<Field> Written) {
  return LayoutCase{std::move(Name),
                    Size,
                    [=](std::span<char> Out) { return C.EncodeInto(Info, Out); },
                    [=] { return C.EncodeZeroFilled(Info); },
                    [=](QByteArrayView In) {
                      const auto Decoded = C.Decode(In);
                      return Decoded ? C.EncodeZeroFilled(*Decoded) : QByteArray();
                    },
                    std::move(Written)};
}

// The format is taken from the variant index, so the alternatives of TProfileFormatInfo must
// follow TImageFormat order; DecodeGivesTheRecordOfTheRequestedFormat checks this.
LayoutCase FormatCase(std::string Name, TProfileFormatInfo Info, qsizetype Size,
                      std::vector<Field> Written) {
  const auto Format = static_cast<TImageFormat>(Info.index());
  Codec<TProfileFormatInfo> C{
      [](const TProfileFormatInfo& I, std::span<char> Out) { return EncodeProfileFormat(I, Out); },
      [](const TProfileFormatInfo& I) { return EncodeProfileFormat(I); },
      [Format](QByteArrayView In) { return DecodeProfileFormat(Format, In); }};
  return MakeCase(std::move(Name), Size, std::move(Info), C, std::move(Written));
}

const Codec<TCorrectionInfo> kCorrection{
    [](const TCorrectionInfo& I, std::span<char> Out) { return EncodeProfileCorrection(I, Out); },
    [](const TCorrectionInfo& I) { return EncodeProfileCorrection(I); },
    [](QByteArrayView In) { return DecodeProfileCorrection(In); }};
const Codec<TResizeInfo> kSize{
    [](const TResizeInfo& I, std::span<char> Out) { return EncodeProfileSize(I, Out); },
    [](const TResizeInfo& I) { return EncodeProfileSize(I); },
    [](QByteArrayView In) { return DecodeProfileSize(In); }};
const Codec<TResizeBySizeInfo> kBySize{
    [](const TResizeBySizeInfo& I, std::span<char> Out) { return EncodeProfileBySize(I, Out); },
    [](const TResizeBySizeInfo& I) { return EncodeProfileBySize(I); },
    [](QByteArrayView In) { return DecodeProfileBySize(In); }};
const Codec<TResizeByPercentInfo> kByPercent{
    [](const TResizeByPercentInfo& I, std::span<char> Out) {
      return EncodeProfileByPercent(I, Out);
    },
    [](const TResizeByPercentInfo& I) { return EncodeProfileByPercent(I); },
    [](QByteArrayView In) { return DecodeProfileByPercent(In); }};
const Codec<TBorderInfo> kBorder{
    [](const TBorderInfo& I, std::span<char> Out) { return EncodeProfileBorder(I, Out); },
    [](const TBorderInfo& I) { return EncodeProfileBorder(I); },
    [](QByteArrayView In) { return DecodeProfileBorder(In); }};
// Wild is not in the bytes, so the round trip leaves it empty.
const Codec<TRenameInfo> kRename{
    [](const TRenameInfo& I, std::span<char> Out) { return EncodeProfileRename(I, Out); },
    [](const TRenameInfo& I) { return EncodeProfileRename(I); },
    [](QByteArrayView In) { return DecodeProfileRename(In, QString()); }};

std::vector<LayoutCase> LayoutCases() {
  std::vector<LayoutCase> Cases;

  TJpgFormatInfo Jpg;
  // Distinct bytes here and in other wide values expose byte-order and width errors.
  Jpg.Quality = 0x0A0B0C0D;
  // Stored as two's complement: -2 is FE FF FF FF.
  Jpg.Smooth = -2;
  Jpg.OptimalHuffman = true;
  Jpg.Progressive = false;
  Jpg.KeepExif = true;
  Jpg.KeepIptc = false;
  // Bytes 4 to 7 are not listed, so the encoder must leave them as it found them. The flag bytes
  // 12 to 15 follow the ByteCases offsets: Huffman at 12, Iptc at 15.
  Cases.push_back(FormatCase(
      "Jpg", Jpg, 16,
      {{0, Le32(0x0A0B0C0D)}, {8, Bytes({0xFE, 0xFF, 0xFF, 0xFF})}, {12, Bytes({1, 0, 1, 0})}}));

  Cases.push_back(FormatCase("Bmp", TBmpFormatInfo{3, 1}, 8, {{0, Le32(3)}, {4, Le32(1)}}));

  TPngFormatInfo Png;
  Png.BitDepth = 2;
  Png.Compression = 9;
  Png.Filter = 5;
  Png.Interlaced = true;
  // Interlaced takes a single byte at 12, and bytes 13 to 15 stay untouched.
  Cases.push_back(
      FormatCase("Png", Png, 16, {{0, Le32(2)}, {4, Le32(9)}, {8, Le32(5)}, {12, Bytes({1})}}));

  TPdfProfileFormatInfo Pdf;
  Pdf.PageSizeIndex = 12;
  Pdf.Compression = 0x01020304;
  Pdf.InOneDoc = true;
  Cases.push_back(
      FormatCase("Pdf", Pdf, 12, {{0, Le32(12)}, {4, Le32(0x01020304)}, {8, Bytes({1})}}));

  // Compression first, the reverse of the job record.
  TTgaFormatInfo Tga;
  Tga.BitDepth = 2;
  Tga.Compression = 1;
  // Bytes 8 to 15 are never written.
  Cases.push_back(FormatCase("Tga", Tga, 16, {{0, Le32(1)}, {4, Le32(2)}}));

  TTiffProfileFormatInfo Tiff;
  Tiff.Compression = 7;
  Tiff.InOneDoc = true;
  Tiff.BitDepth = 3;
  Tiff.JpegQuality = 65;
  Tiff.ZipLevel = 2;
  Tiff.KeepExif = false;
  Tiff.KeepIptc = true;
  // InOneDoc is one byte at 4 with 5 to 7 untouched; KeepExif and KeepIptc are bytes 20 and 21.
  Cases.push_back(FormatCase("Tiff", Tiff, 24,
                             {{0, Le32(7)},
                              {4, Bytes({1})},
                              {8, Le32(3)},
                              {12, Le32(65)},
                              {16, Le32(2)},
                              {20, Bytes({0, 1})}}));

  TGifProfileFormatInfo Gif;
  Gif.DelayMs = 1500;
  Gif.Animated = true;
  Gif.Interlaced = true;
  Cases.push_back(FormatCase("GifAnimated", Gif, 8, {{0, Le32(1500)}, {4, Bytes({1, 1})}}));
  Gif.Animated = false;
  // The same record with Animated false: DelayMs is still 1500 but must not be written, so only
  // the flag bytes are listed.
  Cases.push_back(FormatCase("GifStill", Gif, 8, {{4, Bytes({0, 1})}}));

  // Nothing is written, yet encode and decode must still require exactly four bytes.
  Cases.push_back(FormatCase("Psd", TPsdFormatInfo{}, 4, {}));

  Cases.push_back(FormatCase("Pcx", TPcxFormatInfo{1, 3}, 8, {{0, Le32(1)}, {4, Le32(3)}}));

  TIcoFormatInfo Ico;
  Ico.Colors256 = true;
  Ico.AutoSize = false;
  Ico.Sizes = icoSize48 | icoSize32 | icoSize16;
  // Three single bytes: Colors256, AutoSize, then a mask of sizes, which ByteCases allows up to
  // seven bits.
  Cases.push_back(FormatCase("Ico", Ico, 3, {{0, Bytes({1, 0, 0x58})}}));

  TCorrectionInfo Correction;
  Correction.Brightness = -40;
  Correction.Contrast = 25;
  Correction.Saturation = 0x0A0B0C0D;
  Correction.Blur = 5;
  Correction.Sharpen = 7;
  Correction.Grayscale = true;
  Correction.IsPre = true;
  // Brightness -40 is D8 FF FF FF. IsPre is set but no byte is listed for it, so it must not reach
  // the record and comes back as its default.
  Cases.push_back(MakeCase("Correction", 24, Correction, kCorrection,
                           {{0, Bytes({0xD8, 0xFF, 0xFF, 0xFF})},
                            {4, Le32(25)},
                            {8, Le32(0x0A0B0C0D)},
                            {12, Le32(5)},
                            {16, Le32(7)},
                            {20, Bytes({1})}}));

  // Only the kind is stored; the sub-record and the canvas size are not.
  TResizeInfo Size;
  Size.ResizeType = rtByPercent;
  Size.PInfo = std::make_shared<TResizeSubInfo>(TResizeByPercentInfo{150, 2});
  Size.Width = 640;
  Size.Height = 480;
  // Kind byte 1 is by-percent and 0xFF is none; bytes 1 to 15 are never touched.
  Cases.push_back(MakeCase("SizeByPercent", 16, Size, kSize, {{0, Bytes({1})}}));
  Cases.push_back(MakeCase("SizeNone", 16, TResizeInfo{}, kSize, {{0, Bytes({0xFF})}}));

  // 800.6 and 600.5 are stored as the whole numbers 801 and 600 (a half goes to the even side).
  TResizeBySizeInfo BySize;
  BySize.Width = 800.6f;
  BySize.Height = 600.5f;
  BySize.Unit = 1;
  BySize.Resolution = 300;
  BySize.Rule = 2;
  BySize.Switch = true;
  BySize.Mode = 2;
  BySize.Filter = 0x01020304;
  BySize.Background = 0x00102030;
  // Unit is one byte at 8, Resolution at 12, Rule, Switch and Mode are bytes 16 to 18, Filter at
  // 20, and Background at 24 stored little-endian (0x00102030 gives 30 20 10 00).
  Cases.push_back(MakeCase("BySizeCentre", 28, BySize, kBySize,
                           {{0, Bytes({0x00, 0x40, 0x48, 0x44})},
                            {4, Bytes({0x00, 0x00, 0x16, 0x44})},
                            {8, Bytes({1})},
                            {12, Le32(300)},
                            {16, Bytes({2, 1, 2})},
                            {20, Le32(0x01020304)},
                            {24, Bytes({0x30, 0x20, 0x10, 0x00})}}));
  // With Rule 1 the background is not stored, so bytes 24 to 27 must keep the fill; see
  // BackgroundTravelsOnlyForCanvasRules.
  BySize.Rule = 1;
  BySize.Switch = false;
  Cases.push_back(MakeCase("BySizeStretch", 28, BySize, kBySize,
                           {{0, Bytes({0x00, 0x40, 0x48, 0x44})},
                            {4, Bytes({0x00, 0x00, 0x16, 0x44})},
                            {8, Bytes({1})},
                            {12, Le32(300)},
                            {16, Bytes({1, 0, 2})},
                            {20, Le32(0x01020304)}}));

  Cases.push_back(MakeCase("ByPercent", 8, TResizeByPercentInfo{150, 0}, kByPercent,
                           {{0, Le32(150)}, {4, Le32(0)}}));

  TBorderInfo Border;
  Border.Left = 10;
  Border.Right = 20;
  Border.Top = 30;
  Border.Bottom = 0x01020304;
  Border.Color = 0x00FF8000;
  Border.BorderMethod = 1;
  Border.ApplyBorder = true;
  Border.Mode = false;
  // Color 0x00FF8000 is stored as 00 80 FF 00; ApplyBorder and Mode are bytes 24 and 25.
  Cases.push_back(MakeCase("Border", 28, Border, kBorder,
                           {{0, Le32(10)},
                            {4, Le32(20)},
                            {8, Le32(30)},
                            {12, Le32(0x01020304)},
                            {16, Bytes({0x00, 0x80, 0xFF, 0x00})},
                            {20, Le32(1)},
                            {24, Bytes({1, 0})}}));

  TRenameInfo Rename;
  Rename.Index = 2;
  Rename.Wild = QStringLiteral("{Original_Name}_x");
  Rename.IsAdvance = true;
  // Bytes 4 to 7 belong to no field; Wild is not stored.
  Cases.push_back(MakeCase("Rename", 12, Rename, kRename, {{0, Le32(2)}, {8, Bytes({1})}}));

  return Cases;
}

class EngineProfileLayout : public testing::TestWithParam<LayoutCase> {};

// The 0xAA fill reveals stray writes; the zero-filled encoder must give the same fields over
// zeros.
TEST_P(EngineProfileLayout, WritesTheListedBytesAndNothingElse) {
  const LayoutCase& C = GetParam();
  QByteArray Buffer = Filled(C.Size, char(0xAA));
  ASSERT_TRUE(C.EncodeInto(Whole(Buffer)));
  EXPECT_EQ(Hex(Buffer), Hex(C.Expected(char(0xAA))));
  EXPECT_EQ(Hex(C.EncodeZeroFilled()), Hex(C.Expected(0)));
}

TEST_P(EngineProfileLayout, DecodeReadsOnlyTheListedBytes) {
  const LayoutCase& C = GetParam();
  // The unlisted bytes hold 0xAA; decoding must ignore them and give back the same fields.
  EXPECT_EQ(Hex(C.DecodeThenEncode(C.Expected(char(0xAA)))), Hex(C.Expected(0)));
  // Decoding from zeros must give the same result, so the fill never affects the decode.
  EXPECT_EQ(Hex(C.DecodeThenEncode(C.Expected(0))), Hex(C.Expected(0)));
}

TEST_P(EngineProfileLayout, RefusesBuffersOfAnotherSize) {
  const LayoutCase& C = GetParam();
  // Sizes 0, one short and one long: the encoder must fail without writing anything, and the
  // decoder must refuse the resized bytes.
  for (qsizetype Size : {qsizetype{0}, C.Size - 1, C.Size + 1}) {
    SCOPED_TRACE(Size);
    QByteArray Buffer = Filled(Size, char(0xAA));
    EXPECT_FALSE(C.EncodeInto(Whole(Buffer)));
    EXPECT_EQ(Buffer, Filled(Size, char(0xAA)));

    QByteArray Stored = C.Expected(0);
    // Growing pads with zeros and shrinking truncates, so the listed fields stay intact wherever
    // they fit.
    Stored.resize(Size, '\0');
    EXPECT_TRUE(C.DecodeThenEncode(Stored).isEmpty());
  }
}

// Case names become test names, so each must be unique and usable as a gtest name.
INSTANTIATE_TEST_SUITE_P(Records, EngineProfileLayout, testing::ValuesIn(LayoutCases()),
                         [](const testing::TestParamInfo<LayoutCase>& Info) {
                           return Info.param.Name;
                         });

// One byte of an otherwise valid record replaced; Accepted tells whether the value is in range.
struct ByteCase {
  const char* Name;
  std::function<QByteArray()> Valid;
  std::function<bool(QByteArrayView)> Decodes;
  qsizetype Offset;
  int Value;
  bool Accepted;
};

void PrintTo(const ByteCase& C, std::ostream* Os) {
  *Os << C.Name;
}

// Every case starts from an all-zero record, which must decode. Boolean bytes accept 0 and 1 and
// refuse 2. The size kind accepts 0, 1 and 255; Unit goes up to 2, Rule up to 3 and Mode up to 2.
std::vector<ByteCase> ByteCases() {
  const auto Format = [](TImageFormat F) {
    return [F](QByteArrayView In) { return DecodeProfileFormat(F, In).has_value(); };
  };
  const auto Zeros = [](qsizetype Size) { return [Size] { return QByteArray(Size, '\0'); }; };
  const auto Correction = [](QByteArrayView In) { return DecodeProfileCorrection(In).has_value(); };
  const auto Size = [](QByteArrayView In) { return DecodeProfileSize(In).has_value(); };
  const auto BySize = [](QByteArrayView In) { return DecodeProfileBySize(In).has_value(); };
  const auto Border = [](QByteArrayView In) { return DecodeProfileBorder(In).has_value(); };
  const auto Rename = [](QByteArrayView In) { return DecodeProfileRename(In, {}).has_value(); };
  return {
      {"JpgHuffman2", Zeros(16), Format(ifJpg), 12, 2, false},
      {"JpgIptcFF", Zeros(16), Format(ifJpg), 15, 0xFF, false},
      {"PngInterlaced2", Zeros(16), Format(ifPng), 12, 2, false},
      {"PdfInOneDoc2", Zeros(12), Format(ifPdf), 8, 2, false},
      {"TiffInOneDoc2", Zeros(24), Format(ifTiff), 4, 2, false},
      {"TiffExif2", Zeros(24), Format(ifTiff), 20, 2, false},
      {"TiffIptc2", Zeros(24), Format(ifTiff), 21, 2, false},
      {"GifAnimated2", Zeros(8), Format(ifGif), 4, 2, false},
      {"GifInterlaced2", Zeros(8), Format(ifGif), 5, 2, false},
      {"IcoColors2", Zeros(3), Format(ifIco), 0, 2, false},
      {"IcoAutoSize2", Zeros(3), Format(ifIco), 1, 2, false},
      {"IcoAllSevenSizes", Zeros(3), Format(ifIco), 2, 0x7F, true},
      {"IcoEighthSizeBit", Zeros(3), Format(ifIco), 2, 0x80, false},
      {"CorrectionGray2", Zeros(24), Correction, 20, 2, false},
      {"SizeBySize", Zeros(16), Size, 0, 0, true},
      {"SizeByPercent", Zeros(16), Size, 0, 1, true},
      {"SizeNone", Zeros(16), Size, 0, 255, true},
      {"SizeKind2", Zeros(16), Size, 0, 2, false},
      {"SizeKind254", Zeros(16), Size, 0, 254, false},
      {"BySizeUnitMm", Zeros(28), BySize, 8, 2, true},
      {"BySizeUnit3", Zeros(28), BySize, 8, 3, false},
      {"BySizeRuleCrop", Zeros(28), BySize, 16, 3, true},
      {"BySizeRule4", Zeros(28), BySize, 16, 4, false},
      {"BySizeSwitch2", Zeros(28), BySize, 17, 2, false},
      {"BySizeModeReduce", Zeros(28), BySize, 18, 2, true},
      {"BySizeMode3", Zeros(28), BySize, 18, 3, false},
      {"BorderApply2", Zeros(28), Border, 24, 2, false},
      {"BorderMode2", Zeros(28), Border, 25, 2, false},
      {"RenameAdvance2", Zeros(12), Rename, 8, 2, false},
  };
}

class EngineProfileLayoutBytes : public testing::TestWithParam<ByteCase> {};

TEST_P(EngineProfileLayoutBytes, DecodeChecksBooleanAndEnumerationBytes) {
  const ByteCase& C = GetParam();
  QByteArray Stored = C.Valid();
  ASSERT_TRUE(C.Decodes(Stored));
  // 0x80 and 0xFF become negative chars but keep the same byte.
  Stored[C.Offset] = static_cast<char>(C.Value);
  EXPECT_EQ(C.Decodes(Stored), C.Accepted);
}

INSTANTIATE_TEST_SUITE_P(Bytes, EngineProfileLayoutBytes, testing::ValuesIn(ByteCases()),
                         [](const testing::TestParamInfo<ByteCase>& Info) {
                           return std::string(Info.param.Name);
                         });

TEST(EngineProfileLayoutFormat, DecodeGivesTheRecordOfTheRequestedFormat) {
  // A zero record of each format's declared size must decode to variant alternative F.
  for (int F = 0; F < kImageFormatCount; ++F) {
    SCOPED_TRACE(F);
    const auto Format = static_cast<TImageFormat>(F);
    const auto Decoded =
        DecodeProfileFormat(Format, QByteArray(ProfileFormatRecordSize(Format), 0));
    ASSERT_TRUE(Decoded.has_value());
    EXPECT_EQ(Decoded->index(), static_cast<std::size_t>(F));
  }
}

TEST(EngineProfileLayoutFormat, FormatsOutsideTheTableHaveNoLayout) {
  // Formats 10, 11 and 255 report size 0 and decode at no length.
  for (int F : {10, 11, 255}) {
    SCOPED_TRACE(F);
    const auto Format = static_cast<TImageFormat>(F);
    EXPECT_EQ(ProfileFormatRecordSize(Format), 0);
    for (qsizetype Size : {0, 3, 4, 8, 16})
      EXPECT_FALSE(DecodeProfileFormat(Format, QByteArray(Size, 0)).has_value());
  }
}

TEST(EngineProfileLayoutFormat, TgaReadsCompressionBeforeBitDepth) {
  // Bytes 8 to 15 hold 0xAA and must be ignored.
  const QByteArray Stored = Le32(1) + Le32(2) + QByteArray(8, char(0xAA));
  const auto Decoded = DecodeProfileFormat(ifTga, Stored);
  ASSERT_TRUE(Decoded.has_value());
  const auto& Tga = std::get<TTgaFormatInfo>(*Decoded);
  EXPECT_EQ(Tga.Compression, 1);
  EXPECT_EQ(Tga.BitDepth, 2);
}

TEST(EngineProfileLayoutFormat, GifDelayIsReadOnlyWhenAnimated) {
  // Animated byte 0 means the stored delay of 1000 is ignored and the default is kept; byte 5
  // still sets Interlaced.
  const QByteArray Still = Le32(1000) + Bytes({0, 1, 0, 0});
  const auto StillGif = DecodeProfileFormat(ifGif, Still);
  ASSERT_TRUE(StillGif.has_value());
  EXPECT_EQ(std::get<TGifProfileFormatInfo>(*StillGif).DelayMs, TGifProfileFormatInfo{}.DelayMs);
  EXPECT_TRUE(std::get<TGifProfileFormatInfo>(*StillGif).Interlaced);

  const QByteArray Animated = Le32(1000) + Bytes({1, 0, 0, 0});
  const auto AnimatedGif = DecodeProfileFormat(ifGif, Animated);
  ASSERT_TRUE(AnimatedGif.has_value());
  EXPECT_EQ(std::get<TGifProfileFormatInfo>(*AnimatedGif).DelayMs, 1000);
  EXPECT_TRUE(std::get<TGifProfileFormatInfo>(*AnimatedGif).Animated);
}

TEST(EngineProfileLayoutSize, BackgroundTravelsOnlyForCanvasRules) {
  const TColor Default = TResizeBySizeInfo{}.Background;
  for (std::uint8_t Rule : {0, 1, 2, 3}) {
    SCOPED_TRACE(int(Rule));
    // Rules 2 and 3 write the background at byte 24. Rules 0 and 1 leave the 0xAA bytes there, and
    // decoding gives the default colour instead of that pattern.
    const bool Stored = Rule == 2 || Rule == 3;

    TResizeBySizeInfo Info;
    Info.Rule = Rule;
    Info.Background = 0x00123456;
    QByteArray Buffer = Filled(kProfileBySizeSize, char(0xAA));
    ASSERT_TRUE(EncodeProfileBySize(Info, Whole(Buffer)));
    EXPECT_EQ(Hex(Buffer.mid(24)), Hex(Stored ? Le32(0x00123456) : Filled(4, char(0xAA))));

    const auto Decoded = DecodeProfileBySize(Buffer);
    ASSERT_TRUE(Decoded.has_value());
    EXPECT_EQ(Decoded->Background, Stored ? TColor{0x00123456} : Default);
  }
}

TEST(EngineProfileLayoutSize, DecodedSizeRecordWaitsForItsSubRecord) {
  // Only byte 0 is meaningful: PInfo stays null and Width and Height stay 0.
  // ProfileSizeSubRecordSize gives the sub-record length for each kind, and 0 for none.
  QByteArray Stored = Filled(kProfileSizeSize, char(0xAA));
  Stored[0] = char(rtBySize);
  const auto Decoded = DecodeProfileSize(Stored);
  ASSERT_TRUE(Decoded.has_value());
  EXPECT_EQ(Decoded->ResizeType, rtBySize);
  EXPECT_EQ(Decoded->PInfo, nullptr);
  EXPECT_EQ(Decoded->Width, 0);
  EXPECT_EQ(Decoded->Height, 0);

  EXPECT_EQ(ProfileSizeSubRecordSize(rtBySize), kProfileBySizeSize);
  EXPECT_EQ(ProfileSizeSubRecordSize(rtByPercent), kProfileByPercentSize);
  EXPECT_EQ(ProfileSizeSubRecordSize(kResizeNone), 0);
}

TEST(EngineProfileLayoutRename, WildComesFromBesideTheBytes) {
  TRenameInfo Info;
  Info.Index = 0;
  // The non-ASCII wildcard is not stored: bytes 4 to 7 stay zero, and decoding takes Wild from its
  // second argument.
  Info.Wild = QStringLiteral("{Original_Name}_ä");
  Info.IsAdvance = true;
  const QByteArray Stored = EncodeProfileRename(Info);
  EXPECT_EQ(Hex(Stored.mid(4, 4)), Hex(QByteArray(4, 0)));

  const auto Decoded = DecodeProfileRename(Stored, Info.Wild);
  ASSERT_TRUE(Decoded.has_value());
  EXPECT_EQ(Decoded->Index, 0);
  EXPECT_EQ(Decoded->Wild, Info.Wild);
  EXPECT_TRUE(Decoded->IsAdvance);
}

}  // namespace
}  // namespace lumora
