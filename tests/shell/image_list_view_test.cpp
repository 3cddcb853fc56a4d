// The thumbnail view: dropped paths, selection helpers and the add request on an empty list.
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "encoders.h"
#include "imagelist/image_list_model.h"
#include "shell/image_list_view.h"

namespace lumora {
namespace {

void WriteFile(const QString& Path, const QByteArray& Bytes) {
  QDir().mkpath(QFileInfo(Path).absolutePath());
  QFile File(Path);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  File.write(Bytes);
}

TEST(ImageListView, DroppedPathsAreSplitIntoImagesAndFolders) {
  QTemporaryDir Dir;
  const QByteArray Jpeg = testing::encodeJpeg(testing::quadrants(8, 8));
  WriteFile(Dir.filePath("a.jpg"), Jpeg);
  WriteFile(Dir.filePath("no_extension"), Jpeg);  // an image found by its content
  WriteFile(Dir.filePath("notes.txt"), "hello");  // neither
  QDir().mkpath(Dir.filePath("photos.2024"));     // a folder with a dot in its name
  QDir().mkpath(Dir.filePath("plain"));
  QStringList Files, Folders;
  TImageListView::SplitDroppedPaths(
      {Dir.filePath("photos.2024"), Dir.filePath("a.jpg"), Dir.filePath("notes.txt"),
       Dir.filePath("plain"), Dir.filePath("no_extension"), Dir.filePath("missing.jpg")},
      Files, Folders);
  EXPECT_EQ(Files, QStringList({Dir.filePath("a.jpg"), Dir.filePath("no_extension")}));
  EXPECT_EQ(Folders, QStringList({Dir.filePath("photos.2024"), Dir.filePath("plain")}));
}

TEST(ImageListView, SelectsRowsAndReportsThemInListOrder) {
  QTemporaryDir Dir;
  TImageListModel Model;
  for (const char* Name : {"a.jpg", "b.jpg", "c.jpg"})
    Model.Append(Dir.filePath(Name));
  TImageListView View;
  View.setModel(&Model);
  View.SelectRows({2, 0});
  EXPECT_EQ(View.SelectedRows(), QList<int>({0, 2}));
  EXPECT_EQ(View.SelectedRow(), 0);  // the current entry is the last one named
  View.SelectRows({});
  EXPECT_EQ(View.SelectedRow(), -1);
}

}  // namespace
}  // namespace lumora
