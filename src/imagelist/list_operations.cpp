#include "imagelist/list_operations.h"

#include <QFileInfo>

#include <algorithm>
#include <numeric>

#include "base/utility.h"
#include "engine/scan_folder.h"

namespace lumora {

namespace {

int Direction(TSortType Type) {
  return Type == stAscend ? 1 : -1;
}

// Lower-cases A to Z only, as the name comparison wants; other letters keep their case.
QString AsciiLower(const QString& Text) {
  QString Result = Text;
  for (QChar& C : Result)
    if (C >= u'A' && C <= u'Z') C = QChar(C.unicode() + (u'a' - u'A'));
  return Result;
}

int Sign(qint64 Value) {
  return Value < 0 ? -1 : (Value > 0 ? 1 : 0);
}

// The extension with its dot, case kept; empty without a dot in the file name.
QString ExtensionOf(const QString& Path) {
  const QString Name = ExtractNameOfPath(Path);
  const qsizetype Dot = Name.lastIndexOf(u'.');
  return Dot < 0 ? QString() : Name.mid(Dot);
}

// Local time truncated to whole seconds: entries modified within the same second are equal.
qint64 SecondsOf(const QDateTime& Time) {
  return Time.toSecsSinceEpoch();
}

}  // namespace

bool ImageExists(const QString& FileName, const TImageListModel& Model) {
  for (int Row = 0; Row < Model.Count(); ++Row)
    if (Model.Entry(Row).FileName == FileName) return true;
  return false;
}

QStringList ScanFolderForList(const QString& Dir, bool Recursive, TListProgress& Progress) {
  if (Progress.IsCancel()) return {};
  QStringList Files = ScanFolder(Dir, Recursive);
  if (Progress.IsCancel()) Files.clear();
  return Files;
}

TAddImagesResult AddImages(const TAddImageInfo& Info, TImageListModel& Model,
                           TListProgress& Progress) {
  TAddImagesResult Result;
  QStringList Files = Info.ImageFiles;
  Progress.Begin(QStringLiteral("Analysing..."), int(Files.size()));
  if (Info.Mode == mdAddFolder) Files = ScanFolderForList(Info.Dir, Info.Recursive, Progress);
  Progress.Hide();
  if (Files.isEmpty()) {
    Progress.End();
    return Result;
  }
  Progress.Begin(QStringLiteral("Loading..."), int(Files.size()));
  for (const QString& File : Files) {
    if (ImageExists(File, Model)) {
      Result.ExistFiles << File;
      continue;
    }
    // Pictures are read later, in the background; only what is not a file at all is refused
    // here. A file that turns out unreadable keeps its entry and shows it on its thumbnail.
    if (!QFileInfo(File).isFile()) {
      Result.InvalidFiles << File;
    } else {
      Model.Append(File);
      ++Result.Added;
    }
    Progress.Step();
    if (Progress.IsCancel()) break;
  }
  Progress.End();
  return Result;
}

int CompareByName(const TImageEntry& A, const TImageEntry& B, TSortType Type) {
  if (A.Id == B.Id) return 0;
  const int Order = AsciiLower(ExtractNameOfPath(A.FileName))
                        .compare(AsciiLower(ExtractNameOfPath(B.FileName)), Qt::CaseSensitive);
  return Sign(Order) * Direction(Type);
}

int CompareByDate(const TImageEntry& A, const TImageEntry& B, TSortType Type) {
  if (!QFileInfo::exists(A.FileName) || !QFileInfo::exists(B.FileName)) return 0;
  const qint64 Difference =
      SecondsOf(GetFileModifiedTime(A.FileName)) - SecondsOf(GetFileModifiedTime(B.FileName));
  if (Difference != 0) return Sign(Difference) * Direction(Type);
  return CompareByName(A, B, Type);
}

int CompareBySize(const TImageEntry& A, const TImageEntry& B, TSortType Type) {
  if (!QFileInfo::exists(A.FileName) || !QFileInfo::exists(B.FileName)) return 0;
  const qint64 Difference = GetFileSize64(A.FileName) - GetFileSize64(B.FileName);
  if (Difference != 0) return Sign(Difference) * Direction(Type);
  return CompareByName(A, B, Type);
}

int CompareByType(const TImageEntry& A, const TImageEntry& B, TSortType Type) {
  const QString ExtA = ExtensionOf(A.FileName);
  const QString ExtB = ExtensionOf(B.FileName);
  const qsizetype Common = std::min(ExtA.size(), ExtB.size());
  for (qsizetype I = 0; I < Common; ++I)
    if (ExtA[I] != ExtB[I])
      return Sign(int(ExtA[I].unicode()) - int(ExtB[I].unicode())) * Direction(Type);
  // Equal, or one a prefix of the other (.tif and .tiff): the names decide.
  return CompareByName(A, B, Type);
}

std::vector<int> SortedOrder(const TImageListModel& Model, TSortMode Mode, TSortType Type) {
  using TCompare = int (*)(const TImageEntry&, const TImageEntry&, TSortType);
  static constexpr TCompare kCompares[] = {CompareByName, CompareByDate, CompareByType,
                                           CompareBySize};
  const TCompare Compare = kCompares[Mode <= smBySize ? Mode : smByName];
  std::vector<int> Order(size_t(Model.Count()));
  std::iota(Order.begin(), Order.end(), 0);
  // Stable: a comparison that has no preference (a missing file) keeps the list's order, and a
  // merge sort stays safe with such a comparison.
  std::stable_sort(Order.begin(), Order.end(),
                   [&](int L, int R) { return Compare(Model.Entry(L), Model.Entry(R), Type) < 0; });
  return Order;
}

void SortImages(TSortMode Mode, TSortType Type, TImageListModel& Model) {
  Model.Reorder(SortedOrder(Model, Mode, Type));
}

bool MoveImage(int SrcIdx, int DesIdx, TImageListModel& Model) {
  return Model.Move(SrcIdx, DesIdx);
}

void RemoveImages(TRemoveImagesMode Mode, const QList<int>& SelectedRows, TImageListModel& Model) {
  if (Mode == mdRemoveAll)
    Model.Clear();
  else
    Model.RemoveRows(SelectedRows);
}

}  // namespace lumora
