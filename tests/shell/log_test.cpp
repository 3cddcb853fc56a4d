/*
 * Tests TLog, which keeps a list of TLogInfo entries (time, type, text lines) and appends them to
 * a file with CRLF line ends as "Type:", "Time:", then "Info:" and six-space continuation lines.
 * Writing by index puts the blank separator line first, and writing a record puts it last. ReadLog
 * and ReadAllLogs split the file into records at empty lines. The fixture injects the clock and
 * the tick source, so stamps and elapsed ticks are exact. Further tests cover a closed, missing,
 * read-only, locked or full file, the debug echo, the statistic timer and the default log path.
 */
#include "shell/log.h"

#include "case_name.h"

#include "scoped_environment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <vector>

namespace lumora {
namespace {

// With the '-' separator set in SetUp, kFirst is written as "2024-03-07-21-05-09", each field
// zero-padded.
const QDateTime kFirst(QDate(2024, 3, 7), QTime(21, 5, 9));
const QDateTime kSecond(QDate(2025, 11, 30), QTime(0, 0, 1));

// Both the open and the full write are asserted, so a test stops if its starting file could not be
// made.
void WriteFile(const QString& Path, const QByteArray& Content) {
  QFile File(Path);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly)) << Path.toStdString();
  ASSERT_EQ(File.write(Content), Content.size());
}

QByteArray ReadFile(const QString& Path) {
  QFile File(Path);
  // "<missing>" tells a missing file apart from an empty one, which reads as "".
  if (!File.open(QIODevice::ReadOnly)) return "<missing>";
  return File.readAll();
}

TLogInfo Record(const QDateTime& Time, TInfoType Type, const QStringList& Info) {
  TLogInfo R;
  R.time = Time;
  R.infoType = Type;
  R.info = Info;
  return R;
}

class LogTest : public testing::Test {
 protected:
  // The clock lambda reads Now on each call, so a test changes later stamps by assigning Now.
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    Path = Dir.filePath(QStringLiteral("log.txt"));
    Log.SetDateSeparator(u'-');
    Log.SetClock([this] { return Now; });
  }

  // Puts the entry into the log's list and returns its index.
  int Add(const TLogInfo& R) {
    // The new entry already has the clock time and type Information; the assignment overwrites
    // every field with R.
    const int Idx = Log.AppendLog();
    *Log.GetLogInfo(Idx) = R;
    return Idx;
  }

  // Dir is declared first, so it is destroyed last and its folder is removed only after Log is
  // gone.
  QTemporaryDir Dir;
  QString Path;
  QDateTime Now = kFirst;
  TLog Log;
};

// The two layouts, byte for byte, appended after what the file already held.
struct LayoutCase {
  const char* Name;
  // True writes through WriteLog(int) after Add; false passes the record itself to WriteLog.
  bool ByIndex;
  TLogInfo Entry;
  // Only the bytes added after the existing "earlier\r\n" line.
  QByteArray Expected;
};
LUMORA_PRINT_CASE(LayoutCase)

class LogLayoutTest : public LogTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(LogLayoutTest, AppendsTheRecordInItsLayout) {
  const LayoutCase& C = GetParam();
  WriteFile(Path, "earlier\r\n");
  ASSERT_TRUE(Log.Init(Path));
  ASSERT_EQ(ReadFile(Path), "earlier\r\n") << "an existing log is never emptied";
  // The false argument turns off the debug echo that DebugOutputCarriesTheWrittenLinesOnly checks.
  const bool Ok = C.ByIndex ? Log.WriteLog(Add(C.Entry), false) : Log.WriteLog(C.Entry, false);
  EXPECT_TRUE(Ok);
  EXPECT_EQ(ReadFile(Path), "earlier\r\n" + C.Expected);
}

