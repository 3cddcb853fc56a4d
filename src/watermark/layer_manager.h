// TKtLayerManager: the layers of one drawing surface in drawing order, with a current layer.
// Invariants: at most the current layer is selected, and every image layer comes before every
// text layer (images are drawn under text).
#pragma once

#include "watermark/layer_object.h"

#include <QPointF>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

namespace lumora {

class TKtLayerManager {
 public:
  // Creates a layer of the kind, inserts it and makes it current; -1 (nothing added) for ltNone.
  std::int32_t AddLayer(TLayerType LyrType);
  // An index outside the list does nothing. Later indices shift down; the current index does not.
  void RemoveLayer(std::int32_t LyrIdx);
  void RemoveSelectedLayer();
  void RemoveAllLayer();

  void Render(QPainter& Graphic);
  void Render(QPainter& Graphic, QPointF Origin);

  // The topmost selectable layer whose rectangle holds the point becomes current.
  void SelectLayer(std::int32_t X, std::int32_t Y);
  void Deselection();
  void UpdateAxis();

  std::int32_t CurrentLayer() const { return FCurrentLayer; }
  void SetCurrentLayer(std::int32_t Value);
  TKtLayerObject* LayerCurrent() const { return GetLayer(FCurrentLayer); }
  TKtLayerObject* LayerSelected() const;
  TKtLayerObject* GetLayer(std::int32_t Index) const;
  std::int32_t Count() const { return std::int32_t(FLayerList.size()); }

 private:
  std::int32_t FirstTextLayerIndex() const;

  std::vector<std::unique_ptr<TKtLayerObject>> FLayerList;
  std::int32_t FCurrentLayer = -1;
};

}  // namespace lumora
