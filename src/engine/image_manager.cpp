/*
 * Implements TKtImageManager's run in two stages. PlanRun copies the job, leaves out missing
 * sources after one question through the observer, settles a one-document path against an existing
 * file, and records which outputs already exist. RunPlan hands a non-empty plan to a
 * TConversionRun, which writes one document or one output per source. DealStr and
 * ResolveDocumentName are static helpers that need no manager state.
 */
#include "engine/image_manager.h"

#include "base/format_table.h"
#include "base/utility.h"
#include "engine/conversion_run.h"
#include "engine/layer_watermark_stamp.h"
#include "engine/run_messages.h"

#include <QDir>
#include <QFileInfo>

namespace lumora {
namespace {

// Leaves out every source that does not exist, after one question. A one-image-per-output job
// marks the output "skip" so the other sources keep their output paths; a one-document job, which
// has no output list, drops the source.
void CheckSources(TConvertInfo& Job, TRunObserver& Observer) {
  bool Agreed = false;
  QStringList LeftOut;  // the box names none of them; the observer may
  // Walks from the end so that removeAt never shifts an index still to be visited; prepend keeps
  // LeftOut in list order.
  for (qsizetype I = Job.SrcFiles.size() - 1; I >= 0; --I) {
    if (QFileInfo::exists(Job.SrcFiles[I])) continue;
    if (!Agreed) {
      if (Observer.ShowMessage(TMsgDlgType::mtError, mbOK | mbCancel,
                               run_messages::MissingBeforeRun()) != TModalResult::mrOk) {
        // Cancelling empties both lists, so PlanRun settles no document path and RunPlan returns
        // an empty result.
        Job.SrcFiles.clear();
        Job.DesFiles.clear();
        return;
      }
      Agreed = true;
    }
    LeftOut.prepend(Job.SrcFiles[I]);
    // A source that has an output slot keeps its place so sources and outputs stay paired: with
    // three of each and the second source missing, DesFiles[1] becomes kSkipOutput and the third
    // source still writes to DesFiles[2].
    if (I < Job.DesFiles.size()) {
      Job.DesFiles[I] = kSkipOutput;
    } else {
      Job.SrcFiles.removeAt(I);
    }
  }
  // Reports go out only after the question was agreed to, in list order.
  for (const QString& Path : LeftOut)
    Observer.ReportSkipped(Path, run_messages::SourceMissingReason());
}

QString DocumentExtension(TImageFormat Format) {
  // A value outside the table yields an empty extension, which makes SettleDocumentPath write
  // nothing.
  if (Format >= kFormatTable.size()) return {};
  const std::string_view Ext = kFormatTable[Format].OneDocExt;
  return QString::fromLatin1(Ext.data(), qsizetype(Ext.size()));
}

// The path of a one-document job's file: folder + name + extension, or what the same-name
// question makes of it when the file exists; empty when nothing is to be written.
QString SettleDocumentPath(const TConvertInfo& Job, TRunObserver& Observer) {
  if (Job.EdtName.isEmpty()) {
    Observer.ShowMessage(TMsgDlgType::mtWarning, mbOK, run_messages::EmptyDocumentName());
    return {};
  }
  const QString Ext = DocumentExtension(Job.Format);
  if (Ext.isEmpty()) return {};
  QString Folder = Job.DesFolder;
  // Either separator is accepted, so a folder that already ends in one does not get a second.
  if (!Folder.endsWith(u'/') && !Folder.endsWith(u'\\')) Folder += u'/';
  const QString Path = Folder + Job.EdtName + Ext;
  if (!QFileInfo::exists(Path)) return Path;
  const TSameNameAnswer Answer =
      Observer.AskSameName(run_messages::FileAlreadyExists(), QDir::toNativeSeparators(Path));
  // Any answer other than overwrite or rename gives an empty path, and RunPlan then writes
  // nothing.
  if (Answer != TSameNameAnswer::snOverwrite && Answer != TSameNameAnswer::snRename) return {};
  const QString Name =
      TKtImageManager::ResolveDocumentName(Answer, Folder, Job.EdtName, Ext, Observer);
  // ResolveDocumentName can still decline, for example when the file cannot be overwritten and the
  // user says no.
  return Name == kSkipOutput ? QString() : Folder + Name + Ext;
}

// Leading characters of Text that fit into Width pixels.
qsizetype FittingLength(const QString& Text, const std::function<int(const QString&)>& TextWidth,
                        int Width) {
  // Binary search that keeps a prefix of Low characters fitting; Mid rounds up so the loop always
  // narrows. It relies on TextWidth growing with length. Example: six characters of which three
  // fit gives Mid 3 (fits), 5 (no), 4 (no), result 3.
  qsizetype Low = 0, High = Text.size();
  while (Low < High) {
    const qsizetype Mid = (Low + High + 1) / 2;
    if (TextWidth(Text.left(Mid)) <= Width)
      Low = Mid;
    else
      High = Mid - 1;
  }
  return Low;
}

}  // namespace

// Jobs get the watermark layers' stamp unless SetWatermarkStampFactory replaces it.
TKtImageManager::TKtImageManager() : FWatermarkFactory(&TLayerWatermarkStamp::ForJob) {}
TKtImageManager::~TKtImageManager() = default;

bool TKtImageManager::Initialize(const QString& SkinName) {
  // Always succeeds; a skin path that does not exist leaves the remembered name unchanged.
  if (QFileInfo::exists(SkinName)) FSkinName = SkinName;
  return true;
}

QString TKtImageManager::GetFormatExt(TImageFormat Format) {
  return lumora::GetFormatExt(Format);
}

TConvertReturnInfo TKtImageManager::ConvertImages(const TConvertInfo& Info,
                                                  TRunObserver& Observer) {
  return RunPlan(PlanRun(Info, Observer), Observer);
}

TRunPlan TKtImageManager::PlanRun(const TConvertInfo& Info, TRunObserver& Observer) {
  TRunPlan Plan;
  Plan.Job = Info;  // the lists are the run's own; the records stay shared
  CheckSources(Plan.Job, Observer);
  // A document path is only settled when sources remain, so a cancelled check asks nothing more.
  if (Plan.Job.InOneDoc && !Plan.Job.SrcFiles.isEmpty())
    Plan.DocumentPath = SettleDocumentPath(Plan.Job, Observer);
  // Only outputs that exist at planning time go into MayReplace; skip markers and empty paths are
  // left out.
  const QStringList Outputs =
      Plan.Job.InOneDoc ? QStringList{Plan.DocumentPath} : Plan.Job.DesFiles;
  for (const QString& Output : Outputs)
    if (Output != kSkipOutput && !Output.isEmpty() && QFileInfo::exists(Output))
      Plan.MayReplace.insert(Output);
  return Plan;
}

TConvertReturnInfo TKtImageManager::RunPlan(const TRunPlan& Plan, TRunObserver& Observer) {
  // Returns an empty result when every source was left out or the question was cancelled, or when
  // a one-document job has no path.
  if (Plan.Job.SrcFiles.isEmpty()) return {};
  if (Plan.Job.InOneDoc && Plan.DocumentPath.isEmpty()) return {};
  TConversionRun Run(*this, Plan, Observer);
  return Plan.Job.InOneDoc ? Run.ConvertInOneDocument(Plan.DocumentPath) : Run.ConvertEachImage();
}

QString TKtImageManager::DealStr(const QString& Str,
                                 const std::function<int(const QString&)>& TextWidth, int Width) {
  // Example with Width fitting ten characters and a 25-character text: First is ten characters and
  // Rest fifteen; Rest is too wide, so M is 10, Cut is 6, and Rest becomes six characters, "...",
  // a NUL, then the other nine.
  if (TextWidth(Str) <= Width) return Str;
  const qsizetype N = FittingLength(Str, TextWidth, Width);
  const QString First = Str.left(N);
  QString Rest = Str.mid(N);
  if (TextWidth(Rest) > Width) {
    const qsizetype M = FittingLength(Rest, TextWidth, Width);
    // The cut never goes below zero when fewer than four characters fit.
    const qsizetype Cut = std::max<qsizetype>(0, M - 4);
    Rest = Rest.left(Cut) + QStringLiteral("...") + QChar(u'\0') + Rest.mid(Cut);
  }
  return First + QStringLiteral("\r\n") + Rest;
}

QString TKtImageManager::ResolveDocumentName(TSameNameAnswer Answer, const QString& Folder,
                                             const QString& Name, const QString& Ext,
                                             TRunObserver& Observer) {
  // Counting starts at 1, so the first free name gets the "_001" form.
  const auto Unique = [&] { return MakeUniqueName(Folder, Ext, Name, 1, {}); };
  switch (Answer) {
    case TSameNameAnswer::snOverwrite: {
      const QString Target = Folder + Name + Ext;
      // Overwriting goes ahead when the target is gone or writable; otherwise a yes picks a fresh
      // name and a no skips the document.
      if (!QFileInfo::exists(Target) || IsFileWritable(Target)) return Name;
      return Observer.ShowMessage(TMsgDlgType::mtError, mbYes | mbNo,
                                  run_messages::CannotOverwrite(Target)) == TModalResult::mrYes
                 ? Unique()
                 : kSkipOutput;
    }
    case TSameNameAnswer::snRename:
      return Unique();
    // Every other answer skips the document.
    default:
      return kSkipOutput;
  }
}

}  // namespace lumora
