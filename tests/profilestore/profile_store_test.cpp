// The store's contract as the windows rely on it: result codes, name order, the round trip of
// every record, deleting and opening the folder.
#include <QFileInfo>

#include "case_name.h"
#include "profile_test_records.h"

namespace lumora::test {
namespace {

// A JPG profile with only its format record set; Quality lets the tests tell saved versions apart.
TProfile SmallProfile(std::int32_t Quality = 80) {
  TProfile P;
  P.Format = ifJpg;
  TJpgFormatInfo Jpg;
  Jpg.Quality = Quality;
  P.FormatPointer = std::make_shared<TProfileFormatInfo>(Jpg);
  return P;
}

std::int32_t QualityOf(const TProfile* P) {
  // Returns -1 when there is no profile or no format record; std::get throws
  // std::bad_variant_access if the record holds another format.
  return P && P->FormatPointer ? std::get<TJpgFormatInfo>(*P->FormatPointer).Quality : -1;
}

// ---- Result codes ----

struct NameCase {
  const char* Name;
  QString ProfileName;
  // Code is the result SaveProfile must return for ProfileName.
  std::uint8_t Code;
};
LUMORA_PRINT_CASE(NameCase)

class StoreNameTest : public StoreTest, public testing::WithParamInterface<NameCase> {};

TEST_P(StoreNameTest, NameIsAcceptedOrRefusedWithoutTouchingTheStore) {
  const NameCase& C = GetParam();
  EXPECT_EQ(Store->SaveProfile(C.ProfileName, SmallProfile(), false), C.Code);
  // QDir::Hidden makes files whose names start with a dot count too, so a refused save must leave
  // no file of any kind.
  const QStringList Files = QDir(Folder).entryList(QDir::Files | QDir::Hidden);
  if (C.Code == spSaved) {
    EXPECT_EQ(Names(*Store), QStringList{C.ProfileName});
    // The file name is the profile name plus ".xml", so ".. my profile." becomes ".. my
    // profile..xml".
    EXPECT_EQ(Files, QStringList{C.ProfileName + QStringLiteral(".xml")});
  } else {
    EXPECT_TRUE(Store->GetProfiles().isEmpty());
    EXPECT_TRUE(Files.isEmpty()) << Files.join(u' ').toStdString();
  }
}

// 128 characters is the longest name accepted; longer or empty names, path separators and control
// characters get spCannotWrite, while leading dots, spaces, XML special characters and non-ASCII
// letters are accepted.
INSTANTIATE_TEST_SUITE_P(
    Codes, StoreNameTest,
    testing::Values(NameCase{"empty", QString(), spCannotWrite},
                    NameCase{"129 characters", QString(129, u'n'), spCannotWrite},
                    NameCase{"128 characters", QString(128, u'n'), spSaved},
                    NameCase{"one character", QStringLiteral("x"), spSaved},
                    NameCase{"slash", QStringLiteral("a/b"), spCannotWrite},
                    NameCase{"backslash", QStringLiteral("a\\b"), spCannotWrite},
                    NameCase{"control character", QStringLiteral("a\nb"), spCannotWrite},
                    NameCase{"dots and spaces", QStringLiteral(".. my profile."), spSaved},
                    NameCase{"xml special and non-ASCII", QStringLiteral("<Ä & \"ö\">"), spSaved}),
    CaseName<NameCase>);

// Without overwrite an existing name gives spExists and leaves both the file bytes and the entry
// unchanged; with overwrite the file is replaced, there is still one entry, and a new store reads
// quality 95.
TEST_F(StoreTest, ExistingNameWithoutOverwriteChangesNothingAndWithOverwriteReplaces) {
  ASSERT_EQ(Store->SaveProfile(QStringLiteral("Web"), SmallProfile(60), false), spSaved);
  const QByteArray Before = ReadAll(FileOf(QStringLiteral("Web")));

  EXPECT_EQ(Store->SaveProfile(QStringLiteral("Web"), SmallProfile(95), false), spExists);
  EXPECT_EQ(ReadAll(FileOf(QStringLiteral("Web"))), Before);
  EXPECT_EQ(QualityOf(Entry(*Store, QStringLiteral("Web"))), 60);

  EXPECT_EQ(Store->SaveProfile(QStringLiteral("Web"), SmallProfile(95), true), spSaved);
  EXPECT_EQ(Names(*Store), QStringList{QStringLiteral("Web")});
  EXPECT_EQ(QualityOf(Entry(*Store, QStringLiteral("Web"))), 95);
  EXPECT_EQ(QualityOf(Entry(*OpenStore(Folder), QStringLiteral("Web"))), 95);
}

TEST_F(StoreTest, FileOfTheNameCountsAsExistingEvenWhenItDidNotLoad) {
  // The main window tests and frees names by their files, so an unreadable file occupies its name.
  WriteAll(FileOf(QStringLiteral("Broken")), "not a profile");
  // The broken file gives no entry, so the spExists below can only come from the file on disk.
  Store->LoadProfiles();
  EXPECT_EQ(Store->SaveProfile(QStringLiteral("Broken"), SmallProfile(), false), spExists);
  // Overwriting replaces the unreadable file with a loadable one, as the new store's quality of 70
  // shows.
  EXPECT_EQ(Store->SaveProfile(QStringLiteral("Broken"), SmallProfile(70), true), spSaved);
  EXPECT_EQ(QualityOf(Entry(*OpenStore(Folder), QStringLiteral("Broken"))), 70);
}

TEST_F(StoreTest, FolderThatCannotBeWrittenGivesCode2AndKeepsTheEntries) {
  ASSERT_EQ(Store->SaveProfile(QStringLiteral("Kept"), SmallProfile(), false), spSaved);
  // Root may write anywhere, so the folder is taken away and a regular file put in its place.
  ASSERT_TRUE(QDir(Folder).removeRecursively());
  // Putting a regular file at the folder path makes every write into the folder fail.
  WriteAll(Folder, "a file, not a folder");

  EXPECT_EQ(Store->SaveProfile(QStringLiteral("New"), SmallProfile(), false), spCannotWrite);
  // Overwriting an existing entry fails the same way as a new name.
  EXPECT_EQ(Store->SaveProfile(QStringLiteral("Kept"), SmallProfile(), true), spCannotWrite);
  // The entries in memory stay as they were after a failed write.
  EXPECT_EQ(Names(*Store), QStringList{QStringLiteral("Kept")});
}

struct BadProfileCase {
  const char* Name;
  // Make builds a profile whose records contradict each other or that XML cannot hold.
  TProfile (*Make)();
};
LUMORA_PRINT_CASE(BadProfileCase)

class StoreBadProfileTest : public StoreTest, public testing::WithParamInterface<BadProfileCase> {};

// These profiles are refused with spFailed before anything is written: no entry and no file.
TEST_P(StoreBadProfileTest, InconsistentRecordsGiveCode3AndWriteNothing) {
  EXPECT_EQ(Store->SaveProfile(QStringLiteral("Bad"), GetParam().Make(), false), spFailed);
  EXPECT_TRUE(Store->GetProfiles().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(FileOf(QStringLiteral("Bad"))));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, StoreBadProfileTest,
    testing::Values(BadProfileCase{"format record of another format",
                                   [] {
                                     TProfile P = SmallProfile();
                                     P.Format = ifPng;
                                     return P;
                                   }},
                    BadProfileCase{"format out of range",
                                   [] {
                                     TProfile P;
                                     // kImageFormatCount is one past the last valid format.
                                     P.Format = TImageFormat(kImageFormatCount);
                                     return P;
                                   }},
                    BadProfileCase{"resize type without its sub-record",
                                   [] {
                                     TProfile P = SmallProfile();
                                     P.SizePointer = MakeByPercent();
                                     // ResizeType now says by size, while the sub-record still
                                     // came from MakeByPercent.
                                     P.SizePointer->ResizeType = rtBySize;
                                     return P;
                                   }},
                    BadProfileCase{"crop with both parts",
                                   [] {
                                     TProfile P = SmallProfile();
                                     P.CropPointer = MakeAutoCrop();
                                     // The manual part is borrowed from another crop record, so
                                     // this crop has both parts.
                                     P.CropPointer->PCropManual = MakeManualCrop()->PCropManual;
                                     return P;
                                   }},
                    BadProfileCase{"crop with neither part",
                                   [] {
                                     TProfile P = SmallProfile();
                                     // A crop record made with default values has neither part.
                                     P.CropPointer = std::make_shared<TCropInfo>();
                                     return P;
                                   }},
                    BadProfileCase{"text XML cannot carry",
                                   [] {
                                     TProfile P = SmallProfile();
                                     P.RenamePointer = std::make_shared<TRenameInfo>();
                                     // U+0007 is a control character that XML 1.0 does not allow
                                     // in text, so no file could hold this pattern.
                                     P.RenamePointer->Wild = QStringLiteral("bell\x07");
                                     return P;
                                   }},
                    BadProfileCase{"watermark angle not finite",
                                   [] {
                                     TProfile P = SmallProfile();
                                     P.WatermarkPointer = std::make_shared<TWatermarkInfo>();
                                     P.WatermarkPointer->IwmInfo = MakeImageWatermark();
                                     // An infinite rotation has no number form that could be
                                     // written and read back.
                                     P.WatermarkPointer->IwmInfo->rotate =
                                         std::numeric_limits<float>::infinity();
                                     return P;
                                   }}),
    CaseName<BadProfileCase>);

TEST(StoreLifecycleTest, WithoutInitOrAfterShutdownTheStoreRefusesWork) {
  TProfileStoreLoad Load = LoadProfileStore();
  ASSERT_TRUE(Load.Store) << Load.Reason.toStdString();
  IKtProfileManager& S = *Load.Store;
  // Before Init there is no folder, so SaveProfile returns spFailed.
  EXPECT_EQ(S.SaveProfile(QStringLiteral("x"), SmallProfile(), false), spFailed);

  QTemporaryDir Dir;
  ASSERT_TRUE(S.Init(Dir.path()));
  ASSERT_EQ(S.SaveProfile(QStringLiteral("x"), SmallProfile(), false), spSaved);
  // After Shutdown the entries are gone and saves and deletes are refused, but the file already
  // written stays on disk.
  S.Shutdown();
  EXPECT_TRUE(S.GetProfiles().isEmpty());
  EXPECT_EQ(S.SaveProfile(QStringLiteral("y"), SmallProfile(), false), spFailed);
  EXPECT_FALSE(S.DeleteProfile(QStringLiteral("x")));
  EXPECT_TRUE(QFileInfo::exists(Dir.filePath(QStringLiteral("x.xml"))));
}

// ---- Init ----

TEST(StoreInitTest, CreatesAMissingFolderAndRefusesOneThatCannotExist) {
  QTemporaryDir Dir;
  TProfileStoreLoad Load = LoadProfileStore();
  ASSERT_TRUE(Load.Store) << Load.Reason.toStdString();

  // The trailing slash and the missing parent folders a/b are both handled, since Init creates the
  // whole path.
  const QString Nested = Dir.filePath(QStringLiteral("a/b/profile/"));
  EXPECT_TRUE(Load.Store->Init(Nested));
  EXPECT_TRUE(QFileInfo(Nested).isDir());

  QFile Plain(Dir.filePath(QStringLiteral("plain")));
  ASSERT_TRUE(Plain.open(QIODevice::WriteOnly));
  Plain.close();
  // A path under a regular file cannot be created, and a path that is itself a file or is empty is
  // refused.
  EXPECT_FALSE(Load.Store->Init(Dir.filePath(QStringLiteral("plain/profile"))));
  EXPECT_FALSE(Load.Store->Init(Plain.fileName()));
  EXPECT_FALSE(Load.Store->Init(QString()));
  // Even though Init on Nested worked first, the failed calls leave the store without a folder, so
  // saving fails.
  EXPECT_EQ(Load.Store->SaveProfile(QStringLiteral("x"), SmallProfile(), false), spFailed);
}

TEST_F(StoreTest, InitOnAnotherFolderDropsTheEntriesOfTheFirst) {
  ASSERT_EQ(Store->SaveProfile(QStringLiteral("First"), SmallProfile(), false), spSaved);
  // Init on a new folder drops the entries from the old one, and loading the empty folder adds
  // none.
  ASSERT_TRUE(Store->Init(Dir.filePath(QStringLiteral("other"))));
  Store->LoadProfiles();
  EXPECT_TRUE(Store->GetProfiles().isEmpty());
}

// ---- Order ----

TEST_F(StoreTest, EntriesStaySortedByNameWithoutCaseAcrossSavesDeletesAndReload) {
  for (const char* Name : {"b", "A", "c"})
    ASSERT_EQ(Store->SaveProfile(QString::fromLatin1(Name), SmallProfile(), false), spSaved);
  // Sorting ignores case: "b", "A", "c" are saved in that order and listed as A, b, c.
  EXPECT_EQ(Names(*Store), (QStringList{"A", "b", "c"}));

  // Adding "a", "Ab" and "B" puts each name next to the one it matches without case: "A" comes
  // before "a" and "B" before "b", and "Ab" follows "a" because "a" is a prefix of it.
  ASSERT_EQ(Store->SaveProfile(QStringLiteral("a"), SmallProfile(), false), spSaved);
  ASSERT_EQ(Store->SaveProfile(QStringLiteral("Ab"), SmallProfile(), false), spSaved);
  ASSERT_EQ(Store->SaveProfile(QStringLiteral("B"), SmallProfile(), false), spSaved);
  // Names equal without case keep a fixed order, so every store object agrees on positions.
  const QStringList Expected{"A", "a", "Ab", "B", "b", "c"};
  EXPECT_EQ(Names(*Store), Expected);

  // Overwriting does not move the entry, and a new store reading the folder gives the same order.
  ASSERT_EQ(Store->SaveProfile(QStringLiteral("Ab"), SmallProfile(50), true), spSaved);
  EXPECT_EQ(Names(*Store), Expected);
  EXPECT_EQ(Names(*OpenStore(Folder)), Expected);

  // Deleting keeps the rest in order, both in this store and in a store that reads the folder
  // again.
  ASSERT_TRUE(Store->DeleteProfile(QStringLiteral("b")));
  ASSERT_TRUE(Store->DeleteProfile(QStringLiteral("A")));
  EXPECT_EQ(Names(*Store), (QStringList{"a", "Ab", "B", "c"}));
  EXPECT_EQ(Names(*OpenStore(Folder)), Names(*Store));
}

// ---- Delete ----

TEST_F(StoreTest, DeleteRemovesTheFileAndTheEntry) {
  ASSERT_EQ(Store->SaveProfile(QStringLiteral("One"), SmallProfile(), false), spSaved);
  ASSERT_EQ(Store->SaveProfile(QStringLiteral("Two"), SmallProfile(), false), spSaved);

  EXPECT_TRUE(Store->DeleteProfile(QStringLiteral("One")));
  EXPECT_FALSE(QFileInfo::exists(FileOf(QStringLiteral("One"))));
  EXPECT_EQ(Names(*Store), QStringList{QStringLiteral("Two")});

  // Delete returns false for a name already removed, for the same name with different case, and
  // for a path-like name, and file Two stays on disk.
  EXPECT_FALSE(Store->DeleteProfile(QStringLiteral("One"))) << "already gone";
  EXPECT_FALSE(Store->DeleteProfile(QStringLiteral("two"))) << "names are exact";
  EXPECT_FALSE(Store->DeleteProfile(QStringLiteral("../profile/Two")));
  EXPECT_TRUE(QFileInfo::exists(FileOf(QStringLiteral("Two"))));
}

TEST_F(StoreTest, DeleteRemovesAFileThatDidNotLoad) {
  // The file is cut off before its root tag closes, so it never loads as an entry.
  WriteAll(FileOf(QStringLiteral("Broken")), "<lumora-profile version=\"1\"");
  Store->LoadProfiles();
  ASSERT_TRUE(Store->GetProfiles().isEmpty());
  // Delete goes by the file, so it works even though the file never loaded.
  EXPECT_TRUE(Store->DeleteProfile(QStringLiteral("Broken")));
  EXPECT_FALSE(QFileInfo::exists(FileOf(QStringLiteral("Broken"))));
}

// ---- Round trip of every record ----

struct RoundTripCase {
  const char* Name;
  TProfile (*Make)();
};
LUMORA_PRINT_CASE(RoundTripCase)

class StoreRoundTripTest : public StoreTest, public testing::WithParamInterface<RoundTripCase> {};

TEST_P(StoreRoundTripTest, SavedProfileComesBackFieldByFieldInANewStore) {
  // The name holds XML special characters, a space and a non-ASCII letter, which the file name and
  // the round trip must keep.
  const QString Name = QStringLiteral("Round & <trip> ü");
  TProfile Want = GetParam().Make();
  ASSERT_EQ(Store->SaveProfile(Name, Want, false), spSaved);
  // SaveProfile takes the name separately and the entry carries it, so the expected profile gets
  // the name only after saving.
  Want.Name = Name;

  {
    SCOPED_TRACE("entry of the saving store");
    const TProfile* Saved = Entry(*Store, Name);
    ASSERT_TRUE(Saved);
    ExpectSameProfile(Want, *Saved);
  }
  const auto Reloaded = OpenStore(Folder);
  ASSERT_TRUE(Reloaded);
  // A clean reload gives no messages, so a record that is written but cannot be read back shows up
  // here.
  EXPECT_TRUE(Reloaded->LoadMessages().isEmpty())
      << Reloaded->LoadMessages().join(u'\n').toStdString();
  ASSERT_EQ(Reloaded->GetProfiles().size(), 1);
  SCOPED_TRACE("entry of a new store");
  ExpectSameProfile(Want, *Reloaded->GetProfiles().front());
}

TProfile WithFormat(TProfileFormatInfo Format) {
  // Fills every record through MakeFullProfile, with the given format record.
  return MakeFullProfile(std::move(Format));
}

INSTANTIATE_TEST_SUITE_P(
    Records, StoreRoundTripTest,
    testing::Values(
        RoundTripCase{"jpg, everything",
                      [] {
                        // Each case below uses a different format type, so every format's fields
                        // are written and read back.
                        return WithFormat(TJpgFormatInfo{33, 17, true, true, false, false});
                      }},
        RoundTripCase{"bmp, by percent, manual crop",
                      [] {
                        TProfile P = WithFormat(TBmpFormatInfo{3, 1});
                        P.SizePointer = MakeByPercent();
                        P.CropPointer = MakeManualCrop();
                        return P;
                      }},
        RoundTripCase{"png",
                      [] {
                        return WithFormat(TPngFormatInfo{2, 9, 4, true});
                      }},
        RoundTripCase{"pdf",
                      [] {
                        return WithFormat(TPdfProfileFormatInfo{7, 2, true});
                      }},
        RoundTripCase{"tga",
                      [] {
                        return WithFormat(TTgaFormatInfo{2, 1});
                      }},
        RoundTripCase{"tiff",
                      [] {
                        return WithFormat(TTiffProfileFormatInfo{5, true, 3, 55, 8, false, false});
                      }},
        RoundTripCase{"gif",
                      [] {
                        return WithFormat(TGifProfileFormatInfo{250, true, true});
                      }},
        RoundTripCase{"psd", [] { return WithFormat(TPsdFormatInfo{}); }},
        RoundTripCase{"pcx",
                      [] {
                        return WithFormat(TPcxFormatInfo{0, 2});
                      }},
        RoundTripCase{"ico",
                      [] {
                        return WithFormat(TIcoFormatInfo{true, false, 0x55});
                      }},
        RoundTripCase{"ico, every size",
                      [] {
                        return WithFormat(TIcoFormatInfo{false, false, 0x7F});
                      }},
        RoundTripCase{"nothing but the format",
                      [] {
                        // Every record pointer stays null, so the file holds only the format.
                        TProfile P;
                        P.Format = ifGif;
                        return P;
                      }},
        RoundTripCase{"resize off carrying a canvas size, watermark without layers",
                      [] {
                        TProfile P = WithFormat(TPngFormatInfo{});
                        // A TResizeInfo with default values, given only a width and a height, has
                        // to round trip unchanged, and so does a watermark record with no layers.
                        P.SizePointer = std::make_shared<TResizeInfo>();
                        P.SizePointer->Width = 320;
                        P.SizePointer->Height = 200;
                        P.WatermarkPointer = std::make_shared<TWatermarkInfo>();
                        return P;
                      }},
        RoundTripCase{"text watermark without shadow or lines, extreme numbers",
                      [] {
                        TProfile P = WithFormat(TJpgFormatInfo{});
                        // This removes the image layer and the text shadow from the full profile's
                        // watermark, clears the text and sets no font style.
                        P.WatermarkPointer->IwmInfo = nullptr;
                        P.WatermarkPointer->TwmInfo->Shadow = nullptr;
                        P.WatermarkPointer->TwmInfo->TextInfo.Text.clear();
                        P.WatermarkPointer->TwmInfo->TextInfo.FontStyle = 0;
                        P.WatermarkPointer->TwmInfo->Opacity =
                            std::numeric_limits<std::int32_t>::min();
                        P.BorderPointer->Color = 0xFFFFFFFF;
                        P.CorrectionPointer->Brightness = std::numeric_limits<std::int32_t>::max();
                        return P;
                      }}),
    CaseName<RoundTripCase>);

}  // namespace
}  // namespace lumora::test
