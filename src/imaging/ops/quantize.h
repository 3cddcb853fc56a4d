// Colour reduction for the indexed output depths (256, 16 and 2 colours). The shared rules are
// those of geometry_ops.h.
#pragma once

#include <QImage>

namespace lumora::imaging {

// Reduces the picture to at most maxColours colours (2..256): a palette chosen from the picture's
// own colours, then an ordered-dither map. A picture that already has no more colours than that
// keeps them exactly (no dithering; the table holds just those colours, in ascending RGB order).
// Otherwise the palette comes from splitting boxes of colour space (about a million pixels are
// sampled on large pictures), with the darkest and lightest entries set to the picture's own
// extremes; two colours are those extremes alone, so grey ramps dither between black and white.
// Alpha is ignored (callers merge or drop it first); table entries are opaque. The result is
// Format_Indexed8 with a colour table of at most maxColours entries; null for a null input or a
// count outside 2..256.
QImage reduceColours(const QImage& source, int maxColours);

}  // namespace lumora::imaging
