// Resize settings turned into sizes, the two resize steps of a conversion, and the resize presets.
//
// Shared rules of the size functions: a computed size is rounded to the nearest integer with
// halves to even unless the rule truncates (ScaleToFit, FitCrop). Settings pointers may be null,
// meaning "no resize" / "no border". Functions with out parameters leave them as they were when
// they have nothing to compute. "Stored size" is the pixel size read from the source file; the
// image steps work on the engine's current working image instead. An image operation the library
// refuses (a size below 1) leaves the working image as it was. Nothing here throws or needs a
// window, so the engine, the preview and the command line share it.
#pragma once

#include "base/records.h"
#include "imaging/image.h"
#include "imaging/ops/geometry_ops.h"

#include <QImage>
#include <QList>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

namespace lumora {

// A named preset; Info->PInfo holds the preset's by-size or by-percent sub-record.
struct TResizePreset {
  QString Name;
  std::shared_ptr<TResizeInfo> Info;
};

// The share of the final canvas that the picture leaves blank, per axis (32-bit floats, as the
// watermark placement reads them).
struct TBlankScale {
  float X = 0;
  float Y = 0;
};

// The image library's filter for a Filter code (0 nearest, 1 bilinear, 2 bicubic); an unknown
// code falls back to bilinear, the panel's default.
imaging::ResampleFilter ResampleFilterOf(int Filter);

// The box of a by-size setting in pixels, after the unit conversion and the optional switch to
// the orientation of an Ow x Oh image.
void GetResizeBox(const TResizeBySizeInfo& Info, int Ow, int Oh, int& Width, int& Height);

// (Box - Picture) / Box per axis; an axis whose box is 0 stays 0.
TBlankScale BlankFraction(QSize Box, QSize Picture);

class TKtResizeManager {
 public:
  // Takes the preset folder when it exists or can be created; otherwise no presets will load.
  bool Init(const QString& PresetPath);
  // Reads every ".xml" file (any case) directly in the preset folder, in file-name order
  // (case-insensitive, then case-sensitive to break ties), replacing presets loaded before. A file
  // that cannot be read, is not well-formed or holds an attribute that is not a whole number is
  // skipped as a whole and reported in LoadErrors(); the other files still load. Returns true when
  // no file was skipped.
  bool LoadResizePreset();
  void Shutdown() {}

  const QString& PresetPath() const { return FPresetPath; }
  const QStringList& LoadErrors() const { return FLoadErrors; }

  // Percent presets sorted by Percent ascending (equal ones in load order); size presets in load
  // order. Null when the index is outside the list.
  int PercentPresetCount() const { return static_cast<int>(FPercentPresets.size()); }
  int SizePresetCount() const { return static_cast<int>(FSizePersets.size()); }
  const TResizePreset* GetPercentPreset(int Index) const;
  const TResizePreset* GetSizePreset(int Index) const;

  // The size the settings give an Ow x Oh image (the box itself for Stretch, Center and Crop),
  // after the enlarge/reduce policy. Without settings: Ow x Oh.
  static void GetResizeSize(int Ow, int Oh, const TResizeInfo* Info, int& Width, int& Height);
  // The size the picture itself is resampled to: inside the box for Center, covering it for Crop,
  // otherwise GetResizeSize.
  static void GetResampleSize(int Ow, int Oh, const TResizeInfo* Info, int& Width, int& Height);
  // Ow x Oh scaled proportionally to cover Iw x Ih, each side truncated and at least 1; nothing
  // is written when Ow or Oh is 0.
  static void FitCrop(int Ow, int Oh, int Iw, int Ih, int& W, int& H);
  // Output size for naming and for the output-size check: the resized stored size plus the four
  // border values taken as pixels whatever the border method (when the border is on).
  static void GetTargertSize(const TResizeInfo* PRs, const TBorderInfo* Pb,
                             const imaging::ReaderParams& Params, int& Tw, int& Th);

  // The canvas of the Center rule for an image stored at Ow x Oh: the box plus the border. False
  // (W and H untouched) when the setting is not Center or the box equals the stored size.
  static bool GetCenterCanvasSize(const TResizeInfo* Info, const TBorderInfo* BorderInfo, int Ow,
                                  int Oh, int& W, int& H);

  // First resize step: resamples the working image to GetResampleSize of its stored size (its
  // current size when Stored is not given); for the Crop rule the result is then cut to the box
  // around the centre, any new area taking Background (the working view's background colour).
  // A picture decoded at a reduced size comes out at exactly the size of a full decode.
  static void ResampleImage(const TResizeInfo* Info, QImage& Image,
                            QRgb Background = qRgb(255, 255, 255), QSize Stored = QSize());
  // Second resize step, after the border: for the Center rule, centres the working image on the
  // canvas of GetCenterCanvasSize(Stored) filled with the setting's opaque Background.
  static void ResizeImage(const TResizeInfo* Info, const TBorderInfo* BorderInfo, QImage& Image,
                          QSize Stored);

 private:
  QString FPresetPath;
  QList<TResizePreset> FPercentPresets;
  QList<TResizePreset> FSizePersets;
  QStringList FLoadErrors;
};

// Output size of a listed image as the engine's size check and the main window's info bar see it:
// the resized stored size plus the border, pixel widths as they are, percent widths as
// round((Left + Right) x RW / 100) and round((Top + Bottom) x RH / 100) of the resampled size.
// Without border settings the result is 0 x 0.
void GetOutputSize(const TResizeInfo* Resize, const TBorderInfo* Border, int Ow, int Oh, int& Tw,
                   int& Th);

// The largest width and the largest height (independently) of the output sizes after the crop;
// 0 x 0 for an empty list. The canvas size of an animated GIF in one document.
QSize GetLargestOutputSize(const QList<QSize>& OutputSizes, const TCropInfo* Crop);

// Unit codes of TResizeBySizeInfo::Unit.
inline constexpr int kUnitPixel = 0;
inline constexpr int kUnitInch = 1;
inline constexpr int kUnitMillimetre = 2;

// A width or height of the resize panel converted between units at Resolution DPI. A conversion
// that would divide by a resolution below 1 leaves the value as it is.
double ConvertResizeUnit(double Value, int FromUnit, int ToUnit, int Resolution);
// The range the panel accepts for a width or height: 1 to 9999 pixels, expressed in Unit.
void GetResizeUnitBounds(int Unit, int Resolution, double& Min, double& Max);

}  // namespace lumora
