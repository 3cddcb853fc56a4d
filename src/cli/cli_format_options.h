// The format options of the command line, derived from the formats' option tables: one option per
// spelling a table gives (--quality serves the JPEG quality and the TIFF JPEG quality), checked
// against the format once the whole command line is read, and their lines of the help.
#pragma once

#include "base/records.h"

#include <QList>
#include <QString>

#include <optional>

namespace lumora::cli {

// A format option as given, or as a profile set it, by its spelling without "--".
struct TFormatValue {
  QString Cli;
  QString Value;  // empty for a flag
  bool FromProfile = false;
};

// The format options of a command line and where they came from.
struct TFormatValues {
  QList<TFormatValue> Given;  // the last value of each spelling
  // The stored profile's own settings record, which its format starts from (it also holds what
  // the command line has no option for).
  std::optional<TProfileFormatInfo> Profile;

  // Records an option; a later one of the same spelling takes its place.
  void Set(const QString& Cli, const QString& Value, bool FromProfile = false);
};

// True when some format's table offers the spelling; whether it takes a value.
bool IsFormatOption(const QString& Cli);
bool FormatOptionTakesValue(const QString& Cli);

// Checks a value given for the spelling where the check does not depend on the format (every
// format that offers it takes the same values). Throws TUsageError.
void CheckFormatValue(const QString& Cli, const QString& Value);

// The settings record of Format from the command line's values; throws TUsageError for a value
// the format does not take, or an option it does not offer where the others' differ (--depth,
// --compression). A profile's value that does not fit a later format is dropped. OneDocument sets
// the format's one-document switch.
TProfileFormatInfo FormatSettings(TImageFormat Format, const TFormatValues& Values,
                                  bool OneDocument);

// A stored profile's format record as command-line values: its fields with a spelling, marked as
// the profile's, and the record itself.
void ApplyProfileFormat(const TProfileFormatInfo& Settings, TFormatValues& Values);

// The help's lines for the format options, in the order of the tables.
QString FormatOptionsHelp();

}  // namespace lumora::cli
