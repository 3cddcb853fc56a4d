// Shared pieces of the writer tests: small generated pictures with runs and literal stretches,
// writing them through the registry, and decoding the result with PIL as an outside check.
#pragma once

#include "imaging/registry.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <QVector>

#include <gtest/gtest.h>

namespace lumora::testing {

// Each row mixes a long run (longer than any format's run limit), pairs and differing pixels, so
// the encoders' run and literal paths and the row padding all matter. The width is odd on purpose.
inline int patternValue(int x, int y, int modulo) {
  if (x < 70) return (y * 3) % modulo;
  if (x < 76) return ((x / 2) * 7 + y) % modulo;
  return (x * 5 + y * 11) % modulo;
}

inline QImage indexedPicture(int colours, int width = 301, int height = 5) {
  QImage image(width, height, QImage::Format_Indexed8);
  QVector<QRgb> table;
  for (int i = 0; i < colours; ++i)
    table.append(qRgb((i * 37) & 0xFF, (i * 91 + 13) & 0xFF, (255 - i * 53) & 0xFF));
  image.setColorTable(table);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.scanLine(y)[x] = uchar(patternValue(x, y, colours));
  return image;
}

inline QImage colourPicture(bool alpha, int width = 301, int height = 5) {
  QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int v = patternValue(x, y, 256);
      image.setPixel(x, y, qRgba(v, (v * 3 + y) & 0xFF, 255 - v, alpha ? (x * 7) & 0xFF : 255));
    }
  return image;
}

inline QImage greyPicture(int width = 301, int height = 5) {
  QImage image(width, height, QImage::Format_Grayscale8);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.scanLine(y)[x] = uchar(patternValue(x, y, 256));
  return image;
}

// Little-endian header fields of a written file.
inline quint32 u16At(const QByteArray& b, qsizetype at) {
  return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8;
}
inline quint32 u32At(const QByteArray& b, qsizetype at) {
  return u16At(b, at) | u16At(b, at + 2) << 16;
}

// What a decoder must show at (x, y): the palette colour for indexed pictures, opaque for pictures
// without alpha.
inline QRgb expectedPixel(const QImage& picture, int x, int y) {
  const QRgb c = picture.pixel(x, y);
  return picture.hasAlphaChannel() ? c : (c | 0xFF000000u);
}

// The outcome of a PIL script that prints one JSON object.
struct PilRun {
  bool available = false;  // false when python or PIL is missing
  bool ok = false;         // the script ran to its end
  QString error;           // what it printed on stderr when it failed
  QJsonObject output;
};

inline PilRun runPil(const char* script, const QStringList& arguments) {
  PilRun run;
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               QStringList{QStringLiteral("-c"), QString::fromLatin1(script)} + arguments);
  if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit) return run;
  const QByteArray err = python.readAllStandardError();
  if (err.contains("No module named")) return run;
  run.available = true;
  if (python.exitCode() != 0) {
    run.error = QString::fromLocal8Bit(err);
    return run;
  }
  run.ok = true;
  run.output = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
  return run;
}

// A [width, height] list and a list of ARGB pixels, as the scripts print them.
inline QSize pilSize(const QJsonValue& value) {
  const QJsonArray size = value.toArray();
  return QSize(size.at(0).toInt(), size.at(1).toInt());
}

inline QVector<QRgb> pilPixels(const QJsonValue& value) {
  QVector<QRgb> pixels;
  for (const auto& v : value.toArray())
    pixels.append(QRgb(v.toInteger()));
  return pixels;
}

struct PilView {
  bool available = false;
  QString error;
  QString mode;
  QSize size;
  QJsonObject info;
  QVector<QRgb> pixels;  // row by row, as ARGB
};