// In the first case the index form writes "\r\n", then Type and Time. "Info: " goes before the
// first line and six spaces before each later one. The record form writes the same lines and then
// "\r\n". An entry with no lines gets no Info line at all, and non-ASCII text is stored as UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LogLayoutTest,
    testing::Values(LayoutCase{"index form blank first", true,
                               Record(kFirst, itError, {"disk full", "while writing", "a.png"}),
                               "\r\nType: Error\r\nTime: 2024-03-07-21-05-09\r\nInfo: disk full\r\n"
                               "      while writing\r\n      a.png\r\n"},
                    LayoutCase{"record form blank last", false,
                               Record(kSecond, itStatistics, {"12 files", "3 s"}),
                               "Type: Statistics\r\nTime: 2025-11-30-00-00-01\r\nInfo: 12 files\r\n"
                               "      3 s\r\n\r\n"},
                    LayoutCase{"record form without lines", false, Record(kFirst, itWarning, {}),
                               "Type: Warning\r\nTime: 2024-03-07-21-05-09\r\n\r\n"},
                    LayoutCase{"index form without lines", true, Record(kSecond, itInformation, {}),
                               "\r\nType: Information\r\nTime: 2025-11-30-00-00-01\r\n"},
                    LayoutCase{
                        "text stored as UTF-8", false,
                        Record(kFirst, itInformation, {QStringLiteral("Größe ✓")}),
                        "Type: Information\r\nTime: 2024-03-07-21-05-09\r\nInfo: Gr\xc3\xb6\xc3\x9f"
                        "e \xe2\x9c\x93\r\n\r\n"}),
    test::CaseName<LayoutCase>);

// ReadLog(n) returns the nth run of non-blank lines, without line ends. Indexes past the end or
// below zero give an empty list.
TEST_F(LogTest, RecordFormRoundTripsThroughReadLogAndReadAllLogs) {
  ASSERT_TRUE(Log.Init(Path));
  ASSERT_TRUE(Log.WriteLog(Record(kFirst, itWarning, {"one", "two"}), false));
  ASSERT_TRUE(Log.WriteLog(Record(kSecond, itError, {}), false));

  const QStringList First = {"Type: Warning", "Time: 2024-03-07-21-05-09", "Info: one",
                             "      two"};
  const QStringList Second = {"Type: Error", "Time: 2025-11-30-00-00-01"};
  EXPECT_EQ(Log.ReadLog(0), First);
  EXPECT_EQ(Log.ReadLog(1), Second);
  EXPECT_EQ(Log.ReadLog(2), QStringList());
  EXPECT_EQ(Log.ReadLog(-1), QStringList());
  // Each record's trailing blank line appears as "". The final line end adds no extra empty entry.
  EXPECT_EQ(Log.ReadAllLogs(), First + QStringList{""} + Second + QStringList{""});
}

TEST_F(LogTest, IndexFormRecordsAreFoundOneIndexLater) {
  // Its blank line comes first, so record 0 of such a file is the empty run before it.
  ASSERT_TRUE(Log.Init(Path));
  ASSERT_TRUE(Log.WriteLog(Add(Record(kFirst, itError, {"x"})), false));
  // The file starts with a blank line, so the run before it, record 0, is empty.
  EXPECT_EQ(Log.ReadLog(0), QStringList());
  EXPECT_EQ(Log.ReadLog(1), (QStringList{"Type: Error", "Time: 2024-03-07-21-05-09", "Info: x"}));
}

// Reading files the log did not write itself.
struct ReadCase {
  const char* Name;
  QByteArray Content;
  QStringList All;
  // Expected ReadLog results by index. The last one often lies past the end and checks the empty
  // result.
  std::vector<QStringList> Records;  // ReadLog(0), ReadLog(1), ...
};
LUMORA_PRINT_CASE(ReadCase)

