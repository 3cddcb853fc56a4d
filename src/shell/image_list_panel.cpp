#include "shell/image_list_panel.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace lumora {

namespace {
constexpr int kTipPictureSize = 96;
}

TImageListPanel::TImageListPanel(QWidget* Parent) : QGroupBox(tr("Image List"), Parent) {
  setObjectName(QStringLiteral("gp_imageList"));
  auto* Layout = new QVBoxLayout(this);

  FView = new QWidget(this);
  FView->setObjectName(QStringLiteral("gp_view"));
  auto* ViewLayout = new QVBoxLayout(FView);
  ViewLayout->setContentsMargins(0, 0, 0, 0);

  FTip = new QFrame(FView);
  FTip->setObjectName(QStringLiteral("pl_tip"));
  auto* TipLayout = new QVBoxLayout(FTip);
  TipLayout->setContentsMargins(24, 24, 24, 24);
  FDragTip = new QFrame(FTip);
  FDragTip->setObjectName(QStringLiteral("shp_dragTip"));
  FDragTip->setFrameShape(QFrame::Box);
  FDragTip->setCursor(Qt::PointingHandCursor);
  auto* Inner = new QVBoxLayout(FDragTip);
  Inner->setSpacing(8);
  Inner->addStretch(1);
  auto* Picture = new QLabel(FDragTip);
  Picture->setObjectName(QStringLiteral("img_tip"));
  Picture->setAlignment(Qt::AlignCenter);
  Picture->setPixmap(QIcon(QStringLiteral(":/lumora/icons/drop-images.svg"))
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
  QFont Big = Line1->font();
  Big.setPointSizeF(Big.pointSizeF() * 1.3);
  Big.setBold(true);
  Line1->setFont(Big);
  Inner->addStretch(1);
  TipLayout->addWidget(FDragTip);
  FTip->installEventFilter(this);
  FDragTip->installEventFilter(this);
  ViewLayout->addWidget(FTip);
  Layout->addWidget(FView, 1);

  auto* InfoBar = new QFrame(this);
  InfoBar->setObjectName(QStringLiteral("pl_OutputInfo"));
  auto* InfoLayout = new QHBoxLayout(InfoBar);
  InfoLayout->setContentsMargins(4, 2, 4, 2);
  FOutputInfo = new QLabel(InfoBar);
  FOutputInfo->setObjectName(QStringLiteral("lbl_outputInfo"));
  InfoLayout->addWidget(FOutputInfo);
  Layout->addWidget(InfoBar);
}

void TImageListPanel::ShowAddTip(bool Show) { FTip->setVisible(Show); }

bool TImageListPanel::AddTipShown() const { return !FTip->isHidden(); }

void TImageListPanel::SetOutputInfo(const QString& Text) {
  FOutputInfo->setText(Text);
  FOutputInfo->repaint();
}

QString TImageListPanel::OutputInfo() const { return FOutputInfo->text(); }

bool TImageListPanel::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::MouseButtonPress) {
    const auto* Mouse = static_cast<QMouseEvent*>(Event);
    // The frame reacts to the left button only; the panel, picture and lines to any click.
    // Consumed either way, so the panel under the frame does not see it again.
    if ((Watched != FDragTip || Mouse->button() == Qt::LeftButton) && isEnabled())
      emit AddImagesRequested();
    return true;
  }
  return QGroupBox::eventFilter(Watched, Event);
}

}  // namespace lumora
