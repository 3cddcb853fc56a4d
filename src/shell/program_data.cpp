/*
 * Reads the program's settings file of Key=Value lines into TProgramInfo, and an XML list of image
 * types into a pipe-separated filter string, which ToQtFileFilter turns into Qt's ";;" form. The
 * rest builds the program's folders: shipped folders beside the program or in the installed share
 * tree, and the per-user profile, preset and temporary folders, all ending in "/".
 * EmptyFolderFiles clears a folder's files.
 */
#include "shell/program_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QXmlStreamReader>

#include "base/utility.h"

namespace lumora {

namespace {

// Maps keys in the file to TProgramInfo members through member pointers. Some keys differ from the
// member they fill, for example AppFeedbackURL fills FeedbackURL. An unknown key gives null and is
// ignored.
QString* FieldOf(TProgramInfo& Info, const QString& Key) {
  struct Entry {
    const char* Key;
    QString TProgramInfo::*Field;
  };
  static const Entry kKeys[] = {
      {"AppName", &TProgramInfo::AppName},
      {"AppVerName", &TProgramInfo::AppVerName},
      {"VersionInfo", &TProgramInfo::VersionInfo},
      {"VersionBuild", &TProgramInfo::VersionBuild},
      {"AppCopyright", &TProgramInfo::AppCopyright},
      {"AppPublisher", &TProgramInfo::AppPublisher},
      {"AppPublisherURL", &TProgramInfo::AppPublisherURL},
      {"AppHelpURL", &TProgramInfo::AppHelpURL},
      {"AppSupportURL", &TProgramInfo::AppSupportURL},
      {"AppUpdatesURL", &TProgramInfo::AppUpdatesURL},
      {"SupportMail", &TProgramInfo::SupportMail},
      {"AppFeedbackURL", &TProgramInfo::FeedbackURL},
      {"AppDownloadFAQUR", &TProgramInfo::DownloadFAQUR},
      {"AppFAQUR", &TProgramInfo::FAQUR},
  };
  // A linear, exact, case-sensitive match; the first matching entry wins.
  for (const Entry& E : kKeys)
    if (Key == QLatin1String(E.Key)) return &(Info.*E.Field);
  return nullptr;
}

// One filter entry: the element's "Name" and the "Value" of its first child element when that
// child is <Extension>. Leaves the reader after the entry's end tag.
std::optional<QString> ReadFilterEntry(QXmlStreamReader& Xml) {
  // The name is read first because readNextStartElement moves the reader off this element and its
  // attributes.
  const QString Name = Xml.attributes().value(QLatin1String("Name")).toString();
  const bool HasName = Xml.attributes().hasAttribute(QLatin1String("Name"));
  std::optional<QString> Result;
  bool First = true;
  // Only the first child can give the value, and every child is skipped whole so that its nested
  // elements don't end the loop early. Example: Name "JPEG" with a first child <Extension
  // Value="*.jpg;*.jpeg"/> gives "JPEG|*.jpg;*.jpeg|".
  while (Xml.readNextStartElement()) {
    if (First && HasName && Xml.name() == QLatin1String("Extension") &&
        Xml.attributes().hasAttribute(QLatin1String("Value")))
      Result = Name + u'|' + Xml.attributes().value(QLatin1String("Value")).toString() + u'|';
    First = false;
    Xml.skipCurrentElement();
  }
  return Result;
}

}  // namespace

std::optional<TProgramInfo> LoadProgramData(const QString& FileName) {
  QFile File(FileName);
  // The result is nullopt only when the file can't be opened; keys missing from the file leave
  // their fields at their defaults.
  if (!File.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
  TProgramInfo Info;
  QTextStream In(&File);
  In.setEncoding(QStringConverter::Utf8);
  QString Line;
  while (In.readLineInto(&Line)) {
    if (Line == QLatin1String("[Settings]")) continue;
    // A line without a known key is ignored, and a repeated key keeps its last value.
    if (QString* Field = FieldOf(Info, KeyOfPair(Line))) *Field = ValueOfPair(Line);
  }
  return Info;
}

std::optional<QString> LoadImageFilter(const QString& FileName) {
  QFile File(FileName);
  if (!File.open(QIODevice::ReadOnly)) return std::nullopt;
  QXmlStreamReader Xml(&File);
  // The first start element is the root, and its children are the entries. A root with no usable
  // entries gives an empty string; an XML error anywhere gives nullopt.
  if (!Xml.readNextStartElement()) return std::nullopt;
  QString Filter;
  while (Xml.readNextStartElement())
    if (std::optional<QString> Entry = ReadFilterEntry(Xml)) Filter += *Entry;
  if (Xml.hasError()) return std::nullopt;
  return Filter;
}

QString ToQtFileFilter(const QString& PipeFilter) {
  const QStringList Parts = PipeFilter.split(u'|');
  QStringList Filters;
  // Parts are taken in pairs, so a trailing lone part is ignored. Example: "JPEG|*.jpg; *.jpeg|"
  // splits into "JPEG", "*.jpg; *.jpeg" and "", which gives "JPEG (*.jpg *.jpeg)".
  for (qsizetype I = 0; I + 1 < Parts.size(); I += 2) {
    const QString& Name = Parts[I];
    QStringList Masks = Parts[I + 1].split(u';', Qt::SkipEmptyParts);
    for (QString& Mask : Masks)
      Mask = Mask.trimmed();
    const QString MaskText = Masks.join(u' ');
    // Qt takes the masks from the last parentheses of the name.
    if (Name.contains(u'(') && Name.trimmed().endsWith(u')'))
      Filters << Name;
    else
      Filters << QStringLiteral("%1 (%2)").arg(Name, MaskText);
  }
  return Filters.join(QLatin1String(";;"));
}

QString AppNameOf(const TProgramInfo* Info) {
  return Info ? Info->AppName : QString::fromUtf16(kApplicationTitle);
}

QString ShippedFolder(const QString& Name) {
  const QString Beside = GetProgramFolder() + Name;
  // The folder beside the program wins over the installed share folder. When neither exists, the
  // path beside the program is still returned.
  if (QFileInfo(Beside).isDir()) return Beside + u'/';
  const QString Installed =
      QDir::cleanPath(GetProgramFolder() + QLatin1String("../share/lumora/") + Name);
  if (QFileInfo(Installed).isDir()) return Installed + u'/';
  return Beside + u'/';
}

QString ProfileStoreFolder(const QString& AppName) {
  return GetSpecialFolder(sfData) + AppName + QLatin1String("/profile/");
}

QString ResizePresetFolder(const QString& AppName) {
  return ProfileStoreFolder(AppName) + QLatin1String("preset/");
}

QString TemporaryFilesFolder(const QString& AppName) {
  return GetSpecialFolder(sfCache) + AppName + QLatin1String("/tmp/");
}

void EmptyFolderFiles(const QString& Folder) {
  QDir Dir(Folder);
  // Removes files only, hidden and system ones included, and leaves subfolders; a removal that
  // fails is not reported.
  const QStringList Files = Dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& Name : Files)
    Dir.remove(Name);
}

}  // namespace lumora
