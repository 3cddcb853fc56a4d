/*
 * Provides path, text and file helpers for the rest of the program. It splits paths that use
 * either "/" or "\", orders names naturally, probes whether files and folders can be written, and
 * picks free numbered names. It also shortens text by UTF-8 byte length, locates standard folders,
 * reads file times and sizes, and fits a size into a box. The functions keep no state of their own
 * between calls. The writability probe goes through POSIX stat, open and flock on the name encoded
 * by QFile::encodeName.
 */
#include "base/utility.h"

#include "base/rounding.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace lumora {

namespace {

bool IsDelimiter(QChar C) {
  return C == u'/' || C == u'\\';
}

qsizetype LastDelimiter(const QString& Path) {
  return std::max(Path.lastIndexOf(u'/'), Path.lastIndexOf(u'\\'));
}

// UTF-8 continuation bytes have the form 10xxxxxx; cutting before one would split a character.
bool IsUtf8Continuation(char Byte) {
  return (static_cast<unsigned char>(Byte) & 0xC0) == 0x80;
}

// A dangling symlink does not "exist" for QFileInfo but still blocks creating a file of its name.
bool NameTaken(const QString& Path) {
  const QFileInfo Info(Path);
  return Info.exists() || Info.isSymLink();
}

}  // namespace

QString AddPathDelimiter(const QString& Path) {
  // An empty path stays empty rather than becoming the root separator.
  if (Path.isEmpty() || IsDelimiter(Path.back())) return Path;
  return Path + QDir::separator();
}

QString StripPathDelimiters(const QString& Path) {
  qsizetype End = Path.size();
  // Every trailing separator is removed, so "/" alone becomes an empty string.
  while (End > 0 && IsDelimiter(Path.at(End - 1)))
    --End;
  return Path.left(End);
}

QString ExtractBaseName(const QString& Path) {
  const qsizetype Sep = LastDelimiter(Path);
  const qsizetype Dot = Path.lastIndexOf(u'.');
  // A path with no extension gives an empty string, not its name; "dir/photo.jpg" yields "photo",
  // and "a.b/c" is empty because its only dot lies in a folder name.
  if (Dot < 0 || Dot < Sep) return QString();
  return Path.mid(Sep + 1, Dot - Sep - 1);
}

QString ExtractNameOfPath(const QString& Path) {
  // With no separator LastDelimiter is -1, so the whole path is returned.
  return Path.mid(LastDelimiter(Path) + 1);
}

QString KeyOfPair(const QString& Text) {
  const qsizetype Eq = Text.indexOf(u'=');
  // Splits at the first "=": "a=b=c" has key "a" and value "b=c"; text without "=" is all key.
  return Eq < 0 ? Text : Text.left(Eq);
}

QString ValueOfPair(const QString& Text) {
  const qsizetype Eq = Text.indexOf(u'=');
  return Eq < 0 ? QString() : Text.mid(Eq + 1);
}

int NaturalCompare(const QString& A, const QString& B) {
  qsizetype I = 0, J = 0;
  while (I < A.size() && J < B.size()) {
    // Digit runs compare as numbers, other characters case-folded, so "img2" sorts before "img10"
    // (run length 1 against 2).
    if (A[I].isDigit() && B[J].isDigit()) {
      // Numbers of any length: leading zeros aside, the longer run is the larger number.
      qsizetype EndA = I, EndB = J;
      while (EndA < A.size() && A[EndA].isDigit())
        ++EndA;
      while (EndB < B.size() && B[EndB].isDigit())
        ++EndB;
      qsizetype StartA = I, StartB = J;
      // The last digit is never skipped, so "000" is read as "0" with length 1.
      while (StartA + 1 < EndA && A[StartA] == u'0')
        ++StartA;
      while (StartB + 1 < EndB && B[StartB] == u'0')
        ++StartB;
      const qsizetype LengthA = EndA - StartA, LengthB = EndB - StartB;
      if (LengthA != LengthB) return LengthA < LengthB ? -1 : 1;
      if (const int Digits =
              QStringView(A).mid(StartA, LengthA).compare(QStringView(B).mid(StartB, LengthB));
          Digits != 0)
        return Digits < 0 ? -1 : 1;
      I = EndA;
      J = EndB;
      continue;
    }
    const QChar CharA = A[I].toCaseFolded(), CharB = B[J].toCaseFolded();
    if (CharA != CharB) return CharA < CharB ? -1 : 1;
    ++I;
    ++J;
  }
  // When one name is a prefix of the other, the shorter one sorts first.
  if (I < A.size() || J < B.size()) return I < A.size() ? 1 : -1;
  // Names equal under folding and zero stripping still get a fixed order, e.g. "A" before "a" and
  // "a007" before "a7", so only identical strings return 0.
  const int Exact = A.compare(B);
  return Exact < 0 ? -1 : Exact > 0 ? 1 : 0;
}

