/*
 * Maps each FileFormat value to the name shown to people, such as "JPEG 2000" or "camera raw". The
 * strings are fixed display names, not the extensions a format is matched by.
 */
#include "imaging/image.h"

namespace lumora::imaging {

// The switch lists every enumerator and has no default, so a compiler's switch warning can flag a
// new enumerator that has no name here.
QString fileFormatName(FileFormat format) {
  switch (format) {
    case FileFormat::Jpeg:
      return QStringLiteral("JPEG");
    case FileFormat::Png:
      return QStringLiteral("PNG");
    case FileFormat::Bmp:
      return QStringLiteral("BMP");
    case FileFormat::Ico:
      return QStringLiteral("ICO");
    case FileFormat::Cur:
      return QStringLiteral("CUR");
    case FileFormat::Tiff:
      return QStringLiteral("TIFF");
    case FileFormat::Gif:
      return QStringLiteral("GIF");
    case FileFormat::Pcx:
      return QStringLiteral("PCX");
    case FileFormat::Dcx:
      return QStringLiteral("DCX");
    case FileFormat::Tga:
      return QStringLiteral("TGA");
    case FileFormat::Psd:
      return QStringLiteral("PSD");
    case FileFormat::Pnm:
      return QStringLiteral("PNM");
    case FileFormat::Wbmp:
      return QStringLiteral("WBMP");
    case FileFormat::Jpeg2000:
      return QStringLiteral("JPEG 2000");
    case FileFormat::CameraRaw:
      return QStringLiteral("camera raw");
    case FileFormat::WebP:
      return QStringLiteral("WebP");
    case FileFormat::Heif:
      return QStringLiteral("HEIF");
    case FileFormat::Svg:
      return QStringLiteral("SVG");
    case FileFormat::Xpm:
      return QStringLiteral("XPM");
    case FileFormat::Xbm:
      return QStringLiteral("XBM");
    case FileFormat::Pdf:
      return QStringLiteral("PDF");
    case FileFormat::Plugin:
      return QStringLiteral("plug-in");
    case FileFormat::Unknown:
      break;
  }
  // Reached for Unknown and for any integer cast to FileFormat that matches no enumerator, so the
  // result is never an empty string.
  return QStringLiteral("unknown");
}

}  // namespace lumora::imaging
