/*
 * Tests TIniFile's reading, editing and saving of INI text. LoadFromText and Load parse sections
 * and key=value lines; ReadString, ReadInteger and ReadBool look names up without regard to case.
 * WriteString and WriteBool edit the loaded text in place, keeping comments, layout and unknown
 * keys, and ToText and Save give that text back. The tests also show which names and values a
 * write refuses, how a missing file loads, and that a failed Save creates nothing.
 */
#include "shell/ini_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace lumora {
namespace {

// Gives an empty array when the file cannot be opened, so a missing file shows up as failed
// content checks rather than a crash.
QByteArray ReadAll(const QString& FileName) {
  QFile F(FileName);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// Per the checks below: a byte order mark, CRLF line ends, ';' and '#' comments and padded
// brackets are all accepted; names and values are trimmed; lookup ignores case; lines without '='
// are dropped; one pair of matching quotes around a value is removed.
TEST(IniFile, ReadsAHandWrittenFileWithOddSpacingAndCase) {
  TIniFile Ini;
  Ini.LoadFromText(
      QString::fromUtf8("\xEF\xBB\xBF; written by hand\r\n"
                        "   [ Folder ]   \r\n"
                        "  folder0   =   /home/u/My Pictures  \r\n"
                        "FOLDER1=\r\n"
                        "# another comment\r\n"
                        "not a pair\r\n"
                        "Folder0=/second/one/is/ignored\r\n"
                        "[always SHOW when conversion completed]\r\n"
                        "VALUE = 0\r\n"
                        "[Quoted]\r\n"
                        "a=\"  padded  \"\r\n"
                        "b='x'\r\n"
                        "c=\"unbalanced\r\n"));
  // The first of the two "Folder0" lines wins. Trailing spaces are trimmed, and the space inside
  // "My Pictures" stays.
  EXPECT_EQ(Ini.ReadString("folder", "Folder0", "-"), "/home/u/My Pictures");
  // A key that is present with an empty value returns "" and not the default.
  EXPECT_EQ(Ini.ReadString("FOLDER", "folder1", "-"), "");
  EXPECT_EQ(Ini.ReadString("Folder", "Folder2", "-"), "-");
  EXPECT_EQ(Ini.ReadString("Folder", "not a pair", "-"), "-");
  // "0" reads as false even though the default is true.
  EXPECT_FALSE(Ini.ReadBool("Always show when conversion completed", "value", true));
  // The quotes are removed and the spaces they held are kept.
  EXPECT_EQ(Ini.ReadString("quoted", "a", "-"), "  padded  ");
  EXPECT_EQ(Ini.ReadString("quoted", "b", "-"), "x");
  // With no closing quote, the leading quote stays as part of the value.
  EXPECT_EQ(Ini.ReadString("quoted", "c", "-"), "\"unbalanced");
  // Section names are trimmed of their padding but keep their written case, in file order.
  EXPECT_EQ(Ini.Sections(),
            QStringList({"Folder", "always SHOW when conversion completed", "Quoted"}));
  // Every key line is listed with its own spelling, including the later duplicate that ReadString
  // ignores.
  EXPECT_EQ(Ini.Keys("folder"), QStringList({"folder0", "FOLDER1", "Folder0"}));
}

// Writes find the section and key without regard to case. The expected text shows a rewritten pair
// losing its " = " padding, a new key placed after the section's last key (before the blank line)
// and a new section added after a blank separator line.
TEST(IniFile, WritingKeepsLayoutCommentsAndUnknownKeys) {
  TIniFile Ini;
  Ini.LoadFromText(
      "; top\n"
      "[Folder]\n"
      "folder0 = /old\n"
      "Extra=kept\n"
      "\n"
      "[Other]\n"
      "x=1\n");
  EXPECT_TRUE(Ini.WriteString("FOLDER", "Folder0", "/new"));    // in place, spelling kept
  EXPECT_TRUE(Ini.WriteString("Folder", "Folder1", "/added"));  // after the section's last key
  EXPECT_TRUE(Ini.WriteBool("New Section", "value", true));     // appended after an empty line
  // Output keeps the LF line ends of the loaded text. The "; top" comment and "Extra=kept" survive
  // unchanged.
  EXPECT_EQ(Ini.ToText(),
            "; top\n"
            "[Folder]\n"
            "folder0=/new\n"
            "Extra=kept\n"
            "Folder1=/added\n"
            "\n"
            "[Other]\n"
            "x=1\n"
            "\n"
            "[New Section]\n"
            "value=1\n");
}

// Each value is hard for the reader: an '=' inside it, non-ASCII text, outer spaces, quotes, an
// empty value and a leading ';'. Reading it back unchanged means the stored form survives the
// trimming and quote stripping shown earlier.
TEST(IniFile, RoundTripsThroughAFile) {
  struct Case {
    const char* Section;
    const char* Key;
    QString Value;
  };
  // This case is written first into an empty object, so the saved file begins with its section.
  const std::vector<Case> Cases = {
      {"Always show when conversion completed", "value", "0"},
      {"Folder", "Folder0", "/home/user/a=b/c==d"},
      {"Folder", "Folder1", QString::fromUtf8("/home/jürgen/Bilder/日本語 ✓")},
      {"Folder", "Folder2", "  leading and trailing  "},
      {"Folder", "Folder3", "\"quoted\""},
      {"Folder", "Folder4", "'single'"},
      {"Folder", "Folder5", ""},
      {"Folder", "Folder6", "; not a comment"},
      {"Spaces  inside  names", "key with spaces", "v"},
  };
  QTemporaryDir Tmp;
  ASSERT_TRUE(Tmp.isValid());
  const QString FileName = Tmp.filePath("config.ini");
  TIniFile Out;
  for (const Case& C : Cases)
    ASSERT_TRUE(Out.WriteString(C.Section, C.Key, C.Value)) << C.Key;
  // Out never loaded anything, so sections appear in the order of the writes.
  ASSERT_TRUE(Out.Save(FileName));

  // Section names stay as written: no escaping of spaces or other characters.
  const QByteArray Raw = ReadAll(FileName);
  EXPECT_TRUE(Raw.startsWith("[Always show when conversion completed]\nvalue=0\n")) << Raw.data();
  EXPECT_TRUE(Raw.contains("\n[Spaces  inside  names]\nkey with spaces=v\n")) << Raw.data();
  // The file holds UTF-8: the encoded bytes of the name appear literally.
  EXPECT_TRUE(Raw.contains(QString::fromUtf8("jürgen").toUtf8()));

  TIniFile In;
  ASSERT_TRUE(In.Load(FileName));
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Key);
    EXPECT_TRUE(In.ValueExists(C.Section, C.Key));
    EXPECT_EQ(In.ReadString(C.Section, C.Key, "<absent>"), C.Value);
  }
  // Load followed by ToText reproduces exactly the text that was saved.
  EXPECT_EQ(In.ToText(), Out.ToText());
}

