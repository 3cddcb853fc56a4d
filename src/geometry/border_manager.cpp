/*
 * Turns border settings into pixel widths and adds them by growing the canvas once, with the
 * picture placed at the left and top widths and the new area filled with the border colour.
 * ApplyBorderStep runs the border on the working image and then compares the canvas with the
 * resize box of the stored size grown by the same amount, which gives the blank fraction. The
 * remaining functions convert panel values between pixels and per-cents and scale the widths down
 * to the preview picture.
 */
#include "geometry/border_manager.h"

#include "base/color.h"
#include "base/rounding.h"
#include "imaging/ops/geometry_ops.h"

#include <utility>

namespace lumora {

namespace {

int PercentOf(int Size, int Percent) {
  // Example: 5 per cent of 1001 is 50.05, which rounds to 50. 25 per cent of 10 is 2.5, which
  // rounds to 2 because halves go to even.
  return RoundHalfEven(static_cast<double>(Size) * Percent / 100.0);
}

// Left and top strips first, then right and bottom, in one canvas: the picture lands at
// (left, top) on a canvas grown by all four widths.
void AddBorder(QImage& Image, const QMargins& Widths, TColor Color) {
  // A null image or all four widths at zero means there is nothing to add.
  if (Image.isNull() || Widths.isNull()) return;
  const QSize Canvas = Image.size().grownBy(Widths);
  QImage Result =
      imaging::resizeCanvas(Image, Canvas, QPoint(Widths.left(), Widths.top()), ColorToRgb(Color));
  // If the canvas resize fails, the image stays as it was, without a border.
  if (!Result.isNull()) Image = std::move(Result);
}

}  // namespace

QMargins GetBorderPixels(const TBorderInfo& Info, QSize Image) {
  // Example: an 800 x 600 image with 10 per cent left and 5 per cent top gives 80 and 30 pixels.
  if (Info.BorderMethod == kBorderByPercent) {
    return QMargins(PercentOf(Image.width(), Info.Left), PercentOf(Image.height(), Info.Top),
                    PercentOf(Image.width(), Info.Right), PercentOf(Image.height(), Info.Bottom));
  }
  return QMargins(Info.Left, Info.Top, Info.Right, Info.Bottom);
}

void TKtBorderManager::ApplyBorder(QImage& Image, const TBorderInfo* Info) {
  if (!Info || !Info->ApplyBorder) return;
  AddBorder(Image, GetBorderPixels(*Info, Image.size()), Info->Color);
}

void TKtBorderManager::PreviewBorder(QImage& Image, const TBorderInfo& Info) {
  AddBorder(Image, QMargins(Info.Left, Info.Top, Info.Right, Info.Bottom), Info.Color);
}

TBlankScale ApplyBorderStep(const TResizeInfo* Resize, const TBorderInfo* Border, QSize Stored,
                            QImage& Image) {
  const QSize Before = Image.size();
  TKtBorderManager::ApplyBorder(Image, Border);
  const QSize After = Image.size();
  // W and H start at the stored size. GetResizeSize turns them into the size that the resize
  // settings give for it.
  int W = Stored.width(), H = Stored.height();
  TKtResizeManager::GetResizeSize(Stored.width(), Stored.height(), Resize, W, H);
  // The border grows that box by exactly as much as it grew the canvas. BlankFraction then
  // compares this picture-plus-border box with the real canvas.
  W += After.width() - Before.width();
  H += After.height() - Before.height();
  return BlankFraction(QSize(W, H), After);
}

int BorderPercentToPixels(int Value, int Reference) {
  // A zero reference would make the inverse conversion divide by zero, so both directions return
  // the value unchanged.
  if (Reference == 0) return Value;
  return PercentOf(Reference, Value);
}

int BorderPixelsToPercent(int Value, int Reference) {
  if (Reference == 0) return Value;
  // Example: 50 pixels of 800 is 6.25 per cent, which rounds to 6.
  return RoundHalfEven(static_cast<double>(Value) * 100.0 / Reference);
}

void ConvertBorderValues(TBorderInfo& Values, int ToMethod, QSize Reference) {
  // Nothing moves without a reference width; a 0 height leaves top and bottom in the conversion.
  if (Reference.width() == 0) return;
  // Both converters share a signature, so a single function pointer serves all four values.
  const auto Convert = ToMethod == kBorderByPercent ? BorderPixelsToPercent : BorderPercentToPixels;
  Values.Left = Convert(Values.Left, Reference.width());
  Values.Right = Convert(Values.Right, Reference.width());
  Values.Top = Convert(Values.Top, Reference.height());
  Values.Bottom = Convert(Values.Bottom, Reference.height());
}

QMargins GetPreviewBorderWidths(const TBorderInfo& Info, QSize Resampled, QSize PreviewPicture) {
  int Left = Info.Left, Right = Info.Right, Top = Info.Top, Bottom = Info.Bottom;
  if (Info.BorderMethod == kBorderByPercent) {
    Left = PercentOf(Resampled.width(), Left);
    Right = PercentOf(Resampled.width(), Right);
    Top = PercentOf(Resampled.height(), Top);
    Bottom = PercentOf(Resampled.height(), Bottom);
  }
  const auto ScaleOf = [](int Full, int Preview) {
    // The scale is the full size divided by the preview size. A zero on either side gives 1, which
    // leaves the widths unscaled.
    const double Scale = Preview != 0 ? static_cast<double>(Full) / Preview : 0.0;
    return Scale != 0 ? Scale : 1.0;
  };
  const double Sx = ScaleOf(Resampled.width(), PreviewPicture.width());
  const double Sy = ScaleOf(Resampled.height(), PreviewPicture.height());
  // Example: 40 pixels on a resampled width of 2000 shown 500 wide gives a scale of 4, so the
  // preview width is 10.
  return QMargins(RoundHalfEven(Left / Sx), RoundHalfEven(Top / Sy), RoundHalfEven(Right / Sx),
                  RoundHalfEven(Bottom / Sy));
}

}  // namespace lumora
