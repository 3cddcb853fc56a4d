// Reading the metadata blocks that image files embed (EXIF, IPTC inside Photoshop resources).
// Malformed blocks never fail a read: whatever cannot be parsed is simply left out.
#pragma once

#include "imaging/image.h"

#include <QByteArray>
#include <QByteArrayView>

namespace lumora::imaging {

struct ExifSummary {
  ExifFields fields;
  int orientation = 1;  // 1..8; 1 when absent or out of range
  double xResolution = 0;
  double yResolution = 0;
  int resolutionUnit = 2;  // 2 inches, 3 centimetres
  bool valid = false;      // the block parsed as an EXIF TIFF structure
};

// Parses an EXIF TIFF structure (starting at its "II*\0" or "MM\0*" header).
ExifSummary parseExif(QByteArrayView tiffBlock);

// Dots per inch of a resolution in the given EXIF/TIFF unit (2 inch, 3 centimetre); 0 when unknown.
int resolutionToDpi(double value, int unit);

// Extracts the IPTC IIM records (resource 0x0404) from a Photoshop image-resource block
// ("8BIM" entries, as found in a JPEG APP13 segment after "Photoshop 3.0\0").
QByteArray iptcFromPhotoshopResources(QByteArrayView resources);

}  // namespace lumora::imaging
