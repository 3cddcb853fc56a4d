// What can be done to the image list as a whole: adding files or a folder's images, the duplicate
// test, removing, sorting by the four keys and moving one entry.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "base/records.h"
#include "imagelist/image_list_model.h"

namespace lumora {

// The progress dialog of a long list operation, as the list operations see it.
class TListProgress {
 public:
  virtual ~TListProgress() = default;
  // Shows the dialog with its text ("Analysing...", "Loading...") and a gauge of Maximum steps.
  virtual void Begin(const QString& Text, int Maximum) = 0;
  virtual void Hide() = 0;
  // One item done; also lets the window process its events so that Cancel can be clicked.
  virtual void Step() = 0;
  virtual bool IsCancel() = 0;
  virtual void End() = 0;
};

// What an addition left out: paths already listed and paths that are not readable files.
struct TAddImagesResult {
  QStringList ExistFiles;
  QStringList InvalidFiles;
  int Added = 0;
};

// Whether an entry has exactly this path (case-sensitive: another letter case counts as new).
bool ImageExists(const QString& FileName, const TImageListModel& Model);

// Adds the chosen files (mdAddSelected) or the images of a folder (mdAddFolder, optionally with
// its sub-folders) at the end of the list, in order. A cancel keeps what was added so far; a
// cancel during the folder scan adds nothing.
TAddImagesResult AddImages(const TAddImageInfo& Info, TImageListModel& Model,
                           TListProgress& Progress);

// The images of a folder for the list, or nothing when the user cancelled meanwhile.
QStringList ScanFolderForList(const QString& Dir, bool Recursive, TListProgress& Progress);

// The four orderings; -1 means A comes first in ascending order when Type is stAscend (the sign
// flips for stDescend), 0 means no preference.
int CompareByName(const TImageEntry& A, const TImageEntry& B, TSortType Type);
int CompareByDate(const TImageEntry& A, const TImageEntry& B, TSortType Type);
int CompareBySize(const TImageEntry& A, const TImageEntry& B, TSortType Type);
int CompareByType(const TImageEntry& A, const TImageEntry& B, TSortType Type);

// The list's rows in sorted order (equal entries keep their order).
std::vector<int> SortedOrder(const TImageListModel& Model, TSortMode Mode, TSortType Type);
void SortImages(TSortMode Mode, TSortType Type, TImageListModel& Model);

// Moves the entry at SrcIdx to DesIdx; false (nothing moved) when either is outside the list.
bool MoveImage(int SrcIdx, int DesIdx, TImageListModel& Model);

// mdRemoveSelected removes the given rows, mdRemoveAll every entry.
void RemoveImages(TRemoveImagesMode Mode, const QList<int>& SelectedRows, TImageListModel& Model);

}  // namespace lumora
