/*
 * Checks how TKtImageLayer loads a picture file: large pictures are reduced to a working size with
 * their ratio kept, the layer's rectangle and ratio follow the loaded picture, and a failed load
 * either keeps or clears the current picture depending on how it failed. Each test writes PNG
 * files into a temporary folder with SavePng and loads them through UpdateSrcFile.
 */
#include "layer_fixtures.h"

#include "watermark/image_layer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumora {
namespace {

// A failed save is reported without stopping the test, and the path is still returned so the case
// runs on.
QString SavePng(const QTemporaryDir& Dir, const QString& Name, const QImage& Image) {
  const QString Path = Dir.filePath(Name);
  EXPECT_TRUE(Image.save(Path, "PNG"));
  return Path;
}

TEST(ImageLayer, LoadsWithinTheWorkingSize) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  struct Case {
    QSize Picture;
    QSize Want;
  };
  // The cases imply a long-side limit of 1000: 2000x500 is halved to 1000x250, and 10x3000 is
  // scaled by a third, giving a width of 3.33 that comes out as 3.
  const Case Cases[] = {
      {{2000, 500}, {1000, 250}},  // reduced, ratio kept
      {{999, 999}, {999, 999}},    // below the limit: unchanged
      {{1000, 10}, {1000, 10}},    // at the limit: reduced, to the same size
      {{10, 3000}, {3, 1000}},     // the long side fills the limit exactly
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(::testing::Message() << C.Picture.width() << "x" << C.Picture.height());
    const QString Path =
        SavePng(Dir, QStringLiteral("w%1.png").arg(C.Picture.width()),
                testing::Filled(C.Picture.width(), C.Picture.height(), 0xFF336699));
    TKtImageLayer Layer;
    ASSERT_TRUE(Layer.UpdateSrcFile(Path));
    EXPECT_EQ(Layer.Bmp().size(), C.Want);
    EXPECT_FLOAT_EQ(Layer.RectWidth(), C.Want.width());
    EXPECT_FLOAT_EQ(Layer.RectHeight(), C.Want.height());
    EXPECT_FLOAT_EQ(Layer.Ratio(), float(C.Want.width()) / float(C.Want.height()));
  }
}

TEST(ImageLayer, MissingOrBrokenFiles) {
  QTemporaryDir Dir;
  TKtImageLayer Layer;
  // With no earlier picture, a missing file fails and leaves no source path recorded.
  EXPECT_FALSE(Layer.UpdateSrcFile(Dir.filePath("missing.png")));
  EXPECT_TRUE(Layer.SrcFile().isEmpty());

  const QString Good = SavePng(Dir, "good.png", testing::Filled(40, 20, 0xFF000000));
  ASSERT_TRUE(Layer.UpdateSrcFile(Good));
  // A file that vanished leaves the earlier picture in place.
  EXPECT_TRUE(Layer.UpdateSrcFile(Dir.filePath("missing.png")));
  EXPECT_EQ(Layer.SrcFile(), Good);
  EXPECT_EQ(Layer.Bmp().size(), QSize(40, 20));

  QFile Broken(Dir.filePath("broken.png"));
  ASSERT_TRUE(Broken.open(QIODevice::WriteOnly));
  // The bytes begin like a PNG file but hold no image, so decoding fails; unlike a missing file,
  // this clears the picture.
  Broken.write("\x89PNG\r\n\x1a\nnot really");
  Broken.close();
  EXPECT_FALSE(Layer.UpdateSrcFile(Broken.fileName()));
  EXPECT_TRUE(Layer.Bmp().isNull());

  ASSERT_TRUE(Layer.UpdateSrcFile(Good));
  // Init drops the picture even after a good load.
  Layer.Init();
  EXPECT_TRUE(Layer.Bmp().isNull());
}

TEST(ImageLayer, IndexedPicturesAreReducedToo) {
  QTemporaryDir Dir;
  // An indexed picture goes through the same reduction, and the probe shows its colour survives
  // it.
  QImage Indexed = testing::Filled(1200, 600, 0xFFFF0000).convertToFormat(QImage::Format_Indexed8);
  const QString Path = SavePng(Dir, "indexed.png", Indexed);
  TKtImageLayer Layer;
  ASSERT_TRUE(Layer.UpdateSrcFile(Path));
  EXPECT_EQ(Layer.Bmp().size(), QSize(1000, 500));
  EXPECT_EQ(testing::PixelAt(Layer.Bmp(), 500, 250), 0xFFFF0000u);
}

}  // namespace
}  // namespace lumora
