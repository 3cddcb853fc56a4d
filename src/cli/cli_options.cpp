#include "cli/cli_options.h"

#include "cli/cli_profile.h"

#include "engine/format_table.h"
#include "geometry/crop.h"
#include "geometry/output_name.h"
#include "geometry/resize_manager.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <array>
#include <cmath>

namespace lumora::cli {
namespace {

struct TOptionInfo {
  const char* Long;
  char Short;
  bool TakesValue;
};

// Every option; the handlers below use the long names.
constexpr TOptionInfo kOptions[] = {
    {"output", 'o', true},       {"same-folder", 0, false},   {"format", 'f', true},
    {"name", 'n', true},         {"counter", 0, false},       {"one-document", 0, true},
    {"on-exists", 0, true},      {"oversize", 0, true},       {"missing", 0, true},
    {"recursive", 'r', false},   {"profile", 'p', true},      {"save-profile", 0, true},
    {"list-profiles", 0, false}, {"jobs", 'j', true},         {"dry-run", 0, false},
    {"quiet", 'q', false},       {"version", 0, false},       {"help", 'h', false},
    {"quality", 0, true},        {"smooth", 0, true},         {"progressive", 0, false},
    {"optimize", 0, false},      {"strip-exif", 0, false},    {"strip-iptc", 0, false},
    {"depth", 0, true},          {"compression", 0, true},    {"png-filter", 0, true},
    {"interlaced", 0, false},    {"zip-level", 0, true},      {"page", 0, true},
    {"delay", 0, true},          {"ico-sizes", 0, true},      {"ico-256", 0, false},
    {"resize", 0, true},         {"rule", 0, true},           {"dpi", 0, true},
    {"policy", 0, true},         {"filter", 0, true},         {"switch", 0, false},
    {"background", 0, true},     {"crop", 0, true},           {"crop-area", 0, true},
    {"border", 0, true},         {"border-color", 0, true},   {"brightness", 0, true},
    {"contrast", 0, true},       {"saturation", 0, true},     {"blur", 0, true},
    {"sharpen", 0, true},        {"grayscale", 0, false},     {"rotate", 0, true},
    {"text", 0, true},           {"font", 0, true},           {"text-color", 0, true},
    {"bold", 0, false},          {"italic", 0, false},        {"underline", 0, false},
    {"strikeout", 0, false},     {"text-align", 0, true},     {"edge", 0, true},
    {"edge-color", 0, true},     {"edge-thickness", 0, true}, {"shadow", 0, true},
    {"text-anchor", 0, true},    {"text-offset", 0, true},    {"text-scale", 0, true},
    {"text-rotate", 0, true},    {"text-opacity", 0, true},   {"image", 0, true},
    {"image-anchor", 0, true},   {"image-offset", 0, true},   {"image-scale", 0, true},
    {"image-rotate", 0, true},   {"image-opacity", 0, true},
};

const TOptionInfo* FindLong(const QString& Name) {
  for (const TOptionInfo& S : kOptions)
    if (Name == QLatin1String(S.Long)) return &S;
  return nullptr;
}

const TOptionInfo* FindShort(QChar C) {
  for (const TOptionInfo& S : kOptions)
    if (S.Short != 0 && C == QLatin1Char(S.Short)) return &S;
  return nullptr;
}

[[noreturn]] void Fail(const QString& Option, const QString& Message) {
  throw TUsageError{Option, Message};
}

int ToInt(const QString& Opt, const QString& Value, int Min, int Max) {
  bool Ok = false;
  const int V = Value.trimmed().toInt(&Ok);
  if (!Ok) Fail(Opt, QStringLiteral("not a whole number: \"%1\"").arg(Value));
  if (V < Min || V > Max)
    Fail(Opt, QStringLiteral("%1 is out of range %2 to %3").arg(V).arg(Min).arg(Max));
  return V;
}

double ToNumber(const QString& Opt, const QString& Value) {
  bool Ok = false;
  const double V = Value.trimmed().toDouble(&Ok);
  if (!Ok || !std::isfinite(V)) Fail(Opt, QStringLiteral("not a number: \"%1\"").arg(Value));
  return V;
}

// Index of Value (any case) in Choices.
int ToChoice(const QString& Opt, const QString& Value, const QStringList& Choices) {
  for (qsizetype I = 0; I < Choices.size(); ++I)
    if (Value.compare(Choices[I], Qt::CaseInsensitive) == 0) return int(I);
  Fail(Opt, QStringLiteral("\"%1\" is not one of %2").arg(Value, Choices.join(u'/')));
}

// "RRGGBB" (or "#RRGGBB") as 0x00BBGGRR.
TColor ToColor(const QString& Opt, const QString& Value) {
  static const QRegularExpression Hex(QStringLiteral("^#?([0-9A-Fa-f]{6})$"));
  const auto M = Hex.match(Value.trimmed());
  if (!M.hasMatch()) Fail(Opt, QStringLiteral("not a colour RRGGBB: \"%1\"").arg(Value));
  const std::uint32_t Rgb = M.captured(1).toUInt(nullptr, 16);
  return ((Rgb & 0xFF) << 16) | (Rgb & 0xFF00) | ((Rgb >> 16) & 0xFF);
}

// "RRGGBB" as opaque 0xFFRRGGBB.
TArgb ToOpaqueArgb(const QString& Opt, const QString& Value) {
  const TColor C = ToColor(Opt, Value);
  return 0xFF000000u | ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
}

TArgb ToArgb(const QString& Opt, const QString& Value) {
  static const QRegularExpression Hex(QStringLiteral("^#?([0-9A-Fa-f]{8})$"));
  const auto M = Hex.match(Value.trimmed());
  if (!M.hasMatch()) Fail(Opt, QStringLiteral("not a colour AARRGGBB: \"%1\"").arg(Value));
  return M.captured(1).toUInt(nullptr, 16);
}

QStringList ToList(const QString& Opt, const QString& Value, int Count) {
  const QStringList Parts = Value.split(u',');
  if (Parts.size() != Count)
    Fail(Opt, QStringLiteral("needs %1 comma-separated values: \"%2\"").arg(Count).arg(Value));
  return Parts;
}

// Splits a unit suffix off a value; the suffix applies to every value of a list.
QString TakeSuffix(QString& Value, const QStringList& Suffixes) {
  for (const QString& S : Suffixes)
    if (Value.endsWith(S, Qt::CaseInsensitive)) {
      Value.chop(S.size());
      return S.toLower();
    }
  return {};
}

TAlignMode ToAnchor(const QString& Opt, const QString& Value) {
  static const QStringList Anchors = {
      QStringLiteral("tl"), QStringLiteral("tc"), QStringLiteral("tr"),
      QStringLiteral("cl"), QStringLiteral("c"),  QStringLiteral("cr"),
      QStringLiteral("bl"), QStringLiteral("bc"), QStringLiteral("br")};
  return TAlignMode(ToChoice(Opt, Value, Anchors));
}

void ToOffset(const QString& Opt, const QString& Value, TAlignInfo& Align) {
  const QStringList P = ToList(Opt, Value, 2);
  Align.OffsetX = ToInt(Opt, P[0], -100, 100);
  Align.OffsetY = ToInt(Opt, P[1], -100, 100);
}

const QStringList kTiffCompressions = {
    QStringLiteral("none"),  QStringLiteral("ccitt1d"), QStringLiteral("g3-1d"),
    QStringLiteral("g3-2d"), QStringLiteral("g4"),      QStringLiteral("lzw"),
    QStringLiteral("ojpeg"), QStringLiteral("jpeg"),    QStringLiteral("packbits"),
    QStringLiteral("zip"),   QStringLiteral("deflate")};
const QStringList kPdfCompressions = {QStringLiteral("none"), QStringLiteral("rle"),
                                      QStringLiteral("g4"),   QStringLiteral("g3"),
                                      QStringLiteral("jpeg"), QStringLiteral("lzw")};
const QStringList kNoneRle = {QStringLiteral("none"), QStringLiteral("rle")};

// A naming option after a profile: the profile's naming and one document give way to it.
void TakeNameFromProfile(TCliOptions& O) {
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

void Apply(TCliOptions& O, const QString& Name, const QString& V,
           const TProfileLoader& LoadProfile = {}) {
  const QString Opt = QStringLiteral("--") + Name;
  const auto Is = [&](const char* N) { return Name == QLatin1String(N); };
  // ---- output and run
  if (Is("output")) {
    if (V.trimmed().isEmpty()) Fail(Opt, QStringLiteral("the destination folder can't be empty"));
    O.Output = V;
  } else if (Is("same-folder")) {
    O.SameFolder = true;
  } else if (Is("format")) {
    QStringList Names;
    for (const TFormatTableEntry& E : kFormatTable)
      Names << QString::fromLatin1(E.Ext.data(), qsizetype(E.Ext.size()));
    O.Format = TImageFormat(ToChoice(Opt, V, Names));
  } else if (Is("name")) {
    const TPatternCheck Check = CheckRenamePattern(rpCustom, V);
    if (Check != TPatternCheck::Valid) Fail(Opt, PatternCheckMessage(Check));
    TakeNameFromProfile(O);
    O.Pattern = V;
  } else if (Is("counter")) {
    TakeNameFromProfile(O);
    O.Counter = true;
  } else if (Is("one-document")) {
    O.OneDocument = V;
    O.OneDocumentFromProfile = false;
    if (O.NameFromProfile) {
      O.Pattern.reset();
      O.Counter = false;
    }
  } else if (Is("on-exists")) {
    O.OnExists = TSameNameAnswer(ToChoice(Opt, V,
                                          {QStringLiteral("overwrite"), QStringLiteral("rename"),
                                           QStringLiteral("skip"), QStringLiteral("cancel")}));
  } else if (Is("oversize")) {
    O.OversizeContinue =
        ToChoice(Opt, V, {QStringLiteral("continue"), QStringLiteral("cancel")}) == 0;
  } else if (Is("missing")) {
    O.MissingSkip = ToChoice(Opt, V, {QStringLiteral("skip"), QStringLiteral("cancel")}) == 0;
  } else if (Is("recursive")) {
    O.Recursive = true;
  } else if (Is("profile")) {
    if (V.isEmpty()) Fail(Opt, QStringLiteral("needs a profile name or file"));
    if (!LoadProfile) Fail(Opt, QStringLiteral("profiles are not available"));
    TProfile Profile;
    if (auto Error = LoadProfile(V, Profile)) throw *Error;
    ApplyProfile(Profile, O);
    O.Profile = V;
  } else if (Is("save-profile")) {
    if (auto Problem = CheckProfileName(V)) Fail(Opt, *Problem);
    O.SaveProfile = V;
  } else if (Is("list-profiles")) {
    O.ListProfiles = true;
  } else if (Is("jobs")) {
    O.Jobs = ToInt(Opt, V, 1, 256);
  } else if (Is("dry-run")) {
    O.DryRun = true;
  } else if (Is("quiet")) {
    O.Quiet = true;
  } else if (Is("version")) {
    O.Version = true;
  } else if (Is("help")) {
    O.Help = true;
    // ---- format options
  } else if (Is("quality")) {
    O.Quality = ToInt(Opt, V, 0, 100);
  } else if (Is("smooth")) {
    O.Smooth = ToInt(Opt, V, 0, 100);
  } else if (Is("progressive")) {
    O.Progressive = true;
  } else if (Is("optimize")) {
    O.Optimize = true;
  } else if (Is("strip-exif")) {
    O.StripExif = true;
  } else if (Is("strip-iptc")) {
    O.StripIptc = true;
  } else if (Is("depth")) {
    O.Depth = ToInt(Opt, V, 1, 32);  // checked against the format once it is known
    O.DepthFromProfile = false;
  } else if (Is("compression")) {
    O.Compression = V.trimmed();
    O.CompressionFromProfile = false;
  } else if (Is("png-filter")) {
    O.PngFilter = ToChoice(Opt, V,
                           {QStringLiteral("none"), QStringLiteral("sub"), QStringLiteral("paeth"),
                            QStringLiteral("up"), QStringLiteral("avg"), QStringLiteral("all")});
  } else if (Is("interlaced")) {
    O.Interlaced = true;
  } else if (Is("zip-level")) {
    O.ZipLevel = ToChoice(
        Opt, V, {QStringLiteral("fastest"), QStringLiteral("normal"), QStringLiteral("max")});
  } else if (Is("page")) {
    QStringList Pages;
    for (const TPdfPageSize& P : kPdfPageSizes) {
      const QString Caption = QString::fromLatin1(P.Caption.data(), qsizetype(P.Caption.size()));
      Pages << Caption.section(u' ', 0, 0);
    }
    Pages.last() = QStringLiteral("Tabloid17x22");  // the two Tabloid rows share a first word
    O.PageSize = ToChoice(Opt, V, Pages);
  } else if (Is("delay")) {
    O.DelayMs = ToInt(Opt, V, 100, 60000);
  } else if (Is("ico-sizes")) {
    if (V.compare(QStringLiteral("auto"), Qt::CaseInsensitive) == 0) {
      O.IcoSizes = 0;
    } else {
      static const int Sizes[] = {256, 128, 64, 48, 32, 24, 16};
      std::uint8_t Set = 0;
      for (const QString& Part : V.split(u',')) {
        bool Ok = false;
        const int S = Part.trimmed().toInt(&Ok);
        const auto It = std::find(std::begin(Sizes), std::end(Sizes), S);
        if (!Ok || It == std::end(Sizes))
          Fail(Opt,
               QStringLiteral("\"%1\" is not one of auto or 256,128,64,48,32,24,16").arg(Part));
        Set |= std::uint8_t(1u << (It - std::begin(Sizes)));
      }
      O.IcoSizes = Set;
    }
  } else if (Is("ico-256")) {
    O.Ico256 = true;
    // ---- resize
  } else if (Is("resize")) {
    O.ResizeFromProfile = false;
    QString Value = V.trimmed();
    if (Value.endsWith(u'%')) {
      Value.chop(1);
      O.ResizeByPercent = true;
      O.ResizeBySize = false;
      O.Percent = ToInt(Opt, Value, 1, 1000);
      return;
    }
    const QString Unit =
        TakeSuffix(Value, {QStringLiteral("px"), QStringLiteral("in"), QStringLiteral("mm")});
    const QStringList P = Value.split(u'x', Qt::KeepEmptyParts, Qt::CaseInsensitive);
    if (P.size() != 2) Fail(Opt, QStringLiteral("expected WxH[px|in|mm] or N%: \"%1\"").arg(V));
    O.ResizeUnit = Unit == QLatin1String("in")   ? kUnitInch
                   : Unit == QLatin1String("mm") ? kUnitMillimetre
                                                 : kUnitPixel;
    if (O.ResizeUnit == kUnitPixel) {
      O.ResizeWidth = ToInt(Opt, P[0], 1, 9999);
      O.ResizeHeight = ToInt(Opt, P[1], 1, 9999);
    } else {
      O.ResizeWidth = ToNumber(Opt, P[0]);
      O.ResizeHeight = ToNumber(Opt, P[1]);
    }
    O.ResizeBySize = true;
    O.ResizeByPercent = false;
  } else if (Is("rule")) {
    O.Rule = ToChoice(Opt, V,
                      {QStringLiteral("fit"), QStringLiteral("stretch"), QStringLiteral("center"),
                       QStringLiteral("crop")});
  } else if (Is("dpi")) {
    O.Dpi = ToInt(Opt, V, 1, 9999);
  } else if (Is("policy")) {
    O.Policy = ToChoice(
        Opt, V, {QStringLiteral("any"), QStringLiteral("enlarge"), QStringLiteral("reduce")});
  } else if (Is("filter")) {
    O.Filter = ToChoice(
        Opt, V, {QStringLiteral("nearest"), QStringLiteral("bilinear"), QStringLiteral("bicubic")});
  } else if (Is("switch")) {
    O.Switch = true;
  } else if (Is("background")) {
    O.Background = ToColor(Opt, V);
    // ---- crop, border, correction, rotation
  } else if (Is("crop")) {
    QStringList P = V.split(u',');
    if (P.size() > 2) Fail(Opt, QStringLiteral("expected W:H[,fit|landscape|portrait]"));
    const QStringList Ratio = P[0].split(u':');
    if (Ratio.size() != 2) Fail(Opt, QStringLiteral("expected W:H[,fit|landscape|portrait]"));
    TCropAutoInfo Auto;
    Auto.ScaleWidth = ToInt(Opt, Ratio[0], 1, 9999);
    Auto.ScaleHeight = ToInt(Opt, Ratio[1], 1, 9999);
    if (P.size() == 2)
      Auto.Orientation = TCropOrientation(ToChoice(
          Opt, P[1],
          {QStringLiteral("fit"), QStringLiteral("landscape"), QStringLiteral("portrait")}));
    // A ratio of the panel's list is stored as that row, any other as typed ("Custom").
    for (int I = 1; I < kCropRatioCount; ++I)
      if (kCropRatios[I].ScaleWidth == Auto.ScaleWidth &&
          kCropRatios[I].ScaleHeight == Auto.ScaleHeight)
        Auto.RatioIdx = I;
    O.CropAuto = Auto;
  } else if (Is("crop-area")) {
    const QStringList P = ToList(Opt, V, 4);
    TCropManualInfo Manual;
    Manual.Left = ToInt(Opt, P[0], 0, 99);
    Manual.Top = ToInt(Opt, P[1], 0, 99);
    Manual.Width = ToInt(Opt, P[2], 1, 100);
    Manual.Height = ToInt(Opt, P[3], 1, 100);
    if (Manual.Left + Manual.Width > 100 || Manual.Top + Manual.Height > 100)
      Fail(Opt, QStringLiteral("the area reaches past the picture (L+W and T+H at most 100)"));
    O.CropManual = Manual;
  } else if (Is("border")) {
    QString Value = V.trimmed();
    const QString Unit = TakeSuffix(Value, {QStringLiteral("px"), QStringLiteral("%")});
    O.BorderMethod = Unit == QLatin1String("%") ? 1 : 0;
    const int Max = O.BorderMethod == 1 ? 50 : 2000;
    const QStringList P = Value.split(u',');
    if (P.size() != 1 && P.size() != 4)
      Fail(Opt, QStringLiteral("expected N[px|%] or L,R,T,B[px|%]: \"%1\"").arg(V));
    for (int I = 0; I < 4; ++I)
      O.BorderWidths[I] = ToInt(Opt, P[P.size() == 1 ? 0 : I], 0, Max);
    O.BorderOn = true;
  } else if (Is("border-color")) {
    O.BorderColor = ToColor(Opt, V);
  } else if (Is("brightness")) {
    O.Brightness = ToInt(Opt, V, -100, 100);
    O.BrightnessFromProfile = false;
  } else if (Is("contrast")) {
    O.Contrast = ToInt(Opt, V, -100, 100);
  } else if (Is("saturation")) {
    O.Saturation = ToInt(Opt, V, -100, 100);
    O.SaturationFromProfile = false;
  } else if (Is("blur")) {
    O.Blur = ToInt(Opt, V, 0, 100);
    // One slider: a value after the profile takes the place of the profile's.
    if (O.BlurSharpenFromProfile) O.Sharpen.reset();
    O.BlurSharpenFromProfile = false;
  } else if (Is("sharpen")) {
    O.Sharpen = ToInt(Opt, V, 0, 100);
    if (O.BlurSharpenFromProfile) O.Blur.reset();
    O.BlurSharpenFromProfile = false;
  } else if (Is("grayscale")) {
    O.Grayscale = true;
  } else if (Is("rotate")) {
    const double D = ToNumber(Opt, V);
    if (D < -360 || D > 360) Fail(Opt, QStringLiteral("%1 is out of range -360 to 360").arg(V));
    O.Rotate = float(D);
    // ---- text watermark
  } else if (Is("text")) {
    if (V.isEmpty()) Fail(Opt, QStringLiteral("the text can't be empty"));
    O.Text.TextInfo.Text = V.split(QStringLiteral("\\n"));
    O.TextOn = true;
  } else if (Is("font")) {
    if (V.trimmed().isEmpty()) Fail(Opt, QStringLiteral("needs a font name"));
    O.Text.TextInfo.FontName = V;
  } else if (Is("text-color")) {
    O.Text.TextInfo.FontColor = ToArgb(Opt, V);
  } else if (Is("bold") || Is("italic") || Is("underline") || Is("strikeout")) {
    O.Text.TextInfo.FontStyle |= Is("bold") ? 1 : Is("italic") ? 2 : Is("underline") ? 4 : 8;
  } else if (Is("text-align")) {
    O.Text.TextInfo.FontAlign = TStringAlign(ToChoice(
        Opt, V, {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")}));
  } else if (Is("edge")) {
    O.Text.TextInfo.EdgeEnable = ToChoice(Opt, V, {QStringLiteral("off"), QStringLiteral("on")});
  } else if (Is("edge-color")) {
    O.Text.TextInfo.EdgeColor = ToOpaqueArgb(Opt, V);
  } else if (Is("edge-thickness")) {
    O.Text.TextInfo.EdgeThickness = float(ToInt(Opt, V, 0, 100));
  } else if (Is("shadow")) {
    const QStringList P = ToList(Opt, V, 5);
    auto Shadow = std::make_shared<TShadowInfo>();
    Shadow->Angle = ToInt(Opt, P[0], 0, 360);
    Shadow->Distance = ToInt(Opt, P[1], 0, 100);
    Shadow->Blur = float(ToInt(Opt, P[2], 0, 100)) / 10.0f;
    Shadow->Opacity = ToInt(Opt, P[3], 0, 100);
    Shadow->Color = ToColor(Opt, P[4]);
    O.Text.Shadow = Shadow;
  } else if (Is("text-anchor")) {
    O.Text.Align.ModeIdx = ToAnchor(Opt, V);
  } else if (Is("text-offset")) {
    ToOffset(Opt, V, O.Text.Align);
  } else if (Is("text-scale")) {
    O.Text.Scale = float(ToInt(Opt, V, 1, 100));
  } else if (Is("text-rotate")) {
    O.Text.Rotate = float(ToInt(Opt, V, 0, 360));
  } else if (Is("text-opacity")) {
    O.Text.Opacity = ToInt(Opt, V, 0, 100);
    // ---- image watermark
  } else if (Is("image")) {
    if (V.isEmpty()) Fail(Opt, QStringLiteral("needs a picture file"));
    // Absolute, so that a saved profile finds the picture from anywhere.
    O.Image.ImageFileName = QDir::cleanPath(QFileInfo(V).absoluteFilePath());
    O.ImageOn = true;
  } else if (Is("image-anchor")) {
    O.Image.Align.ModeIdx = ToAnchor(Opt, V);
  } else if (Is("image-offset")) {
    ToOffset(Opt, V, O.Image.Align);
  } else if (Is("image-scale")) {
    O.Image.Scale = float(ToInt(Opt, V, 1, 100));
  } else if (Is("image-rotate")) {
    O.Image.rotate = float(ToInt(Opt, V, 0, 360));
  } else if (Is("image-opacity")) {
    O.Image.Opacity = ToInt(Opt, V, 0, 100);
  }
}

// Settings of a profile that a later --format makes meaningless give way to it.
void DropProfileSettingsOfOtherFormat(TCliOptions& O) {
  if (!O.ProfileFormat || *O.ProfileFormat == O.Format) return;
  if (O.DepthFromProfile) O.Depth.reset();
  if (O.CompressionFromProfile) O.Compression.reset();
  if (O.OneDocumentFromProfile && O.Format != ifPdf && O.Format != ifTiff && O.Format != ifGif)
    O.OneDocument.reset();
  if (O.ResizeFromProfile && (O.Format == ifPdf || O.Format == ifIco)) {
    O.ResizeBySize = false;
    O.ResizeByPercent = false;
  }
}

// Format options checked against the format, and the combinations the window does not offer.
void CheckCombinations(TCliOptions& O) {
  DropProfileSettingsOfOtherFormat(O);
  const QString Ext = GetFormatExt(O.Format);
  if (O.Depth) {
    std::vector<int> Depths;
    switch (O.Format) {
      case ifBmp:
      case ifTiff:
      case ifPcx:
        Depths = {24, 8, 4, 1};
        break;
      case ifPng:
      case ifTga:
        Depths = {32, 24, 8};
        break;
      default:
        Fail(QStringLiteral("--depth"), QStringLiteral("format %1 has no depth choice").arg(Ext));
    }
    const auto It = std::find(Depths.begin(), Depths.end(), *O.Depth);
    if (It == Depths.end())
      Fail(QStringLiteral("--depth"),
           QStringLiteral("%1 is not a depth of format %2").arg(*O.Depth).arg(Ext));
  }
  if (O.Compression) {
    const QString Opt = QStringLiteral("--compression");
    switch (O.Format) {
      case ifBmp:
      case ifTga:
        ToChoice(Opt, *O.Compression, kNoneRle);
        break;
      case ifPng:
        ToInt(Opt, *O.Compression, 0, 9);
        break;
      case ifTiff:
        ToChoice(Opt, *O.Compression, kTiffCompressions);
        break;
      case ifPdf:
        ToChoice(Opt, *O.Compression, kPdfCompressions);
        break;
      default:
        Fail(Opt, QStringLiteral("format %1 has no compression choice").arg(Ext));
    }
  }
  if (O.OneDocument) {
    if (O.Format != ifPdf && O.Format != ifTiff && O.Format != ifGif)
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
      if (OptionsEnded || Arg == QLatin1String("-") || !Arg.startsWith(u'-')) {
        Options.Inputs << Arg;
        continue;
      }
      if (Arg == QLatin1String("--")) {
        OptionsEnded = true;
        continue;
      }
      const TOptionInfo* Option = nullptr;
      QString Shown;
      std::optional<QString> Value;
      if (Arg.startsWith(QLatin1String("--"))) {
        const qsizetype Eq = Arg.indexOf(u'=');
        Shown = Eq < 0 ? Arg : Arg.left(Eq);
        Option = FindLong(Shown.mid(2));
        if (Eq >= 0) Value = Arg.mid(Eq + 1);
      } else {
        Shown = Arg.left(2);
        Option = FindShort(Arg[1]);
        if (Arg.size() > 2) {
          if (Option && Option->TakesValue) {
            Value = Arg[2] == u'=' ? Arg.mid(3) : Arg.mid(2);
          } else {
            // Flags may be grouped: -rq.
            for (qsizetype C = 1; C < Arg.size(); ++C) {
              const TOptionInfo* Flag = FindShort(Arg[C]);
              if (!Flag || Flag->TakesValue)
                Fail(QStringLiteral("-") + Arg[C],
                     QStringLiteral("unknown option in \"%1\"").arg(Arg));
              Apply(Options, QLatin1String(Flag->Long), {});
            }
            continue;
          }
        }
      }
      if (!Option) Fail(Shown, QStringLiteral("unknown option"));
      const QString Name = QLatin1String(Option->Long);
      if (!Option->TakesValue) {
        if (Value) Fail(QStringLiteral("--") + Name, QStringLiteral("takes no value"));
        Apply(Options, Name, {});
        continue;
      }
      if (!Value) {
        if (I + 1 >= Args.size())
          Fail(QStringLiteral("--") + Name, QStringLiteral("needs a value"));
        Value = Args[++I];
      }
      Apply(Options, Name, *Value, LoadProfile);
    }
    if (Options.Help || Options.Version) return std::nullopt;
    CheckCombinations(Options);
  } catch (const TUsageError& Error) {
    return Error;
  }
  return std::nullopt;
}

int CompressionIndex(const TCliOptions& O) {
  if (!O.Compression) return -1;
  switch (O.Format) {
    case ifBmp:
    case ifTga:
      return int(kNoneRle.indexOf(O.Compression->toLower()));
    case ifPng:
      return O.Compression->toInt();
    case ifTiff:
      return int(kTiffCompressions.indexOf(O.Compression->toLower()));
    case ifPdf:
      return int(kPdfCompressions.indexOf(O.Compression->toLower()));
    default:
      return -1;
  }
}

}  // namespace lumora::cli

namespace lumora::cli {

QString HelpText() {
  return QStringLiteral(R"(Usage: lumora-cli [OPTIONS] INPUT...

Converts image files, or the images of folders, with the settings of the main window.
INPUT is a file, a folder (its images; with -r its sub-folders too) or "-" (one path per line
on standard input). Options take their value as the next argument or after "=".

Output and run:
  -o, --output DIR          destination folder, created when missing   [current folder]
      --same-folder         write each output beside its source          [off]
  -f, --format FMT          jpg bmp png pdf tga tif gif psd pcx ico      [jpg]
  -n, --name PATTERN        output name pattern with wildcards ({Original_Name}, {Counter}, ...)
                                                                         [{Original_Name}]
      --counter             name = original name + "_" + counter         [off]
      --one-document NAME   pdf, tif, gif: every image into NAME.<ext> (gif: animated)  [off]
      --on-exists MODE      rename, overwrite, skip, cancel              [rename]
      --oversize MODE       larger than 9999 pixels: continue, cancel    [continue]
      --missing MODE        missing source: skip, cancel                 [skip]
  -r, --recursive           folders include their sub-folders            [off]
  -p, --profile NAME|FILE   start from a stored profile, or a profile file (a value with "/"
                            or ending in ".xml"); options after it override it  [none]
      --save-profile NAME   store these settings as profile NAME (replacing one of that name),
                            then convert the inputs if any
      --list-profiles       print the stored profile names, one per line, in store order
  -j, --jobs N              parallel workers                             [cores]
      --dry-run             print each planned output path (or skip), write nothing  [off]
  -q, --quiet               no progress and no summary                   [off]
      --version             print the version
  -h, --help                print this help

Format options:
      --quality N           JPEG quality; TIFF JPEG quality (0-100)      [80]
      --smooth N            JPEG smoothing (0-100)                       [0]
      --progressive         JPEG progressive                             [off]
      --optimize            JPEG optimised Huffman tables                [off]
      --strip-exif          JPEG, TIFF: do not keep EXIF                 [keep]
      --strip-iptc          JPEG, TIFF: do not keep IPTC                 [keep]
      --depth N             bmp 24/8/4/1, png 32/24/8, tga 32/24/8, tif 24/8/4/1, pcx 24/8/4/1
                                                                         [first of each list]
      --compression C       bmp none/rle [none]; png 0-9 [6]; tga none/rle [none];
                            tif none/ccitt1d/g3-1d/g3-2d/g4/lzw/ojpeg/jpeg/packbits/zip/deflate
                            [lzw]; pdf none/rle/g4/g3/jpeg/lzw [none]
      --png-filter F        none/sub/paeth/up/avg/all                    [none]
      --interlaced          PNG Adam7; GIF interlaced                    [off]
      --zip-level L         TIFF ZIP: fastest/normal/max                 [fastest]
      --page SIZE           PDF page: A0 A1 A2 A3 A4 A5 A6 B5 Letter Legal Ledger Tabloid
                            Tabloid17x22                                 [A4]
      --delay MS            animated GIF frame delay (100-60000)         [100]
      --ico-sizes LIST      auto, or sizes from 256,128,64,48,32,24,16   [auto]
      --ico-256             also 8-bit (256-colour) icon images          [off]

Edits:
      --resize WxH[px|in|mm]  resize to a box (in and mm may be decimal) [off]
      --resize N%           resize by percent (1-1000)                   [off]
      --rule R              fit/stretch/center/crop                      [fit]
      --dpi N               resolution for in and mm, written into the output  [300]
      --policy P            any/enlarge/reduce                           [any]
      --filter F            nearest/bilinear/bicubic                     [bilinear]
      --switch              swap the box to follow each image's orientation  [off]
      --background RRGGBB   fill of the center and crop rules            [ffffff]
      --crop W:H[,fit|landscape|portrait]  automatic crop to a ratio     [off, fit]
      --crop-area L,T,W,H   manual crop, percent of width/height         [off]
      --border N[px|%]      border width on every side (px 0-2000, % 0-50)  [off, px]
      --border L,R,T,B[px|%]  border widths per side
      --border-color RRGGBB border colour                                [000000]
      --brightness N        -100 to 100                                  [0]
      --contrast N          -100 to 100                                  [0]
      --saturation N        -100 to 100                                  [0]
      --blur N              0 to 100 (not with --sharpen)                [0]
      --sharpen N           0 to 100 (not with --blur)                   [0]
      --grayscale           grey effect                                  [off]
      --rotate DEG          rotation of every source, +90 = counter-clockwise  [0]

Watermarks:
      --text TEXT           text watermark; \n separates lines; wildcards allowed  [off]
      --font NAME           [Arial]
      --text-color AARRGGBB [ff000000]
      --bold, --italic, --underline, --strikeout                         [off]
      --text-align A        left/center/right                            [left]
      --edge on|off         outline                                      [on]
      --edge-color RRGGBB   [ffffff]
      --edge-thickness N    0-100                                        [40]
      --shadow ANGLE,DISTANCE,BLUR,OPACITY,RRGGBB  (BLUR in tenths)     [off]
      --text-anchor A       tl tc tr cl c cr bl bc br                    [c]
      --text-offset X,Y     percent, -100 to 100                         [0,0]
      --text-scale N        percent of the picture (1-100)               [50]
      --text-rotate DEG     0-360                                        [0]
      --text-opacity N      0-100                                        [85]
      --image FILE          image watermark                              [off]
      --image-anchor A      [c]
      --image-offset X,Y    [0,0]
      --image-scale N       [50]
      --image-rotate DEG    [0]
      --image-opacity N     [85]

Profiles are kept in $XDG_DATA_HOME/Lumora Image Converter/profile/ (~/.local/share/...).
A text watermark is expanded for each source; an animated GIF's canvas is the largest output.

Exit status: 0 all planned outputs written (or skipped on request), 1 a source or output failed,
2 usage error, 3 cancelled.
)");
}

}  // namespace lumora::cli
