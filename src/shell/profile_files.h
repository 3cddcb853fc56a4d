// Profile files outside the store: importing one into the store and exporting a profile to share.
// The file format belongs to the profile library, so both go through a store object of their own
// opened on a temporary folder; the program's store is never touched here.
#pragma once

#include <QString>
#include <QStringList>

#include "base/records.h"

namespace lumora {

enum class TProfileFileStatus {
  pfRead,        // Profile holds the file's settings
  pfNoLibrary,   // the profile library could not be loaded
  pfUnreadable,  // the file could not be read at all
  pfDamaged,     // not a profile, or a damaged one
  pfNewer,       // saved in a newer profile format than this program reads
};

struct TProfileFileRead {
  TProfileFileStatus Status = TProfileFileStatus::pfUnreadable;
  TProfile Profile;
  QString Reason;  // the library's reason when the file was refused
};

TProfileFileRead ReadProfileFile(const QString& Path, const QStringList& LibraryPaths);

// Writes Profile as a profile file at Path, replacing it atomically. Empty on success, otherwise
// the reason.
QString WriteProfileFile(const QString& Path, const TProfile& Profile,
                         const QStringList& LibraryPaths);

// A profile name made from a file's name: its base name without "\" and control characters, cut
// to the longest name a profile may have; "Untitled" when nothing is left.
QString ProfileNameOfFile(const QString& Path);

}  // namespace lumora
