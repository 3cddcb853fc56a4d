// Each output format's options, described once. The format pages fill their lists and bind their
// controls from these tables, the command line derives its format options, their checks and their
// help from them, the profile file reads and writes the format record by them, and the writer
// parameters take depths and icon sizes from their rows.
//
// An option is one field of the format's settings record, the record a profile keeps
// (TProfileFormatInfo): it holds everything the format page shows, the one-document switch and the
// PDF page row included. The job's record is derived from it (JobFormatOf).
//
// The order of a format's options is the order of the profile file's attributes, so it stays.
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "base/records.h"

namespace lumora {

enum class TOptionKind : std::uint8_t {
  Flag,     // a check box: 0 or 1
  Number,   // a slider or an edit: Min to Max
  Choice,   // a list: the index of the chosen row
  SizeSet,  // one check box per row: a bit set, bit N for row N
};

// A row of a list (Choice) or of a set of boxes (SizeSet).
struct TOptionRow {
  const char* Caption;  // as the list shows it: the source text of its translation
  const char* Cli;      // as the command line and the profile file's bit lists spell it
  int Value = 0;        // what the row stands for where that is a number: bits per pixel, pixels
};

// Reads and writes one field of a settings record as an int.
struct TFieldAccess {
  int (*Get)(const TProfileFormatInfo&) = nullptr;
  void (*Set)(TProfileFormatInfo&, int) = nullptr;
};

struct TFormatOption {
  std::string_view Key;  // the attribute in the profile file
  TOptionKind Kind = TOptionKind::Flag;
  TFieldAccess Field;
  int Default = 0;  // the record's start value, which is also the control's
  int Min = 0;      // Number
  int Max = 0;
  std::span<const TOptionRow> Rows = {};  // Choice, SizeSet
  // The control on the format page; for a SizeSet the prefix of its boxes, each named by the
  // prefix and the row's command-line spelling.
  std::string_view Control = {};
  // Command line: the option without "--" (empty: not offered there), the name of its value in
  // the help, what it does, and its start value when the command line's differs.
  std::string_view Cli = {};
  std::string_view CliValue = {};
  std::string_view Help = {};
  int CliDefault = -1;     // -1: Default
  bool CliClears = false;  // a flag the option turns off (--strip-exif clears keep-exif)
  // A SizeSet's command line also takes "auto", which turns this flag on (a list turns it off).
  std::string_view CliAuto = {};
  // The field means something only while the flag Needs holds NeedsValue (the GIF delay while
  // animated, the icon sizes while not automatic): a profile keeps it, and a page or a profile
  // applies it, only then.
  std::string_view Needs = {};
  int NeedsValue = 1;
  // The format's one-document switch ("In one document", "Animated Gif").
  bool OneDocument = false;

  int StartValue(bool CommandLine) const {
    return CommandLine && CliDefault >= 0 ? CliDefault : Default;
  }
};

namespace format_options_detail {
template <typename>
struct TMemberOf;
template <typename R, typename T>
struct TMemberOf<T R::*> {
  using Record = R;
  using Type = T;
};
template <auto Member>
int GetField(const TProfileFormatInfo& Info) {
  using M = TMemberOf<decltype(Member)>;
  return static_cast<int>(std::get<typename M::Record>(Info).*Member);
}
template <auto Member>
void SetField(TProfileFormatInfo& Info, int Value) {
  using M = TMemberOf<decltype(Member)>;
  std::get<typename M::Record>(Info).*Member = static_cast<typename M::Type>(Value);
}
}  // namespace format_options_detail

// The accessor of a record field, e.g. FieldOf<&TJpgFormatInfo::Quality>().
template <auto Member>
constexpr TFieldAccess FieldOf() {
  return {&format_options_detail::GetField<Member>, &format_options_detail::SetField<Member>};
}

// ---- Rows shared by several formats ----

// The translation context of the rows' captions.
inline constexpr const char* kFormatOptionContext = "lumora::TFormatPanel";

inline constexpr TOptionRow kIndexedDepthRows[] = {
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "24(True color, RGB)"), "24", 24},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "8(Indexed)"), "8", 8},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "4(Indexed)"), "4", 4},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "1(Indexed)"), "1", 1},
};

inline constexpr TOptionRow kNoneRleRows[] = {
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "Uncompressed"), "none"},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "RLE(Only 16 or 256 color bitmap)"), "rle"},
};

