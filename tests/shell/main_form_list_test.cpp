// The image list through the main window: adding files, folders and drops, the report of what
// was not added, the count, sorting with both menus in step, moving, rotating and removing, and
// what the window does with it: the File menu, the controls during a long operation, the border
// page's reference size.
#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "base/rotation_list.h"
#include "encoders.h"
#include "imagelist/image_list_model.h"
#include "main_form_fixture.h"
#include "shell/dialogs/dialog_results.h"
#include "shell/dialogs/image_exist_dlg.h"
#include "shell/dialogs/select_folder_dlg.h"
#include "shell/image_list_panel.h"
#include "shell/image_list_view.h"
#include "shell/panels/border_panel.h"

namespace lumora {
namespace {

class MainFormListTest : public StartedMainFormTest {
 protected:
  // Captions in row order, so a test can check both which entries are present and their order.
  QStringList Captions() const {
    QStringList Result;
    for (int Row = 0; Row < Panel().ImageList().Count(); ++Row)
      Result << Panel().ImageList().Entry(Row).Caption;
    return Result;
  }
  // Answers the open dialog with these files; records the rows of a "not added" report.
  void ScriptDialogs(const QStringList& Files) {
    // The returned int is the dialog's result, and 0 rejects any other dialog. The files are
    // selected as quoted names joined by spaces, in the folder of the first file, so all of them
    // must share that folder.
    Messages.OnDialog = [this, Files](QDialog& Dialog) {
      if (auto* Open = qobject_cast<QFileDialog*>(&Dialog)) {
        EXPECT_EQ(Open->windowTitle(), "Select images");
        EXPECT_EQ(Open->fileMode(), QFileDialog::ExistingFiles);
        QStringList Quoted;
        for (const QString& File : Files)
          Quoted << '"' + QFileInfo(File).fileName() + '"';
        Open->setDirectory(QFileInfo(Files.constFirst()).absolutePath());
        Open->selectFile(Quoted.join(' '));
        return int(QDialog::Accepted);
      }
      if (auto* Report = qobject_cast<TimageExistDlg*>(&Dialog)) {
        // Each report row is kept as column 0 and column 1 joined by "|": the path, then the
        // reason it was not added.
        const auto* Rows = Report->findChild<QTreeWidget*>("lv1");
        for (int I = 0; I < Rows->topLevelItemCount(); ++I)
          Reported << Rows->topLevelItem(I)->text(0) + "|" + Rows->topLevelItem(I)->text(1);
        return int(drOk);
      }
      return 0;
    };
  }
  TImageListPanel& Panel() const { return *Form->findChild<TImageListPanel*>("gp_imageList"); }
  TImageListView& View() const { return *Panel().View(); }