inline PilView readWithPil(const QString& path) {
  static const char* script = R"(
import sys, json
from PIL import Image
im = Image.open(sys.argv[1]); im.load()
info = {k: (list(v) if isinstance(v, tuple) else v) for k, v in im.info.items()
        if k in ('dpi', 'compression', 'orientation')}
px = [(a << 24) | (r << 16) | (g << 8) | b for r, g, b, a in im.convert('RGBA').getdata()]
# TIFF resolutions are rationals
print(json.dumps({'mode': im.mode, 'size': list(im.size), 'info': info, 'pixels': px},
                 default=float))
)";
  PilView view;
  const PilRun run = runPil(script, {path});
  view.available = run.available;
  view.error = run.error;
  if (!run.ok) return view;
  const QJsonObject& o = run.output;
  view.mode = o.value(QLatin1String("mode")).toString();
  view.size = pilSize(o.value(QLatin1String("size")));
  view.info = o.value(QLatin1String("info")).toObject();
  view.pixels = pilPixels(o.value(QLatin1String("pixels")));
  return view;
}

// Compares a decoded image (ours) with the picture written, pixel by pixel.
inline void expectSamePixels(const QImage& written, const QImage& decoded) {
  ASSERT_EQ(decoded.size(), written.size());
  for (int y = 0; y < written.height(); ++y)
    for (int x = 0; x < written.width(); ++x) {
      QRgb got = decoded.pixel(x, y);
      if (!decoded.hasAlphaChannel()) got |= 0xFF000000u;
      ASSERT_EQ(got, expectedPixel(written, x, y)) << "at " << x << "," << y;
    }
}

inline void expectSamePixels(const QImage& written, const PilView& pil) {
  ASSERT_TRUE(pil.error.isEmpty()) << pil.error.toStdString();
  ASSERT_EQ(pil.size, written.size());
  ASSERT_EQ(pil.pixels.size(), qsizetype(written.width()) * written.height());
  for (int y = 0; y < written.height(); ++y)
    for (int x = 0; x < written.width(); ++x)
      ASSERT_EQ(pil.pixels[qsizetype(y) * written.width() + x], expectedPixel(written, x, y))
          << "at " << x << "," << y;
}

// Writes `picture` to `path` with the job resolution (dpiX, dpiY) over the picture's own
// (dotsPerMeter); our reader must find (expectX, expectY): the job's where set, else the picture's.
struct ResolutionCase {
  int dpiX, dpiY, dotsPerMeter, expectX, expectY;
};

inline void expectJobResolution(const QString& path, QImage picture, const ResolutionCase& c) {
  picture.setDotsPerMeterX(c.dotsPerMeter);
  picture.setDotsPerMeterY(c.dotsPerMeter);
  imaging::TIOParamsVals params;
  params.DpiX = c.dpiX;
  params.DpiY = c.dpiY;
  ASSERT_TRUE(imaging::writeImage(path, picture, params));
  auto info = imaging::readInfo(path);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->dpiX, c.expectX);
  EXPECT_EQ(info->dpiY, c.expectY);
}

// A device that takes the first `room` bytes and then refuses the rest, as a full disk does.
class FillingBuffer : public QBuffer {
 public:
  explicit FillingBuffer(qint64 room) : room_(room) {}

 protected:
  qint64 writeData(const char* data, qint64 size) override {
    if (pos() + size > room_) return -1;
    return QBuffer::writeData(data, size);
  }

 private:
  qint64 room_;
};

// A refused write leaves the file already there untouched and no temporary file beside it.
inline void expectRefusedWriteKeepsTarget(const QString& fileName, const QImage& refused,
                                          const imaging::TIOParamsVals& params) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(fileName);
  const QImage small = QImage(3, 2, QImage::Format_RGB32);
  ASSERT_TRUE(imaging::writeImage(path, small, params, nullptr));
  QFile before(path);
  ASSERT_TRUE(before.open(QIODevice::ReadOnly));
  const QByteArray old = before.readAll();
  before.close();

  auto written = imaging::writeImage(path, refused, params, nullptr);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind, imaging::ErrorKind::Unsupported);
  QFile after(path);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), old);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{fileName});
}

}  // namespace lumora::testing
