// lumora-skin-preview: shows every kind of control the program uses under a skin and saves
// pictures of it, so a skin author sees the whole look at once.
//   lumora-skin-preview <skin file | -> <output folder>
// "-" renders the built-in look for comparison. Run it offscreen (QT_QPA_PLATFORM=offscreen) and
// with QT_SCALE_FACTOR=2 to check the skin at 200 %. Pictures written: window.png, dialog.png,
// about.png, menu.png, combo-list.png, message-box.png, tool-tip.png, icons.png.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextStream>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/format_table.h"
#include "shell/shell_resources.h"
#include "shell/skin.h"

namespace lumora {
namespace {

// The explicit length means the conversion does not depend on a terminating zero after the view.
QString Latin1(std::string_view Text) {
  return QString::fromLatin1(Text.data(), qsizetype(Text.size()));
}

// The "link" property is what a skin's link="true" selector matches. It is also what the
// application-wide skin probes to choose the colour of rich-text anchors.
QLabel* LinkLabel(const QString& Text) {
  auto* Label = new QLabel(Text);
  Label->setProperty("link", true);
  Label->setCursor(Qt::PointingHandCursor);
  return Label;
}

// The fixed size keeps layouts from stretching the picture. A name missing from the icon set gives
// a null icon, so the label shows an empty square.
QLabel* Picture(const QString& IconName, int Size) {
  auto* Label = new QLabel;
  Label->setPixmap(LumoraIcon(IconName).pixmap(Size, Size));
  Label->setFixedSize(Size, Size);
  return Label;
}

// The module list as the main window shows it: a header entry, then seven modules with a
// two-line text (title and summary), some switched off.
QListWidget* ModuleList() {
  struct Module {
    const char* Icon;
    const char* Title;
    const char* Summary;
    bool On;
  };
  // A module whose On is false uses its icon name with "-off" appended, e.g. "resize-off", as the
  // main window shows a switched-off module.
  const Module Modules[] = {
      {"formats", "Formats", "Jpeg", true},
      {"resize", "Resize", "Off", false},
      {"watermark", "Watermark", "Text", true},
      {"rename", "Rename", "{Name}_{N}", true},
      {"corrections", "Corrections", "Off", false},
      {"border", "Border", "10 px", true},
      {"crop", "Crop", "Off", false},
  };
  auto* List = new QListWidget;
  // The object name lets a skin select this list as #lst_Common.
  List->setObjectName("lst_Common");
  List->setIconSize(QSize(24, 24));
  List->setFixedWidth(116);
  auto* Header = new QListWidgetItem(QObject::tr("Task"));
  // With no flags the header cannot be selected or focused, so it shows the list's inactive look.
  Header->setFlags(Qt::NoItemFlags);
  Header->setSizeHint(QSize(0, 25));
  List->addItem(Header);
  for (const Module& M : Modules) {
    auto* Item = new QListWidgetItem(LumoraIcon(QString(M.Icon) + (M.On ? "" : "-off")),
                                     QString("%1\n%2").arg(M.Title, M.Summary));
    Item->setSizeHint(QSize(0, 50));
    Item->setToolTip(M.Summary);
    List->addItem(Item);
  }
  // Row 1 is the first module, because row 0 is the header.
  List->setCurrentRow(1);
  return List;
}

// The ten checkable, exclusive format buttons in two rows of five, named and captioned as the
// format panel does ("ToJpeg", "To Jpeg"), at their designed 55 x 45.
QGroupBox* FormatButtons() {
  auto* Box = new QGroupBox(QObject::tr("Output format"));
  Box->setObjectName("gp_Format");
  auto* Grid = new QGridLayout(Box);
  auto* Group = new QButtonGroup(Box);
  Group->setExclusive(true);
  for (int Index = 0; Index < kImageFormatCount; ++Index) {
    const TFormatTableEntry& Entry = kFormatTable[std::size_t(Index)];
    // The caption and object name follow the format name, e.g. "To Jpeg" and "ToJpeg", so a skin
    // can style each button by name.
    auto* Button = new QPushButton("To " + Latin1(Entry.Name));
    Button->setObjectName("To" + Latin1(Entry.Name));
    Button->setCheckable(true);
    Button->setMinimumSize(55, 45);
    Group->addButton(Button, Index);
    Grid->addWidget(Button, Index / 5, Index % 5);
  }
  // The first button is checked and the tenth disabled, so the picture shows both states next to
  // plain buttons.
  Group->button(0)->setChecked(true);
  Group->button(9)->setEnabled(false);
  return Box;
}

QGroupBox* OptionControls() {
  auto* Box = new QGroupBox(QObject::tr("Options"));
  auto* Form = new QFormLayout(Box);
  auto* QualityRow = new QHBoxLayout;
  auto* Quality = new QSlider(Qt::Horizontal);
  Quality->setRange(0, 100);
  Quality->setValue(80);
  auto* QualityEdit = new QSpinBox;
  QualityEdit->setRange(0, 100);
  QualityEdit->setValue(80);
  QualityRow->addWidget(Quality, 1);
  QualityRow->addWidget(QualityEdit);
  Form->addRow(QObject::tr("Quality:"), QualityRow);

  auto* SmoothRow = new QHBoxLayout;
  auto* Smooth = new QSlider(Qt::Horizontal);
  // Slider and spin box keep their default ranges; 30 lies inside them and both are disabled, for
  // the disabled look.
  Smooth->setValue(30);
  Smooth->setEnabled(false);
  auto* SmoothEdit = new QSpinBox;
  SmoothEdit->setValue(30);
  SmoothEdit->setEnabled(false);
  SmoothRow->addWidget(Smooth, 1);
  SmoothRow->addWidget(SmoothEdit);
  Form->addRow(QObject::tr("Smooth:"), SmoothRow);

  auto* Depth = new QComboBox;
  Depth->addItems({"24(True color, RGB)", "8(Indexed)", "4(Indexed)", "1(Indexed)"});
  Form->addRow(QObject::tr("Bit depth:"), Depth);
  auto* Compression = new QComboBox;
  Compression->addItem("RLE(Only 16 or 256 color bitmap)");
  Compression->setEnabled(false);
  Form->addRow(QObject::tr("Compression:"), Compression);
  // The next four line edits show the normal, read-only, disabled and placeholder looks in turn.
  Form->addRow(QObject::tr("Name:"), new QLineEdit("{Name}_{N}"));
  auto* ReadOnly = new QLineEdit("/home/user/Pictures");
  ReadOnly->setReadOnly(true);
  Form->addRow(QObject::tr("Read-only:"), ReadOnly);
  auto* Disabled = new QLineEdit("disabled text");
  Disabled->setEnabled(false);
  Form->addRow(QObject::tr("Disabled:"), Disabled);
  auto* Empty = new QLineEdit;
  Empty->setPlaceholderText("Type a name");
  Form->addRow(QObject::tr("Empty:"), Empty);

  auto* Checks = new QGridLayout;
  auto* Progressive = new QCheckBox("Progressive");
  auto* Exif = new QCheckBox("Save EXIF, if exist");
  Exif->setChecked(true);
  auto* Huffman = new QCheckBox("Optimize huffman codes");
  Huffman->setEnabled(false);
  auto* Iptc = new QCheckBox("Save IPTC, if exist");
  Iptc->setChecked(true);
  Iptc->setEnabled(false);
  auto* Partly = new QCheckBox("Partly");
  // Tristate lets the box show the partly-checked mark that a plain check box never draws.
  Partly->setTristate(true);
  Partly->setCheckState(Qt::PartiallyChecked);
  Checks->addWidget(Progressive, 0, 0);
  Checks->addWidget(Exif, 0, 1);
  Checks->addWidget(Huffman, 1, 0);
  Checks->addWidget(Iptc, 1, 1);
  Checks->addWidget(Partly, 2, 0);
  Form->addRow(Checks);

  auto* Radios = new QHBoxLayout;
  auto* Fit = new QRadioButton("Fit");
  Fit->setChecked(true);
  auto* Landscape = new QRadioButton("Landscape");
  auto* Portrait = new QRadioButton("Portait ");
  Portrait->setEnabled(false);
  Radios->addWidget(Fit);
  Radios->addWidget(Landscape);
  Radios->addWidget(Portrait);
  Radios->addStretch();
  Form->addRow(Radios);
  return Box;
}

// Only the icon shows on the button; Text goes to the tool tip.
QToolButton* ListButton(const QString& Icon, const QString& Text, bool Enabled = true) {
  auto* Button = new QToolButton;
  Button->setIcon(LumoraIcon(Icon));
  Button->setIconSize(QSize(24, 24));
  Button->setToolTip(Text);
  Button->setEnabled(Enabled);
  return Button;
}

// The image list area: command buttons, thumbnails in icon mode, the tip panel, a report list.
QGroupBox* ImageListPanel() {
  auto* Box = new QGroupBox(QObject::tr("Image List"));
  auto* Layout = new QVBoxLayout(Box);
  auto* Commands = new QHBoxLayout;
  Commands->addWidget(ListButton("add", "Add"));
  Commands->addWidget(ListButton("add-folder", "Add Folder"));
  Commands->addWidget(ListButton("add-url", "Add from URL"));
  Commands->addWidget(ListButton("remove", "Remove"));
  Commands->addWidget(ListButton("remove-all", "Remove All"));
  Commands->addWidget(ListButton("move-forward", "Move Forward", false));
  Commands->addWidget(ListButton("move-backward", "Move Backward"));
  Commands->addWidget(ListButton("rotate-left", "Rotate Left"));
  Commands->addWidget(ListButton("rotate-right", "Rotate Right"));
  auto* Sort = ListButton("sort", "Sort");
  auto* SortMenu = new QMenu(Sort);
  SortMenu->addAction("Name");
  Sort->setMenu(SortMenu);
  // InstantPopup makes the button draw its menu arrow and open the menu on any click.
  Sort->setPopupMode(QToolButton::InstantPopup);
  Commands->addWidget(Sort);
  Commands->addStretch();
  Commands->addWidget(new QLabel("3 images"));
  Layout->addLayout(Commands);

  auto* Views = new QHBoxLayout;
  auto* Thumbs = new QListWidget;
  Thumbs->setViewMode(QListView::IconMode);
  Thumbs->setIconSize(QSize(64, 64));
  Thumbs->setResizeMode(QListView::Adjust);
  for (const char* Name : {"beach.jpg", "forest.png", "portrait_with_a_long_name.tif"})
    Thumbs->addItem(new QListWidgetItem(LumoraIcon("drop-images"), Name));
  Thumbs->setCurrentRow(1);
  Views->addWidget(Thumbs, 3);

  // The tip panel shown over an empty list.
  auto* Tip = new QWidget;
  Tip->setObjectName("pl_tip");
  // Without WA_StyledBackground a plain QWidget does not paint a background set for it by a style
  // sheet, so the skin's #pl_tip rule would not show.
  Tip->setAttribute(Qt::WA_StyledBackground);
  auto* TipLayout = new QVBoxLayout(Tip);
  auto* Frame = new QFrame;
  Frame->setObjectName("shp_dragTip");
  auto* FrameLayout = new QVBoxLayout(Frame);
  FrameLayout->addWidget(Picture("drop-images", 96), 0, Qt::AlignHCenter);
  for (const char* Line : {"Click here  to add images", "or drag'n'drop your images here "}) {
    // Line is a string literal, so tr gets the same text the tip panel shows.
    auto* Label = new QLabel(QObject::tr(Line));
    Label->setAlignment(Qt::AlignHCenter);
    FrameLayout->addWidget(Label);
  }
  TipLayout->addWidget(Frame);
  Views->addWidget(Tip, 2);
  Layout->addLayout(Views, 1);

  auto* Tables = new QHBoxLayout;
  auto* Report = new QTreeWidget;
  Report->setHeaderLabels({"File name", "Type"});
  Report->setRootIsDecorated(true);
  auto* Folder = new QTreeWidgetItem(Report, {"Pictures", ""});
  new QTreeWidgetItem(Folder, {"a.jpg", "Existing image"});
  auto* Selected = new QTreeWidgetItem(Folder, {"b.png", "Invalid image"});
  new QTreeWidgetItem(Report, {"Downloads", ""});
  Report->expandAll();
  // Selecting a child of an expanded folder shows the selection look and the branch lines
  // together.
  Report->setCurrentItem(Selected);
  Tables->addWidget(Report);

  // Only some cells are filled, so the picture shows empty cells next to full ones, with
  // alternating row colours and selected row 1.
  auto* Grid = new QTableWidget(4, 2);
  Grid->setHorizontalHeaderLabels({"File name", "Type"});
  Grid->setItem(0, 0, new QTableWidgetItem("http://example.org/a.jpg"));
  Grid->setItem(1, 0, new QTableWidgetItem("http://example.org/b.png"));
  Grid->setItem(0, 1, new QTableWidgetItem("Existing image"));
  Grid->setAlternatingRowColors(true);
  Grid->selectRow(1);
  Tables->addWidget(Grid);
  Layout->addLayout(Tables, 1);

  auto* Info = new QWidget;
  Info->setObjectName("pl_OutputInfo");
  // Same reason as for the tip panel: the skin's background for #pl_OutputInfo needs this
  // attribute to be painted.
  Info->setAttribute(Qt::WA_StyledBackground);
  auto* InfoLayout = new QHBoxLayout(Info);
  InfoLayout->setContentsMargins(0, 0, 0, 0);
  auto* InfoLabel = new QLabel("Output file name: beach.jpg | Output image size: 800 x 600 pixel");
  InfoLabel->setObjectName("lbl_outputInfo");
  InfoLayout->addWidget(InfoLabel);
  Layout->addWidget(Info);
  return Box;
}

// The convert panel: destination, the convert picture in its three states, progress.
QGroupBox* ConvertPanel() {
  auto* Box = new QGroupBox(QObject::tr("Convert"));
  auto* Layout = new QHBoxLayout(Box);
  auto* Fields = new QGridLayout;
  Fields->addWidget(new QLabel(QObject::tr("Destination:")), 0, 0);
  auto* Destination = new QComboBox;
  Destination->setEditable(true);
  Destination->addItem("/home/user/Pictures/converted");
  Fields->addWidget(Destination, 0, 1);
  Fields->addWidget(new QPushButton(QObject::tr("Browse...")), 0, 2);
  auto* Open = new QPushButton(LumoraIcon("open-folder"), QObject::tr("Open"));
  Open->setEnabled(false);
  Fields->addWidget(Open, 0, 3);
  auto* Progress = new QProgressBar;
  Progress->setValue(40);
  Fields->addWidget(Progress, 1, 1);
  auto* Default = new QPushButton(QObject::tr("OK"));
  // The default button is drawn differently from the two plain buttons next to it.
  Default->setDefault(true);
  Fields->addWidget(Default, 1, 2);
  Fields->addWidget(new QPushButton(QObject::tr("Cancel")), 1, 3);
  Layout->addLayout(Fields, 1);
  for (const char* State : {"convert", "convert-hover", "convert-pressed"})
    Layout->addWidget(Picture(State, 80));
  return Box;
}

// Builds a window whose toolbars and widgets carry the same object names the skin selectors use
// (tlb_profile, cbb_profileList, pg_format), so the skin's rules reach them. Run later finds the
// profile list by this name.
QMainWindow* MainWindowMock() {
  auto* Window = new QMainWindow;
  Window->setWindowTitle("Lumora Image Converter");
  Window->setWindowIcon(LumoraIcon("lumora"));

  QMenu* File = Window->menuBar()->addMenu(QObject::tr("&File"));
  File->addAction(LumoraIcon("add"), QObject::tr("&Add"));
  Window->menuBar()->addMenu(QObject::tr("&Help"));

  auto* Profiles = new QToolBar;
  Profiles->setObjectName("tlb_profile");
  Profiles->setMovable(false);
  Profiles->setIconSize(QSize(24, 24));
  Profiles->addWidget(new QLabel(QObject::tr("Profile:")));
  auto* ProfileList = new QComboBox;
  ProfileList->setObjectName("cbb_profileList");
  ProfileList->addItems({"Custom", "Web 800 px", "Print"});
  ProfileList->setMinimumWidth(180);
  Profiles->addWidget(ProfileList);
  Profiles->addAction(LumoraIcon("profile-save"), QObject::tr("Save Profile"));
  // A disabled toolbar action next to enabled ones shows the disabled icon look.
  Profiles->addAction(LumoraIcon("profile-delete"), QObject::tr("Delete Profile"))
      ->setEnabled(false);
  Profiles->addSeparator();
  Profiles->addAction(LumoraIcon("profile-manage"), QObject::tr("Manage"));
  Window->addToolBar(Profiles);

  auto* Central = new QWidget;
  auto* Rows = new QVBoxLayout(Central);
  Rows->setContentsMargins(0, 0, 0, 0);
  auto* Columns = new QHBoxLayout;
  Columns->addWidget(ModuleList());
  auto* Pages = new QStackedWidget;
  auto* FormatPage = new QWidget;
  FormatPage->setObjectName("pg_format");
  auto* PageLayout = new QVBoxLayout(FormatPage);
  PageLayout->addWidget(FormatButtons());
  PageLayout->addWidget(OptionControls());
  PageLayout->addStretch();
  Pages->addWidget(FormatPage);
  // The format page keeps the designed width of 327, and the image list takes the remaining space.
  Pages->setFixedWidth(327);
  Columns->addWidget(Pages);
  Columns->addWidget(ImageListPanel(), 1);
  Rows->addLayout(Columns, 1);
  auto* Bottom = new QHBoxLayout;
  Bottom->setContentsMargins(8, 0, 8, 8);
  Bottom->addWidget(ConvertPanel());
  Rows->addLayout(Bottom);
  Window->setCentralWidget(Central);

  QStatusBar* Status = Window->statusBar();
  Status->addWidget(Picture("link", 16));
  Status->addWidget(LinkLabel(QObject::tr("Submit Feedback")));
  Status->addPermanentWidget(LinkLabel(QObject::tr("Home Page")));
  Window->resize(1280, 800);
  return Window;
}

// A dialog in the shape of the Load From URL dialog, with a vertical scroll bar in view.
QDialog* DialogMock() {
  auto* Dialog = new QDialog;
  Dialog->setWindowTitle("Load From URL");
  auto* Layout = new QVBoxLayout(Dialog);
  Layout->addWidget(new QLabel("Insert image location"));
  // Forty rows cannot fit in a 340-pixel-high dialog, so the vertical scroll bar appears.
  auto* Grid = new QTableWidget(40, 1);
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->hide();
  // Even with the header hidden, stretching its last section lets the single column fill the
  // table's width.
  Grid->horizontalHeader()->setStretchLastSection(true);
  Grid->setItem(0, 0, new QTableWidgetItem("https://example.org/pictures/a.jpg"));
  Layout->addWidget(Grid);
  auto* DirRow = new QHBoxLayout;
  DirRow->addWidget(new QLabel("Directionary:"));
  auto* Dir = new QLineEdit("/home/user/Pictures");
  Dir->setReadOnly(true);
  DirRow->addWidget(Dir, 1);
  DirRow->addWidget(new QPushButton("Browse..."));
  Layout->addLayout(DirRow);
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Dialog);
  Buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  Layout->addWidget(Buttons);
  Dialog->resize(460, 340);
  return Dialog;
}

// An about box with links (a plain label marked as a link and a rich-text anchor), a line, tabs,
// and a few controls drawn as if the mouse were over them.
QDialog* AboutMock() {
  auto* Dialog = new QDialog;
  Dialog->setWindowTitle("About Lumora Image Converter");
  auto* Layout = new QVBoxLayout(Dialog);
  auto* Head = new QHBoxLayout;
  Head->addWidget(Picture("lumora", 64));
  auto* Names = new QVBoxLayout;
  auto* Name = new QLabel("Lumora Image Converter");
  Name->setObjectName("lbl_programName");
  Names->addWidget(Name);
  Names->addWidget(new QLabel("Version 1.0 (Build 100)"));
  Names->addWidget(new QLabel("Copyright (c) Lumora"));
  Head->addLayout(Names, 1);
  Layout->addLayout(Head);
  auto* Line = new QFrame;
  Line->setFrameShape(QFrame::HLine);
  Layout->addWidget(Line);
  auto* Links = new QFormLayout;
  auto* Home = LinkLabel("https://example.org/");
  Home->setObjectName("lbl_homepageURL");
  Links->addRow("Homepage:", Home);
  auto* Support =
      new QLabel("<a href=\"https://example.org/support\">https://example.org/support</a>");
  // This label's link is a rich-text anchor. It takes the application palette's link colour, while
  // Home is coloured through its link property.
  Support->setObjectName("lbl_supprotURL");
  Links->addRow("Support:", Support);
  Layout->addLayout(Links);
  auto* Tabs = new QTabWidget;
  Tabs->addTab(new QLabel("  Tab page"), "Simple");
  Tabs->addTab(new QWidget, "Advanced");
  Layout->addWidget(Tabs);
  auto* Hovered = new QHBoxLayout;
  Hovered->addWidget(new QLabel("Hover:"));
  auto* HoverButton = new QPushButton("Browse...");
  auto* HoverCheck = new QPushButton("To Png");
  HoverCheck->setCheckable(true);
  HoverCheck->setChecked(true);
  auto* HoverTool = new QToolButton;
  HoverTool->setIcon(LumoraIcon("add"));
  HoverTool->setIconSize(QSize(24, 24));
  auto* HoverEdit = new QLineEdit("text");
  for (QWidget* Control :
       std::initializer_list<QWidget*>{HoverButton, HoverCheck, HoverTool, HoverEdit}) {
    // WA_UnderMouse makes these controls draw their hover look without a real mouse, which
    // offscreen rendering never has.
    Control->setAttribute(Qt::WA_UnderMouse);
    Hovered->addWidget(Control);
  }
  Layout->addLayout(Hovered);
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok, Dialog);
  Layout->addWidget(Buttons);
  // A height of 0 is raised to the layout's minimum height, so the dialog is only as tall as its
  // contents.
  Dialog->resize(420, 0);
  return Dialog;
}

