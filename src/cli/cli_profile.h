// Profiles on the command line: a stored profile (or a profile file) as the starting settings, and
// the settings of a command line captured as a profile. The store is reached only through the
// profile library.
#pragma once

#include "base/records.h"
#include "cli/cli_options.h"
#include "profilestore/profile_manager.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace lumora::cli {

// The per-user store folder: $XDG_DATA_HOME/<AppName>/profile/ (with the trailing "/").
QString ProfileStoreFolder();

// Replaces the settings a profile holds (format and its options, resize, watermarks, correction,
// rename, border, crop) by the profile's; the run options (destination, answers, inputs, rotation)
// stay. Values the profile holds out of their range are left at their defaults.
void ApplyProfile(const TProfile& Profile, TCliOptions& Options);

// The settings of a command line as the main window would store them under Name.
TProfile CaptureProfile(const TCliOptions& Options, const QString& Name);

// The store, opened on its folder with its profiles loaded. Any failure is an error with exit
// status 1 (no library, or a folder that can't be used).
class TCliProfileStore {
 public:
  // Loads the library and opens the per-user store folder.
  std::optional<TUsageError> Open();
  // Opens Folder instead (a one-file folder for a profile given by path).
  std::optional<TUsageError> Open(const QString& Folder);

  QList<const TProfile*> Profiles() const { return FStore->GetProfiles(); }
  QStringList LoadMessages() const { return FStore->LoadMessages(); }
  // SaveProfile with overwrite; an error with exit status 1 when it fails.
  std::optional<TUsageError> Save(const QString& Name, const TProfile& Profile);

 private:
  std::unique_ptr<IKtProfileManager> FStore;
  QString FFolder;
};

// The --profile value as a profile: a value holding "/" or ending in ".xml" is a file, anything
// else a stored profile's name. A missing library or store folder exits 1; an unknown name or a
// file that can't be read as a profile is a usage error.
std::optional<TUsageError> LoadProfileOption(const QString& Value, TProfile& Profile);

// The problem with a name for --save-profile, if any.
std::optional<QString> CheckProfileName(const QString& Name);

}  // namespace lumora::cli