// ---- Jpeg ----

inline constexpr TFormatOption kJpgOptions[] = {
    {.Key = "quality",
     .Kind = TOptionKind::Number,
     .Field = FieldOf<&TJpgFormatInfo::Quality>(),
     .Default = 80,
     .Min = 0,
     .Max = 100,
     .Control = "sksl_JpgQuality",
     .Cli = "quality",
     .CliValue = "N",
     .Help = "JPEG quality"},
    {.Key = "smooth",
     .Kind = TOptionKind::Number,
     .Field = FieldOf<&TJpgFormatInfo::Smooth>(),
     .Default = 0,
     .Min = 0,
     .Max = 100,
     .Control = "sksl_jpgSmooth",
     .Cli = "smooth",
     .CliValue = "N",
     .Help = "JPEG smoothing"},
    {.Key = "optimal-huffman",
     .Field = FieldOf<&TJpgFormatInfo::OptimalHuffman>(),
     .Control = "cb_jpgHuffman",
     .Cli = "optimize",
     .Help = "JPEG optimised Huffman tables"},
    {.Key = "progressive",
     .Field = FieldOf<&TJpgFormatInfo::Progressive>(),
     .Control = "cb_jpgProgressive",
     .Cli = "progressive",
     .Help = "JPEG progressive"},
    {.Key = "keep-exif",
     .Field = FieldOf<&TJpgFormatInfo::KeepExif>(),
     .Default = 1,
     .Control = "cb_jpgExif",
     .Cli = "strip-exif",
     .Help = "do not keep EXIF",
     .CliClears = true},
    {.Key = "keep-iptc",
     .Field = FieldOf<&TJpgFormatInfo::KeepIptc>(),
     .Default = 1,
     .Control = "cb_jpgIptc",
     .Cli = "strip-iptc",
     .Help = "do not keep IPTC",
     .CliClears = true},
};

// ---- Bmp ----

inline constexpr TFormatOption kBmpOptions[] = {
    {.Key = "bit-depth",
     .Kind = TOptionKind::Choice,
     .Field = FieldOf<&TBmpFormatInfo::BitDepth>(),
     .Rows = kIndexedDepthRows,
     .Control = "cbb_bmpBitDepth",
     .Cli = "depth",
     .CliValue = "N"},
    {.Key = "compression",
     .Kind = TOptionKind::Choice,
     .Field = FieldOf<&TBmpFormatInfo::Compression>(),
     .Rows = kNoneRleRows,
     .Control = "cbb_bmpCompression",
     .Cli = "compression",
     .CliValue = "C"},
};

// ---- Png ----

inline constexpr TOptionRow kPngDepthRows[] = {
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "32(True color, RGBA)"), "32", 32},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "24(True color)"), "24", 24},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "8(Indexed)"), "8", 8},
};
inline constexpr TOptionRow kPngCompressionRows[] = {
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "0(No compression)"), "0"},
    {"1", "1"},
    {"2", "2"},
    {"3", "3"},
    {"4", "4"},
    {"5", "5"},
    {"6", "6"},
    {"7", "7"},
    {"8", "8"},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "9(Best compression)"), "9"},
};
inline constexpr TOptionRow kPngFilterRows[] = {
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "None"), "none"},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "Sub"), "sub"},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "Paeth"), "paeth"},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "Up"), "up"},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "Avg"), "avg"},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "All"), "all"},
};

inline constexpr TFormatOption kPngOptions[] = {
    {.Key = "bit-depth",
     .Kind = TOptionKind::Choice,
     .Field = FieldOf<&TPngFormatInfo::BitDepth>(),
     .Rows = kPngDepthRows,
     .Control = "cbb_pngBitDepth",
     .Cli = "depth",
     .CliValue = "N"},
    {.Key = "compression",
     .Kind = TOptionKind::Choice,
     .Field = FieldOf<&TPngFormatInfo::Compression>(),
     .Default = 6,
     .Rows = kPngCompressionRows,
     .Control = "cbb_pngCompression",
     .Cli = "compression",
     .CliValue = "C"},
    {.Key = "filter",
     .Kind = TOptionKind::Choice,
     .Field = FieldOf<&TPngFormatInfo::Filter>(),
     .Rows = kPngFilterRows,
     .Control = "cbb_pngFilter",
     .Cli = "png-filter",
     .CliValue = "F",
     .Help = "PNG filter"},
    {.Key = "interlaced",
     .Field = FieldOf<&TPngFormatInfo::Interlaced>(),
     .Control = "cb_pngInterlaced",
     .Cli = "interlaced",
     .Help = "PNG Adam7"},
};

