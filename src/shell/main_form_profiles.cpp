// The profile commands of the main window: the list of stored profiles, applying one to every
// page, capturing the pages as one, saving, deleting, and sharing profiles as files.
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSignalBlocker>

#include "base/utility.h"
#include "profilestore/profile_manager.h"
#include "shell/dialogs/dialog_results.h"
#include "shell/dialogs/same_profile_name_dlg.h"
#include "shell/dialogs/save_profile_dlg.h"
#include "shell/main_form.h"
#include "shell/message_service.h"
#include "shell/panels/border_panel.h"
#include "shell/panels/correction_panel.h"
#include "shell/panels/crop_panel.h"
#include "shell/panels/format_panel.h"
#include "shell/panels/rename_panel.h"
#include "shell/panels/resize_panel.h"
#include "shell/profile_files.h"
#include "shell/profile_toolbar.h"
#include "ui_main_form.h"

namespace lumora {

namespace {

// The caption for this file's message boxes.
QString Title() {
  return QString::fromUtf16(kApplicationTitle);
}

// A copy that shares nothing with the store's entry, which goes away with the next save or delete.
std::shared_ptr<TWatermarkInfo> CopyWatermark(const TWatermarkInfo* Info) {
  // Returns null when there is no record or it has neither a text nor an image part. Each part and
  // its shadow are copied separately, so the copy shares no object with the source.
  if (!Info || (!Info->TwmInfo && !Info->IwmInfo)) return nullptr;
  auto Copy = std::make_shared<TWatermarkInfo>();
  if (Info->TwmInfo) {
    Copy->TwmInfo = std::make_shared<TTextWatermarkInfo>(*Info->TwmInfo);
    if (Info->TwmInfo->Shadow)
      Copy->TwmInfo->Shadow = std::make_shared<TShadowInfo>(*Info->TwmInfo->Shadow);
  }
  if (Info->IwmInfo) {
    Copy->IwmInfo = std::make_shared<TImageWatermarkInfo>(*Info->IwmInfo);
    if (Info->IwmInfo->Shadow)
      Copy->IwmInfo->Shadow = std::make_shared<TShadowInfo>(*Info->IwmInfo->Shadow);
  }
  return Copy;
}

// The list position of a stored name: the entry of exactly that name, else one equal without case.
int PositionOfProfile(const QComboBox& List, const QString& Name) {
  // Index 0 is the "Custom" entry, so only an exact match above it counts. Otherwise
  // MatchFixedString finds a case-insensitive match. Callers accept only results above 0.
  const int Exact = List.findText(Name, Qt::MatchExactly | Qt::MatchCaseSensitive);
  return Exact > 0 ? Exact : List.findText(Name, Qt::MatchFixedString);
}

// The same-name dialog shows at most 56 characters of a name.
QString ShownProfileName(const QString& Name) {
  // For example, a 60-character name shows as its first 50 characters plus "..." (53 characters).
  // Names of up to 56 characters pass unchanged.
  return Name.size() > 56 ? Name.left(50) + QStringLiteral("...") : Name;
}

}  // namespace

// The toolbar's combo box becomes cbb_profileList, which the other methods here read. Import and
// export dialogs start in the home folder until a file is picked.
void TMainForm::SetupProfileToolbar() {
  FProfileBar = new TProfileToolbar(*ui->tlb_profile);
  cbb_profileList = FProfileBar->List();
  connect(FProfileBar, &TProfileToolbar::ProfileListChanged, this, &TMainForm::ProfileListChange);
  connect(FProfileBar, &TProfileToolbar::SaveClicked, this, &TMainForm::SaveProfileClick);
  connect(FProfileBar, &TProfileToolbar::DeleteClicked, this, &TMainForm::DeleteProfileClick);
  connect(FProfileBar, &TProfileToolbar::ImportClicked, this, &TMainForm::ImportProfileClick);
  connect(FProfileBar, &TProfileToolbar::ExportClicked, this, &TMainForm::ExportProfileClick);
  FProfileFileDir = QDir::homePath();
}

// Position 0 is "Custom" and stored profile i sits at position i + 1. Signals are blocked while
// the entries are rebuilt, and FIsProfileFill is held during reselection, so the toolbar updates
// without applying a profile to the pages. The flag's earlier value is restored so callers that
// set it keep it.
void TMainForm::FillProfileList() {
  // Without a store the start-up has said so once; the commands say it again when used.
  if (!FProfileStore || !cbb_profileList) return;
  const bool WasFilling = FIsProfileFill;
  FIsProfileFill = true;
  {
    const QSignalBlocker Quiet(cbb_profileList);
    cbb_profileList->clear();
    cbb_profileList->addItem(tr("Custom"));
    for (const TProfile* Profile : FProfileStore->GetProfiles())
      cbb_profileList->addItem(Profile->Name);
  }
  // A stale index, for example after a delete shortened the list, falls back to "Custom".
  if (FProfileIdx < 0 || FProfileIdx >= cbb_profileList->count()) FProfileIdx = 0;
  SelectProfilePosition(FProfileIdx);
  FIsProfileFill = WasFilling;
}

// With the combo's signal blocked, ProfileListChange runs exactly once, here.
void TMainForm::SelectProfilePosition(int Position) {
  {
    const QSignalBlocker Quiet(cbb_profileList);
    cbb_profileList->setCurrentIndex(Position);
  }
  ProfileListChange(Position);
}

// "Custom" only reactivates the format button. A stored position applies profile Position - 1, but
// not while the list is being filled. FIsProfileFill stays set during the apply, so the pages'
// change signals neither rebuild the preview nor switch back to "Custom". The summaries, info bar
// and preview are then refreshed once.
void TMainForm::ProfileListChange(int Position) {
  if (Position < 0) return;  // the list is being emptied
  FProfileIdx = Position;
  FProfileBar->EnableCommandsFor(Position);
  if (Position == 0) {
    if (FFormatPanel) FFormatPanel->ActivateFormatButton();
    return;
  }
  if (!FIsProfileFill) {
    if (!FProfileStore) return ShowError(tr("Can't load ProfileManager.dll"));
    const QList<const TProfile*> Profiles = FProfileStore->GetProfiles();
    // Guards the Position - 1 lookup below, for example position 3 needs at least three profiles.
    if (Position > Profiles.size()) return;
    FIsProfileFill = true;
    ApplyProfile(*Profiles[Position - 1]);
    FIsProfileFill = false;
    RefreshSummaries();
    UpdateOutputInfo();
    PreviewChange();
  }
}

// Editing a page while a stored profile is shown switches the list to "Custom", since the pages no
// longer match it. Nothing happens while filling or when "Custom" is already chosen.
void TMainForm::ProfileChange() {
  if (FIsProfileFill || !cbb_profileList || cbb_profileList->currentIndex() <= 0) return;
  SelectProfilePosition(0);
  RefreshSummaries();
}

// A profile without a correction, rename or format record leaves that page as it is. Resize,
// border and crop receive the pointer even when it is null.
void TMainForm::ApplyProfile(const TProfile& Profile) {
  // 1. Watermarks. The watermark page plugs in here once it has settings: it takes the record
  // (or clears both "Enable" boxes without one). Until then the record is kept as it is.
  FProfileWatermark = CopyWatermark(Profile.WatermarkPointer.get());
  CommonItemClick(FEditModule);
  // 2. Resize.
  FResizePanel->ApplyResizeInfo(Profile.SizePointer.get());
  // 3. Correction.
  if (Profile.CorrectionPointer) FCorrectionPanel->ApplyCorrectionInfo(*Profile.CorrectionPointer);
  // 4. Rename.
  if (Profile.RenamePointer) FRenamePanel->ApplyRenameInfo(*Profile.RenamePointer);
  // 5. Border.
  FBorderPanel->ApplyBorderInfo(Profile.BorderPointer.get());
  // 6. The format's options, then its button.
  if (Profile.FormatPointer) {
    // The options come first, so setting the format button shows the options just loaded.
    FFormatPanel->ApplyProfileFormat(*Profile.FormatPointer);
    FFormatPanel->SetFormat(Profile.Format);
  }
  // 7. Crop.
  FCropPanel->ApplyCropInfo(Profile.CropPointer.get());
}

// The border record is stored only when the border is enabled, and stays null otherwise.
TProfile TMainForm::CaptureProfile(const QString& Name) const {
  TProfile Profile;
  Profile.Format = FFormatPanel->Format();
  Profile.Name = Name;
  Profile.CorrectionPointer =
      std::make_shared<TCorrectionInfo>(FCorrectionPanel->BuildProfileCorrectionInfo());
  if (FBorderPanel->IsBorderEnabled())
    Profile.BorderPointer = std::make_shared<TBorderInfo>(FBorderPanel->BuildProfileBorderInfo());
  // The watermark page captures its settings here once it has them.
  Profile.WatermarkPointer = CopyWatermark(FProfileWatermark.get());
  Profile.RenamePointer = std::make_shared<TRenameInfo>(FRenamePanel->BuildRenameInfo());
  Profile.SizePointer = FResizePanel->BuildProfileResizeInfo();
  Profile.FormatPointer = FFormatPanel->BuildProfileFormatInfo();
  Profile.CropPointer = FCropPanel->GetCropInfo();
  return Profile;
}

// The first save never overwrites. On spExists the user chooses to overwrite, rename to a free
// name, or skip, and the loop saves again with overwriting allowed until it succeeds. Returns the
// name actually stored, or an empty string when saving failed or was skipped.
QString TMainForm::StoreProfile(QString Name, const TProfile& Profile) {
  std::uint8_t Code = FProfileStore->SaveProfile(Name, Profile, false);
  while (Code != spSaved) {
    if (Code != spExists) {
      ShowError(tr("Failed to save profile"));
      return {};
    }
    TsameProfileNameDlg Dialog(this);
    Dialog.Initialize(FSkinName, ShownProfileName(Name));
    const int Answer = ExecDialog(Dialog);
    if (Answer == drOverwrite) {
      const QString File = FProfileFolder + Name + QStringLiteral(".xml");
      // The question offers renaming or skipping, and the answer is taken at its word.
      if (!IsFileWritable(File)) {
        const TModalResult Choice =
            ShowMessageBox(this, TMsgDlgType::mtError, mbYes | mbNo, Title(),
                           tr("Can't overwrite file ") + u'"' + QDir::toNativeSeparators(File) +
                               QStringLiteral("\"\r\n") +
                               tr("Click yes to rename this file, or no to skip this file"));
        if (Choice != TModalResult::mrYes) return {};
        Name = FreeProfileName(Name);
      }
    } else if (Answer == drRename) {
      Name = FreeProfileName(Name);
    } else {
      return {};
    }
    Code = FProfileStore->SaveProfile(Name, Profile, true);
  }
  return Name;
}

// Tries Name_001, Name_002 and so on until no such .xml exists in the profile folder. For example,
// "Web" with Web_001.xml present gives "Web_002".
QString TMainForm::FreeProfileName(const QString& Name) const {
  for (int Counter = 1;; ++Counter) {
    const QString Candidate =
        Name + u'_' + QStringLiteral("%1").arg(Counter, 3, 10, QLatin1Char('0'));
    if (!QFileInfo::exists(FProfileFolder + Candidate + QStringLiteral(".xml"))) return Candidate;
  }
}

// An empty or too long name reopens the dialog, and cancelling ends the command. After storing,
// the list is rebuilt and the stored name selected with FIsProfileFill set, so the profile just
// captured from the pages is not applied back onto them.
void TMainForm::SaveProfileClick() {
  for (;;) {
    if (!FProfileStore) return ShowError(tr("Can't load profileManager.dll"));
    TsaveProfileDlg Dialog(this);
    Dialog.Initialize(FSkinName);
    if (ExecDialog(Dialog) != drOk) return;
    const QString Name = Dialog.ProfileName();
    if (Name.isEmpty()) {
      ShowMessageBox(this, TMsgDlgType::mtError, mbYes, Title(), tr("Profile name can't be empty"));
      continue;
    }
    if (Name.size() > kMaxProfileNameLength) {
      ShowMessageBox(this, TMsgDlgType::mtError, mbYes, Title(),
                     Name.left(122) + QStringLiteral("...\r\n") +
                         tr("The profile name is to long.") + QStringLiteral("\r\n") +
                         tr("Try a shorter name."));
      continue;
    }
    const QString Stored = StoreProfile(Name, CaptureProfile(Name));
    if (Stored.isEmpty()) return;
    FillProfileList();
    const bool WasFilling = FIsProfileFill;
    FIsProfileFill = true;
    const int Position = PositionOfProfile(*cbb_profileList, Stored);
    if (Position > 0) SelectProfilePosition(Position);
    FIsProfileFill = WasFilling;
    return;
  }
}

// Acts only on a stored profile's position. After deleting, the rebuilt list shows "Custom".
void TMainForm::DeleteProfileClick() {
  if (!FProfileStore) return ShowError(tr("Can't load ProfileManager.dll"));
  const QList<const TProfile*> Profiles = FProfileStore->GetProfiles();
  if (FProfileIdx < 1 || FProfileIdx > Profiles.size()) return;
  if (ShowMessageBox(this, TMsgDlgType::mtConfirmation, mbYes | mbNo, Title(),
                     tr("Are you sure to remove the profile?")) != TModalResult::mrYes)
    return;
  // A copy: the entry goes away with the profile.
  const QString Name = Profiles[FProfileIdx - 1]->Name;
  if (!FProfileStore->DeleteProfile(Name))
    return ShowError(tr("Failed to delete profile"));
  FillProfileList();
  SelectProfilePosition(0);
}

// Only a fully read file goes on, and each other status has its own message. The profile's name
// comes from the file name, and clashes are settled as when saving.
void TMainForm::ImportProfileClick() {
  if (!FProfileStore) return ShowError(tr("Can't load ProfileManager.dll"));
  QFileDialog Dialog(this, tr("Import Profile"), FProfileFileDir, tr("Profiles (*.xml)"));
  Dialog.setObjectName(QStringLiteral("dlg_importProfile"));
  Dialog.setFileMode(QFileDialog::ExistingFile);
  Dialog.setAcceptMode(QFileDialog::AcceptOpen);
  Dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (ExecDialog(Dialog) != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return;
  const QString File = Dialog.selectedFiles().constFirst();
  FProfileFileDir = QFileInfo(File).absolutePath();

  const TProfileFileRead Read = ReadProfileFile(File, FPaths.ProfileLibraryPaths);
  const QString Shown = u'"' + QDir::toNativeSeparators(File) + u'"';
  switch (Read.Status) {
    case TProfileFileStatus::pfRead:
      break;
    case TProfileFileStatus::pfNoLibrary:
      return ShowError(tr("Can't load ProfileManager.dll"));
    case TProfileFileStatus::pfUnreadable:
      return ShowError(tr("Can't read the file %1.").arg(Shown));
    case TProfileFileStatus::pfNewer:
      return ShowError(tr("The profile %1 was saved by a newer version of %2 and can't be "
                          "imported here.\r\nUpdate the program to use it.\r\n(%3)")
                           .arg(Shown, Title(), Read.Reason));
    case TProfileFileStatus::pfDamaged:
      return ShowError(tr("The file %1 is not a profile or is damaged; nothing was "
                          "imported.\r\n(%2)")
                           .arg(Shown, Read.Reason));
  }
  const QString Stored = StoreProfile(ProfileNameOfFile(File), Read.Profile);
  if (Stored.isEmpty()) return;
  // The imported profile is chosen, as if picked from the list.
  FillProfileList();
  const int Position = PositionOfProfile(*cbb_profileList, Stored);
  // Unlike saving, this selection runs with FIsProfileFill clear, so the imported profile is
  // applied to the pages.
  if (Position > 0) SelectProfilePosition(Position);
}

// A stored profile is exported as stored. "Custom" is captured from the pages under the name
// "Untitled", which also seeds the suggested file name.
void TMainForm::ExportProfileClick() {
  if (!FProfileStore) return ShowError(tr("Can't load ProfileManager.dll"));
  // A stored profile as it is stored; "Custom" as the pages stand.
  const QList<const TProfile*> Profiles = FProfileStore->GetProfiles();
  const bool Stored = FProfileIdx >= 1 && FProfileIdx <= Profiles.size();
  const TProfile Profile =
      Stored ? *Profiles[FProfileIdx - 1] : CaptureProfile(QStringLiteral("Untitled"));

  QFileDialog Dialog(this, tr("Export Profile"), FProfileFileDir, tr("Profiles (*.xml)"));
  Dialog.setObjectName(QStringLiteral("dlg_exportProfile"));
  Dialog.setFileMode(QFileDialog::AnyFile);
  Dialog.setAcceptMode(QFileDialog::AcceptSave);
  Dialog.setDefaultSuffix(QStringLiteral("xml"));
  Dialog.setOption(QFileDialog::DontUseNativeDialog);
  Dialog.selectFile(Profile.Name + QStringLiteral(".xml"));
  if (ExecDialog(Dialog) != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return;
  const QString File = Dialog.selectedFiles().constFirst();
  FProfileFileDir = QFileInfo(File).absolutePath();
  // An empty string means the file was written. Anything else is the reason shown to the user.
  const QString Problem = WriteProfileFile(File, Profile, FPaths.ProfileLibraryPaths);
  if (!Problem.isEmpty())
    ShowError(tr("Can't export the profile to \"%1\".\r\n(%2)")
                  .arg(QDir::toNativeSeparators(File), Problem));
}

}  // namespace lumora
