// Adding, the duplicate test, sorting, moving and removing entries of the image list.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utime.h>

#include "imagelist/list_operations.h"

namespace lumora {
namespace {

// A progress dialog that records its texts and can ask to cancel after a number of steps.
class RecordingProgress final : public TListProgress {
 public:
  // Logs each Begin as its text and maximum, for example "Analysing... 3", so the whole call
  // sequence compares as one list.
  void Begin(const QString& Text, int Maximum) override {
    Calls << QString("%1 %2").arg(Text).arg(Maximum);
  }
  void Hide() override { Calls << "hide"; }
  void Step() override { ++Steps; }
  // At -1 it never cancels, at 0 it cancels before the first step, and at 1 after the first.
  bool IsCancel() override { return CancelAfter >= 0 && Steps >= CancelAfter; }
  void End() override { Calls << "end"; }

  QStringList Calls;
  int Steps = 0;
  int CancelAfter = -1;
};

class ListTest : public ::testing::Test {
 protected:
  // Creates the file and any missing parent folders. A nonzero ModifiedSecs sets both access and
  // modification times through utime; 0 keeps the time of writing.
  QString Make(const QString& Name, const QByteArray& Bytes = "x", qint64 ModifiedSecs = 0) {
    const QString Path = Dir.filePath(Name);
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile File(Path);
    EXPECT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
    File.close();
    if (ModifiedSecs) {
      const utimbuf Times{time_t(ModifiedSecs), time_t(ModifiedSecs)};
      utime(QFile::encodeName(Path).constData(), &Times);
    }
    return Path;
  }
  QStringList Names() const {
    QStringList Result;
    for (int Row = 0; Row < Model.Count(); ++Row)
      Result << Model.Entry(Row).Caption;
    return Result;
  }
  void Add(const QStringList& Files) {
    RecordingProgress Progress;
    // Adds the given files as a selection, with no folder and no recursion, discarding the result.
    AddImages({mdAddSelected, Files, {}, false}, Model, Progress);
  }

