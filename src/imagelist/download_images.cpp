/*
 * Fetches each http or https address with a capped, cancellable transfer and checks that the bytes
 * read as a registered image format. It then builds a cleaned file name whose extension matches
 * that format, makes it unique in the folder and writes it through an AtomicFile. Fetch spins a
 * local event loop per transfer while a timer polls the progress's cancel flag. Every address that
 * yields no saved file is listed as failed.
 */
#include "imagelist/download_images.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include "base/utility.h"
#include "imaging/atomic_file.h"
#include "imaging/registry.h"

namespace lumora {

namespace {

constexpr int kCancelPollMs = 50;

// Characters that cannot stand in a file name here or on the file systems users copy to.
QString CleanFileName(QString Name) {
  // Control characters and the nine reserved characters become underscores, so "a/b?.png" becomes
  // "a_b_.png".
  for (QChar& C : Name)
    if (C.unicode() < 0x20 || QStringView(u"/\\:*?\"<>|").contains(C)) C = u'_';
  Name = Name.trimmed();
  // Leading dots would hide the file or, as "..", name the parent.
  while (Name.startsWith(u'.'))
    Name.remove(0, 1);
  return Name;
}

// Ok is set only for a transfer that ended without error and within the byte limit; otherwise
// Bytes may hold a partial body.
struct TFetched {
  bool Ok = false;
  QByteArray Bytes;
};

// Fetches one address; false on any network failure, a cancel, or a response over the limit.
TFetched Fetch(QNetworkAccessManager& Network, const QUrl& Url, TListProgress& Progress,
               const TDownloadLimits& Limits) {
  TFetched Result;
  QNetworkRequest Request(Url);
  // Redirects are followed, but never from https down to http.
  Request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  Request.setMaximumRedirectsAllowed(Limits.MaxRedirects);
  Request.setTransferTimeout(Limits.TimeoutMs);
  QNetworkReply* Reply = Network.get(Request);
  bool TooLarge = false;
  QEventLoop Loop;
  // The declared length is checked as soon as headers arrive, so an oversized body is aborted
  // before it is read; TooLarge keeps the abort from repeating.
  QObject::connect(Reply, &QNetworkReply::metaDataChanged, [&] {
    const QVariant Length = Reply->header(QNetworkRequest::ContentLengthHeader);
    if (!TooLarge && Length.isValid() && Length.toLongLong() > Limits.MaxBytes) {
      TooLarge = true;
      Reply->abort();
    }
  });
  // Responses without a length header are capped while streaming: the transfer is aborted once the
  // collected total passes MaxBytes.
  QObject::connect(Reply, &QNetworkReply::readyRead, [&] {
    if (TooLarge) return;
    Result.Bytes += Reply->readAll();
    if (Result.Bytes.size() > Limits.MaxBytes) {
      TooLarge = true;
      Reply->abort();
    }
  });
  QObject::connect(Reply, &QNetworkReply::finished, &Loop, &QEventLoop::quit);
  // The timer runs only inside Loop, so a cancel aborts the reply within about 50 ms, and the
  // resulting finished signal ends the loop.
  QTimer CancelPoll;
  QObject::connect(&CancelPoll, &QTimer::timeout, [&] {
    if (Progress.IsCancel()) Reply->abort();
  });
  CancelPoll.start(kCancelPollMs);
  // A reply already finished would never emit finished again, so the loop is skipped.
  if (!Reply->isFinished()) Loop.exec();
  // Picks up bytes that arrived after the last readyRead.
  if (Reply->isOpen() && !TooLarge) Result.Bytes += Reply->readAll();
  Result.Ok = Reply->error() == QNetworkReply::NoError && !TooLarge &&
              Result.Bytes.size() <= Limits.MaxBytes;
  Reply->deleteLater();
  return Result;
}

// The extensions of the format the bytes are in; empty when they are not a readable image.
QStringList ImageExtensionsOf(const QByteArray& Bytes, const QString& NameHint) {
  QBuffer Buffer;
  Buffer.setData(Bytes);
  if (!Buffer.open(QIODevice::ReadOnly)) return {};
  // The format comes from the content, with the address's file name only as a hint; the first
  // registered entry of that format that has extensions supplies them.
  const imaging::Result<imaging::ReaderParams> Info = imaging::readInfo(Buffer, NameHint);
  if (!Info) return {};
  for (const imaging::FormatEntry* Entry : imaging::registeredFormats())
    if (Entry->format == Info->format && !Entry->extensions.isEmpty()) return Entry->extensions;
  return {};
}

}  // namespace

QString DownloadFileName(const QUrl& Url, const QString& ContentExt,
                         const QStringList& ContentExts) {
  const QString Path = Url.path(QUrl::FullyDecoded);
  // Takes the text after the last slash of either kind: "/a/b/c.JPG" gives "c.JPG".
  QString Last = Path.mid(std::max(Path.lastIndexOf(u'/'), Path.lastIndexOf(u'\\')) + 1);
  Last = CleanFileName(Last);
  const qsizetype Dot = Last.lastIndexOf(u'.');
  QString Base = Dot < 0 ? Last : Last.left(Dot);
  QString Ext = Dot < 0 ? QString() : Last.mid(Dot + 1).toLower();
  // The base is cleaned again because the split can expose a blank base: ". .png" loses its
  // leading dot, leaving " .png", whose base " " trims to empty and becomes "image".
  Base = CleanFileName(Base);
  if (Base.isEmpty()) Base = QStringLiteral("image");
  // The address's extension is lowered before the lookup; "photo.txt" holding a PNG gets the
  // content's first extension instead.
  if (!ContentExts.contains(Ext)) Ext = ContentExt;
  return Base + u'.' + Ext;
}

TDownloadResult DownloadImages(const QStringList& Urls, const QString& Dir, TListProgress& Progress,
                               const TDownloadLimits& Limits) {
  TDownloadResult Result;
  // When the folder cannot be created, the result is empty and no address counts as failed.
  if (!ForceFolders(Dir)) return Result;
  const QString Folder = AddPathDelimiter(QDir::fromNativeSeparators(Dir)).replace(u'\\', u'/');
  QNetworkAccessManager Network;
  Progress.Begin(QStringLiteral("Downloading..."), int(Urls.size()));
  for (const QString& Text : Urls) {
    // StrictMode rejects malformed addresses instead of repairing them.
    const QUrl Url(Text.trimmed(), QUrl::StrictMode);
    const QString Scheme = Url.scheme().toLower();
    bool Saved = false;
    if (Url.isValid() && (Scheme == QLatin1String("http") || Scheme == QLatin1String("https"))) {
      const TFetched Fetched = Fetch(Network, Url, Progress, Limits);
      const QString Hint = Url.fileName();
      const QStringList Exts = Fetched.Ok ? ImageExtensionsOf(Fetched.Bytes, Hint) : QStringList();
      if (!Exts.isEmpty()) {
        const QString Name = DownloadFileName(Url, Exts.constFirst(), Exts);
        const qsizetype Dot = Name.lastIndexOf(u'.');
        QString Base = Name.left(Dot);
        const QString Ext = Name.mid(Dot);
        // Derives a new base for as long as a file of that name already exists.
        while (QFileInfo::exists(Folder + Base + Ext))
          Base = MakeUniqueName(Folder, Ext, Base, 1, {});
        imaging::AtomicFile File(Folder + Base + Ext);
        // The file counts as saved only when open, a full-length write and commit all succeed.
        if (File.open() && File.device().write(Fetched.Bytes) == Fetched.Bytes.size() &&
            File.commit()) {
          Result.Saved << Folder + Base + Ext;
          Saved = true;
        }
      }
    }
    if (!Saved) Result.Failed << Text;
    Progress.Step();
    // Cancel is checked after the step, so the current address is still recorded; later addresses
    // are neither saved nor failed.
    if (Progress.IsCancel()) break;
  }
  Progress.End();
  return Result;
}

}  // namespace lumora
