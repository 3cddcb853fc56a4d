/*
 * Keeps an INI file as a vector of TLine, one per text line, each holding its verbatim text plus
 * its parsed kind, name and value. Load and LoadFromText fill the vector through ParseLine. ToText
 * and Save join the verbatim texts back together. Reads scan the vector linearly for the first
 * matching section header, then for a key up to the next header. Writes either rebuild one pair's
 * text in place or insert a new parsed line, so the rest of the file round-trips unchanged.
 */
#include "shell/ini_file.h"

#include <QFile>
#include <QSaveFile>

namespace lumora {

namespace {

bool SameName(const QString& A, const QString& B) {
  return A.compare(B, Qt::CaseInsensitive) == 0;
}

bool IsQuote(QChar C) {
  return C == u'"' || C == u'\'';
}

// A line break in a name or value would split its line, so WriteString refuses such text.
bool HasLineBreak(const QString& Text) {
  return Text.contains(u'\n') || Text.contains(u'\r');
}

// A value that reading would change (surrounding blanks trimmed, or a quote pair removed) is
// written inside double quotes, so it reads back as it was given.
QString EncodeValue(const QString& Value) {
  // " a" and "'x'" both come back wrapped in double quotes. ReadString then strips exactly that
  // outer pair, returning " a" and "'x'" as they were given.
  const bool Blanks = !Value.isEmpty() && (Value.front().isSpace() || Value.back().isSpace());
  const bool Quoted = Value.size() >= 2 && IsQuote(Value.front()) && Value.back() == Value.front();
  return (Blanks || Quoted) ? u'"' + Value + u'"' : Value;
}

}  // namespace

// Text is kept as is, so a line that is never written reads back byte for byte. Blank lines, ';'
// and '#' comments, a '[' without ']', and lines with no '=' or starting with it are all kind
// Other.
TIniFile::TLine TIniFile::ParseLine(const QString& Text) {
  TLine Line;
  Line.Text = Text;
  const QString Trimmed = Text.trimmed();
  if (Trimmed.isEmpty() || Trimmed.front() == u';' || Trimmed.front() == u'#') return Line;
  if (Trimmed.front() == u'[') {
    const qsizetype Close = Trimmed.indexOf(u']');
    if (Close < 0) return Line;
    Line.Kind = TLineKind::Section;
    // Anything after the first ']' is ignored.
    Line.Name = Trimmed.mid(1, Close - 1).trimmed();
    return Line;
  }
  const qsizetype Eq = Trimmed.indexOf(u'=');
  if (Eq <= 0) return Line;
  const QString Key = Trimmed.left(Eq).trimmed();
  if (Key.isEmpty()) return Line;
  Line.Kind = TLineKind::Pair;
  Line.Name = Key;
  // Only the first '=' splits the line, so "a = b=c" gives key "a" and value "b=c".
  Line.Value = Trimmed.mid(Eq + 1).trimmed();
  return Line;
}

bool TIniFile::Load(const QString& FileName) {
  // Cleared first, so a failed read leaves the content empty. A missing file counts as success.
  FLines.clear();
  QFile File(FileName);
  if (!File.exists()) return true;
  if (!File.open(QIODevice::ReadOnly)) return false;
  const QByteArray Data = File.readAll();
  if (File.error() != QFileDevice::NoError) return false;
  LoadFromText(QString::fromUtf8(Data));
  return true;
}

void TIniFile::LoadFromText(const QString& Text) {
  FLines.clear();
  QString Body = Text;
  if (Body.startsWith(QChar(0xFEFF))) Body.remove(0, 1);
  if (Body.isEmpty()) return;
  QStringList Lines = Body.split(u'\n');
  // A final line break ends the last line rather than starting an empty one.
  if (Lines.back().isEmpty()) Lines.removeLast();
  for (QString& L : Lines) {
    // CRLF endings are read as LF, and ToText writes LF only.
    if (L.endsWith(u'\r')) L.chop(1);
    FLines.push_back(ParseLine(L));
  }
}

// Every line, including the last, ends in LF, so a file that had no final line break gains one.
QString TIniFile::ToText() const {
  QString Out;
  for (const TLine& L : FLines) {
    Out += L.Text;
    Out += u'\n';
  }
  return Out;
}

bool TIniFile::Save(const QString& FileName) const {
  QSaveFile File(FileName);
  if (!File.open(QIODevice::WriteOnly)) return false;
  const QByteArray Data = ToText().toUtf8();
  // A short write discards the temporary file, so the old file stays in place.
  if (File.write(Data) != Data.size()) {
    File.cancelWriting();
    return false;
  }
  return File.commit();
}

int TIniFile::FindSection(const QString& Section) const {
  const QString Name = Section.trimmed();
  for (size_t I = 0; I < FLines.size(); ++I) {
    if (FLines[I].Kind == TLineKind::Section && SameName(FLines[I].Name, Name))
      return static_cast<int>(I);
  }
  return -1;
}

// The search stops at the next section header, so a later section with the same name is never
// searched.
int TIniFile::FindKey(int SectionIndex, const QString& Key) const {
  const QString Name = Key.trimmed();
  for (size_t I = SectionIndex + 1; I < FLines.size(); ++I) {
    if (FLines[I].Kind == TLineKind::Section) break;
    if (FLines[I].Kind == TLineKind::Pair && SameName(FLines[I].Name, Name))
      return static_cast<int>(I);
  }
  return -1;
}

// New keys go after the section's last pair and before any trailing comments or blank lines. For
// "[s]", "a=1", ";c", the point is 2, just before ";c".
int TIniFile::SectionInsertPoint(int SectionIndex) const {
  int Point = SectionIndex + 1;
  for (size_t I = SectionIndex + 1; I < FLines.size(); ++I) {
    if (FLines[I].Kind == TLineKind::Section) break;
    if (FLines[I].Kind == TLineKind::Pair) Point = static_cast<int>(I) + 1;
  }
  return Point;
}

const TIniFile::TLine* TIniFile::FindPair(const QString& Section, const QString& Key) const {
  const int S = FindSection(Section);
  if (S < 0) return nullptr;
  const int K = FindKey(S, Key);
  return K < 0 ? nullptr : &FLines[K];
}

bool TIniFile::SectionExists(const QString& Section) const {
  return FindSection(Section) >= 0;
}

bool TIniFile::ValueExists(const QString& Section, const QString& Key) const {
  return FindPair(Section, Key) != nullptr;
}

QStringList TIniFile::Sections() const {
  QStringList Out;
  for (const TLine& L : FLines) {
    if (L.Kind != TLineKind::Section) continue;
    bool Seen = false;
    for (const QString& S : Out)
      Seen = Seen || SameName(S, L.Name);
    if (!Seen) Out << L.Name;
  }
  return Out;
}

QStringList TIniFile::Keys(const QString& Section) const {
  QStringList Out;
  const int S = FindSection(Section);
  if (S < 0) return Out;
  // Only the first section of that name is listed. Duplicate keys within it all appear.
  for (size_t I = S + 1; I < FLines.size() && FLines[I].Kind != TLineKind::Section; ++I) {
    if (FLines[I].Kind == TLineKind::Pair) Out << FLines[I].Name;
  }
  return Out;
}

QString TIniFile::ReadString(const QString& Section, const QString& Key,
                             const QString& Default) const {
  const TLine* Pair = FindPair(Section, Key);
  if (!Pair) return Default;
  const QString& V = Pair->Value;
  if (V.size() >= 2 && IsQuote(V.front()) && V.back() == V.front()) return V.mid(1, V.size() - 2);
  return V;
}

int TIniFile::ReadInteger(const QString& Section, const QString& Key, int Default) const {
  const TLine* Pair = FindPair(Section, Key);
  if (!Pair) return Default;
  bool Ok = false;
  // Base 10 only. Text that is not a number, or one out of int range, gives Default.
  const int Value = Pair->Value.toInt(&Ok, 10);
  return Ok ? Value : Default;
}

bool TIniFile::ReadBool(const QString& Section, const QString& Key, bool Default) const {
  // Default is passed as 1 or 0, so an absent or non-numeric value returns Default unchanged.
  return ReadInteger(Section, Key, Default ? 1 : 0) != 0;
}

bool TIniFile::WriteString(const QString& Section, const QString& Key, const QString& Value) {
  const QString SectionName = Section.trimmed();
  const QString KeyName = Key.trimmed();
  if (SectionName.isEmpty() || SectionName.contains(u']') || HasLineBreak(SectionName))
    return false;
  if (KeyName.isEmpty() || KeyName.contains(u'=') || HasLineBreak(KeyName) ||
      KeyName.front() == u'[' || KeyName.front() == u';' || KeyName.front() == u'#')
    return false;
  if (HasLineBreak(Value)) return false;

  const QString Encoded = EncodeValue(Value);
  int S = FindSection(SectionName);
  if (S >= 0) {
    const int K = FindKey(S, KeyName);
    if (K >= 0) {
      TLine& Line = FLines[K];
      // The key's stored spelling is kept, but spacing around '=' is not: "Key = v" becomes
      // "Key=v".
      Line.Text = Line.Name + u'=' + Encoded;
      Line.Value = Encoded.trimmed();
      return true;
    }
  } else {
    // A new section is set off from what comes before it by one empty line.
    if (!FLines.empty() && !FLines.back().Text.trimmed().isEmpty()) FLines.push_back(TLine{});
    // Going through ParseLine keeps the new header's Kind and Name consistent with lines that were
    // read.
    FLines.push_back(ParseLine(u'[' + SectionName + u']'));
    S = static_cast<int>(FLines.size()) - 1;
  }
  // For a new section, S is its header, the last line, so the pair is appended right after it.
  FLines.insert(FLines.begin() + SectionInsertPoint(S), ParseLine(KeyName + u'=' + Encoded));
  return true;
}

bool TIniFile::WriteInteger(const QString& Section, const QString& Key, int Value) {
  return WriteString(Section, Key, QString::number(Value));
}

bool TIniFile::WriteBool(const QString& Section, const QString& Key, bool Value) {
  return WriteString(Section, Key, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace lumora