class LogReadTest : public LogTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(LogReadTest, ReadsEveryLineAndEachRecord) {
  const ReadCase& C = GetParam();
  WriteFile(Path, C.Content);
  ASSERT_TRUE(Log.Init(Path));
  EXPECT_EQ(Log.ReadAllLogs(), C.All);
  for (size_t I = 0; I < C.Records.size(); ++I)
    EXPECT_EQ(Log.ReadLog(static_cast<int>(I)), C.Records[I]) << "record " << I;
  EXPECT_EQ(ReadFile(Path), C.Content) << "reading leaves the file alone";
}

// LF and CRLF both end a line, a lone CR stays as text, and a line of spaces is not blank. For
// example, "a\r\n\r\n\r\nb\r\n" gives lines a, "", "", b. It splits into {a}, the empty run
// between the blanks, and {b}, and index 3 is empty.
INSTANTIATE_TEST_SUITE_P(
    HandWritten, LogReadTest,
    testing::Values(
        ReadCase{"empty file", "", {}, {{}, {}}},
        ReadCase{"LF line ends", "a\nb\n\nc\n", {"a", "b", "", "c"}, {{"a", "b"}, {"c"}, {}}},
        ReadCase{"last line without line end", "a\r\n\r\nb", {"a", "", "b"}, {{"a"}, {"b"}}},
        ReadCase{"blank lines in a row make empty records",
                 "a\r\n\r\n\r\nb\r\n",
                 {"a", "", "", "b"},
                 {{"a"}, {}, {"b"}, {}}},
        ReadCase{"spaces only is not a blank line",
                 "a\r\n   \r\nb\r\n\r\nc\r\n",
                 {"a", "   ", "b", "", "c"},
                 {{"a", "   ", "b"}, {"c"}}},
        ReadCase{"stray lines that are not records",
                 "garbage\r\nType: Nonsense\r\n\r\nInfo: no header\r\n",
                 {"garbage", "Type: Nonsense", "", "Info: no header"},
                 {{"garbage", "Type: Nonsense"}, {"Info: no header"}}},
        ReadCase{"lone CR stays in the text", "a\rb\r\n", {"a\rb"}, {{"a\rb"}}}),
    test::CaseName<ReadCase>);

// -1, Count() (here 1) and beyond all fail. For these, GetLogInfo gives nullptr and nothing is
// appended.
TEST_F(LogTest, IndexOutsideTheListWritesNothing) {
  WriteFile(Path, "kept\r\n");
  ASSERT_TRUE(Log.Init(Path));
  Add(Record(kFirst, itWarning, {"a"}));
  for (const int Idx : {-1, 1, 5}) {
    EXPECT_FALSE(Log.WriteLog(Idx, false)) << Idx;
    EXPECT_EQ(Log.GetLogInfo(Idx), nullptr) << Idx;
  }
  EXPECT_EQ(ReadFile(Path), "kept\r\n");
}

// AppendLog() makes an entry stamped by the clock, of type Information, with no lines.
// AppendLog(record) takes the record over with its own time. nullptr is refused with -1 and is not
// counted.
TEST_F(LogTest, AppendLogStampsNewEntriesAndTakesRecordsOver) {
  EXPECT_EQ(Log.AppendLog(), 0);
  Now = kSecond;
  // Now is kSecond, yet entry 1 keeps the kFirst time of the record it took over.
  EXPECT_EQ(Log.AppendLog(std::make_unique<TLogInfo>(Record(kFirst, itError, {"z"}))), 1);
  EXPECT_EQ(Log.AppendLog(), 2);
  EXPECT_EQ(Log.AppendLog(nullptr), -1);
  ASSERT_EQ(Log.Count(), 3);

  EXPECT_EQ(Log.GetLogInfo(0)->time, kFirst);
  EXPECT_EQ(Log.GetLogInfo(0)->infoType, itInformation);
  EXPECT_TRUE(Log.GetLogInfo(0)->info.isEmpty());
  EXPECT_EQ(Log.GetLogInfo(1)->info, QStringList{"z"});
  EXPECT_EQ(Log.GetLogInfo(2)->time, kSecond);

  ASSERT_TRUE(Log.Init(Path));
  ASSERT_TRUE(Log.WriteLog(1, false));
  const QByteArray Written = ReadFile(Path);
  // Clear empties only the in-memory list; indexes start again from 0.
  Log.Clear();
  EXPECT_EQ(Log.Count(), 0);
  EXPECT_EQ(Log.GetLogInfo(0), nullptr);
  EXPECT_EQ(ReadFile(Path), Written) << "Clear leaves the file alone";
}

