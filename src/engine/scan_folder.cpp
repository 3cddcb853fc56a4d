#include "engine/scan_folder.h"

#include "base/format_table.h"
#include "base/utility.h"

#include <QDirIterator>
#include <QFileInfo>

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
    } else if (IsInputExtension(Entry.fileName())) {
      Result << Entry.filePath();
    }
  }
  if (Recursive)
    for (const QString& Sub : SubFolders)
      Result << ScanFolder(Sub, true);
  return Result;
}

}  // namespace lumora
