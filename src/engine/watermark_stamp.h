// The run's watermark step: the engine's own layer manager, with an image layer and a text layer
// created once per run, fitted, aligned and rotated for every output image and drawn straight into
// the working image, clipped to its picture area (the part that is not blank margin).
//
// Lifecycle: CreateWatermarkLayers at the start of a run, StampWatermarks (or Place + drawing) for
// each image, RemoveWatermarkLayers at the end. Between images both layers are hidden. Only the run
// that owns an instance may use it; the preview has its own manager.
#pragma once

#include "base/records.h"
#include "geometry/resize_manager.h"
#include "watermark/layer_manager.h"

#include <QImage>
#include <QRectF>
#include <QSize>

#include <cstdint>

namespace lumora {

class TKtImageLayer;
class TKtTextLayer;

// Largest picture size the run's layers keep their pictures at.
inline constexpr std::int32_t kRunWorkingSize = 6000;

class TKtWatermarkStamper {
 public:
  // Creates the layers the settings ask for, at the run's working size, hidden and unselected.
  // False when the image watermark's picture could not be loaded: the run goes on and that layer
  // draws nothing.
  bool CreateWatermarkLayers(const TWatermarkInfo* PWMInfo);
  // Fits, aligns and rotates the layers for a working image of ImageSize whose blank margins take
  // the fractions Blank of each side, and shows them. The text layer shows the lines of
  // TwmInfo->TextInfo.Count, which the run sets before each image.
  void PlaceWatermarkLayers(const TWatermarkInfo* PWMInfo, QSize ImageSize, TBlankScale Blank);
  // Places the layers and draws them into Image in place, clipped to the picture area, the image
  // watermark under the text; the layers are hidden again afterwards. Indexed, one-bit and grey
  // pictures are turned into 32-bit pixels first, since the watermark brings colour and blending.
  void StampWatermarks(const TWatermarkInfo* PWMInfo, QImage& Image, TBlankScale Blank);
  // Removes the text layer, then the image layer.
  void RemoveWatermarkLayers();

  TKtLayerManager& LayerManager() { return FLayerManager; }
  std::int32_t ImageLayerIndex() const { return FILyrIdx; }
  std::int32_t TextLayerIndex() const { return FTLyrIdx; }
  TKtImageLayer* ImageLayer() const;
  TKtTextLayer* TextLayer() const;

  // The picture area of an image: origin and size, as floats.
  static QRectF PictureArea(QSize ImageSize, TBlankScale Blank);

 private:
  void HideLayers();

  TKtLayerManager FLayerManager;
  std::int32_t FILyrIdx = -1;
  std::int32_t FTLyrIdx = -1;
};

// The style bits for the text watermark's font name and pressed style toggles, with the fallback
// that gives a family offering only some faces a drawable style. A name that resolves to no
// installed family gives the toggles as pressed (the layer then keeps its previous font).
std::int32_t BuildFontStyle(const QString& FontName, bool Bold, bool Italic, bool Underline,
                            bool Strikeout);

}  // namespace lumora
