// The values of command-line options: numbers, names from a list, colours, lists and units. Each
// parser throws a TUsageError naming the option and what is wrong.
#pragma once

#include "base/records.h"

#include <QString>
#include <QStringList>

namespace lumora::cli {

// A usage error: the option it concerns and what is wrong (exit status 2).
struct TUsageError {
  QString Option;
  QString Message;
  int Exit = 2;  // 1 for a missing profile library or store
  QString Text() const {
    return Option.isEmpty() ? Message : Option + QStringLiteral(": ") + Message;
  }
};

[[noreturn]] void Fail(const QString& Option, const QString& Message);

// A whole number from Min to Max.
int ToInt(const QString& Opt, const QString& Value, int Min, int Max);
// A finite number.
double ToNumber(const QString& Opt, const QString& Value);
// The index of Value (any case) in Choices.
int ToChoice(const QString& Opt, const QString& Value, const QStringList& Choices);
// "RRGGBB" (or "#RRGGBB") as 0x00BBGGRR.
TColor ToColor(const QString& Opt, const QString& Value);
// "RRGGBB" as opaque 0xFFRRGGBB.
TArgb ToOpaqueArgb(const QString& Opt, const QString& Value);
// "AARRGGBB" as 0xAARRGGBB.
TArgb ToArgb(const QString& Opt, const QString& Value);
// Exactly Count comma-separated parts.
QStringList ToList(const QString& Opt, const QString& Value, int Count);
// Splits a unit suffix (any case) off a value; the suffix applies to every value of a list.
QString TakeSuffix(QString& Value, const QStringList& Suffixes);
// tl tc tr cl c cr bl bc br.
TAlignMode ToAnchor(const QString& Opt, const QString& Value);
// "X,Y" in per cent, -100 to 100.
void ToOffset(const QString& Opt, const QString& Value, TAlignInfo& Align);

}  // namespace lumora::cli
