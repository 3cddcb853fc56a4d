// Preparing a source's metadata blocks for a written file (JPEG, TIFF, PSD).
#pragma once

#include <QByteArray>
#include <QImage>

namespace lumora::imaging {

// The source's EXIF TIFF structure made true for the written picture: orientation 1 (the pixels
// arrive upright) and the picture's pixel size. Empty when the block cannot be rewritten and
// keeping it would turn the picture wrongly in viewers.
QByteArray updatedExif(const QByteArray& block, int sourceOrientation, const QImage& picture);

// IPTC records wrapped as the Photoshop image resource 0x0404, behind "Photoshop 3.0\0" as a JPEG
// APP13 segment carries them.
QByteArray photoshopIptc(const QByteArray& iptc);

}  // namespace lumora::imaging
