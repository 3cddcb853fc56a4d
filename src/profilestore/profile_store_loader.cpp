/*
 * Finds the profile store library and turns it into one store object. ProfileStoreLibraryPaths
 * lists the candidate files relative to the executable's folder, and LoadProfileStore tries them
 * in that order, returning at the first whose factory yields a store and otherwise putting every
 * failure into Reason.
 */
#include "profilestore/profile_store_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace lumora {
namespace {

QString ExecutableFolder() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  // Without a Qt application object the folder comes from the /proc/self/exe link; section(u'/',
  // 0, -2) drops the file name, so "/opt/lumora/bin/app" gives "/opt/lumora/bin".
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

}  // namespace

QStringList ProfileStoreLibraryPaths() {
  const QString Name = QString::fromLatin1(kProfileStoreLibraryName);
  const QString Exe = ExecutableFolder();
  // For that folder the second candidate cleans to "/opt/lumora/lib/lumora/libProfileManager.so".
  QStringList Paths{QDir(Exe).filePath(Name),
                    QDir::cleanPath(Exe + QStringLiteral("/../lib/lumora/") + Name)};
#ifdef LUMORA_BUILD_PROFILE_STORE_DIR
  Paths.append(QDir(QStringLiteral(LUMORA_BUILD_PROFILE_STORE_DIR)).filePath(Name));
#endif
  return Paths;
}

TProfileStoreLoad LoadProfileStore(const QStringList& Paths) {
  TProfileStoreLoad Result;
  QStringList Problems;
  for (const QString& Path : Paths) {
    // Missing paths add no problem, so Reason says "was not found" only when no candidate existed.
    if (!QFileInfo(Path).isFile()) continue;
    // Never unloaded: store objects and their vtables live in it.
    QLibrary Library(Path);
    if (!Library.load()) {
      Problems.append(Library.errorString());
      continue;
    }
    const auto Factory =
        reinterpret_cast<TProfileManagerObjFunc>(Library.resolve("ProfileManagerObj"));
    if (!Factory) {
      Problems.append(QStringLiteral("%1 has no ProfileManagerObj").arg(Path));
      continue;
    }
    Result.Store.reset(Factory());
    if (!Result.Store) {
      Problems.append(QStringLiteral("%1 made no store object").arg(Path));
      continue;
    }
    Result.LibraryPath = Path;
    return Result;
  }
  Result.Reason = Problems.isEmpty() ? QStringLiteral("%1 was not found (looked for %2)")
                                           .arg(QLatin1String(kProfileStoreLibraryName),
                                                Paths.join(QStringLiteral(", ")))
                                     : Problems.join(QStringLiteral("; "));
  return Result;
}

}  // namespace lumora
