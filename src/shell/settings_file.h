// The main window's settings file: the destination history, the switch of the conversion-completed
// dialog and the last folders used. It lives in $XDG_CONFIG_HOME/<AppName>/config.ini, is loaded
// once at start-up and saved once at shut-down. Neither step ever reports anything: a folder that
// cannot be created or a file that cannot be written just means nothing is loaded or saved.
#pragma once

#include <QString>
#include <QStringList>

namespace lumora {

// The folder name used when the program data could not be loaded.
inline constexpr char16_t kFallbackAppName[] = u"Lumora Image Converter";

class TSettingsFile {
 public:
  // Every value starts at its start-up default: empty history, the pictures folder as the
  // destination text and the three folders, the completed dialog on, sub-folders off. An empty
  // AppName stands for the fallback name.
  explicit TSettingsFile(const QString& AppName = QString());

  // $XDG_CONFIG_HOME/<AppName>/ and the file inside it.
  QString FolderPath() const;
  QString FileName() const;

  // Reads the file over the current values; keys that are absent leave the defaults of the
  // algorithm, folders that no longer exist leave the current folder.
  void Load();
  // Writes the current values; a settings file that is not writable is left untouched, and keys
  // of the file this program does not know (or no longer writes) are kept.
  void Save();

  // The destination history (the destination box's items), most recent first.
  const QStringList& DestinationHistory() const { return FDestinationHistory; }
  void SetDestinationHistory(const QStringList& History) { FDestinationHistory = History; }
  // The destination box text; Load sets it to the first history entry.
  const QString& DestinationText() const { return FDestinationText; }
  void SetDestinationText(const QString& Text) { FDestinationText = Text; }

  bool AlwaysShow() const { return FAlwaysShow; }
  void SetAlwaysShow(bool Value) { FAlwaysShow = Value; }
  const QString& OpenImageDir() const { return FOpenImageDir; }
  void SetOpenImageDir(const QString& Dir) { FOpenImageDir = Dir; }
  const QString& SelFolderDir() const { return FSelFolderDir; }
  void SetSelFolderDir(const QString& Dir) { FSelFolderDir = Dir; }
  bool Recursive() const { return FRecursive; }
  void SetRecursive(bool Value) { FRecursive = Value; }
  const QString& DesFolderDir() const { return FDesFolderDir; }
  void SetDesFolderDir(const QString& Dir) { FDesFolderDir = Dir; }

 private:
  // Creates the folder when missing; false when it still is not a folder.
  bool EnsureFolder() const;

  QString FAppName;
  QString FPictures;
  QStringList FDestinationHistory;
  QString FDestinationText;
  bool FAlwaysShow = true;
  QString FOpenImageDir;
  QString FSelFolderDir;
  bool FRecursive = false;
  QString FDesFolderDir;
};

}  // namespace lumora
