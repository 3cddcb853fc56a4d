/*
 * Tests the path, text, file and folder helpers. Path delimiter and name helpers accept both '/'
 * and '\\'. Pair splitting cuts at the first '='. ShortenText cuts text to a UTF-8 byte budget
 * without splitting a character. The file helpers run against a fresh QTemporaryDir per test, and
 * some tests use POSIX calls for locks and the effective user. Special folders come from HOME, the
 * XDG variables and user-dirs.dirs under a ScopedEnvironment. ScaleToFit fits a size into a box
 * with exact arithmetic, and NaturalCompare orders names with numbers by value.
 */
#include "base/utility.h"

#include "case_name.h"

#include "scoped_environment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace lumora {
namespace {

// Opening write-only creates or truncates the file, so the default empty content leaves an empty
// file. A failed ASSERT returns from this helper only.
void WriteFile(const QString& Path, const QByteArray& Content = QByteArray()) {
  QFile File(Path);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly)) << Path.toStdString();
  File.write(Content);
}

// Returns empty bytes when the file cannot be opened, so the caller's comparison fails instead of
// the read.
QByteArray ReadFile(const QString& Path) {
  QFile File(Path);
  return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// Root ignores permission bits, so tests that need a refusing folder or file check this first.
bool RunningAsRoot() {
  return ::geteuid() == 0;
}

using test::CaseName;

// ---- path and text helpers ----

struct TextCase {
  const char* Input;
  const char* Expected;
};

// Empty input stays empty and a trailing '\\' counts as a delimiter. Otherwise '/' is appended.
TEST(ImageListPathHelpers, AddPathDelimiter) {
  const std::vector<TextCase> Cases = {{"", ""},
                                       {"/a/b", "/a/b/"},
                                       {"/a/b/", "/a/b/"},
                                       {"C:\\pics\\", "C:\\pics\\"},
                                       {"rel", "rel/"}};
  for (const auto& C : Cases)
    EXPECT_EQ(AddPathDelimiter(C.Input), C.Expected) << C.Input;
}

// Strips every trailing '/' and '\\' in any mix, so "/" becomes empty; separators inside the text
// stay.
TEST(ImageListPathHelpers, StripPathDelimiters) {
  const std::vector<TextCase> Cases = {
      {"/a/b//\\", "/a/b"}, {"/", ""}, {"a", "a"}, {"", ""}, {"a\\/b/", "a\\/b"}};
  for (const auto& C : Cases)
    EXPECT_EQ(StripPathDelimiters(C.Input), C.Expected) << C.Input;
}

// Takes the name after the last '/' or '\\' and cuts at its last dot. A name with no dot gives
// empty text, as does a name starting with its only dot.
TEST(ImageListPathHelpers, ExtractBaseName) {
  const std::vector<TextCase> Cases = {
      {"/home/u/photo.jpg", "photo"},
      {"C:\\pics\\holiday.2019.png", "holiday.2019"},
      {"photo.jpg", "photo"},
      {"mixed\\dir/name.tar.gz", "name.tar"},
      {"a/b\\c.d", "c"},
      {"http://host/img/photo.jpg", "photo"},
      {"trailing.", "trailing"},
      {"noext", ""},
      {"/a/.hidden", ""},
      // The last "." belongs to a folder name, not to the file.
      {"/dir.d/file", ""},
      {"dir.d\\file", ""},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(ExtractBaseName(C.Input), C.Expected) << C.Input;
}

// Keeps the text after the last separator of either kind, so a trailing separator leaves nothing.
TEST(ImageListPathHelpers, ExtractNameOfPath) {
  const std::vector<TextCase> Cases = {{"/a/b.jpg", "b.jpg"}, {"C:\\a\\b.jpg", "b.jpg"},
                                       {"b.jpg", "b.jpg"},    {"a\\b/c", "c"},
                                       {"a/b\\c", "c"},       {"/a/b/", ""}};
  for (const auto& C : Cases)
    EXPECT_EQ(ExtractNameOfPath(C.Input), C.Expected) << C.Input;
}

// Splits at the first '=' only and trims nothing. Text without '=' is all key, with an empty
// value.
TEST(ImageListTextHelpers, KeyAndValueOfPair) {
  struct Case {
    const char* Text;
    const char* Key;
    const char* Value;
  };
  const std::vector<Case> Cases = {{"Key=Value", "Key", "Value"},
                                   {"a=b=c", "a", "b=c"},
                                   {"novalue", "novalue", ""},
                                   {"=v", "", "v"},
                                   {"k=", "k", ""},
                                   {" k = v ", " k ", " v "},
                                   {"", "", ""}};
  for (const auto& C : Cases) {
    EXPECT_EQ(KeyOfPair(C.Text), C.Key) << C.Text;
    EXPECT_EQ(ValueOfPair(C.Text), C.Value) << C.Text;
  }
}

// Entries must match whole and with the same case; an empty entry matches empty text.
TEST(ImageListTextHelpers, ListContainsIsExactAndCaseSensitive) {
  const QStringList List = {"/a/photo.jpg", "", "b"};
  EXPECT_TRUE(ListContains("/a/photo.jpg", List));
  EXPECT_TRUE(ListContains("", List));
  EXPECT_FALSE(ListContains("/a/Photo.jpg", List));
  EXPECT_FALSE(ListContains("b ", List));
  EXPECT_FALSE(ListContains("/a/photo", List));
  EXPECT_FALSE(ListContains("b", QStringList()));
}

// ---- ShortenText ----

struct ShortenCase {
  // MaxLen counts UTF-8 bytes, not characters. Mode is kShortenTail, kShortenHead or some other
  // value.
  const char* Name;
  const char* Text;  // UTF-8
  int MaxLen;
  int Mode;
  const char* Expected;
};
LUMORA_PRINT_CASE(ShortenCase)

class ImageListShortenText : public testing::TestWithParam<ShortenCase> {};

TEST_P(ImageListShortenText, Shortens) {
  const auto& C = GetParam();
  EXPECT_EQ(ShortenText(QString::fromUtf8(C.Text), C.MaxLen, C.Mode), QString::fromUtf8(C.Expected))
      << C.Name;
}

// Tail mode keeps at most MaxLen - 6 bytes of text plus "...": with MaxLen 10, "0123456789a" keeps
// 4 bytes. It backs off to the last whole character, so 日 (3 bytes) fits in 4 but 日本 needs 6,
// which MaxLen 12 allows. Head mode keeps "..." plus at most MaxLen - 3 trailing bytes:
// "...6789abc" is 10 bytes. A MaxLen below 3, or a mode value that is neither kind, returns the
// text unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageListShortenText,
    testing::Values(
        ShortenCase{"fits", "short", 10, kShortenTail, "short"},
        ShortenCase{"exactly MaxLen bytes", "0123456789", 10, kShortenTail, "0123456789"},
        ShortenCase{"one byte over", "0123456789a", 10, kShortenTail, "0123..."},
        ShortenCase{"MaxLen below 3", "0123456789", 2, kShortenTail, "0123456789"},
        ShortenCase{"MaxLen leaving no text", "0123456789", 4, kShortenTail, "..."},
        // Rename preview: a 41-character text at 40 shows 34 characters and "...".
        ShortenCase{"rename preview", "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNO", 40, kShortenTail,
                    "abcdefghijklmnopqrstuvwxyzABCDEFGH..."},
        // "ä" is two bytes; the cut after four bytes would split it.
        ShortenCase{"two-byte character at the cut",
                    "aaa\xC3\xA4"
                    "bbbbbb",
                    10, kShortenTail, "aaa..."},
        ShortenCase{"two-byte character before the cut",
                    "aa\xC3\xA4"
                    "bbbbbbb",
                    10, kShortenTail, "aa\xC3\xA4..."},
        ShortenCase{"three-byte character at the cut", "日本語テキスト", 10, kShortenTail, "日..."},
        ShortenCase{"three-byte characters ending at the cut", "日本語テキスト", 12, kShortenTail,
                    "日本..."},
        ShortenCase{"four-byte character at the cut",
                    "a\xF0\x9F\x98\x80"
                    "bbbbbbbb",
                    10, kShortenTail, "a..."},
        ShortenCase{"multi-byte text that fits", "日本", 6, kShortenTail, "日本"},
        ShortenCase{"head", "0123456789abc", 10, kShortenHead, "...6789abc"},
        ShortenCase{"head, three-byte character at the cut", "xxxxxx日本", 8, kShortenHead,
                    "...本"},
        ShortenCase{"head, two-byte character at the cut",
                    "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4", 8, kShortenHead,
                    "...\xC3\xA4\xC3\xA4"},
        ShortenCase{"unknown mode", "0123456789abc", 10, 1, "0123456789abc"}),
    CaseName<ShortenCase>);

// Mixes one-, two-, three- and four-byte characters and tries every budget from 3 to one past the
// full length, so every cut position lands inside or between characters at least once.
TEST(ImageListShortenTextBounds, EveryLengthGivesValidUtf8WithinTheLimit) {
  const QString Text = QString::fromUtf8("Grüße aus 日本 😀 und Ärger.jpg");
  const QByteArray Bytes = Text.toUtf8();
  for (int MaxLen = 3; MaxLen <= Bytes.size() + 1; ++MaxLen) {
    SCOPED_TRACE(MaxLen);
    const QByteArray Tail = ShortenText(Text, MaxLen, kShortenTail).toUtf8();
    const QByteArray Head = ShortenText(Text, MaxLen, kShortenHead).toUtf8();
    // Text that already fits comes back unchanged in both modes.
    if (Bytes.size() <= MaxLen) {
      EXPECT_EQ(Tail, Bytes);
      EXPECT_EQ(Head, Bytes);
      continue;
    }
    // A split character would have been replaced by U+FFFD and no longer be a prefix or suffix.
    ASSERT_TRUE(Tail.endsWith("..."));
    EXPECT_LE(Tail.size(), std::max(3, MaxLen - 3));  // "..." alone when nothing else fits
    EXPECT_GE(Tail.size(), MaxLen - 6);  // at most three bytes of a straddling character dropped
    EXPECT_TRUE(Bytes.startsWith(Tail.chopped(3)));
    ASSERT_TRUE(Head.startsWith("..."));
    // Head keeps up to MaxLen bytes in total and may drop at most three bytes of a straddling
    // character.
    EXPECT_LE(Head.size(), MaxLen);
    EXPECT_GE(Head.size(), MaxLen - 3);
    EXPECT_TRUE(Bytes.endsWith(Head.mid(3)));
  }
}

// ---- files and folders ----

class ImageListFiles : public testing::Test {
 protected:
  // Each test gets its own new folder, which QTemporaryDir removes when the fixture is destroyed.
  void SetUp() override { ASSERT_TRUE(Tmp.isValid()); }
  QString Path(const QString& Name) const { return Tmp.filePath(Name); }
  QTemporaryDir Tmp;
};

// The suffix is "_" plus the number padded to at least three digits, counting up from the start
// value until Dir + name + extension is free; 1000 keeps four digits.
TEST_F(ImageListFiles, MakeUniqueNameTakesTheFirstFreeThreeDigitSuffix) {
  const QString Dir = Tmp.path();
  EXPECT_EQ(MakeUniqueName(Dir, ".jpg", "photo", 1, {}), "photo_001");
  EXPECT_EQ(MakeUniqueName(Dir, ".jpg", "photo", 99, {}), "photo_099");
  EXPECT_EQ(MakeUniqueName(Dir, ".jpg", "photo", 100, {}), "photo_100");
  EXPECT_EQ(MakeUniqueName(Dir, ".jpg", "photo", 1000, {}), "photo_1000");

  WriteFile(Path("photo_099.jpg"));
  WriteFile(Path("photo_001.png"));  // another extension does not count
  // photo_099.jpg is taken, so counting from 99 moves on to 100. The .png file does not block
  // photo_001.
  EXPECT_EQ(MakeUniqueName(Dir, ".jpg", "photo", 99, {}), "photo_100");
  EXPECT_EQ(MakeUniqueName(Dir, ".jpg", "photo", 1, {}), "photo_001");
  // Callers may pass the folder with its trailing separator.
  EXPECT_EQ(MakeUniqueName(Dir + "/", ".jpg", "photo", 99, {}), "photo_100");
}

// Planned paths are compared whole, including folder, letter case and extension.
TEST_F(ImageListFiles, MakeUniqueNameSkipsNamesPlannedInTheList) {
  const QString Dir = AddPathDelimiter(Tmp.path());
  WriteFile(Path("photo_001.jpg"));
  const QStringList Planned = {Dir + "photo_002.jpg", Dir + "Photo_003.jpg", Dir + "photo_004.png"};
  // _001 is on disk, _002 planned; the planned entries in another case or extension do not clash.
  EXPECT_EQ(MakeUniqueName(Dir, ".jpg", "photo", 1, Planned), "photo_003");
  // photo_004.png is planned, so counting .png names from 4 moves on to 5.
  EXPECT_EQ(MakeUniqueName(Dir, ".png", "photo", 4, Planned), "photo_005");
}

// photo.jpg exists, so MakeUniqueName is called from 1. photo_001.jpg is also taken, so it returns
// photo_002, which is free, and the loop ends.
TEST_F(ImageListFiles, DownloadedNameAvoidsEarlierCopies) {
  WriteFile(Path("photo.jpg"));
  WriteFile(Path("photo_001.jpg"));
  const QString Folder = AddPathDelimiter(Tmp.path());
  QString Base = ExtractBaseName("http://example.test/img/photo.jpg");
  while (QFileInfo::exists(Folder + Base + ".jpg"))
    Base = MakeUniqueName(Folder, ".jpg", Base, 1, {});
  EXPECT_EQ(Base, "photo_002");
}

// The folder text is trimmed before checking. A missing folder, a regular file or a path below
// either gives fwMissing, and a trailing separator is accepted.
TEST_F(ImageListFiles, CheckFolderWritableResults) {
  WriteFile(Path("plain"));
  struct Case {
    const char* Name;
    QString Folder;
    TFolderWritable Expected;
  };
  const std::vector<Case> Cases = {
      {"empty", "", fwEmpty},
      {"blanks only", " \t ", fwEmpty},
      {"missing", Path("missing"), fwMissing},
      {"below a missing folder", Path("missing/deeper"), fwMissing},
      {"a regular file", Path("plain"), fwMissing},
      {"below a regular file", Path("plain/sub"), fwMissing},
      {"writable", Tmp.path(), fwWritable},
      {"writable, with a trailing separator", Tmp.path() + "/", fwWritable},
      {"writable, surrounded by blanks", "  " + Tmp.path() + " ", fwWritable},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(CheckFolderWritable(C.Folder), C.Expected) << C.Name;
  // The probe never stays behind.
  EXPECT_EQ(QDir(Tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"plain"});
}

// The probe must choose a name that is not already taken and must leave the existing file's
// content and the folder as they are.
TEST_F(ImageListFiles, CheckFolderWritableProbesPastExistingNames) {
  // A file and a folder already carry the first two probe names; neither may be touched.
  WriteFile(Path("0.a@m0"), "keep");
  ASSERT_TRUE(QDir(Tmp.path()).mkdir("0.a@m00"));
  EXPECT_EQ(CheckFolderWritable(Tmp.path()), fwWritable);
  EXPECT_EQ(ReadFile(Path("0.a@m0")), "keep");
  EXPECT_TRUE(QFileInfo(Path("0.a@m00")).isDir());
  EXPECT_EQ(QDir(Tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            (QStringList{"0.a@m0", "0.a@m00"}));
}

// Non-root runs use a folder with owner read and execute only; its old permissions are put back
// after the check.
TEST_F(ImageListFiles, CheckFolderWritableReportsAFolderThatRefusesFiles) {
  QString Folder;
  std::optional<QFile::Permissions> Restore;
  if (RunningAsRoot()) {
    // Permissions do not stop root; the proc file system refuses new files to everybody.
    if (!QFileInfo("/proc/self").isDir()) GTEST_SKIP() << "no /proc";
    Folder = "/proc";
  } else {
    Folder = Path("readonly");
    ASSERT_TRUE(QDir(Tmp.path()).mkdir("readonly"));
    Restore = QFile::permissions(Folder);
    ASSERT_TRUE(QFile::setPermissions(Folder, QFile::ReadOwner | QFile::ExeOwner));
  }
  EXPECT_EQ(CheckFolderWritable(Folder), fwDenied);
  if (Restore) QFile::setPermissions(Folder, *Restore);
}

// Creates each missing level and also returns true when the path already exists. Empty text, or a
// regular file on the way, gives false without creating anything.
TEST_F(ImageListFiles, ForceFoldersCreatesEveryLevel) {
  WriteFile(Path("plain"));
  EXPECT_TRUE(ForceFolders(Path("a/b/c")));
  EXPECT_TRUE(QFileInfo(Path("a/b/c")).isDir());
  EXPECT_TRUE(ForceFolders(Path("a/b/c")));  // already there
  EXPECT_TRUE(ForceFolders(Path("a/b/c/")));
  EXPECT_FALSE(ForceFolders(""));
  EXPECT_FALSE(ForceFolders(Path("plain")));
  EXPECT_FALSE(ForceFolders(Path("plain/sub")));
  EXPECT_FALSE(QFileInfo::exists(Path("plain/sub")));
}

// Creates missing parent folders and truncates an existing file to 0 bytes. It fails for a folder,
// for empty text and below a regular file.
TEST_F(ImageListFiles, CreateEmptyFileMakesFoldersAndEmptiesTheFile) {
  EXPECT_TRUE(CreateEmptyFile(Path("log/deep/log.txt")));
  EXPECT_TRUE(QFileInfo(Path("log/deep/log.txt")).isFile());
  EXPECT_EQ(QFileInfo(Path("log/deep/log.txt")).size(), 0);

  WriteFile(Path("full.txt"), "content");
  EXPECT_TRUE(CreateEmptyFile(Path("full.txt")));
  EXPECT_EQ(QFileInfo(Path("full.txt")).size(), 0);

  WriteFile(Path("plain"));
  EXPECT_FALSE(CreateEmptyFile(Path("plain/log.txt")));
  EXPECT_FALSE(CreateEmptyFile(""));
  EXPECT_FALSE(CreateEmptyFile(Tmp.path()));  // a folder is not a file
}

TEST_F(ImageListFiles, IsFileWritable) {
  WriteFile(Path("free.txt"), "x");
  WriteFile(Path("readonly.txt"), "x");
  ASSERT_TRUE(QFile::setPermissions(Path("readonly.txt"),
                                    QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  EXPECT_TRUE(IsFileWritable(Path("free.txt")));
  EXPECT_EQ(ReadFile(Path("free.txt")), "x");          // the check leaves the content alone
  EXPECT_FALSE(IsFileWritable(Path("readonly.txt")));  // also when running as root
  EXPECT_FALSE(IsFileWritable(Path("missing.txt")));
  EXPECT_FALSE(IsFileWritable(Tmp.path()));
  // A missing file, a folder and empty text all count as not writable.
  EXPECT_FALSE(IsFileWritable(""));
}

// A shared lock held through a separate descriptor is enough to make the check fail. Closing that
// descriptor drops the lock, and the file counts as writable again.
TEST_F(ImageListFiles, IsFileWritableIsFalseWhileAnotherHolderLocksTheFile) {
  WriteFile(Path("locked.txt"), "x");
  const QByteArray Native = QFile::encodeName(Path("locked.txt"));
  const int Fd = ::open(Native.constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(Fd, 0);
  ASSERT_EQ(::flock(Fd, LOCK_SH), 0);
  EXPECT_FALSE(IsFileWritable(Path("locked.txt")));
  ::close(Fd);
  EXPECT_TRUE(IsFileWritable(Path("locked.txt")));
}

TEST_F(ImageListFiles, FileTimesAndSize) {
  // Two seconds of slack on each side allow for coarse file-system timestamps.
  const QDateTime Before = QDateTime::currentDateTime().addSecs(-2);
  WriteFile(Path("f.bin"), QByteArray(1234, 'x'));
  QFile File(Path("f.bin"));
  ASSERT_TRUE(File.open(QIODevice::ReadWrite));
  const QDateTime Modified(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::LocalTime);
  ASSERT_TRUE(File.setFileTime(Modified, QFileDevice::FileModificationTime));
  File.close();

  // The modification time must come back exactly as set and in local time.
  EXPECT_EQ(GetFileModifiedTime(Path("f.bin")), Modified);
  EXPECT_EQ(GetFileModifiedTime(Path("f.bin")).timeSpec(), Qt::LocalTime);
  // Moving the modification time back must not move the creation time with it.
  const QDateTime Created = GetFileCreatedTime(Path("f.bin"));
  EXPECT_GE(Created, Before);
  EXPECT_LE(Created, QDateTime::currentDateTime().addSecs(2));
  EXPECT_EQ(Created.timeSpec(), Qt::LocalTime);

  // A folder and a missing file both report size 0.
  EXPECT_EQ(GetFileSize64(Path("f.bin")), 1234);
  EXPECT_EQ(GetFileSize64(Tmp.path()), 0);
  EXPECT_EQ(GetFileSize64(Path("missing")), 0);
}

// 5 GiB + 7 bytes does not fit in 32 bits, so a narrower size would come back wrong. The file is
// sparse, and the test is skipped where resize is refused.
TEST_F(ImageListFiles, FileSizeBeyondFourGigabytes) {
  QFile File(Path("sparse.bin"));
  ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  const qint64 Size = (qint64(5) << 30) + 7;
  if (!File.resize(Size)) GTEST_SKIP() << "file system refuses a sparse 5 GiB file";
  File.close();
  EXPECT_EQ(GetFileSize64(Path("sparse.bin")), Size);
}

// A missing file or an empty path gives the helpers' zero date at midnight for both times.
TEST(ImageListFileTimes, MissingFileGivesTheZeroDate) {
  for (const QString& Path : {QStringLiteral("/nonexistent/dir/file.jpg"), QString()}) {
    for (const QDateTime& Time : {GetFileCreatedTime(Path), GetFileModifiedTime(Path)}) {
      EXPECT_EQ(Time.date(), QDate(1899, 12, 30)) << Path.toStdString();
      EXPECT_EQ(Time.time(), QTime(0, 0, 0)) << Path.toStdString();
    }
  }
}

// ---- program and per-user folders ----

TEST(ImageListFolders, ProgramFolderHoldsThisExecutable) {
  // The folder ends in '/' and must give the same answer before and after a QCoreApplication
  // exists.
  const QString Without = GetProgramFolder();
  ASSERT_TRUE(Without.endsWith('/'));
  EXPECT_TRUE(QFileInfo(Without + "base_tests").isFile()) << Without.toStdString();
  int Argc = 1;
  char Arg0[] = "base_tests";
  char* Argv[] = {Arg0, nullptr};
  QCoreApplication App(Argc, Argv);
  EXPECT_EQ(GetProgramFolder(), Without);
}

// Points HOME and the XDG variables at a temporary folder and restores them afterwards.
class ImageListSpecialFolders : public testing::Test {
 protected:
  // HOME points at a home folder that is never created; the later check that lookups create
  // nothing relies on this. All four XDG variables are unset, so each test sets only what it
  // checks.
  void SetUp() override {
    ASSERT_TRUE(Tmp.isValid());
    Root = Tmp.path();
    Env.set("HOME", QFile::encodeName(Root + "/home"));
    for (const char* Name :
         {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
      Env.unset(Name);
  }
  lumora::test::ScopedEnvironment Env;
  QTemporaryDir Tmp;
  QString Root;
};

// Each set variable is used as given, with '/' appended; sfHome follows HOME.
TEST_F(ImageListSpecialFolders, FollowTheXdgVariables) {
  qputenv("XDG_DATA_HOME", QFile::encodeName(Root + "/data"));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(Root + "/config"));
  qputenv("XDG_STATE_HOME", QFile::encodeName(Root + "/state"));
  qputenv("XDG_CACHE_HOME", QFile::encodeName(Root + "/cache"));
  EXPECT_EQ(GetSpecialFolder(sfData), Root + "/data/");
  EXPECT_EQ(GetSpecialFolder(sfConfig), Root + "/config/");
  EXPECT_EQ(GetSpecialFolder(sfState), Root + "/state/");
  EXPECT_EQ(GetSpecialFolder(sfCache), Root + "/cache/");
  EXPECT_EQ(GetSpecialFolder(sfHome), Root + "/home/");
}

// With the XDG variables unset, each folder falls back to its usual place below HOME.
TEST_F(ImageListSpecialFolders, DefaultBelowHomeWhenUnset) {
  const QString Home = Root + "/home";
  EXPECT_EQ(GetSpecialFolder(sfData), Home + "/.local/share/");
  EXPECT_EQ(GetSpecialFolder(sfConfig), Home + "/.config/");
  EXPECT_EQ(GetSpecialFolder(sfState), Home + "/.local/state/");
  EXPECT_EQ(GetSpecialFolder(sfCache), Home + "/.cache/");
  EXPECT_EQ(GetSpecialFolder(sfPictures), Home + "/Pictures/");
  EXPECT_EQ(GetSpecialFolder(sfDocuments), Home + "/Documents/");
  // A relative value is invalid and ignored.
  qputenv("XDG_STATE_HOME", "relative/state");
  EXPECT_EQ(GetSpecialFolder(sfState), Home + "/.local/state/");
  EXPECT_FALSE(QFileInfo::exists(Home)) << "looking a folder up must not create it";
}

// user-dirs.dirs is read from the folder in XDG_CONFIG_HOME, and "$HOME" in its value expands to
// the HOME set in SetUp.
TEST_F(ImageListSpecialFolders, PicturesFollowTheUserDirsFile) {
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(Root + "/config"));
  ASSERT_TRUE(QDir().mkpath(Root + "/config"));
  ASSERT_TRUE(QDir().mkpath(Root + "/home/Bilder"));
  WriteFile(Root + "/config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  EXPECT_EQ(GetSpecialFolder(sfPictures), Root + "/home/Bilder/");
}

// ---- ScaleToFit ----

struct FitCase {
  const char* Name;
  int W, H, MaxW, MaxH;
  int OutW, OutH;
};
LUMORA_PRINT_CASE(FitCase)

class ImageListScaleToFit : public testing::TestWithParam<FitCase> {};

TEST_P(ImageListScaleToFit, FitsTheBox) {
  const auto& C = GetParam();
  // Both outputs start at -7 so a case can tell when ScaleToFit writes nothing.
  int OutW = -7, OutH = -7;
  ScaleToFit(C.W, C.H, C.MaxW, C.MaxH, OutW, OutH);
  EXPECT_EQ(OutW, C.OutW) << C.Name;
  EXPECT_EQ(OutH, C.OutH) << C.Name;
}

// The smaller of MaxW / W and MaxH / H decides. For 4000 x 3000 into 1000 x 1000 that is 1/4,
// giving 1000 x 750. For 3000 x 4000 into 1000 x 2000, 1000/3000 beats 2000/4000, so the height is
// 4000 * 1000 / 3000 = 1333.33, giving 1333. Results never drop below 1 pixel, and a zero input
// side leaves both outputs unwritten.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageListScaleToFit,
    testing::Values(FitCase{"width limits", 4000, 3000, 1000, 1000, 1000, 750},
                    FitCase{"height limits", 3000, 4000, 1000, 1000, 750, 1000},
                    // Exact: 1000 / 3000 as a double would truncate the deciding side to 999.
                    FitCase{"one third exactly", 3000, 4000, 1000, 2000, 1000, 1333},
                    FitCase{"one sixth exactly", 3840, 2160, 640, 480, 640, 360},
                    FitCase{"square into 1001 x 600", 1, 1, 1001, 600, 600, 600},
                    FitCase{"16:9 into 1920 x 1200", 16, 9, 1920, 1200, 1920, 1080},
                    FitCase{"enlarges", 10, 5, 100, 100, 100, 50},
                    FitCase{"at least one pixel high", 10000, 1, 100, 100, 100, 1},
                    FitCase{"at least one pixel wide", 1, 10000, 100, 100, 1, 100},
                    FitCase{"empty box", 640, 480, 0, 0, 1, 1},
                    FitCase{"zero width writes nothing", 0, 480, 100, 100, -7, -7},
                    FitCase{"zero height writes nothing", 640, 0, 100, 100, -7, -7}),
    CaseName<FitCase>);

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// Returns -1, 0 or 1. Runs of digits compare by value, even beyond 64 bits, and letters compare
// without case. When two names are otherwise equal, as "007" and "7" are, the exact text decides.
TEST(NaturalCompare, NumbersByValueLettersWithoutCase) {
  const struct {
    const char* A;
    const char* B;
    int Order;
  } Cases[] = {
      {"img2.jpg", "img10.jpg", -1},
      {"pic_08.png", "pic_26.png", -1},
      {"pic_100.png", "pic_26.png", 1},
      {"a.jpg", "B.jpg", -1},
      {"007.jpg", "7.jpg", -1},  // equal numbers: the exact order decides
      {"x.jpg", "x.jpg", 0},
      {"", "a", -1},
      {"photo.jpg", "photo 2.jpg", 1},
      {"IMG_9.JPG", "img_10.jpg", -1},
      {"99999999999999999999.jpg", "100000000000000000000.jpg", -1},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.A) + " | " + C.B);
    EXPECT_EQ(NaturalCompare(QString::fromUtf8(C.A), QString::fromUtf8(C.B)), C.Order);
    // Swapping the arguments must negate the result, so the order is antisymmetric.
    EXPECT_EQ(NaturalCompare(QString::fromUtf8(C.B), QString::fromUtf8(C.A)), -C.Order);
  }
}

}  // namespace
}  // namespace lumora
