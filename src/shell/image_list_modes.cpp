// The image list panel's two modes: thumbnail mode, where the list fills the area, and preview
// mode, where the preview stands above a one-row strip with the splitter between them; and the
// preview cache's window, which follows the strip.
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "base/rotation_list.h"
#include "base/rounding.h"
#include "imagelist/image_list_model.h"
#include "imagelist/preview_manager.h"
#include "shell/image_list_panel.h"
#include "shell/image_list_view.h"
#include "shell/preview_panel.h"
#include "shell/shell_resources.h"

namespace lumora {

namespace {
// Splitter handle width in pixels. PreViewButtonClick subtracts it so that the preview, the handle
// and the strip together fill the splitter.
constexpr int kSplitterHandle = 5;
}  // namespace

// The bounds come from the area's height, and the low bound is tested first. For example, with an
// area of 400 the range is 80 to 200: 50 becomes 80, 300 becomes 200, and 150 stays as it is.
int ClampStripHeight(int Height, int AreaHeight) {
  const int Low = RoundHalfEven(0.2 * AreaHeight);
  const int High = RoundHalfEven(0.5 * AreaHeight);
  if (Height < Low) return Low;
  if (Height > High) return High;
  return Height;
}

// The thumbnail height scales with the strip, so the default 105-pixel strip gives a height of 70
// and a 150-pixel strip gives 100.
QSize StripThumbnailSize(int StripHeight) {
  const int Height = RoundHalfEven(StripHeight * 70.0 / 105.0);
  return QSize(RoundHalfEven(Height * 70.0 / 80.0), Height);
}

// Sets spl_view, FPreview, FListView and FViewChangeTimer. The constructor calls it before it
// gives FListView its model.
QWidget* TImageListPanel::BuildListArea(QWidget* Parent) {
  auto* Area = new QWidget(Parent);
  Area->setObjectName(QStringLiteral("pl_listArea"));
  auto* Layout = new QVBoxLayout(Area);
  Layout->setContentsMargins(0, 0, 0, 0);
  spl_view = new QSplitter(Qt::Vertical, Area);
  spl_view->setObjectName(QStringLiteral("spl_view"));
  spl_view->setHandleWidth(kSplitterHandle);
  // Neither pane can be dragged down to zero height.
  spl_view->setChildrenCollapsible(false);
  FPreview = new TPreviewPanel(spl_view);
  FListView = new TImageListView(spl_view);
  spl_view->addWidget(FPreview);
  spl_view->addWidget(FListView);
  // The preview takes what the window gains; the strip keeps its height.
  spl_view->setStretchFactor(0, 1);
  spl_view->setStretchFactor(1, 0);
  // The panel starts in thumbnail mode, with the caption "Preview", so the hidden preview lets the
  // list fill the splitter.
  FPreview->hide();
  // The preview pulls its subject through this callback, which gives an empty subject outside
  // preview mode.
  FPreview->SetSubjectSource([this] { return PreviewSubject(); });
  Layout->addWidget(spl_view);
  connect(spl_view, &QSplitter::splitterMoved, this, &TImageListPanel::spl_viewMoved);

  FViewChangeTimer = new QTimer(this);
  // A zero-interval single-shot timer coalesces calls. Restarting it while a timeout is pending
  // does not queue a second one, so a burst of iemViewChange calls yields one PreviewCenterChange
  // once control returns to the event loop.
  FViewChangeTimer->setSingleShot(true);
  FViewChangeTimer->setInterval(0);
  connect(FViewChangeTimer, &QTimer::timeout, this, &TImageListPanel::PreviewCenterChange);
  return Area;
}

bool TImageListPanel::IsPreviewMode() const {
  // The mode lives only in the caption, so the setText in PreViewButtonClick is what switches
  // modes. Both places must use the same tr string.
  return btn_preview->text().compare(tr("Thumbnail"), Qt::CaseInsensitive) == 0;
}

int TImageListPanel::StripHeight() const {
  // In thumbnail mode the preview is hidden, so this is the whole splitter's height.
  return FListView->height();
}

void TImageListPanel::PreViewButtonClick() {
  const bool ToPreview = !IsPreviewMode();
  // The caption changes first so that every later IsPreviewMode call in this method, and in the
  // methods it calls, sees the new mode.
  btn_preview->setText(ToPreview ? tr("Thumbnail") : tr("Preview"));
  btn_preview->setToolTip(ToPreview ? tr("Show Thumbnail Mode") : tr("Show Preview Mode"));
  btn_preview->setIcon(
      LumoraIcon(ToPreview ? QStringLiteral("mode-thumbnails") : QStringLiteral("mode-preview")));
  // Each switch resets the strip's thumbnails, and in preview mode its height, to the defaults.
  FListView->SetStripThumbnailSize(kStripThumbnailSize);
  FListView->SetStripMode(ToPreview);
  FPreview->setVisible(ToPreview);
  if (ToPreview) {
    const int Area = spl_view->height();
    // With a splitter 600 high the sizes become {490, 105}. The max keeps the preview's share from
    // going negative when the splitter is under 110.
    spl_view->setSizes({std::max(0, Area - kStripHeight - kSplitterHandle), kStripHeight});
    // Gives the preview a subject by selecting the first entry when nothing is selected.
    EnsurePreviewSelection(0);
  } else {
    FPreview->ClearPreview();
  }
  FView->setAcceptDrops(true);
  // Keeps the selected entry in view after the layout change.
  if (FListView->SelectedRow() >= 0)
    FListView->scrollTo(FImageList->index(FListView->SelectedRow()));
  iemViewChange();
  // This calls iemViewChange again, but the pending timer makes it a single cache update.
  SelectImageChange();
  UpdateSelectionButtons();
  emit ModeChanged(ToPreview);
}

void TImageListPanel::spl_viewMoved() {
  // The strip is clamped against FView's height, not the splitter's. With FView at 500 a strip
  // dragged to 300 is set back to 250, and the preview gets the rest minus the handle.
  const int Strip = ClampStripHeight(FListView->height(), FView->height());
  if (Strip != FListView->height()) {
    const int Total = spl_view->height() - spl_view->handleWidth();
    spl_view->setSizes({std::max(0, Total - Strip), Strip});
  }
  FListView->SetStripThumbnailSize(StripThumbnailSize(Strip));
  if (IsPreviewMode()) FPreview->PreviewChange();
}

void TImageListPanel::ShowPreviewOf(int Row) {
  // Rows out of range are ignored. The row is selected before the switch, so
  // EnsurePreviewSelection finds a selection and keeps it.
  if (Row < 0 || Row >= FImageList->Count()) return;
  FListView->SelectRows({Row});
  if (!IsPreviewMode()) PreViewButtonClick();
}

TPreviewSubject TImageListPanel::PreviewSubject() {
  TPreviewSubject Subject;
  // The subject stays empty in thumbnail mode or without a valid selection. Stored is filled only
  // when SourceParams has reader parameters for the row.
  if (!IsPreviewMode()) return Subject;
  const int Row = FListView->SelectedRow();
  if (Row < 0 || Row >= FImageList->Count()) return Subject;
  const TImageEntry& Entry = FImageList->Entry(Row);
  Subject.FileName = Entry.FileName;
  Subject.Angle = GetRotation(*FRotationList, Entry.FileName);
  Subject.Thumbnail = Entry.Thumbnail;
  if (const imaging::ReaderParams* Params = SourceParams(Row))
    Subject.Stored = QSize(Params->width, Params->height);
  return Subject;
}

void TImageListPanel::EnsurePreviewSelection(int Row) {
  // The preview shows one entry: the selected one, or the one nearest to Row.
  const int Count = FImageList->Count();
  // An existing selection is never replaced. Otherwise Row is clamped: Row 10 with 4 entries
  // selects row 3.
  if (!IsPreviewMode() || Count == 0 || FListView->SelectedRow() >= 0) return;
  FListView->SelectRows({std::clamp(Row, 0, Count - 1)});
}

void TImageListPanel::iemViewChange() {
  FViewChangeTimer->start();
}

void TImageListPanel::PreviewCenterChange() {
  // The strip's left edge in preview mode; the first selected entry in thumbnail mode.
  const bool Preview = IsPreviewMode();
  const QList<int> Selected = FListView->SelectedRows();
  // Idx is -1 in thumbnail mode when nothing is selected.
  const int Idx = Preview ? FListView->LeftEdgeRow() : (Selected.isEmpty() ? -1 : Selected[0]);
  const int Row = FListView->SelectedRow();
  // The cache is told to keep the selected file only in preview mode; otherwise Keep is empty.
  const QString Keep = Preview && Row >= 0 ? FImageList->FileName(Row) : QString();
  FPreview->Cache().PreviewCenterChange(Idx, FImageList->FileNames(), Keep);
}

void TImageListPanel::SelectImageChange() {
  iemViewChange();
  // The cache update is deferred, but the preview refreshes at once.
  if (IsPreviewMode()) FPreview->PreviewChange();
}

}  // namespace lumora
