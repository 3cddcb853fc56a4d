/*
 * Implements the per-worker watermark stamp: it builds its layers from a private copy of the
 * settings, stamps them on each image, and removes them when destroyed.
 */
#include "engine/layer_watermark_stamp.h"

namespace lumora {

TLayerWatermarkStamp::TLayerWatermarkStamp(const TWatermarkInfo& Info) : FInfo(Info) {
  // Deep copy, so the Count written for each image belongs to this worker alone.
  if (FInfo.TwmInfo) FInfo.TwmInfo = std::make_shared<TTextWatermarkInfo>(*FInfo.TwmInfo);
  // A picture that cannot be loaded draws nothing; the text still stamps.
  FStamper.CreateWatermarkLayers(&FInfo);
}

TLayerWatermarkStamp::~TLayerWatermarkStamp() {
  FStamper.RemoveWatermarkLayers();
}

void TLayerWatermarkStamp::Stamp(QImage& Image, int Index, TBlankScale Blank) {
  // Each draw first sets the text's Count to the source index.
  if (FInfo.TwmInfo) FInfo.TwmInfo->TextInfo.Count = Index;
  FStamper.StampWatermarks(&FInfo, Image, Blank);
}

std::unique_ptr<TWatermarkStamp> TLayerWatermarkStamp::ForJob(const TConvertInfo& Job) {
  if (!Job.PWMInfo || (!Job.PWMInfo->TwmInfo && !Job.PWMInfo->IwmInfo)) return nullptr;
  return std::make_unique<TLayerWatermarkStamp>(*Job.PWMInfo);
}

}  // namespace lumora
