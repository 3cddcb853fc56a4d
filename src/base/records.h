// The job and settings records shared by the whole program: what one conversion does, each edit's
// settings, a saved profile and the image-list requests.
//
// Records are plain data. A "pointer" field is a std::shared_ptr that is null when that setting is
// off or absent: a copy of a record shares its targets with the original, which is how the engine's
// copy of a job and the caller's see the same sub-records. String lists are values, so code that
// must share a job's lists with its caller takes the record by reference. Colours are 0x00BBGGRR
// (`TColor`), layer colours 0xAARRGGBB (`TArgb`). Strings are QString (UTF-16).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <variant>

namespace lumora {

using TColor = std::uint32_t;  // 0x00BBGGRR
using TArgb = std::uint32_t;   // 0xAARRGGBB

// ---- Enumerations (ordinal values from 0, stored in one byte) ----

enum TImageFormat : std::uint8_t {
  ifJpg,
  ifBmp,
  ifPng,
  ifPdf,
  ifTga,
  ifTiff,
  ifGif,
  ifPsd,
  ifPcx,
  ifIco
};
inline constexpr int kImageFormatCount = 10;

enum TRemoveImagesMode : std::uint8_t { mdRemoveSelected, mdRemoveAll };
enum TAddImagesMode : std::uint8_t { mdAddSelected, mdAddFolder };
enum TSortMode : std::uint8_t { smByName, smByDateModified, smByType, smBySize };
enum TSortType : std::uint8_t { stAscend, stDescend };
enum TLayerType : std::uint8_t { ltNone, ltImage, ltText };

// A stored value of 255 (kResizeNone) means no resize.
enum TResizeType : std::uint8_t { rtBySize, rtByPercent };
inline constexpr std::uint8_t kResizeNone = 255;

enum TAlignMode : std::uint8_t {
  amTopLeft,
  amTopCenter,
  amTopRight,
  amCenterLeft,
  amCenter,
  amCenterRight,
  amButtomLeft,
  amButtomCenter,
  amButtomRight
};
enum TStringAlign : std::uint8_t { saLeft, saCenter, saRight };
enum ConvertMode : std::uint8_t { cmMiniMode, cmNormalMode };
enum TWrapMode : std::uint8_t { wmManual, wmTile };
enum TCropOrientation : std::uint8_t { coFit, coHorizontal, coVertical };
enum TManagerStatus : std::uint8_t { msIdle, msLoad, msConvert };

// ---- Format records of a job (indices point into the option lists of each format page) ----

struct TJpgFormatInfo {
  std::int32_t Quality = 80;
  std::int32_t Smooth = 0;
  bool OptimalHuffman = false;
  bool Progressive = false;
  bool KeepExif = true;
  bool KeepIptc = true;

  bool operator==(const TJpgFormatInfo&) const = default;
};

struct TBmpFormatInfo {
  std::int32_t BitDepth = 0;
  std::int32_t Compression = 0;

  bool operator==(const TBmpFormatInfo&) const = default;
};

struct TPngFormatInfo {
  std::int32_t BitDepth = 0;
  std::int32_t Compression = 6;
  std::int32_t Filter = 0;
  bool Interlaced = false;

  bool operator==(const TPngFormatInfo&) const = default;
};

struct TPdfFormatInfo {
  std::int32_t Compression = 0;
  // Points of 1/72 inch; the panel starts on A4.
  std::int32_t PageW = 595;
  std::int32_t pageH = 842;
  QString Author;
  QString Creator;
  QString KeyWords;
  QString Producer;
  QString Subject;
  QString Title;

  bool operator==(const TPdfFormatInfo&) const = default;
};

struct TTgaFormatInfo {
  std::int32_t BitDepth = 0;
  std::int32_t Compression = 0;

  bool operator==(const TTgaFormatInfo&) const = default;
};

struct TTiffFormatInfo {
  std::int32_t Compression = 1;
  std::int32_t BitDepth = 0;
  std::int32_t JpegQuality = 80;
  std::int32_t ZipLevel = 0;
  bool KeepExif = true;
  bool KeepIptc = true;

