/*
 * Renders a text layer's lines into a transparent picture and, with the shadow on, a separately
 * blurred shadow picture. MeasureText sizes the block from the font's pixel height and also sets
 * the outline pen width and the per-line edge gap that TextPath uses to place baselines, so it
 * must run before TextPath. UpdateTextImage strokes and fills the path, scales the result into the
 * thumb bounds, rebuilds the shadow and sets the layer ratio. Each setter stores its value and
 * reruns that chain. The shadow is drawn at a 200-pixel block width and blurred by the shared
 * shadow processor.
 */
#include "watermark/text_layer.h"

#include "base/rounding.h"
#include "base/utility.h"
#include "watermark/fonts.h"
#include "watermark/text_shadow_proc.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace lumora {

namespace {

// Point sizes turn into pixels at the 96 dpi that drawing surfaces of this program carry.
constexpr double kPointsToPixels = 96.0 / 72.0;

// Copies the font with a pixel size of at least 1, so measuring and drawing use the same em
// whether the font was sized in points or pixels.
QFont PixelFont(const QFont& Font, int Pixels) {
  QFont Result = Font;
  Result.setPixelSize(std::max(1, Pixels));
  return Result;
}

// A 0x00BBGGRR colour as opaque ARGB.
QColor OpaqueFromBgr(TColor Colour) {
  // The low byte is red, so 0x0000FF gives opaque red.
  return QColor(int(Colour & 0xFF), int((Colour >> 8) & 0xFF), int((Colour >> 16) & 0xFF), 255);
}

}  // namespace

TKtTextLayer::TKtTextLayer() : FPen(QColor::fromRgba(0xFFFFFFFF), 1), FBrush(Qt::black) {
  FPen.setJoinStyle(Qt::RoundJoin);
  FFont = MakeStyledFont(ResolveFontFamily(QStringLiteral("Arial")).value_or("Arial"), 0);
  FFont.setPixelSize(72);
  // Only touches the shared static, which constructs it on first use.
  TKtTextShadowPRoc::Shared();
}

int TKtTextLayer::LogicalFontHeight() const {
  // A pixel-sized font reports that size; a point-sized one, as DeriveFontSize sets, is converted:
  // 48 pt gives round(48 * 96 / 72) = 64.
  if (FFont.pixelSize() > 0) return FFont.pixelSize();
  return int(std::lround(FFont.pointSizeF() * kPointsToPixels));
}

double TKtTextLayer::LineWidth(const QString& Line) const {
  // Empty lines measure 0, so they never widen the block.
  if (Line.isEmpty()) return 0;
  const int L = LogicalFontHeight();
  // The box carries a sixth of the em on either side, room for the outline pen.
  return QFontMetricsF(PixelFont(FFont, L)).horizontalAdvance(Line) + L / 3.0;
}

QSizeF TKtTextLayer::MeasureText(QPointF /*Origin*/) {
  const int N = int(FText.size());
  if (N == 0) return {0, 0};
  const int L = LogicalFontHeight();
  const QFontMetricsF Metrics(PixelFont(FFont, L));
  double W = 0;
  for (const QString& Line : FText)
    W = std::max(W, LineWidth(Line));
  // One font line plus one em for each further line: 3 lines at L = 72 give the metrics height
  // plus 144, before the edge gaps.
  double H = Metrics.height() + double(N - 1) * L;
  // A is 0.4 times the width of one 'a', taken as the advance of "aa" minus that of "a", so the
  // pen width and gaps scale with the font.
  const double A =
      0.4 * (Metrics.horizontalAdvance(QStringLiteral("aa")) - Metrics.horizontalAdvance("a"));
  // FPenThickness is a percentage of A: at 50 with A = 16 the pen is 8 pixels wide.
  FPen.setWidthF(A * FPenThickness / 100);
  // Each of the N lines gets a gap of 0.4 * A above it, kept in FEdgeHeight for TextPath.
  H += N * 0.4 * A;
  FEdgeHeight = float(0.4 * A);
  return {W, H};
}

