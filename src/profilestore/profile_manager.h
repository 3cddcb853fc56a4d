// The profile store interface: named profiles kept by the shared library libProfileManager.so.
// The programs reach the library only through this header and the exported factory
// `ProfileManagerObj` (see profile_store_loader.h for finding and loading it).
//
// Ownership:
// - Each call of `ProfileManagerObj` yields a new, independent store object. The caller owns it
//   and ends it with `delete` (the destructor is virtual and runs inside the library); the library
//   must stay loaded until then.
// - The store owns its entries. The pointers handed out by `GetProfiles` are never released by
//   callers; they stay valid until the next `LoadProfiles`, `SaveProfile`, `DeleteProfile` or
//   `Shutdown` on the same object, or its destruction.
//
// Entries are kept sorted by name, ascending, compared without case in the user's locale (names
// equal in that order keep a fixed order by their exact characters), across saves and deletes, so
// position k of `GetProfiles` is the same profile for every caller.
//
// One object is used from one thread at a time.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "base/records.h"

namespace lumora {

// Longest profile name, in UTF-16 code units.
inline constexpr int kMaxProfileNameLength = 128;

// How the reason of a LoadMessages line begins for a file of a newer format version: the programs
// tell the user to update rather than call such a file damaged.
inline constexpr char kNewerProfileVersionReason[] = "written in profile format version";

// Results of SaveProfile.
enum TSaveProfileResult : std::uint8_t {
  spSaved = 0,
  // The name is already taken (a stored entry or a file of that name) and overwrite was false.
  spExists = 1,
  // The name is not valid (empty, longer than 128, or holding "/", "\" or a control character),
  // or the profile file cannot be written in the store folder.
  spCannotWrite = 2,
  // Anything else: the store is not initialised, or the profile's records are inconsistent (a
  // format record of another format than `Format`, a resize sub-record that does not match
  // `ResizeType`, a crop record without exactly one of its two parts, an enumeration out of
  // range) or hold text that an XML file cannot carry.
  spFailed = 3,
};

class IKtProfileManager {
 public:
  virtual ~IKtProfileManager() = default;

  // Opens the store in Folder (with or without a trailing separator), creating it with its parents
  // when missing. True when the folder exists afterwards and can be listed; the store then works
  // there. Calling Init again moves the store to another folder and drops the loaded entries.
  virtual bool Init(const QString& Folder) = 0;

  // Drops the entries and leaves the folder; afterwards the store behaves as before Init.
  virtual void Shutdown() = 0;

  // Reads every "*.xml" file of the folder into the entries, replacing what was loaded before. A
  // file that cannot be read as a profile (corrupt, truncated, of another program, of a newer
  // format version, or named so that its name is not a valid profile name) is skipped, the others
  // still load, and one line per skipped file goes to LoadMessages. The file name is the profile
  // name: a `Name` inside the file that differs from it is replaced by the file name.
  virtual void LoadProfiles() = 0;

  // Stores Profile under Name as the file Name + ".xml" in the folder, written atomically, and
  // inserts or replaces the entry. The stored entry's `Name` is Name, whatever Profile.Name holds.
  // Returns a TSaveProfileResult code; on any code but 0 neither the file nor the entries change.
  virtual std::uint8_t SaveProfile(const QString& Name, const TProfile& Profile,
                                   bool Overwrite) = 0;

  // Removes the profile's file and entry. True when the profile is gone; false when there was no
  // profile (neither entry nor file) of that name, the name is invalid, or the file could not be
  // removed (the entry then stays).
  virtual bool DeleteProfile(const QString& Name) = 0;

  // The current entries in their order; size() is the count. See the ownership rules above.
  virtual QList<const TProfile*> GetProfiles() const = 0;

  // One line per file skipped by the last LoadProfiles ("<file>: <reason>"), for the caller's log.
  virtual QStringList LoadMessages() const = 0;
};

}  // namespace lumora

// The library's factory, the one symbol the library exports. Returns null only when no store
// object can be created.
extern "C" __attribute__((visibility("default"))) lumora::IKtProfileManager* ProfileManagerObj();
using TProfileManagerObjFunc = lumora::IKtProfileManager* (*)();
