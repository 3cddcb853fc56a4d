// Output file names: the rename presets, the check of a rename pattern before a run, the name of
// every output of a run, the selected image's name in the output info bar, and the texts of the
// rename panel.
//
// Shared rules: a format extension is passed in as the format table gives it and written lower
// case after a "."; folders get a trailing "/" (a trailing "\" is kept). Names are expanded with
// the Rename flavour, whose values can never add a folder level (see SafeNameValue). Expansion
// may throw TWildcardDateError for a malformed EXIF date; nothing else throws. The manager's
// counter and flavour are state: these functions set them as each rule says, so one caller at a
// time uses a manager.
#pragma once

#include "base/records.h"
#include "geometry/picture_info_manager.h"
#include "imaging/image.h"

#include <QString>

namespace lumora {

// TRenameInfo::Index and TConvertInfo::PreNameIdx.
enum TRenamePreset : int { rpCustom = 0, rpOriginalName = 1, rpOriginalNameCounter = 2 };

// A full output path stays within this many characters by cutting the name.
inline constexpr int kMaxOutputPath = 240;
// The longest file name (with its extension) the file system takes, in UTF-8 bytes.
inline constexpr int kMaxFileNameBytes = 255;

// The characters a rename pattern may not hold, in the order the refusal lists them.
inline constexpr QStringView kForbiddenPatternChars = u"\\/:*?\"<>|";

enum class TPatternCheck { Valid, Empty, ForbiddenCharacter };
// Empty counts only for the Custom preset; a forbidden character counts for every preset.
TPatternCheck CheckRenamePattern(int Preset, const QString& Pattern);
// The refusal the user is shown; "" for Valid.
QString PatternCheckMessage(TPatternCheck Check);

// "." + the lower-cased extension.
QString OutputExtension(const QString& FormatExt);

// The pattern a preset writes into the pattern box; "" for Custom, which keeps the box's text.
QString RenamePresetPattern(int Preset);
// The preset once the pattern box holds Pattern: a named preset whose pattern was edited becomes
// Custom; otherwise the preset stays.
int PresetForPattern(int Preset, const QString& Pattern);
// The pattern preview label: pattern + extension, longer than 40 bytes shortened at the tail.
QString RenamePreviewText(const QString& Pattern, const QString& FormatExt);
// The rename summary in full (the module list shows it shortened to 18 at the tail).
QString RenameSummaryText(int Preset, const QString& Pattern, const QString& FormatExt);

// The name of one output without folder or extension, with the manager's counter and flavour as
// they stand: Custom expands Pattern (Params null: the pattern as it is), Original Name is the
// source's base name, Original Name + Counter adds "_" and the next counter value.
QString OutputBaseName(TKtPictureInfoManager& Manager, int Preset, const QString& Pattern,
                       const QString& SrcFile, const imaging::ReaderParams* Params,
                       const TResizeInfo* Prs, const TBorderInfo* Pb);

// The output info bar's name for the image at list position Selected (from 0): the counter is set
// so that the image shows the value a run gives it, the flavour is Rename; name + extension.
QString GetOutputFileName(TKtPictureInfoManager& Manager, int Selected, int Preset,
                          const QString& Pattern, const QString& FormatExt, const QString& SrcFile,
                          const imaging::ReaderParams* Params, const TResizeInfo* Prs,
                          const TBorderInfo* Pb);

// Name cut so that Folder + name stays within kMaxOutputPath characters (nothing is left when the
// folder alone reaches it), then, whole characters at a time, until name + Ext fits
// kMaxFileNameBytes.
QString CutOutputName(const QString& Folder, const QString& Name, const QString& Ext);

struct TOutputName {
  QString Folder;  // with its trailing separator
  QString Name;    // after the cut
  QString Ext;     // "." + lower case
  // The name came out empty: the caller reports it and plans no output for this source.
  bool Empty = false;
  QString Path() const { return Folder + Name + Ext; }
};

// The names of one run's outputs. Constructing it resets the counter and picks the Rename
// flavour, so make one per run just before the first image and ask for the sources in list order.
class TOutputNamer {
 public:
  TOutputNamer(TKtPictureInfoManager& Manager, int Preset, const QString& Pattern,
               const QString& FormatExt, const TResizeInfo* Prs, const TBorderInfo* Pb);

  // Folder: the destination folder, or the source's own folder for outputs beside the sources.
  // A Custom pattern that expands to nothing gives "image".
  TOutputName Next(const QString& Folder, const QString& SrcFile,
                   const imaging::ReaderParams* Params);

 private:
  TKtPictureInfoManager& FManager;
  int FPreset;
  QString FPattern;
  QString FExt;
  const TResizeInfo* FPrs;
  const TBorderInfo* FPb;
};

}  // namespace lumora
