/*
 * Resolves font names and styles for the text watermark. A name counts when Qt's font database has
 * it; otherwise the first of fontconfig's strong substitutes for it that the database has is used.
 * Style bits are tested against a family's real faces, chosen from the pressed toggles, and
 * converted between bit masks and QFont.
 */
#include "watermark/fonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

namespace lumora {

namespace {

// Families that fontconfig binds strongly (or as the same face) to Name, in its order. Weak
// bindings are the generic fallbacks every unknown name gets, so they do not count.
QStringList StrongSubstitutes(const QString& Name) {
  QStringList Result;
  // Only the family is set on the pattern, so the substitution lists what the configuration binds
  // to that name alone; a failed create gives an empty list.
  FcPattern* Pattern = FcPatternCreate();
  if (!Pattern) return Result;
  const QByteArray Utf8 = Name.toUtf8();
  FcPatternAddString(Pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Utf8.constData()));
  // If substitution fails, the list stays empty and the pattern is still destroyed below.
  if (FcConfigSubstitute(nullptr, Pattern, FcMatchPattern)) {
    for (int I = 0;; ++I) {
      FcValue Value;
      FcValueBinding Binding;
      if (FcPatternGetWithBinding(Pattern, FC_FAMILY, I, &Value, &Binding) != FcResultMatch) break;
      if (Value.type == FcTypeString && Binding != FcValueBindingWeak)
        Result << QString::fromUtf8(reinterpret_cast<const char*>(Value.u.s));
    }
  }
  FcPatternDestroy(Pattern);
  return Result;
}

}  // namespace

std::optional<QString> ResolveFontFamily(const QString& Name) {
  // A blank or all-space name is missing before any lookup.
  if (Name.trimmed().isEmpty()) return std::nullopt;
  if (QFontDatabase::hasFamily(Name)) return Name;
  for (const QString& Family : StrongSubstitutes(Name))
    if (QFontDatabase::hasFamily(Family)) return Family;
  return std::nullopt;
}

bool FontStyleAvailable(const QString& Family, std::int32_t Style) {
  const bool WantBold = Style & kFontBold;
  const bool WantItalic = Style & kFontItalic;
  for (const QString& Face : QFontDatabase::styles(Family)) {
    // A face counts as bold from DemiBold weight upward; underline and strikeout bits play no part
    // in the match.
    const bool Bold = QFontDatabase::weight(Family, Face) >= QFont::DemiBold;
    if (Bold == WantBold && QFontDatabase::italic(Family, Face) == WantItalic) return true;
  }
  return false;
}

std::int32_t ResolveFontStyle(const std::function<bool(std::int32_t Style)>& Available, bool Bold,
                              bool Italic, bool Underline, bool Strikeout) {
  std::int32_t Style = 0;
  // Example: a family with only a bold face fails Available(0), takes bold, and then stops,
  // because Available(kFontBold) is now true for the style so far.
  if (!Available(0)) {
    for (std::int32_t Bit : {kFontBold, kFontItalic, kFontUnderline, kFontStrikeout})
      if (!Available(Style) && Available(Bit)) Style |= Bit;
  }
  const std::pair<bool, std::int32_t> Toggles[] = {{Bold, kFontBold},
                                                   {Italic, kFontItalic},
                                                   {Underline, kFontUnderline},
                                                   {Strikeout, kFontStrikeout}};
  // Each toggle is tested as a single bit and never as a combination: bold and italic both pressed
  // give both bits when each is offered alone.
  for (const auto& [Pressed, Bit] : Toggles)
    if (Pressed && Available(Bit)) Style |= Bit;
  return Style;
}

QFont MakeStyledFont(const QString& Family, std::int32_t Style) {
  QFont Font(Family);
  Font.setBold(Style & kFontBold);
  Font.setItalic(Style & kFontItalic);
  Font.setUnderline(Style & kFontUnderline);
  Font.setStrikeOut(Style & kFontStrikeout);
  return Font;
}

std::int32_t FontStyleOf(const QFont& Font) {
  return (Font.bold() ? kFontBold : 0) | (Font.italic() ? kFontItalic : 0) |
         (Font.underline() ? kFontUnderline : 0) | (Font.strikeOut() ? kFontStrikeout : 0);
}

}  // namespace lumora
