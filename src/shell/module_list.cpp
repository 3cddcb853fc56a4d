/*
 * Builds the main window's module list as a QListWidget and paints its rows with its own delegate.
 * Row 0 is a header that cannot be selected, and rows 1..kModuleCount are the editing modules.
 * Each item keeps several values. Its bold title sits in kTitleRole and its short caption in the
 * display role. Its full summary is both the tooltip and the matching FDigestInfo slot, and its
 * icon number sits in kImageIndexRole. SetEntry rewrites these values and the delegate reads them
 * when it paints. A module and its row differ by one in both directions: a click reports position
 * − 1, and SelectModule selects module + 1.
 */
#include "shell/module_list.h"
#include "shell/shell_resources.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QRegularExpression>
#include <QStyledItemDelegate>

namespace lumora {

namespace {

// The title is kept apart from the display text, because the display text holds the caption the
// delegate splits into summary lines.
constexpr int kTitleRole = Qt::UserRole;
constexpr int kImageIndexRole = Qt::UserRole + 1;
// Minimum row heights in pixels; sizeHint raises them when the font needs more room.
constexpr int kHeaderHeight = 25;
constexpr int kEntryHeight = 50;

// The module icon list: image number -> icon file. A module has one picture while it is in use
// and a grey one while it is switched off.
QString IconFileOf(int ImageIndex) {
  // Icon numbers not listed here give an empty name, and ModuleIcon turns that into a null icon.
  switch (ImageIndex) {
    case 0:
      return QStringLiteral("formats");
    case 8:
      return QStringLiteral("resize");
    case 14:
      return QStringLiteral("resize-off");
    case 9:
      return QStringLiteral("watermark");
    case 15:
      return QStringLiteral("watermark-off");
    case 10:
      return QStringLiteral("rename");
    case 17:
      return QStringLiteral("corrections");
    case 11:
      return QStringLiteral("corrections-off");
    case 12:
      return QStringLiteral("border");
    case 18:
      return QStringLiteral("border-off");
    case 19:
      return QStringLiteral("crop");
    case 20:
      return QStringLiteral("crop-off");
    default:
      return QString();
  }
}

QIcon ModuleIcon(int ImageIndex) {
  const QString Name = IconFileOf(ImageIndex);
  return Name.isEmpty() ? QIcon() : LumoraIcon(Name);
}

// Draws the header as a caption bar and each module as icon, bold title and up to two summary
// lines, so the list reads like a table of contents of the settings.
class TModuleDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Header: max(25, font height + 8), so a 14 px font stays at 25. Entries: max(50, 3 × line
  // spacing + 8), so a 16 px line spacing gives 56.
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    const QFontMetrics Metrics(Option.font);
    if (Index.row() == 0)
      return {Option.rect.width(), std::max(kHeaderHeight, Metrics.height() + 8)};
    // Title plus two summary lines must fit, also with large fonts.
    return {Option.rect.width(), std::max(kEntryHeight, 3 * Metrics.lineSpacing() + 8)};
  }

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
             const QModelIndex& Index) const override {
    QStyleOptionViewItem Opt(Option);
    initStyleOption(&Opt, Index);
    const QString Title = Index.data(kTitleRole).toString();
    const QString Caption = Index.data(Qt::DisplayRole).toString();
    // Text and icon are cleared so the style paints only the row's background, selection and
    // focus; the delegate draws the content itself afterwards.
    Opt.text.clear();
    Opt.icon = QIcon();
    QStyle* Style = Opt.widget ? Opt.widget->style() : QApplication::style();
    Style->drawControl(QStyle::CE_ItemViewItem, &Opt, Painter, Opt.widget);

    Painter->save();
    // The content area is inset 6 px left and right and 4 px top and bottom.
    const QRect R = Option.rect.adjusted(6, 4, -6, -4);
    const QPalette::ColorRole TextRole =
        (Option.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    Painter->setPen(Option.palette.color(TextRole));
    QFont Bold = Option.font;
    Bold.setBold(true);
    if (Index.row() == 0) {
      Painter->setFont(Bold);
      Painter->drawText(R, Qt::AlignVCenter | Qt::AlignLeft, Title);
      Painter->restore();
      return;
    }
    // The icon is at most 32 px and centred vertically; for a 42 px content height it is 32 px,
    // drawn 5 px below the top.
    const int IconSize = std::min(32, R.height());
    const QIcon Icon = Index.data(Qt::DecorationRole).value<QIcon>();
    Icon.paint(Painter, QRect(R.left(), R.top() + (R.height() - IconSize) / 2, IconSize, IconSize));
    const QRect TextRect = R.adjusted(IconSize + 6, 0, 0, 0);
    const QFontMetrics BoldMetrics(Bold);
    Painter->setFont(Bold);
    Painter->drawText(TextRect, Qt::AlignTop | Qt::AlignLeft,
                      BoldMetrics.elidedText(Title, Qt::ElideRight, TextRect.width()));
    QFont Small = Option.font;
    Painter->setFont(Small);
    const QFontMetrics Metrics(Small);
    QColor SummaryColor = Option.palette.color(TextRole);
    // Summary lines are drawn at 70 % opacity, except on a selected row, where they keep the full
    // highlighted-text colour.
    if (!(Option.state & QStyle::State_Selected)) SummaryColor.setAlphaF(0.7f);
    Painter->setPen(SummaryColor);
    // The first summary line starts one bold line spacing below the title's top.
    int Y = TextRect.top() + BoldMetrics.lineSpacing();
    // The summary's own line breaks (CR) decide the lines; at most two are shown.
    const QStringList Lines = QString(Caption)
                                  .replace(QLatin1String("\r\n"), QLatin1String("\r"))
                                  .split(QRegularExpression(QStringLiteral("[\r\n]")));
    // For example, "a\r\nb\nc" becomes "a\rb\nc" and then ["a", "b", "c"]; only "a" and "b" are
    // drawn.
    for (int I = 0; I < std::min<qsizetype>(2, Lines.size()); ++I) {
      Painter->drawText(QRect(TextRect.left(), Y, TextRect.width(), Metrics.lineSpacing()),
                        Qt::AlignLeft | Qt::AlignVCenter,
                        Metrics.elidedText(Lines[I], Qt::ElideRight, TextRect.width()));
      Y += Metrics.lineSpacing();
    }
    Painter->restore();
  }
};

}  // namespace

