/*
 * Parses lumora-cli's arguments into TCliOptions and writes its help. kOptions gives each option
 * its spellings, value name, help text and handler; ParseCommandLine finds each argument by long
 * name or letter (FindLong also takes the formats' spellings, which go to TFormatValues), takes
 * its value from "=", the rest of a short option or the next argument, and calls Apply. Handlers
 * check their value and end the parse with a TUsageError. A --profile loads its settings in place,
 * marking them with FromProfile flags that later options clear or override. After the last
 * argument CheckCombinations checks the format and rejects combinations the window does not allow;
 * HelpText renders the same table.
 */
#include "cli/cli_options.h"

#include "base/format_table.h"
#include "cli/cli_help.h"
#include "cli/cli_profile.h"
#include "geometry/crop.h"
#include "geometry/output_name.h"
#include "geometry/resize_manager.h"

#include <QDir>
#include <QFileInfo>

#include <span>

namespace lumora::cli {
namespace {

// What a handler gets: the option as the messages name it and its value.
struct TArg {
  // References to the caller's strings and loader; a TArg is only used during one handler call.
  const QString& Opt;
  const QString& Value;
  const TProfileLoader& LoadProfile;
};

using THandler = void (*)(TCliOptions&, const TArg&);

// One option: its spellings, the name of its value in the help (none for a flag), its help
// description with the default in brackets, and what it does. A row without a long name starts a
// section of the help; the format options' section comes from the formats' tables.
struct TCliOption {
  // A null Long marks a section title, a zero Short means no letter, and a null Value means a
  // flag.
  const char* Long;
  char Short;
  const char* Value;
  const char* Help;
  THandler Handle;
};

// A section row has its title in Help and no handler; FindLong and FindShort pass it by, as it has
// neither name.
constexpr TCliOption Section(const char* Title) {
  return {nullptr, 0, nullptr, Title, nullptr};
}

// A naming option after a profile: the profile's naming and one document give way to it.
void TakeNameFromProfile(TCliOptions& O) {
  // Only settings a profile made are dropped; a --name given earlier on the command line stays, so
  // a later --counter leads to the --name/--counter error.
  if (O.NameFromProfile) {
    O.Pattern.reset();
    O.Counter = false;
    O.NameFromProfile = false;
  }
  if (O.OneDocumentFromProfile) {
    O.OneDocument.reset();
    O.OneDocumentFromProfile = false;
  }
}

void SetResize(TCliOptions& O, const TArg& A) {
  O.ResizeFromProfile = false;
  // A resize given here is no longer the profile's, so DropProfileSettingsOfOtherFormat will not
  // turn it off.
  QString Value = A.Value.trimmed();
  // "50%" resizes by 50 percent; 1 to 1000 is allowed.
  if (Value.endsWith(u'%')) {
    Value.chop(1);
    O.ResizeByPercent = true;
    O.ResizeBySize = false;
    O.Percent = ToInt(A.Opt, Value, 1, 1000);
    return;
  }
  const QString Unit =
      TakeSuffix(Value, {QStringLiteral("px"), QStringLiteral("in"), QStringLiteral("mm")});
  const QStringList P = Value.split(u'x', Qt::KeepEmptyParts, Qt::CaseInsensitive);
  if (P.size() != 2)
    Fail(A.Opt, QStringLiteral("expected WxH[px|in|mm] or N%: \"%1\"").arg(A.Value));
  // Without a unit the box is in pixels: "800x600" gives 800 by 600 pixels, "4x6in" 4 by 6 inches.
  O.ResizeUnit = Unit == QLatin1String("in")   ? kUnitInch
                 : Unit == QLatin1String("mm") ? kUnitMillimetre
                                               : kUnitPixel;
  if (O.ResizeUnit == kUnitPixel) {
    O.ResizeWidth = ToInt(A.Opt, P[0], 1, 9999);
    O.ResizeHeight = ToInt(A.Opt, P[1], 1, 9999);
  } else {
    // Inches and millimetres may be decimal; their range depends on --dpi, which may come later,
    // so CheckCombinations checks it.
    O.ResizeWidth = ToNumber(A.Opt, P[0]);
    O.ResizeHeight = ToNumber(A.Opt, P[1]);
  }
  O.ResizeBySize = true;
  O.ResizeByPercent = false;
}

void SetCrop(TCliOptions& O, const TArg& A) {
  const QString Usage = QStringLiteral("expected W:H[,fit|landscape|portrait]");
  // split always returns at least one part, so P[0] exists even for an empty value.
  const QStringList P = A.Value.split(u',');
  if (P.size() > 2) Fail(A.Opt, Usage);
  const QStringList Ratio = P[0].split(u':');
  if (Ratio.size() != 2) Fail(A.Opt, Usage);
  TCropAutoInfo Auto;
  Auto.ScaleWidth = ToInt(A.Opt, Ratio[0], 1, 9999);
  Auto.ScaleHeight = ToInt(A.Opt, Ratio[1], 1, 9999);
  // fit is 0, landscape 1, portrait 2.
  if (P.size() == 2)
    Auto.Orientation = TCropOrientation(
        ToChoice(A.Opt, P[1],
                 {QStringLiteral("fit"), QStringLiteral("landscape"), QStringLiteral("portrait")}));
  // A ratio of the panel's list is stored as that row, any other as typed ("Custom").
  for (int I = 1; I < kCropRatioCount; ++I)
    if (kCropRatios[I].ScaleWidth == Auto.ScaleWidth &&
        kCropRatios[I].ScaleHeight == Auto.ScaleHeight)
      Auto.RatioIdx = I;
  O.CropAuto = Auto;
}

void SetCropArea(TCliOptions& O, const TArg& A) {
  const QStringList P = ToList(A.Opt, A.Value, 4);
  TCropManualInfo Manual;
  Manual.Left = ToInt(A.Opt, P[0], 0, 99);
  Manual.Top = ToInt(A.Opt, P[1], 0, 99);
  Manual.Width = ToInt(A.Opt, P[2], 1, 100);
  Manual.Height = ToInt(A.Opt, P[3], 1, 100);
  // The area must lie inside the picture: 30,0,80,100 gives 30 + 80 = 110 and fails.
  if (Manual.Left + Manual.Width > 100 || Manual.Top + Manual.Height > 100)
    Fail(A.Opt, QStringLiteral("the area reaches past the picture (L+W and T+H at most 100)"));
  O.CropManual = Manual;
}

void SetBorder(TCliOptions& O, const TArg& A) {
  QString Value = A.Value.trimmed();
  const QString Unit = TakeSuffix(Value, {QStringLiteral("px"), QStringLiteral("%")});
  // "%" widths are method 1 and at most 50; "px" or no unit is method 0 and at most 2000. "10"
  // gives all four sides 10, "1,2,3,4" left 1, right 2, top 3, bottom 4.
  O.BorderMethod = Unit == QLatin1String("%") ? 1 : 0;
  const int Max = O.BorderMethod == 1 ? 50 : 2000;
  const QStringList P = Value.split(u',');
  if (P.size() != 1 && P.size() != 4)
    Fail(A.Opt, QStringLiteral("expected N[px|%] or L,R,T,B[px|%]: \"%1\"").arg(A.Value));
  for (int I = 0; I < 4; ++I)
    O.BorderWidths[I] = ToInt(A.Opt, P[P.size() == 1 ? 0 : I], 0, Max);
  O.BorderOn = true;
}

void SetShadow(TCliOptions& O, const TArg& A) {
  const QStringList P = ToList(A.Opt, A.Value, 5);
  auto Shadow = std::make_shared<TShadowInfo>();
  Shadow->Angle = ToInt(A.Opt, P[0], 0, 360);
  Shadow->Distance = ToInt(A.Opt, P[1], 0, 100);
  // Blur is typed in tenths: 15 gives 1.5.
  Shadow->Blur = float(ToInt(A.Opt, P[2], 0, 100)) / 10.0f;
  Shadow->Opacity = ToInt(A.Opt, P[3], 0, 100);
  Shadow->Color = ToColor(A.Opt, P[4]);
  O.Text.Shadow = Shadow;
}

void SetFontStyle(TCliOptions& O, int Bit) {
  // Style bits add up: --bold --italic gives 1 | 2 = 3, and repeating one changes nothing.
  O.Text.TextInfo.FontStyle |= Bit;
}

// The index ToChoice returns from these names is cast straight to TImageFormat, so this relies on
// the table's order being the enum's.
QStringList FormatNames() {
  QStringList Names;
  for (const TFormatTableEntry& E : kFormatTable)
    Names << QString::fromLatin1(E.Ext.data(), qsizetype(E.Ext.size()));
  return Names;
}

// Every option but the formats' own, in the order of the help.
const TCliOption kOptions[] = {
    Section("Output and run:"),
    {"output", 'o', "DIR", "destination folder, created when missing  [current folder]",
     [](TCliOptions& O, const TArg& A) {
       if (A.Value.trimmed().isEmpty())
         Fail(A.Opt, QStringLiteral("the destination folder can't be empty"));
       O.Output = A.Value;
     }},
    {"same-folder", 0, nullptr, "write each output beside its source  [off]",
     [](TCliOptions& O, const TArg&) { O.SameFolder = true; }},
    {"format", 'f', "FMT", "jpg bmp png pdf tga tif gif psd pcx ico  [jpg]",
     [](TCliOptions& O, const TArg& A) {
       O.Format = TImageFormat(ToChoice(A.Opt, A.Value, FormatNames()));
     }},
    {"name", 'n', "PATTERN",
     "output name pattern with wildcards ({Original_Name}, {Counter}, ...)  [{Original_Name}]",
     [](TCliOptions& O, const TArg& A) {
       // The pattern is checked before anything is changed, so a bad pattern leaves a profile's
       // naming in place.
       const TPatternCheck Check = CheckRenamePattern(rpCustom, A.Value);
       if (Check != TPatternCheck::Valid) Fail(A.Opt, PatternCheckMessage(Check));
       TakeNameFromProfile(O);
       O.Pattern = A.Value;
     }},
    {"counter", 0, nullptr, "name = original name + \"_\" + counter  [off]",
     [](TCliOptions& O, const TArg&) {
       TakeNameFromProfile(O);
       O.Counter = true;
     }},
    {"one-document", 0, "NAME", "pdf, tif, gif: every image into NAME.<ext> (gif: animated)  [off]",
     [](TCliOptions& O, const TArg& A) {
       O.OneDocument = A.Value;
       O.OneDocumentFromProfile = false;
       // A profile's naming gives way; naming typed on the command line stays, and
       // CheckCombinations then rejects it with --one-document.
       if (O.NameFromProfile) {
         O.Pattern.reset();
         O.Counter = false;
       }
     }},
    {"on-exists", 0, "MODE", "rename, overwrite, skip, cancel  [rename]",
     [](TCliOptions& O, const TArg& A) {
       // The index is cast to TSameNameAnswer, so this list relies on following the enum's order.
       O.OnExists = TSameNameAnswer(ToChoice(A.Opt, A.Value,
                                             {QStringLiteral("overwrite"), QStringLiteral("rename"),
                                              QStringLiteral("skip"), QStringLiteral("cancel")}));
     }},
    {"oversize", 0, "MODE", "larger than 9999 pixels: continue, cancel  [continue]",
     [](TCliOptions& O, const TArg& A) {
       O.OversizeContinue =
           ToChoice(A.Opt, A.Value, {QStringLiteral("continue"), QStringLiteral("cancel")}) == 0;
     }},
    {"missing", 0, "MODE", "missing source: skip, cancel  [skip]",
     [](TCliOptions& O, const TArg& A) {
       O.MissingSkip =
           ToChoice(A.Opt, A.Value, {QStringLiteral("skip"), QStringLiteral("cancel")}) == 0;
     }},
    {"recursive", 'r', nullptr, "folders include their sub-folders  [off]",
     [](TCliOptions& O, const TArg&) { O.Recursive = true; }},
    {"profile", 'p', "NAME|FILE",
     "start from a stored profile, or a profile file (a value with \"/\" or ending in \".xml\"); "
     "options after it override it  [none]",
     [](TCliOptions& O, const TArg& A) {
       if (A.Value.isEmpty()) Fail(A.Opt, QStringLiteral("needs a profile name or file"));
       // The loader may be empty when profiles cannot be reached.
       if (!A.LoadProfile) Fail(A.Opt, QStringLiteral("profiles are not available"));
       TProfile Profile;
       // The loader's error is thrown as it is and ends the parse like any usage error.
       if (auto Error = A.LoadProfile(A.Value, Profile)) throw *Error;
       // The profile is applied at its place among the arguments: options before it may be
       // overwritten by it, options after it override it.
       ApplyProfile(Profile, O);
       O.Profile = A.Value;
     }},
    {"save-profile", 0, "NAME",
     "store these settings as profile NAME (replacing one of that name), then convert the inputs "
     "if any",
     [](TCliOptions& O, const TArg& A) {
       if (auto Problem = CheckProfileName(A.Value)) Fail(A.Opt, *Problem);
       O.SaveProfile = A.Value;
     }},
    {"list-profiles", 0, nullptr, "print the stored profile names, one per line, in store order",
     [](TCliOptions& O, const TArg&) { O.ListProfiles = true; }},
    {"jobs", 'j', "N", "parallel workers  [cores]",
     [](TCliOptions& O, const TArg& A) { O.Jobs = ToInt(A.Opt, A.Value, 1, 256); }},
    {"dry-run", 0, nullptr, "print each planned output path (or skip), write nothing  [off]",
     [](TCliOptions& O, const TArg&) { O.DryRun = true; }},
    {"quiet", 'q', nullptr, "no progress and no summary  [off]",
     [](TCliOptions& O, const TArg&) { O.Quiet = true; }},
    {"version", 0, nullptr, "print the version",
     [](TCliOptions& O, const TArg&) { O.Version = true; }},
    {"help", 'h', nullptr, "print this help", [](TCliOptions& O, const TArg&) { O.Help = true; }},

    Section("Format options:"),

    Section("Edits:"),
    {"resize", 0, "WxH[px|in|mm]|N%",
     "resize to a box (in and mm may be decimal), or by percent (1-1000)  [off]", SetResize},
    {"rule", 0, "R", "fit/stretch/center/crop  [fit]",
     [](TCliOptions& O, const TArg& A) {
       // The index 0 to 3 is stored; BuildSettings gives the resize its background only for center
       // and crop.
       O.Rule = ToChoice(A.Opt, A.Value,
                         {QStringLiteral("fit"), QStringLiteral("stretch"),
                          QStringLiteral("center"), QStringLiteral("crop")});
     }},
    {"dpi", 0, "N", "resolution for in and mm, written into the output  [300]",
     [](TCliOptions& O, const TArg& A) { O.Dpi = ToInt(A.Opt, A.Value, 1, 9999); }},
    {"policy", 0, "P", "any/enlarge/reduce  [any]",
     [](TCliOptions& O, const TArg& A) {
       O.Policy =
           ToChoice(A.Opt, A.Value,
                    {QStringLiteral("any"), QStringLiteral("enlarge"), QStringLiteral("reduce")});
     }},
    {"filter", 0, "F", "nearest/bilinear/bicubic  [bilinear]",
     [](TCliOptions& O, const TArg& A) {
       O.Filter = ToChoice(
           A.Opt, A.Value,
           {QStringLiteral("nearest"), QStringLiteral("bilinear"), QStringLiteral("bicubic")});
     }},
    {"switch", 0, nullptr, "swap the box to follow each image's orientation  [off]",
     [](TCliOptions& O, const TArg&) { O.Switch = true; }},
    {"background", 0, "RRGGBB", "fill of the center and crop rules  [ffffff]",
     [](TCliOptions& O, const TArg& A) { O.Background = ToColor(A.Opt, A.Value); }},
    {"crop", 0, "W:H[,fit|landscape|portrait]", "automatic crop to a ratio  [off, fit]", SetCrop},
    {"crop-area", 0, "L,T,W,H", "manual crop, percent of width/height  [off]", SetCropArea},
    {"border", 0, "N[px|%]|L,R,T,B[px|%]",
     "border width on every side, or per side (px 0-2000, % 0-50)  [off, px]", SetBorder},
    {"border-color", 0, "RRGGBB", "border colour  [000000]",
     [](TCliOptions& O, const TArg& A) { O.BorderColor = ToColor(A.Opt, A.Value); }},
    {"brightness", 0, "N", "-100 to 100  [0]",
     [](TCliOptions& O, const TArg& A) {
       O.Brightness = ToInt(A.Opt, A.Value, -100, 100);
       O.BrightnessFromProfile = false;
     }},
    {"contrast", 0, "N", "-100 to 100  [0]",
     [](TCliOptions& O, const TArg& A) { O.Contrast = ToInt(A.Opt, A.Value, -100, 100); }},
    {"saturation", 0, "N", "-100 to 100  [0]",
     [](TCliOptions& O, const TArg& A) {
       O.Saturation = ToInt(A.Opt, A.Value, -100, 100);
       O.SaturationFromProfile = false;
     }},
    {"blur", 0, "N", "0 to 100 (not with --sharpen)  [0]",
     [](TCliOptions& O, const TArg& A) {
       // A profile's sharpen gives way to --blur, but --sharpen and --blur both typed remain and
       // CheckCombinations rejects them.
       O.Blur = ToInt(A.Opt, A.Value, 0, 100);
       // One slider: a value after the profile takes the place of the profile's.
       if (O.BlurSharpenFromProfile) O.Sharpen.reset();
       O.BlurSharpenFromProfile = false;
     }},
    {"sharpen", 0, "N", "0 to 100 (not with --blur)  [0]",
     [](TCliOptions& O, const TArg& A) {
       O.Sharpen = ToInt(A.Opt, A.Value, 0, 100);
       if (O.BlurSharpenFromProfile) O.Blur.reset();
       O.BlurSharpenFromProfile = false;
     }},
    {"grayscale", 0, nullptr, "grey effect  [off]",
     [](TCliOptions& O, const TArg&) { O.Grayscale = true; }},
    {"rotate", 0, "DEG", "rotation of every source, +90 = counter-clockwise  [0]",
     [](TCliOptions& O, const TArg& A) {
       // Decimals are allowed, checked against -360 to 360 before the float is stored.
       const double D = ToNumber(A.Opt, A.Value);
       if (D < -360 || D > 360)
         Fail(A.Opt, QStringLiteral("%1 is out of range -360 to 360").arg(A.Value));
       O.Rotate = float(D);
     }},

    Section("Watermarks:"),
    {"text", 0, "TEXT", "text watermark; \\n separates lines; wildcards allowed  [off]",
     [](TCliOptions& O, const TArg& A) {
       if (A.Value.isEmpty()) Fail(A.Opt, QStringLiteral("the text can't be empty"));
       // The separator is the two characters backslash and n as typed: "a\nb" gives the lines "a"
       // and "b".
       O.Text.TextInfo.Text = A.Value.split(QStringLiteral("\\n"));
       O.TextOn = true;
     }},
    {"font", 0, "NAME", "[Arial]",
     [](TCliOptions& O, const TArg& A) {
       if (A.Value.trimmed().isEmpty()) Fail(A.Opt, QStringLiteral("needs a font name"));
       O.Text.TextInfo.FontName = A.Value;
     }},
    {"text-color", 0, "AARRGGBB", "[ff000000]",
     [](TCliOptions& O, const TArg& A) { O.Text.TextInfo.FontColor = ToArgb(A.Opt, A.Value); }},
    {"bold", 0, nullptr, "[off]", [](TCliOptions& O, const TArg&) { SetFontStyle(O, 1); }},
    {"italic", 0, nullptr, "[off]", [](TCliOptions& O, const TArg&) { SetFontStyle(O, 2); }},
    {"underline", 0, nullptr, "[off]", [](TCliOptions& O, const TArg&) { SetFontStyle(O, 4); }},
    {"strikeout", 0, nullptr, "[off]", [](TCliOptions& O, const TArg&) { SetFontStyle(O, 8); }},
    {"text-align", 0, "A", "left/center/right  [left]",
     [](TCliOptions& O, const TArg& A) {
       O.Text.TextInfo.FontAlign = TStringAlign(
           ToChoice(A.Opt, A.Value,
                    {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")}));
     }},
    {"edge", 0, "on|off", "outline  [on]",
     [](TCliOptions& O, const TArg& A) {
       // off is 0, on is 1.
       O.Text.TextInfo.EdgeEnable =
           ToChoice(A.Opt, A.Value, {QStringLiteral("off"), QStringLiteral("on")});
     }},
    {"edge-color", 0, "RRGGBB", "[ffffff]",
     [](TCliOptions& O, const TArg& A) {
       O.Text.TextInfo.EdgeColor = ToOpaqueArgb(A.Opt, A.Value);
     }},
    {"edge-thickness", 0, "N", "0-100  [40]",
     [](TCliOptions& O, const TArg& A) {
       O.Text.TextInfo.EdgeThickness = float(ToInt(A.Opt, A.Value, 0, 100));
     }},
    {"shadow", 0, "ANGLE,DISTANCE,BLUR,OPACITY,RRGGBB", "(BLUR in tenths)  [off]", SetShadow},
    {"text-anchor", 0, "A", "tl tc tr cl c cr bl bc br  [c]",
     [](TCliOptions& O, const TArg& A) { O.Text.Align.ModeIdx = ToAnchor(A.Opt, A.Value); }},
    {"text-offset", 0, "X,Y", "percent, -100 to 100  [0,0]",
     [](TCliOptions& O, const TArg& A) { ToOffset(A.Opt, A.Value, O.Text.Align); }},
    {"text-scale", 0, "N", "percent of the picture (1-100)  [50]",
     [](TCliOptions& O, const TArg& A) { O.Text.Scale = float(ToInt(A.Opt, A.Value, 1, 100)); }},
    {"text-rotate", 0, "DEG", "0-360  [0]",
     [](TCliOptions& O, const TArg& A) { O.Text.Rotate = float(ToInt(A.Opt, A.Value, 0, 360)); }},
    {"text-opacity", 0, "N", "0-100  [85]",
     [](TCliOptions& O, const TArg& A) { O.Text.Opacity = ToInt(A.Opt, A.Value, 0, 100); }},
    {"image", 0, "FILE", "image watermark  [off]",
     [](TCliOptions& O, const TArg& A) {
       if (A.Value.isEmpty()) Fail(A.Opt, QStringLiteral("needs a picture file"));
       // Absolute, so that a saved profile finds the picture from anywhere.
       O.Image.ImageFileName = QDir::cleanPath(QFileInfo(A.Value).absoluteFilePath());
       O.ImageOn = true;
     }},
    {"image-anchor", 0, "A", "[c]",
     [](TCliOptions& O, const TArg& A) { O.Image.Align.ModeIdx = ToAnchor(A.Opt, A.Value); }},
    {"image-offset", 0, "X,Y", "[0,0]",
     [](TCliOptions& O, const TArg& A) { ToOffset(A.Opt, A.Value, O.Image.Align); }},
    {"image-scale", 0, "N", "[50]",
     [](TCliOptions& O, const TArg& A) { O.Image.Scale = float(ToInt(A.Opt, A.Value, 1, 100)); }},
    {"image-rotate", 0, "DEG", "[0]",
     [](TCliOptions& O, const TArg& A) { O.Image.rotate = float(ToInt(A.Opt, A.Value, 0, 360)); }},
    {"image-opacity", 0, "N", "[85]",
     [](TCliOptions& O, const TArg& A) { O.Image.Opacity = ToInt(A.Opt, A.Value, 0, 100); }},
};

// An option found by its long name or its letter: a row of the table, or a format option.
struct TFound {
  // The option is found when Long is set; Row is null for a format option.
  const TCliOption* Row = nullptr;
  QString Long;
  bool TakesValue = false;
  explicit operator bool() const { return !Long.isEmpty(); }
};

TFound FindLong(const QString& Name) {
  for (const TCliOption& Row : kOptions)
    if (Row.Long && Name == QLatin1String(Row.Long)) return {&Row, Name, Row.Value != nullptr};
  // Format spellings have no row; whether they take a value comes from their tables.
  if (IsFormatOption(Name)) return {nullptr, Name, FormatOptionTakesValue(Name)};
  return {};
}

// Only table rows have letters, so format options are reached by long name only.
TFound FindShort(QChar C) {
  for (const TCliOption& Row : kOptions)
    if (Row.Short != 0 && C == QLatin1Char(Row.Short))
      return {&Row, QLatin1String(Row.Long), Row.Value != nullptr};
  return {};
}

void Apply(TCliOptions& O, const TFound& Option, const QString& Value,
           const TProfileLoader& LoadProfile) {
  const QString Opt = QStringLiteral("--") + Option.Long;
  if (Option.Row) return Option.Row->Handle(O, TArg{Opt, Value, LoadProfile});
  // A format option's value is checked now where possible, then recorded by its spelling; the rest
  // is checked in CheckCombinations.
  CheckFormatValue(Option.Long, Value);
  O.FormatValues.Set(Option.Long, Value);
}

// Settings of a profile that a later --format makes meaningless give way to it.
void DropProfileSettingsOfOtherFormat(TCliOptions& O) {
  // Only for a profile that set a format which a later --format changed.
  if (!O.ProfileFormat || *O.ProfileFormat == O.Format) return;
  if (O.OneDocumentFromProfile && !OneDocumentOption(O.Format)) O.OneDocument.reset();
  if (O.ResizeFromProfile && (O.Format == ifPdf || O.Format == ifIco)) {
    O.ResizeBySize = false;
    O.ResizeByPercent = false;
  }
}

// Format options checked against the format, and the combinations the window does not offer.
void CheckCombinations(TCliOptions& O) {
  DropProfileSettingsOfOtherFormat(O);
  const QString Ext = GetFormatExt(O.Format);
  // Called for its checks only; it throws for a value or option the chosen format does not take,
  // and the record is dropped.
  FormatSettingsOf(O);
  if (O.OneDocument) {
    if (!OneDocumentOption(O.Format))
      Fail(QStringLiteral("--one-document"),
           QStringLiteral("only with format pdf, tif or gif, not %1").arg(Ext));
    if (O.SameFolder)
      Fail(QStringLiteral("--one-document"), QStringLiteral("can't be used with --same-folder"));
    if (O.Pattern || O.Counter)
      Fail(QStringLiteral("--one-document"),
           QStringLiteral("names one file; --name and --counter don't apply"));
  }
  if (O.Pattern && O.Counter)
    Fail(QStringLiteral("--counter"), QStringLiteral("can't be used with --name"));
  if ((O.ResizeBySize || O.ResizeByPercent) && (O.Format == ifPdf || O.Format == ifIco))
    Fail(QStringLiteral("--resize"), QStringLiteral("not offered for format %1").arg(Ext));
  // Decimal units are checked against the unit's bounds at the final dpi, with 1e-9 slack for
  // rounding of typed decimals.
  if (O.ResizeBySize && O.ResizeUnit != kUnitPixel) {
    double Min = 0, Max = 0;
    GetResizeUnitBounds(O.ResizeUnit, O.Dpi, Min, Max);
    for (double V : {O.ResizeWidth, O.ResizeHeight})
      if (V < Min - 1e-9 || V > Max + 1e-9)
        Fail(QStringLiteral("--resize"), QStringLiteral("%1 is out of range %2 to %3 at %4 dpi")
                                             .arg(V)
                                             .arg(Min)
                                             .arg(Max)
                                             .arg(O.Dpi));
  }
  if (O.Blur && O.Sharpen)
    Fail(QStringLiteral("--blur"), QStringLiteral("can't be used with --sharpen"));
  if (O.CropAuto && O.CropManual)
    Fail(QStringLiteral("--crop"), QStringLiteral("can't be used with --crop-area"));
}

}  // namespace

std::optional<TUsageError> ParseCommandLine(const QStringList& Args, TCliOptions& Options,
                                            const TProfileLoader& LoadProfile) {
  try {
    bool OptionsEnded = false;
    for (qsizetype I = 0; I < Args.size(); ++I) {
      const QString& Arg = Args[I];
      // A lone "-" (paths from standard input), anything not starting with "-", and everything
      // after "--" are inputs.
      if (OptionsEnded || Arg == QLatin1String("-") || !Arg.startsWith(u'-')) {
        Options.Inputs << Arg;
        continue;
      }
      if (Arg == QLatin1String("--")) {
        OptionsEnded = true;
        continue;
      }
      TFound Option;
      QString Shown;
      std::optional<QString> Value;
      if (Arg.startsWith(QLatin1String("--"))) {
        const qsizetype Eq = Arg.indexOf(u'=');
        // "--quality=80" gives the name "--quality" and the value "80"; "--name=" gives an empty
        // value that still counts as given.
        Shown = Eq < 0 ? Arg : Arg.left(Eq);
        Option = FindLong(Shown.mid(2));
        if (Eq >= 0) Value = Arg.mid(Eq + 1);
      } else {
        Shown = Arg.left(2);
        // Arg starts with "-" and is not "-" alone, so Arg[1] exists.
        Option = FindShort(Arg[1]);
        if (Arg.size() > 2) {
          if (Option && Option.TakesValue) {
            // "-o out", "-oout" and "-o=out" all give "out".
            Value = Arg[2] == u'=' ? Arg.mid(3) : Arg.mid(2);
          } else {
            // Flags may be grouped: -rq.
            for (qsizetype C = 1; C < Arg.size(); ++C) {
              const TFound Flag = FindShort(Arg[C]);
              if (!Flag || Flag.TakesValue)
                Fail(QStringLiteral("-") + Arg[C],
                     QStringLiteral("unknown option in \"%1\"").arg(Arg));
              Apply(Options, Flag, {}, LoadProfile);
            }
            continue;
          }
        }
      }
      if (!Option) Fail(Shown, QStringLiteral("unknown option"));
      if (!Option.TakesValue) {
        // "--quiet=1" is rejected.
        if (Value) Fail(QStringLiteral("--") + Option.Long, QStringLiteral("takes no value"));
        Apply(Options, Option, {}, LoadProfile);
        continue;
      }
      if (!Value) {
        if (I + 1 >= Args.size())
          Fail(QStringLiteral("--") + Option.Long, QStringLiteral("needs a value"));
        // The next argument is taken as it is, even when it starts with "-", so "--brightness -20"
        // works.
        Value = Args[++I];
      }
      Apply(Options, Option, *Value, LoadProfile);
    }
    // Help and version skip the combination checks, so they work on an otherwise invalid line.
    if (Options.Help || Options.Version) return std::nullopt;
    CheckCombinations(Options);
  } catch (const TUsageError& Error) {
    // The first error ends the parse; Options keeps what was set before it.
    return Error;
  }
  return std::nullopt;
}

TProfileFormatInfo FormatSettingsOf(const TCliOptions& O) {
  return FormatSettings(O.Format, O.FormatValues, O.OneDocument.has_value());
}

QString HelpText() {
  QString Help = QStringLiteral(R"(Usage: lumora-cli [OPTIONS] INPUT...

Converts image files, or the images of folders, with the settings of the main window.
INPUT is a file, a folder (its images; with -r its sub-folders too) or "-" (one path per line
on standard input). Options take their value as the next argument or after "=".
)");
  for (const TCliOption& Row : kOptions) {
    if (!Row.Long) {
      Help += QStringLiteral("\n") + QLatin1String(Row.Help) + QStringLiteral("\n");
      // The format options' lines follow their section title, found by its text.
      if (QLatin1String(Row.Help) == QLatin1String("Format options:")) Help += FormatOptionsHelp();
      continue;
    }
    Help +=
        HelpLine(Row.Short ? QString(QLatin1Char(Row.Short)) : QString(), QLatin1String(Row.Long),
                 Row.Value ? QLatin1String(Row.Value) : QString(), QLatin1String(Row.Help));
  }
  Help += QStringLiteral(R"(
Profiles are kept in $XDG_DATA_HOME/Lumora Image Converter/profile/ (~/.local/share/...).
A text watermark is expanded for each source; an animated GIF's canvas is the largest output.

Exit status: 0 all planned outputs written (or skipped on request), 1 a source or output failed,
2 usage error, 3 cancelled.
)");
  return Help;
}

}  // namespace lumora::cli
