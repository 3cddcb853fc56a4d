/*
 * Answers questions about a format's options by walking its entry of kFormatTable, and builds and
 * converts the settings records those options describe. DefaultFormatSettings first makes the
 * variant hold the format's own record, picked by the format's index, then writes each option's
 * start value through that option's field accessor. NormalizeFormatSettings and OptionApplies find
 * the options from the alternative the record holds, so they rely on the variant's alternatives
 * being in TImageFormat order. JobFormatOf turns a profile record into the job's record, resolving
 * the PDF page row to points.
 */
#include "base/format_options.h"

#include "base/format_table.h"

#include <type_traits>
#include <utility>

namespace lumora {

namespace {

// A default record of the format by its index in the variant.
template <std::size_t... I>
TProfileFormatInfo RecordOfIndex(std::size_t Index, std::index_sequence<I...>) {
  // The fold compares Index with every alternative index and emplaces only the matching one; an
  // Index past the last alternative leaves Result on the variant's first alternative, which
  // default construction gives it.
  TProfileFormatInfo Result;
  ((Index == I ? void(Result.emplace<I>()) : void()), ...);
  return Result;
}

}  // namespace

std::span<const TFormatOption> FormatOptions(TImageFormat Format) {
  // A format at or past kImageFormatCount gets an empty span, so every lookup below finds nothing
  // for it.
  if (static_cast<int>(Format) >= kImageFormatCount) return {};
  return kFormatTable[static_cast<std::size_t>(Format)].Options;
}

const TFormatOption* FindFormatOption(TImageFormat Format, std::string_view Key) {
  for (const TFormatOption& Option : FormatOptions(Format))
    if (Option.Key == Key) return &Option;
  return nullptr;
}

const TFormatOption* OneDocumentOption(TImageFormat Format) {
  for (const TFormatOption& Option : FormatOptions(Format))
    if (Option.OneDocument) return &Option;
  return nullptr;
}

int OptionRowValue(TImageFormat Format, std::string_view Key, int Index) {
  const TFormatOption* Option = FindFormatOption(Format, Key);
  // A missing option or a row outside its list gives 0, e.g. Index 4 of the four-row indexed depth
  // list.
  if (!Option || Index < 0 || Index >= static_cast<int>(Option->Rows.size())) return 0;
  return Option->Rows[static_cast<std::size_t>(Index)].Value;
}

bool OptionApplies(const TFormatOption& Option, const TProfileFormatInfo& Settings) {
  if (Option.Needs.empty()) return true;
  // A Needs key that names no option of the record's format makes the option not apply.
  const TFormatOption* Flag =
      FindFormatOption(static_cast<TImageFormat>(Settings.index()), Option.Needs);
  return Flag && Flag->Field.Get(Settings) == Option.NeedsValue;
}

TProfileFormatInfo DefaultFormatSettings(TImageFormat Format, bool CommandLine) {
  TProfileFormatInfo Settings =
      RecordOfIndex(static_cast<std::size_t>(Format),
                    std::make_index_sequence<std::variant_size_v<TProfileFormatInfo>>{});
  // Only fields that have an option are overwritten; other fields keep the record's own
  // initializers.
  for (const TFormatOption& Option : FormatOptions(Format))
    Option.Field.Set(Settings, Option.StartValue(CommandLine));
  return Settings;
}

void NormalizeFormatSettings(TProfileFormatInfo& Settings) {
  // E.g. a GIF record with animated at 0 gets delay-ms back to 100, the option's Default rather
  // than any command-line start.
  for (const TFormatOption& Option : FormatOptions(static_cast<TImageFormat>(Settings.index())))
    if (!OptionApplies(Option, Settings)) Option.Field.Set(Settings, Option.Default);
}

TFormatInfo JobFormatOf(const TProfileFormatInfo& Settings, const QString& PdfCreator) {
  return std::visit(
      [&PdfCreator](const auto& Record) -> TFormatInfo {
        using T = std::decay_t<decltype(Record)>;
        if constexpr (std::is_same_v<T, TPdfProfileFormatInfo>) {
          // A page row outside the list falls back to the row a default-constructed PDF profile
          // record holds.
          const bool Listed =
              Record.PageSizeIndex >= 0 && Record.PageSizeIndex < int(kPdfPageSizes.size());
          const TPdfPageSize& Page = kPdfPageSizes[static_cast<std::size_t>(
              Listed ? Record.PageSizeIndex : TPdfProfileFormatInfo{}.PageSizeIndex)];
          TPdfFormatInfo Pdf;
          Pdf.Compression = Record.Compression;
          Pdf.PageW = Page.Width;
          Pdf.pageH = Page.Height;
          Pdf.Creator = PdfCreator;
          return Pdf;
        } else if constexpr (std::is_same_v<T, TTiffProfileFormatInfo>) {
          return TTiffFormatInfo{.Compression = Record.Compression,
                                 .BitDepth = Record.BitDepth,
                                 .JpegQuality = Record.JpegQuality,
                                 .ZipLevel = Record.ZipLevel,
                                 .KeepExif = Record.KeepExif,
                                 .KeepIptc = Record.KeepIptc};
        } else if constexpr (std::is_same_v<T, TGifProfileFormatInfo>) {
          // The record holds hundredths of a second between frames.
          return TGifFormatInfo{.DelayTime = Record.DelayMs / 10,
                                .Animated = Record.Animated,
                                .Interlaced = Record.Interlaced};
        } else {
          // Each remaining profile record is also an alternative of the job variant and is copied
          // into it unchanged.
          return TFormatInfo(std::in_place_type<T>, Record);
        }
      },
      Settings);
}

}  // namespace lumora