  QTemporaryDir Dir;
  TImageListModel Model;
};

TEST_F(ListTest, DuplicatesAreReportedByExactPathAndAddedOnce) {
  const QString A = Make("a.jpg");
  const QString Missing = Dir.filePath("gone.jpg");
  RecordingProgress Progress;
  // A is named twice and one file is missing. All three inputs count toward the progress maximum.
  TAddImagesResult First = AddImages({mdAddSelected, {A, A, Missing}, {}, false}, Model, Progress);
  EXPECT_EQ(First.Added, 1);
  EXPECT_EQ(First.ExistFiles, QStringList({A}));  // named twice: added once, reported once
  EXPECT_EQ(First.InvalidFiles, QStringList({Missing}));
  // The analysis phase is hidden before loading starts.
  EXPECT_EQ(Progress.Calls, QStringList({"Analysing... 3", "hide", "Loading... 3", "end"}));
  // Another letter case is another path.
  const QString Upper = Dir.filePath("A.JPG");
  TAddImagesResult Second = AddImages({mdAddSelected, {A, Upper}, {}, false}, Model, Progress);
  EXPECT_EQ(Second.ExistFiles, QStringList({A}));
  EXPECT_TRUE(ImageExists(A, Model));
  // Lookup compares exact paths, so A.jpg is not a.jpg.
  EXPECT_FALSE(ImageExists(Dir.filePath("A.jpg"), Model));
}

TEST_F(ListTest, FolderAdditionListsTheFolderFirstAndCancelKeepsWhatWasAdded) {
  Make("top/b.jpg");
  Make("top/a.png");
  Make("top/sub/c.gif");
  Make("top/note.txt");
  RecordingProgress Progress;
  // Without recursion only b.jpg and a.png are taken. note.txt is not an image, and c.gif lies in
  // the subfolder.
  TAddImagesResult Flat = AddImages({mdAddFolder, {}, Dir.filePath("top"), false}, Model, Progress);
  EXPECT_EQ(Flat.Added, 2);
  Model.Clear();
  TAddImagesResult Deep = AddImages({mdAddFolder, {}, Dir.filePath("top"), true}, Model, Progress);
  EXPECT_EQ(Deep.Added, 3);
  EXPECT_EQ(Model.Entry(2).Caption, "c.gif");  // the sub-folder's images come last

  Model.Clear();
  RecordingProgress Cancelling;
  // Cancelling after one step keeps the file already added.
  Cancelling.CancelAfter = 1;
  AddImages({mdAddSelected, {Make("1.jpg"), Make("2.jpg"), Make("3.jpg")}, {}, false}, Model,
            Cancelling);
  EXPECT_EQ(Names(), QStringList({"1.jpg"}));
  // A cancel during the scan adds nothing.
  Model.Clear();
  RecordingProgress Early;
  Early.CancelAfter = 0;
  AddImages({mdAddFolder, {}, Dir.filePath("top"), true}, Model, Early);
  EXPECT_EQ(Model.Count(), 0);
}

TEST_F(ListTest, SortKeysAndDirections) {
  struct Case {
    const char* What;
    TSortMode Mode;
    TSortType Type;
    QStringList Expected;
  };
  // Sizes 3, 1, 2, 1 bytes; modification times chosen so that two share a second.
  Add({Make("b.jpg", "xyz", 1'600'000'300), Make("a.JPG", "x", 1'600'000'100),
       Make("x.tif", "xy", 1'600'000'100), Make("a.tiff", "x", 1'600'000'200)});
  const Case Cases[] = {
      {"name", smByName, stAscend, {"a.JPG", "a.tiff", "b.jpg", "x.tif"}},
      {"name down", smByName, stDescend, {"x.tif", "b.jpg", "a.tiff", "a.JPG"}},
      // Upper-case extensions first; .tif and .tiff share a prefix, so the names decide.
      {"type", smByType, stAscend, {"a.JPG", "b.jpg", "a.tiff", "x.tif"}},
      // Same second: by name.
      {"date", smByDateModified, stAscend, {"a.JPG", "x.tif", "a.tiff", "b.jpg"}},
      {"size", smBySize, stAscend, {"a.JPG", "a.tiff", "x.tif", "b.jpg"}},
      {"size down", smBySize, stDescend, {"b.jpg", "x.tif", "a.tiff", "a.JPG"}},
  };
  // Each case sorts the order the previous case left; ties are expected to fall back to the name.
  for (const Case& C : Cases) {
    SortImages(C.Mode, C.Type, Model);
    EXPECT_EQ(Names(), C.Expected) << C.What;
  }
}

TEST_F(ListTest, MissingFilesHaveNoPlaceInDateOrSizeOrder) {
  Add({Make("b.jpg", "xx"), Make("a.jpg", "x")});
  // a.jpg is deleted after it was added, so it has no size. It is expected after the file that
  // still exists, even though it was smaller.
  QFile::remove(Dir.filePath("a.jpg"));
  SortImages(smBySize, stAscend, Model);
  EXPECT_EQ(Names(), QStringList({"b.jpg", "a.jpg"}));
}

TEST_F(ListTest, MovingAndRemoving) {
  Add({Make("1.jpg"), Make("2.jpg"), Make("3.jpg"), Make("4.jpg")});
  // MoveImage takes a source row and a target row. A target outside the list returns false and
  // leaves the order.
  EXPECT_FALSE(MoveImage(0, -1, Model));  // Move Forward on the first does nothing
  EXPECT_FALSE(MoveImage(3, 4, Model));   // nor Move Backward on the last
  EXPECT_TRUE(MoveImage(0, 1, Model));
  EXPECT_EQ(Names(), QStringList({"2.jpg", "1.jpg", "3.jpg", "4.jpg"}));
  EXPECT_TRUE(MoveImage(3, 2, Model));
  EXPECT_EQ(Names(), QStringList({"2.jpg", "1.jpg", "4.jpg", "3.jpg"}));
  // Rows refer to the order before any removal: 3 and 0 take 3.jpg and 2.jpg, and the repeated 3
  // removes nothing more.
  RemoveImages(mdRemoveSelected, {3, 0, 3}, Model);
  EXPECT_EQ(Names(), QStringList({"1.jpg", "4.jpg"}));
  RemoveImages(mdRemoveAll, {}, Model);
  EXPECT_EQ(Model.Count(), 0);
}

}  // namespace
}  // namespace lumora
