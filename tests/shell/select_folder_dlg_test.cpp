// The folder chooser: selecting a start folder, which buttons show and work, new folders named
// in place, Escape, and the in-out values of RunSelectFolderDialog.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <unistd.h>

#include "base/utility.h"
#include "dialog_test_support.h"
#include "shell/dialogs/dialog_results.h"
#include "shell/dialogs/folder_tree_view.h"
#include "shell/dialogs/select_folder_dlg.h"

namespace lumora {
namespace {

using test::Control;
using test::TemporaryHome;
using test::TScriptedMessageService;
using test::WaitUntil;

// QDir::canonicalPath resolves symbolic links and dot segments, and it gives an empty string for a
// path that does not exist, so expected paths compare equal to what the dialog reports.
QString Canonical(const QString& Path) {
  return QDir(Path).canonicalPath();
}

// A shown chooser with every control, on Folder.
struct ShownChooser {
  // Waits for the window to be exposed before selecting, so the tree has its geometry; the final
  // check stops the test early if the dialog did not land on Folder's canonical form.
  explicit ShownChooser(const QString& Folder) {
    Dialog.Initialize("", sfShowTraverse | sfShowNewFolder | sfShowOk | sfShowCancel, "", false);
    Dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
    Dialog.SelectPath(Folder);
    EXPECT_EQ(Dialog.TreePath(), Canonical(Folder));
  }
  TFolderTreeView& Tree() { return Control<TFolderTreeView>(Dialog, "TreeView"); }
  QLineEdit* Editor() {
    // The name editor is the index widget of the current row, and it is looked up only while the
    // tree reports an edit; nullptr means no edit is open.
    return Tree().IsEditing() ? qobject_cast<QLineEdit*>(Tree().indexWidget(Tree().currentIndex()))
                              : nullptr;
  }
  void ClickNewFolder() { Control<QPushButton>(Dialog, "btn_newFolder").click(); }
  // Waits until the model has read Folder's entries and the events they cause are through.
  void WaitForListing(const QString& Folder) {
    QFileSystemModel& Model = Dialog.Model();
    // The listing counts as done only when nothing more can be fetched for Folder and it has at
    // least one row, so an empty folder never passes; callers give it a child first.
    EXPECT_TRUE(WaitUntil([&] {
      const QModelIndex Index = Model.index(Folder);
      return !Model.canFetchMore(Index) && Model.rowCount(Index) > 0;
    }));
    // Lets signals queued by the finished listing run before the caller checks the edit.
    QTest::qWait(100);
  }

