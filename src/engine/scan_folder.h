// The images of a folder, as the image list's "Add Folder" finds them.
#pragma once

#include <QString>
#include <QStringList>

namespace lumora {

// Full paths of the folder's regular files whose extension is an input extension, by name in
// natural order (hidden files included); with Recursive, each sub-folder's images follow, depth
// first, the sub-folders in the same order. A missing folder gives an empty list. Symbolic links
// to folders are not followed, so a link loop cannot make the scan endless; pipes and devices are
// no pictures.
QStringList ScanFolder(const QString& Folder, bool Recursive);

}  // namespace lumora
