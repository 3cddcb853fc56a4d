// TKtLayerObject: one entry of a layer manager, owning its layer.
#pragma once

#include "base/records.h"
#include "watermark/layer.h"

#include <memory>

namespace lumora {

class TKtLayerObject {
 public:
  TKtLayerObject() = default;
  TKtLayerObject(TLayerType Type, std::unique_ptr<TKtLayer> Layer);
  ~TKtLayerObject();

  TLayerType LayerType() const { return FLayerType; }
  TKtLayer* Layer() const { return FLayer.get(); }

 private:
  TLayerType FLayerType = ltNone;
  std::unique_ptr<TKtLayer> FLayer;
};

}  // namespace lumora
