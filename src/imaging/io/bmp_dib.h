// Bare device-independent bitmaps: an info header, its colour table and the pixels, without the
// BMP file header, as icons and cursors store them. Decoded by the BMP reader's own code.
#pragma once

#include "imaging/error.h"
#include "imaging/image.h"
#include "imaging/read_options.h"

#include <QByteArrayView>

namespace lumora::imaging {

struct DibLayout {
  ReaderParams params;  // width and height as stored; depth as the BMP reader reports it
  int bitCount = 0;
  quint32 compression = 0;
  bool topDown = false;
  qsizetype pixelOffset = 0;  // from the start of the header
};

// Reads the header alone: the colour table and pixels need not be in `dib`. With
// fourthByteIsAlpha, plain 32-bit pixels carry alpha in their fourth byte.
Result<DibLayout> parseDib(QByteArrayView dib, bool fourthByteIsAlpha);

// Decodes the first `rows` rows of pixel data, in storage order (bottom-up DIBs start with the
// bottom row), into an image `rows` high: RGB32, or ARGB32 when an alpha channel holds anything
// but zeros.
Result<Image> decodeDib(QByteArrayView dib, int rows, bool fourthByteIsAlpha,
                        const ReadOptions& options);

}  // namespace lumora::imaging
