// Canvas resize and crop: plain pixel copies, no resampling.
#include "imaging/ops/geometry_ops.h"
#include "imaging/ops/working_format.h"

#include <cstring>

namespace lumora::imaging {

QImage resizeCanvas(const QImage& source, QSize size, QPoint offset, QRgb fill) {
  if (source.isNull() || !detail::validSize(size)) return {};
  // A grey picture becomes colour: the fill can be any colour.
  const QImage src = detail::toWorkingFormat(source, false);
  if (src.isNull()) return {};
  QImage canvas(size, src.format());
  if (canvas.isNull()) return {};
  canvas.fill(fill | 0xFF000000u);

  // The picture keeps its own pixels (transparent ones too); only new area takes the fill.
  const QRect placed = QRect(offset, src.size()).intersected(canvas.rect());
  if (placed.isEmpty()) return canvas;
  const std::size_t bytes = std::size_t(placed.width()) * sizeof(QRgb);
  for (int y = placed.top(); y <= placed.bottom(); ++y) {
    const auto* from = reinterpret_cast<const QRgb*>(src.constScanLine(y - offset.y()));
    auto* to = reinterpret_cast<QRgb*>(canvas.scanLine(y));
    std::memcpy(to + placed.left(), from + (placed.left() - offset.x()), bytes);
  }
  return canvas;
}

QPoint centredOffset(QSize picture, QSize canvas) {
  // Integer division truncates towards zero, also for a picture larger than the canvas.
  return QPoint((canvas.width() - picture.width()) / 2, (canvas.height() - picture.height()) / 2);
}

QImage cropTo(const QImage& source, QRect rect) {
  if (source.isNull()) return {};
  const QRect kept = rect.intersected(source.rect());
  if (kept.isEmpty()) return {};
  // Cut first, so only the kept part is converted.
  return detail::toWorkingFormat(source.copy(kept), true);
}

}  // namespace lumora::imaging
