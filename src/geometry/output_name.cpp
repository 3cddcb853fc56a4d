/*
 * Builds output file names from a rename preset or a custom pattern, checks patterns for the
 * panel, and trims names to the path and byte limits. TOutputNamer holds a run's settings and
 * resets the manager's counter once, in its constructor, so successive Next calls share one
 * manager without a reset between sources. GetOutputFileName instead resets the counter and sets
 * it to Selected for each single name. CutOutputName first limits folder plus name to
 * kMaxOutputPath characters, then drops whole characters until the name and extension fit in
 * kMaxFileNameBytes of UTF-8.
 */
#include "geometry/output_name.h"

#include "base/utility.h"

#include <QCoreApplication>

#include <algorithm>

namespace lumora {

namespace {

QString Tr(const char* Text) {
  return QCoreApplication::translate("TOutputName", Text);
}

const QString kOriginalNamePattern = QStringLiteral("{Original_Name}");
const QString kOriginalNameCounterPattern = QStringLiteral("{Original_Name}_{Counter}");

// Drops the last character, both halves of a surrogate pair.
void ChopCharacter(QString& Text) {
  // A trailing low surrogate preceded by a high one forms a single character. Chopping only one
  // unit would leave a lone high surrogate.
  const bool Pair = Text.size() >= 2 && Text.back().isLowSurrogate() &&
                    Text.at(Text.size() - 2).isHighSurrogate();
  Text.chop(Pair ? 2 : 1);
}

}  // namespace

TPatternCheck CheckRenamePattern(int Preset, const QString& Pattern) {
  // Only the custom preset needs a pattern, because the other presets have fixed patterns.
  if (Preset == rpCustom && Pattern.isEmpty()) return TPatternCheck::Empty;
  // The character check runs for every preset, so a forbidden character in a stored pattern is
  // still reported.
  for (const QChar C : kForbiddenPatternChars) {
    if (Pattern.contains(C)) return TPatternCheck::ForbiddenCharacter;
  }
  return TPatternCheck::Valid;
}

QString PatternCheckMessage(TPatternCheck Check) {
  switch (Check) {
    case TPatternCheck::Empty:
      return Tr("Please input valid output file name");
    case TPatternCheck::ForbiddenCharacter:
      return Tr("Output file name can not contain any of the following characters: ") +
             kForbiddenPatternChars.toString();
    case TPatternCheck::Valid:
      break;
  }
  return QString();
}

QString OutputExtension(const QString& FormatExt) {
  // Example: "JPG" gives ".jpg".
  return u'.' + FormatExt.toLower();
}

QString RenamePresetPattern(int Preset) {
  switch (Preset) {
    case rpOriginalName:
      return kOriginalNamePattern;
    case rpOriginalNameCounter:
      return kOriginalNameCounterPattern;
    default:
      return QString();
  }
}

int PresetForPattern(int Preset, const QString& Pattern) {
  // A preset whose pattern was edited away from its fixed text is reported as custom. Other
  // presets pass through unchanged.
  if ((Preset == rpOriginalName && Pattern != kOriginalNamePattern) ||
      (Preset == rpOriginalNameCounter && Pattern != kOriginalNameCounterPattern))
    return rpCustom;
  return Preset;
}

QString RenamePreviewText(const QString& Pattern, const QString& FormatExt) {
  return ShortenText(Pattern + OutputExtension(FormatExt), 40, kShortenTail);
}

QString RenameSummaryText(int Preset, const QString& Pattern, const QString& FormatExt) {
  const QString Ext = OutputExtension(FormatExt);
  switch (Preset) {
    case rpOriginalName:
      // The fixed preset patterns are shown even when Pattern holds something else.
      return kOriginalNamePattern + Ext;
    case rpOriginalNameCounter:
      return kOriginalNameCounterPattern + Ext;
    default:
      return Pattern + Ext;
  }
}

QString OutputBaseName(TKtPictureInfoManager& Manager, int Preset, const QString& Pattern,
                       const QString& SrcFile, const imaging::ReaderParams* Params,
                       const TResizeInfo* Prs, const TBorderInfo* Pb) {
  switch (Preset) {
    case rpCustom:
      return Manager.ReplaceWildCard(Pattern, Params, Prs, Pb, SrcFile);
    case rpOriginalName:
      return ExtractBaseName(SrcFile);
    case rpOriginalNameCounter:
      // The counter text comes from the manager, so the manager's current counter decides the
      // suffix.
      return ExtractBaseName(SrcFile) + u'_' + Manager.FindStringByWildcard(wiCounter, Params);
    default:
      return QString();
  }
}

QString GetOutputFileName(TKtPictureInfoManager& Manager, int Selected, int Preset,
                          const QString& Pattern, const QString& FormatExt, const QString& SrcFile,
                          const imaging::ReaderParams* Params, const TResizeInfo* Prs,
                          const TBorderInfo* Pb) {
  // The counter is reset and then set to Selected, so the counter wildcard reflects Selected and
  // not earlier calls.
  Manager.ResetCounter();
  Manager.SetCounter(Selected);
  Manager.SetFlag(PicFlag::Rename);
  return OutputBaseName(Manager, Preset, Pattern, SrcFile, Params, Prs, Pb) +
         OutputExtension(FormatExt);
}

QString CutOutputName(const QString& Folder, const QString& Name, const QString& Ext) {
  QString Cut = Name;
  if (Folder.size() + Name.size() > kMaxOutputPath) {
    // The name keeps only what the folder leaves under kMaxOutputPath, possibly nothing. A cut
    // that ends on a high surrogate drops it as well.
    Cut = Name.left(std::max<qsizetype>(0, kMaxOutputPath - Folder.size()));
    if (!Cut.isEmpty() && Cut.back().isHighSurrogate()) Cut.chop(1);
  }
  // Linux refuses longer names outright, and non-Latin names reach it well before 240 characters.
  while (!Cut.isEmpty() && (Cut + Ext).toUtf8().size() > kMaxFileNameBytes)
    ChopCharacter(Cut);
  return Cut;
}

TOutputNamer::TOutputNamer(TKtPictureInfoManager& Manager, int Preset, const QString& Pattern,
                           const QString& FormatExt, const TResizeInfo* Prs, const TBorderInfo* Pb)
    : FManager(Manager),
      FPreset(Preset),
      FPattern(Pattern),
      FExt(OutputExtension(FormatExt)),
      FPrs(Prs),
      FPb(Pb) {
  FManager.ResetCounter();
  FManager.SetFlag(PicFlag::Rename);
}

TOutputName TOutputNamer::Next(const QString& Folder, const QString& SrcFile,
                               const imaging::ReaderParams* Params) {
  TOutputName Result;
  // The folder gets a trailing delimiter before its length counts against the path limit.
  Result.Folder = AddPathDelimiter(Folder);
  Result.Ext = FExt;
  QString Name = OutputBaseName(FManager, FPreset, FPattern, SrcFile, Params, FPrs, FPb);
  // A custom pattern that expands to nothing falls back to "image". Only the other presets can
  // leave Name empty, and Empty reports that case.
  if (FPreset == rpCustom && Name.isEmpty()) Name = QStringLiteral("image");
  Result.Empty = Name.isEmpty();
  Result.Name = CutOutputName(Result.Folder, Name, FExt);
  return Result;
}

}  // namespace lumora