  // Owned by the helper, so each test gets a fresh dialog that is destroyed with it.
  TselectFolderDlg Dialog;
};

// "New Folder" and "New Folder(1)" already exist, so the click must skip both and create "New
// Folder(2)", and must not go on to "(3)".
TEST(SelectFolderDlg, NewFolderTakesTheNextFreeNumberAndOpensItsName) {
  QTemporaryDir Dir;
  const QString Root = Canonical(Dir.path());
  ASSERT_TRUE(QDir(Root).mkdir("New Folder"));
  ASSERT_TRUE(QDir(Root).mkdir("New Folder(1)"));
  ShownChooser Chooser(Root);

  Chooser.ClickNewFolder();
  EXPECT_TRUE(QFileInfo(Root + "/New Folder(2)").isDir());
  EXPECT_FALSE(QFileInfo::exists(Root + "/New Folder(3)"));
  EXPECT_EQ(Chooser.Dialog.TreePath(), Root + "/New Folder(2)");
  // The edit opens at once, before the background listing has finished.
  ASSERT_NE(Chooser.Editor(), nullptr);
  // The model lists the folder in the background; the edit stays open on the new folder
  // whatever the listing does meanwhile.
  Chooser.WaitForListing(Root);
  EXPECT_EQ(Chooser.Dialog.TreePath(), Root + "/New Folder(2)");
  QLineEdit* Editor = Chooser.Editor();
  ASSERT_NE(Editor, nullptr);
  EXPECT_EQ(Editor->text(), "New Folder(2)");
  // The whole name is selected: what the user types replaces it. The edit fits its row.
  EXPECT_EQ(Editor->selectedText(), "New Folder(2)");
  // The row is at least as tall as the editor wants, so the editor is not clipped.
  EXPECT_GE(Chooser.Tree().visualRect(Chooser.Tree().currentIndex()).height(),
            Editor->sizeHint().height());
  // Because the whole name was selected, typing "Holi" replaces it rather than adding to it.
  QTest::keyClicks(Editor, "Holi");
  EXPECT_EQ(Editor->text(), "Holi");

  // The typed name renames the folder on disk; Return ends the edit, not the dialog.
  Editor->setText("Holiday");
  QTest::keyClick(Editor, Qt::Key_Return);
  // The rename reaches the disk asynchronously, so the test polls for the new name before it
  // checks that the old one is gone.
  EXPECT_TRUE(WaitUntil([&] { return QFileInfo(Root + "/Holiday").isDir(); }));
  EXPECT_FALSE(QFileInfo::exists(Root + "/New Folder(2)"));
  EXPECT_TRUE(Chooser.Dialog.isVisible());
  // drNone shows that the dialog neither accepted nor rejected while the editor took Return.
  EXPECT_EQ(Chooser.Dialog.result(), drNone);
  // The selection moves to the renamed folder only after the model reports it, so the test waits
  // for it.
  EXPECT_TRUE(WaitUntil([&] { return Chooser.Dialog.TreePath() == Root + "/Holiday"; }))
      << Chooser.Dialog.TreePath().toStdString();
}

// True once the model lists a folder named Name directly inside Parent.
bool ModelLists(QFileSystemModel& Model, const QString& Parent, const QString& Name) {
  // Only rows the model has already loaded are counted; it fills children in the background, so
  // callers poll this through WaitUntil.
  const QModelIndex Index = Model.index(Parent);
  for (int Row = 0; Row < Model.rowCount(Index); ++Row)
    if (Model.fileName(Model.index(Row, 0, Index)) == Name) return true;
  return false;
}

// The neighbour is made in Root's parent, so rows are inserted and removed beside Root while the
// edit row sits inside Root.
TEST(SelectFolderDlg, NameEditOfANewFolderSurvivesChangesNextToIt) {
  QTemporaryDir Dir;
  const QString Root = Canonical(Dir.path());
  const QString Above = QFileInfo(Root).path();
  ShownChooser Chooser(Root);
  Chooser.ClickNewFolder();
  Chooser.WaitForListing(Root);
  ASSERT_TRUE(Chooser.Tree().IsEditing());

  // Another program adds a folder beside ours and removes it again.
  const QString Name = QFileInfo(Root).fileName() + "-neighbour";
  ASSERT_TRUE(QDir(Above).mkdir(Name));
  EXPECT_TRUE(WaitUntil([&] { return ModelLists(Chooser.Dialog.Model(), Above, Name); }));
  ASSERT_TRUE(QDir(Above).rmdir(Name));
  EXPECT_TRUE(WaitUntil([&] { return !ModelLists(Chooser.Dialog.Model(), Above, Name); }));

  // The editor may be rebuilt after the rows around it change, so the test waits for one instead
  // of checking at once.
  EXPECT_TRUE(WaitUntil([&] { return Chooser.Editor() != nullptr; }));
  EXPECT_EQ(Chooser.Dialog.TreePath(), Root + "/New Folder");
}

TEST(SelectFolderDlg, NewFolderDuringAnEditOnlyAcceptsTheEdit) {
  QTemporaryDir Dir;
  const QString Root = Canonical(Dir.path());
  ShownChooser Chooser(Root);
  Chooser.ClickNewFolder();
  ASSERT_NE(Chooser.Editor(), nullptr);
  Chooser.Editor()->setText("Trip");

  // A second click while "Trip" is typed commits that name and creates nothing: the folder ends up
  // holding only "Trip", with no leftover "New Folder" and no second new folder.
  Chooser.ClickNewFolder();
  EXPECT_FALSE(Chooser.Tree().IsEditing());
  EXPECT_TRUE(QFileInfo(Root + "/Trip").isDir());
  EXPECT_EQ(QDir(Root).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"Trip"}));
}

TEST(SelectFolderDlg, EscapeCancelsARunningEditThenClosesTheDialog) {
  QTemporaryDir Dir;
  const QString Root = Canonical(Dir.path());
  ShownChooser Chooser(Root);
  Chooser.ClickNewFolder();
  QLineEdit* Editor = Chooser.Editor();
  ASSERT_NE(Editor, nullptr);
  Editor->setText("Not taken");

  // The first Escape closes only the editor and drops the typed text, so the folder keeps its
  // default name "New Folder".
  QTest::keyClick(Editor, Qt::Key_Escape);
  EXPECT_TRUE(WaitUntil([&] { return !Chooser.Tree().IsEditing(); }));
  EXPECT_TRUE(Chooser.Dialog.isVisible());
  EXPECT_TRUE(QFileInfo(Root + "/New Folder").isDir());
  EXPECT_FALSE(QFileInfo::exists(Root + "/Not taken"));

  // With no edit open, Escape on the tree rejects the dialog, and the result is drCancel.
  QTest::keyClick(&Chooser.Tree(), Qt::Key_Escape);
  EXPECT_FALSE(Chooser.Dialog.isVisible());
  EXPECT_EQ(Chooser.Dialog.result(), drCancel);
}

