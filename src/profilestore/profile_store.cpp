// The store behind IKtProfileManager: one XML file per profile in the store folder, and the
// entries kept in memory in name order.
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "profilestore/profile_manager.h"
#include "profilestore/profile_xml.h"

namespace lumora {
namespace {

// Appended to a profile name to get its file name, and chopped from a file name to get the profile
// name back.
const QString kProfileSuffix = QStringLiteral(".xml");

// Besides the documented limits, control characters are refused: a file name holding them is
// unusable and the profile file could not carry them.
bool IsValidProfileName(const QString& Name) {
  if (Name.isEmpty() || Name.size() > kMaxProfileNameLength) return false;
  return std::none_of(Name.begin(), Name.end(), [](QChar C) {
    return C == u'/' || C == u'\\' || C.unicode() < 0x20 || C.unicode() == 0x7F;
  });
}

class TKtProfileManager final : public IKtProfileManager {
 public:
  // Names that differ only in case compare equal through this collator, and Before breaks that
  // tie.
  TKtProfileManager() { FCollator.setCaseSensitivity(Qt::CaseInsensitive); }

  bool Init(const QString& Folder) override {
    // Shutdown comes first, so an Init that fails leaves the store uninitialised rather than still
    // working in the old folder.
    Shutdown();
    if (Folder.isEmpty()) return false;
    // A relative folder resolves against the current directory and cleanPath drops any trailing
    // separator, which FilePath relies on when it adds '/'.
    const QString Path = QDir::cleanPath(QFileInfo(Folder).absoluteFilePath());
    if (!QFileInfo(Path).isDir() && !QDir().mkpath(Path)) return false;
    const QFileInfo Info(Path);
    // Checked again after mkpath, because a path that exists as a file, or a folder that cannot be
    // read, must fail.
    if (!Info.isDir() || !Info.isReadable()) return false;
    FFolder = Path;
    return true;
  }

  void Shutdown() override {
    FFolder.clear();
    FEntries.clear();
    FMessages.clear();
  }

  void LoadProfiles() override {
    FEntries.clear();
    FMessages.clear();
    if (FFolder.isEmpty()) return;
    // Only a lower-case ".xml" suffix matches (CaseSensitive), hidden files are included, and the
    // name sort fixes only the order of LoadMessages, since Insert re-sorts the entries.
    const QFileInfoList Files =
        QDir(FFolder).entryInfoList({QLatin1Char('*') + kProfileSuffix},
                                    QDir::Files | QDir::Hidden | QDir::CaseSensitive, QDir::Name);
    for (const QFileInfo& Info : Files) {
      const QString Name = Info.fileName().chopped(kProfileSuffix.size());
      QString Error;
      auto Profile = std::make_unique<TProfile>();
      // The checks run cheapest first; the first that fails sets Error and the file is skipped
      // with that reason.
      if (!IsValidProfileName(Name))
        Error = QStringLiteral("the file name is not a valid profile name");
      else if (Info.size() > profilestore::kMaxProfileFileSize)
        Error = QStringLiteral("the file is too large for a profile");
      else {
        QFile File(Info.filePath());
        if (!File.open(QIODevice::ReadOnly))
          Error = QStringLiteral("cannot be read (%1)").arg(File.errorString());
        else
          profilestore::ReadProfileXml(File.read(profilestore::kMaxProfileFileSize), *Profile,
                                       Error);
      }
      if (!Error.isEmpty()) {
        FMessages.append(QStringLiteral("%1: skipped: %2").arg(Info.filePath(), Error));
        continue;
      }
      // The file name is the profile's identity; the name inside is only for the reader.
      Profile->Name = Name;
      Insert(std::move(Profile));
    }
  }