// kTitles is indexed by the enum value, so Module must lie in 0..kModuleCount−1. The "TModuleList"
// context matches the class's own tr().
QString ModuleTitle(TEditModule Module) {
  static const char* const kTitles[kModuleCount] = {"Formats",     "Resize", "Watermark", "Rename",
                                                    "Corrections", "Border", "Crop"};
  return QApplication::translate("TModuleList", kTitles[Module]);
}

TModuleList::TModuleList(QWidget* Parent) : QListWidget(Parent) {
  setObjectName(QStringLiteral("lst_Common"));
  setItemDelegate(new TModuleDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setMouseTracking(true);
  setUniformItemSizes(false);

  // Created first, so the header is row 0 and the module items follow at rows 1..7.
  auto* Header = new QListWidgetItem(this);
  Header->setData(kTitleRole, tr("Task"));
  Header->setFlags(Qt::ItemIsEnabled);  // not selectable: it only names the list
  // Starting icon numbers, one per module in enum order. Corrections starts at 11, which
  // IconFileOf maps to "corrections-off".
  static const int kStartIcons[kModuleCount] = {0, 8, 9, 10, 11, 12, 19};
  for (int M = 0; M < kModuleCount; ++M) {
    auto* Item = new QListWidgetItem(this);
    Item->setData(kTitleRole, ModuleTitle(TEditModule(M)));
    Item->setData(kImageIndexRole, kStartIcons[M]);
    Item->setIcon(ModuleIcon(kStartIcons[M]));
  }
  connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* Item) {
    const int Position = row(Item);
    // Clicks on the header (row 0) report nothing; row 1 reports edFormat.
    if (Position >= 1) emit ModuleClicked(TEditModule(Position - 1));
  });
  // The first module, not the header, is current when the list opens.
  setCurrentRow(1);
}

void TModuleList::SetEntry(int Position, const QString& Caption, const QString& FullSummary,
                           int ImageIndex) {
  // Positions outside 1..kModuleCount are ignored, so the header can never be rewritten.
  if (Position < 1 || Position > kModuleCount) return;
  QListWidgetItem* Entry = item(Position);
  FDigestInfo[Position] = FullSummary;
  Entry->setText(Caption);
  Entry->setToolTip(FullSummary);
  // The icon is reloaded only when the image number actually changes.
  if (Entry->data(kImageIndexRole).toInt() != ImageIndex) {
    Entry->setData(kImageIndexRole, ImageIndex);
    Entry->setIcon(ModuleIcon(ImageIndex));
  }
  // The delegate paints from item data, so the viewport is repainted after the data changes.
  viewport()->update();
}

QString TModuleList::Caption(int Position) const {
  // Outside 1..kModuleCount, Caption gives an empty string and ImageIndex gives −1.
  return Position >= 1 && Position <= kModuleCount ? item(Position)->text() : QString();
}

int TModuleList::ImageIndex(int Position) const {
  return Position >= 1 && Position <= kModuleCount ? item(Position)->data(kImageIndexRole).toInt()
                                                   : -1;
}

void TModuleList::SelectModule(TEditModule Module) {
  setCurrentRow(int(Module) + 1);
}

}  // namespace lumora