  bool operator==(const TTiffFormatInfo&) const = default;
};

struct TGifFormatInfo {
  std::int32_t DelayTime = 10;  // hundredths of a second between frames
  bool Animated = false;        // written by the mini window only
  bool Interlaced = false;

  bool operator==(const TGifFormatInfo&) const = default;
};

// Carries no option, but must be present: without a format record no writer parameters are set.
struct TPsdFormatInfo {
  bool operator==(const TPsdFormatInfo&) const = default;
};

struct TPcxFormatInfo {
  std::int32_t Compression = 1;  // 0 none, 1 run-length
  std::int32_t BitDepth = 0;

  bool operator==(const TPcxFormatInfo&) const = default;
};

// Bits of TIcoFormatInfo::Sizes.
enum TIcoSizeBit : std::uint8_t {
  icoSize256 = 1 << 0,
  icoSize128 = 1 << 1,
  icoSize64 = 1 << 2,
  icoSize48 = 1 << 3,
  icoSize32 = 1 << 4,
  icoSize24 = 1 << 5,
  icoSize16 = 1 << 6,
};

struct TIcoFormatInfo {
  bool Colors256 = false;  // also store 8-bit images
  bool AutoSize = true;
  std::uint8_t Sizes = 0;  // TIcoSizeBit set

  bool operator==(const TIcoFormatInfo&) const = default;
};

// The format record of a job; the alternative's index is the TImageFormat ordinal.
using TFormatInfo =
    std::variant<TJpgFormatInfo, TBmpFormatInfo, TPngFormatInfo, TPdfFormatInfo, TTgaFormatInfo,
                 TTiffFormatInfo, TGifFormatInfo, TPsdFormatInfo, TPcxFormatInfo, TIcoFormatInfo>;

// ---- Resize ----

struct TResizeBySizeInfo {
  float Width = 0;                 // in Unit
  float Height = 0;                // in Unit
  std::uint8_t Unit = 0;           // 0 pixels, 1 inches, 2 millimetres
  std::int32_t Resolution = 0;     // DPI; when > 0 also written into the output
  std::uint8_t Rule = 0;           // 0 fit, 1 stretch, 2 centre on a canvas, 3 crop to the box
  bool Switch = false;             // swap width and height to follow the image's orientation
  std::uint8_t Mode = 0;           // 0 enlarge or reduce, 1 only enlarge, 2 only reduce
  std::int32_t Filter = 1;         // 0 nearest, 1 bilinear, 2 bicubic
  TColor Background = 0x00FFFFFF;  // fill for rules 2 and 3 only
};

struct TResizeByPercentInfo {
  std::int32_t Percent = 100;
  std::int32_t Filter = 1;
};

// The sub-record a TResizeInfo points to.
using TResizeSubInfo = std::variant<TResizeBySizeInfo, TResizeByPercentInfo>;

struct TResizeInfo {
  std::uint8_t ResizeType = kResizeNone;  // TResizeType, or kResizeNone
  // The sub-record that matches ResizeType; null when there is no resize.
  std::shared_ptr<TResizeSubInfo> PInfo;
  // 0, except for an animated GIF in one document: the animation's canvas size.
  std::int32_t Width = 0;
  std::int32_t Height = 0;

