/*
 * Pairs a layer-kind tag with the layer it owns and frees that layer on destruction.
 */
#include "watermark/layer_object.h"

namespace lumora {

TKtLayerObject::TKtLayerObject(TLayerType Type, std::unique_ptr<TKtLayer> Layer)
    : FLayerType(Type), FLayer(std::move(Layer)) {}

TKtLayerObject::~TKtLayerObject() {
  FLayerType = ltNone;
  FLayer.reset();
}

}  // namespace lumora
