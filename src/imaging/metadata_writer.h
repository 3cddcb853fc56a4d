// Preparing a source's metadata blocks for a written file (JPEG, TIFF, PSD).
#pragma once

#include <QByteArray>
#include <QImage>

namespace lumora::imaging {

// The source's EXIF TIFF structure made true for the written picture: orientation 1 (the pixels
// arrive upright) and the picture's pixel size. Empty when the block cannot be rewritten and
// keeping it would turn the picture wrongly in viewers.
//
// With `updateThumbnail`, a thumbnail the source carries (IFD1, JPEG or uncompressed) is replaced
// by a JPEG of the written picture fitted within 160 x 120, so viewers do not show the picture as
// it was before the edits. A source without a thumbnail gets none: adding one would grow every
// file by several kilobytes for what the picture itself already shows. When the block with the
// new thumbnail would not fit a JPEG APP1 segment (64 KiB), the thumbnail is dropped and the rest
// of the EXIF kept.
QByteArray updatedExif(const QByteArray& block, int sourceOrientation, const QImage& picture,
                       bool updateThumbnail = false);

// IPTC records wrapped as the Photoshop image resource 0x0404, behind "Photoshop 3.0\0" as a JPEG
// APP13 segment carries them.
QByteArray photoshopIptc(const QByteArray& iptc);

}  // namespace lumora::imaging
