/*
 * Builds the Border module's list texts from a TBorderInfo. A colour is looked up in a fixed table
 * of named colours, or else printed in hexadecimal. The full summary adds one line per side, in
 * pixels or per-cents. Every caption goes through Tr in the panel's translation context.
 */
#include "shell/panels/border_summary.h"

#include <QCoreApplication>

#include <array>
#include <utility>

#include "geometry/border_manager.h"

namespace lumora {

namespace {

// The colour names the settings have always written; any other colour is shown by its value.
constexpr std::array<std::pair<TColor, const char*>, 20> kColorNames = {{
    {0x000000, "clBlack"}, {0x000080, "clMaroon"},     {0x008000, "clGreen"},
    {0x008080, "clOlive"}, {0x800000, "clNavy"},       {0x800080, "clPurple"},
    {0x808000, "clTeal"},  {0x808080, "clGray"},       {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},   {0x00FF00, "clLime"},       {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},  {0xFF00FF, "clFuchsia"},    {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"}, {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"}, {0xA4A0A0, "clMedGray"},
}};

const QChar kCr(u'\r');

QString Tr(const char* Text) {
  return QCoreApplication::translate("TBorderPanel", Text);
}

}  // namespace

// A linear search of the twenty names; an unnamed colour such as 0xABCDEF becomes "$00ABCDEF",
// padded to eight digits and upper-cased.
QString ColorText(TColor Color) {
  for (const auto& [Value, Name] : kColorNames)
    if (Value == Color) return QString::fromLatin1(Name);
  return QStringLiteral("$%1").arg(Color, 8, 16, QChar(u'0')).toUpper();
}

QString BorderSummaryText(const TBorderInfo& Info) {
  if (!Info.ApplyBorder) return Tr("None");
  const bool Percent = Info.BorderMethod == kBorderByPercent;
  QString Text = Tr("Color: ") + ColorText(Info.Color);
  // The captions are only marked for translation here; they are translated inside the loop below.
  const std::array<std::pair<const char*, std::int32_t>, 4> Sides = {{
      {QT_TRANSLATE_NOOP("TBorderPanel", "Left: "), Info.Left},
      {QT_TRANSLATE_NOOP("TBorderPanel", "Right: "), Info.Right},
      {QT_TRANSLATE_NOOP("TBorderPanel", "Top: "), Info.Top},
      {QT_TRANSLATE_NOOP("TBorderPanel", "Bottom: "), Info.Bottom},
  }};
  // A carriage return goes before each caption; with Left 10 in pixels the text gains "\rLeft: 10
  // pixel", and the next side's caption starts its own line.
  for (const auto& [Caption, Value] : Sides) {
    Text += kCr + Tr(Caption) + QString::number(Value);
    // The per-cent lines have always ended with their own line break, the last one too.
    Text += Percent ? QStringLiteral("%") + kCr : Tr(" pixel");
  }
  return Text;
}

QString ShortBorderSummaryText(const TBorderInfo& Info) {
  if (!Info.ApplyBorder) return Tr("None");
  return Tr("Color : ") + ColorText(Info.Color) + kCr + QStringLiteral(".....");
}

}  // namespace lumora
