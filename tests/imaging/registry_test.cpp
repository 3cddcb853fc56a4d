/*
 * Checks how the format registry picks a reader: file content wins over a misleading or missing
 * extension, extension lookup ignores case and needs a suffix, and reading a file by path gives
 * the same pixels as reading its bytes from memory.
 */
#include "encoders.h"
#include "read_helpers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumora::imaging;
using namespace lumora::testing;

namespace {

// A 3 by 2 greyscale PNG (colour type 0) whose last sample, 250, is the pixel at (2, 1) checked
// below.
QByteArray tinyPng() {
  PngFixture f;
  f.width = 3;
  f.height = 2;
  f.colorType = 0;
  f.samples = {0, 50, 100, 150, 200, 250};
  return encodePng(f);
}

TEST(ImagingRegistry, ContentDecidesBeforeTheName) {
  struct Case {
    const char* name;
    QByteArray bytes;
    QString fileName;
    FileFormat format;
  };
  const Case cases[] = {
      {"JPEG named .png", encodeJpeg(quadrants(8, 8)), QStringLiteral("photo.png"),
       FileFormat::Jpeg},
      {"PNG named .JPG", tinyPng(), QStringLiteral("photo.JPG"), FileFormat::Png},
      {"PNG without a name", tinyPng(), QString(), FileFormat::Png},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto info = infoOfBytes(c.bytes, c.fileName);
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info->format, c.format);
    // Each file must also decode fully under the misleading name.
    EXPECT_TRUE(decodeBytes(c.bytes, c.fileName).ok());
  }
}

TEST(ImagingRegistry, ExtensionsFindTheirFormat) {
  EXPECT_EQ(formatForFileName(QStringLiteral("/a/b.JPEG"))->format, FileFormat::Jpeg);
  EXPECT_EQ(formatForFileName(QStringLiteral("b.jpe"))->format, FileFormat::Jpeg);
  EXPECT_EQ(formatForFileName(QStringLiteral("b.Png"))->format, FileFormat::Png);
  EXPECT_EQ(formatForFileName(QStringLiteral("b.xyz")), nullptr);
  // "png" alone has no suffix, so it finds nothing.
  EXPECT_EQ(formatForFileName(QStringLiteral("png")), nullptr);
}

TEST(ImagingRegistry, ReadingFromAPathMatchesReadingFromMemory) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("tiny.png"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(tinyPng());
  file.close();
  const auto fromPath = readImage(path);
  const auto fromMemory = decodeBytes(tinyPng());
  ASSERT_TRUE(fromPath.ok());
  ASSERT_TRUE(fromMemory.ok());
  EXPECT_EQ(fromPath->pixels, fromMemory->pixels);
  EXPECT_EQ(qGray(fromPath->pixels.pixel(2, 1)), 250);
}

}  // namespace
