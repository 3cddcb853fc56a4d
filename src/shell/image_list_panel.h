// The "Image List" panel of the main window: the list's command buttons and image count, the
// thumbnail view (`iem`) in the list area (`gp_view`) with the tip panel (`pl_tip`) over an empty
// list, and the image count under it. The mode button (`btn_preview`) switches between thumbnail
// mode (the list fills the area) and preview mode (the preview, `pl_preview`, with its output
// info bar `pl_OutputInfo`, above a one-row strip, with the splitter `spl_view` between them). It
// owns the list model, the thumbnail loader, the rotation list, the sort state and the preview, and
// runs the list's commands (adding, removing, sorting, moving, rotating); the window routes the
// panel's notices and keeps the menu bar.
#pragma once

#include <QGroupBox>
#include <QStringList>

#include <map>
#include <memory>

#include "base/records.h"
#include "imaging/image.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QSplitter;
class QStackedLayout;
class QTimer;
class QToolButton;

namespace lumora {

class TImageListModel;
class TImageListView;
class TKtImageManager;
class TLoadFromURLDlg;
class TPreviewPanel;
class TThumbnailLoader;
struct TPreviewSubject;

// The strip's height in preview mode before the splitter is dragged, and its thumbnails.
inline constexpr int kStripHeight = 105;
inline constexpr QSize kStripThumbnailSize(80, 70);
// The strip's height held between a fifth and a half of the list area's height.
int ClampStripHeight(int Height, int AreaHeight);
// The strip's thumbnail size for a strip of that height.
QSize StripThumbnailSize(int StripHeight);

class TImageListPanel : public QGroupBox {
  Q_OBJECT
 public:
  explicit TImageListPanel(QWidget* Parent = nullptr);
  ~TImageListPanel() override;

  TImageListView* View() const { return FListView; }
  TPreviewPanel* Preview() const { return FPreview; }
  QToolButton* PreviewButton() const { return btn_preview; }

  // The mode as the mode button's caption tells it: "Thumbnail" (offered) in preview mode.
  bool IsPreviewMode() const;
  // The mode button: switches to the other mode.
  void PreViewButtonClick();
  // The splitter above the strip was dragged.
  void spl_viewMoved();
  int StripHeight() const;
  // Selects the entry and shows its preview (a double click on its thumbnail).
  void ShowPreviewOf(int Row);
  // The selected entry as the preview sees it; none in thumbnail mode.
  TPreviewSubject PreviewSubject();

  // ShowAddTip: the tip over the empty list, or the list.
  void ShowAddTip(bool Show);
  bool AddTipShown() const;
  // The count label: "No images" or the count and " images".
  void SetImageCount(int Count);
  QString ImageCountText() const;
  // The output info bar's text (UpdateOutputInfo), under the preview.
  void SetOutputInfo(const QString& Text);
  QString OutputInfo() const;

  // The list's commands; the window's menu items follow their enabled state.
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

  // What the commands need from the window. Without an image manager (none yet, or shut down)
  // adding and removing refuse with an error box.
  void SetImageManager(const TKtImageManager* Manager) { FImageManager = Manager; }
  void SetImageFilter(const QString& Filter) { FImageFilter = Filter; }
  void SetSkinName(const QString& SkinName) { FSkinName = SkinName; }
  // Where the add dialogs start, and the add-folder dialog's "Include sub-directory".
  const QString& OpenImageDir() const { return FOpenImageDir; }
  void SetOpenImageDir(const QString& Dir) { FOpenImageDir = Dir; }
  const QString& SelFolderDir() const { return FSelFolderDir; }
  void SetSelFolderDir(const QString& Dir) { FSelFolderDir = Dir; }
  bool Recursive() const { return FRecursive; }
  void SetRecursive(bool Recursive) { FRecursive = Recursive; }

  // Connects the controls to the commands; once, when the window has handed over what they need.
  void SetupImageList();
  TImageListModel& ImageList() const { return *FImageList; }
  TThumbnailLoader& Thumbnails() const { return *FThumbnails; }
  TSortMode SortMode() const { return FSortMode; }
  TSortType SortType() const { return FSortType; }
  const TRotateInfoList& Rotations() const { return *FRotationList; }
  // The same list goes into every job, which reads it on the run's threads.
  const std::shared_ptr<TRotateInfoList>& RotationList() const { return FRotationList; }

