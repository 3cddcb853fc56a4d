/*
 * Looks formats and input extensions up in the tables from format_table.h, reading their
 * std::string_view entries as Latin-1 QStrings.
 */
#include "base/format_table.h"

#include <QLatin1StringView>

#include <algorithm>

namespace lumora {

namespace {

// A std::string_view need not end in a null, so the explicit size is passed rather than relying on
// a terminator.
QLatin1StringView Latin1(std::string_view Text) {
  return QLatin1StringView(Text.data(), static_cast<qsizetype>(Text.size()));
}

}  // namespace

QString GetFormatExt(int Format) {
  // The range check comes before indexing, so a bad ordinal yields an empty string instead of
  // reading past the table.
  if (Format < 0 || Format >= kImageFormatCount) return {};
  return Latin1(kFormatTable[static_cast<std::size_t>(Format)].Ext);
}

bool IsInputExtension(const QString& FileNameOrPath) {
  const qsizetype NameStart =
      std::max(FileNameOrPath.lastIndexOf(u'/'), FileNameOrPath.lastIndexOf(u'\\')) + 1;
  const qsizetype Dot = FileNameOrPath.lastIndexOf(u'.');
  // Dot of -1 (no dot) or a dot inside a directory name both fall below NameStart, e.g. "a.b\file"
  // gives NameStart 4, Dot 1, false; ".png" alone passes with Dot equal to NameStart.
  if (Dot < NameStart) return false;
  // The dot is kept in Ext because the table entries carry it; "x.tar.GZ" tests ".gz".
  const QString Ext = FileNameOrPath.mid(Dot).toLower();
  return std::any_of(kInputExtensions.begin(), kInputExtensions.end(),
                     [&Ext](std::string_view Known) { return Ext == Latin1(Known); });
}

}  // namespace lumora
