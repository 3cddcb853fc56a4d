// The program data shipped beside the program (data/const.dat), the add-images filter
// (data/filter.xml) and where the program's own and the user's folders are.
#pragma once

#include <QString>

#include <optional>

namespace lumora {

// The application title, and the folder name used when there is no program data.
inline constexpr char16_t kApplicationTitle[] = u"Lumora Image Converter";

struct TProgramInfo {
  QString AppName;
  QString AppVerName;
  QString VersionInfo;
  QString VersionBuild;
  QString AppCopyright;
  QString AppPublisher;
  QString AppHelpURL;
  QString AppPublisherURL;
  QString AppSupportURL;
  QString AppUpdatesURL;
  QString SupportMail;
  QString FeedbackURL;
  QString DownloadFAQUR;
  QString FAQUR;
};

// Reads const.dat: one "Key=Value" per line, split at the first "=", nothing trimmed, keys
// case-sensitive, "[Settings]" skipped, unknown keys ignored, a later key wins. Nothing when the
// file cannot be read.
std::optional<TProgramInfo> LoadProgramData(const QString& FileName);

// Reads filter.xml into the pipe-separated filter text "Name|Masks|Name|Masks|": every child of
// the document element with a "Name" attribute whose first child element is <Extension Value=..>.
// Nothing when the file cannot be read or is not XML.
std::optional<QString> LoadImageFilter(const QString& FileName);

// The pipe-separated filter text in the form a Qt file dialog takes: "Name (*.a *.b);;...".
// A name that already lists its masks in parentheses is kept as it is.
QString ToQtFileFilter(const QString& PipeFilter);

// The AppName of the program data, or the application title without it.
QString AppNameOf(const TProgramInfo* Info);

// A folder shipped with the program ("data", "skin"): beside the executable when it is there,
// else in ../share/lumora/ of an installed tree. With a trailing "/".
QString ShippedFolder(const QString& Name);

// The per-user folders of the program, with a trailing "/" (not created).
QString ProfileStoreFolder(const QString& AppName);    // $XDG_DATA_HOME/<AppName>/profile/
QString ResizePresetFolder(const QString& AppName);    // .../profile/preset/
QString TemporaryFilesFolder(const QString& AppName);  // $XDG_CACHE_HOME/<AppName>/tmp/

// Deletes every file directly inside the folder; sub-folders stay.
void EmptyFolderFiles(const QString& Folder);

}  // namespace lumora
