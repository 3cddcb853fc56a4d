/*
 * Keeps log entries in memory and appends them as plain-text records to one file, and times
 * operations with a millisecond stopwatch. Init opens the log and sets the file path. Entries are
 * added with AppendLog and filled in through GetLogInfo; WriteLog turns one into lines with
 * FormatLogRecord and appends them through AppendToFile. ReadAllLogs and ReadLog read the file
 * back, using blank lines as the boundary between records. The clock and tick source can be
 * replaced, and StartTime, EndTime and Statistic use them.
 */
#include "shell/log.h"

#include "base/utility.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <chrono>

namespace lumora {

namespace {

// Its length (six characters) also sets the indent of every info line after the first, so all the
// text lines start in the same column.
const QString kInfoPrefix = QStringLiteral("Info: ");

// StatisticEnd subtracts two of these values as unsigned numbers, so the difference stays right
// after the counter wraps.
quint32 SteadyTicks() {
  using namespace std::chrono;
  // Only differences matter, so the truncation to 32 bits wraps like a tick counter.
  return static_cast<quint32>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// One line as stored: without its line end, CR LF or a lone LF alike.
QString ChompLine(QByteArray Line) {
  // LF is removed before CR, so "abc\r\n" and "abc\n" both become "abc", while a CR inside the
  // line is kept.
  if (Line.endsWith('\n')) Line.chop(1);
  if (Line.endsWith('\r')) Line.chop(1);
  return QString::fromUtf8(Line);
}

}  // namespace

QString InfoTypeName(TInfoType Type) {
  switch (Type) {
    case itWarning:
      return QStringLiteral("Warning");
    case itError:
      return QStringLiteral("Error");
    case itInformation:
      return QStringLiteral("Information");
    case itStatistics:
      return QStringLiteral("Statistics");
  }
  // Reached only for a value outside the four enumerators, which gives an empty name.
  return QString();
}

// Takes the first character outside quotes that is neither a letter nor a space: "dd.MM.yyyy"
// gives '.', and "d MMMM yyyy" has no such character, so it gives '/'.
QChar LocaleDateSeparator() {
  const QString Format = QLocale::system().dateFormat(QLocale::ShortFormat);
  bool Quoted = false;
  for (const QChar C : Format) {
    if (C == u'\'') {
      Quoted = !Quoted;
      continue;
    }
    if (!Quoted && !C.isLetter() && !C.isSpace()) return C;
  }
  return u'/';
}

// Year is padded to four digits and every other field to two, so month 3 becomes "03". Info lines
// "A" and "B" become "Info: A" and "      B". With no info lines, only the Type and Time lines are
// returned.
QStringList FormatLogRecord(const TLogInfo& LogInfo, QChar DateSeparator) {
  const QDate D = LogInfo.time.date();
  const QTime T = LogInfo.time.time();
  const auto Two = [](int V) { return QStringLiteral("%1").arg(V, 2, 10, QLatin1Char('0')); };
  const QString Sep(DateSeparator);
  QStringList Lines;
  Lines << QStringLiteral("Type: ") + InfoTypeName(LogInfo.infoType);
  Lines << QStringLiteral("Time: ") + QStringLiteral("%1").arg(D.year(), 4, 10, QLatin1Char('0')) +
               Sep + Two(D.month()) + Sep + Two(D.day()) + Sep + Two(T.hour()) + Sep +
               Two(T.minute()) + Sep + Two(T.second());
  const QString Indent(kInfoPrefix.size(), u' ');
  for (qsizetype I = 0; I < LogInfo.info.size(); ++I)
    Lines << (I == 0 ? kInfoPrefix : Indent) + LogInfo.info.at(I);
  return Lines;
}

QString LogFilePath(const QString& AppName) {
  const QString FileName = QStringLiteral("log.txt");
  if (AppName.isEmpty()) return FileName;
  const QString Folder = GetSpecialFolder(sfState) + AppName + QStringLiteral("/log/");
  ForceFolders(Folder);
  if (!QFileInfo(Folder).isDir()) return FileName;
  return Folder + FileName;
}

TLog::TLog()
    : FDateSeparator(LocaleDateSeparator()),
      FTickSource(SteadyTicks),
      FClock([] { return QDateTime::currentDateTime(); }) {
  // The stopwatch times start out equal, so EndTime is never earlier than StartTime before the
  // first measurement.
  FStartTime = fEndTime = FClock();
}

TLog::~TLog() {
  Clear();
  FFilePath.clear();
  FStatistic = 0;
}

void TLog::SetTickSource(TTickSource Source) {
  // An empty function falls back to the steady clock, so FTickSource is never empty when
  // StatisticStart or StatisticEnd calls it.
  FTickSource = Source ? std::move(Source) : TTickSource(SteadyTicks);
}

void TLog::SetClock(TClock Clock) {
  // The same fallback as the tick source: an empty clock becomes the current local time.
  FClock = Clock ? std::move(Clock) : TClock([] { return QDateTime::currentDateTime(); });
}

bool TLog::Init(const QString& DestDir) {
  // The log counts as open even when the path cannot be used. FileUsable and PrepareRead then fail
  // on the empty path, not on FOpen.
  FOpen = true;
  if (!QFileInfo::exists(DestDir) && !CreateEmptyFile(DestDir)) {
    FFilePath.clear();
    return false;
  }
  FFilePath = DestDir;
  return true;
}

int TLog::AppendLog() {
  auto Entry = std::make_unique<TLogInfo>();
  Entry->time = FClock();
  Entry->infoType = itInformation;
  return AppendLog(std::move(Entry));
}

int TLog::AppendLog(std::unique_ptr<TLogInfo> LogInfo) {
  // A null record leaves the list unchanged.
  if (!LogInfo) return -1;
  FLogList.push_back(std::move(LogInfo));
  // The new entry is last, so its index is the count minus one.
  return Count() - 1;
}

PLogInfo TLog::GetLogInfo(int Idx) const {
  if (Idx < 0 || Idx >= Count()) return nullptr;
  // The entries are held by unique_ptr, so a pointer stays valid across later appends. Only Clear
  // or destroying the log ends it.
  return FLogList[static_cast<size_t>(Idx)].get();
}

bool TLog::FileUsable() {
  if (!FOpen) return false;
  // A missing file is created here, before the writability check.
  if (!QFileInfo::exists(FFilePath) && !CreateEmptyFile(FFilePath)) return false;
  return IsFileWritable(FFilePath);
}

bool TLog::AppendToFile(const QStringList& Lines, bool BlankFirst, bool ShowDebugString) {
  QByteArray Text;
  // With BlankFirst the separator comes before the record, otherwise after it: lines A and B give
  // "\r\nA\r\nB\r\n" or "A\r\nB\r\n\r\n". ReadLog relies on those blank lines.
  if (BlankFirst) Text += "\r\n";
  for (const QString& Line : Lines) {
    Text += Line.toUtf8();
    Text += "\r\n";
    if (ShowDebugString) qDebug().noquote() << Line;
  }
  if (!BlankFirst) Text += "\r\n";

  // Unbuffered: the write fails or succeeds here, not in a later flush, so a failure can be undone.
  QFile File(FFilePath);
  if (!File.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
    FLastIoError = File.errorString();
    return false;
  }
  // The size before writing is what a failed write is cut back to.
  const qint64 Before = File.size();
  const bool Written = File.write(Text) == Text.size();
  if (!Written) {
    FLastIoError = File.errorString();
    // Drop a partly written record so the next reader does not see half an entry.
    File.resize(Before);
  }
  File.close();
  // The error text is cleared only when the whole record was written.
  if (Written) FLastIoError.clear();
  return Written;
}

bool TLog::WriteLog(int Idx, bool ShowDebugString) {
  // The index is checked before the file is touched, so a bad index creates nothing either.
  const PLogInfo Entry = GetLogInfo(Idx);
  if (!Entry || !FileUsable()) return false;
  return AppendToFile(FormatLogRecord(*Entry, FDateSeparator), true, ShowDebugString);
}

bool TLog::WriteLog(const TLogInfo& LogInfo, bool ShowDebugString) {
  // A closed or unusable log counts as success here, so callers do not report an error for logging
  // that was switched off.
  if (!FileUsable()) return true;
  return AppendToFile(FormatLogRecord(LogInfo, FDateSeparator), false, ShowDebugString);
}

bool TLog::PrepareRead() {
  if (!FOpen) return false;
  // Reading needs the file to exist but not to be writable.
  return QFileInfo::exists(FFilePath) || CreateEmptyFile(FFilePath);
}

std::optional<QStringList> TLog::ReadAllLogs() {
  if (!PrepareRead()) return std::nullopt;
  QFile File(FFilePath);
  if (!File.open(QIODevice::ReadOnly)) {
    FLastIoError = File.errorString();
    return std::nullopt;
  }
  QStringList Lines;
  // Each line is stored without its line end, so blank separator lines come out as empty strings.
  while (!File.atEnd())
    Lines << ChompLine(File.readLine());
  FLastIoError.clear();
  return Lines;
}

std::optional<QStringList> TLog::ReadLog(int LogIdx) {
  if (!PrepareRead()) return std::nullopt;
  QFile File(FFilePath);
  if (!File.open(QIODevice::ReadOnly)) {
    FLastIoError = File.errorString();
    return std::nullopt;
  }
  FLastIoError.clear();
  QStringList Lines;
  int Counter = 0;
  // Each blank line ends a record, so record k starts after the k-th blank line.
  while (Counter != LogIdx) {
    if (File.atEnd()) return Lines;
    if (ChompLine(File.readLine()).isEmpty()) ++Counter;
  }
  while (!File.atEnd()) {
    const QString Line = ChompLine(File.readLine());
    // The next blank line ends the record, so it is never included.
    if (Line.isEmpty()) break;
    Lines << Line;
  }
  return Lines;
}

void TLog::StatisticStart() {
  FStartTime = FClock();
  // Until StatisticEnd, the start tick is stored as signed bits in FStatistic.
  FStatistic = static_cast<qint32>(FTickSource());
}

void TLog::StatisticEnd() {
  // The unsigned difference handles wrap-around: a start of 4294967280 and an end of 16 give 32
  // ms.
  FStatistic = static_cast<qint32>(FTickSource() - static_cast<quint32>(FStatistic));
  fEndTime = FClock();
}

void TLog::Clear() {
  // Pointers handed out by GetLogInfo no longer point to live entries after this.
  FLogList.clear();
}

}  // namespace lumora