TEST_F(LogTest, InitCreatesTheFileWithItsMissingFolders) {
  const QString Deep = Dir.filePath(QStringLiteral("a/b/c/log.txt"));
  // Init creates every missing folder and an empty file, then sets Open and FilePath.
  EXPECT_TRUE(Log.Init(Deep));
  EXPECT_TRUE(Log.Open());
  EXPECT_EQ(Log.FilePath(), Deep);
  EXPECT_EQ(ReadFile(Deep), "");
  EXPECT_TRUE(Log.WriteLog(Record(kFirst, itWarning, {}), false));
  EXPECT_EQ(Log.ReadLog(0), (QStringList{"Type: Warning", "Time: 2024-03-07-21-05-09"}));
}

TEST_F(LogTest, FolderThatCannotBeCreatedLeavesAnOpenLogWithoutAFile) {
  // A regular file where a folder of the path should be.
  WriteFile(Dir.filePath(QStringLiteral("blocker")), "x");
  const QString Bad = Dir.filePath(QStringLiteral("blocker/log/log.txt"));
  // After this failure, Open() stays true and FilePath is empty. Writing by index returns false,
  // writing a record returns true while writing nowhere, and reads give nullopt rather than an
  // empty list.
  EXPECT_FALSE(Log.Init(Bad));
  EXPECT_TRUE(Log.Open()) << "the log counts as open even after a failed Init";
  EXPECT_TRUE(Log.FilePath().isEmpty());

  const int Idx = Add(Record(kFirst, itError, {"a"}));
  EXPECT_FALSE(Log.WriteLog(Idx, false));
  EXPECT_TRUE(Log.WriteLog(*Log.GetLogInfo(Idx), false));
  EXPECT_EQ(Log.ReadAllLogs(), std::nullopt);
  EXPECT_EQ(Log.ReadLog(0), std::nullopt);
  // The temporary folder holds only the blocker file, so nothing was created.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList{"blocker"});
}

// Whether TLog was never initialised, or initialised and then closed with SetOpen(false), it acts
// the same. Index writes fail, record writes return true, reads give nullopt and no file is
// created, even at the path Init once made.
TEST_F(LogTest, ClosedLogTouchesNoFile) {
  // Never initialised, and initialised then closed through the property.
  for (const bool Initialised : {false, true}) {
    SCOPED_TRACE(Initialised);
    TLog L;
    if (Initialised) {
      ASSERT_TRUE(L.Init(Path));
      ASSERT_TRUE(QFile::remove(Path));
      L.SetOpen(false);
    }
    const int Idx = L.AppendLog();
    EXPECT_FALSE(L.WriteLog(Idx, false));
    EXPECT_TRUE(L.WriteLog(Record(kFirst, itError, {}), false));
    EXPECT_EQ(L.ReadAllLogs(), std::nullopt);
    EXPECT_EQ(L.ReadLog(0), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(Path));
  }
}

TEST_F(LogTest, FileRemovedAfterInitIsCreatedAgain) {
  ASSERT_TRUE(Log.Init(Path));
  ASSERT_TRUE(QFile::remove(Path));
  // After Init, a read makes the removed file again and returns an empty list.
  EXPECT_EQ(Log.ReadAllLogs(), QStringList());
  EXPECT_EQ(ReadFile(Path), "");

  ASSERT_TRUE(QFile::remove(Path));
  EXPECT_TRUE(Log.WriteLog(Add(Record(kFirst, itWarning, {})), false));
  // The write made the file again; its bytes start with "\r\n" because Add gives the index form.
  EXPECT_EQ(ReadFile(Path), "\r\nType: Warning\r\nTime: 2024-03-07-21-05-09\r\n");
}