QPainterPath TKtTextLayer::TextPath(double BlockWidth) const {
  const int L = LogicalFontHeight();
  const QFont Font = PixelFont(FFont, L);
  const QFontMetricsF Metrics(Font);
  QPainterPath Path;
  Path.setFillRule(Qt::OddEvenFill);
  for (int I = 0; I < FText.size(); ++I) {
    const QString& Line = FText[I];
    // An empty line draws nothing but still takes its row, since Y depends only on the line index.
    if (Line.isEmpty()) continue;
    double X = 0;
    // Alignment uses the same LineWidth that MeasureText took the block width from, so the widest
    // line always gets X = 0.
    if (FAlign == saCenter)
      X = (BlockWidth - LineWidth(Line)) / 2;
    else if (FAlign == saRight)
      X = BlockWidth - LineWidth(Line);
    const double Y = double(I) * L + double(I + 1) * FEdgeHeight;
    // The sixth of an em matches the left half of the padding in LineWidth, and addText takes a
    // baseline, hence the ascent.
    Path.addText(QPointF(X + L / 6.0, Y + Metrics.ascent()), Font, Line);
  }
  return Path;
}

void TKtTextLayer::UpdateTextImage() {
  // The old picture is dropped first, so an empty block leaves FBmp null and UpdateTextShadow then
  // returns early.
  FBmp = QImage();
  const QSizeF Size = MeasureText();
  if (Size.width() <= 0 || Size.height() <= 0) return;
  // Each side is rounded half to even and is never below one pixel.
  QImage Bmp(std::max(1, RoundHalfEven(Size.width())), std::max(1, RoundHalfEven(Size.height())),
             QImage::Format_ARGB32_Premultiplied);
  Bmp.fill(Qt::transparent);
  {
    QPainter P(&Bmp);
    P.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QPainterPath Path = TextPath(Bmp.width());
    if (FEdgeEnable) P.strokePath(Path, FPen);  // straddles the outline
    // Winding fill keeps overlapping glyph contours solid, while the stroke above used the
    // even-odd path.
    Path.setFillRule(Qt::WindingFill);
    P.fillPath(Path, FBrush);  // covers the inner half of the stroke
  }
  // Keep the picture within the working size, but never below half the layer height.
  if (Bmp.width() >= FThumbWidth || Bmp.height() >= FThumbHeight) {
    int W = Bmp.width(), H = Bmp.height();
    ScaleToFit(Bmp.width(), Bmp.height(), FThumbWidth, FThumbHeight, W, H);
    // If fitting left less than half the layer height, the height becomes FHeight / 2 and the
    // width follows the previous FRatio: FHeight 300 and FRatio 2 give 150 by 300.
    if (2 * H < FHeight) {
      H = std::max(1, RoundHalfEven(FHeight / 2.0));
      W = std::max(1, RoundHalfEven(H * double(FRatio)));
    }
    // IgnoreAspectRatio because W and H are already chosen.
    Bmp = Bmp.scaled(W, H, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  FBmp = Bmp;
  UpdateTextShadow();
  // The ratio comes from the final picture size: 400 by 100 gives 4.
  SetRatio(float(FBmp.width()) / float(FBmp.height()));
}

void TKtTextLayer::UpdateTextShadow() {
  // With the shadow off or no text picture, the previous shadow picture and margins stay as they
  // were.
  if (!FShadowEnable || FBmp.isNull()) return;
  FShadowBmp = QImage();
  FShadowMargins = QMargins();
  const QSizeF Size = MeasureText();
  if (Size.width() <= 0 || Size.height() <= 0) return;
  // The block is built at a fixed width so that the blur costs the same for any text size. Around
  // it lies room for three blur radii, where the Gaussian has fallen to nothing: the blur then
  // fades out instead of being cut at the block's border.
  const double S = Size.width() / 200;
  const int Margin =
      FShadowBlur > 0 ? int(std::ceil(3 * std::min<long double>(FShadowBlur, 256))) : 0;
  const QSize Block(200, std::max(1, RoundHalfEven(Size.height() / S)));
  QImage Shadow(Block.grownBy(QMargins(Margin, Margin, Margin, Margin)),
                QImage::Format_ARGB32_Premultiplied);
  Shadow.fill(Qt::transparent);
  const QColor C = OpaqueFromBgr(FShadowColor);
  {
    QPainter P(&Shadow);
    P.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The scale is applied to points before the translation, so the shrunk path lands inside the
    // margin.
    QTransform ToShadow = QTransform::fromTranslate(Margin, Margin);
    ToShadow.scale(1 / S, 1 / S);
    // The path is built at the same rounded width as the text picture, so line alignment matches
    // before shrinking.
    QPainterPath Path = ToShadow.map(TextPath(RoundHalfEven(Size.width())));
    Path.setFillRule(Qt::WindingFill);
    if (FEdgeEnable) {
      // The pen width is divided by S so the outline keeps its proportion at the shadow scale.
      QPen Pen(C, FPen.widthF() / S);
      Pen.setJoinStyle(Qt::RoundJoin);
      P.strokePath(Path, Pen);
    }
    P.fillPath(Path, C);
  }
  TKtTextShadowPRoc::Shared().ShadowPRoc(Shadow, FShadowBlur, C.rgba());
  FShadowBmp = Shadow;
  FShadowMargins = QMargins(Margin, Margin, Margin, Margin);
  // In tile mode the unit image is rebuilt after the shadow changes.
  if (FWrapMode == wmTile) UpdateUnitImage();
  UpdateShadowPosition();
}

void TKtTextLayer::DeriveFontSize(const QFont& From) {
  // With no lines the font is left untouched.
  if (FText.isEmpty()) return;
  const int Em = std::clamp(RoundHalfEven(FHeight / double(FText.size())), 24, 256);
  // Only family and style come from From; its size is replaced.
  QFont Font = MakeStyledFont(From.family(), FontStyleOf(From));
  Font.setPointSize(Em);
  FFont = Font;
}

void TKtTextLayer::UpdateTextInfo(const TTextInfo& TextInfo) {
  // Empty Text leaves every setting as it was, not only the lines.
  if (TextInfo.Text.isEmpty()) return;
  // Out-of-range indices fall back to the lines as typed rather than another image's text.
  const bool Expanded =
      !TextInfo.IsPre && TextInfo.Count >= 0 && TextInfo.Count < TextInfo.WarterMarkList.size();
  FText = Expanded ? TextInfo.WarterMarkList[TextInfo.Count] : TextInfo.Text;
  // An unresolved font name keeps the current font; a resolved one is set to 72 pixels.
  if (const auto Family = ResolveFontFamily(TextInfo.FontName)) {
    QFont Font = MakeStyledFont(*Family, TextInfo.FontStyle);
    Font.setPixelSize(72);
    FFont = Font;
  }
  FBrush = QBrush(QColor::fromRgba(TextInfo.FontColor));
  FEdgeEnable = TextInfo.EdgeEnable;
  FPenThickness = TextInfo.EdgeThickness;
  FPen.setColor(QColor::fromRgba(TextInfo.EdgeColor));
  FAlign = TextInfo.FontAlign;
  UpdateTextImage();
}

void TKtTextLayer::SetText(const QStringList& Text) {
  FText = Text;
  // The size is re-derived from FHeight and the new line count before the rebuild.
  DeriveFontSize(FFont);
  UpdateTextImage();
}

void TKtTextLayer::SetFont(const QFont& Font) {
  FFont = Font;
  DeriveFontSize(Font);
  UpdateTextImage();
}

void TKtTextLayer::SetPenColor(TArgb Color) {
  FPen.setColor(QColor::fromRgba(Color));
  UpdateTextImage();
}

void TKtTextLayer::SetPenThickness(float Value) {
  FPenThickness = Value;
  UpdateTextImage();
}

void TKtTextLayer::SetEdgeEnable(bool Value) {
  FEdgeEnable = Value;
  UpdateTextImage();
}

void TKtTextLayer::SetBrush(const QBrush& Brush) {
  FBrush = Brush;
  UpdateTextImage();
}

void TKtTextLayer::SetStringAlgin(TStringAlign StringAlign) {
  FAlign = StringAlign;
  UpdateTextImage();
}

void TKtTextLayer::UpdateShadowInfo(const TShadowInfo* PShadow) {
  // The base class stores the values first, then the shadow is rebuilt from the current text
  // picture.
  TKtLayer::UpdateShadowInfo(PShadow);
  UpdateTextShadow();
}

void TKtTextLayer::SetShadowBlur(long double Value) {
  TKtLayer::SetShadowBlur(Value);
  UpdateTextShadow();
}

void TKtTextLayer::SetShadowColor(TColor Value) {
  TKtLayer::SetShadowColor(Value);
  UpdateTextShadow();
}

}  // namespace lumora
