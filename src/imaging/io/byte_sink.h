// Small pieces the BMP, TGA and PCX writers share: a little-endian byte buffer, the resolution
// to store and the palette view of a picture.
#pragma once

#include "imaging/error.h"
#include "imaging/writer_params.h"

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace lumora::imaging {

struct ByteSink {
  QByteArray bytes;
  void u8(int v) { bytes.append(char(v & 0xFF)); }
  void u16(quint32 v) { u8(int(v)), u8(int(v >> 8)); }
  void u32(quint32 v) { u16(v & 0xFFFF), u16(v >> 16); }
  void zeros(qsizetype n) { bytes.append(n, '\0'); }
};

// Writes everything or reports the device's error.
inline Result<bool> writeAll(QIODevice& device, const QByteArray& bytes, const char* format) {
  if (device.write(bytes) != bytes.size())
    return makeError(ErrorKind::CannotOpen,
                     QStringLiteral("%1: %2").arg(QLatin1String(format), device.errorString()));
  return true;
}

// The resolution to store in dots per inch: the job's, else the picture's own (0 when unknown or
// when the job says to state none).
inline int writerDpi(int jobDpi, int dotsPerMeter) {
  if (jobDpi == kNoResolution) return 0;
  if (jobDpi > 0) return jobDpi;
  return dotsPerMeter > 0 ? int(std::lround(dotsPerMeter * 0.0254)) : 0;
}

inline int writerDotsPerMeter(int jobDpi, int dotsPerMeter) {
  if (jobDpi == kNoResolution) return 0;
  if (jobDpi > 0) return int(std::lround(jobDpi / 0.0254));
  return std::max(dotsPerMeter, 0);
}

// An indexed or grey picture as Indexed8 with a table at least as long as the largest index used
// (a grey picture gets a 256-entry ramp); a null image for colour pictures.
struct IndexedView {
  QImage image;
  QVector<QRgb> table;
};

inline IndexedView indexedView(const QImage& picture) {
  IndexedView view;
  if (picture.format() == QImage::Format_Grayscale8) {
    view.image = QImage(picture.size(), QImage::Format_Indexed8);
    view.table.resize(256);
    for (int i = 0; i < 256; ++i)
      view.table[i] = qRgb(i, i, i);
    for (int y = 0; y < picture.height(); ++y)
      std::copy_n(picture.constScanLine(y), picture.width(), view.image.scanLine(y));
    view.image.setColorTable(view.table);
    return view;
  }
  if (picture.format() != QImage::Format_Indexed8) return view;
  view.image = picture;
  view.table = picture.colorTable();
  int highest = -1;
  for (int y = 0; y < picture.height(); ++y) {
    const uchar* row = picture.constScanLine(y);
    highest = std::max(highest, int(*std::max_element(row, row + picture.width())));
  }
  // Indices past the table show black, as the readers do.
  if (highest >= view.table.size()) view.table.resize(highest + 1, qRgb(0, 0, 0));
  if (view.table.isEmpty()) view.table.append(qRgb(0, 0, 0));
  return view;
}

// The index depth (1, 4 or 8) for a table of this size; the job's depth when it fits.
inline int indexBits(qsizetype tableSize, int jobBits) {
  const int fromTable = tableSize <= 2 ? 1 : tableSize <= 16 ? 4 : 8;
  if ((jobBits == 1 || jobBits == 4 || jobBits == 8) && jobBits >= fromTable) return jobBits;
  return fromTable;
}

}  // namespace lumora::imaging