// ---- Pdf ----

struct TPdfPageSize {
  std::string_view Caption;  // shown as it stands, typing slips included
  std::string_view Cli;      // the command line's name of the page
  std::int32_t Width;        // points of 1/72 inch (PageW)
  std::int32_t Height;       // pageH
};

// Rows of the PDF page-size list; a PDF settings record stores the row index. The point sizes
// are the table's own, not computed from the captions.
inline constexpr std::array<TPdfPageSize, 13> kPdfPageSizes{{
    {"A0 840 x 1189 mm", "A0", 2380, 3360},
    {"A1 594 x 840 mm", "A1", 1684, 2380},
    {"A2 420 x 594 mm", "A2", 1190, 1684},
    {"A3 279 x 420 mm", "A3", 842, 1190},
    {"A4 210 x 279 mm", "A4", 595, 842},
    {"A5 148 x 210 mm", "A5", 421, 595},
    {"A6 105 x 148 mm", "A6", 297, 421},
    {"B5 177 x 250 mm", "B5", 501, 709},
    {"Letter 8.5 x 11 inch", "Letter", 612, 792},
    {"Legal 8.5 x 14 inch", "Legal", 612, 1008},
    {"Ledger 17 x 11 inch", "Ledger", 1224, 792},
    {"Tabloid 11 x 17 inch", "Tabloid", 792, 1224},
    {"Tabloid 17 x 22 inch", "Tabloid17x22", 1224, 1728},
}};

inline constexpr auto kPdfPageRows = [] {
  std::array<TOptionRow, kPdfPageSizes.size()> Rows{};
  for (std::size_t I = 0; I < Rows.size(); ++I)
    Rows[I] = {kPdfPageSizes[I].Caption.data(), kPdfPageSizes[I].Cli.data()};
  return Rows;
}();

inline constexpr TOptionRow kPdfCompressionRows[] = {
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "Uncompressed"), "none"},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "RLE"), "rle"},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "G4Fax(Only black/white images)"), "g4"},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "G3Fax(Only black/white images)"), "g3"},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "DCT-jpeg(Only color images)"), "jpeg"},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "LZW"), "lzw"},
};

inline constexpr TFormatOption kPdfOptions[] = {
    {.Key = "page-size",
     .Kind = TOptionKind::Choice,
     .Field = FieldOf<&TPdfProfileFormatInfo::PageSizeIndex>(),
     .Default = 4,
     .Rows = kPdfPageRows,
     .Control = "cbb_pdfPageSize",
     .Cli = "page",
     .CliValue = "SIZE",
     .Help = "PDF page"},
    {.Key = "compression",
     .Kind = TOptionKind::Choice,
     .Field = FieldOf<&TPdfProfileFormatInfo::Compression>(),
     .Rows = kPdfCompressionRows,
     .Control = "cbb_pdfCompression",
     .Cli = "compression",
     .CliValue = "C"},
    {.Key = "in-one-doc",
     .Field = FieldOf<&TPdfProfileFormatInfo::InOneDoc>(),
     .Control = "cb_pdfInOne",
     .OneDocument = true},
};

// ---- Tga ----

inline constexpr TOptionRow kTgaDepthRows[] = {
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "32(True color, RGBA)"), "32", 32},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "24(True color, RGB)"), "24", 24},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "8(Indexed)"), "8", 8},
};
inline constexpr TOptionRow kTgaCompressionRows[] = {
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "Uncompressed"), "none"},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "RLE Compression"), "rle"},
};

inline constexpr TFormatOption kTgaOptions[] = {
    {.Key = "bit-depth",
     .Kind = TOptionKind::Choice,
     .Field = FieldOf<&TTgaFormatInfo::BitDepth>(),
     .Rows = kTgaDepthRows,
     .Control = "cbb_tgaBitDepth",
     .Cli = "depth",
     .CliValue = "N"},
    {.Key = "compression",
     .Kind = TOptionKind::Choice,
     .Field = FieldOf<&TTgaFormatInfo::Compression>(),
     .Rows = kTgaCompressionRows,
     .Control = "cbb_tgaCompression",
     .Cli = "compression",
     .CliValue = "C"},
};

