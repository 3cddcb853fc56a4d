// The settings of a command line as the main window would hand them to a conversion.
#include "cli/cli_options.h"

#include "base/format_options.h"
#include "base/rotation_list.h"
#include "engine/convert_command.h"
#include "engine/correction.h"
#include "geometry/output_name.h"

namespace lumora::cli {
namespace {

// With neither resize set, the record keeps its default type and gets no sub-record.
std::shared_ptr<TResizeInfo> ResizeRecord(const TCliOptions& O) {
  auto Info = std::make_shared<TResizeInfo>();
  if (O.ResizeBySize) {
    TResizeBySizeInfo Size;
    Size.Width = float(O.ResizeWidth);
    Size.Height = float(O.ResizeHeight);
    Size.Unit = std::uint8_t(O.ResizeUnit);
    Size.Resolution = O.Dpi;
    Size.Rule = std::uint8_t(O.Rule);
    Size.Switch = O.Switch;
    Size.Mode = std::uint8_t(O.Policy);
    Size.Filter = O.Filter;
    // Rules 2 and 3 are center and crop in the --rule list, the ones that fill around or behind
    // the picture.
    if (O.Rule == 2 || O.Rule == 3) Size.Background = O.Background;
    Info->ResizeType = rtBySize;
    Info->PInfo = std::make_shared<TResizeSubInfo>(Size);
  } else if (O.ResizeByPercent) {
    Info->ResizeType = rtByPercent;
    Info->PInfo = std::make_shared<TResizeSubInfo>(TResizeByPercentInfo{O.Percent, O.Filter});
  }
  return Info;
}

std::shared_ptr<TWatermarkInfo> WatermarkRecord(const TCliOptions& O) {
  auto Watermark = std::make_shared<TWatermarkInfo>();
  if (O.TextOn) {
    auto Text = std::make_shared<TTextWatermarkInfo>(O.Text);
    // An empty font name becomes Arial, the default the help shows for --font.
    if (Text->TextInfo.FontName.isEmpty()) Text->TextInfo.FontName = QStringLiteral("Arial");
    // Lines without a character are no text: the panel puts its "Text" back.
    const bool Valid = std::any_of(Text->TextInfo.Text.begin(), Text->TextInfo.Text.end(),
                                   [](const QString& Line) { return !Line.isEmpty(); });
    if (!Valid) Text->TextInfo.Text = QStringList{QStringLiteral("Text")};
    Watermark->TwmInfo = Text;
  }
  if (O.ImageOn) Watermark->IwmInfo = std::make_shared<TImageWatermarkInfo>(O.Image);
  return Watermark;
}

std::shared_ptr<TCorrectionInfo> CorrectionRecord(const TCliOptions& O) {
  TCorrectionSliders Sliders;
  Sliders.Brightness = O.Brightness;
  Sliders.Contrast = O.Contrast;
  Sliders.Saturation = O.Saturation;
  // Blur and sharpen share one slider: blur as positive, sharpen as negative, so --sharpen 30
  // gives -30; CheckCombinations rejects both together.
  Sliders.BlurSharpen = O.Blur ? *O.Blur : O.Sharpen ? -*O.Sharpen : 0;
  Sliders.Grayscale = O.Grayscale;
  auto Correction = std::make_shared<TCorrectionInfo>(BuildCorrectionInfo(Sliders, false));
  // Brightness and saturation still marked as a profile's go through ScaleProfileCorrection
  // instead of the slider conversion; only the fields so marked are replaced, so values typed on
  // the command line keep the slider conversion.
  if (O.BrightnessFromProfile || O.SaturationFromProfile) {
    TCorrectionInfo Stored;
    Stored.Brightness = O.Brightness;
    Stored.Saturation = O.Saturation;
    const TCorrectionInfo Scaled = ScaleProfileCorrection(Stored);
    if (O.BrightnessFromProfile) Correction->Brightness = Scaled.Brightness;
    if (O.SaturationFromProfile) Correction->Saturation = Scaled.Saturation;
  }
  return Correction;
}

std::shared_ptr<TCropInfo> CropRecord(const TCliOptions& O) {
  // Null when no crop was asked for; CheckCombinations allows at most one of the two kinds.
  if (!O.CropAuto && !O.CropManual) return nullptr;
  auto Crop = std::make_shared<TCropInfo>();
  if (O.CropAuto) Crop->PCropAuto = std::make_shared<TCropAutoInfo>(*O.CropAuto);
  if (O.CropManual) Crop->PCropManual = std::make_shared<TCropManualInfo>(*O.CropManual);
  return Crop;
}

}  // namespace

TConversionSettings BuildSettings(const TCliOptions& O, const QStringList& Sources,
                                  const QString& DesFolder) {
  TConversionSettings Settings;
  Settings.SameFolder = O.SameFolder;
  TConvertInfo& Job = Settings.Job;
  Job.DesFolder = DesFolder;
  Job.Format = O.Format;
  // Any --one-document makes one output, and its NAME becomes the name text below.
  Job.InOneDoc = O.OneDocument.has_value();
  Job.ImageCount = int(Sources.size());
  Job.SrcFiles = Sources;
  // A custom pattern wins over --counter; without either the original name is kept.
  Job.PreNameIdx = O.Pattern ? rpCustom : O.Counter ? rpOriginalNameCounter : rpOriginalName;
  Job.EdtName = Job.InOneDoc ? *O.OneDocument
                : O.Pattern  ? *O.Pattern
                             : RenamePresetPattern(Job.PreNameIdx);
  Job.PFormatInfo = std::make_shared<TFormatInfo>(
      JobFormatOf(FormatSettingsOf(O), QStringLiteral("Lumora Image Converter")));
  Job.PSizeInfo = ResizeRecord(O);
  Job.PRotate = std::make_shared<TRotateInfoList>();
  // A rotation entry is added for each source only when a rotation was asked for.
  if (O.Rotate != 0)
    for (const QString& Src : Sources)
      AddRotation(*Job.PRotate, Src, O.Rotate);
  Job.PWMInfo = WatermarkRecord(O);
  Job.PCorrect = CorrectionRecord(O);

  TBorderValues Border;
  // BorderWidths hold left, right, top, bottom, the order of the --border value.
  Border.Left = O.BorderWidths[0];
  Border.Right = O.BorderWidths[1];
  Border.Top = O.BorderWidths[2];
  Border.Bottom = O.BorderWidths[3];
  Border.Color = O.BorderColor;
  Border.Method = O.BorderMethod;
  Border.Enabled = O.BorderOn;
  Job.PBorder = std::make_shared<TBorderInfo>(BuildBorderInfo(Border));
  Job.PCrop = CropRecord(O);
  Job.ConvertMode = cmNormalMode;
  return Settings;
}

}  // namespace lumora::cli
