/*
 * Tests how the settings file is stored and read: where it lives under XDG_CONFIG_HOME, defaults
 * when the file is missing or its folder cannot be made, a full round trip of every value,
 * case-insensitive merging of history entries, the Pictures fallback for folders that have
 * vanished, and saves that leave a read-only file and any content they do not write as it was. The
 * fixture points HOME and the XDG variables into a temporary folder before each test. It reads
 * Pictures only after that change, so the defaults are compared against the redirected folder.
 */
#include "shell/settings_file.h"

#include "base/utility.h"

#include "scoped_environment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace lumora {
namespace {

// Points HOME and the XDG variables at a temporary folder and restores them afterwards.
class SettingsFile : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Tmp.isValid());
    Root = Tmp.path();
    Env.set("HOME", QFile::encodeName(Root + "/home"));
    Env.set("XDG_CONFIG_HOME", QFile::encodeName(Root + "/config"));
    Env.set("XDG_DATA_HOME", QFile::encodeName(Root + "/data"));
    Env.set("XDG_STATE_HOME", QFile::encodeName(Root + "/state"));
    Env.set("XDG_CACHE_HOME", QFile::encodeName(Root + "/cache"));
    // Read after the variables change, so it names the Pictures folder inside the temporary home.
    Pictures = GetSpecialFolder(sfPictures);
  }
  void TearDown() override {
    // A read-only file would otherwise outlive the temporary folder's clean-up.
    QFile::setPermissions(IniPath(), QFile::ReadOwner | QFile::WriteOwner);
  }

  QString IniPath() const { return Root + "/config/Lumora Image Converter/config.ini"; }
  void WriteIni(const QByteArray& Text) {
    ASSERT_TRUE(QDir().mkpath(Root + "/config/Lumora Image Converter"));
    QFile F(IniPath());
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Text);
  }
  QByteArray ReadIni() const {
    QFile F(IniPath());
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
  }
  // The folders exist when saved, because stored folders that are missing when loaded fall back to
  // Pictures.
  QString MakeDir(const QString& Name) const {
    const QString Path = Root + "/dirs/" + Name;
    EXPECT_TRUE(QDir().mkpath(Path));
    return Path;
  }

  // With no stored values, every folder setting and the destination text are the Pictures folder,
  // AlwaysShow is on and Recursive is off.
  void ExpectDefaults(const TSettingsFile& S) const {
    EXPECT_TRUE(S.DestinationHistory().isEmpty());
    EXPECT_EQ(S.DestinationText(), Pictures);
    EXPECT_TRUE(S.AlwaysShow());
    EXPECT_EQ(S.OpenImageDir(), Pictures);
    EXPECT_EQ(S.SelFolderDir(), Pictures);
    EXPECT_FALSE(S.Recursive());
    EXPECT_EQ(S.DesFolderDir(), Pictures);
  }

  lumora::test::ScopedEnvironment Env;
  QTemporaryDir Tmp;
  QString Root;
  QString Pictures;
};

TEST_F(SettingsFile, LivesUnderTheConfigFolderWithTheFallbackName) {
  EXPECT_EQ(TSettingsFile().FileName(), IniPath());
  EXPECT_EQ(TSettingsFile("Other").FileName(), Root + "/config/Other/config.ini");
}

TEST_F(SettingsFile, MissingFileLoadsDefaultsAndCreatesTheFolder) {
  ASSERT_FALSE(Pictures.isEmpty());
  TSettingsFile S;
  S.Load();
  ExpectDefaults(S);
  EXPECT_TRUE(QFileInfo(Root + "/config/Lumora Image Converter").isDir());
  EXPECT_FALSE(QFile::exists(IniPath()));
}

TEST_F(SettingsFile, FolderThatCannotBeCreatedLoadsDefaultsAndSavesNothing) {
  // A plain file sits where the configuration folder's parent should be, so the folder cannot be
  // created; after Save the file must still hold its single byte.
  QFile Blocker(Root + "/blocker");
  ASSERT_TRUE(Blocker.open(QIODevice::WriteOnly));
  Blocker.write("x");
  Blocker.close();
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(Root + "/blocker/config"));

  TSettingsFile S;
  S.Load();
  ExpectDefaults(S);
  S.SetDestinationHistory({"/a"});
  S.SetAlwaysShow(false);
  S.Save();
  EXPECT_TRUE(QFileInfo(Root + "/blocker").isFile());
  EXPECT_EQ(QFileInfo(Root + "/blocker").size(), 1);
}

TEST_F(SettingsFile, EverythingSurvivesASaveAndALoad) {
  // Nine entries fill the keys Folder0 to Folder8, and all of them must come back in order.
  const QStringList History = {"/d/zero", "/d/one", "/d/two",   "/d/three", "/d/four",
                               "/d/five", "/d/six", "/d/seven", "/d/eight"};
  TSettingsFile Out;
  Out.SetDestinationHistory(History);
  Out.SetAlwaysShow(false);
  Out.SetOpenImageDir(MakeDir("open"));
  // A non-ASCII letter and an "=" in the folder name check that the value is written and read back
  // unchanged.
  Out.SetSelFolderDir(MakeDir(QString::fromUtf8("sél = folder")));
  Out.SetRecursive(true);
  Out.SetDesFolderDir(MakeDir("dest"));
  Out.Save();

  const QByteArray Raw = ReadIni();
  EXPECT_TRUE(Raw.contains("[Always show when conversion completed]\nvalue=0\n")) << Raw.data();
  EXPECT_TRUE(Raw.contains("Recursive=1\n")) << Raw.data();
  EXPECT_TRUE(Raw.contains("Folder8=/d/eight\n")) << Raw.data();

  TSettingsFile In;
  In.Load();
  EXPECT_EQ(In.DestinationHistory(), History);
  EXPECT_EQ(In.DestinationText(), "/d/zero");
  EXPECT_FALSE(In.AlwaysShow());
  EXPECT_EQ(In.OpenImageDir(), Out.OpenImageDir());
  EXPECT_EQ(In.SelFolderDir(), Out.SelFolderDir());
  EXPECT_TRUE(In.Recursive());
  EXPECT_EQ(In.DesFolderDir(), Out.DesFolderDir());
}

