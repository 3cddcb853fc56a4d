/*
 * Creates the watermark layers once in the engine's own layer manager, keeps only their indices,
 * and looks the layers up by index whenever they are needed. StampWatermarks places the layers for
 * the image's size and blank margins, converts any pixel format outside a short list to 32-bit,
 * renders the manager clipped to the picture area, then hides the layers again so they stay hidden
 * between images. RemoveWatermarkLayers removes the text layer before the image layer and resets
 * both indices to -1, which StampWatermarks then reads as having no layers.
 */
#include "engine/watermark_stamp.h"

#include "base/rounding.h"
#include "watermark/fonts.h"
#include "watermark/image_layer.h"
#include "watermark/text_layer.h"

#include <QPainter>

#include <algorithm>

namespace lumora {

namespace {

// Re-renders the text at the size the layer now has (the layer clamps it to 24..256 points).
void RefitFont(TKtTextLayer& Layer) {
  // Each text line gets an equal share of the layer's height. An empty text still counts as one
  // line, so the divisor is never 0.
  const int Lines = std::max<int>(1, int(Layer.Text().size()));
  QFont Font = MakeStyledFont(Layer.Font().family(), FontStyleOf(Layer.Font()));
  // Example: a height of 25 with 2 lines gives 12.5, which rounds to 12 because halves go to even.
  // The point size never drops below 1.
  Font.setPointSize(std::max(1, RoundHalfEven(Layer.Height() / double(Lines))));
  Layer.SetFont(Font);
}

// Formats in this list are painted into as they are. Any other format is converted before
// painting.
bool Paintable(QImage::Format Format) {
  switch (Format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_RGB888:
      return true;
    default:
      return false;
  }
}

}  // namespace

TKtImageLayer* TKtWatermarkStamper::ImageLayer() const {
  const TKtLayerObject* Entry = FLayerManager.GetLayer(FILyrIdx);
  // The manager returns generic entries. The cast relies on this index having been created as an
  // ltImage layer. The result is null when the manager has no entry at the index.
  return Entry ? static_cast<TKtImageLayer*>(Entry->Layer()) : nullptr;
}

TKtTextLayer* TKtWatermarkStamper::TextLayer() const {
  const TKtLayerObject* Entry = FLayerManager.GetLayer(FTLyrIdx);
  return Entry ? static_cast<TKtTextLayer*>(Entry->Layer()) : nullptr;
}

// Blank is the total margin fraction on each axis, split evenly between the two sides. Example:
// 1000 x 800 with Blank (0.2, 0.1) gives origin (100, 40) and size 800 x 720.
QRectF TKtWatermarkStamper::PictureArea(QSize ImageSize, TBlankScale Blank) {
  const float W = float(ImageSize.width()) * (1 - Blank.X);
  const float H = float(ImageSize.height()) * (1 - Blank.Y);
  return QRectF(float(ImageSize.width()) * Blank.X / 2, float(ImageSize.height()) * Blank.Y / 2, W,
                H);
}

bool TKtWatermarkStamper::CreateWatermarkLayers(const TWatermarkInfo* PWMInfo) {
  bool Loaded = true;
  // Having no settings means no watermark, which is not a load failure, so the result is true.
  if (!PWMInfo) return Loaded;
  if (PWMInfo->IwmInfo) {
    FILyrIdx = FLayerManager.AddLayer(ltImage);
    // A new image layer added at or below the text layer's index moves the stored text index up by
    // one, so that it still names the text layer.
    if (FTLyrIdx >= FILyrIdx && FTLyrIdx >= 0) ++FTLyrIdx;
    TKtImageLayer* Layer = ImageLayer();
    Layer->SetThumbSize(kRunWorkingSize, kRunWorkingSize);
    // Only the picture load can fail. The layer stays in place, hidden, whatever the result.
    Loaded = Layer->UpdateSrcFile(PWMInfo->IwmInfo->ImageFileName);
    Layer->SetVisible(false);
  }
  if (PWMInfo->TwmInfo) {
    FTLyrIdx = FLayerManager.AddLayer(ltText);
    TKtTextLayer* Layer = TextLayer();
    Layer->SetThumbSize(kRunWorkingSize, kRunWorkingSize);
    Layer->SetVisible(false);
  }
  FLayerManager.Deselection();
  return Loaded;
}

void TKtWatermarkStamper::PlaceWatermarkLayers(const TWatermarkInfo* PWMInfo, QSize ImageSize,
                                               TBlankScale Blank) {
  if (!PWMInfo) return;
  const QRectF Area = PictureArea(ImageSize, Blank);
  const float W = float(Area.width()), H = float(Area.height());
  // Both the layer and its settings must exist. A layer whose settings are absent in this call
  // stays hidden.
  if (TKtImageLayer* Layer = ImageLayer(); Layer && PWMInfo->IwmInfo) {
    const TImageWatermarkInfo& Info = *PWMInfo->IwmInfo;
    Layer->SetWrapMode(Info.Mode);
    Layer->SetOpacity(Info.Opacity);
    // Manual mode sizes a single copy from Scale and anchors it by Align inside the picture area.
    // The other modes size a unit image, set its gap and rebuild it.
    if (Info.Mode == wmManual) {
      Layer->Resize(amTopLeft, Info.Scale, W, H);
      Layer->Align(W, H, Info.Align, Area.topLeft());
    } else {
      Layer->ResizeUnitImage(Info.Scale, W, H);
      Layer->SetUnitGap(Info.Gap);
      Layer->UpdateUnitImage();
    }
    Layer->SetRotate(Info.rotate);
    Layer->SetVisible(true);
  }
  if (TKtTextLayer* Layer = TextLayer(); Layer && PWMInfo->TwmInfo) {
    const TTextWatermarkInfo& Info = *PWMInfo->TwmInfo;
    Layer->SetWrapMode(Info.Mode);
    Layer->UpdateShadowInfo(Info.Shadow.get());
    Layer->UpdateTextInfo(Info.TextInfo);
    Layer->SetOpacity(Info.Opacity);
    if (Info.Mode == wmManual) {
      Layer->Resize(amTopLeft, Info.Scale, W, H);
      // The font is refitted after the first resize because its point size comes from the layer's
      // new height.
      RefitFont(*Layer);
      // The re-rendered text may have a slightly different ratio.
      Layer->Resize(amTopLeft, Info.Scale, W, H);
      Layer->Align(W, H, Info.Align, Area.topLeft());
    } else {
      Layer->ResizeUnitImage(Info.Scale, W, H);
      // The font follows the unit size, so it is refitted before the unit image is rebuilt.
      RefitFont(*Layer);
      Layer->SetUnitGap(Info.Gap);
      Layer->UpdateUnitImage();
    }
    Layer->SetRotate(Info.Rotate);
    Layer->SetVisible(true);
  }
}

void TKtWatermarkStamper::StampWatermarks(const TWatermarkInfo* PWMInfo, QImage& Image,
                                          TBlankScale Blank) {
  // The image is left untouched when there are no settings, no pixels, or no layer was ever
  // created.
  if (!PWMInfo || Image.isNull() || (FILyrIdx < 0 && FTLyrIdx < 0)) return;
  PlaceWatermarkLayers(PWMInfo, Image.size(), Blank);
  // Alpha is kept when the image has it. Otherwise RGB32 is used, so no alpha channel is added.
  if (!Paintable(Image.format()))
    Image = Image.convertToFormat(Image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                          : QImage::Format_RGB32);
  {
    // The painter is scoped so that it finishes drawing before the layers are hidden.
    QPainter Painter(&Image);
    // The clip keeps the watermarks out of the blank margins.
    Painter.setClipRect(PictureArea(Image.size(), Blank));
    FLayerManager.Render(Painter, QPointF(0, 0));
  }
  HideLayers();
}

void TKtWatermarkStamper::HideLayers() {
  if (TKtImageLayer* Layer = ImageLayer()) Layer->SetVisible(false);
  if (TKtTextLayer* Layer = TextLayer()) Layer->SetVisible(false);
}

void TKtWatermarkStamper::RemoveWatermarkLayers() {
  // Text first, so that the image layer's index stays valid.
  FLayerManager.RemoveLayer(FTLyrIdx);
  FLayerManager.RemoveLayer(FILyrIdx);
  // An index of -1 marks a layer as absent, so later calls to StampWatermarks return at once.
  FTLyrIdx = -1;
  FILyrIdx = -1;
}

std::int32_t BuildFontStyle(const QString& FontName, bool Bold, bool Italic, bool Underline,
                            bool Strikeout) {
  // An empty name falls back to Arial before the family is resolved.
  const auto Family = ResolveFontFamily(FontName.isEmpty() ? QStringLiteral("Arial") : FontName);
  // An unknown family is never drawn (the layer keeps its font), so the toggles stand as pressed.
  auto Available = [&](std::int32_t Style) {
    return !Family || FontStyleAvailable(*Family, Style);
  };
  // ResolveFontStyle consults Available to learn which of the requested styles the family can
  // draw.
  return ResolveFontStyle(Available, Bold, Italic, Underline, Strikeout);
}

}  // namespace lumora
