/*
 * Lays out and paints a check box whose caption wraps. TextRect measures the caption in the width
 * right of the indicator, using the same word-wrap flags that painting uses. heightForWidth takes
 * the taller of that measurement and the plain box's one-line height, and both size hints report
 * that height for the current width. resizeEvent asks the layout to run again whenever the height
 * needed at the new width changes. paintEvent draws the indicator and the caption itself, so both
 * land in the rectangles the height was computed for.
 */
#include "shell/panels/wrap_check_box.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace lumora {

namespace {

// Shared by measuring and drawing, so the painted caption breaks into exactly the lines the height
// was computed for.
constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

}  // namespace

TWrapCheckBox::TWrapCheckBox(QWidget* Parent) : QCheckBox(Parent) {
  // A plain check box never goes below its one-line width; this one may, and grows in height.
  QSizePolicy Policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  Policy.setHeightForWidth(true);
  setSizePolicy(Policy);
}

int TWrapCheckBox::TextLeft() const {
  QStyleOptionButton Option;
  initStyleOption(&Option);
  return style()->subElementRect(QStyle::SE_CheckBoxContents, &Option, this).left();
}

QRect TWrapCheckBox::TextRect(int Width) const {
  const int Left = TextLeft();
  // The very tall bound lets the measured height grow freely; max(1, ...) keeps a box narrower
  // than its indicator from measuring a zero or negative text width.
  const QRect Text =
      fontMetrics().boundingRect(QRect(0, 0, std::max(1, Width - Left), 100000), kFlags, text());
  return QRect(Left, 0, std::max(1, Width - Left), Text.height());
}

int TWrapCheckBox::CurrentHeight() const {
  // Before the box has been resized or shown, its width is not yet a layout width, so the plain
  // check box's one-line height stands in.
  return testAttribute(Qt::WA_Resized) || isVisible() ? heightForWidth(width())
                                                      : QCheckBox::sizeHint().height();
}

QSize TWrapCheckBox::sizeHint() const {
  return QSize(QCheckBox::sizeHint().width(), CurrentHeight());
}

QSize TWrapCheckBox::minimumSizeHint() const {
  // As narrow as the longest word allows.
  int Widest = 0;
  // Only spaces are treated as break points here; TextLeft adds the indicator and its gap in front
  // of the widest word.
  for (const QString& Word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
    Widest = std::max(Widest, fontMetrics().horizontalAdvance(Word));
  return QSize(TextLeft() + Widest + 2, CurrentHeight());
}

int TWrapCheckBox::heightForWidth(int Width) const {
  return std::max(QCheckBox::sizeHint().height(), TextRect(Width).height());
}

void TWrapCheckBox::resizeEvent(QResizeEvent* Event) {
  QCheckBox::resizeEvent(Event);
  const int Needed = heightForWidth(width());
  // A new layout is requested only when the wrapped height actually changes, not on every change
  // of width.
  if (Needed != FLaidOutHeight) {
    FLaidOutHeight = Needed;
    updateGeometry();
  }
}

void TWrapCheckBox::paintEvent(QPaintEvent*) {
  QStylePainter Painter(this);
  QStyleOptionButton Option;
  initStyleOption(&Option);
  // The indicator sits beside the first line of the caption.
  QStyleOptionButton Indicator = Option;
  Indicator.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &Option, this);
  const int FirstLine = std::max(fontMetrics().height(), Indicator.rect.height());
  // Example: with a 16-pixel text line and a 13-pixel indicator, FirstLine is 16 and the indicator
  // moves down to top 1 (3 / 2 in integer division).
  Indicator.rect.moveTop((FirstLine - Indicator.rect.height()) / 2);
  Painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, Indicator);
  QRect Text = TextRect(width());
  // The caption is centred the same way on the first line, so a tall indicator pushes the text
  // down by half the difference.
  Text.moveTop((FirstLine - fontMetrics().height()) / 2);
  Painter.drawItemText(Text, kFlags, palette(), isEnabled(), text(), QPalette::WindowText);
  if (hasFocus()) {
    QStyleOptionFocusRect Focus;
    Focus.initFrom(this);
    Focus.rect = Text.adjusted(-1, 0, 1, 0);
    Painter.drawPrimitive(QStyle::PE_FrameFocusRect, Focus);
  }
}

}  // namespace lumora