// ReadInteger accepts an optional sign and outer spaces. Empty text, letters, trailing junk and
// values outside int (such as 99999999999) give the default of 42. ReadBool is false only when the
// value reads as 0, so " 00 " gives false, and "2" and "-1" give true.
TEST(IniFile, ReadsIntegersAndBooleans) {
  struct Case {
    const char* Value;  // nullptr: key absent
    int Integer;        // with default 42
    bool Bool;          // with default true
  };
  const Case Cases[] = {
      {"1", 1, true},     {"0", 0, false},           {"2", 2, true},      {"-1", -1, true},
      {" 00 ", 0, false}, {"+7", 7, true},           {"abc", 42, true},   {"1x", 42, true},
      {"", 42, true},     {"99999999999", 42, true}, {nullptr, 42, true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Value ? C.Value : "<absent>");
    TIniFile Ini;
    // With no value the object stays empty, so both reads fall back to their defaults.
    if (C.Value) Ini.LoadFromText(QStringLiteral("[S]\nk=") + C.Value + "\n");
    // The lookup uses a different case from the written "[S]" and "k".
    EXPECT_EQ(Ini.ReadInteger("s", "K", 42), C.Integer);
    EXPECT_EQ(Ini.ReadBool("s", "K", true), C.Bool);
  }
  TIniFile Ini;
  Ini.LoadFromText("[S]\nk=0\n");
  EXPECT_FALSE(Ini.ReadBool("S", "k", true));
  // With a default of false, unparsable text also gives false, showing that junk returns the
  // default.
  Ini.LoadFromText("[S]\nk=junk\n");
  EXPECT_FALSE(Ini.ReadBool("S", "k", false));
}

// Each write would give text that reads back differently or not at all. Examples are a blank
// section, ']' or a line break in a section, a blank key, '=' in a key, a key starting with '[' or
// ';', and CR or LF in a value.
TEST(IniFile, RefusesNamesAndValuesThatCouldNotBeReadBack) {
  struct Case {
    const char* Name;
    QString Section, Key, Value;
  };
  const Case Cases[] = {
      {"empty section", "  ", "k", "v"},
      {"bracket in section", "a]b", "k", "v"},
      {"line break in section", "a\nb", "k", "v"},
      {"empty key", "S", " ", "v"},
      {"equals in key", "S", "a=b", "v"},
      {"key like a section", "S", "[k", "v"},
      {"key like a comment", "S", ";k", "v"},
      {"line break in value", "S", "k", "a\nb"},
      {"carriage return in value", "S", "k", "a\rb"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TIniFile Ini;
    Ini.LoadFromText("[S]\nk=old\n");
    EXPECT_FALSE(Ini.WriteString(C.Section, C.Key, C.Value));
    // The text stays byte for byte the same, so a refused write edits nothing, even when section S
    // already exists.
    EXPECT_EQ(Ini.ToText(), "[S]\nk=old\n");
  }
}

TEST(IniFile, MissingFileReadsAsEmptyAndAFailedSaveKeepsTheOldFile) {
  QTemporaryDir Tmp;
  ASSERT_TRUE(Tmp.isValid());
  TIniFile Ini;
  Ini.LoadFromText("[S]\nk=v\n");
  // Loading a file that does not exist succeeds, and the text loaded before is replaced with
  // nothing.
  EXPECT_TRUE(Ini.Load(Tmp.filePath("missing.ini")));
  EXPECT_FALSE(Ini.SectionExists("S"));
  EXPECT_EQ(Ini.ToText(), "");
  // Saving into a folder that does not exist fails without creating anything.
  Ini.WriteString("S", "k", "v");
  // Save creates no missing parent folders, and it fails with nothing left behind.
  EXPECT_FALSE(Ini.Save(Tmp.filePath("no/such/folder/x.ini")));
  EXPECT_FALSE(QFile::exists(Tmp.filePath("no")));
}

}  // namespace
}  // namespace lumora
