/*
 * Translates between stored profiles and command-line options in both directions. ApplyProfile
 * rebuilds a TCliOptions from defaults plus the records a profile holds, keeping the run-level
 * options. CaptureProfile goes the other way, taking its records from the job BuildSettings makes,
 * so a saved profile carries what a conversion would get. TCliProfileStore wraps the library's
 * store: Open sets FStore, so it must succeed before Save or Profiles is called. LoadProfileOption
 * resolves a --profile value as a stored name or as a file, and CheckProfileName vets a name.
 */
#include "cli/cli_profile.h"

#include "base/format_table.h"
#include "base/utility.h"
#include "geometry/output_name.h"
#include "profilestore/profile_store_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace lumora::cli {
namespace {

// Mini mode names a profile's one document "Untitled".
const QString kProfileDocumentName = QStringLiteral("Untitled");

// FormatValues are taken only when the format record holds the alternative matching P.Format;
// otherwise only Format changes and the values keep their defaults. A nonzero one-document switch
// turns on one document named Untitled.
void ApplyFormat(const TProfile& P, TCliOptions& O) {
  O.Format = P.Format;
  if (!P.FormatPointer || int(P.FormatPointer->index()) != int(P.Format)) return;
  ApplyProfileFormat(*P.FormatPointer, O.FormatValues);
  if (const TFormatOption* Switch = OneDocumentOption(P.Format);
      Switch && Switch->Field.Get(*P.FormatPointer) != 0) {
    O.OneDocument = kProfileDocumentName;
    O.OneDocumentFromProfile = true;
  }
}

// An out-of-range unit, rule or mode falls back to 0 and a filter to 1, while a resolution outside
// 1..9999 leaves Dpi at its current value. A percent is clamped, so 0 becomes 1 and 2500 becomes
// 1000.
void ApplyResize(const TResizeInfo* R, TCliOptions& O) {
  if (!R) return;
  if (const TResizeBySizeInfo* S = R->ResizeType == rtBySize ? R->bySize() : nullptr) {
    O.ResizeBySize = true;
    O.ResizeWidth = S->Width;
    O.ResizeHeight = S->Height;
    O.ResizeUnit = S->Unit <= 2 ? S->Unit : 0;
    if (S->Resolution >= 1 && S->Resolution <= 9999) O.Dpi = S->Resolution;
    O.Rule = S->Rule <= 3 ? S->Rule : 0;
    O.Switch = S->Switch;
    O.Policy = S->Mode <= 2 ? S->Mode : 0;
    O.Filter = S->Filter >= 0 && S->Filter <= 2 ? S->Filter : 1;
    O.Background = S->Background;
  } else if (const TResizeByPercentInfo* P =
                 R->ResizeType == rtByPercent ? R->byPercent() : nullptr) {
    O.ResizeByPercent = true;
    O.Percent = std::clamp(P->Percent, 1, 1000);
    O.Filter = P->Filter >= 0 && P->Filter <= 2 ? P->Filter : 1;
  }
  // Set only when one of the two branches was taken, so a record of another resize type marks
  // nothing.
  O.ResizeFromProfile = O.ResizeBySize || O.ResizeByPercent;
}

}  // namespace

QString ProfileStoreFolder() {
  return GetSpecialFolder(sfData) + QCoreApplication::applicationName() +
         QStringLiteral("/profile/");
}