TEST(SelectFolderDlg, OkNeedsAFolderAndNewFolderAWritableOne) {
  QTemporaryDir Dir;
  const QString Root = Canonical(Dir.path());
  TselectFolderDlg Dialog;
  // In the flag table below, 15 is the row that shows all four controls.
  Dialog.Initialize("", 15, "", false);
  auto& Ok = Control<QPushButton>(Dialog, "btn_ok");
  auto& NewFolder = Control<QPushButton>(Dialog, "btn_newFolder");
  // With nothing selected, both OK and New Folder start disabled.
  EXPECT_EQ(Dialog.TreePath(), "");
  EXPECT_FALSE(Ok.isEnabled());
  EXPECT_FALSE(NewFolder.isEnabled());

  // A path that does not exist leaves the selection empty.
  Dialog.SelectPath(Root + "/missing");
  EXPECT_EQ(Dialog.TreePath(), "");
  // The trailing separator is dropped: Root + "/" selects Root itself, and both buttons turn on.
  Dialog.SelectPath(Root + "/");
  EXPECT_EQ(Dialog.TreePath(), Root);
  EXPECT_TRUE(Ok.isEnabled());
  EXPECT_TRUE(NewFolder.isEnabled());

  // A folder nobody can create files in. Permissions do not stop root, so run as root the test
  // takes /proc, where even root cannot create a file.
  QString Locked = Root + "/locked";
  if (geteuid() == 0) {
    Locked = "/proc";
  } else {
    ASSERT_TRUE(QDir(Root).mkdir("locked"));
    ASSERT_TRUE(QFile::setPermissions(Locked, QFile::ReadOwner | QFile::ExeOwner));
  }
  // If the folder is not reported as fwDenied, the New Folder check below would prove nothing, so
  // the test is skipped.
  if (CheckFolderWritable(Locked) != fwDenied)
    GTEST_SKIP() << Locked.toStdString() << " takes new files here, so nothing is read-only";
  Dialog.SelectPath(Locked);
  EXPECT_EQ(Dialog.TreePath(), Locked);
  EXPECT_TRUE(Ok.isEnabled());
  EXPECT_FALSE(NewFolder.isEnabled());
  // Gives the owner write access back on the test's own folder so QTemporaryDir can delete it;
  // /proc is left alone.
  if (Locked.startsWith(Root))
    QFile::setPermissions(Locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(RunSelectFolderDialog, FlagsChooseTheVisibleControls) {
  struct Case {
    int Flags;
    bool Traverse, NewFolder, Ok, Cancel;
  };
  // Each row gives the flags, then whether the traverse box, New Folder, OK and Cancel are
  // visible; 0 hides all four, and 1 shows the traverse box alone.
  const Case Cases[] = {
      {13, true, false, true, true},  // add a folder
      {14, false, true, true, true},  // destination, download folder
      {15, true, true, true, true},   {0, false, false, false, false},
      {1, true, false, false, false},
  };
  QTemporaryDir Dir;
  for (const Case& C : Cases) {
    TScriptedMessageService Service;
    TScopedMessageService Scope(Service);
    // The callback receives the real window, and its return value is taken as the dialog's result;
    // drCancel makes RunSelectFolderDialog return false.
    Service.OnDialog = [&](QDialog& Window) {
      EXPECT_EQ(!Control<QCheckBox>(Window, "cb_traverse").isHidden(), C.Traverse) << C.Flags;
      EXPECT_EQ(!Control<QPushButton>(Window, "btn_newFolder").isHidden(), C.NewFolder) << C.Flags;
      EXPECT_EQ(!Control<QPushButton>(Window, "btn_ok").isHidden(), C.Ok) << C.Flags;
      EXPECT_EQ(!Control<QPushButton>(Window, "btn_cancel").isHidden(), C.Cancel) << C.Flags;
      EXPECT_EQ(Window.windowTitle(), "Pick one");
      return int(drCancel);
    };
    QString Path = Dir.path();
    bool Recursive = false;
    EXPECT_FALSE(RunSelectFolderDialog(Path, Recursive, "", C.Flags, "Pick one"));
    // Each call runs exactly one dialog, so a hidden-control row cannot pass by skipping the
    // dialog.
    EXPECT_EQ(Service.DialogsRun, 1);
  }
}

TEST(RunSelectFolderDialog, StartsAtThePathWhateverItsTrailingSeparators) {
  QTemporaryDir Dir;
  const QString Root = Canonical(Dir.path());
  // Slashes, backslashes and mixes of the two after the path are all stripped: each form starts
  // the tree at Root and, on OK, writes Root back.
  const QString Given[] = {Root, Root + "/", Root + "///", Root + "\\", Root + "/\\/"};
  for (const QString& Path : Given) {
    TScriptedMessageService Service;
    TScopedMessageService Scope(Service);
    QString Started;
    Service.OnDialog = [&](QDialog& Window) {
      Started = dynamic_cast<TselectFolderDlg&>(Window).TreePath();
      return int(drOk);
    };
    QString InOut = Path;
    bool Recursive = false;
    EXPECT_TRUE(RunSelectFolderDialog(InOut, Recursive, "", 14, "Select A Folder"));
    EXPECT_EQ(Started, Root) << Path.toStdString();
    EXPECT_EQ(InOut, Root) << Path.toStdString();
  }

  // The root itself keeps its one "/".
  TScriptedMessageService Service;
  TScopedMessageService Scope(Service);
  Service.OnDialog = [](QDialog&) { return int(drOk); };
  // Stripping trailing separators from "///" keeps one "/" instead of leaving an empty path.
  QString Path = "///";
  bool Recursive = false;
  EXPECT_TRUE(RunSelectFolderDialog(Path, Recursive, "", 14, ""));
  EXPECT_EQ(Path, "/");
}

TEST(RunSelectFolderDialog, AMissingFolderStartsAtThePicturesFolder) {
  TemporaryHome Home;
  TScriptedMessageService Service;
  TScopedMessageService Scope(Service);
  QString Started = "unset";
  bool OkEnabled = false;
  Service.OnDialog = [&](QDialog& Window) {
    Started = dynamic_cast<TselectFolderDlg&>(Window).TreePath();
    OkEnabled = Control<QPushButton>(Window, "btn_ok").isEnabled();
    return int(drCancel);
  };
  // A missing folder, an empty string and a string of blanks all fall back to the temporary home's
  // Pictures folder, where OK is enabled; on cancel, Path keeps its input unchanged.
  const QString NoFolders[] = {Home.Dir.path() + "/no/such/folder", "", "  "};
  for (const QString& NoFolder : NoFolders) {
    QString Path = NoFolder;
    bool Recursive = false;
    EXPECT_FALSE(RunSelectFolderDialog(Path, Recursive, "", 13, ""));
    EXPECT_EQ(Started, Canonical(Home.Pictures)) << NoFolder.toStdString();
    EXPECT_TRUE(OkEnabled) << NoFolder.toStdString();
    EXPECT_EQ(Path, NoFolder);
  }

  // Without a pictures folder nothing is selected, and OK stays off.
  ASSERT_TRUE(QDir(Home.Pictures).removeRecursively());
  QString Path = NoFolders[0];
  bool Recursive = false;
  EXPECT_FALSE(RunSelectFolderDialog(Path, Recursive, "", 13, ""));
  EXPECT_EQ(Started, "");
  EXPECT_FALSE(OkEnabled);
}

TEST(RunSelectFolderDialog, RecursiveGoesInAndComesBackOnlyOnOk) {
  QTemporaryDir Dir;
  const QString Root = Canonical(Dir.path());
  ASSERT_TRUE(QDir(Root).mkdir("sub"));
  struct Case {
    bool RecursiveIn;
    bool UserTicks;
    int Answer;
    bool Result;
    bool RecursiveOut;
    QString PathOut;
  };
  // Path and Recursive change only on drOk. Row one, for example, enters ticked, the user unticks
  // and presses OK, so Recursive comes back false and Path becomes Root + "/sub". In the last row,
  // drNone leaves Recursive true and Path as Root.
  const Case Cases[] = {
      {true, false, drOk, true, false, Root + "/sub"},
      {false, true, drOk, true, true, Root + "/sub"},
      {false, true, drCancel, false, false, Root},
      {true, false, drNone, false, true, Root},  // closed from the title bar
  };
  for (const Case& C : Cases) {
    TScriptedMessageService Service;
    TScopedMessageService Scope(Service);
    Service.OnDialog = [&](QDialog& Window) {
      auto& Chooser = dynamic_cast<TselectFolderDlg&>(Window);
      auto& Traverse = Control<QCheckBox>(Window, "cb_traverse");
      EXPECT_EQ(Traverse.isChecked(), C.RecursiveIn);
      Traverse.setChecked(C.UserTicks);
      Chooser.SelectPath(Root + "/sub");
      return C.Answer;
    };
    QString Path = Root;
    bool Recursive = C.RecursiveIn;
    EXPECT_EQ(RunSelectFolderDialog(Path, Recursive, "", 13, ""), C.Result);
    EXPECT_EQ(Recursive, C.RecursiveOut);
    EXPECT_EQ(Path, C.PathOut);
  }
}

}  // namespace
}  // namespace lumora
