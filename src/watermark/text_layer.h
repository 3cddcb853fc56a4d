// TKtTextLayer: the text watermark. Turns lines, a font, a fill colour, an optional outline and a
// line alignment into a transparent ARGB picture that the text fills, drawn as glyph outlines so
// that outline and fill line up; with the shadow on it also builds a blurred shadow picture 200
// pixels wide. Placement, size, rotation, opacity and tiles come from TKtLayer.
//
// Every change of how the text looks rebuilds the pictures; none changes the layer rectangle, so
// callers re-fit the layer afterwards.
#pragma once

#include "watermark/layer.h"

#include <QBrush>
#include <QFont>
#include <QPainterPath>
#include <QPen>
#include <QSizeF>
#include <QStringList>

namespace lumora {

class TKtTextLayer : public TKtLayer {
 public:
  TKtTextLayer();

  void Init() override {}

  // Takes every text setting from the record (the expanded lines of image Count unless IsPre).
  void UpdateTextInfo(const TTextInfo& TextInfo);
  void SetText(const QStringList& Text);
  // Takes family and style of Font; the size comes from the layer height (24 to 256 points).
  void SetFont(const QFont& Font);
  void SetPenColor(TArgb Color);
  void SetPenThickness(float Value);
  void SetEdgeEnable(bool Value);
  void SetBrush(const QBrush& Brush);
  void SetStringAlgin(TStringAlign StringAlign);
  void UpdateTextShadow();

  void UpdateShadowInfo(const TShadowInfo* PShadow) override;
  void SetShadowBlur(long double Value) override;
  void SetShadowColor(TColor Value) override;

  // Size of the text block for the current font and lines; also derives the outline pen width
  // and the margin above each line.
  QSizeF MeasureText(QPointF Origin = {});

  const QStringList& Text() const { return FText; }
  const QFont& Font() const { return FFont; }
  const QBrush& Brush() const { return FBrush; }
  TStringAlign StringAlign() const { return FAlign; }
  float EdgeHeight() const { return FEdgeHeight; }
  double PenWidth() const { return FPen.widthF(); }
  // The em height in pixels that the font draws at (72 for the default 72-pixel font).
  int LogicalFontHeight() const;
  // The width of one line's measured box, as used to align it.
  double LineWidth(const QString& Line) const;

 private:
  void DeriveFontSize(const QFont& From);
  void UpdateTextImage();
  // The lines as glyph outlines in a block BlockWidth wide, unscaled.
  QPainterPath TextPath(double BlockWidth) const;

  float FEdgeHeight = 0;
  bool FEdgeEnable = true;
  float FPenThickness = 0;
  TStringAlign FAlign = saLeft;
  QStringList FText;
  QFont FFont;
  QPen FPen;
  QBrush FBrush;
};

}  // namespace lumora