// Fresh starts from the defaults, so options given before --profile that a profile can hold are
// dropped. Only run-level settings, the inputs and Rotate are carried over from O.
void ApplyProfile(const TProfile& P, TCliOptions& O) {
  // The profile's settings start from the defaults; what is not in a profile stays.
  TCliOptions Fresh;
  Fresh.Output = O.Output;
  Fresh.SameFolder = O.SameFolder;
  Fresh.OnExists = O.OnExists;
  Fresh.OversizeContinue = O.OversizeContinue;
  Fresh.MissingSkip = O.MissingSkip;
  Fresh.Recursive = O.Recursive;
  Fresh.Profile = O.Profile;
  Fresh.SaveProfile = O.SaveProfile;
  Fresh.ListProfiles = O.ListProfiles;
  Fresh.Jobs = O.Jobs;
  Fresh.DryRun = O.DryRun;
  Fresh.Quiet = O.Quiet;
  Fresh.Help = O.Help;
  Fresh.Version = O.Version;
  Fresh.Inputs = O.Inputs;
  Fresh.Rotate = O.Rotate;
  // Kept so that a later option can take the profile's format's place.
  Fresh.ProfileFormat = P.Format;

  ApplyFormat(P, Fresh);
  ApplyResize(P.SizePointer.get(), Fresh);

  if (const TWatermarkInfo* W = P.WatermarkPointer.get()) {
    if (W->TwmInfo) {
      Fresh.Text = *W->TwmInfo;
      // The copied text record keeps its style but starts with an empty list, a zero count and
      // IsPre off.
      Fresh.Text.TextInfo.WarterMarkList.clear();
      Fresh.Text.TextInfo.Count = 0;
      Fresh.Text.TextInfo.IsPre = false;
      Fresh.TextOn = true;
    }
    if (W->IwmInfo) {
      Fresh.Image = *W->IwmInfo;
      Fresh.ImageOn = true;
    }
  }

  if (const TCorrectionInfo* C = P.CorrectionPointer.get()) {
    Fresh.Brightness = std::clamp(C->Brightness, -100, 100);
    Fresh.Contrast = std::clamp(C->Contrast, -100, 100);
    Fresh.Saturation = std::clamp(C->Saturation, -100, 100);
    // Blur is scaled by ten and capped, so 3 gives 30 and 12 gives 100. Sharpen is read only when
    // blur is not positive, so at most one of the two is set.
    if (C->Blur > 0)
      Fresh.Blur = std::min(C->Blur * 10, 100);
    else if (C->Sharpen > 0)
      Fresh.Sharpen = std::min(C->Sharpen, 100);
    Fresh.Grayscale = C->Grayscale;
    Fresh.BlurSharpenFromProfile = true;
    // A profile holds the sliders unscaled; its job scales them as mini mode does.
    Fresh.BrightnessFromProfile = true;
    Fresh.SaturationFromProfile = true;
  }

  if (const TRenameInfo* R = P.RenamePointer.get()) {
    if (R->Index == rpCustom && CheckRenamePattern(rpCustom, R->Wild) == TPatternCheck::Valid)
      Fresh.Pattern = R->Wild;
    else if (R->Index == rpOriginalNameCounter)
      Fresh.Counter = true;
    Fresh.NameFromProfile = true;
    // One document names one file: the profile's rename record has nothing to name.
    if (Fresh.OneDocument) {
      Fresh.Pattern.reset();
      Fresh.Counter = false;
    }
  }

  if (const TBorderInfo* B = P.BorderPointer.get(); B && B->ApplyBorder) {
    Fresh.BorderOn = true;
    Fresh.BorderMethod = B->BorderMethod == 1 ? 1 : 0;
    // The cap is 50 for method 1 and 2000 otherwise. With Mode off, Left 10 and Right 30 give
    // widths 10, 10, 10, 10.
    const int Max = Fresh.BorderMethod == 1 ? 50 : 2000;
    // The simple page has one width for every side: the left one.
    const int Widths[4] = {B->Left, B->Mode ? B->Right : B->Left, B->Mode ? B->Top : B->Left,
                           B->Mode ? B->Bottom : B->Left};
    for (int I = 0; I < 4; ++I)
      Fresh.BorderWidths[I] = std::clamp(Widths[I], 0, Max);
    Fresh.BorderColor = B->Color;
  }

  if (const TCropInfo* C = P.CropPointer.get()) {
    if (C->PCropAuto)
      Fresh.CropAuto = *C->PCropAuto;
    else if (C->PCropManual)
      Fresh.CropManual = *C->PCropManual;
  }
  // Replaces every field of O, including the flags the caller had before.
  O = std::move(Fresh);
}

TProfile CaptureProfile(const TCliOptions& O, const QString& Name) {
  // The job is built with no sources and no destination, only to take its records.
  const TConvertInfo Job = BuildSettings(O, {}, QString()).Job;
  TProfile P;
  P.Format = O.Format;
  P.Name = Name;
  TProfileFormatInfo Format = FormatSettingsOf(O);
  NormalizeFormatSettings(Format);
  P.FormatPointer = std::make_shared<TProfileFormatInfo>(Format);
  if (O.ResizeBySize || O.ResizeByPercent) {
    // The resize record is copied from the job, then its Width and Height are zeroed before it is
    // stored.
    P.SizePointer = std::make_shared<TResizeInfo>(*Job.PSizeInfo);
    P.SizePointer->Width = 0;
    P.SizePointer->Height = 0;
  }
  if (Job.PWMInfo && (Job.PWMInfo->TwmInfo || Job.PWMInfo->IwmInfo))
    P.WatermarkPointer = Job.PWMInfo;

  // The sliders as they stand: a profile keeps brightness and saturation unscaled.
  auto Correction = std::make_shared<TCorrectionInfo>(*Job.PCorrect);
  // Overwrites the job's values with the raw options, so ApplyProfile reads back the numbers that
  // were given.
  Correction->Brightness = O.Brightness;
  Correction->Saturation = O.Saturation;
  P.CorrectionPointer = Correction;

  auto Rename = std::make_shared<TRenameInfo>();
  // A pattern wins over the counter; with neither, the original name is stored with its preset
  // pattern.
  Rename->Index = O.Pattern ? rpCustom : O.Counter ? rpOriginalNameCounter : rpOriginalName;
  Rename->Wild = O.Pattern ? *O.Pattern : RenamePresetPattern(Rename->Index);
  P.RenamePointer = Rename;

  if (O.BorderOn) {
    auto Border = std::make_shared<TBorderInfo>(*Job.PBorder);
    const int* W = O.BorderWidths;
    // Mode is on when any width differs from the left one, so ApplyProfile reads all four back.
    // With equal widths it stays off and only Left is needed.
    Border->Mode = !(W[0] == W[1] && W[0] == W[2] && W[0] == W[3]);
    P.BorderPointer = Border;
  }
  // The crop record is shared with the job rather than copied.
  P.CropPointer = Job.PCrop;
  return P;
}

