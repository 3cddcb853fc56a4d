// The file that appears complete or not at all: what is left on disk after commit, discard,
// a destroyed writer and a folder that cannot take the file.
#include "imaging/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumora::imaging {
namespace {

// Gives <missing> when the file cannot be opened, so a missing file never compares equal to empty
// content.
QByteArray contentOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

TEST(AtomicFile, CommitReplacesTheTargetAndLeavesNothingElse) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("out.bin"));
  writeFile(target, "old");
  // The target gets owner read and write plus group read, so the check after commit can see that
  // these bits are kept.
  QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
  {
    AtomicFile file(target);
    ASSERT_TRUE(file.open());
    file.device().write("new data");
    // Writers may read back what they wrote.
    ASSERT_TRUE(file.device().seek(0));
    EXPECT_EQ(file.device().read(3), QByteArray("new"));
    ASSERT_TRUE(file.device().seek(8));
    EXPECT_EQ(contentOf(target), QByteArray("old"));  // untouched until the commit
    ASSERT_TRUE(file.commit());
  }
  EXPECT_EQ(contentOf(target), QByteArray("new data"));
  EXPECT_EQ(QFile::permissions(target), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                            QFile::WriteUser | QFile::ReadGroup);
  // Only the target remains, with no temporary sibling left behind by the commit.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("out.bin")});
}

TEST(AtomicFile, SyncedAheadThenCommittedUnderASiblingName) {
  // A conversion syncs on its worker and names the file only when it puts it in place.
  QTemporaryDir dir;
  AtomicFile file(dir.filePath(QStringLiteral("x.jpg")));
  ASSERT_TRUE(file.open());
  file.device().write("page one");
  // The data is synced before the final name is chosen. The listing below shows that x.jpg itself
  // never appears.
  ASSERT_TRUE(file.sync());
  ASSERT_TRUE(file.commitAs(dir.filePath(QStringLiteral("x(1).jpg"))));
  EXPECT_EQ(contentOf(dir.filePath(QStringLiteral("x(1).jpg"))), QByteArray("page one"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("x(1).jpg")});
}

TEST(AtomicFile, WithoutCommitTheTargetKeepsItsContent) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("out.bin"));
  writeFile(target, "old");
  // Leaving the scope without a commit and calling discard are both expected to keep the old
  // content and leave no extra file.
  for (bool explicitDiscard : {false, true}) {
    SCOPED_TRACE(explicitDiscard ? "discard" : "destroyed");
    AtomicFile file(target);
    ASSERT_TRUE(file.open());
    file.device().write("half");
    if (explicitDiscard) file.discard();
  }
  EXPECT_EQ(contentOf(target), QByteArray("old"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("out.bin")});
}

// Keeping what is there: a file that appeared at the path stays, the data waits for another name.
TEST(AtomicFile, KeepingCommitLeavesAFileThatAppearedAndTriesAnotherName) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("out.bin"));
  AtomicFile file(target);
  ASSERT_TRUE(file.open());
  file.device().write("ours");
  ASSERT_TRUE(file.sync());
  writeFile(target, "theirs");  // another run got there first
  // With KeepExisting the result holds false when the target existed and was left alone, and true
  // when the data was placed. The same object then commits to another name.
  auto kept = file.commitAs(target, CommitMode::KeepExisting);
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept.value());
  EXPECT_EQ(contentOf(target), QByteArray("theirs"));
  const QString other = dir.filePath(QStringLiteral("out_001.bin"));
  auto placed = file.commitAs(other, CommitMode::KeepExisting);
  ASSERT_TRUE(placed);
  EXPECT_TRUE(placed.value());
  EXPECT_EQ(contentOf(other), QByteArray("ours"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            QStringList({"out.bin", "out_001.bin"}));
}

TEST(AtomicFile, MissingOrUnwritableFolderCannotBeOpened) {
  QTemporaryDir dir;
  const QString locked = dir.filePath(QStringLiteral("locked"));
  ASSERT_TRUE(QDir().mkdir(locked));
  QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
  // When the locked folder still tests writable, as for root, the target inside it is skipped.
  const bool runningAsRoot = QFileInfo(locked).isWritable();
  for (const QString& target : {dir.filePath(QStringLiteral("absent/out.bin")),
                                locked + QStringLiteral("/out.bin"), dir.path()}) {
    if (runningAsRoot && target.startsWith(locked)) continue;
    SCOPED_TRACE(target.toStdString());
    AtomicFile file(target);
    auto opened = file.open();
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind, ErrorKind::CannotOpen);
  }
  // Write permission is restored so the temporary folder can be deleted.
  QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace
}  // namespace lumora::imaging
