// Reading fixtures held in memory, as the readers see files.
#pragma once

#include "imaging/registry.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <cstdlib>

namespace lumora::testing {

inline imaging::Result<imaging::Image> decodeBytes(const QByteArray& bytes,
                                                   const QString& name = QStringLiteral("x"),
                                                   const imaging::ReadOptions& options = {}) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  return imaging::readImage(buffer, name, 0, options);
}

inline imaging::Result<imaging::ReaderParams> infoOfBytes(
    const QByteArray& bytes, const QString& name = QStringLiteral("x")) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  return imaging::readInfo(buffer, name);
}

// True when every channel of a and b differs by at most tolerance.
inline bool near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

inline QString rgbText(QRgb c) {
  return QStringLiteral("#%1").arg(c, 8, 16, QLatin1Char('0'));
}

}  // namespace lumora::testing