  // The sub-record when it is of that kind, else null.
  const TResizeBySizeInfo* bySize() const {
    return PInfo ? std::get_if<TResizeBySizeInfo>(PInfo.get()) : nullptr;
  }
  TResizeBySizeInfo* bySize() {
    return PInfo ? std::get_if<TResizeBySizeInfo>(PInfo.get()) : nullptr;
  }
  const TResizeByPercentInfo* byPercent() const {
    return PInfo ? std::get_if<TResizeByPercentInfo>(PInfo.get()) : nullptr;
  }
  TResizeByPercentInfo* byPercent() {
    return PInfo ? std::get_if<TResizeByPercentInfo>(PInfo.get()) : nullptr;
  }
};

// ---- Watermarks ----

struct TTextInfo {
  QStringList Text;  // the lines as typed, with wildcards
  bool EdgeEnable = true;
  float EdgeThickness = 40;
  TArgb EdgeColor = 0xFFFFFFFF;
  QString FontName;
  TArgb FontColor = 0xFF000000;
  std::int32_t FontStyle = 0;  // bit 0 bold, 1 italic, 2 underline, 3 strikeout
  TStringAlign FontAlign = saLeft;
  std::int32_t Count = 0;  // index of the image being stamped, set by the engine
  bool IsPre = false;      // true while drawing the preview
  // One list of expanded lines per source image, same index as SrcFiles.
  QList<QStringList> WarterMarkList;
};

struct TShadowInfo {
  std::int32_t Angle = 0;     // degrees
  std::int32_t Distance = 0;  // percent of the layer's shorter side
  std::int32_t Opacity = 0;   // percent
  float Blur = 0;             // blur radius in pixels of the shadow picture
  TColor Color = 0;
};

struct TAlignInfo {
  TAlignMode ModeIdx = amCenter;
  std::int32_t OffsetX = 0;
  std::int32_t OffsetY = 0;
};

struct TTextWatermarkInfo {
  TTextInfo TextInfo;
  std::shared_ptr<TShadowInfo> Shadow;  // null: no shadow
  TAlignInfo Align;
  TWrapMode Mode = wmManual;
  float Scale = 50;
  float Rotate = 0;  // degrees
  std::int32_t Gap = 0;
  std::int32_t Opacity = 85;  // 0 to 100
};

struct TImageWatermarkInfo {
  QString ImageFileName;
  std::shared_ptr<TShadowInfo> Shadow;
  TAlignInfo Align;
  TWrapMode Mode = wmManual;
  float Scale = 50;
  float rotate = 0;  // degrees
  std::int32_t Gap = 0;
  std::int32_t Opacity = 85;
};

struct TWatermarkInfo {
  std::shared_ptr<TTextWatermarkInfo> TwmInfo;   // null: text watermark off
  std::shared_ptr<TImageWatermarkInfo> IwmInfo;  // null: image watermark off
};

// ---- Correction, crop, border, rename, rotation ----

struct TCorrectionInfo {
  std::int32_t Brightness = 0;
  std::int32_t Contrast = 0;
  std::int32_t Saturation = 0;
  std::int32_t Blur = 0;  // at most one of Blur and Sharpen is non-zero
  std::int32_t Sharpen = 0;
  bool Grayscale = false;
  bool IsPre = false;  // true while correcting the preview
};

struct TCropAutoInfo {
  std::int32_t RatioIdx = 0;  // ratio preset; 0 for a ratio typed by the user
  std::int32_t ScaleWidth = 1;
  std::int32_t ScaleHeight = 1;
  TCropOrientation Orientation = coFit;
};

struct TCropManualInfo {
  std::int32_t Top = 0;   // percent of the image's height
  std::int32_t Left = 0;  // percent of the image's width
  std::int32_t Width = 100;
  std::int32_t Height = 100;
};

// Exactly one of the two is set.
struct TCropInfo {
  std::shared_ptr<TCropAutoInfo> PCropAuto;
  std::shared_ptr<TCropManualInfo> PCropManual;
};

struct TBorderInfo {
  std::int32_t Left = 0;
  std::int32_t Right = 0;
  std::int32_t Top = 0;
  std::int32_t Bottom = 0;
  TColor Color = 0;
  std::int32_t BorderMethod = 0;  // 0 pixels, 1 percent of the width (left, right) / height
  bool ApplyBorder = false;
  bool Mode = false;  // advanced settings in use; profiles only
};

struct TRenameInfo {
  std::int32_t Index = 1;  // 0 "Custom", 1 "Original Name", 2 "Original Name + Counter"
  QString Wild;
  bool IsAdvance = false;
};

struct TRotateInfo {
  QString FileName;
  float Rotate = 0;  // degrees, positive counter-clockwise
};

// At most one entry per file name (exact, case-sensitive); a file without one has angle 0.
struct TRotateInfoList {
  QList<TRotateInfo> InfoList;
};

struct TAddImageInfo {
  TAddImagesMode Mode = mdAddSelected;
  QStringList ImageFiles;  // for mdAddSelected
  QString Dir;             // for mdAddFolder
  bool Recursive = false;
};

// ---- The job ----

struct TConvertInfo {
  QString ProgramName;  // neither caller sets it, no step reads it
  QString DesFolder;
  // One-document mode: the base name of the single output; otherwise the rename pattern.
  QString EdtName;
  std::int32_t ImageCount = 0;
  TImageFormat Format = ifJpg;
  QStringList SrcFiles;
  // One per source: the full output path, or kSkipOutput. Empty in one-document mode.
  QStringList DesFiles;
  std::shared_ptr<TFormatInfo> PFormatInfo;
  std::shared_ptr<TResizeInfo> PSizeInfo;
  std::shared_ptr<TRotateInfoList> PRotate;  // null in mini mode
  std::shared_ptr<TWatermarkInfo> PWMInfo;
  std::shared_ptr<TCorrectionInfo> PCorrect;
  std::shared_ptr<TBorderInfo> PBorder;
  std::shared_ptr<TCropInfo> PCrop;  // null: no crop
  std::int32_t PreNameIdx = 1;       // 0 pattern, 1 source name, 2 source name + "_" + counter
  std::int32_t sufNameIdx = 0;       // reserved
  bool InOneDoc = false;             // one PDF, multi-page TIFF or animated GIF
  // Who shows progress. The mini window's progress bar and file-name label are reached through
  // the run observer rather than through widget pointers in the job.
  lumora::ConvertMode ConvertMode = cmNormalMode;
};

// Marks, in DesFiles, a source that must not be written.
inline const QString kSkipOutput = QStringLiteral("skip");

struct TConvertReturnInfo {
  std::int32_t Converted = 0;
  std::int32_t Total = 0;
};

// ---- Profiles ----

// Profile format records that differ from the job's; the other formats keep the job records.
struct TPdfProfileFormatInfo {
  std::int32_t PageSizeIndex = 4;  // into the page-size list of the PDF page; 4 is A4
  std::int32_t Compression = 0;
  bool InOneDoc = false;

