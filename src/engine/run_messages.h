// The run's own message texts, exactly as the user sees them (translatable, English source).
#pragma once

#include <QCoreApplication>
#include <QString>

namespace lumora::run_messages {

inline QString tr(const char* Text) {
  return QCoreApplication::translate("TKtImageManager", Text);
}

// Before the run: a missing source (error, OK/Cancel).
inline QString MissingBeforeRun() {
  return tr("Source file does't exist.Skip all?");
}
// During the run: a missing source (warning, Yes/No).
inline QString MissingDuringRun() {
  return tr("Source file does not exist. Skip all?");
}
// The reason a missing source is reported with (no box shows it).
inline QString SourceMissingReason() {
  return tr("the file does not exist");
}
inline QString EmptyDocumentName() {
  return tr("File name can't be empty");
}
inline QString OutputTooLarge() {
  return tr("Some output image(s) size exceeded 9999 x 9999 pixel,") +
         tr("which may casue conversion failure.") + QStringLiteral("\r") +
         tr("Click OK to continue or cancel the conversion.");
}
inline QString CannotOpen(const QString& Path) {
  return tr("Can not open file:") + Path;
}
inline QString CannotCreate(const QString& Path) {
  return tr("Can not create file:") + Path;
}
inline QString CannotOverwrite(const QString& Path) {
  return tr("Can't overwrite file ") + QLatin1Char('"') + Path + QLatin1Char('"') +
         QStringLiteral("\r\n") + tr("Click yes to rename this file, or no to skip this file");
}
inline QString FileAlreadyExists() {
  return tr("The file already exists");
}
inline QString ConvertingCaption() {
  return tr("Converting...");
}
inline QString ConvertingLabel() {
  return tr("Converting: ");
}

}  // namespace lumora::run_messages
