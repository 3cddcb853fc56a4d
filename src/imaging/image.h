// An image as the library hands it out: the pixels plus what the reader learnt about the file.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace lumora::imaging {

enum class FileFormat {
  Unknown,
  Jpeg,
  Png,
  Bmp,
  Ico,
  Cur,
  Tiff,
  Gif,
  Pcx,
  Dcx,
  Tga,
  Psd,
  Pnm,
  Wbmp,
  Jpeg2000,
  CameraRaw,
  WebP,
  Heif,
  Svg,
  Xpm,
  Xbm,
  Pdf,     // written only
  Plugin,  // read by the optional runtime module
};

QString fileFormatName(FileFormat format);

// EXIF values the naming wildcards and the writers need. Absent numbers are -1 for the
// exposure time (as the wildcards print it) and 0 for the others.
struct ExifFields {
  QString cameraModel;
  QString software;
  double exposureTime = -1;  // seconds
  double fNumber = 0;
  QString dateTimeOriginal;  // "YYYY:MM:DD HH:MM:SS" as stored, empty when absent
  double focalLength = 0;    // millimetres
};

// What reading a file's header tells. Width and height are those a viewer shows: when the file
// carries an EXIF orientation the reader turns the pixels upright and reports the upright size.
struct ReaderParams {
  FileFormat format = FileFormat::Unknown;
  int width = 0;
  int height = 0;
  int bitsPerSample = 0;
  int samplesPerPixel = 0;
  int dpiX = 0;  // 0 when the file states no resolution
  int dpiY = 0;
  int pageCount = 1;    // pages of a document, frames of an animation
  int orientation = 1;  // the EXIF orientation the file was stored with (1 = upright)
  ExifFields exif;
  // Raw metadata blocks kept for the writers: the EXIF TIFF structure (without the "Exif\0\0"
  // prefix), the IPTC IIM records and the XMP packet.
  QByteArray exifBlock;
  QByteArray iptcBlock;
  QByteArray xmpBlock;
};

struct Image {
  QImage pixels;
  ReaderParams params;
};

}  // namespace lumora::imaging
