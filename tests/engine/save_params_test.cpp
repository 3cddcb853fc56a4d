// ApplySaveParams: what each format record puts into the writer parameters and what it does to
// the picture's alpha and colour depth, on small generated pictures.
#include "engine/save_params.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>
#include <vector>

using namespace lumora;

namespace {

// The variant's index is cast straight to TImageFormat, so the alternatives of TFormatInfo must
// stay in the enum's order. The record is moved into a new shared pointer that the job then holds.
TConvertInfo JobWith(TFormatInfo Format) {
  TConvertInfo job;
  job.Format = static_cast<TImageFormat>(Format.index());
  job.PFormatInfo = std::make_shared<TFormatInfo>(std::move(Format));
  return job;
}

// Pixel 0 half-transparent red, pixel 1 fully transparent black, pixel 2 opaque blue.
QImage AlphaStrip() {
  // Non-premultiplied ARGB32, so setPixel stores each alpha and colour exactly as given; the alpha
  // test converts a copy to premultiplied when it needs that input.
  QImage img(3, 1, QImage::Format_ARGB32);
  img.setPixel(0, 0, qRgba(255, 0, 0, 128));
  img.setPixel(1, 0, qRgba(0, 0, 0, 0));
  img.setPixel(2, 0, qRgba(0, 0, 255, 255));
  return img;
}

// Eight colours with no alpha, so each reduction really has to drop some.
QImage EightColours() {
  QImage img(8, 4, QImage::Format_RGB32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x)
      img.setPixel(x, y, qRgb((x & 1) * 255, (x & 2) * 127, (x & 4) * 63));
  return img;
}

// ICO_Sizes is a fixed-size array; the first default-constructed entry ends the list, and anything
// after it is ignored here.
std::vector<TIcoListEntry> IconList(const TIOParamsVals& p) {
  std::vector<TIcoListEntry> out;
  for (const TIcoListEntry& e : p.ICO_Sizes) {
    if (e == TIcoListEntry{}) break;
    out.push_back(e);
  }
  return out;
}

TEST(ApplySaveParams, WithoutFormatRecordTouchesNothing) {
  TConvertInfo job;  // no format record, but a resize that would set a resolution
  auto size = std::make_shared<TResizeInfo>();
  size->ResizeType = rtBySize;
  TResizeBySizeInfo bySize;
  bySize.Resolution = 300;
  size->PInfo = std::make_shared<TResizeSubInfo>(bySize);
  // With a format record present, this 300 would reach DpiX; expecting 0 below shows the resize is
  // not applied either without a record.
  job.PSizeInfo = size;

  QImage img = AlphaStrip();
  const QImage before = img;
  TIOParamsVals params;
  // A marker: it still reads 13 afterwards only if ApplySaveParams neither resets nor fills the
  // JPEG fields.
  params.JPEG_Quality = 13;
  ApplySaveParams(job, img, params);

  EXPECT_EQ(img, before);
  EXPECT_EQ(img.format(), QImage::Format_ARGB32);
  EXPECT_EQ(params.DpiX, 0);
  EXPECT_EQ(params.JPEG_Quality, 13);
  // 3 is the value of a fresh TIOParamsVals, so the strip's alpha channel was not reported as a
  // fourth sample.
  EXPECT_EQ(params.SamplesPerPixel, 3);
}

TEST(ApplySaveParams, ResolutionOnlyFromBySizeResizeWithPositiveResolution) {
  struct Case {
    const char* name;
    std::uint8_t type;
    bool bySizeRecord;
    std::int32_t resolution;
    std::int32_t expectedDpi;
  };
  // Only the first case yields a resolution. 0 and -5 in a by-size record, a by-percent record and
  // no resize all leave DpiX and DpiY at 0.
  const Case cases[] = {
      {"by size 300", rtBySize, true, 300, 300},   {"by size 0", rtBySize, true, 0, 0},
      {"by size negative", rtBySize, true, -5, 0}, {"by percent", rtByPercent, false, 0, 0},
      {"no resize", kResizeNone, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Psd sets no other field and leaves the picture's pixels alone, so only the resolution step
    // is measured.
    TConvertInfo job = JobWith(TPsdFormatInfo{});
    auto size = std::make_shared<TResizeInfo>();
    size->ResizeType = c.type;
    if (c.bySizeRecord) {
      TResizeBySizeInfo bySize;
      bySize.Resolution = c.resolution;
      size->PInfo = std::make_shared<TResizeSubInfo>(bySize);
    } else if (c.type == rtByPercent) {
      size->PInfo = std::make_shared<TResizeSubInfo>(TResizeByPercentInfo{});
    }
    job.PSizeInfo = size;

    QImage img = EightColours();
    // 1000 dots per metre is a distinct starting value, so a written resolution and a kept one can
    // be told apart.
    img.setDotsPerMeterX(1000);
    img.setDotsPerMeterY(1000);
    TIOParamsVals params;
    ApplySaveParams(job, img, params);
    EXPECT_EQ(params.DpiX, c.expectedDpi);
    EXPECT_EQ(params.DpiY, c.expectedDpi);
    // 300 dpi is 11811 dots per metre; otherwise the picture keeps its own.
    EXPECT_EQ(img.dotsPerMeterX(), c.expectedDpi ? 11811 : 1000);
    EXPECT_EQ(img.dotsPerMeterY(), c.expectedDpi ? 11811 : 1000);
  }
}

// Merge blends over white, drop keeps each pixel's own colour, and some formats keep the alpha.
TEST(ApplySaveParams, AlphaIsMergedDroppedOrKeptByFormat) {
  // Red at alpha 128 over white: green and blue become 255 × (255 − 128) / 255 = 127, while red
  // stays 255. Pixel 1, at alpha 0, turns fully white, and the opaque blue pixel is unchanged.
  const QRgb merged[3] = {qRgb(255, 127, 127), qRgb(255, 255, 255), qRgb(0, 0, 255)};
  // Dropping discards alpha without blending, so the fully transparent pixel comes out black
  // rather than white.
  const QRgb dropped[3] = {qRgb(255, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 255)};
  const QRgb kept[3] = {qRgba(255, 0, 0, 128), qRgba(0, 0, 0, 0), qRgba(0, 0, 255, 255)};
  struct Case {
    const char* name;
    TFormatInfo format;
    const QRgb* expected;
    bool alpha;
    std::int32_t samples;
  };
  // Gif and psd keep the alpha in the picture but report 3 samples per pixel; only png and tga at
  // 32 bits report 4.
  const Case cases[] = {
      {"jpg merges", TJpgFormatInfo{}, merged, false, 3},
      {"bmp 24-bit merges", TBmpFormatInfo{0, 0}, merged, false, 3},
      {"pdf merges", TPdfFormatInfo{}, merged, false, 3},
      {"tiff 24-bit merges", TTiffFormatInfo{}, merged, false, 3},
      {"tiff other depth merges only", TTiffFormatInfo{5, 7, 80, 0, true, true}, merged, false, 3},
      {"pcx 24-bit merges", TPcxFormatInfo{1, 0}, merged, false, 3},
      {"png 24-bit drops", TPngFormatInfo{1, 6, 0, false}, dropped, false, 3},
      {"tga 24-bit drops", TTgaFormatInfo{1, 0}, dropped, false, 3},
      {"png 32-bit keeps", TPngFormatInfo{0, 6, 0, false}, kept, true, 4},
      {"tga 32-bit keeps", TTgaFormatInfo{0, 0}, kept, true, 4},
      {"gif keeps", TGifFormatInfo{}, kept, true, 3},
      {"psd keeps", TPsdFormatInfo{}, kept, true, 3},
  };
  // The working picture may be premultiplied; drop must still give the unblended colour.
  for (QImage::Format input : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (input == QImage::Format_ARGB32 ? "" : ", premultiplied"));
      TConvertInfo job = JobWith(c.format);
      // Premultiplied, pixel 0 is stored as (128, 0, 0, 128), yet the dropped case expects (255,
      // 0, 0). The colour has to be un-premultiplied before the alpha is removed.
      QImage img = AlphaStrip().convertToFormat(input);
      TIOParamsVals params;
      ApplySaveParams(job, img, params);
      ASSERT_EQ(img.size(), QSize(3, 1));
      EXPECT_EQ(img.hasAlphaChannel(), c.alpha);
      if (!c.alpha) {
        // Either 24-bit layout passes; the test fixes only that no alpha channel remains.
        EXPECT_TRUE(img.format() == QImage::Format_RGB32 || img.format() == QImage::Format_RGB888);
      }
      for (int x = 0; x < 3; ++x) {
        // Reading through ARGB32 gives the same QRgb whatever format ApplySaveParams left. Where
        // alpha was dropped, the alpha byte is forced to 0xff so only colour is compared.
        const QRgb px = img.convertToFormat(QImage::Format_ARGB32).pixel(x, 0);
        EXPECT_EQ(c.alpha ? px : (px | 0xff000000u), c.expected[x]) << "pixel " << x;
      }
      // Every case here writes 8 bits per sample, including those that keep alpha.
      EXPECT_EQ(params.BitsPerSample, 8);
      EXPECT_EQ(params.SamplesPerPixel, c.samples);
    }
}

TEST(ApplySaveParams, ThirtyTwoBitDepthAddsOpaqueAlphaToOpaquePicture) {
  for (TFormatInfo format :
       {TFormatInfo{TPngFormatInfo{0, 6, 0, false}}, TFormatInfo{TTgaFormatInfo{0, 1}}}) {
    // Traced by the variant index, which is the image format.
    SCOPED_TRACE(format.index());
    TConvertInfo job = JobWith(format);
    QImage img = EightColours();
    const QImage source = img;
    TIOParamsVals params;
    ApplySaveParams(job, img, params);
    EXPECT_EQ(img.format(), QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        EXPECT_EQ(qAlpha(img.pixel(x, y)), 255);
        // RGB32 pixels already read back with alpha 0xff, so equality means the colours are
        // untouched and only an opaque alpha channel was added.
        EXPECT_EQ(img.pixel(x, y), source.pixel(x, y));
      }
    EXPECT_EQ(params.BitsPerSample, 8);
    EXPECT_EQ(params.SamplesPerPixel, 4);
  }
}

// Needs imaging::reduceColours.
TEST(ApplySaveParams, IndexedDepthsReduceColours) {
  struct Case {
    const char* name;
    TFormatInfo format;
    int maxColours;
    std::int32_t bits;
  };
  const Case cases[] = {
      {"bmp 256", TBmpFormatInfo{1, 0}, 256, 8},
      {"bmp 16", TBmpFormatInfo{2, 0}, 16, 4},
      {"bmp 2", TBmpFormatInfo{3, 0}, 2, 1},
      {"tiff 256", TTiffFormatInfo{1, 1, 80, 0, true, true}, 256, 8},
      {"tiff 16", TTiffFormatInfo{1, 2, 80, 0, true, true}, 16, 4},
      {"tiff 2", TTiffFormatInfo{1, 3, 80, 0, true, true}, 2, 1},
      {"pcx 16", TPcxFormatInfo{1, 2}, 16, 4},
      {"pcx 2", TPcxFormatInfo{1, 3}, 2, 1},
      {"png 256", TPngFormatInfo{2, 6, 0, false}, 256, 8},
      {"tga 256", TTgaFormatInfo{2, 0}, 256, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TConvertInfo job = JobWith(c.format);
    QImage img = EightColours();
    TIOParamsVals params;
    ApplySaveParams(job, img, params);
    // The picture is Indexed8 at every depth; the 4-bit and 1-bit depths appear only in
    // BitsPerSample.
    EXPECT_EQ(img.format(), QImage::Format_Indexed8);
    // An upper bound only: 256 and 16 can keep all eight colours, while the 2-colour cases must
    // merge them.
    EXPECT_LE(img.colorCount(), c.maxColours);
    EXPECT_EQ(img.size(), QSize(8, 4));
    // Bits are log2 of the colour count: 256 gives 8, 16 gives 4 and 2 gives 1.
    EXPECT_EQ(params.BitsPerSample, c.bits);
    EXPECT_EQ(params.SamplesPerPixel, 1);
  }
}

TEST(ApplySaveParams, IconListFromSizeSetAndAutoSizeStoredBack) {
  using E = TIcoListEntry;
  struct Case {
    const char* name;
    QSize picture;
    TIcoFormatInfo ico;
    std::uint8_t storedSizes;
    std::vector<E> list;
  };
  // The sizes a 40 × 30 picture takes; 48 is left out because it exceeds the long side of 40.
  const std::uint8_t small = icoSize32 | icoSize24 | icoSize16;
  const std::uint8_t all = 0x7f;
  // With AutoSize on, Sizes is rebuilt from the long side: the 5 × 3 case starts with icoSize256
  // yet stores only icoSize16. The list gives the 32-bit sizes largest first, then the same sizes
  // at 8 bits when the first flag is set, so seven sizes make fourteen entries.
  const Case cases[] = {
      {"40x30 auto", {40, 30}, {false, true, 0}, small, {{32, 32}, {24, 32}, {16, 32}}},
      {"40x30 auto 256 colours",
       {40, 30},
       {true, true, 0},
       small,
       {{32, 32}, {24, 32}, {16, 32}, {32, 8}, {24, 8}, {16, 8}}},
      {"long side decides, 30x48 takes 48",
       {30, 48},
       {false, true, 0},
       icoSize48 | small,
       {{48, 32}, {32, 32}, {24, 32}, {16, 32}}},
      {"tiny picture still gets 16", {5, 3}, {false, true, icoSize256}, icoSize16, {{16, 32}}},
      {"all sizes with 256 colours fill 14 entries",
       {300, 20},
       {true, true, 0},
       all,
       {{256, 32},
        {128, 32},
        {64, 32},
        {48, 32},
        {32, 32},
        {24, 32},
        {16, 32},
        {256, 8},
        {128, 8},
        {64, 8},
        {48, 8},
        {32, 8},
        {24, 8},
        {16, 8}}},
      {"chosen sizes kept without AutoSize",
       {40, 30},
       {false, false, static_cast<std::uint8_t>(icoSize256 | icoSize16)},
       icoSize256 | icoSize16,
       {{256, 32}, {16, 32}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TConvertInfo job = JobWith(c.ico);
    QImage img(c.picture, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    TIOParamsVals params;
    // A stale list from an earlier image must not survive.
    params.ICO_Sizes.fill(E{999, 24});
    ApplySaveParams(job, img, params);
    EXPECT_EQ(IconList(params), c.list);
    // The list must leave room for its terminator, and the entry right after it must be empty, so
    // none of the stale 999 entries remain.
    ASSERT_LT(c.list.size(), params.ICO_Sizes.size());
    EXPECT_EQ(params.ICO_Sizes[c.list.size()], E{});
    // std::get throws if the job's record is no longer a TIcoFormatInfo; the sizes chosen are
    // written back into the job's own record.
    EXPECT_EQ(std::get<TIcoFormatInfo>(*job.PFormatInfo).Sizes, c.storedSizes);
    EXPECT_EQ(img.size(), c.picture);  // the writer resamples, not this step
  }
}

TEST(ApplySaveParams, TiffUsesQualityOnlyForJpegAndLevelOnlyForZip) {
  struct Case {
    const char* name;
    std::int32_t compression;
    std::int32_t expectedQuality;
    std::int32_t expectedZip;
  };
  // A field still at these defaults was not written by ApplySaveParams.
  const TIOParamsVals defaults;
  const Case cases[] = {
      {"zip max", 9, defaults.TIFF_JPEGQuality, 2},
      {"jpeg", 7, 33, defaults.TIFF_ZIPCompression},
      {"lzw", 5, defaults.TIFF_JPEGQuality, defaults.TIFF_ZIPCompression},
      {"deflate", 10, defaults.TIFF_JPEGQuality, defaults.TIFF_ZIPCompression},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTiffFormatInfo tif;
    tif.Compression = c.compression;
    // 33 and 2 differ from the defaults, so a copied value shows.
    tif.JpegQuality = 33;
    tif.ZipLevel = 2;
    TConvertInfo job = JobWith(tif);
    QImage img = EightColours();
    TIOParamsVals params;
    ApplySaveParams(job, img, params);
    EXPECT_EQ(params.TIFF_Compression, c.compression);
    EXPECT_EQ(params.TIFF_JPEGQuality, c.expectedQuality);
    EXPECT_EQ(params.TIFF_ZIPCompression, c.expectedZip);
  }
}

TEST(ApplySaveParams, MetadataRuleForJpegAndTiff) {
  struct Case {
    bool keepExif;
    bool keepIptc;
  };
  // All four combinations, so each keep flag is shown to drive its own fields and not the other's.
  const Case cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  for (bool tiff : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(tiff ? "tiff" : "jpg") + " exif " + (c.keepExif ? "1" : "0") +
                   " iptc " + (c.keepIptc ? "1" : "0"));
      TFormatInfo format;
      if (tiff)
        format = TTiffFormatInfo{0, 0, 80, 0, c.keepExif, c.keepIptc};
      else
        format = TJpgFormatInfo{80, 0, false, false, c.keepExif, c.keepIptc};
      TConvertInfo job = JobWith(format);
      QImage img = EightColours();
      TIOParamsVals params;
      ApplySaveParams(job, img, params);
      EXPECT_EQ(params.ClearIptc, !c.keepIptc);
      EXPECT_EQ(params.ResetExif, !c.keepExif);
      // The thumbnail update follows the EXIF keep flag, the inverse of ResetExif.
      EXPECT_EQ(params.UpdateExifThumbnail, c.keepExif);
    }
}

TEST(ApplySaveParams, CopiesEachFormatsOptions) {
  // Each format gets a fresh job, picture and parameter set, so nothing from an earlier call leaks
  // into the next.
  const auto apply = [](TFormatInfo format) {
    TConvertInfo job = JobWith(std::move(format));
    QImage img = EightColours();
    TIOParamsVals params;
    ApplySaveParams(job, img, params);
    return params;
  };
  {
    // Each field gets a distinct value, so a swapped copy would show.
    const TIOParamsVals p = apply(TJpgFormatInfo{55, 12, true, true, true, true});
    EXPECT_EQ(p.JPEG_Quality, 55);
    EXPECT_EQ(p.JPEG_Smooth, 12);
    EXPECT_TRUE(p.JPEG_OptimalHuffman);
    EXPECT_TRUE(p.JPEG_Progressive);
  }
  EXPECT_EQ(apply(TBmpFormatInfo{0, 1}).BMP_Compression, 1);
  {
    const TIOParamsVals p = apply(TPngFormatInfo{1, 9, 4, true});
    EXPECT_TRUE(p.PNG_Interlaced);
    EXPECT_EQ(p.PNG_Compression, 9);
    EXPECT_EQ(p.PNG_Filter, 4);
  }
  {
    TPdfFormatInfo pdf;
    pdf.Compression = 4;
    pdf.PageW = 612;
    pdf.pageH = 792;
    pdf.Title = "T";
    pdf.Author = "A";
    pdf.Subject = "S";
    pdf.KeyWords = "K";
    pdf.Creator = "Lumora Image Converter";
    pdf.Producer = "P";
    const TIOParamsVals p = apply(pdf);
    EXPECT_EQ(p.PDF_PaperWidth, 612);
    EXPECT_EQ(p.PDF_PaperHeight, 792);
    EXPECT_EQ(p.PDF_Compression, 4);
    EXPECT_EQ(p.PDF_Title, "T");
    EXPECT_EQ(p.PDF_Author, "A");
    EXPECT_EQ(p.PDF_Subject, "S");
    EXPECT_EQ(p.PDF_Keywords, "K");
    EXPECT_EQ(p.PDF_Creator, "Lumora Image Converter");
    EXPECT_EQ(p.PDF_Producer, "P");
  }
  // The tga record's second field turns compression on at 1 and off at 0.
  EXPECT_TRUE(apply(TTgaFormatInfo{1, 1}).TGA_Compressed);
  EXPECT_FALSE(apply(TTgaFormatInfo{1, 0}).TGA_Compressed);
  {
    const TIOParamsVals p = apply(TGifFormatInfo{25, true, true});
    // With these fields, the action becomes kGifRestoreToPrevious and the delay is copied as
    // given.
    EXPECT_EQ(p.GIF_Action, kGifRestoreToPrevious);
    EXPECT_EQ(p.GIF_DelayTime, 25);
    EXPECT_TRUE(p.GIF_Interlaced);
  }
  EXPECT_EQ(apply(TPcxFormatInfo{0, 0}).PCX_Compression, 0);
  {
    // Psd sets nothing and leaves the picture as it is.
    TConvertInfo job = JobWith(TPsdFormatInfo{});
    QImage img = EightColours();
    const QImage before = img;
    TIOParamsVals params;
    params.JPEG_Quality = 13;
    ApplySaveParams(job, img, params);
    EXPECT_EQ(img, before);
    EXPECT_EQ(params.JPEG_Quality, 13);
    // Still 0, as on a fresh parameter set: psd did not touch the GIF fields either.
    EXPECT_EQ(params.GIF_Action, 0);
  }
}

}  // namespace