  void AddImageSelectedClick();
  void AddImageFolderClick();
  void AddImageformURLClick();
  // Dropped from a file manager: the files first, then each folder without its sub-folders.
  void AddDroppedPaths(const QStringList& Files, const QStringList& Folders);
  void RemoveImageSelectedClick();
  void RemoveImageAllClick();
  void PruneMissingFiles();
  void SortImagesClick(QAction* Item);
  void MoveImageClick(bool Forward);
  // Moves one entry to another place and selects it there (Move Forward/Backward, dragging).
  void MoveDraggedImage(int Row, int Target);
  void RotateAllImageClick(int Angle);
  void RotateSelectedImageClick(int Angle);
  void UpdateImageCount();
  void UpdateSelectionButtons();
  // The reader parameters of a listed source, for wildcards and the animation canvas.
  const imaging::ReaderParams* SourceParams(int Row);

 signals:
  // A click on the tip: the add-images command.
  void AddImagesRequested();
  // Files and folders dropped on the list area (over the list or the tip).
  void PathsDropped(const QStringList& Files, const QStringList& Folders);
  // The view's selection changed (the buttons have followed it).
  void SelectionChanged();
  // Images were added, removed or rotated: what the output info names may differ.
  void ListChanged();
  // A long list operation begins (true) or has ended (false); meanwhile nothing else may run.
  void BusyChanged(bool Busy);
  // Thumbnail mode (false) or preview mode (true) is shown now.
  void ModeChanged(bool Preview);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QWidget* BuildToolBar();
  QFrame* BuildTip(QWidget* Parent);
  QAction* MakeAction(const char* Name, const QString& Text, const char* Icon);
  // The frame every addition shares: controls off, the addition, the count and selection after.
  void AddImagesWithFrame(const TAddImageInfo& Info);
  void ShowNotAdded(const QStringList& ExistFiles, const QStringList& InvalidFiles);
  void ApplyRotation(const QList<int>& Rows, int Angle, bool WithProgress);
  QWidget* BuildListArea(QWidget* Parent);
  // The list scrolled, or its selection or entries changed: the preview cache follows (soon, once
  // for a burst of changes).
  void iemViewChange();
  void PreviewCenterChange();
  // The selection changed: the preview follows in preview mode.
  void SelectImageChange();
  // In preview mode with nothing selected: selects the entry at Row (or the last).
  void EnsurePreviewSelection(int Row);
  // An error box captioned with the application title, over the window.
  void ShowError(const QString& Text);

  QWidget* FView = nullptr;
  QWidget* FListArea = nullptr;
  QSplitter* spl_view = nullptr;
  TPreviewPanel* FPreview = nullptr;
  QToolButton* btn_preview = nullptr;
  QTimer* FViewChangeTimer = nullptr;
  TImageListView* FListView = nullptr;
  QStackedLayout* FViewStack = nullptr;
  QFrame* FTip = nullptr;
  QFrame* FDragTip = nullptr;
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

  std::unique_ptr<TImageListModel> FImageList;
  std::unique_ptr<TThumbnailLoader> FThumbnails;
  std::shared_ptr<TRotateInfoList> FRotationList;
  // A child of the window, like every dialog of the commands; created by SetupImageList.
  TLoadFromURLDlg* FLoadFromURLDlg = nullptr;
  // Headers read for sources whose thumbnail has not arrived yet, by path.
  std::map<QString, imaging::ReaderParams> FHeaderCache;
  const TKtImageManager* FImageManager = nullptr;
  QString FImageFilter;
  QString FSkinName;
  QString FOpenImageDir;
  QString FSelFolderDir;
  bool FRecursive = false;
  TSortMode FSortMode = smByName;
  TSortType FSortType = stAscend;
};

// Fills a sort menu: "Name", "Date Modified", "Type", "Size", then "Ascending", "Descending",
// each group a radio group, "Name" and "Ascending" checked.
void FillSortMenu(QMenu& Menu);

}  // namespace lumora
