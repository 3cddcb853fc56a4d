// The "Image List" panel of the main window: the list's command buttons and image count, the
// thumbnail view (`iem`) in the list area (`gp_view`) with the tip panel (`pl_tip`) over an empty
// list, and the output info bar (`pl_OutputInfo`) under it.
#pragma once

#include <QGroupBox>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QStackedLayout;
class QToolButton;

namespace lumora {

class TImageListView;

class TImageListPanel : public QGroupBox {
  Q_OBJECT
 public:
  explicit TImageListPanel(QWidget* Parent = nullptr);

  TImageListView* View() const { return FListView; }

  // ShowAddTip: the tip over the empty list, or the list.
  void ShowAddTip(bool Show);
  bool AddTipShown() const;
  // The count label: "No images" or the count and " images".
  void SetImageCount(int Count);
  QString ImageCountText() const;
  // The output info bar's text (UpdateOutputInfo).
  void SetOutputInfo(const QString& Text);
  QString OutputInfo() const;

  // The list's commands; the window connects and enables them together with its menu items.
  QAction* AddAction() const { return act_add; }
  QAction* AddFolderAction() const { return act_addFolder; }
  QAction* AddFromUrlAction() const { return act_addFromURL; }
  QAction* RemoveAction() const { return act_remove; }
  QAction* RemoveAllAction() const { return act_removeAll; }
  QAction* MoveForwardAction() const { return act_moveForward; }
  QAction* MoveBackwardAction() const { return act_moveBackward; }
  QAction* RotateLeftAction() const { return act_rotateLeft; }
  QAction* RotateRightAction() const { return act_rotateRight; }
  QToolButton* SortButton() const { return btn_sort; }
  QToolButton* RotateAllButton() const { return btn_rotateAll; }
  // The sort button's menu and the list's context menu's "Sort by".
  QMenu* SortMenu() const { return pm_sort; }
  QMenu* ContextSortMenu() const { return pm_listSort; }
  QMenu* RotateAllMenu() const { return pm_rotateAll; }

 signals:
  // A click on the tip: the add-images command.
  void AddImagesRequested();
  // Files and folders dropped on the list area (over the list or the tip).
  void PathsDropped(const QStringList& Files, const QStringList& Folders);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QWidget* BuildToolBar();
  QFrame* BuildTip(QWidget* Parent);
  QAction* MakeAction(const char* Name, const QString& Text, const char* Icon);

  QWidget* FView = nullptr;
  TImageListView* FListView = nullptr;
  QStackedLayout* FViewStack = nullptr;
  QFrame* FTip = nullptr;
  QFrame* FDragTip = nullptr;
  QLabel* FOutputInfo = nullptr;
  QLabel* lbl_imageCount = nullptr;
  QAction* act_add = nullptr;
  QAction* act_addFolder = nullptr;
  QAction* act_addFromURL = nullptr;
  QAction* act_remove = nullptr;
  QAction* act_removeAll = nullptr;
  QAction* act_moveForward = nullptr;
  QAction* act_moveBackward = nullptr;
  QAction* act_rotateLeft = nullptr;
  QAction* act_rotateRight = nullptr;
  QToolButton* btn_sort = nullptr;
  QToolButton* btn_rotateAll = nullptr;
  QMenu* pm_sort = nullptr;
  QMenu* pm_listSort = nullptr;
  QMenu* pm_rotateAll = nullptr;
};

// Fills a sort menu: "Name", "Date Modified", "Type", "Size", then "Ascending", "Descending",
// each group a radio group, "Name" and "Ascending" checked.
void FillSortMenu(QMenu& Menu);

}  // namespace lumora
