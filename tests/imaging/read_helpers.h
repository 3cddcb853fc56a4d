// Reading fixtures held in memory, as the readers see files; writing their bytes; and the checks
// that files which must not read fail with errors of the expected kinds.
#pragma once

#include "imaging/registry.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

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

inline QByteArray readFileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// True when every channel of a and b differs by at most tolerance.
inline bool near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

inline QString rgbText(QRgb c) {
  return QStringLiteral("#%1").arg(c, 8, 16, QLatin1Char('0'));
}

// ---- writing files byte by byte ----

inline void le16(QByteArray& out, quint32 v) {
  out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

inline void le32(QByteArray& out, quint32 v) {
  for (int i = 0; i < 4; ++i)
    out.append(char((v >> (8 * i)) & 0xFF));
}

// bytes with the size-byte little-endian field at `at` overwritten by v.
inline QByteArray patched(QByteArray bytes, qsizetype at, quint32 v, int size = 4) {
  for (int i = 0; i < size; ++i)
    bytes[at + i] = char((v >> (8 * i)) & 0xFF);
  return bytes;
}

inline QByteArray withByte(QByteArray bytes, qsizetype at, int v) {
  bytes[at] = char(v);
  return bytes;
}

// ---- files that must not read ----

// A broken file: the kind of error the header reader gives (nullopt: the header alone is fine)
// and the kind a full decode gives.
struct BadFile {
  const char* name;
  QByteArray bytes;
  std::optional<imaging::ErrorKind> infoKind;
  imaging::ErrorKind readKind;
};

// A decode of page 0 fails with an error of the given kind; check, when given, looks further at
// the error.
inline void expectDecodeError(const QByteArray& bytes, const QString& name, imaging::ErrorKind kind,
                              const imaging::ReadOptions& options = {},
                              const std::function<void(const imaging::Error&)>& check = {}) {
  const auto image = decodeBytes(bytes, name, options);
  ASSERT_FALSE(image.ok());
  EXPECT_EQ(image.error().kind, kind) << image.error().message.toStdString();
  if (check) check(image.error());
}

// The header reader fails with infoKind, or reads the header when there is none; then a decode
// fails with readKind.
inline void expectReadErrors(const QByteArray& bytes, const QString& name,
                             std::optional<imaging::ErrorKind> infoKind,
                             imaging::ErrorKind readKind, const imaging::ReadOptions& options = {},
                             const std::function<void(const imaging::Error&)>& check = {}) {
  const auto info = infoOfBytes(bytes, name);
  if (infoKind) {
    ASSERT_FALSE(info.ok());
    EXPECT_EQ(info.error().kind, *infoKind) << info.error().message.toStdString();
  } else {
    EXPECT_TRUE(info.ok()) << info.error().message.toStdString();
  }
  expectDecodeError(bytes, name, readKind, options, check);
}

inline void expectReadErrors(const BadFile& file, const QString& name) {
  SCOPED_TRACE(file.name);
  expectReadErrors(file.bytes, name, file.infoKind, file.readKind);
}

// A decode whose abort flag is set from its progress report number `report` stops as aborted.
inline void expectAbortFromReport(const QByteArray& bytes, const QString& name, int report,
                                  imaging::ReadOptions options = {}) {
  std::atomic<bool> abort{false};
  options.abort = &abort;
  int reports = 0;
  options.progress = [&](int) {
    if (++reports == report) abort = true;
  };
  expectDecodeError(bytes, name, imaging::ErrorKind::Aborted, options);
}

// One decoded-pixels case of a reader's table: the file, the picture it must give (top row first)
// and what the reader must report about it.
struct PixelCase {
  const char* name;
  QByteArray bytes;
  int width;
  int height;
  std::vector<QRgb> expected;  // top row first
  QImage::Format format;
  int bitsPerSample;
  int samplesPerPixel;
};

}  // namespace lumora::testing