// When the file cannot be written, the results differ by form. WriteLog(int) returns false,
// WriteLog(record) still returns true, the content stays "kept\r\n" and reading still works.
TEST_F(LogTest, FileThatIsNotWritableIsLeftAlone) {
  ASSERT_TRUE(Log.Init(Path));
  WriteFile(Path, "kept\r\n");
  const int Idx = Add(Record(kFirst, itError, {"a"}));
  const auto ExpectNothingWritten = [&] {
    EXPECT_FALSE(Log.WriteLog(Idx, false));
    EXPECT_TRUE(Log.WriteLog(*Log.GetLogInfo(Idx), false));
    EXPECT_EQ(ReadFile(Path), "kept\r\n");
    EXPECT_EQ(Log.ReadAllLogs(), QStringList{"kept"}) << "a file we cannot write is still read";
  };
  {
    SCOPED_TRACE("read-only");
    ASSERT_TRUE(QFile::setPermissions(Path, QFile::ReadOwner | QFile::ReadGroup));
    ExpectNothingWritten();
    // Write permission is restored, so that in the next block only the lock stands in the way.
    ASSERT_TRUE(QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner));
  }
  {
    SCOPED_TRACE("held exclusively by another holder");
    const int Fd = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(Fd, 0);
    ASSERT_EQ(::flock(Fd, LOCK_EX), 0);
    // flock locks belong to the open file description, so the log's own open conflicts.
    ExpectNothingWritten();
    ::close(Fd);
  }
  // Closing Fd released the lock.
  EXPECT_TRUE(Log.WriteLog(Idx, false)) << "writable again once released";
}

TEST_F(LogTest, FailedWriteOfAnOpenedFileIsReported) {
  WriteFile(Path, "kept\r\n");
  ASSERT_TRUE(Log.Init(Path));
  const int Idx = Add(Record(kFirst, itError, {"a"}));
  // A file size limit a few bytes above the current size fails the write midway, as a full disk
  // would.
  rlimit Saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &Saved), 0);
  // Ignoring SIGXFSZ makes the oversized write return an error instead of ending the process.
  const auto PreviousSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit Small = Saved;
  Small.rlim_cur = 12;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &Small), 0);
  const bool ByIndex = Log.WriteLog(Idx, false);
  const QString IndexError = Log.LastIoError();
  const bool ByRecord = Log.WriteLog(*Log.GetLogInfo(Idx), false);
  const QString RecordError = Log.LastIoError();
  ::setrlimit(RLIMIT_FSIZE, &Saved);
  std::signal(SIGXFSZ, PreviousSignal);

  EXPECT_FALSE(ByIndex);
  EXPECT_FALSE(ByRecord);
  EXPECT_FALSE(IndexError.isEmpty());
  EXPECT_FALSE(RecordError.isEmpty());
  // The content is unchanged, so no part of a failed write is left in the file.
  EXPECT_EQ(ReadFile(Path), "kept\r\n");
  EXPECT_TRUE(Log.WriteLog(Idx, false)) << "works again once there is room";
  // A successful write clears the error left by the failed ones.
  EXPECT_TRUE(Log.LastIoError().isEmpty());
}

