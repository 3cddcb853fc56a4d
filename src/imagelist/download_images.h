// Downloads images from web addresses into a folder for the image list.
//
// Only http and https are fetched; redirects are followed (at most a few, never from https to
// http), a transfer that stalls times out, a response larger than the limit is cut off, and only
// content that reads as an image is saved. The saved name comes from the address's last path
// element, cleaned so that no address can write outside the folder, and made unique there.
// Runs on the interface thread: each transfer spins a local event loop, so the progress dialog's
// Cancel keeps working.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include "imagelist/list_operations.h"

namespace lumora {

struct TDownloadLimits {
  int MaxRedirects = 5;
  int TimeoutMs = 30000;                  // without any data for this long, the transfer fails
  qint64 MaxBytes = 200LL * 1024 * 1024;  // larger responses are refused
};

struct TDownloadResult {
  QStringList Saved;   // full paths of the saved files, in address order
  QStringList Failed;  // the addresses that gave no image
};

TDownloadResult DownloadImages(const QStringList& Urls, const QString& Dir, TListProgress& Progress,
                               const TDownloadLimits& Limits = {});

// The file name (base and extension, no folder) for an image from Url whose content is of a
// format with the extension ContentExt: the last path element's own name, stripped of anything
// that could leave the folder or is not allowed in a file name; its extension is kept when it
// names the content's format, else replaced by ContentExt. "image" when nothing usable is left.
QString DownloadFileName(const QUrl& Url, const QString& ContentExt,
                         const QStringList& ContentExts);

}  // namespace lumora
