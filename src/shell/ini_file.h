// A small INI reader/writer that keeps a file's layout: sections, keys, comments and lines it does
// not understand are written back as they were read, in their order. Lookups of sections and keys
// ignore case (ASCII and beyond, as QString compares), the first of several equal names wins, and
// names and values are trimmed of surrounding blanks, as the classic private-profile functions do.
// Text is UTF-8 (a leading byte-order mark is skipped); lines end in LF when written.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace lumora {

class TIniFile {
 public:
  // Reads FileName; a missing or unreadable file reads as empty. False when the file exists but
  // could not be read.
  bool Load(const QString& FileName);
  // Parses Text as the content of a file, replacing what was held.
  void LoadFromText(const QString& Text);
  // The whole content as it would be written.
  QString ToText() const;
  // Writes the content atomically (a half-written file never replaces the old one).
  bool Save(const QString& FileName) const;

  bool SectionExists(const QString& Section) const;
  bool ValueExists(const QString& Section, const QString& Key) const;
  // Section names in file order (the first spelling of each).
  QStringList Sections() const;
  // Key names of Section in file order.
  QStringList Keys(const QString& Section) const;

  // The value, or Default when the key is absent. A value enclosed in a matching pair of double or
  // single quotes is read without them.
  QString ReadString(const QString& Section, const QString& Key, const QString& Default) const;
  // The trimmed value as a decimal integer (optional sign), or Default when the key is absent or
  // its value is not a whole number.
  int ReadInteger(const QString& Section, const QString& Key, int Default) const;
  // Any integer: non-zero is true; Default otherwise.
  bool ReadBool(const QString& Section, const QString& Key, bool Default) const;

  // Replaces the value of an existing key in place (keeping the key's spelling), else appends the
  // key to its section, else appends the section at the end. Section and key names are trimmed;
  // names that could not be read back (empty, or holding "=", "]", a line break) are refused.
  bool WriteString(const QString& Section, const QString& Key, const QString& Value);
  bool WriteInteger(const QString& Section, const QString& Key, int Value);
  // Written as "1" or "0".
  bool WriteBool(const QString& Section, const QString& Key, bool Value);

 private:
  enum class TLineKind { Other, Section, Pair };
  struct TLine {
    TLineKind Kind = TLineKind::Other;
    QString Text;   // the line as read or written, without its line break
    QString Name;   // the trimmed section or key name
    QString Value;  // the trimmed value of a pair
  };
  static TLine ParseLine(const QString& Text);
  // Index of the section's header line; -1 when absent.
  int FindSection(const QString& Section) const;
  // Index of the key's line inside the section starting at SectionIndex; -1 when absent.
  int FindKey(int SectionIndex, const QString& Key) const;
  // Index just past the section's last pair (or its header when it has none).
  int SectionInsertPoint(int SectionIndex) const;
  const TLine* FindPair(const QString& Section, const QString& Key) const;

  std::vector<TLine> FLines;
};

}  // namespace lumora
