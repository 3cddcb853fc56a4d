// Finding and loading libProfileManager.so, and the reason given when there is none.
#include <QFileInfo>

#include "profile_test_records.h"

namespace lumora::test {
namespace {

// Returns the first default search path that is a regular file, or an empty string when none is.
QString RealLibrary() {
  for (const QString& Path : ProfileStoreLibraryPaths())
    if (QFileInfo(Path).isFile()) return Path;
  return {};
}

// Each LoadProfileStore call returns its own store object, and the stores share no entries.
TEST(ProfileStoreLoaderTest, FindsTheLibraryAndEveryCallGivesItsOwnStore) {
  TProfileStoreLoad First = LoadProfileStore();
  TProfileStoreLoad Second = LoadProfileStore();
  ASSERT_TRUE(First.Store && Second.Store) << First.Reason.toStdString();
  EXPECT_TRUE(First.LibraryPath.endsWith(u"/libProfileManager.so"));
  EXPECT_NE(First.Store.get(), Second.Store.get());

  QTemporaryDir Dir;
  // Both stores are set up on the same folder, so the only difference between them is which one
  // loaded it.
  ASSERT_TRUE(First.Store->Init(Dir.path()) && Second.Store->Init(Dir.path()));
  TProfile P;
  P.Format = ifPsd;
  ASSERT_EQ(First.Store->SaveProfile(QStringLiteral("Mine"), P, false), spSaved);
  // Second has not called LoadProfiles, so the file First wrote does not show up in it.
  EXPECT_TRUE(Second.Store->GetProfiles().isEmpty()) << "until it loads the folder";
}

TEST(ProfileStoreLoaderTest, MissingOrUnloadableLibraryGivesNoStoreAndAReason) {
  QTemporaryDir Dir;
  const QString Missing = Dir.filePath(QStringLiteral("nowhere/libProfileManager.so"));
  // An explicit path list replaces the default search, and the reason names the path that was
  // tried.
  TProfileStoreLoad None = LoadProfileStore({Missing});
  EXPECT_FALSE(None.Store);
  EXPECT_TRUE(None.Reason.contains(u"was not found")) << None.Reason.toStdString();
  EXPECT_TRUE(None.Reason.contains(Missing));

  // A file with the right name that is not a loadable library gives no store and a reason that is
  // not empty.
  const QString Junk = Dir.filePath(QStringLiteral("libProfileManager.so"));
  QFile F(Junk);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write("not an ELF file");
  F.close();
  TProfileStoreLoad Broken = LoadProfileStore({Junk});
  EXPECT_FALSE(Broken.Store);
  EXPECT_FALSE(Broken.Reason.isEmpty());

  // A broken copy earlier in the search does not hide a good one later.
  const QString Real = RealLibrary();
  ASSERT_FALSE(Real.isEmpty());
  // The paths are tried in order, past the missing one and the broken one, and LibraryPath reports
  // the one that loaded.
  TProfileStoreLoad Found = LoadProfileStore({Missing, Junk, Real});
  EXPECT_TRUE(Found.Store) << Found.Reason.toStdString();
  EXPECT_EQ(Found.LibraryPath, Real);
}

}  // namespace
}  // namespace lumora::test
