// TKtLayer: a picture placed in a rectangle that can be moved, resized, aligned against a
// background area, rotated about its axis, faded, given a drop shadow or tiled over an area.
// Subclasses only produce the picture (FBmp and, for text, FShadowBmp).
//
// Coordinates are pixels of the surface the caller draws on (preview client pixels or output
// image pixels), x to the right, y down. The shown picture is the rectangle (FX, FY, FWidth,
// FHeight) turned by FRotate degrees clockwise about FAxis. Zero sizes and ratios are guarded
// (the operation does nothing), never reported.
#pragma once

#include "base/records.h"

#include <QImage>
#include <QMargins>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <cstdint>
#include <memory>

class QPainter;

namespace lumora {

class TKtTracker;

enum TTrackerNode : std::uint8_t {
  tnNW,
  tnNC,
  tnNE,
  tnCW,
  tnCE,
  tnSW,
  tnSC,
  tnSE,
  tnRotate,
  tnNone
};

class TKtLayer {
 public:
  TKtLayer();
  virtual ~TKtLayer();
  TKtLayer(const TKtLayer&) = delete;
  TKtLayer& operator=(const TKtLayer&) = delete;

  // Prepares the picture (subclass specific).
  virtual void Init() = 0;

  // Re-centres the axis without moving what is shown.
  void UpdateAxis();
  // Places the rectangle against a background area of BackWidth x BackHeight whose top-left
  // corner is Origin; offsets are percentages of the background.
  void Align(float BackWidth, float BackHeight, const TAlignInfo& Align, QPointF Origin);

  // Fit inside the background at Scale percent, keeping the anchor point Am.
  virtual void Resize(TAlignMode Am, float Scale, float BackWidth, float BackHeight);
  // Size by area (width x height = Size), keeping the anchor point Am.
  void Resize(TAlignMode Am, float Size);
  // Drag of a tracker handle to the cursor; the caller runs UpdateAxis afterwards.
  virtual void Resize(TTrackerNode Node, std::int32_t CursorX, std::int32_t CursorY);

  void ResizeUnitImage(float Scale, float BackWidth, float BackHeight);
  void ResizeUnitImage(float Size);
  // Rebuilds the tile cells (picture and shadow with their opacities baked in).
  void UpdateUnitImage();

  // Drag by the cursor from CursorOrigin.
  virtual void Move(std::int32_t CursorX, std::int32_t CursorY);
  // Absolute placement; the axis becomes the centre (no rotation compensation).
  void MoveTo(float X, float Y);

  void SetThumbSize(std::int32_t Width, std::int32_t Height);

  bool CursorInRect(std::int32_t X, std::int32_t Y) const;
  TTrackerNode CursorInTracker(std::int32_t X, std::int32_t Y) const;

  // Null disables the shadow; otherwise copies the shadow settings (the offset is not
  // recomputed here).
  virtual void UpdateShadowInfo(const TShadowInfo* PShadow);
  void UpdateShadowPosition();

  // The preview's drawing (ignores tile mode).
  void Render(QPainter& Graphics);
  // The conversion's drawing: manual or tiled over the painter's current clip.
  void Render(QPainter& Graphics, QPointF Origin);