TEST_F(LogTest, DebugOutputCarriesTheWrittenLinesOnly) {
  // The handler is a lambda passed as a plain function pointer, so it cannot capture; the list
  // must be static.
  static QStringList Captured;
  Captured.clear();
  const QtMessageHandler Previous =
      qInstallMessageHandler([](QtMsgType Type, const QMessageLogContext&, const QString& Msg) {
        if (Type == QtDebugMsg) Captured << Msg;
      });
  ASSERT_TRUE(Log.Init(Path));
  const TLogInfo R = Record(kFirst, itWarning, {"a", "b"});
  Log.WriteLog(R, false);
  Log.WriteLog(Add(R), false);
  // A snapshot of what the two quiet writes sent.
  const QStringList Quiet = Captured;
  Log.WriteLog(R, true);
  Log.WriteLog(Add(R), true);
  qInstallMessageHandler(Previous);

  EXPECT_TRUE(Quiet.isEmpty());
  const QStringList One = {"Type: Warning", "Time: 2024-03-07-21-05-09", "Info: a", "      b"};
  // Each echoed write sends exactly the record's lines as separate debug messages, with no blank
  // separator, in both forms.
  EXPECT_EQ(Captured, One + One);
}

TEST_F(LogTest, StatisticMeasuresTicksAcrossTheWrap) {
  struct Span {
    quint32 Start, End;
    int Elapsed;
  };
  // The elapsed time is End minus Start in unsigned 32-bit arithmetic. 0xFFFFFC18 is 2^32 - 1000,
  // so ending at 500 gives 1000 + 500 = 1500.
  for (const Span S : {Span{1000, 2500, 1500}, Span{0xFFFFFC18u, 500, 1500}, Span{7, 7, 0}}) {
    SCOPED_TRACE(S.Start);
    quint32 Tick = S.Start;
    Log.SetTickSource([&Tick] { return Tick; });
    Now = kFirst;
    Log.StatisticStart();
    // Before StatisticEnd, Statistic holds the start tick as qint32, so 0xFFFFFC18 shows as -1000.
    EXPECT_EQ(Log.Statistic(), static_cast<qint32>(S.Start)) << "holds the start tick meanwhile";
    EXPECT_EQ(Log.StartTime(), kFirst);
    Tick = S.End;
    Now = kSecond;
    Log.StatisticEnd();
    EXPECT_EQ(Log.Statistic(), S.Elapsed);
    EXPECT_EQ(Log.EndTime(), kSecond);
  }
}

TEST(LogStateTest, NewLogIsClosedAndEmpty) {
  const QDateTime Before = QDateTime::currentDateTime();
  TLog Log;
  EXPECT_FALSE(Log.Open());
  EXPECT_TRUE(Log.FilePath().isEmpty());
  EXPECT_EQ(Log.Statistic(), 0);
  EXPECT_EQ(Log.Count(), 0);
  // Both times are set from the current time when TLog is built, so they are equal and no earlier
  // than Before.
  EXPECT_EQ(Log.StartTime(), Log.EndTime());
  EXPECT_GE(Log.StartTime(), Before);
}

// The path is XDG_STATE_HOME, the app name and "log/log.txt"; the folders are made, but not the
// file. With an empty app name, or a state home that is a regular file, the result falls back to a
// bare "log.txt".
TEST(LogPathTest, LivesInTheStateFolderOrFallsBackToTheCurrentOne) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  lumora::test::ScopedEnvironment Env;
  Env.set("XDG_STATE_HOME", QFile::encodeName(Dir.filePath(QStringLiteral("state"))));
  const QString Path = LogFilePath(QStringLiteral("Lumora Image Converter"));
  EXPECT_EQ(Path, Dir.filePath(QStringLiteral("state/Lumora Image Converter/log/log.txt")));
  EXPECT_TRUE(QFileInfo(Path).dir().exists()) << "the folder is made, the file is not";
  EXPECT_FALSE(QFileInfo::exists(Path));
  EXPECT_EQ(LogFilePath(QString()), QStringLiteral("log.txt"));

  WriteFile(Dir.filePath(QStringLiteral("file")), "x");
  Env.set("XDG_STATE_HOME", QFile::encodeName(Dir.filePath(QStringLiteral("file"))));
  EXPECT_EQ(LogFilePath(QStringLiteral("App")), QStringLiteral("log.txt"));
}

}  // namespace
}  // namespace lumora