  std::uint8_t SaveProfile(const QString& Name, const TProfile& Profile, bool Overwrite) override {
    // The name is checked before initialisation, so an invalid name gives spCannotWrite even on an
    // uninitialised store.
    if (!IsValidProfileName(Name)) return spCannotWrite;
    if (FFolder.isEmpty()) return spFailed;
    TProfile Named = Profile;
    Named.Name = Name;
    if (!profilestore::CheckProfile(Named).isEmpty()) return spFailed;

    const QString Path = FilePath(Name);
    const auto Entry = Find(Name);
    const QFileInfo Existing(Path);
    // A dangling symbolic link counts as taken: exists() follows the link and is false for it,
    // while isSymLink() is true.
    if ((Entry != FEntries.end() || Existing.exists() || Existing.isSymLink()) && !Overwrite)
      return spExists;

    // The entry is what the file reads back as, so memory and disk never disagree.
    QByteArray Xml;
    auto Stored = std::make_unique<TProfile>();
    QString Error;
    if (!profilestore::WriteProfileXml(Named, Xml) ||
        !profilestore::ReadProfileXml(Xml, *Stored, Error))
      return spFailed;
    Stored->Name = Name;

    // QSaveFile writes to a temporary file and renames it over Path only on commit, so a failure
    // leaves an older file and the entries as they were.
    QSaveFile File(Path);
    if (!File.open(QIODevice::WriteOnly) || File.write(Xml) != Xml.size() || !File.commit())
      return spCannotWrite;
    // Entry is still valid because FEntries has not changed since Find; the old entry goes and the
    // new one is inserted at its sorted place.
    if (Entry != FEntries.end()) FEntries.erase(Entry);
    Insert(std::move(Stored));
    return spSaved;
  }

  bool DeleteProfile(const QString& Name) override {
    if (FFolder.isEmpty() || !IsValidProfileName(Name)) return false;
    const QString Path = FilePath(Name);
    const QFileInfo Info(Path);
    const bool HasFile = Info.exists() || Info.isSymLink();
    const auto Entry = Find(Name);
    if (Entry == FEntries.end() && !HasFile) return false;
    // The file goes first; when its removal fails the entry is kept, so memory still matches disk.
    if (HasFile && !QFile::remove(Path)) return false;
    if (Entry != FEntries.end()) FEntries.erase(Entry);
    return true;
  }

  // Each pointer is the unique_ptr's target, so growing FEntries does not move the profiles;
  // erasing or clearing entries frees them.
  QList<const TProfile*> GetProfiles() const override {
    QList<const TProfile*> List;
    List.reserve(qsizetype(FEntries.size()));
    for (const auto& Entry : FEntries)
      List.append(Entry.get());
    return List;
  }

  QStringList LoadMessages() const override { return FMessages; }

 private:
  using Entries = std::vector<std::unique_ptr<TProfile>>;

  QString FilePath(const QString& Name) const { return FFolder + u'/' + Name + kProfileSuffix; }

  // Exact, case-sensitive match, so "Web" and "web" are separate entries.
  Entries::iterator Find(const QString& Name) {
    return std::find_if(FEntries.begin(), FEntries.end(),
                        [&](const auto& Entry) { return Entry->Name == Name; });
  }

  // Names equal without case are ordered by their exact characters, so the order is total.
  bool Before(const QString& A, const QString& B) const {
    const int Order = FCollator.compare(A, B);
    // For example, "abc" and "ABC" collate equal, and QString::compare puts "ABC" first because
    // 'A' (0x41) is below 'a' (0x61).
    return Order != 0 ? Order < 0 : QString::compare(A, B) < 0;
  }

  void Insert(std::unique_ptr<TProfile> Profile) {
    // upper_bound with Before keeps FEntries sorted; Insert is the only place entries are added.
    const auto At =
        std::upper_bound(FEntries.begin(), FEntries.end(), Profile,
                         [this](const auto& A, const auto& B) { return Before(A->Name, B->Name); });
    FEntries.insert(At, std::move(Profile));
  }

  QString FFolder;  // empty until Init succeeds
  Entries FEntries;
  QStringList FMessages;
  QCollator FCollator;  // the user's locale
};

}  // namespace
}  // namespace lumora

extern "C" lumora::IKtProfileManager* ProfileManagerObj() {
  // The nothrow new yields null when allocation fails.
  return new (std::nothrow) lumora::TKtProfileManager;
}
