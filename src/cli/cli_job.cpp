#include "cli/cli_options.h"

#include "base/rotation_list.h"
#include "engine/convert_command.h"
#include "engine/correction.h"
#include "engine/format_table.h"
#include "geometry/output_name.h"

namespace lumora::cli {
namespace {

// Position of the depth in the format's list; the first entry when none was given.
int DepthIndex(const TCliOptions& O, std::initializer_list<int> Depths) {
  if (!O.Depth) return 0;
  int I = 0;
  for (int D : Depths) {
    if (D == *O.Depth) return I;
    ++I;
  }
  return 0;
}

TFormatInfo FormatRecord(const TCliOptions& O) {
  const int Compression = CompressionIndex(O);
  switch (O.Format) {
    case ifJpg:
      return TJpgFormatInfo{O.Quality,     O.Smooth,     O.Optimize,
                            O.Progressive, !O.StripExif, !O.StripIptc};
    case ifBmp:
      return TBmpFormatInfo{DepthIndex(O, {24, 8, 4, 1}), std::max(Compression, 0)};
    case ifPng:
      return TPngFormatInfo{DepthIndex(O, {32, 24, 8}), Compression < 0 ? 6 : Compression,
                            O.PngFilter, O.Interlaced};
    case ifPdf: {
      TPdfFormatInfo Pdf;
      Pdf.Compression = std::max(Compression, 0);
      Pdf.PageW = kPdfPageSizes[size_t(O.PageSize)].Width;
      Pdf.pageH = kPdfPageSizes[size_t(O.PageSize)].Height;
      Pdf.Creator = QStringLiteral("Lumora Image Converter");
      return Pdf;
    }
    case ifTga:
      return TTgaFormatInfo{DepthIndex(O, {32, 24, 8}), std::max(Compression, 0)};
    case ifTiff: {
      TTiffFormatInfo Tiff;
      // A script asking for TIFF expects colour: LZW rather than the window's black-and-white
      // start value.
      Tiff.Compression = Compression < 0 ? 5 : Compression;
      Tiff.BitDepth = DepthIndex(O, {24, 8, 4, 1});
      Tiff.JpegQuality = O.Quality;
      Tiff.ZipLevel = O.ZipLevel;
      Tiff.KeepExif = !O.StripExif;
      Tiff.KeepIptc = !O.StripIptc;
      return Tiff;
    }
    case ifGif: {
      TGifFormatInfo Gif;
      Gif.DelayTime = O.DelayMs / 10;
      Gif.Interlaced = O.Interlaced;
      return Gif;
    }
    case ifPsd:
      return TPsdFormatInfo{};
    case ifPcx:
      return TPcxFormatInfo{O.PcxCompression, DepthIndex(O, {24, 8, 4, 1})};
    case ifIco:
      return TIcoFormatInfo{O.Ico256, O.IcoSizes == 0, O.IcoSizes};
  }
  return TJpgFormatInfo{};
}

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
    if (O.Rule == 2 || O.Rule == 3) Size.Background = O.Background;
    Info->ResizeType = rtBySize;
    Info->PInfo = std::make_shared<TResizeSubInfo>(Size);
  } else if (O.ResizeByPercent) {
    Info->ResizeType = rtByPercent;
    Info->PInfo = std::make_shared<TResizeSubInfo>(TResizeByPercentInfo{O.Percent, O.Filter});
  }
  return Info;
}

}  // namespace

TConvertInfo BuildJob(const TCliOptions& O, const QStringList& Sources, const QString& DesFolder) {
  TConvertInfo Job;
  Job.DesFolder = DesFolder;
  Job.Format = O.Format;
  Job.InOneDoc = O.OneDocument.has_value();
  Job.ImageCount = int(Sources.size());
  Job.SrcFiles = Sources;
  Job.PreNameIdx = O.Pattern ? rpCustom : O.Counter ? rpOriginalNameCounter : rpOriginalName;
  Job.EdtName = Job.InOneDoc ? *O.OneDocument
                : O.Pattern  ? *O.Pattern
                             : RenamePresetPattern(Job.PreNameIdx);
  // The window measures against the destination it checked, none with outputs beside sources.
  const qsizetype Tested = O.SameFolder ? 0 : DesFolder.size();
  if (Job.EdtName.size() > kMaxOutputPath - Tested)
    Job.EdtName = CutDocumentName(Job.EdtName, DesFolder);

  Job.PFormatInfo = std::make_shared<TFormatInfo>(FormatRecord(O));
  Job.PSizeInfo = ResizeRecord(O);

  Job.PRotate = std::make_shared<TRotateInfoList>();
  if (O.Rotate != 0)
    for (const QString& Src : Sources)
      AddRotation(*Job.PRotate, Src, O.Rotate);

  Job.PWMInfo = std::make_shared<TWatermarkInfo>();
  if (O.TextOn) {
    auto Text = std::make_shared<TTextWatermarkInfo>(O.Text);
    if (Text->TextInfo.FontName.isEmpty()) Text->TextInfo.FontName = QStringLiteral("Arial");
    // Lines without a character are no text: the panel puts its "Text" back.
    const bool Valid = std::any_of(Text->TextInfo.Text.begin(), Text->TextInfo.Text.end(),
                                   [](const QString& Line) { return !Line.isEmpty(); });
    if (!Valid) Text->TextInfo.Text = QStringList{QStringLiteral("Text")};
    Job.PWMInfo->TwmInfo = Text;
  }
  if (O.ImageOn) {
    auto Image = std::make_shared<TImageWatermarkInfo>(O.Image);
    Job.PWMInfo->IwmInfo = Image;
  }

  TCorrectionSliders Sliders;
  Sliders.Brightness = O.Brightness;
  Sliders.Contrast = O.Contrast;
  Sliders.Saturation = O.Saturation;
  Sliders.BlurSharpen = O.Blur ? *O.Blur : O.Sharpen ? -*O.Sharpen : 0;
  Sliders.Grayscale = O.Grayscale;
  Job.PCorrect = std::make_shared<TCorrectionInfo>(BuildCorrectionInfo(Sliders, false));
  if (O.BrightnessFromProfile || O.SaturationFromProfile) {
    TCorrectionInfo Stored;
    Stored.Brightness = O.Brightness;
    Stored.Saturation = O.Saturation;
    const TCorrectionInfo Scaled = ScaleProfileCorrection(Stored);
    if (O.BrightnessFromProfile) Job.PCorrect->Brightness = Scaled.Brightness;
    if (O.SaturationFromProfile) Job.PCorrect->Saturation = Scaled.Saturation;
  }

  TBorderValues Border;
  Border.Left = O.BorderWidths[0];
  Border.Right = O.BorderWidths[1];
  Border.Top = O.BorderWidths[2];
  Border.Bottom = O.BorderWidths[3];
  Border.Color = O.BorderColor;
  Border.Method = O.BorderMethod;
  Border.Enabled = O.BorderOn;
  Job.PBorder = std::make_shared<TBorderInfo>(BuildBorderInfo(Border));

  if (O.CropAuto) {
    Job.PCrop = std::make_shared<TCropInfo>();
    Job.PCrop->PCropAuto = std::make_shared<TCropAutoInfo>(*O.CropAuto);
  } else if (O.CropManual) {
    Job.PCrop = std::make_shared<TCropInfo>();
    Job.PCrop->PCropManual = std::make_shared<TCropManualInfo>(*O.CropManual);
  }
  Job.ConvertMode = cmNormalMode;
  return Job;
}

}  // namespace lumora::cli
