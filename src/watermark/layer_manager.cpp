/*
 * Keeps an ordered list of owned layer entries and one current index into it. Entries are painted
 * first to last, so later entries sit on top. Image layers are inserted before the first text
 * layer while text layers are appended, which keeps every image under every text. SetCurrentLayer
 * clears every layer's selected flag before marking the new one, so at most one layer is selected.
 */
#include "watermark/layer_manager.h"

#include "watermark/image_layer.h"
#include "watermark/text_layer.h"

#include <QPainter>

namespace lumora {

// Range-checked lookup: -1 and any index at or past Count give null, so callers can pass
// FCurrentLayer straight in.
TKtLayerObject* TKtLayerManager::GetLayer(std::int32_t Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FLayerList[std::size_t(Index)].get();
}

// A current layer that is not selectable counts as no selection.
TKtLayerObject* TKtLayerManager::LayerSelected() const {
  TKtLayerObject* Current = LayerCurrent();
  return Current && Current->Layer()->Selectable() ? Current : nullptr;
}

// Gives Count when no text layer exists, so an image is then appended; for [image, image, text] it
// gives 2.
std::int32_t TKtLayerManager::FirstTextLayerIndex() const {
  for (std::int32_t I = 0; I < Count(); ++I)
    if (FLayerList[std::size_t(I)]->LayerType() == ltText) return I;
  return Count();
}

std::int32_t TKtLayerManager::AddLayer(TLayerType LyrType) {
  std::int32_t Index = -1;
  if (LyrType == ltImage) {
    Index = FirstTextLayerIndex();
    // Inserting here shifts every text entry up by one.
    FLayerList.insert(FLayerList.begin() + Index,
                      std::make_unique<TKtLayerObject>(ltImage, std::make_unique<TKtImageLayer>()));
  } else if (LyrType == ltText) {
    Index = Count();
    FLayerList.push_back(
        std::make_unique<TKtLayerObject>(ltText, std::make_unique<TKtTextLayer>()));
  }
  // For ltNone, Index stays -1, so this clears the current layer unless it is already -1.
  SetCurrentLayer(Index);
  return Index;
}

void TKtLayerManager::SetCurrentLayer(std::int32_t Value) {
  // The early return keeps an unchanged index from clearing and re-setting the selected flags.
  if (Value == FCurrentLayer) return;
  Deselection();
  FCurrentLayer = Value;
  if (TKtLayerObject* Entry = GetLayer(Value)) Entry->Layer()->SetSelected(true);
}

void TKtLayerManager::Deselection() {
  for (const auto& Entry : FLayerList)
    Entry->Layer()->SetSelected(false);
  FCurrentLayer = -1;
}

void TKtLayerManager::RemoveLayer(std::int32_t LyrIdx) {
  // GetLayer serves as the bounds check, so RemoveSelectedLayer with nothing current (-1) does
  // nothing.
  if (!GetLayer(LyrIdx)) return;
  FLayerList.erase(FLayerList.begin() + LyrIdx);
  // Only removing the current entry clears the current index; removing any other entry leaves
  // FCurrentLayer numerically unchanged.
  if (LyrIdx == FCurrentLayer) SetCurrentLayer(-1);
}

void TKtLayerManager::RemoveSelectedLayer() {
  RemoveLayer(FCurrentLayer);
}

void TKtLayerManager::RemoveAllLayer() {
  while (!FLayerList.empty())
    FLayerList.pop_back();
  FCurrentLayer = -1;
}

void TKtLayerManager::Render(QPainter& Graphic) {
  // Both overloads set these hints on the caller's painter, and they stay set after return.
  Graphic.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  for (const auto& Entry : FLayerList)
    Entry->Layer()->Render(Graphic);
}

void TKtLayerManager::Render(QPainter& Graphic, QPointF Origin) {
  Graphic.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  for (const auto& Entry : FLayerList)
    Entry->Layer()->Render(Graphic, Origin);
}

void TKtLayerManager::SelectLayer(std::int32_t X, std::int32_t Y) {
  // Clearing first means a point over no selectable layer leaves nothing current.
  SetCurrentLayer(-1);
  // Walks from last to first because the last entry is painted on top, so the visible layer wins
  // where layers overlap.
  for (std::int32_t I = Count() - 1; I >= 0; --I) {
    TKtLayer* Layer = FLayerList[std::size_t(I)]->Layer();
    if (Layer->Selectable() && Layer->CursorInRect(X, Y)) {
      SetCurrentLayer(I);
      return;
    }
  }
}

void TKtLayerManager::UpdateAxis() {
  for (const auto& Entry : FLayerList)
    Entry->Layer()->UpdateAxis();
}

}  // namespace lumora
