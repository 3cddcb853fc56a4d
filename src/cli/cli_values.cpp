/*
 * Turns option text into typed values. Each parser trims the text it reads, checks it, and on a
 * bad value calls Fail, which throws a TUsageError naming the option, so parsing stops at the
 * first bad value. ToAnchor and ToOffset are built on ToChoice, ToList and ToInt. The colour
 * parsers reorder channels between the two colour layouts the records use.
 */
#include "cli/cli_values.h"

#include <QRegularExpression>

#include <cmath>

namespace lumora::cli {

void Fail(const QString& Option, const QString& Message) {
  throw TUsageError{Option, Message};
}

int ToInt(const QString& Opt, const QString& Value, int Min, int Max) {
  bool Ok = false;
  // toInt also fails on overflow, so a value too big for an int is reported as not a whole number
  // rather than as out of range.
  const int V = Value.trimmed().toInt(&Ok);
  if (!Ok) Fail(Opt, QStringLiteral("not a whole number: \"%1\"").arg(Value));
  if (V < Min || V > Max)
    Fail(Opt, QStringLiteral("%1 is out of range %2 to %3").arg(V).arg(Min).arg(Max));
  return V;
}

double ToNumber(const QString& Opt, const QString& Value) {
  bool Ok = false;
  const double V = Value.trimmed().toDouble(&Ok);
  if (!Ok || !std::isfinite(V)) Fail(Opt, QStringLiteral("not a number: \"%1\"").arg(Value));
  return V;
}

int ToChoice(const QString& Opt, const QString& Value, const QStringList& Choices) {
  // The first match wins and its position is the result, so the order of Choices is the numbering
  // callers get.
  for (qsizetype I = 0; I < Choices.size(); ++I)
    if (Value.trimmed().compare(Choices[I], Qt::CaseInsensitive) == 0) return int(I);
  Fail(Opt, QStringLiteral("\"%1\" is not one of %2").arg(Value, Choices.join(u'/')));
}

TColor ToColor(const QString& Opt, const QString& Value) {
  static const QRegularExpression Hex(QStringLiteral("^#?([0-9A-Fa-f]{6})$"));
  const auto M = Hex.match(Value.trimmed());
  if (!M.hasMatch()) Fail(Opt, QStringLiteral("not a colour RRGGBB: \"%1\"").arg(Value));
  // Swaps red and blue: "1A2B3C" reads as 0x1A2B3C and comes out as 0x3C2B1A.
  const std::uint32_t Rgb = M.captured(1).toUInt(nullptr, 16);
  return ((Rgb & 0xFF) << 16) | (Rgb & 0xFF00) | ((Rgb >> 16) & 0xFF);
}

TArgb ToOpaqueArgb(const QString& Opt, const QString& Value) {
  const TColor C = ToColor(Opt, Value);
  // Undoes ToColor's swap and adds full alpha: "1A2B3C" gives 0xFF1A2B3C.
  return 0xFF000000u | ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
}

TArgb ToArgb(const QString& Opt, const QString& Value) {
  static const QRegularExpression Hex(QStringLiteral("^#?([0-9A-Fa-f]{8})$"));
  const auto M = Hex.match(Value.trimmed());
  if (!M.hasMatch()) Fail(Opt, QStringLiteral("not a colour AARRGGBB: \"%1\"").arg(Value));
  return M.captured(1).toUInt(nullptr, 16);
}

QStringList ToList(const QString& Opt, const QString& Value, int Count) {
  // Empty parts are kept, so "5," has two parts and ToInt then rejects the empty second one.
  const QStringList Parts = Value.split(u',');
  if (Parts.size() != Count)
    Fail(Opt, QStringLiteral("needs %1 comma-separated values: \"%2\"").arg(Count).arg(Value));
  return Parts;
}

QString TakeSuffix(QString& Value, const QStringList& Suffixes) {
  // Suffixes are tried in list order, so one that ends another must come after it. With no match,
  // Value is unchanged and the result is empty.
  for (const QString& S : Suffixes)
    if (Value.endsWith(S, Qt::CaseInsensitive)) {
      Value.chop(S.size());
      return S.toLower();
    }
  return {};
}

TAlignMode ToAnchor(const QString& Opt, const QString& Value) {
  static const QStringList Anchors = {
      QStringLiteral("tl"), QStringLiteral("tc"), QStringLiteral("tr"),
      QStringLiteral("cl"), QStringLiteral("c"),  QStringLiteral("cr"),
      QStringLiteral("bl"), QStringLiteral("bc"), QStringLiteral("br")};
  // The nine anchors are listed row by row from top left, and that position is cast to TAlignMode.
  return TAlignMode(ToChoice(Opt, Value, Anchors));
}

void ToOffset(const QString& Opt, const QString& Value, TAlignInfo& Align) {
  const QStringList P = ToList(Opt, Value, 2);
  Align.OffsetX = ToInt(Opt, P[0], -100, 100);
  Align.OffsetY = ToInt(Opt, P[1], -100, 100);
}

}  // namespace lumora::cli
