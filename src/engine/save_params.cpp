/*
 * Fills one output's writer parameters from the job's format record and converts the working
 * picture to what that format's writer takes. ApplySaveParams first applies a by-size job's
 * resolution to both Params and the picture. It then takes the branch for the record's format,
 * copies that format's fields and calls the helpers that merge or drop alpha, widen to true colour
 * or reduce to a palette. The depth helpers read bits per pixel from the format's option table
 * through DepthBits and set BitsPerSample and SamplesPerPixel to match. StateResolution leaves a
 * resolution already in Params alone, and AutoIcoSizes picks the icon size set that the icon
 * branch writes back into the job's record.
 */
#include "engine/save_params.h"

#include <algorithm>
#include <variant>

#include "base/format_options.h"
#include "base/rounding.h"
#include "imaging/ops/quantize.h"

namespace lumora {

namespace {

// Removes the alpha channel by blending over the white background of the working view.
void MergeAlpha(QImage& Image) {
  if (Image.isNull() || !Image.hasAlphaChannel()) return;
  // Converting to straight (not premultiplied) ARGB32 lets the blend below read each channel as
  // the pixel's own colour value.
  QImage src = Image.convertToFormat(QImage::Format_ARGB32);
  // A fresh image carries a default resolution, so the source's dots per metre are copied to keep
  // a resolution set earlier.
  QImage out(src.size(), QImage::Format_RGB32);
  out.setDotsPerMeterX(Image.dotsPerMeterX());
  out.setDotsPerMeterY(Image.dotsPerMeterY());
  for (int y = 0; y < src.height(); ++y) {
    const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    auto* d = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < src.width(); ++x) {
      const int a = qAlpha(s[x]);
      // Rounded blend over white, the colour's alpha share plus the white share: a black pixel at
      // alpha 128 gives (0 + 255·127 + 127) / 255 = 127.
      const auto over = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
      d[x] = qRgb(over(qRed(s[x])), over(qGreen(s[x])), over(qBlue(s[x])));
    }
  }
  Image = out;
}

// Removes the alpha channel keeping each pixel's own colour; Qt unpremultiplies on the way, so a
// half-transparent pixel does not darken.
void DropAlpha(QImage& Image) {
  if (Image.isNull() || !Image.hasAlphaChannel()) return;
  Image = Image.convertToFormat(QImage::Format_RGB32);
}

void To24Bit(QImage& Image, TIOParamsVals& Params) {
  DropAlpha(Image);
  // A picture without alpha may still be indexed or grey; such pictures are widened so the writer
  // receives true colour.
  if (!Image.isNull() && Image.format() != QImage::Format_RGB32 &&
      Image.format() != QImage::Format_RGB888)
    Image = Image.convertToFormat(QImage::Format_RGB32);
  Params.BitsPerSample = 8;
  Params.SamplesPerPixel = 3;
}

void ReduceTo(QImage& Image, int Colours, int Bits, TIOParamsVals& Params) {
  if (!Image.isNull()) {
    QImage reduced = imaging::reduceColours(Image, Colours);
    // When reduction yields a null image the picture stays as it was, yet Params below still
    // announce the palette depth.
    if (!reduced.isNull()) {
      reduced.setDotsPerMeterX(Image.dotsPerMeterX());
      reduced.setDotsPerMeterY(Image.dotsPerMeterY());
      Image = reduced;
    }
  }
  Params.BitsPerSample = Bits;
  Params.SamplesPerPixel = 1;
}

// The bits per pixel of a depth list's row (its option table says); 0 outside the list.
int DepthBits(TImageFormat Format, std::int32_t Row) {
  // A row outside the list gives 0, and with 0 the depth helpers below leave both Image and Params
  // untouched.
  return OptionRowValue(Format, "bit-depth", Row);
}

// Bmp, Pcx and Tiff: true colour or a palette of 256, 16 or 2 colours; false for any other depth.
bool ApplyIndexedDepth(int Bits, QImage& Image, TIOParamsVals& Params) {
  switch (Bits) {
    case 24:
      To24Bit(Image, Params);
      return true;
    case 8:
      ReduceTo(Image, 256, 8, Params);
      return true;
    case 4:
      ReduceTo(Image, 16, 4, Params);
      return true;
    case 1:
      ReduceTo(Image, 2, 1, Params);
      return true;
    default:
      return false;
  }
}

// Png and Tga: 32 keeps (or adds an opaque) alpha, 24 is true colour, 8 is 256 colours.
void ApplyAlphaDepth(int Bits, QImage& Image, TIOParamsVals& Params) {
  switch (Bits) {
    case 32:
      // Either ARGB32 form already carries alpha; any other format gains an opaque alpha channel
      // through the conversion.
      if (!Image.isNull() && Image.format() != QImage::Format_ARGB32 &&
          Image.format() != QImage::Format_ARGB32_Premultiplied)
        Image = Image.convertToFormat(QImage::Format_ARGB32);
      Params.BitsPerSample = 8;
      Params.SamplesPerPixel = 4;
      break;
    case 24:
      To24Bit(Image, Params);
      break;
    case 8:
      ReduceTo(Image, 256, 8, Params);
      break;
    default:
      break;
  }
}

void ApplyMetadataRule(bool KeepExif, bool KeepIptc, TIOParamsVals& Params) {
  Params.ClearIptc = !KeepIptc;
  // Keeping EXIF refreshes its thumbnail instead of resetting it; IPTC is cleared unless kept.
  Params.UpdateExifThumbnail = KeepExif;
  Params.ResetExif = !KeepExif;
}

}  // namespace

