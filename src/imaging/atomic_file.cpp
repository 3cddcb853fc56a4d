/*
 * Writes go to a hidden temporary file beside the target, which is later renamed onto the target
 * path or removed. open() creates the temporary file, sync() optionally forces its data to disk
 * early, and commit() or commitAs() flushes and syncs it unless sync() already did, then renames
 * it into place. discard(), also run by the destructor, deletes the temporary file unless a commit
 * succeeded. The committed_ and synced_ flags, together with the temporary file's name, carry this
 * state between calls.
 */
#include "imaging/atomic_file.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace lumora::imaging {

AtomicFile::AtomicFile(QString targetPath) : target_(std::move(targetPath)) {}

AtomicFile::~AtomicFile() {
  discard();
}

Result<bool> AtomicFile::open() {
  const QFileInfo target(target_);
  if (target.isDir())
    return makeError(ErrorKind::CannotOpen, QStringLiteral("%1: is a folder").arg(target_));
  const QFileInfo folder(target.absolutePath());
  if (!folder.isDir())
    return makeError(ErrorKind::CannotOpen,
                     QStringLiteral("%1: the folder does not exist").arg(target_));
  // A few tries cover the unlikely clash with another writer's temporary name.
  QString lastError;
  // Up to 8 names are tried. NewOnly makes open fail when the name already exists, and that is the
  // only case that loops. Any other failure, such as a folder without write permission, stops at
  // once with that error.
  for (int attempt = 0; attempt < 8; ++attempt) {
    // The name is the target's folder, a dot, the file name, a random value as 8 zero-padded hex
    // digits and ".part", for example /out/.a.jpg.00c0ffee.part for /out/a.jpg.
    const QString name = QStringLiteral("%1/.%2.%3.part")
                             .arg(target.absolutePath(), target.fileName())
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    temp_.setFileName(name);
    if (temp_.open(QIODevice::ReadWrite | QIODevice::NewOnly)) {
      committed_ = false;
      return true;
    }
    lastError = temp_.errorString();
    if (QFileInfo::exists(name)) continue;
    break;
  }
  return makeError(ErrorKind::CannotOpen, QStringLiteral("%1: %2").arg(target_, lastError));
}

Result<bool> AtomicFile::commit() {
  return commitAs(target_);
}

Result<bool> AtomicFile::sync() {
  if (!temp_.isOpen())
    return makeError(ErrorKind::CannotOpen, QStringLiteral("%1: not open").arg(target_));
  if (!temp_.flush())
    return makeError(ErrorKind::CannotOpen,
                     QStringLiteral("%1: %2").arg(target_, temp_.errorString()));
  if (::fsync(temp_.handle()) != 0)
    return makeError(
        ErrorKind::CannotOpen,
        QStringLiteral("%1: %2").arg(target_, QString::fromLocal8Bit(std::strerror(errno))));
  // commitAs reads this flag and skips its own flush and fsync.
  synced_ = true;
  return true;
}

namespace {

// Renames without replacing: false with EEXIST when the target is there. File systems without
// RENAME_NOREPLACE get a hard link and an unlink, which fail the same way.
bool renameKeeping(const QByteArray& from, const QByteArray& to) {
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
    return true;
  // Only EINVAL or ENOSYS, meaning the flag or the call is not supported, lead to the link
  // fallback. Any other errno, EEXIST included, is left for the caller to read.
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(from.constData(), to.constData()) != 0) return false;
  ::unlink(from.constData());
  return true;
}

}  // namespace

Result<bool> AtomicFile::commitAs(const QString& path, CommitMode mode) {
  // target_ changes even if the commit then fails, so later error messages and targetPath() name
  // the new path.
  target_ = path;
  if (!temp_.isOpen())
    return makeError(ErrorKind::CannotOpen, QStringLiteral("%1: not open").arg(target_));
  auto fail = [this](const QString& why) {
    discard();
    return makeError(ErrorKind::CannotOpen, QStringLiteral("%1: %2").arg(target_, why));
  };
  if (!synced_) {
    if (!temp_.flush()) return fail(temp_.errorString());
    if (::fsync(temp_.handle()) != 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
  }
  const QString tempName = temp_.fileName();
  const QByteArray from = QFile::encodeName(tempName), to = QFile::encodeName(target_);
  if (mode == CommitMode::KeepExisting) {
    if (renameKeeping(from, to)) {
      temp_.close();
      committed_ = true;
      return true;
    }
    // The temporary file stays open and is not discarded, so a later commitAs with another path or
    // Replace can still use the data.
    if (errno == EEXIST) return false;
    return fail(QString::fromLocal8Bit(std::strerror(errno)));
  }
  // Replacing a file keeps the permissions its owner gave it.
  if (const QFileInfo existing(target_); existing.isFile())
    temp_.setPermissions(existing.permissions());
  // The file is closed first so every buffered byte is written and the permissions are set before
  // the name moves.
  temp_.close();
  if (std::rename(from.constData(), to.constData()) != 0) {
    const QString why = QString::fromLocal8Bit(std::strerror(errno));
    QFile::remove(tempName);
    return makeError(ErrorKind::CannotOpen, QStringLiteral("%1: %2").arg(target_, why));
  }
  committed_ = true;
  return true;
}

// Clearing the name makes a second call, such as the destructor after an explicit discard, do
// nothing.
void AtomicFile::discard() {
  if (committed_ || temp_.fileName().isEmpty()) return;
  if (temp_.isOpen()) temp_.close();
  QFile::remove(temp_.fileName());
  temp_.setFileName(QString());
}

}  // namespace lumora::imaging