  // ---- properties ----
  float X() const { return FX; }
  float Y() const { return FY; }
  void SetX(float Value) { FX = Value; }
  void SetY(float Value) { FY = Value; }
  float Width() const { return FWrapMode == wmTile ? FUnitWidth : FWidth; }
  float Height() const { return FWrapMode == wmTile ? FUnitHeight : FHeight; }
  void SetWidth(float Value);
  void SetHeight(float Value);
  float RectWidth() const { return FWidth; }
  float RectHeight() const { return FHeight; }
  float UnitWidth() const { return FUnitWidth; }
  float UnitHeight() const { return FUnitHeight; }
  std::int32_t UnitGap() const { return FUnitGap; }
  void SetUnitGap(std::int32_t Value) { FUnitGap = Value; }
  float ShadowX() const { return FShadowX; }
  float ShadowY() const { return FShadowY; }
  QPointF Axis() const { return FAxis; }
  QPointF CursorOrigin() const { return FCursorOrigin; }
  void SetCursorOrigin(QPointF Value) { FCursorOrigin = Value; }
  float Ratio() const { return FRatio; }
  float MinWidth() const { return FMinWidth; }
  float MinHeight() const { return FMinHeight; }
  bool Croped() const { return FCroped; }
  void SetCroped(bool Value) { FCroped = Value; }
  bool AspectRatio() const { return FAspectRatio; }
  void SetAspectRatio(bool Value) { FAspectRatio = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  bool ShadowEnable() const { return FShadowEnable; }
  bool Selectable() const { return FSelectable; }
  void SetSelectable(bool Value) { FSelectable = FWrapMode == wmTile ? false : Value; }
  bool Selected() const { return FSelected; }
  void SetSelected(bool Value) { FSelected = Value; }
  double Rotate() const { return FRotate; }
  void SetRotate(double Value) { FRotate = Value; }
  std::int32_t Opacity() const { return FOpacity; }
  void SetOpacity(std::int32_t Value);
  TWrapMode WrapMode() const { return FWrapMode; }
  void SetWrapMode(TWrapMode Value);
  TKtTracker& Tracker() const { return *FTracker; }
  const QImage& Bmp() const { return FBmp; }
  const QImage& ShadowBmp() const { return FShadowBmp; }
  const QImage& UnitBmp() const { return FUnitBmp; }
  const QImage& UnitShadowBmp() const { return FUnitShadowBmp; }
  std::int32_t ThumbWidth() const { return FThumbWidth; }
  std::int32_t ThumbHeight() const { return FThumbHeight; }
  std::int32_t ShadowOpacity() const { return FShadowOpacity; }
  void SetShadowOpacity(std::int32_t Value) { FShadowOpacity = Value; }
  long double ShadowAngle() const { return FShadowAngle; }
  void SetShadowAngle(long double Value);
  long double ShadowBlur() const { return FShadowBlur; }
  virtual void SetShadowBlur(long double Value) { FShadowBlur = Value; }
  std::int32_t ShadowDistance() const { return FShadowDistance; }
  void SetShadowDistance(std::int32_t Value);
  TColor ShadowColor() const { return FShadowColor; }
  virtual void SetShadowColor(TColor Value) { FShadowColor = Value; }

  // Transparent room around the text block inside FShadowBmp, in shadow-picture pixels, where
  // the blur fades out; zero when the shadow is not blurred.
  QMargins ShadowMargins() const { return FShadowMargins; }
  // Where FShadowBmp goes when its text block is to cover Block: Block grown by the margins,
  // scaled as the block is.
  QRectF ShadowTarget(const QRectF& Block) const;

  // The map that turns a point by Angle degrees (clockwise on screen) about the axis.
  QTransform AxisRotation(double Angle) const;

 protected:
  // Sets the ratio of the picture and derives the minimum size from it.
  void SetRatio(float Value);
  void UpdateMinSize();

  float FX = 0, FY = 0;
  float FWidth = 100, FHeight = 100;
  float FUnitWidth = 100, FUnitHeight = 100;
  std::int32_t FUnitGap = 0;
  float FShadowX = 0, FShadowY = 0;
  QPointF FAxis{50, 50};
  QPointF FCursorOrigin{0, 0};
  float FRatio = 1;
  bool FCroped = true;
  bool FAspectRatio = true;
  bool FVisible = true;
  bool FShadowEnable = false;
  bool FSelectable = true;
  bool FSelected = false;
  double FRotate = 0;
  std::int32_t FOpacity = 100;
  TWrapMode FWrapMode = wmManual;
  std::unique_ptr<TKtTracker> FTracker;
  QImage FBmp;
  QImage FShadowBmp;
  QMargins FShadowMargins;
  QImage FUnitBmp, FUnitShadowBmp;
  float FMinWidth = 1, FMinHeight = 1;
  std::int32_t FThumbWidth = 1000, FThumbHeight = 1000;
  std::int32_t FShadowOpacity = 0;
  long double FShadowAngle = 0;
  long double FShadowBlur = 0;
  std::int32_t FShadowDistance = 0;
  TColor FShadowColor = 0;
  bool FIsPre = false;

 private:
  // Keeps the anchor of Am after the size changed by (dW, dH), clamps to the minimum size and
  // closes the edit (steps shared by the two Resize variants).
  void FinishResize(TAlignMode Am, float NewW, float NewH);
  void RenderTracker(QPainter& Graphics);
};

}  // namespace lumora