// ---- Tiff ----

// The order is the TIFF writer's compression order, so the index is the writer's value.
inline constexpr TOptionRow kTiffCompressionRows[] = {
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "Uncompressed"), "none"},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "CCITT1D(Black/white)"), "ccitt1d"},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "G3FAX1D(Black/white)"), "g3-1d"},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "G3FAX2D(Black/white)"), "g3-2d"},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "G4FAX(Black/white)"), "g4"},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "LZW"), "lzw"},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "OLDJPEG(True color)"), "ojpeg"},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "JPEG(True color)"), "jpeg"},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "PACKBITS"), "packbits"},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "ZIP"), "zip"},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "DEFLATE)"), "deflate"},
};
inline constexpr int kTiffCompressionLzw = 5;
inline constexpr int kTiffCompressionJpeg = 7;
// Rows 1 to 4 are the fax compressions, for black and white only; depth row 3 is 1 bit.
inline constexpr bool IsBlackAndWhiteTiffCompression(int Row) {
  return Row >= 1 && Row <= 4;
}
inline constexpr int kTiffDepthOneBit = 3;
inline constexpr int kTiffCompressionZip = 9;

inline constexpr TOptionRow kZipLevelRows[] = {
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "Fastest"), "fastest"},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "Normal"), "normal"},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "Max"), "max"},
};

inline constexpr TFormatOption kTiffOptions[] = {
    // A first TIFF of a photo is expected in colour: the page and the command line start on LZW,
    // not on the record's black-and-white default.
    {.Key = "compression",
     .Kind = TOptionKind::Choice,
     .Field = FieldOf<&TTiffProfileFormatInfo::Compression>(),
     .Default = kTiffCompressionLzw,
     .Rows = kTiffCompressionRows,
     .Control = "cbb_tifCompression",
     .Cli = "compression",
     .CliValue = "C"},
    {.Key = "in-one-doc",
     .Field = FieldOf<&TTiffProfileFormatInfo::InOneDoc>(),
     .Control = "cb_tiffInOne",
     .OneDocument = true},
    {.Key = "bit-depth",
     .Kind = TOptionKind::Choice,
     .Field = FieldOf<&TTiffProfileFormatInfo::BitDepth>(),
     .Rows = kIndexedDepthRows,
     .Control = "cbb_tifBitDepth",
     .Cli = "depth",
     .CliValue = "N"},
    {.Key = "jpeg-quality",
     .Kind = TOptionKind::Number,
     .Field = FieldOf<&TTiffProfileFormatInfo::JpegQuality>(),
     .Default = 80,
     .Min = 0,
     .Max = 100,
     .Control = "sksl_tifCompressionQaulity",
     .Cli = "quality",
     .CliValue = "N",
     .Help = "TIFF JPEG quality"},
    {.Key = "zip-level",
     .Kind = TOptionKind::Choice,
     .Field = FieldOf<&TTiffProfileFormatInfo::ZipLevel>(),
     .Rows = kZipLevelRows,
     .Control = "cbb_tifZipLevel",
     .Cli = "zip-level",
     .CliValue = "L",
     .Help = "TIFF ZIP level"},
    {.Key = "keep-exif",
     .Field = FieldOf<&TTiffProfileFormatInfo::KeepExif>(),
     .Default = 1,
     .Control = "cb_tifExif",
     .Cli = "strip-exif",
     .Help = "do not keep EXIF",
     .CliClears = true},
    {.Key = "keep-iptc",
     .Field = FieldOf<&TTiffProfileFormatInfo::KeepIptc>(),
     .Default = 1,
     .Control = "cb_tifIptc",
     .Cli = "strip-iptc",
     .Help = "do not keep IPTC",
     .CliClears = true},
};

// ---- Gif ----

inline constexpr int kGifDelayMinMs = 100;
inline constexpr int kGifDelayMaxMs = 60000;

