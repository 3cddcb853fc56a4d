#include "engine/scan_folder.h"

#include "base/format_table.h"
#include "base/utility.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace lumora {

QStringList ScanFolder(const QString& Folder, bool Recursive) {
  QStringList Result;
  if (!QFileInfo(Folder).isDir()) return Result;
  QStringList SubFolders;
  QDirIterator It(Folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  while (It.hasNext()) {
    const QFileInfo Entry = It.nextFileInfo();
    if (Entry.isDir()) {
      if (!Entry.isSymLink()) SubFolders << Entry.filePath();
    } else if (Entry.isFile() && IsInputExtension(Entry.fileName())) {
      // Only regular files: reading a pipe or a device named like a picture would never end.
      Result << Entry.filePath();
    }
  }
  // The order a person reads the names in, not the file system's, so counters follow it.
  const auto ByName = [](const QString& A, const QString& B) {
    return NaturalCompare(QFileInfo(A).fileName(), QFileInfo(B).fileName()) < 0;
  };
  std::sort(Result.begin(), Result.end(), ByName);
  std::sort(SubFolders.begin(), SubFolders.end(), ByName);
  if (Recursive)
    for (const QString& Sub : SubFolders)
      Result << ScanFolder(Sub, true);
  return Result;
}

}  // namespace lumora