  bool operator==(const TPdfProfileFormatInfo&) const = default;
};

struct TTiffProfileFormatInfo {
  std::int32_t Compression = 1;
  bool InOneDoc = false;
  std::int32_t BitDepth = 0;
  std::int32_t JpegQuality = 80;
  std::int32_t ZipLevel = 0;
  bool KeepExif = true;
  bool KeepIptc = true;

  bool operator==(const TTiffProfileFormatInfo&) const = default;
};

struct TGifProfileFormatInfo {
  std::int32_t DelayMs = 100;  // as typed; kept only when animated
  bool Animated = false;
  bool Interlaced = false;

  bool operator==(const TGifProfileFormatInfo&) const = default;
};

// The format record of a profile; the alternative's index is the TImageFormat ordinal.
using TProfileFormatInfo =
    std::variant<TJpgFormatInfo, TBmpFormatInfo, TPngFormatInfo, TPdfProfileFormatInfo,
                 TTgaFormatInfo, TTiffProfileFormatInfo, TGifProfileFormatInfo, TPsdFormatInfo,
                 TPcxFormatInfo, TIcoFormatInfo>;

struct TProfile {
  TImageFormat Format = ifJpg;
  QString Name;
  QString Category;     // written empty
  QString Description;  // written empty
  std::shared_ptr<TProfileFormatInfo> FormatPointer;
  std::shared_ptr<TResizeInfo> SizePointer;
  std::shared_ptr<TWatermarkInfo> WatermarkPointer;
  std::shared_ptr<TCorrectionInfo> CorrectionPointer;
  std::shared_ptr<TRenameInfo> RenamePointer;
  std::shared_ptr<TBorderInfo> BorderPointer;
  std::shared_ptr<TCropInfo> CropPointer;
};

}  // namespace lumora