bool ListContains(const QString& Text, const QStringList& List) {
  return List.contains(Text, Qt::CaseSensitive);
}

bool IsFileWritable(const QString& FileName) {
  if (FileName.isEmpty()) return false;
  const QByteArray Native = QFile::encodeName(FileName);
  struct stat St;
  // Missing paths, directories and other non-regular files all count as not writable.
  if (::stat(Native.constData(), &St) != 0 || !S_ISREG(St.st_mode)) return false;
  // Root may open anything; a file nobody may write is still the read-only case.
  if ((St.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  const int Fd = ::open(Native.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (Fd < 0) return false;
  // Another holder of an advisory lock is the nearest thing to a file opened without sharing.
  const bool Free = ::flock(Fd, LOCK_EX | LOCK_NB) == 0;
  ::close(Fd);  // also releases our lock
  return Free;
}

QString MakeUniqueName(const QString& Dir, const QString& Ext, const QString& Name, int Depth,
                       const QStringList& List) {
  // Counts up from Depth with at least three digits: Name "photo", Depth 1 tries "photo_001", then
  // "photo_002"; past 999 the number simply grows wider. Only the bare candidate is returned,
  // without Dir or Ext.
  for (int D = Depth;; ++D) {
    const QString Candidate = Name + QStringLiteral("_%1").arg(D, 3, 10, QLatin1Char('0'));
    const QString OnDisk =
        Dir.isEmpty() ? Candidate + Ext : Dir + QDir::separator() + Candidate + Ext;
    // A name must be free both on disk and among the names already planned in List.
    if (!NameTaken(OnDisk) && !ListContains(Dir + Candidate + Ext, List)) return Candidate;
  }
}

TFolderWritable CheckFolderWritable(const QString& Folder) {
  const QString Trimmed = Folder.trimmed();
  if (Trimmed.isEmpty()) return fwEmpty;
  // A path that is a file, or does not exist, is reported as missing.
  if (!QFileInfo(Trimmed).isDir()) return fwMissing;
  // A name of this process's own, so that two runs probing one folder at once do not take each
  // other's probe for a refusal.
  for (int Attempt = 0; Attempt < 8; ++Attempt) {
    const QString Probe =
        Trimmed + QStringLiteral("/.lumora-probe-%1-%2")
                      .arg(QCoreApplication::applicationPid())
                      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    QFile File(Probe);
    // NewOnly: never truncate a file that appeared since the name was chosen.
    if (File.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      File.close();
      File.remove();
      return fwWritable;
    }
    // The open failed while the name was free, so the folder refused it; a taken name only means a
    // collision, and another random name is tried.
    if (!NameTaken(Probe)) return fwDenied;
  }
  return fwDenied;
}

bool ForceFolders(const QString& Path) {
  if (Path.trimmed().isEmpty()) return false;
  QDir().mkpath(Path);
  // Success is judged by the path being a directory afterwards, so an existing folder passes and
  // an existing file of that name fails.
  return QFileInfo(Path).isDir();
}

bool CreateEmptyFile(const QString& FileName) {
  if (FileName.isEmpty()) return false;
  const QString Folder = QFileInfo(FileName).absolutePath();
  if (!ForceFolders(Folder)) return false;
  QFile File(FileName);
  // An existing file is truncated to zero bytes.
  if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  File.close();
  return true;
}

QString ShortenText(const QString& Text, int MaxLen, int Mode) {
  // With MaxLen below 3 there is no room for the dots, so the text is returned unchanged.
  if (MaxLen < 3) return Text;
  const QByteArray Bytes = Text.toUtf8();
  if (Bytes.size() <= MaxLen) return Text;
  const QString Dots = QStringLiteral("...");
  if (Mode == kShortenTail) {
    // Cut to MaxLen - 3 bytes, the last three of which become "...".
    qsizetype Keep = std::max(0, MaxLen - 6);
    while (Keep > 0 && IsUtf8Continuation(Bytes.at(Keep)))
      --Keep;
    return QString::fromUtf8(Bytes.left(Keep)) + Dots;
  }
  if (Mode == kShortenHead) {
    // The head mode keeps the last MaxLen - 3 bytes, e.g. 7 of them for MaxLen 10, then moves
    // right past any continuation bytes.
    qsizetype Start = Bytes.size() - (MaxLen - 3);
    while (Start < Bytes.size() && IsUtf8Continuation(Bytes.at(Start)))
      ++Start;
    return Dots + QString::fromUtf8(Bytes.mid(Start));
  }
  // Any other mode leaves the text unchanged.
  return Text;
}

QString GetProgramFolder() {
  QString Folder;
  if (QCoreApplication::instance()) {
    Folder = QCoreApplication::applicationDirPath();
  } else {
    // applicationDirPath needs an application object, so without one the folder comes from the
    // executable link in /proc.
    Folder = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
  }
  return AddPathDelimiter(Folder);
}

QString GetSpecialFolder(TSpecialFolder Folder) {
  QString Path;
  switch (Folder) {
    case sfData:
      Path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
      break;
    case sfConfig:
      Path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
      break;
    case sfState: {
      // Qt 6.4 has no state location; a relative value is invalid by the XDG rules.
      Path = qEnvironmentVariable("XDG_STATE_HOME");
      if (!QDir::isAbsolutePath(Path)) Path = QDir::homePath() + QStringLiteral("/.local/state");
      break;
    }
    case sfCache:
      Path = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
      break;
    case sfPictures:
      Path = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
      break;
    case sfDocuments:
      Path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
      break;
    case sfHome:
      Path = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
      break;
  }
  return AddPathDelimiter(Path);
}

QDateTime ZeroDateTime() {
  // A fixed local date that stands for "no time" when the file is missing or the path is empty.
  return QDateTime(QDate(1899, 12, 30), QTime(0, 0, 0), Qt::LocalTime);
}

QDateTime GetFileCreatedTime(const QString& Path) {
  const QFileInfo Info(Path);
  if (Path.isEmpty() || !Info.exists()) return ZeroDateTime();
  QDateTime Time = Info.birthTime();
  // File systems that keep no birth time give an invalid value, so the metadata change time is
  // used instead.
  if (!Time.isValid()) Time = Info.metadataChangeTime();
  return Time.toLocalTime();
}

QDateTime GetFileModifiedTime(const QString& Path) {
  const QFileInfo Info(Path);
  if (Path.isEmpty() || !Info.exists()) return ZeroDateTime();
  return Info.lastModified().toLocalTime();
}

qint64 GetFileSize64(const QString& Path) {
  const QFileInfo Info(Path);
  // Directories and missing paths report size 0.
  return !Path.isEmpty() && Info.isFile() ? Info.size() : 0;
}

void ScaleToFit(int W, int H, int MaxW, int MaxH, int& OutW, int& OutH) {
  // A zero side leaves OutW and OutH untouched; callers must preset them.
  if (W == 0 || H == 0) return;
  if (W > 0 && H > 0 && MaxW >= 0 && MaxH >= 0) {
    // Exact in integers: a scale such as 640 / 3840 is a little below 1/6 as a double, which
    // would truncate 3840 x 2160 to 639 x 359 instead of 640 x 360.
    const qint64 Wide = qint64(MaxW) * H, Tall = qint64(MaxH) * W;
    // The aspect ratios are compared by cross-multiplying, which avoids division. For 3840 x 2160
    // into 640 x 640, Wide 1382400 <= Tall 2457600 gives 640 x (2160 * 640 / 3840) = 640 x 360.
    // The box may also be larger than the image, which then grows.
    if (Wide <= Tall) {
      OutW = std::max(1, MaxW);
      OutH = int(std::max<qint64>(1, qint64(H) * MaxW / W));
    } else {
      OutW = int(std::max<qint64>(1, qint64(W) * MaxH / H));
      OutH = std::max(1, MaxH);
    }
    return;
  }
  // Negative sizes take the floating-point path, and each side is still at least 1.
  const double Scale = std::min(static_cast<double>(MaxW) / W, static_cast<double>(MaxH) / H);
  OutW = std::max(1, TruncScaled(W, Scale));
  OutH = std::max(1, TruncScaled(H, Scale));
}

}  // namespace lumora