std::optional<TUsageError> TCliProfileStore::Open() {
  return Open(ProfileStoreFolder());
}

std::optional<TUsageError> TCliProfileStore::Open(const QString& Folder) {
  TProfileStoreLoad Load = LoadProfileStore();
  if (!Load.Store)
    return TUsageError{{}, QStringLiteral("profiles are not available: %1").arg(Load.Reason), 1};
  FStore = std::move(Load.Store);
  FFolder = Folder;
  // If Init fails, FStore and FFolder stay set to the store that was just loaded.
  if (!FStore->Init(Folder))
    return TUsageError{
        {},
        QStringLiteral("the profile folder %1 can't be used").arg(QDir::toNativeSeparators(Folder)),
        1};
  FStore->LoadProfiles();
  return std::nullopt;
}

std::optional<TUsageError> TCliProfileStore::Save(const QString& Name, const TProfile& Profile) {
  // Any code other than spSaved gives the same message naming the profile and the folder.
  const std::uint8_t Code = FStore->SaveProfile(Name, Profile, true);
  if (Code == spSaved) return std::nullopt;
  return TUsageError{QStringLiteral("--save-profile"),
                     QStringLiteral("Failed to save profile \"%1\" in %2")
                         .arg(Name, QDir::toNativeSeparators(FFolder)),
                     1};
}

std::optional<TUsageError> LoadProfileOption(const QString& Value, TProfile& Profile) {
  const QString Opt = QStringLiteral("--profile");
  // A value with a slash or ending in .xml is read as a file, so "work.xml" is looked for in the
  // current folder. Any other value is a stored name.
  const bool IsFile = Value.contains(u'/') || Value.endsWith(QLatin1String(".xml"));
  TCliProfileStore Store;
  if (!IsFile) {
    if (auto Error = Store.Open()) return Error;
    const QList<const TProfile*> All = Store.Profiles();
    const TProfile* Found = nullptr;
    // Each loop keeps the last match. The case-insensitive pass runs only when no exact match was
    // found, so an exact name wins.
    for (const TProfile* P : All)
      if (P->Name == Value) Found = P;
    if (!Found)
      for (const TProfile* P : All)
        if (P->Name.compare(Value, Qt::CaseInsensitive) == 0) Found = P;
    if (!Found)
      return TUsageError{Opt, QStringLiteral("no stored profile named \"%1\"").arg(Value), 2};
    Profile = *Found;
    return std::nullopt;
  }
  // The library reads profiles from a folder: the file is read there under a valid name.
  if (!QFileInfo(Value).isFile())
    return TUsageError{Opt, QStringLiteral("no profile file %1").arg(Value), 2};
  // The temporary folder is removed when Folder goes out of scope, so the profile is copied out
  // before returning.
  QTemporaryDir Folder;
  if (!Folder.isValid() || !QFile::copy(Value, Folder.filePath(QStringLiteral("profile.xml"))))
    return TUsageError{Opt, QStringLiteral("can't read profile file %1").arg(Value), 1};
  if (auto Error = Store.Open(Folder.path())) return Error;
  const QList<const TProfile*> All = Store.Profiles();
  if (All.isEmpty()) {
    QString Reason = Store.LoadMessages().join(QStringLiteral("; "));
    // Drops everything before the first ": ", so "profile.xml: bad tag; x: y" gives "bad tag; x:
    // y".
    Reason = Reason.section(QStringLiteral(": "), 1);  // the copy's name means nothing to the user
    return TUsageError{Opt,
                       QStringLiteral("%1 is not a profile: %2")
                           .arg(Value, Reason.isEmpty() ? QStringLiteral("unreadable") : Reason),
                       2};
  }
  Profile = *All.first();
  // The name comes from the file, not the stored record: "/a/my.set.xml" gives "my.set".
  Profile.Name = QFileInfo(Value).completeBaseName();
  return std::nullopt;
}

std::optional<QString> CheckProfileName(const QString& Name) {
  if (Name.isEmpty()) return QStringLiteral("Profile name can't be empty");
  // The length is counted in UTF-16 code units, as QString::size counts them.
  if (Name.size() > kMaxProfileNameLength)
    return QStringLiteral("The profile name is to long (at most %1 characters).")
        .arg(kMaxProfileNameLength);
  for (const QChar C : Name)
    if (C == u'/' || C == u'\\' || C.category() == QChar::Other_Control)
      return QStringLiteral("a profile name can't hold \"/\", \"\\\" or control characters");
  return std::nullopt;
}

}  // namespace lumora::cli