QMenu* FileMenuMock() {
  auto* Menu = new QMenu;
  Menu->addAction(LumoraIcon("add"), "&Add");
  Menu->addAction(LumoraIcon("add-folder"), "Add &Folder     ");
  Menu->addAction(LumoraIcon("add-url"), "Add from &URL");
  Menu->addSeparator();
  // A disabled entry next to enabled ones, together with the separators, submenu and check mark,
  // covers every item look a menu has.
  Menu->addAction(LumoraIcon("remove"), "Remove         ")->setEnabled(false);
  Menu->addAction(LumoraIcon("remove-all"), "&Remove All   ");
  Menu->addSeparator();
  QMenu* ConvertTo = Menu->addMenu("Convert &to");
  ConvertTo->addAction("Jpeg");
  Menu->addSeparator();
  Menu->addAction("Choose &Skin");
  QAction* Always = Menu->addAction("Always show conversion completed dialog");
  Always->setCheckable(true);
  Always->setChecked(true);
  Menu->addSeparator();
  Menu->addAction("Ex&it");
  return Menu;
}

// All icons of the set at 24 and 48 pixels, normal and disabled, with their names.
QImage IconSheet(qreal Scale) {
  QStringList Names;
  // Lists every picture in the built-in icon set; sorting by path puts the sheet in name order.
  for (QDirIterator It(":/lumora/icons"); It.hasNext();)
    Names << It.next();
  Names.sort();
  const int Cell = 150, RowHeight = 80, Columns = 6;
  // Rounds up to whole rows: 40 icons give (40 + 5) / 6 = 7 rows.
  const int Rows = int((Names.size() + Columns - 1) / Columns);
  // The image holds Scale times the logical size, and the device pixel ratio lets the painter keep
  // working in logical units. At Scale 2 a 900 x 560 sheet is 1800 x 1120 pixels.
  QImage Sheet(QSize(Cell * Columns, RowHeight * Rows) * Scale, QImage::Format_ARGB32);
  Sheet.setDevicePixelRatio(Scale);
  Sheet.fill(QColor("#f3f5f8"));
  QPainter Painter(&Sheet);
  Painter.setRenderHint(QPainter::Antialiasing);
  for (int Index = 0; Index < Names.size(); ++Index) {
    // Each cell starts 8 right and 6 down of its corner; index 7 is column 1, row 1, at (158, 86).
    const QPoint Origin((Index % Columns) * Cell + 8, (Index / Columns) * RowHeight + 6);
    QSvgRenderer Renderer(Names[Index]);
    Renderer.render(&Painter, QRectF(Origin, QSizeF(24, 24)));
    Renderer.render(&Painter, QRectF(Origin + QPoint(32, 0), QSizeF(48, 48)));
    const QIcon Icon(Names[Index]);
    // The SVG is drawn straight at 24 and 48 pixels, and the disabled version comes from QIcon's
    // disabled mode, 88 pixels to the right.
    Painter.drawPixmap(Origin + QPoint(88, 0), Icon.pixmap(QSize(24, 24), Scale, QIcon::Disabled));
    Painter.setPen(QColor("#1f2933"));
    Painter.drawText(QRect(Origin + QPoint(0, 52), QSize(Cell - 8, 18)), Qt::AlignLeft,
                     QFileInfo(Names[Index]).completeBaseName());
  }
  return Sheet;
}

