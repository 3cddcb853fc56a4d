/*
 * Plans one conversion from a front end's settings, then runs it. Plan resets the session, checks
 * or creates the destination, names every output, expands the watermark texts and the animation
 * canvas, and hands the job to the engine's PlanRun, keeping the plan it returns and a result.
 * PlannedOutputs, PlannedFileCount and Run read only that stored plan and result, and Run does
 * nothing unless the result is Ready. Reader parameters come from the caller's callback, or from
 * each source's header, read once and cached until the next Plan.
 */
#include "engine/conversion_session.h"

#include "base/format_table.h"
#include "base/utility.h"
#include "engine/correction.h"
#include "geometry/output_name.h"
#include "geometry/picture_info_manager.h"
#include "imaging/registry.h"

#include <QFileInfo>

namespace lumora {

namespace {

// Name, or Name + "_" + the smallest n from 1 that names no existing file in Folder and no
// output planned before it (two sources of one name in different folders get two outputs).
QString FirstFreeName(const QString& Folder, const QString& Name, const QString& Ext,
                      const QStringList& Planned = {}) {
  QString Candidate = Name;
  const auto Taken = [&] {
    const QString Path = Folder + Candidate + u'.' + Ext;
    return QFileInfo::exists(Path) || Planned.contains(Path);
  };
  // Counts up until the candidate is free: with "a.png" on disk and "a_1.png" already planned, N=1
  // is taken and N=2 gives "a_2". Folder is joined directly, so it must already end with a
  // separator.
  for (int N = 1; Taken(); ++N)
    Candidate = Name + u'_' + QString::number(N);
  return Candidate;
}

}  // namespace

TConversionSession::TConversionSession(TKtImageManager& Engine, TRunObserver& Observer,
                                       TConvertAsker& Asker)
    : FEngine(Engine), FObserver(Observer), FAsker(Asker) {}

const imaging::ReaderParams* TConversionSession::ParamsOf(int Index) {
  if (FParams) return FParams(Index);
  auto Slot = FReadParams.find(Index);
  if (Slot == FReadParams.end()) {
    // A failed read caches empty parameters, so that header is not read again and this path never
    // returns null; the pointer into the map stays valid until Plan clears it.
    auto Info = imaging::readInfo(FSources[Index]);
    Slot =
        FReadParams.emplace(Index, Info ? std::move(Info.value()) : imaging::ReaderParams{}).first;
  }
  return &Slot->second;
}

bool TConversionSession::CheckDestination(const TConversionSettings& Settings, bool DryRun) {
  if (Settings.SameFolder) return true;
  const QString& Folder = Settings.Job.DesFolder;
  // A dry run plans into a missing folder as a run would after creating it.
  if (DryRun && CheckFolderWritable(Folder) == fwMissing) return true;
  if (Settings.Naming == TNamingRule::FirstFree && CheckFolderWritable(Folder) == fwMissing) {
    // Mini mode creates its folder without asking.
    if (ForceFolders(Folder)) return true;
    FAsker.ShowMessage(TMsgDlgType::mtError, mbOK, convert_messages::DestinationCreateFailed());
    return false;
  }
  return CheckDestinationFolder(Folder, FAsker);
}

void TConversionSession::NameOutputs(TConversionSettings& Settings, TKtPictureInfoManager& Names) {
  TConvertInfo& Job = Settings.Job;
  const QString Ext = GetFormatExt(Job.Format);
  if (Settings.Naming == TNamingRule::FirstFree) {
    const QString Folder = AddPathDelimiter(Job.DesFolder);
    if (Job.InOneDoc) {
      // Gives "Untitled", or "Untitled_1" and so on when that file already exists in the folder.
      Job.EdtName = FirstFreeName(Folder, QStringLiteral("Untitled"), Ext);
      return;
    }
    Job.DesFiles.clear();
    // Passing the outputs named so far keeps two sources named alike from sharing one output: the
    // first gets "a", the second "a_1".
    for (const QString& Source : Job.SrcFiles)
      Job.DesFiles << Folder + FirstFreeName(Folder, ExtractBaseName(Source), Ext, Job.DesFiles) +
                          u'.' + Ext;
    return;
  }
  // The document's name must leave room for the folder the destination check measured.
  const qsizetype Tested = Settings.SameFolder ? 0 : Job.DesFolder.size();
  // With SameFolder no folder was measured, so only a name longer than kMaxOutputPath itself is
  // cut.
  if (Job.EdtName.size() > kMaxOutputPath - Tested)
    Job.EdtName = CutDocumentName(Job.EdtName, Job.DesFolder);
  if (Job.InOneDoc) return;
  Job.DesFiles = ResolveOutputNames(
      Job, Settings.SameFolder, Names, [this](int Index) { return ParamsOf(Index); }, FAsker);
}

TPlanResult TConversionSession::Plan(TConversionSettings Settings, bool DryRun) {
  FPlan = {};
  FReadParams.clear();
  // The settings' own list is kept because PlanRun may drop missing sources from the job, and
  // PlannedOutputs still gives one line per original source.
  FSources = Settings.Job.SrcFiles;
  // Refused is the default, so each early return below reports Refused.
  FResult = TPlanResult::Refused;
  TConvertInfo& Job = Settings.Job;
  Job.ImageCount = int(Job.SrcFiles.size());
  // Nothing to write: no folder to check or create.
  if (Job.SrcFiles.isEmpty()) {
    FPlan.Job = Job;
    return FResult = TPlanResult::Ready;
  }
  if (!CheckDestination(Settings, DryRun)) return FResult;

  const TSourceParams Params = [this](int Index) { return ParamsOf(Index); };
  TKtPictureInfoManager Names;
  try {
    NameOutputs(Settings, Names);
    // No names for existing sources means a clash answer cancelled; nothing will run.
    if (!Job.InOneDoc && Job.DesFiles.isEmpty() && !Job.SrcFiles.isEmpty()) {
      FPlan.Job = Job;
      return FResult = TPlanResult::Cancelled;
    }
    if (Job.PWMInfo && Job.PWMInfo->TwmInfo) {
      ExpandWatermarkTexts(*Job.PWMInfo->TwmInfo, Job.SrcFiles, Params, Names, Job.PSizeInfo.get(),
                           Job.PBorder.get());
    }
  } catch (const TWildcardDateError& Error) {
    // A malformed EXIF date in a rename pattern or a watermark text is shown, and the plan stays
    // Refused.
    FAsker.ShowMessage(TMsgDlgType::mtError, mbOK, QString::fromUtf8(Error.what()));
    return FResult;
  }
  if (Job.InOneDoc && Job.Format == ifGif) SetAnimationCanvas(Job, Params);
  // The run works at full size, which ProcCorrection blurs differently from a preview.
  if (Job.PCorrect) Job.PCorrect->IsPre = false;

  FPlan = FEngine.PlanRun(Job, FObserver);
  return FResult = TPlanResult::Ready;
}

QStringList TConversionSession::PlannedOutputs() const {
  QStringList Lines;
  const TConvertInfo& Job = FPlan.Job;
  for (qsizetype I = 0; I < FSources.size(); ++I) {
    QString Line = kSkipOutput;
    if (FResult == TPlanResult::Ready) {
      if (Job.InOneDoc) {
        // The sources left out for being missing are no longer in the job.
        if (!FPlan.DocumentPath.isEmpty() && Job.SrcFiles.contains(FSources[I]))
          Line = FPlan.DocumentPath;
      } else if (I < Job.DesFiles.size()) {
        // DesFiles pairs with the sources by index; a source past its end shows as skipped.
        Line = Job.DesFiles[I];
      }
    }
    Lines << Line;
  }
  return Lines;
}

int TConversionSession::PlannedFileCount() const {
  if (FResult != TPlanResult::Ready) return 0;
  // A document is one file, or none when PlanRun settled no path for it.
  if (FPlan.Job.InOneDoc) return FPlan.DocumentPath.isEmpty() ? 0 : 1;
  int Count = 0;
  for (const QString& Output : FPlan.Job.DesFiles)
    if (Output != kSkipOutput) ++Count;
  return Count;
}

TConvertReturnInfo TConversionSession::Run(const TRunExecutor& Executor) {
  if (FResult != TPlanResult::Ready) return {};
  // The work captures this session, so the session must outlive the executor's call, on whatever
  // thread it runs.
  const TRunWork Work = [this](TRunObserver& Observer) { return FEngine.RunPlan(FPlan, Observer); };
  return Executor ? Executor(Work) : Work(FObserver);
}

TConversionSettings SettingsFromProfile(const TProfile& Profile, const QStringList& Files,
                                        const QString& DesFolder) {
  TConversionSettings Settings;
  Settings.Naming = TNamingRule::FirstFree;
  TConvertInfo& Job = Settings.Job;
  Job.Format = Profile.Format;
  Job.SrcFiles = Files;
  Job.ImageCount = int(Files.size());
  Job.DesFolder = DesFolder;
  Job.ConvertMode = cmMiniMode;
  // The plan writes into the resize record (an animation's canvas) and the text watermark (its
  // texts per source): those are the job's own copies, not the profile's.
  if (Profile.SizePointer) Job.PSizeInfo = std::make_shared<TResizeInfo>(*Profile.SizePointer);
  if (Profile.WatermarkPointer) {
    Job.PWMInfo = std::make_shared<TWatermarkInfo>(*Profile.WatermarkPointer);
    if (Job.PWMInfo->TwmInfo)
      Job.PWMInfo->TwmInfo = std::make_shared<TTextWatermarkInfo>(*Job.PWMInfo->TwmInfo);
  }
  // Border and crop stay shared with the profile rather than copied.
  Job.PBorder = Profile.BorderPointer;
  Job.PCrop = Profile.CropPointer;
  // Brightness and saturation are scaled by 5.12 as the profile is read: 10 becomes 51.
  if (Profile.CorrectionPointer)
    Job.PCorrect =
        std::make_shared<TCorrectionInfo>(ScaleProfileCorrection(*Profile.CorrectionPointer));
  if (Profile.FormatPointer) {
    const TProfileFormatInfo& Format = *Profile.FormatPointer;
    Job.PFormatInfo = std::make_shared<TFormatInfo>(
        JobFormatOf(Format, QStringLiteral("Lumora Image Converter")));
    if (auto* Pdf = std::get_if<TPdfFormatInfo>(Job.PFormatInfo.get())) {
      const QString Product = QStringLiteral("Lumora");
      Pdf->Author = Pdf->KeyWords = Pdf->Producer = Pdf->Subject = Pdf->Title = Product;
    }
    // Only a format with a one-document option can set InOneDoc; a non-zero stored field turns it
    // on.
    if (const TFormatOption* OneDocument = OneDocumentOption(Job.Format))
      Job.InOneDoc = OneDocument->Field.Get(Format) != 0;
  }
  return Settings;
}

}  // namespace lumora