inline constexpr TFormatOption kGifOptions[] = {
    {.Key = "delay-ms",
     .Kind = TOptionKind::Number,
     .Field = FieldOf<&TGifProfileFormatInfo::DelayMs>(),
     .Default = kGifDelayMinMs,
     .Min = kGifDelayMinMs,
     .Max = kGifDelayMaxMs,
     .Control = "edt_GifFrame",
     .Cli = "delay",
     .CliValue = "MS",
     .Help = "animated GIF frame delay",
     .Needs = "animated"},
    {.Key = "animated",
     .Field = FieldOf<&TGifProfileFormatInfo::Animated>(),
     .Control = "cb_animatedGif",
     .OneDocument = true},
    {.Key = "interlaced",
     .Field = FieldOf<&TGifProfileFormatInfo::Interlaced>(),
     .Control = "cb_gifInterlaced",
     .Cli = "interlaced",
     .Help = "GIF interlaced"},
};

// ---- Pcx ----

// Never shown: PCX output from the main window is always run-length compressed.
inline constexpr TOptionRow kPcxCompressionRows[] = {
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "Uncompressed"), "none"},
    {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "RLE"), "rle"},
};

inline constexpr TFormatOption kPcxOptions[] = {
    {.Key = "compression",
     .Kind = TOptionKind::Choice,
     .Field = FieldOf<&TPcxFormatInfo::Compression>(),
     .Default = 1,
     .Rows = kPcxCompressionRows,
     .Control = "cbb_pcxCompression"},
    {.Key = "bit-depth",
     .Kind = TOptionKind::Choice,
     .Field = FieldOf<&TPcxFormatInfo::BitDepth>(),
     .Rows = kIndexedDepthRows,
     .Control = "cbb_pcxBitDepth",
     .Cli = "depth",
     .CliValue = "N"},
};

// ---- Ico ----

// Bit N of TIcoFormatInfo::Sizes is row N (TIcoSizeBit).
inline constexpr TOptionRow kIcoSizeRows[] = {
    {"256", "256", 256}, {"128", "128", 128}, {"64", "64", 64}, {"48", "48", 48},
    {"32", "32", 32},    {"24", "24", 24},    {"16", "16", 16},
};

inline constexpr TFormatOption kIcoOptions[] = {
    {.Key = "colors256",
     .Field = FieldOf<&TIcoFormatInfo::Colors256>(),
     .Control = "cb_ico256Colors",
     .Cli = "ico-256",
     .Help = "also 8-bit (256-colour) icon images"},
    {.Key = "auto-size",
     .Field = FieldOf<&TIcoFormatInfo::AutoSize>(),
     .Default = 1,
     .Control = "cb_icoAutoSize"},
    {.Key = "sizes",
     .Kind = TOptionKind::SizeSet,
     .Field = FieldOf<&TIcoFormatInfo::Sizes>(),
     .Rows = kIcoSizeRows,
     .Control = "cb_ico",
     .Cli = "ico-sizes",
     .CliValue = "LIST",
     .Help = "icon sizes",
     .CliAuto = "auto-size",
     .Needs = "auto-size",
     .NeedsValue = 0},
};

// ---- Lookups over the tables (format_table.h lists the formats) ----

// The options of a format; empty outside the format table.
std::span<const TFormatOption> FormatOptions(TImageFormat Format);

// The option of a format with that profile key; null when it has none.
const TFormatOption* FindFormatOption(TImageFormat Format, std::string_view Key);

// The format's one-document switch; null for the formats without one.
const TFormatOption* OneDocumentOption(TImageFormat Format);

// The Value of row Index of an option (a depth's bits, an icon's side); 0 outside its rows.
int OptionRowValue(TImageFormat Format, std::string_view Key, int Index);

// True when an option's field means something in Settings (its Needs flag holds its value).
bool OptionApplies(const TFormatOption& Option, const TProfileFormatInfo& Settings);

// The settings record of a format with every option at its start value; the command line's start
// values where it has its own.
TProfileFormatInfo DefaultFormatSettings(TImageFormat Format, bool CommandLine = false);

// Settings as a profile keeps them: a field that means nothing (Needs not met) goes back to its
// start value.
void NormalizeFormatSettings(TProfileFormatInfo& Settings);

// The job's format record for these settings. PDF: the page row becomes its size in points (A4 for
// a row outside the list) and Creator names the program; GIF: the delay in hundredths of a second.
TFormatInfo JobFormatOf(const TProfileFormatInfo& Settings, const QString& PdfCreator);

}  // namespace lumora