// A failed write is reported on stderr, and Run still saves the remaining pictures.
bool Save(const QPixmap& Picture, const QDir& Folder, const QString& Name) {
  const bool Saved = Picture.save(Folder.filePath(Name));
  if (!Saved) QTextStream(stderr) << "lumora-skin-preview: cannot write " << Name << "\n";
  return Saved;
}

int Run(const QString& SkinFile, const QDir& Folder) {
  // This call is needed even when no skin is loaded: IconSheet reads the icon resources through
  // QDirIterator and QSvgRenderer, which do not register them.
  InitShellResources();
  // "-" skips the skin, so the pictures show the built-in look. A skin that fails to load ends the
  // run with 1 before any picture is written.
  if (SkinFile != "-" && !ApplyApplicationSkin(SkinFile)) {
    QTextStream(stderr) << "lumora-skin-preview: cannot load the skin " << SkinFile << "\n";
    return 1;
  }
  bool Ok = true;
  std::unique_ptr<QMainWindow> Window(MainWindowMock());
  Window->show();
  // Processing events after show lets polishing and layout happen, so the grab shows the styled,
  // laid-out window.
  QApplication::processEvents();
  Ok &= Save(Window->grab(), Folder, "window.png");

  std::unique_ptr<QDialog> Dialog(DialogMock());
  Dialog->show();
  QApplication::processEvents();
  Ok &= Save(Dialog->grab(), Folder, "dialog.png");

  std::unique_ptr<QDialog> About(AboutMock());
  About->show();
  QApplication::processEvents();
  Ok &= Save(About->grab(), Folder, "about.png");

  std::unique_ptr<QMenu> Menu(FileMenuMock());
  Menu->popup(QPoint(100, 100));
  QApplication::processEvents();
  // Entry 1 is "Add Folder"; making it active shows the skin's highlighted menu item.
  Menu->setActiveAction(Menu->actions().at(1));
  QApplication::processEvents();
  Ok &= Save(Menu->grab(), Folder, "menu.png");
  Menu->hide();

  // Found by the object name set in MainWindowMock. The popup list lives in its own top-level
  // window, which is grabbed so its frame is included.
  auto* Combo = Window->findChild<QComboBox*>("cbb_profileList");
  Combo->showPopup();
  QApplication::processEvents();
  Ok &= Save(Combo->view()->window()->grab(), Folder, "combo-list.png");
  Combo->hidePopup();

  // The message box gets the skin because the style sheet was set on the whole application.
  QMessageBox Box(QMessageBox::Question, "Lumora Image Converter",
                  "Are you sure you want to stop converting?", QMessageBox::Yes | QMessageBox::No);
  Box.show();
  QApplication::processEvents();
  Ok &= Save(Box.grab(), Folder, "message-box.png");
  Box.hide();

  QToolTip::showText(QPoint(200, 200), "Output file name: beach.jpg\nOutput image size: 800 x 600");
  QApplication::processEvents();
  // The tool tip is a top-level widget of the internal QTipLabel class. When none is visible, no
  // tool-tip.png is written and the result is not affected.
  for (QWidget* Top : QApplication::topLevelWidgets())
    if (Top->inherits("QTipLabel") && Top->isVisible())
      Ok &= Save(Top->grab(), Folder, "tool-tip.png");

  // Using the window's pixel ratio makes the icon sheet follow QT_SCALE_FACTOR, e.g. twice the
  // size at 2.
  Ok &= Save(QPixmap::fromImage(IconSheet(Window->devicePixelRatioF())), Folder, "icons.png");
  return Ok ? 0 : 1;
}

}  // namespace
}  // namespace lumora

// Exit codes: 2 for wrong usage, 1 when the folder cannot be made, the skin cannot be loaded or a
// picture cannot be written, 0 otherwise.
int main(int argc, char** argv) {
  QApplication App(argc, argv);
  const QStringList Args = App.arguments();
  // The argument list includes the program name, so three entries means the skin and the folder.
  if (Args.size() != 3) {
    QTextStream(stderr) << "usage: lumora-skin-preview <skin file | -> <output folder>\n";
    return 2;
  }
  const QDir Folder(Args[2]);
  // mkpath(".") creates the output folder with any missing parents and also succeeds when it
  // already exists.
  if (!Folder.mkpath(".")) {
    QTextStream(stderr) << "lumora-skin-preview: cannot create " << Args[2] << "\n";
    return 1;
  }
  return lumora::Run(Args[1], Folder);
}