  QStringList Reported;
};

// Adding a file that is already listed does not add it again but reports it; the count text has no
// singular form ("1 images").
TEST_F(MainFormListTest, AddingFilesCountsThemAndReportsDuplicates) {
  EXPECT_EQ(Panel().ImageCountText(), "No images");
  EXPECT_TRUE(Panel().AddTipShown());
  const QString A = Picture("a.jpg");
  ScriptDialogs({A});
  Panel().AddImageSelectedClick();
  EXPECT_EQ(Captions(), QStringList({"a.jpg"}));
  EXPECT_EQ(Panel().ImageCountText(), "1 images");
  EXPECT_FALSE(Panel().AddTipShown());
  EXPECT_TRUE(Reported.isEmpty());

  const QString B = Picture("b.jpg");
  ScriptDialogs({A, B});
  Panel().AddImageSelectedClick();
  EXPECT_EQ(Captions(), QStringList({"a.jpg", "b.jpg"}));
  // Only A, the file already in the list, is reported; B is added after it.
  EXPECT_EQ(Reported, QStringList({A + "|Existing image"}));
  EXPECT_EQ(Panel().ImageCountText(), "2 images");
}

// Files come before folder contents whatever their order on disk, and a dropped folder is not
// descended, so deeper/not_added.jpg stays out.
TEST_F(MainFormListTest, DropsAddFilesFirstThenFoldersWithoutSubFolders) {
  const QString Loose = Picture("loose.jpg");
  Picture("folder/in.jpg");
  Picture("folder/deeper/not_added.jpg");
  Panel().AddDroppedPaths({Loose}, {Root.filePath("pictures/folder")});
  EXPECT_EQ(Captions(), QStringList({"loose.jpg", "in.jpg"}));
}

TEST_F(MainFormListTest, AddFolderUsesTheChosenFolderAndRecursion) {
  Picture("tree/top.jpg");
  Picture("tree/sub/below.jpg");
  Messages.OnDialog = [this](QDialog& Dialog) {
    auto& Chooser = dynamic_cast<TselectFolderDlg&>(Dialog);
    Chooser.SelectPath(QDir(Root.filePath("pictures/tree")).canonicalPath());
    // With recursion on, the subfolder's picture follows the top folder's picture.
    Chooser.findChild<QCheckBox*>("cb_traverse")->setChecked(true);
    return int(drOk);
  };
  Panel().AddImageFolderClick();
  EXPECT_EQ(Captions(), QStringList({"top.jpg", "below.jpg"}));
}

TEST_F(MainFormListTest, SortMenusStayInStepAndKeepTheSelection) {
  Panel().AddDroppedPaths({Picture("b.JPG"), Picture("a.png"), Picture("c.jpg")}, {});
  View().SelectRows({0});  // b.JPG
  QAction* Type = nullptr;
  for (QAction* Item : Panel().SortMenu()->actions())
    if (Item->text() == "Type") Type = Item;
  ASSERT_TRUE(Type);
  // trigger only checks the menu item; SortImagesClick is what sorts and updates both menus.
  Type->trigger();
  Panel().SortImagesClick(Type);
  EXPECT_EQ(Panel().SortMode(), smByType);
  // Sorting by type ignores letter case: b.JPG and c.jpg count as one type and come before a.png.
  EXPECT_EQ(Captions(), QStringList({"b.JPG", "c.jpg", "a.png"}));
  for (QAction* Item : Panel().ContextSortMenu()->actions()) {
    if (Item->isSeparator()) continue;
    EXPECT_EQ(Item->isChecked(), Item->text() == "Type" || Item->text() == "Ascending")
        << Item->text().toStdString();
  }
  // The selection stays on b.JPG, which is still first after the type sort.
  EXPECT_EQ(View().SelectedRows(), QList<int>({0}));

  QAction* Descending = nullptr;
  for (QAction* Item : Panel().ContextSortMenu()->actions())
    if (Item->text() == "Descending") Descending = Item;
  Panel().SortImagesClick(Descending);
  EXPECT_EQ(Panel().SortType(), stDescend);
  // Descending reverses the whole order, so b.JPG moves from row 0 to row 2 and the selection
  // follows it.
  EXPECT_EQ(Captions(), QStringList({"a.png", "c.jpg", "b.JPG"}));
  EXPECT_EQ(View().SelectedRows(), QList<int>({2}));  // still b.JPG
}

TEST_F(MainFormListTest, MovingRotatingAndRemoving) {
  Panel().AddDroppedPaths({Picture("1.jpg"), Picture("2.jpg"), Picture("3.jpg")}, {});
  View().SelectRows({0});
  EXPECT_FALSE(Panel().MoveForwardAction()->isEnabled());
  // Forward is toward the start, so the first row cannot move forward and its action is disabled.
  Panel().MoveImageClick(true);  // Move Forward on the first does nothing
  EXPECT_EQ(Captions(), QStringList({"1.jpg", "2.jpg", "3.jpg"}));
  Panel().MoveImageClick(false);
  EXPECT_EQ(Captions(), QStringList({"2.jpg", "1.jpg", "3.jpg"}));
  EXPECT_EQ(View().SelectedRow(), 1);
  EXPECT_TRUE(Panel().MoveForwardAction()->isEnabled());

  // After the move, row 1 holds 1.jpg, the selected entry that the turns below apply to.
  const QString One = Panel().ImageList().FileName(1);
  for (int I = 0; I < 3; ++I)
    Panel().RotateSelectedImageClick(90);
  // Turns add up: three quarter turns give 270, and a fourth wraps round to 0.
  EXPECT_EQ(GetRotation(Panel().Rotations(), One), 270.0f);
  Panel().RotateSelectedImageClick(90);
  EXPECT_EQ(GetRotation(Panel().Rotations(), One), 0.0f);
  Panel().RotateAllImageClick(-90);
  // A turn of all images by -90 is stored as -90, not as 270.
  EXPECT_EQ(GetRotation(Panel().Rotations(), Panel().ImageList().FileName(0)), -90.0f);

  Panel().RemoveImageSelectedClick();
  EXPECT_EQ(Captions(), QStringList({"2.jpg", "3.jpg"}));
  // IndexOfRotation returns the list's size when the file is absent, so this shows that removing
  // an image also drops its rotation.
  EXPECT_EQ(IndexOfRotation(Panel().Rotations(), One),
            qsizetype(Panel().Rotations().InfoList.size()));
  Panel().RemoveImageAllClick();
  EXPECT_EQ(Panel().ImageList().Count(), 0);
  EXPECT_EQ(Panel().ImageCountText(), "No images");
  EXPECT_TRUE(Panel().AddTipShown());
  EXPECT_TRUE(Panel().Rotations().InfoList.isEmpty());
}

// PruneMissingFiles compares the list against the disk; the count text is updated along with the
// list.
TEST_F(MainFormListTest, FilesThatDisappearAreDroppedFromTheList) {
  const QString Gone = Picture("gone.jpg");
  Panel().AddDroppedPaths({Picture("stays.jpg"), Gone}, {});
  QFile::remove(Gone);
  Panel().PruneMissingFiles();
  EXPECT_EQ(Captions(), QStringList({"stays.jpg"}));
  EXPECT_EQ(Panel().ImageCountText(), "1 images");
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

TEST_F(MainFormListTest, ADraggedThumbnailLandsWhereItWasDropped) {
  Panel().AddDroppedPaths({Picture("1.jpg"), Picture("2.jpg"), Picture("3.jpg")}, {});
  // Dropped before the first entry, then after the last (the list's count).
  emit View().MoveRequested(2, 0);
  EXPECT_EQ(Captions(), QStringList({"3.jpg", "1.jpg", "2.jpg"}));
  // The selection follows the moved entry to where it lands.
  EXPECT_EQ(View().SelectedRows(), QList<int>({0}));
  emit View().MoveRequested(0, 3);
  EXPECT_EQ(Captions(), QStringList({"1.jpg", "2.jpg", "3.jpg"}));
  EXPECT_EQ(View().SelectedRows(), QList<int>({2}));
  emit View().MoveRequested(1, 1);  // dropped where it was
  EXPECT_EQ(Captions(), QStringList({"1.jpg", "2.jpg", "3.jpg"}));
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

TEST_F(MainFormListTest, TheFileMenuRemovesWhatThePanelWouldRemove) {
  auto* Remove = Form->findChild<QAction*>("mni_Remove");
  auto* RemoveAll = Form->findChild<QAction*>("mni_RemoveAll");
  ASSERT_TRUE(Remove && RemoveAll);
  // Remove needs a selection and Remove All needs a non-empty list, so both start disabled.
  EXPECT_FALSE(Remove->isEnabled());
  EXPECT_FALSE(RemoveAll->isEnabled());
  Panel().AddDroppedPaths({Picture("1.jpg"), Picture("2.jpg"), Picture("3.jpg")}, {});
  EXPECT_FALSE(Remove->isEnabled());
  EXPECT_TRUE(RemoveAll->isEnabled());
  View().SelectRows({1});
  EXPECT_TRUE(Remove->isEnabled());
  Remove->trigger();
  EXPECT_EQ(Captions(), QStringList({"1.jpg", "3.jpg"}));
  RemoveAll->trigger();
  EXPECT_TRUE(Captions().isEmpty());
  EXPECT_FALSE(Remove->isEnabled());
  EXPECT_FALSE(RemoveAll->isEnabled());
}

TEST_F(MainFormListTest, TheWindowIsBusyWhileTheListChangesAndFollowsTheSelection) {
  // What the window looks like at each busy notice; closing is refused while it is busy.
  QStringList Seen;
  bool Closed = false;
  QObject::connect(&Panel(), &TImageListPanel::BusyChanged, Form.get(), [&](bool Busy) {
    Seen << QString("busy:%1 menu:%2 list:%3")
                .arg(int(Busy))
                .arg(int(Form->menuBar()->isEnabled()))
                .arg(int(Panel().isEnabled()));
    // Closed stays true once any close succeeds; it is tried only while busy, when the window must
    // refuse.
    if (Busy) Closed = Closed || Form->close();
  });
  Panel().AddDroppedPaths({Picture("wide.jpg", 40, 30), Picture("tall.jpg", 30, 50)}, {});
  Panel().RotateAllImageClick(90);
  const QString On = "busy:1 menu:0 list:0", Off = "busy:0 menu:1 list:1";
  // Adding and rotating each give one busy notice and one idle notice; the menu bar and the list
  // are disabled exactly while busy.
  EXPECT_EQ(Seen, QStringList({On, Off, On, Off}));
  EXPECT_FALSE(Closed);

  // The border page measures its widths against the selected picture.
  auto* Border = Form->findChild<TBorderPanel*>();
  ASSERT_TRUE(Border);
  View().SelectRows({1});
  // The size of tall.jpg is still its stored 30 x 50 after the quarter turn above.
  EXPECT_EQ(Border->ReferenceSize(), QSize(30, 50));
  View().SelectRows({});
  // With nothing selected, the reference size is 0 x 0.
  EXPECT_EQ(Border->ReferenceSize(), QSize(0, 0));
}

}  // namespace
}  // namespace lumora
