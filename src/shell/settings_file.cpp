/*
 * Keeps the main window's settings in an INI file in a per-program folder under the user's config
 * folder, each value under a fixed section and key. Load and Save both make sure that folder
 * exists first and give up quietly when it cannot be made. Load changes only the members whose
 * keys hold usable values. Save reads the existing file before writing, so keys this class does
 * not touch stay in the file.
 */
#include "shell/settings_file.h"

#include "base/utility.h"
#include "shell/ini_file.h"

#include <QFileInfo>

namespace lumora {

namespace {

// The history keys sit in this section under this name plus an index, e.g. key "Folder3" in
// section [Folder].
const QString kFolderSection = QStringLiteral("Folder");
const QString kAlwaysShowSection = QStringLiteral("Always show when conversion completed");
const QString kOpenImageSection = QStringLiteral("OpenImageDir");
const QString kSelFolderSection = QStringLiteral("SelFolderDir");
const QString kDesFolderSection = QStringLiteral("DesFolderDir");
const QString kInitDir = QStringLiteral("InitDir");
const QString kValue = QStringLiteral("value");
// Recursive shares the SelFolderDir section with that folder's InitDir key.
const QString kRecursive = QStringLiteral("Recursive");

// Only "Folder0" to "Folder8" are read back.
constexpr int kHistoryKeys = 9;

QString HistoryKey(int Index) {
  return kFolderSection + QString::number(Index);
}

// The stored folder replaces Current only when it exists now.
void ReadFolder(const TIniFile& Ini, const QString& Section, const QString& Default,
                QString& Current) {
  const QString Dir = Ini.ReadString(Section, kInitDir, Default);
  if (!Dir.isEmpty() && QFileInfo(Dir).isDir()) Current = Dir;
}

}  // namespace

// FPictures is declared before the four members copied from it, so it is already set when they are
// initialised.
TSettingsFile::TSettingsFile(const QString& AppName)
    : FAppName(AppName.isEmpty() ? QString::fromUtf16(kFallbackAppName) : AppName),
      FPictures(GetSpecialFolder(sfPictures)),
      FDestinationText(FPictures),
      FOpenImageDir(FPictures),
      FSelFolderDir(FPictures),
      FDesFolderDir(FPictures) {}

QString TSettingsFile::FolderPath() const {
  return GetSpecialFolder(sfConfig) + FAppName + u'/';
}

QString TSettingsFile::FileName() const {
  return FolderPath() + QStringLiteral("config.ini");
}

bool TSettingsFile::EnsureFolder() const {
  const QString Folder = FolderPath();
  // The result of ForceFolders is not relied on; success is judged by checking again whether the
  // folder exists.
  if (!QFileInfo(Folder).isDir()) ForceFolders(Folder);
  return QFileInfo(Folder).isDir();
}

void TSettingsFile::Load() {
  // Without the folder every member keeps the value it had before the call.
  if (!EnsureFolder()) return;
  TIniFile Ini;
  // An unreadable file reads as empty, like a missing one.
  Ini.Load(FileName());

  // Walks from Folder8 down to Folder0 and prepends each entry, so Folder0 ends up first. A
  // case-insensitive duplicate is removed before the prepend. Folder0=/a with Folder1=/A gives
  // [/a]. The list is not cleared first, so a second Load merges into the current history.
  for (int N = kHistoryKeys - 1; N >= 0; --N) {
    const QString Dir = Ini.ReadString(kFolderSection, HistoryKey(N), QString());
    if (Dir.isEmpty()) continue;
    for (qsizetype I = 0; I < FDestinationHistory.size(); ++I) {
      if (FDestinationHistory[I].compare(Dir, Qt::CaseInsensitive) == 0) {
        FDestinationHistory.removeAt(I);
        break;
      }
    }
    FDestinationHistory.prepend(Dir);
  }
  // With no stored history the destination text keeps its current value.
  if (!FDestinationHistory.isEmpty()) FDestinationText = FDestinationHistory.front();

  FAlwaysShow = Ini.ReadBool(kAlwaysShowSection, kValue, true);
  ReadFolder(Ini, kOpenImageSection, FPictures, FOpenImageDir);
  ReadFolder(Ini, kSelFolderSection, FPictures, FSelFolderDir);
  ReadFolder(Ini, kDesFolderSection, FPictures, FDesFolderDir);
  FRecursive = Ini.ReadBool(kSelFolderSection, kRecursive, false);
}

void TSettingsFile::Save() {
  if (!EnsureFolder()) return;
  const QString File = FileName();
  // A file that exists but is not writable stops the save before anything is read; a missing file
  // goes on to the write.
  if (QFileInfo::exists(File) && !IsFileWritable(File)) return;

  TIniFile Ini;
  // Keep what the file holds besides our keys; a file we cannot read is not overwritten.
  if (!Ini.Load(File)) return;
  // Writes one key per history entry, from index 0 up; Load reads back only indexes 0 to 8.
  for (qsizetype I = 0; I < FDestinationHistory.size(); ++I)
    Ini.WriteString(kFolderSection, HistoryKey(static_cast<int>(I)), FDestinationHistory[I]);
  Ini.WriteBool(kAlwaysShowSection, kValue, FAlwaysShow);
  Ini.WriteString(kOpenImageSection, kInitDir, FOpenImageDir);
  Ini.WriteString(kSelFolderSection, kInitDir, FSelFolderDir);
  Ini.WriteBool(kSelFolderSection, kRecursive, FRecursive);
  Ini.WriteString(kDesFolderSection, kInitDir, FDesFolderDir);
  Ini.Save(File);
}

}  // namespace lumora
