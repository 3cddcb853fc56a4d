// The program's log: an in-memory list of entries that can be appended to one plain-text file,
// read back whole or record by record, plus a millisecond stopwatch for timed operations.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lumora {

enum TInfoType : quint8 { itWarning = 0, itError = 1, itInformation = 2, itStatistics = 3 };

struct TLogInfo {
  QDateTime time;  // local time of the entry
  TInfoType infoType = itInformation;
  QStringList info;  // the entry's text lines
};
using PLogInfo = TLogInfo*;

// "Warning", "Error", "Information" or "Statistics".
QString InfoTypeName(TInfoType Type);

// The separator of the user's short date format ('/' when the format shows none).
QChar LocaleDateSeparator();

// The text lines of one record, without the blank separator line: "Type: ...", "Time: ..." with
// the time as year, month, day, hour, minute, second joined by DateSeparator, then the info lines,
// the first after "Info: " and the others indented by as many spaces.
QStringList FormatLogRecord(const TLogInfo& LogInfo, QChar DateSeparator);

// Where the main window keeps its log: <state folder>/<AppName>/log/log.txt, the folder created
// when missing. Without an AppName (no program data), or when the folder cannot be made, plain
// "log.txt", i.e. in the current folder.
QString LogFilePath(const QString& AppName);

class TLog {
 public:
  using TTickSource = std::function<quint32()>;
  using TClock = std::function<QDateTime()>;

  TLog();
  ~TLog();
  TLog(const TLog&) = delete;
  TLog& operator=(const TLog&) = delete;

  // DestDir is the full path of the log file. Opens the log even when it then fails. A missing
  // file is created with every missing folder; when that fails the path stays empty and the result
  // is false. An existing file is kept as it is: the log only appends.
  bool Init(const QString& DestDir);

  // Appends a new information entry stamped now, with no lines, and returns its index; fill it in
  // through GetLogInfo.
  int AppendLog();
  // Takes the record over and returns its index; -1 (nothing appended) for no record.
  int AppendLog(std::unique_ptr<TLogInfo> LogInfo);
  // The entry at Idx, or nullptr outside 0 .. count-1. The log keeps ownership.
  PLogInfo GetLogInfo(int Idx) const;
  int Count() const { return static_cast<int>(FLogList.size()); }

  // Appends the entry at Idx to the file, preceded by a blank line. False, with nothing written,
  // when the log is not open, Idx is out of range, the file is missing and cannot be created, the
  // file is not writable (read-only or locked), or writing it fails.
  bool WriteLog(int Idx, bool ShowDebugString);
  // Appends the given record (not taken into the list) followed by a blank line. True also when
  // the log is closed or the file cannot be used; false only when writing an opened file fails.
  // A write that fails midway is cut off again, so the file never keeps half a record.
  bool WriteLog(const TLogInfo& LogInfo, bool ShowDebugString);

  // Every line of the file, blank ones included. A missing file is created empty first. No list
  // when the log is not open, or the file can be neither created nor read.
  std::optional<QStringList> ReadAllLogs();
  // Record LogIdx: the lines after the LogIdx-th blank line up to the next blank line or the end.
  // An index past the last record, or a negative one, gives an empty list. No list under the
  // conditions of ReadAllLogs.
  std::optional<QStringList> ReadLog(int LogIdx);

  // Between the two calls Statistic holds the start tick; after StatisticEnd the elapsed
  // milliseconds (wrap-around safe).
  void StatisticStart();
  void StatisticEnd();
  int Statistic() const { return FStatistic; }
  QDateTime StartTime() const { return FStartTime; }
  QDateTime EndTime() const { return fEndTime; }

  // Drops every entry; the file is not touched.
  void Clear();

  bool Open() const { return FOpen; }
  void SetOpen(bool Value) { FOpen = Value; }
  QString FilePath() const { return FFilePath; }
  // Why the last read or write of an opened file failed; empty after a success.
  QString LastIoError() const { return FLastIoError; }

  // Sources of time, replaceable so that callers can drive the log deterministically.
  void SetTickSource(TTickSource Source);
  void SetClock(TClock Clock);
  void SetDateSeparator(QChar Separator) { FDateSeparator = Separator; }

 private:
  bool FileUsable();
  bool AppendToFile(const QStringList& Lines, bool BlankFirst, bool ShowDebugString);
  bool PrepareRead();

  QString FFilePath;
  std::vector<std::unique_ptr<TLogInfo>> FLogList;
  QDateTime FStartTime;
  QDateTime fEndTime;
  qint32 FStatistic = 0;
  bool FOpen = false;

  QString FLastIoError;
  QChar FDateSeparator;
  TTickSource FTickSource;
  TClock FClock;
};

}  // namespace lumora
