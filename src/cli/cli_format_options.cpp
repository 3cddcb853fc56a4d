/*
 * Turns the spellings in the formats' option tables into command-line options. RowsOf gathers
 * every format's row with one spelling, and Uniform decides whether a value can be checked before
 * the format is known. During parsing, CheckFormatValue checks such values at once and
 * TFormatValues::Set keeps the last value of each spelling. Once the whole line is read,
 * FormatSettings builds the chosen format's record from the profile's record or the defaults,
 * applying each value through ApplyValue and reporting bad ones as TUsageError. ApplyProfileFormat
 * goes the other way, from a stored record to values marked as the profile's, and
 * FormatOptionsHelp writes one help line per spelling.
 */
#include "cli/cli_format_options.h"

#include "base/format_table.h"
#include "cli/cli_help.h"
#include "cli/cli_values.h"

#include <QStringList>

#include <cstring>

namespace lumora::cli {

namespace {

// The tables hold Latin-1 string_views, so the length is passed explicitly and no terminating zero
// is needed.
QString Text(std::string_view S) {
  return QString::fromLatin1(S.data(), qsizetype(S.size()));
}

// One format's row for a spelling; Option points into that format's entry of kFormatTable.
struct TSpelled {
  TImageFormat Format;
  const TFormatOption* Option;
};

// Every row of every format with that spelling, in table order.
QList<TSpelled> RowsOf(const QString& Cli) {
  QList<TSpelled> Rows;
  for (const TFormatTableEntry& Entry : kFormatTable)
    for (const TFormatOption& Option : Entry.Options)
      if (!Option.Cli.empty() && Text(Option.Cli) == Cli) Rows.append({Entry.Format, &Option});
  return Rows;
}

// Only this format's rows are searched; null means the format does not offer the spelling, which
// FormatSettings treats as an error or a silent skip.
const TFormatOption* OptionOf(TImageFormat Format, const QString& Cli) {
  for (const TFormatOption& Option : FormatOptions(Format))
    if (!Option.Cli.empty() && Text(Option.Cli) == Cli) return &Option;
  return nullptr;
}

// The rows' spellings in table order; a name's index is the Choice value stored in the field and
// the bit number of a SizeSet.
QStringList RowNames(const TFormatOption& Option) {
  QStringList Names;
  for (const TOptionRow& Row : Option.Rows)
    Names << QString::fromLatin1(Row.Cli);
  return Names;
}

// Help texts and start values are not compared, only what a given value is checked against.
bool SameValues(const TFormatOption& A, const TFormatOption& B) {
  return A.Kind == B.Kind && A.Min == B.Min && A.Max == B.Max && RowNames(A) == RowNames(B);
}

// Every format that offers the spelling takes the same values.
bool Uniform(const QList<TSpelled>& Rows) {
  // With no rows the loop does not run, first() is never reached and the result is true.
  for (const TSpelled& R : Rows)
    if (!SameValues(*R.Option, *Rows.first().Option)) return false;
  return true;
}

// Indexes the table by the enum's number, so this relies on kFormatTable listing the formats in
// TImageFormat order.
QString FormatName(TImageFormat Format) {
  return Text(kFormatTable[Format].Ext);
}

// Sets the option's field (and, for "auto", its automatic flag) from a value given for it.
void ApplyValue(const QString& Opt, TImageFormat Format, const TFormatOption& Option,
                const QString& Value, TProfileFormatInfo& Settings) {
  switch (Option.Kind) {
    case TOptionKind::Flag:
      // The value is ignored: a flag whose row has CliClears stores 0, any other flag stores 1.
      Option.Field.Set(Settings, Option.CliClears ? 0 : 1);
      return;
    case TOptionKind::Number:
      // ToInt checks the text against the row's own Min and Max.
      Option.Field.Set(Settings, ToInt(Opt, Value, Option.Min, Option.Max));
      return;
    case TOptionKind::Choice:
      // Stores the value's position among the row names.
      Option.Field.Set(Settings, ToChoice(Opt, Value, RowNames(Option)));
      return;
    case TOptionKind::SizeSet: {
      // CliAuto names a companion option of the same format that holds the automatic flag; Auto is
      // null when the format has no such option.
      const TFormatOption* Auto = FindFormatOption(Format, Option.CliAuto);
      // "auto" counts, in any case and with surrounding spaces, only when a companion exists; it
      // turns the flag on and clears the size bits.
      if (Auto && Value.trimmed().compare(QStringLiteral("auto"), Qt::CaseInsensitive) == 0) {
        Auto->Field.Set(Settings, 1);
        Option.Field.Set(Settings, 0);
        return;
      }
      const QStringList Names = RowNames(Option);
      int Bits = 0;
      // Each comma-separated name sets the bit of its row: with rows 16, 32 and 48, the value "16,
      // 48" finds rows 0 and 2 and gives Bits 1 | 4 = 5. A name given twice sets the same bit
      // again.
      for (const QString& Part : Value.split(u',')) {
        const qsizetype Row = Names.indexOf(Part.trimmed());
        // The message offers "auto or" only when the format has the companion option.
        if (Row < 0)
          Fail(Opt,
               QStringLiteral("\"%1\" is not one of %2%3")
                   .arg(Part, Auto ? QStringLiteral("auto or ") : QString(), Names.join(u',')));
        Bits |= 1 << Row;
      }
      // A list of sizes turns the automatic flag off, so the sizes are the ones used.
      if (Auto) Auto->Field.Set(Settings, 0);
      Option.Field.Set(Settings, Bits);
      return;
    }
  }
}

// A stored value outside the option's values goes back to the start value.
void KeepInRange(const TFormatOption& Option, TProfileFormatInfo& Settings) {
  // Applied to a stored profile's record, whose values were never checked against the current
  // tables.
  const int V = Option.Field.Get(Settings);
  bool Fits = true;
  switch (Option.Kind) {
    case TOptionKind::Flag:
      Fits = V == 0 || V == 1;
      break;
    case TOptionKind::Number:
      Fits = V >= Option.Min && V <= Option.Max;
      break;
    case TOptionKind::Choice:
      Fits = V >= 0 && V < int(Option.Rows.size());
      break;
    case TOptionKind::SizeSet:
      // No bit may lie above the rows: with 3 rows, 7 (0b111) fits and 8 does not.
      Fits = V >= 0 && (V >> Option.Rows.size()) == 0;
      break;
  }
  if (!Fits) Option.Field.Set(Settings, Option.Default);
}

// ---- help

QString Domain(const TFormatOption& Option) {
  // The values text shown in parentheses in the help; a flag gets none, so its line shows no
  // parentheses.
  switch (Option.Kind) {
    case TOptionKind::Flag:
      return {};
    case TOptionKind::Number:
      return QStringLiteral("%1-%2").arg(Option.Min).arg(Option.Max);
    case TOptionKind::Choice: {
      const QStringList Names = RowNames(Option);
      // A run of whole numbers reads better as a range.
      bool Counting = true;
      // Each name must be the first one's number plus its position: "1", "2", "3", "4" gives
      // "1-4". Two names are never shown as a range and read "1/2".
      for (qsizetype I = 0; I < Names.size(); ++I)
        Counting = Counting && Names[I] == QString::number(Names.first().toInt() + int(I));
      return Counting && Names.size() > 2 ? Names.first() + u'-' + Names.last() : Names.join(u'/');
    }
    case TOptionKind::SizeSet:
      return (Option.CliAuto.empty() ? QString() : QStringLiteral("auto, or ")) +
             QStringLiteral("sizes from ") + RowNames(Option).join(u',');
  }
  return {};
}

QString StartText(const TFormatOption& Option) {
  // For a Choice the start value indexes Rows, so it must lie within the row count; a flag always
  // reads "off" and a SizeSet with an automatic companion reads "auto".
  const int Start = Option.StartValue(true);
  switch (Option.Kind) {
    case TOptionKind::Flag:
      return QStringLiteral("off");
    case TOptionKind::Number:
      return QString::number(Start);
    case TOptionKind::Choice:
      return QString::fromLatin1(Option.Rows[size_t(Start)].Cli);
    case TOptionKind::SizeSet:
      return Option.CliAuto.empty() ? QString::number(Start) : QStringLiteral("auto");
  }
  return {};
}

}  // namespace

// Earlier entries of the spelling are removed before the append, so Given holds one entry per
// spelling, ordered by when it was last set; a command-line value after a profile thus replaces
// the profile's and clears FromProfile.
void TFormatValues::Set(const QString& Cli, const QString& Value, bool FromProfile) {
  for (qsizetype I = Given.size() - 1; I >= 0; --I)
    if (Given[I].Cli == Cli) Given.removeAt(I);
  Given.append({Cli, Value, FromProfile});
}

bool IsFormatOption(const QString& Cli) {
  return !RowsOf(Cli).isEmpty();
}

// Decided by the first format in table order that offers the spelling.
bool FormatOptionTakesValue(const QString& Cli) {
  const QList<TSpelled> Rows = RowsOf(Cli);
  return !Rows.isEmpty() && Rows.first().Option->Kind != TOptionKind::Flag;
}

// Only spellings every format checks alike are checked here, at parse time, against a scratch
// record of the first such format that is then dropped; the rest wait for FormatSettings.
void CheckFormatValue(const QString& Cli, const QString& Value) {
  const QList<TSpelled> Rows = RowsOf(Cli);
  if (Rows.isEmpty() || !Uniform(Rows)) return;
  TProfileFormatInfo Scratch = DefaultFormatSettings(Rows.first().Format, true);
  ApplyValue(QStringLiteral("--") + Cli, Rows.first().Format, *Rows.first().Option, Value, Scratch);
}

TProfileFormatInfo FormatSettings(TImageFormat Format, const TFormatValues& Values,
                                  bool OneDocument) {
  // The profile's record is the start only when its alternative index equals the format's number;
  // after a later --format the defaults are used instead.
  TProfileFormatInfo Settings = Values.Profile && Values.Profile->index() == size_t(Format)
                                    ? *Values.Profile
                                    : DefaultFormatSettings(Format, true);
  for (const TFormatValue& Given : Values.Given) {
    const QString Opt = QStringLiteral("--") + Given.Cli;
    const TFormatOption* Option = OptionOf(Format, Given.Cli);
    // Strict when formats that offer the spelling take different values, so a value that fits one
    // may be wrong for this one.
    const bool Strict = !Uniform(RowsOf(Given.Cli));
    // A uniform spelling, or any value from a profile, that this format does not offer is skipped
    // without a word.
    if (!Option) {
      // Quality means nothing to PNG and is let be; a depth for JPEG is a mistake.
      if (Strict && !Given.FromProfile)
        Fail(Opt, QStringLiteral("format %1 has no %2 choice").arg(FormatName(Format), Given.Cli));
      continue;
    }
    try {
      ApplyValue(Opt, Format, *Option, Given.Value, Settings);
    } catch (TUsageError& Error) {
      // A profile's value that the later format does not take gives way to its start value.
      if (Given.FromProfile) continue;
      // Strict spellings take other values in other formats, so the message names the one it was
      // checked for; the bare throw passes on the changed Error, caught by reference.
      if (Strict) Error.Message += QStringLiteral(" for format ") + FormatName(Format);
      throw;
    }
  }
  // The one-document switch follows OneDocument, overriding any value given or stored for it.
  if (const TFormatOption* Switch = OneDocumentOption(Format))
    Switch->Field.Set(Settings, OneDocument ? 1 : 0);
  return Settings;
}

void ApplyProfileFormat(const TProfileFormatInfo& Stored, TFormatValues& Values) {
  // The record's alternative index is its format's number.
  const auto Format = static_cast<TImageFormat>(Stored.index());
  TProfileFormatInfo Settings = Stored;
  // Out-of-range values are reset first, so the Rows lookup of a Choice below stays within the
  // rows.
  for (const TFormatOption& Option : FormatOptions(Format))
    KeepInRange(Option, Settings);
  Values.Profile = Settings;
  for (const TFormatOption& Option : FormatOptions(Format)) {
    // Fields without a spelling, and those OptionApplies rejects for these settings, give no
    // value.
    if (Option.Cli.empty() || !OptionApplies(Option, Settings)) continue;
    const QString Cli = Text(Option.Cli);
    const int Value = Option.Field.Get(Settings);
    switch (Option.Kind) {
      case TOptionKind::Flag:
        // Recorded only when the stored value is what the spelling would set: nonzero for a plain
        // flag, zero for a CliClears one, since (0 != 0) != true holds.
        if ((Value != 0) != Option.CliClears) Values.Set(Cli, {}, true);
        break;
      case TOptionKind::Number:
        Values.Set(Cli, QString::number(Value), true);
        break;
      case TOptionKind::Choice:
        Values.Set(Cli, QString::fromLatin1(Option.Rows[size_t(Value)].Cli), true);
        break;
      case TOptionKind::SizeSet: {
        QStringList Sizes;
        for (std::size_t Row = 0; Row < Option.Rows.size(); ++Row)
          if (Value & (1 << Row)) Sizes << QString::fromLatin1(Option.Rows[Row].Cli);
        // An empty size set gives no value, so the start record's field stands.
        if (!Sizes.isEmpty()) Values.Set(Cli, Sizes.join(u','), true);
        break;
      }
    }
  }
}

// Each spelling is described once, at its first appearance in table order, with all formats that
// share it.
QString FormatOptionsHelp() {
  QStringList Seen;
  QString Help;
  for (const TFormatTableEntry& Entry : kFormatTable)
    for (const TFormatOption& First : Entry.Options) {
      const QString Cli = Text(First.Cli);
      if (Cli.isEmpty() || Seen.contains(Cli)) continue;
      Seen << Cli;
      const QList<TSpelled> Rows = RowsOf(Cli);
      QString Description;
      // When every format takes the same values, the distinct purposes are joined and the values
      // and start come from the first row.
      if (Uniform(Rows)) {
        QStringList Purposes;
        for (const TSpelled& R : Rows)
          if (!R.Option->Help.empty() && !Purposes.contains(Text(R.Option->Help)))
            Purposes << Text(R.Option->Help);
        Description = Purposes.join(QStringLiteral("; "));
        // One purpose shared by several formats names them.
        if (Purposes.size() == 1 && Rows.size() > 1) {
          QStringList Formats;
          for (const TSpelled& R : Rows)
            Formats << FormatName(R.Format);
          Description = Formats.join(QStringLiteral(", ")) + QStringLiteral(": ") + Description;
        }
        const QString Values = Domain(First);
        if (!Values.isEmpty()) Description += QStringLiteral(" (") + Values + u')';
        Description += QStringLiteral("  [") + StartText(First) + u']';
      } else {
        // Otherwise each format gets its own values and start, e.g. "tif ... [..]; psd ... [..]".
        QStringList PerFormat;
        for (const TSpelled& R : Rows)
          PerFormat << FormatName(R.Format) + u' ' + Domain(*R.Option) + QStringLiteral(" [") +
                           StartText(*R.Option) + u']';
        Description = PerFormat.join(QStringLiteral("; "));
      }
      // The first row's CliValue names the value in the help.
      Help += HelpLine(QString(), Cli, Text(First.CliValue), Description);
    }
  return Help;
}

}  // namespace lumora::cli
