// Shared checks for the readers of the small uncompressed formats (PCX, TGA, PNM, WBMP): exact
// pixel comparison, cutting a file at every byte, and files written by Python's PIL as an
// independent encoder.
#pragma once

#include "read_helpers.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace lumora::testing {

// Pixels compared exactly, top row first; the first mismatch is reported.
inline ::testing::AssertionResult samePixels(const QImage& image, const std::vector<QRgb>& expected,
                                             int width, int height) {
  if (image.size() != QSize(width, height))
    return ::testing::AssertionFailure() << "size " << image.width() << "x" << image.height()
                                         << " instead of " << width << "x" << height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const QRgb want = expected[size_t(y * width + x)];
      if (image.pixel(x, y) != want)
        return ::testing::AssertionFailure()
               << "at " << x << "," << y << ": " << rgbText(image.pixel(x, y)).toStdString()
               << " instead of " << rgbText(want).toStdString();
    }
  return ::testing::AssertionSuccess();
}

// Every file made by cutting bytes short at each length below its size must fail to read,
// except the lengths legitimate(length) accepts (a shorter file that is itself valid).
// Reads every page the header lists; a cut file passes when any step fails.
inline void expectEveryCutFails(const QByteArray& bytes, const QString& name,
                                const std::function<bool(qsizetype)>& legitimate = {}) {
  for (qsizetype length = 0; length < bytes.size(); ++length) {
    if (legitimate && legitimate(length)) continue;
    const QByteArray cut = bytes.left(length);
    const auto info = infoOfBytes(cut, name);
    if (!info.ok()) continue;
    bool failed = false;
    for (int page = 0; page < info->pageCount && !failed; ++page) {
      QBuffer buffer;
      buffer.setData(cut);
      buffer.open(QIODevice::ReadOnly);
      const auto image = imaging::readImage(buffer, name, page, {});
      failed = !image.ok();
      if (failed) {
        EXPECT_EQ(image.error().kind, imaging::ErrorKind::Corrupt)
            << "cut at " << length << ": " << image.error().message.toStdString();
      }
    }
    EXPECT_TRUE(failed) << "a file cut to " << length << " of " << bytes.size()
                        << " bytes was read without an error";
  }
}

// Runs a Python script with PIL that writes into dir; the script gets the folder as argv[1].
// nullopt when PIL is not available, so the caller can skip.
inline std::optional<bool> runPil(const QString& script, const QString& dir) {
  if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3"))) return std::nullopt;
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"), QStringLiteral("import PIL")});
  if (!python.waitForFinished(30000) || python.exitCode() != 0) return std::nullopt;
  python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, dir});
  const bool ok = python.waitForFinished(30000) && python.exitCode() == 0;
  if (!ok) ADD_FAILURE() << python.readAllStandardError().toStdString();
  return ok;
}

}  // namespace lumora::testing