TEST_F(SettingsFile, LoadingMergesHistoryEntriesThatDifferOnlyInCase) {
  // Section and key names match whatever their case, and blanks around "=" are trimmed. "/X/ONE"
  // is dropped as a case duplicate of "/x/One", the empty Folder4 and the missing Folder3 are
  // skipped, and Folder9 lies past the last key that is read.
  WriteIni(
      "[folder]\n"
      "Folder0=/x/One\n"
      "folder1 = /x/two\n"
      "FOLDER2=/X/ONE\n"
      "Folder4=\n"
      "Folder5=/x/three\n"
      "Folder9=/x/never read\n"
      "[Always show when conversion completed]\n"
      "value=5\n"
      "[SelFolderDir]\n"
      "recursive=-1\n");
  TSettingsFile S;
  S.Load();
  EXPECT_EQ(S.DestinationHistory(), QStringList({"/x/One", "/x/two", "/x/three"}));
  EXPECT_EQ(S.DestinationText(), "/x/One");
  // Any nonzero number reads as true: value=5 and recursive=-1 both turn their settings on.
  EXPECT_TRUE(S.AlwaysShow());
  EXPECT_TRUE(S.Recursive());
}

TEST_F(SettingsFile, StoredFoldersThatNoLongerExistLeaveThePicturesFolder) {
  const QString Kept = MakeDir("kept");
  const QString Gone = MakeDir("gone");
  TSettingsFile Out;
  Out.SetOpenImageDir(Gone);
  Out.SetSelFolderDir(Kept);
  // A folder inside the deleted one is missing too, so it also falls back to Pictures.
  Out.SetDesFolderDir(Gone + "/sub");
  Out.Save();
  ASSERT_TRUE(QDir(Gone).removeRecursively());

  TSettingsFile In;
  In.Load();
  EXPECT_EQ(In.OpenImageDir(), Pictures);
  EXPECT_EQ(In.SelFolderDir(), Kept);
  EXPECT_EQ(In.DesFolderDir(), Pictures);
}

// Save makes no change to a file it cannot write, so a third load still sees First's values.
TEST_F(SettingsFile, ReadOnlyFileIsNeverChanged) {
  TSettingsFile First;
  First.SetDestinationHistory({"/old"});
  First.SetAlwaysShow(false);
  First.Save();
  const QByteArray Before = ReadIni();
  ASSERT_FALSE(Before.isEmpty());
  ASSERT_TRUE(QFile::setPermissions(IniPath(), QFile::ReadOwner | QFile::ReadGroup));

  TSettingsFile Second;
  Second.Load();
  Second.SetDestinationHistory({"/new", "/old"});
  Second.SetAlwaysShow(true);
  Second.Save();
  EXPECT_EQ(ReadIni(), Before);

  TSettingsFile Third;
  Third.Load();
  EXPECT_EQ(Third.DestinationHistory(), QStringList({"/old"}));
  EXPECT_FALSE(Third.AlwaysShow());
}

TEST_F(SettingsFile, OldHigherKeysComeBackAfterTheHistoryShrinks) {
  TSettingsFile First;
  First.SetDestinationHistory({"/a", "/b", "/c", "/d", "/e"});
  First.Save();
  TSettingsFile Second;
  Second.SetDestinationHistory({"/c", "/a"});
  Second.Save();
  // Folder0=/c Folder1=/a, then the old Folder2=/c Folder3=/d Folder4=/e.
  TSettingsFile Third;
  Third.Load();
  // Save writes only Folder0 and Folder1 and leaves the old Folder2 to Folder4 in place. On load,
  // the old "/c" merges with Folder0, and "/d" and "/e" come back.
  EXPECT_EQ(Third.DestinationHistory(), QStringList({"/c", "/a", "/d", "/e"}));
}

TEST_F(SettingsFile, SaveKeepsWhatItDoesNotWrite) {
  // Save edits the file in place: the comment, the unknown key and the other section keep their
  // order, only Folder0 is replaced, and sections the file lacks, such as OpenImageDir, are added
  // after them.
  WriteIni(
      "; kept comment\n"
      "[Folder]\n"
      "Folder0=/old\n"
      "Unknown=1\n"
      "[Window]\n"
      "Width=800\n");
  TSettingsFile S;
  S.SetDestinationHistory({"/new"});
  S.Save();
  const QByteArray Raw = ReadIni();
  EXPECT_TRUE(
      Raw.startsWith("; kept comment\n[Folder]\nFolder0=/new\nUnknown=1\n[Window]\n"
                     "Width=800\n"))
      << Raw.data();
  EXPECT_TRUE(Raw.contains("[OpenImageDir]\nInitDir=")) << Raw.data();
}

}  // namespace
}  // namespace lumora
