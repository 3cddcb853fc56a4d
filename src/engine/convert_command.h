// The engine side of the convert command: the destination check, the output name of every source
// with its name clashes settled, the border record and the per-image watermark texts.
//
// Nothing here shows a window. Questions and messages go through TConvertAsker, which the main
// window answers with its dialogs and the command line from its flags, so both settle names the
// same way.
#pragma once

#include "base/records.h"
#include "engine/run_observer.h"
#include "geometry/picture_info_manager.h"
#include "imaging/image.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace lumora {

class TConvertAsker {
 public:
  virtual ~TConvertAsker() = default;
  // A message box captioned with the application title; returns the button chosen.
  virtual TModalResult ShowMessage(TMsgDlgType Type, TMsgDlgButtons Buttons,
                                   const QString& Text) = 0;
  // The same-name dialog with its "Apply to all" box, whose state is written to ApplyToAll.
  virtual TSameNameAnswer AskSameName(const QString& Tip, const QString& Path,
                                      bool& ApplyToAll) = 0;
};

namespace convert_messages {
QString DestinationEmpty();
QString DestinationDenied();
QString DestinationMissing();
QString DestinationCreateFailed();
QString FileNameEmpty();
QString FileExistsOnDisk();
QString FileExistsInList();
}  // namespace convert_messages

// Checks the destination folder before a run, asking to create a missing one. True when the run
// may go on; every refusal has been shown.
bool CheckDestinationFolder(const QString& Folder, TConvertAsker& Asker);

// The one-document name of a job: cut so that folder + name stays within 240 characters.
QString CutDocumentName(const QString& Name, const QString& DesFolder);

// The reader parameters of the source at Index, for wildcards; null when they are not known.
using TSourceParams = std::function<const imaging::ReaderParams*(int Index)>;

// One output path per source of Job.SrcFiles (kSkipOutput for a source left out), in list order.
// SameFolder puts each output beside its source, otherwise in Job.DesFolder. An empty list for
// sources present means the user cancelled. Uses the job's PreNameIdx, EdtName, Format, PSizeInfo
// and PBorder. May throw TWildcardDateError for a malformed EXIF date in a pattern.
QStringList ResolveOutputNames(const TConvertInfo& Job, bool SameFolder,
                               TKtPictureInfoManager& Manager, const TSourceParams& Params,
                               TConvertAsker& Asker);

// An animation's canvas: the largest output width and height over all sources after resize,
// border, rotation and crop, carried by the job's resize record (created when the job has none).
// Sources whose size is not known are left out.
void SetAnimationCanvas(TConvertInfo& Job, const TSourceParams& Params);

// The output path for a clash, inside the planned list (InList) or with a file on disk, given the
// answer of the same-name dialog: the path itself, a renamed path (Name + "_001", the first
// counter free on disk and in Planned), or kSkipOutput. Folder ends with a separator; Ext has
// its dot.
QString ResolveNameClash(bool InList, TSameNameAnswer Answer, const QString& Folder,
                         const QString& Name, const QString& Ext, const QStringList& Planned,
                         TConvertAsker& Asker);

// The values of the border page's controls, as numbers: what the job's border record is built from.
struct TBorderValues {
  double Left = 0;
  double Right = 0;
  double Top = 0;
  double Bottom = 0;
  TColor Color = 0;
  std::int32_t Method = 0;  // 0 pixels, 1 percent
  bool Enabled = false;
};
// The job's border record; built also when the border is off (ApplyBorder false).
TBorderInfo BuildBorderInfo(const TBorderValues& Values);

// Fills WarterMarkList with the text lines expanded for every source (WarterMark flavour, counter
// from 0) and clears IsPre. May throw TWildcardDateError.
void ExpandWatermarkTexts(TTextWatermarkInfo& Info, const QStringList& SrcFiles,
                          const TSourceParams& Params, TKtPictureInfoManager& Manager,
                          const TResizeInfo* Prs, const TBorderInfo* Pb);

}  // namespace lumora
