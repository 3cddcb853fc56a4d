// A file that appears at its path complete or not at all.
//
// The data goes to a hidden temporary file in the target's folder (so the final rename never
// crosses file systems); commit() flushes it to disk and renames it over the target. Until then
// an existing target stays untouched, and a failure, an early return or a crash leaves at most
// the temporary file, which the destructor removes. Unlike QSaveFile the device is open for
// reading too, which writers that seek back over their own output (libtiff) need.
#pragma once

#include "imaging/error.h"

#include <QFile>
#include <QString>

namespace lumora::imaging {

// Whether putting a file in place may replace one that is there.
enum class CommitMode {
  Replace,       // the file at the path is replaced
  KeepExisting,  // a file at the path stays; the commit reports it and keeps the data for a retry
};

class AtomicFile {
 public:
  explicit AtomicFile(QString targetPath);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file. CannotOpen when the folder is missing or not writable.
  Result<bool> open();
  QIODevice& device() { return temp_; }
  const QString& targetPath() const { return target_; }

  // Puts the data in place: flush, sync, rename over the target. After a failure nothing of the
  // write remains and the target is as it was.
  Result<bool> commit();
  // Flushes the data to disk ahead of the commit, which then only renames: a conversion syncs on
  // its workers and keeps the in-order commits cheap. Nothing may be written afterwards.
  Result<bool> sync();
  // The same, under another name in the target's folder (where the temporary file lies). With
  // KeepExisting the result is false when a file is at that path (another program or run put it
  // there): nothing changed and the data waits for another commitAs.
  Result<bool> commitAs(const QString& path, CommitMode mode = CommitMode::Replace);
  // Drops everything written so far.
  void discard();

 private:
  QString target_;
  QFile temp_;
  bool committed_ = false;
  bool synced_ = false;
};

}  // namespace lumora::imaging
