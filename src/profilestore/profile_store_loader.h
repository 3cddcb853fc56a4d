// Finds libProfileManager.so, loads it and makes a store object from its factory. Without a
// usable library the programs work without profiles and say so.
//
// The library stays loaded for the rest of the process (it is never unloaded), so a store object
// may outlive everything here.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "profilestore/profile_manager.h"

namespace lumora {

inline constexpr char kProfileStoreLibraryName[] = "libProfileManager.so";

struct TProfileStoreLoad {
  std::unique_ptr<IKtProfileManager> Store;  // null when there is no store
  QString Reason;                            // why not, when Store is null
  QString LibraryPath;                       // the file the store came from
};

// Where the library is looked for, in order: beside the executable, in ../lib/lumora from it,
// and in the build tree.
QStringList ProfileStoreLibraryPaths();

// Loads the first of Paths that exists and yields a store; a file that cannot be loaded or has no
// factory is passed over for the next one.
TProfileStoreLoad LoadProfileStore(const QStringList& Paths);
inline TProfileStoreLoad LoadProfileStore() {
  return LoadProfileStore(ProfileStoreLibraryPaths());
}

}  // namespace lumora