void StateResolution(TIOParamsVals& Params, const imaging::ReaderParams& Source) {
  // A resolution already in Params, such as a by-size job's, wins; the source's resolution is used
  // only when it states both axes.
  if (Params.DpiX > 0 || Params.DpiY > 0) return;
  const bool Stated = Source.dpiX > 0 && Source.dpiY > 0;
  Params.DpiX = Stated ? Source.dpiX : imaging::kNoResolution;
  Params.DpiY = Stated ? Source.dpiY : imaging::kNoResolution;
}

std::uint8_t AutoIcoSizes(int LongSide) {
  // The icoSize16 bit is set even when LongSide is below every row value; only bits 0 to 5 are
  // tested, so bit 6 is never picked automatically.
  std::uint8_t sizes = icoSize16;
  for (int bit = 0; bit < 6; ++bit)
    if (kIcoSizeRows[bit].Value <= LongSide) sizes |= static_cast<std::uint8_t>(1u << bit);
  return sizes;
}

void ApplySaveParams(const TConvertInfo& Job, QImage& Image, TIOParamsVals& Params) {
  if (!Job.PFormatInfo) return;

  if (Job.PSizeInfo && Job.PSizeInfo->ResizeType == rtBySize) {
    if (const TResizeBySizeInfo* bySize = Job.PSizeInfo->bySize();
        bySize && bySize->Resolution > 0) {
      Params.DpiX = Params.DpiY = bySize->Resolution;
      // Dots per metre from dpi: 300 dpi gives 300 / 0.0254 = 11811.02, rounded to 11811. This
      // runs before the format branches because MergeAlpha and ReduceTo copy the picture's dots
      // per metre into their results.
      const int dpm = RoundHalfEven(bySize->Resolution / 0.0254);
      Image.setDotsPerMeterX(dpm);
      Image.setDotsPerMeterY(dpm);
    }
  }

  // The record is reached through the job's pointer, so the icon branch's AutoSize write changes
  // the record every later picture of the job reads.
  TFormatInfo& format = *Job.PFormatInfo;
  if (auto* jpg = std::get_if<TJpgFormatInfo>(&format)) {
    MergeAlpha(Image);
    Params.JPEG_Quality = jpg->Quality;
    Params.JPEG_Smooth = jpg->Smooth;
    Params.JPEG_OptimalHuffman = jpg->OptimalHuffman;
    Params.JPEG_Progressive = jpg->Progressive;
    ApplyMetadataRule(jpg->KeepExif, jpg->KeepIptc, Params);
  } else if (auto* bmp = std::get_if<TBmpFormatInfo>(&format)) {
    MergeAlpha(Image);
    Params.BMP_Compression = bmp->Compression;
    ApplyIndexedDepth(DepthBits(ifBmp, bmp->BitDepth), Image, Params);
  } else if (auto* png = std::get_if<TPngFormatInfo>(&format)) {
    Params.PNG_Interlaced = png->Interlaced;
    Params.PNG_Compression = png->Compression;
    Params.PNG_Filter = png->Filter;
    ApplyAlphaDepth(DepthBits(ifPng, png->BitDepth), Image, Params);
  } else if (auto* pdf = std::get_if<TPdfFormatInfo>(&format)) {
    MergeAlpha(Image);
    Params.PDF_PaperWidth = pdf->PageW;
    Params.PDF_PaperHeight = pdf->pageH;
    Params.PDF_Compression = pdf->Compression;
    Params.PDF_Title = pdf->Title;
    Params.PDF_Author = pdf->Author;
    Params.PDF_Subject = pdf->Subject;
    Params.PDF_Keywords = pdf->KeyWords;
    Params.PDF_Creator = pdf->Creator;
    Params.PDF_Producer = pdf->Producer;
  } else if (auto* tga = std::get_if<TTgaFormatInfo>(&format)) {
    // Any compression value above zero counts as compressed.
    Params.TGA_Compressed = tga->Compression > 0;
    ApplyAlphaDepth(DepthBits(ifTga, tga->BitDepth), Image, Params);
  } else if (auto* tif = std::get_if<TTiffFormatInfo>(&format)) {
    MergeAlpha(Image);
    Params.TIFF_Compression = tif->Compression;
    // Quality and zip level are copied only with the compression that uses them; other values stay
    // as Params held them.
    if (tif->Compression == kTiffCompressionJpeg) Params.TIFF_JPEGQuality = tif->JpegQuality;
    if (tif->Compression == kTiffCompressionZip) Params.TIFF_ZIPCompression = tif->ZipLevel;
    ApplyIndexedDepth(DepthBits(ifTiff, tif->BitDepth), Image, Params);
    ApplyMetadataRule(tif->KeepExif, tif->KeepIptc, Params);
  } else if (auto* gif = std::get_if<TGifFormatInfo>(&format)) {
    // No colour conversion: the GIF writer makes its own palette.
    Params.GIF_Action = kGifRestoreToPrevious;
    Params.GIF_DelayTime = gif->DelayTime;
    Params.GIF_Interlaced = gif->Interlaced;
  } else if (auto* pcx = std::get_if<TPcxFormatInfo>(&format)) {
    MergeAlpha(Image);
    Params.PCX_Compression = pcx->Compression;
    ApplyIndexedDepth(DepthBits(ifPcx, pcx->BitDepth), Image, Params);
  } else if (auto* ico = std::get_if<TIcoFormatInfo>(&format)) {
    if (ico->AutoSize) ico->Sizes = AutoIcoSizes(std::max(Image.width(), Image.height()));
    // Entries are listed with the 32-bit sizes first, then the same sizes at 8 bits when Colors256
    // is set. With size bits 0 and 2 this gives four entries in that order. The n bound keeps the
    // list's last slot empty.
    Params.ICO_Sizes.fill(TIcoListEntry{});
    int n = 0;
    for (int bits : {32, 8}) {
      if (bits == 8 && !ico->Colors256) break;
      for (int bit = 0; bit < 7 && n < kIcoListSize - 1; ++bit)
        if (ico->Sizes & (1u << bit)) Params.ICO_Sizes[n++] = {kIcoSizeRows[bit].Value, bits};
    }
  }
  // Psd: nothing to set.
}

}  // namespace lumora
