// Thumbnails and headers read in the background and delivered to the list.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "encoders.h"
#include "imagelist/image_list_model.h"
#include "imagelist/thumbnail_loader.h"

namespace lumora {
namespace {

void WriteFile(const QString& Path, const QByteArray& Bytes) {
  QFile File(Path);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  File.write(Bytes);
}

// Runs the event loop until the loader has answered everything (bounded).
void WaitForAll(TThumbnailLoader& Loader) {
  QElapsedTimer Timer;
  Timer.start();
  // Bounded at 20 seconds so a loader that never finishes fails the test instead of hanging.
  // processEvents delivers the queued result signals after each wait.
  while (Loader.Pending() > 0 && Timer.elapsed() < 20000) {
    Loader.WaitForDone();
    QCoreApplication::processEvents();
  }
}

TEST(ThumbnailLoader, FillsSizesAndThumbnailsAndMarksUnreadableFiles) {
  QTemporaryDir Dir;
  const QString Wide = Dir.filePath("wide.jpg");
  WriteFile(Wide, testing::encodeJpeg(testing::quadrants(1600, 800)));
  const QString Small = Dir.filePath("small.jpg");
  WriteFile(Small, testing::encodeJpeg(testing::quadrants(40, 30)));
  const QString Broken = Dir.filePath("broken.jpg");
  WriteFile(Broken, QByteArray("\xFF\xD8\xFF\xE0 not really", 15));

  TImageListModel Model;
  TThumbnailLoader Loader;
  // Each range of appended rows is requested by entry id and file name, so Append alone starts the
  // loading.
  QObject::connect(&Model, &TImageListModel::EntriesAdded, &Loader, [&](int First, int Last) {
    for (int Row = First; Row <= Last; ++Row)
      Loader.Request(Model.Entry(Row).Id, Model.Entry(Row).FileName);
  });
  QObject::connect(&Loader, &TThumbnailLoader::Loaded, &Model, &TImageListModel::SetThumbnail);
  QObject::connect(&Loader, &TThumbnailLoader::Failed, &Model, &TImageListModel::SetFailed);
  int AllDone = 0;
  // Counted to check that AllDone fires once for the whole batch, not once per file.
  QObject::connect(&Loader, &TThumbnailLoader::AllDone, [&] { ++AllDone; });
  for (const QString& Path : {Wide, Small, Broken})
    Model.Append(Path);
  WaitForAll(Loader);

  EXPECT_EQ(AllDone, 1);
  const TImageEntry& W = Model.Entry(0);
  EXPECT_EQ(W.State, TThumbState::tsReady);
  EXPECT_EQ(W.StoredSize, QSize(1600, 800));  // the file's size, not the thumbnail's
  // 1600 x 800 shrinks to 160 x 80, keeping its 2:1 ratio.
  EXPECT_EQ(W.Thumbnail.size(), QSize(160, 80));
  // Top-left quadrant is red, bottom-right white: the picture is upright and not swapped.
  const QColor TopLeft = W.Thumbnail.pixelColor(20, 10);
  EXPECT_GT(TopLeft.red(), 200);
  EXPECT_LT(TopLeft.blue(), 60);
  EXPECT_EQ(Model.Entry(1).Thumbnail.size(), QSize(40, 30));  // small pictures are not enlarged
  EXPECT_EQ(Model.Entry(2).State, TThumbState::tsFailed);
  EXPECT_FALSE(Model.Entry(2).Error.isEmpty());
}

TEST(ThumbnailLoader, ResultsForAClearedListAreDropped) {
  QTemporaryDir Dir;
  const QString Path = Dir.filePath("a.jpg");
  WriteFile(Path, testing::encodeJpeg(testing::quadrants(64, 64)));
  TImageListModel Model;
  TThumbnailLoader Loader;
  int Delivered = 0;
  QObject::connect(&Loader, &TThumbnailLoader::Loaded, [&] { ++Delivered; });
  // Twenty requests for one file, then Cancel before the event loop runs. No Loaded may reach the
  // slot, and nothing may stay pending.
  for (int I = 0; I < 20; ++I)
    Loader.Request(quint64(I + 1), Path);
  Loader.Cancel();
  Loader.WaitForDone();
  QCoreApplication::processEvents();
  EXPECT_EQ(Delivered, 0);
  EXPECT_EQ(Loader.Pending(), 0);
}

}  // namespace
}  // namespace lumora
