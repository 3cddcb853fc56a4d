/*
 * Lays out one help entry: the spellings at the left, then the description from column 28, wrapped
 * word by word so that no line passes column 100 unless a single word does, with each continuation
 * line indented to column 28.
 */
#include "cli/cli_help.h"

#include <QStringList>

namespace lumora::cli {

namespace {
constexpr qsizetype kDescriptionColumn = 28;
constexpr qsizetype kWidth = 100;
}  // namespace

QString HelpLine(const QString& Short, const QString& Long, const QString& Value,
                 const QString& Description) {
  QString Left = Short.isEmpty() ? QStringLiteral("      ") : QStringLiteral("  -%1, ").arg(Short);
  Left += QStringLiteral("--") + Long;
  if (!Value.isEmpty()) Left += u' ' + Value;
  const QString Indent(kDescriptionColumn, u' ');
  QString Out = Left;
  // A left part of 27 or more characters leaves no space before column 28, so the description
  // starts on the next line; one of 20 characters is padded with 8 spaces.
  if (Left.size() >= kDescriptionColumn - 1)
    Out += u'\n' + Indent;
  else
    Out += QString(kDescriptionColumn - Left.size(), u' ');
  // Words go on the line while it has room.
  qsizetype Column = kDescriptionColumn;
  bool First = true;
  for (const QString& Word : Description.split(u' ', Qt::SkipEmptyParts)) {
    // The first word of a line skips the check, so a word longer than the room still goes alone on
    // its own line.
    if (!First && Column + 1 + Word.size() > kWidth) {
      Out += u'\n' + Indent;
      Column = kDescriptionColumn;
      First = true;
    }
    if (!First) {
      Out += u' ';
      ++Column;
    }
    Out += Word;
    Column += Word.size();
    First = false;
  }
  return Out + u'\n';
}

}  // namespace lumora::cli
