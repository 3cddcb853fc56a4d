/*
 * Builds the "Image List" group box from three parts: a command toolbar, a stacked view showing
 * either the add tip or the list area, and a bar with the mode button and the image count. The
 * constructor wires the model, the thumbnail loader and the view together. Each added row requests
 * a thumbnail, and each loaded or failed result goes back to the model by signal. BuildToolBar
 * creates the actions that the list's context menu then reuses, so it must run before that menu is
 * filled. The event filter on the list area and on the tip widgets turns URL drops into
 * PathsDropped and mouse presses into AddImagesRequested.
 */
#include "shell/image_list_panel.h"
#include "shell/shell_resources.h"

#include <QAction>
#include <QActionGroup>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "imagelist/image_list_model.h"
#include "imagelist/thumbnail_loader.h"
#include "shell/image_list_view.h"
#include "shell/preview_panel.h"

namespace lumora {

namespace {
// Logical pixels; the pixmap is rendered at the panel's device pixel ratio.
constexpr int kTipPictureSize = 96;
constexpr int kCommandIconSize = 24;

QIcon CommandIcon(const char* Name) {
  return LumoraIcon(QLatin1String(Name));
}
}  // namespace

// Both action groups are children of the menu and live as long as it does. QActionGroup is
// exclusive by default, so only one key and one direction can be checked at a time.
void FillSortMenu(QMenu& Menu) {
  auto* Keys = new QActionGroup(&Menu);
  for (const char* Key : {"Name", "Date Modified", "Type", "Size"}) {
    QAction* Item = Menu.addAction(QMenu::tr(Key));
    Item->setCheckable(true);
    Keys->addAction(Item);
  }
  Menu.addSeparator();
  auto* Directions = new QActionGroup(&Menu);
  for (const char* Direction : {"Ascending", "Descending"}) {
    QAction* Item = Menu.addAction(QMenu::tr(Direction));
    Item->setCheckable(true);
    Directions->addAction(Item);
  }
  // The fixed loops guarantee both groups are non-empty, which constFirst requires.
  Keys->actions().constFirst()->setChecked(true);
  Directions->actions().constFirst()->setChecked(true);
}

TImageListPanel::TImageListPanel(QWidget* Parent) : QGroupBox(tr("Image List"), Parent) {
  setObjectName(QStringLiteral("gp_imageList"));
  auto* Layout = new QVBoxLayout(this);
  Layout->setSpacing(6);
  // BuildToolBar must come first, because the context menu below adds the act_ members it creates.
  Layout->addWidget(BuildToolBar());

  FView = new QWidget(this);
  FView->setObjectName(QStringLiteral("gp_view"));
  FViewStack = new QStackedLayout(FView);
  // FListView and FPreview exist only after this call, which must precede setModel and the
  // connections that use them.
  FListArea = BuildListArea(FView);
  FViewStack->addWidget(FListArea);
  FImageList = std::make_unique<TImageListModel>();
  FThumbnails = std::make_unique<TThumbnailLoader>();
  FRotationList = std::make_shared<TRotateInfoList>();
  FListView->setModel(FImageList.get());
  connect(FImageList.get(), &TImageListModel::EntriesAdded, this, [this](int First, int Last) {
    // The range is inclusive: First 3 and Last 5 request three thumbnails, each by the entry's Id
    // and file name.
    for (int Row = First; Row <= Last; ++Row)
      FThumbnails->Request(FImageList->Entry(Row).Id, FImageList->Entry(Row).FileName);
  });
  // Loader results are applied straight to the model.
  connect(FThumbnails.get(), &TThumbnailLoader::Loaded, FImageList.get(),
          &TImageListModel::SetThumbnail);
  connect(FThumbnails.get(), &TThumbnailLoader::Failed, FImageList.get(),
          &TImageListModel::SetFailed);
  FTip = BuildTip(FView);
  FViewStack->addWidget(FTip);
  Layout->addWidget(FView, 1);
  // Drops over the tip reach the list area itself.
  FView->setAcceptDrops(true);
  // The FView branch of eventFilter handles drags and drops on the area. The tip widgets get their
  // own filters in BuildTip.
  FView->installEventFilter(this);
  // Drops handled by the list view itself leave the panel through the same PathsDropped signal as
  // drops caught by the filter.
  connect(FListView, &TImageListView::PathsDropped, this, &TImageListPanel::PathsDropped);

  // The count sits under the list, where it stays readable however narrow the list is; the
  // output info bar is the preview's.
  auto* CountBar = new QFrame(this);
  CountBar->setObjectName(QStringLiteral("pl_listInfo"));
  auto* CountLayout = new QHBoxLayout(CountBar);
  CountLayout->setContentsMargins(0, 0, 4, 0);
  // The mode button, under the list it rearranges, names the mode it switches to.
  btn_preview = new QToolButton(CountBar);
  btn_preview->setObjectName(QStringLiteral("btn_preview"));
  btn_preview->setText(tr("Preview"));
  btn_preview->setToolTip(tr("Show Preview Mode"));
  btn_preview->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  btn_preview->setIcon(LumoraIcon(QStringLiteral("mode-preview")));
  // PreViewButtonClick switches the caption, which is the state IsPreviewMode reads.
  connect(btn_preview, &QToolButton::clicked, this, &TImageListPanel::PreViewButtonClick);
  CountLayout->addWidget(btn_preview);
  CountLayout->addStretch(1);
  lbl_imageCount = new QLabel(CountBar);
  lbl_imageCount->setObjectName(QStringLiteral("lbl_imageCount"));
  CountLayout->addWidget(lbl_imageCount);
  Layout->addWidget(CountBar);

  // The list's context menu.
  FListView->setContextMenuPolicy(Qt::ActionsContextMenu);
  // These are the same QAction objects as the toolbar buttons, so enabling or disabling one
  // affects both.
  for (QAction* Item : {act_add, act_addFolder, act_addFromURL})
    FListView->addAction(Item);
  auto* Separator1 = new QAction(this);
  Separator1->setSeparator(true);
  FListView->addAction(Separator1);
  for (QAction* Item : {act_remove, act_removeAll})
    FListView->addAction(Item);
  auto* Separator2 = new QAction(this);
  Separator2->setSeparator(true);
  FListView->addAction(Separator2);
  // A separate menu from pm_sort, filled the same way, so the two do not share checked states.
  pm_listSort = new QMenu(tr("Sort by"), this);
  pm_listSort->setObjectName(QStringLiteral("pm_listSort"));
  FillSortMenu(*pm_listSort);
  FListView->addAction(pm_listSort->menuAction());
  // Starts on the tip page with the "No images" count.
  ShowAddTip(true);
  SetImageCount(0);
}

TImageListPanel::~TImageListPanel() = default;

// The action is owned by the panel, and its tooltip repeats its text.
QAction* TImageListPanel::MakeAction(const char* Name, const QString& Text, const char* Icon) {
  auto* Action = new QAction(CommandIcon(Icon), Text, this);
  Action->setObjectName(QLatin1String(Name));
  Action->setToolTip(Text);
  return Action;
}

QWidget* TImageListPanel::BuildToolBar() {
  auto* Bar = new QWidget(this);
  Bar->setObjectName(QStringLiteral("pl_listCommands"));
  auto* Row = new QHBoxLayout(Bar);
  Row->setContentsMargins(0, 0, 0, 0);
  Row->setSpacing(2);
  act_add = MakeAction("act_add", tr("Add"), "add");
  act_addFolder = MakeAction("act_addFolder", tr("Add Folder"), "add-folder");
  act_addFromURL = MakeAction("act_addFromURL", tr("Add from URL"), "add-url");
  act_remove = MakeAction("act_remove", tr("Remove"), "remove");
  act_removeAll = MakeAction("act_removeAll", tr("Remove All"), "remove-all");
  act_moveForward = MakeAction("act_moveForward", tr("Move Forward"), "move-forward");
  act_moveBackward = MakeAction("act_moveBackward", tr("Move Backward"), "move-backward");
  act_rotateLeft = MakeAction("act_rotateLeft", tr("Rotate Left"), "rotate-left");
  act_rotateRight = MakeAction("act_rotateRight", tr("Rotate Right"), "rotate-right");

  auto AddButton = [&](QAction* Action) {
    auto* Button = new QToolButton(Bar);
    // The object name drops the four-character action prefix, so "act_addFolder" gives
    // "btn_addFolder".
    Button->setObjectName(QStringLiteral("btn_") + Action->objectName().mid(4));
    Button->setDefaultAction(Action);
    Button->setAutoRaise(true);
    Button->setIconSize(QSize(kCommandIconSize, kCommandIconSize));
    Button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Row->addWidget(Button);
    return Button;
  };
  // Six pixels separate the button groups.
  auto AddGap = [&] { Row->addSpacing(6); };
  for (QAction* Action : {act_add, act_addFolder, act_addFromURL})
    AddButton(Action);
  AddGap();
  for (QAction* Action : {act_remove, act_removeAll})
    AddButton(Action);
  AddGap();

  pm_sort = new QMenu(Bar);
  pm_sort->setObjectName(QStringLiteral("pm_sort"));
  FillSortMenu(*pm_sort);
  // InstantPopup makes a click open the menu directly, since the button has no default action.
  btn_sort = new QToolButton(Bar);
  btn_sort->setObjectName(QStringLiteral("btn_sort"));
  btn_sort->setIcon(CommandIcon("sort"));
  btn_sort->setToolTip(tr("Sort"));
  btn_sort->setMenu(pm_sort);
  btn_sort->setPopupMode(QToolButton::InstantPopup);
  btn_sort->setAutoRaise(true);
  btn_sort->setIconSize(QSize(kCommandIconSize, kCommandIconSize));
  Row->addWidget(btn_sort);
  for (QAction* Action : {act_moveForward, act_moveBackward})
    AddButton(Action);
  AddGap();
  for (QAction* Action : {act_rotateLeft, act_rotateRight})
    AddButton(Action);

  pm_rotateAll = new QMenu(Bar);
  pm_rotateAll->setObjectName(QStringLiteral("pm_rotateAll"));
  // Each item carries its angle in its data: 90 for left, -90 for right, 180.
  pm_rotateAll->addAction(tr("Rotate Left"))->setData(90);
  pm_rotateAll->addAction(tr("Rotate Right"))->setData(-90);
  pm_rotateAll->addAction(tr("Rotate 180 degree"))->setData(180);
  btn_rotateAll = new QToolButton(Bar);
  btn_rotateAll->setObjectName(QStringLiteral("btn_rotateAll"));
  btn_rotateAll->setText(tr("Rotate All"));
  btn_rotateAll->setToolTip(tr("Rotate All"));
  btn_rotateAll->setIcon(CommandIcon("rotate-all"));
  btn_rotateAll->setMenu(pm_rotateAll);
  btn_rotateAll->setPopupMode(QToolButton::InstantPopup);
  btn_rotateAll->setAutoRaise(true);
  btn_rotateAll->setIconSize(QSize(kCommandIconSize, kCommandIconSize));
  Row->addWidget(btn_rotateAll);
  Row->addStretch(1);
  return Bar;
}

// Filters go on the tip frame, the inner frame and all three labels, so a press anywhere on the
// tip reaches eventFilter.
QFrame* TImageListPanel::BuildTip(QWidget* Parent) {
  auto* Tip = new QFrame(Parent);
  Tip->setObjectName(QStringLiteral("pl_tip"));
  auto* TipLayout = new QVBoxLayout(Tip);
  TipLayout->setContentsMargins(24, 24, 24, 24);
  FDragTip = new QFrame(Tip);
  FDragTip->setObjectName(QStringLiteral("shp_dragTip"));
  FDragTip->setFrameShape(QFrame::Box);
  FDragTip->setCursor(Qt::PointingHandCursor);
  auto* Inner = new QVBoxLayout(FDragTip);
  Inner->setSpacing(8);
  Inner->addStretch(1);
  auto* Picture = new QLabel(FDragTip);
  Picture->setObjectName(QStringLiteral("img_tip"));
  Picture->setPixmap(LumoraIcon(QStringLiteral("drop-images"))
                         .pixmap(QSize(kTipPictureSize, kTipPictureSize), devicePixelRatioF()));
  auto* Line1 = new QLabel(tr("Click here  to add images"), FDragTip);
  Line1->setObjectName(QStringLiteral("lbl_tip1"));
  auto* Line2 = new QLabel(tr("or drag'n'drop your images here "), FDragTip);
  Line2->setObjectName(QStringLiteral("lbl_tip2"));
  for (QLabel* Label : {Picture, Line1, Line2}) {
    Label->setAlignment(Qt::AlignCenter);
    Inner->addWidget(Label);
    Label->installEventFilter(this);
  }
  // The first line is bold and 1.3 times the base point size.
  QFont Big = Line1->font();
  Big.setPointSizeF(Big.pointSizeF() * 1.3);
  Big.setBold(true);
  Line1->setFont(Big);
  Inner->addStretch(1);
  TipLayout->addWidget(FDragTip);
  Tip->installEventFilter(this);
  FDragTip->installEventFilter(this);
  return Tip;
}

void TImageListPanel::ShowAddTip(bool Show) {
  // The cast gives the conditional a common type, since FTip is a QFrame* and FListArea a
  // QWidget*.
  FViewStack->setCurrentWidget(Show ? static_cast<QWidget*>(FTip) : FListArea);
}

bool TImageListPanel::AddTipShown() const {
  return FViewStack->currentWidget() == FTip;
}

void TImageListPanel::SetImageCount(int Count) {
  // 0 shows "No images" and 12 shows "12 images". The translated suffix is appended as is, so the
  // text never changes for the singular.
  lbl_imageCount->setText(Count == 0 ? tr("No images") : QString::number(Count) + tr(" images"));
}

QString TImageListPanel::ImageCountText() const {
  return lbl_imageCount->text();
}

void TImageListPanel::SetOutputInfo(const QString& Text) {
  // Forwards to the preview, which exists from BuildListArea on.
  FPreview->SetOutputInfo(Text);
}

QString TImageListPanel::OutputInfo() const {
  return FPreview->OutputInfo();
}

bool TImageListPanel::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FView) {
    // Drag events over the list area are always consumed but accepted only when they carry URLs.
    if (Event->type() == QEvent::DragEnter || Event->type() == QEvent::DragMove) {
      auto* Drag = static_cast<QDragMoveEvent*>(Event);
      if (Drag->mimeData()->hasUrls()) Drag->acceptProposedAction();
      return true;
    }
    if (Event->type() == QEvent::Drop) {
      auto* Drop = static_cast<QDropEvent*>(Event);
      QStringList Paths, Files, Folders;
      for (const QUrl& Url : Drop->mimeData()->urls())
        if (Url.isLocalFile()) Paths << Url.toLocalFile();
      TImageListView::SplitDroppedPaths(Paths, Files, Folders);
      // The drop is accepted even when nothing usable remains; the signal goes out only when at
      // least one file or folder was found.
      Drop->acceptProposedAction();
      if (!Files.isEmpty() || !Folders.isEmpty()) emit PathsDropped(Files, Folders);
      return true;
    }
    return QGroupBox::eventFilter(Watched, Event);
  }
  // Any other watched object is one of the tip widgets.
  if (Event->type() == QEvent::MouseButtonPress) {
    const auto* Mouse = static_cast<QMouseEvent*>(Event);
    // The frame reacts to the left button only; the panel, picture and lines to any click.
    // Consumed either way, so the panel under the frame does not see it again.
    if ((Watched != FDragTip || Mouse->button() == Qt::LeftButton) && isEnabled())
      emit AddImagesRequested();
    return true;
  }
  // Events other than mouse presses on the tip widgets pass through to the base class.
  return QGroupBox::eventFilter(Watched, Event);
}

}  // namespace lumora
