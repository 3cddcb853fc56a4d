// Font lookup for the text watermark: family names resolve through Qt's font database and, for
// names that only exist as aliases (a metric-compatible substitute such as "Arial"), through
// fontconfig's strong substitutions. A name that resolves to nothing counts as missing; callers
// then keep their previous font.
#pragma once

#include <QFont>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace lumora {

// Style bits of TTextInfo::FontStyle.
inline constexpr std::int32_t kFontBold = 1;
inline constexpr std::int32_t kFontItalic = 2;
inline constexpr std::int32_t kFontUnderline = 4;
inline constexpr std::int32_t kFontStrikeout = 8;

// The installed family that draws Name, or none when no installed family stands for it.
std::optional<QString> ResolveFontFamily(const QString& Name);

// Whether an installed family offers a face for the style bits (underline and strikeout are
// drawn decorations and are available wherever the face without them is).
bool FontStyleAvailable(const QString& Family, std::int32_t Style);

// The style the text watermark uses for a family: start at regular; when regular is not offered,
// add bold, italic, underline and strikeout one after another, each only while the style so far
// is still not offered and only when that single style is. Then each pressed toggle adds its bit
// when that single style is offered. Pure: availability comes from the caller.
std::int32_t ResolveFontStyle(const std::function<bool(std::int32_t Style)>& Available, bool Bold,
                              bool Italic, bool Underline, bool Strikeout);

// A font of the family with the style bits applied (size left to the caller).
QFont MakeStyledFont(const QString& Family, std::int32_t Style);
// The style bits of a font.
std::int32_t FontStyleOf(const QFont& Font);

}  // namespace lumora
