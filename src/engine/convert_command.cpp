/*
 * Settles the engine's side of a conversion without showing a window: every message and question
 * goes through TConvertAsker. CheckDestinationFolder turns CheckFolderWritable's answer into a
 * message, a refusal or a created folder. ResolveOutputNames walks the sources in order, takes
 * each name from a TOutputNamer and settles a clash first against the planned list, then against
 * the disk, through ResolveNameClash, remembering an "Apply to all" answer. The remaining
 * functions build the border record, the per-source watermark texts and an animation's canvas.
 */
#include "engine/convert_command.h"

#include "base/format_table.h"
#include "base/rounding.h"
#include "base/utility.h"
#include "engine/run_messages.h"
#include "geometry/output_name.h"
#include "geometry/resize_manager.h"
#include "geometry/rotate_step.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>

namespace lumora {

namespace convert_messages {
namespace {
// Texts are looked up in the "TMainForm" translation context; without a translation the English
// text comes back unchanged.
QString tr(const char* Text) {
  return QCoreApplication::translate("TMainForm", Text);
}
}  // namespace

QString DestinationEmpty() {
  return tr("The specified destination folder can't be empty.");
}
QString DestinationDenied() {
  return tr("Access is denied.") + QStringLiteral("\r\n") +
         tr("We recommend you change a directory to save image(s).");
}
QString DestinationMissing() {
  return tr("The specified destination folder does not exist.") + QStringLiteral("\r\n") +
         tr("Do you want to create it? ");
}
QString DestinationCreateFailed() {
  return tr("Failed to create specified folder.") + QStringLiteral("\r\n") +
         tr("We recommend you change a directory to save image(s).");
}
QString FileNameEmpty() {
  return tr("File name can't be empty.");
}
QString FileExistsOnDisk() {
  return tr("The file already exists");
}
QString FileExistsInList() {
  return tr("File already exists in conversion list");
}
}  // namespace convert_messages

bool CheckDestinationFolder(const QString& Folder, TConvertAsker& Asker) {
  switch (CheckFolderWritable(Folder)) {
    case fwEmpty:
      Asker.ShowMessage(TMsgDlgType::mtError, mbYes, convert_messages::DestinationEmpty());
      return false;
    case fwDenied:
      Asker.ShowMessage(TMsgDlgType::mtError, mbOK, convert_messages::DestinationDenied());
      return false;
    case fwMissing:
      // Only Yes creates the folder; any other button refuses, and a failed creation is reported
      // and refuses too.
      if (Asker.ShowMessage(TMsgDlgType::mtError, mbYes | mbNo,
                            convert_messages::DestinationMissing()) != TModalResult::mrYes)
        return false;
      if (!ForceFolders(Folder)) {
        Asker.ShowMessage(TMsgDlgType::mtError, mbOK, convert_messages::DestinationCreateFailed());
        return false;
      }
      return true;
    case fwWritable:
      break;
  }
  return true;
}

QString CutDocumentName(const QString& Name, const QString& DesFolder) {
  // Room is what kMaxOutputPath leaves after the folder: with a 200-character folder and the 240
  // limit, a 50-character name is cut to 40. A folder at or beyond the limit leaves an empty name.
  const qsizetype Room = kMaxOutputPath - DesFolder.size();
  if (Name.size() <= Room) return Name;
  return Name.left(std::max<qsizetype>(0, Room));
}

QString ResolveNameClash(bool InList, TSameNameAnswer Answer, const QString& Folder,
                         const QString& Name, const QString& Ext, const QStringList& Planned,
                         TConvertAsker& Asker) {
  const auto Renamed = [&] { return Folder + MakeUniqueName(Folder, Ext, Name, 1, Planned) + Ext; };
  switch (Answer) {
    case TSameNameAnswer::snOverwrite: {
      const QString Path = Folder + Name + Ext;
      // A clash inside the list is overwritten without looking at the disk; only an existing file
      // on disk that is not writable asks, Yes giving a renamed path and No skipping the source.
      if (InList || IsFileWritable(Path)) return Path;
      return Asker.ShowMessage(TMsgDlgType::mtError, mbYes | mbNo,
                               run_messages::CannotOverwrite(Path)) == TModalResult::mrYes
                 ? Renamed()
                 : kSkipOutput;
    }
    case TSameNameAnswer::snRename:
      return Renamed();
    // Skip, and any other answer, leaves the source out; callers handle Cancel before calling.
    default:
      return kSkipOutput;
  }
}

QStringList ResolveOutputNames(const TConvertInfo& Job, bool SameFolder,
                               TKtPictureInfoManager& Manager, const TSourceParams& Params,
                               TConvertAsker& Asker) {
  TOutputNamer Namer(Manager, Job.PreNameIdx, Job.EdtName, GetFormatExt(Job.Format),
                     Job.PSizeInfo.get(), Job.PBorder.get());
  QStringList Planned;
  bool ApplyToAll = false;
  TSameNameAnswer Remembered = TSameNameAnswer::snRename;
  // The answer for one clash: asked, or the one ticked "Apply to all" earlier.
  const auto Answer = [&](const QString& Tip, const QString& Path) {
    // Once "Apply to all" is ticked, every later clash, in the list or on disk, gets that answer
    // without asking.
    if (ApplyToAll) return Remembered;
    bool Tick = false;
    Remembered = Asker.AskSameName(Tip, Path, Tick);
    ApplyToAll = Tick;
    return Remembered;
  };

  for (qsizetype I = 0; I < Job.SrcFiles.size(); ++I) {
    const QString& Src = Job.SrcFiles[I];
    const QString Folder = SameFolder ? QFileInfo(Src).absolutePath() : Job.DesFolder;
    // Only a pattern reads the picture's details; the presets need the file name alone.
    const imaging::ReaderParams* P =
        Params && Job.PreNameIdx == rpCustom ? Params(int(I)) : nullptr;
    const TOutputName Out = Namer.Next(Folder, Src, P);
    if (Out.Empty || Out.Name.isEmpty()) {
      // An empty name is reported once for each such source, and that source is left out.
      Asker.ShowMessage(TMsgDlgType::mtInformation, mbYes, convert_messages::FileNameEmpty());
      // Kept paired with its source by index, so the engine leaves it out.
      Planned << kSkipOutput;
      continue;
    }
    QString Output = Out.Path();
    // An earlier output with the same path is settled first, as a clash inside the list.
    if (Planned.contains(Output)) {
      const TSameNameAnswer A = Answer(convert_messages::FileExistsInList(), Output);
      // Cancel drops every name planned so far; the empty list tells the caller it was cancelled.
      if (A == TSameNameAnswer::snCancel) return {};
      Output = ResolveNameClash(true, A, Out.Folder, Out.Name, Out.Ext, Planned, Asker);
    }
    // A skipped source, or a path free on disk, is planned as it stands.
    if (Output == kSkipOutput || !QFileInfo::exists(Output)) {
      Planned << Output;
      continue;
    }
    const TSameNameAnswer A = Answer(convert_messages::FileExistsOnDisk(), Output);
    if (A == TSameNameAnswer::snCancel) return {};
    // A name renamed inside the list is free on disk, so this is the candidate itself.
    Planned << ResolveNameClash(false, A, Out.Folder, Out.Name, Out.Ext, Planned, Asker);
  }
  return Planned;
}

TBorderInfo BuildBorderInfo(const TBorderValues& Values) {
  TBorderInfo Info;
  // Each margin halves to even: 2.5 becomes 2 and 3.5 becomes 4.
  Info.Left = RoundHalfEven(Values.Left);
  Info.Right = RoundHalfEven(Values.Right);
  Info.Top = RoundHalfEven(Values.Top);
  Info.Bottom = RoundHalfEven(Values.Bottom);
  Info.Color = Values.Color;
  Info.ApplyBorder = Values.Enabled;
  Info.BorderMethod = Values.Method;
  return Info;
}

void ExpandWatermarkTexts(TTextWatermarkInfo& Info, const QStringList& SrcFiles,
                          const TSourceParams& Params, TKtPictureInfoManager& Manager,
                          const TResizeInfo* Prs, const TBorderInfo* Pb) {
  Info.TextInfo.WarterMarkList.clear();
  // The counter and flag are reset first so the counter starts from 0 at this job's first source.
  Manager.ResetCounter();
  Manager.SetFlag(PicFlag::WarterMark);
  for (qsizetype I = 0; I < SrcFiles.size(); ++I) {
    const imaging::ReaderParams* P = Params ? Params(int(I)) : nullptr;
    // One line per source, in SrcFiles order, so line i belongs to source i.
    Info.TextInfo.WarterMarkList << Manager.ReplaceWildcardByList(Info.TextInfo.Text, P, Prs, Pb,
                                                                  SrcFiles[I]);
  }
  Info.TextInfo.IsPre = false;
}

void SetAnimationCanvas(TConvertInfo& Job, const TSourceParams& Params) {
  QList<QSize> Sizes;
  for (int I = 0; I < Job.SrcFiles.size(); ++I) {
    // Params is called for every source without a check, so it must be set.
    const imaging::ReaderParams* P = Params(I);
    if (!P || P->width <= 0 || P->height <= 0) continue;
    int W = 0, H = 0;
    GetOutputSize(Job.PSizeInfo.get(), Job.PBorder.get(), P->width, P->height, W, H);
    const float Angle = RotationOf(Job.PRotate.get(), Job.SrcFiles[I]);
    // The rounded angle decides the swap: 90 and 270 (270 % 180 is 90) exchange width and height,
    // 0 and 180 keep them, and -90 swaps too.
    if (int(std::lround(Angle)) % 180 != 0) std::swap(W, H);
    Sizes << QSize(W, H);
  }
  const QSize Canvas = GetLargestOutputSize(Sizes, Job.PCrop.get());
  if (!Job.PSizeInfo) Job.PSizeInfo = std::make_shared<TResizeInfo>();
  Job.PSizeInfo->Width = Canvas.width();
  Job.PSizeInfo->Height = Canvas.height();
}

}  // namespace lumora
