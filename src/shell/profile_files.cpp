/*
 * Reads and writes profile files by loading a separate profile store and opening it on a
 * QTemporaryDir, so the library's own reader and writer handle the format. Reading copies the file
 * into that folder under a fixed name and takes the first profile the store loads. Writing saves
 * the profile into the folder, reads back the file the store wrote, and puts those bytes at the
 * target path. Each call loads its own store, and the folder is removed when the QTemporaryDir
 * goes out of scope.
 */
#include "shell/profile_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include "profilestore/profile_store_loader.h"

namespace lumora {

namespace {

// The name a file goes by inside the temporary store: any valid profile name does.
const QString kTemporaryName = QStringLiteral("profile");

}  // namespace

TProfileFileRead ReadProfileFile(const QString& Path, const QStringList& LibraryPaths) {
  TProfileFileRead Result;
  TProfileStoreLoad Load = LoadProfileStore(LibraryPaths);
  if (!Load.Store) {
    Result.Status = TProfileFileStatus::pfNoLibrary;
    Result.Reason = Load.Reason;
    return Result;
  }
  QTemporaryDir Folder;
  const QString Copy = Folder.filePath(kTemporaryName + QStringLiteral(".xml"));
  // Any of these failures leaves Status at its default pfUnreadable. Reason comes from a fresh
  // QFile on Path when the path exists, and is empty otherwise.
  if (!QFileInfo(Path).isFile() || !Folder.isValid() || !QFile::copy(Path, Copy) ||
      !Load.Store->Init(Folder.path())) {
    Result.Reason = QFile(Path).exists() ? QFile(Path).errorString() : QString();
    return Result;
  }
  Load.Store->LoadProfiles();
  const QList<const TProfile*> Profiles = Load.Store->GetProfiles();
  if (Profiles.isEmpty()) {
    // "<copy>: skipped: <reason>": the copy's name means nothing to the user.
    const QStringList Messages = Load.Store->LoadMessages();
    Result.Reason =
        Messages.isEmpty() ? QString() : Messages.constFirst().section(QStringLiteral(": "), 2);
    // A reason starting with the library's newer-version text means pfNewer; any other refusal,
    // including one with no message, means pfDamaged.
    Result.Status = Result.Reason.startsWith(QLatin1String(kNewerProfileVersionReason))
                        ? TProfileFileStatus::pfNewer
                        : TProfileFileStatus::pfDamaged;
  } else {
    // Only the first loaded profile is taken; the copied file is the only one in the folder.
    Result.Profile = *Profiles.constFirst();
    Result.Status = TProfileFileStatus::pfRead;
  }
  Load.Store->Shutdown();
  return Result;
}

QString WriteProfileFile(const QString& Path, const TProfile& Profile,
                         const QStringList& LibraryPaths) {
  TProfileStoreLoad Load = LoadProfileStore(LibraryPaths);
  if (!Load.Store) return Load.Reason;
  QTemporaryDir Folder;
  if (!Folder.isValid() || !Load.Store->Init(Folder.path()))
    return QStringLiteral("no temporary folder to write it in");
  // The name inside the file is the one it is shared under.
  QString Name = ProfileNameOfFile(Path);
  // If the store refuses the name taken from the file, the fixed temporary name is tried instead,
  // and the exported file then carries that name inside.
  if (Load.Store->SaveProfile(Name, Profile, true) != spSaved) {
    Name = kTemporaryName;
    if (Load.Store->SaveProfile(Name, Profile, true) != spSaved)
      return QStringLiteral("the settings can't be stored as a profile");
  }
  // The store's file is read back by the name the profile was saved under.
  QFile Written(Folder.filePath(Name + QStringLiteral(".xml")));
  if (!Written.open(QIODevice::ReadOnly)) return Written.errorString();
  const QByteArray Bytes = Written.readAll();
  Load.Store->Shutdown();
  // QSaveFile writes to a temporary file and replaces Path only on commit, so a failed write
  // leaves any old file in place.
  QSaveFile Target(Path);
  if (!Target.open(QIODevice::WriteOnly) || Target.write(Bytes) != Bytes.size() || !Target.commit())
    return Target.errorString();
  return {};
}

QString ProfileNameOfFile(const QString& Path) {
  QString Name = QFileInfo(Path).completeBaseName();
  // Example: "My\Set.v2.xml" gives the complete base name "My\Set.v2", then "MySet.v2"; the result
  // is cut to kMaxProfileNameLength, and "Untitled" is used when nothing is left.
  Name.removeIf([](QChar C) { return C == u'\\' || C.unicode() < 0x20 || C.unicode() == 0x7F; });
  Name.truncate(kMaxProfileNameLength);
  return Name.isEmpty() ? QStringLiteral("Untitled") : Name;
}

}  // namespace lumora
