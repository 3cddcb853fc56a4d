// The shipped skin and the built-in pictures: the packed default skin is the style sheet source,
// Qt parses it while styling every kind of control the program uses, every picture the sheet
// names exists, and every icon the windows ask for is there and draws something.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "base/records.h"
#include "shell/shell_resources.h"
#include "shell/skin.h"

namespace lumora {
namespace {

// Collects Qt's style-sheet parse warnings while it lives.
class TParseWarnings {
 public:
  TParseWarnings() {
    Messages().clear();
    FPrevious = qInstallMessageHandler(&Handler);
  }
  ~TParseWarnings() { qInstallMessageHandler(FPrevious); }
  static QStringList& Messages() {
    static QStringList List;
    return List;
  }

 private:
  static void Handler(QtMsgType, const QMessageLogContext&, const QString& Message) {
    if (Message.contains("Could not parse")) Messages() << Message;
  }
  QtMessageHandler FPrevious = nullptr;
};

QString SheetSource() {
  QFile File(LUMORA_DEFAULT_SKIN_SOURCE);
  EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << LUMORA_DEFAULT_SKIN_SOURCE;
  return QString::fromUtf8(File.readAll());
}

// One window holding every kind of control the program's windows use, in the states the skin
// styles separately (checked, default, disabled, read-only, icon mode, headers).
std::unique_ptr<QMainWindow> SampleWindow() {
  auto Window = std::make_unique<QMainWindow>();
  Window->menuBar()->addMenu("&File")->addAction("&Add");
  auto* Bar = Window->addToolBar("Profile");
  Bar->setObjectName("tlb_profile");
  Bar->addWidget(new QComboBox);
  Bar->addAction("Save Profile");
  auto* Central = new QWidget;
  auto* Layout = new QVBoxLayout(Central);
  auto* Modules = new QListWidget;
  Modules->setObjectName("lst_Common");
  Modules->addItem("Task");
  Modules->item(0)->setFlags(Qt::NoItemFlags);
  Modules->addItem("Formats\nJpeg");
  Layout->addWidget(Modules);
  auto* Pages = new QStackedWidget;
  auto* Group = new QGroupBox("Output format");
  Group->setObjectName("gp_Format");
  auto* GroupLayout = new QHBoxLayout(Group);
  auto* Format = new QPushButton("To Jpeg");
  Format->setCheckable(true);
  Format->setChecked(true);
  auto* Default = new QPushButton("OK");
  Default->setDefault(true);
  auto* Off = new QPushButton("Open");
  Off->setEnabled(false);
  auto* Tool = new QToolButton;
  Tool->setMenu(new QMenu(Tool));
  Tool->setPopupMode(QToolButton::MenuButtonPopup);
  auto* Check = new QCheckBox("Apply to all");
  Check->setChecked(true);
  auto* Radio = new QRadioButton("Fit");
  Radio->setChecked(true);
  auto* Combo = new QComboBox;
  Combo->addItems({"Custom", "Print"});
  auto* ReadOnly = new QLineEdit("/tmp");
  ReadOnly->setReadOnly(true);
  auto* Slider = new QSlider(Qt::Horizontal);
  auto* Progress = new QProgressBar;
  Progress->setValue(40);
  for (QWidget* Control : std::initializer_list<QWidget*>{
           Format, Default, Off, Tool, Check, Radio, Combo, new QSpinBox, new QLineEdit, ReadOnly,
           Slider, Progress, new QLabel("Home Page")})
    GroupLayout->addWidget(Control);
  Pages->addWidget(Group);
  Layout->addWidget(Pages);
  auto* Thumbs = new QListWidget;
  Thumbs->setViewMode(QListView::IconMode);
  Thumbs->addItem("a.jpg");
  Layout->addWidget(Thumbs);
  auto* Tree = new QTreeWidget;
  Tree->setHeaderLabels({"File name", "Type"});
  new QTreeWidgetItem(new QTreeWidgetItem(Tree, {"Pictures"}), {"a.jpg", "Existing image"});
  Tree->expandAll();
  Layout->addWidget(Tree);
  auto* Table = new QTableWidget(50, 2);
  Table->setHorizontalHeaderLabels({"File name", "Type"});
  Layout->addWidget(Table);
  Window->setCentralWidget(Central);
  Window->statusBar()->addWidget(new QLabel("Submit Feedback"));
  Window->resize(900, 500);
  return Window;
}

// Styles and paints the sample window under the sheet; paint is where sub-controls are resolved.
void StyleSample(const QString& SkinFile) {
  std::unique_ptr<QMainWindow> Window = SampleWindow();
  ASSERT_TRUE(ApplySkin(*Window, SkinFile)) << SkinFile.toStdString();
  Window->show();
  (void)Window->grab();
  QMessageBox Box(QMessageBox::Question, "Lumora Image Converter", "Are you sure?",
                  QMessageBox::Yes | QMessageBox::No);
  Box.setStyleSheet(Window->styleSheet());
  (void)Box.grab();
}

TEST(SkinFiles, DefaultSkinIsTheStyleSheetSourcePacked) {
  const std::optional<QString> Sheet = LoadSkinStyleSheet(LUMORA_DEFAULT_SKIN);
  ASSERT_TRUE(Sheet.has_value()) << LUMORA_DEFAULT_SKIN;
  EXPECT_FALSE(Sheet->trimmed().isEmpty());
  EXPECT_EQ(*Sheet, SheetSource()) << "the packed skin is stale or altered";
}

TEST(SkinFiles, DefaultSkinParsesWhileStylingEveryKindOfControl) {
  TParseWarnings Warnings;
  StyleSample(LUMORA_DEFAULT_SKIN);
  EXPECT_TRUE(Warnings.Messages().isEmpty()) << Warnings.Messages().join('\n').toStdString();
}

// Guards the check above: a broken sheet must be noticed the same way, else it proves nothing.
TEST(SkinFiles, ABrokenSheetIsNoticed) {
  QTemporaryDir Dir;
  QFile File(Dir.filePath("broken.skn"));
  ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  File.write(PackSkin("QPushButton { color: #123456; QCheckBox::indicator { width: 14px; "));
  File.close();
  TParseWarnings Warnings;
  StyleSample(File.fileName());
  EXPECT_FALSE(Warnings.Messages().isEmpty());
}

TEST(SkinFiles, EveryPictureTheSheetNamesIsAValidBuiltInSvg) {
  InitShellResources();
  const QRegularExpression Url(R"(url\(([^)]*)\))");
  QStringList Paths;
  for (const QRegularExpressionMatch& Match : Url.globalMatch(SheetSource()))
    Paths << Match.captured(1).trimmed();
  ASSERT_FALSE(Paths.isEmpty());
  for (const QString& Path : Paths) {
    EXPECT_TRUE(Path.startsWith(":/lumora/")) << Path.toStdString();
    EXPECT_TRUE(QSvgRenderer(Path).isValid()) << Path.toStdString();
  }
}

// Every picture of both resource folders parses and leaves visible pixels at icon size.
TEST(SkinFiles, EveryBuiltInPictureDraws) {
  InitShellResources();
  int Count = 0;
  for (const char* Folder : {":/lumora/icons", ":/lumora/skin"}) {
    for (QDirIterator It(Folder); It.hasNext();) {
      const QString Path = It.next();
      ++Count;
      QSvgRenderer Renderer(Path);
      ASSERT_TRUE(Renderer.isValid()) << Path.toStdString();
      QImage Image(24, 24, QImage::Format_ARGB32_Premultiplied);
      Image.fill(Qt::transparent);
      QPainter Painter(&Image);
      Renderer.render(&Painter);
      Painter.end();
      int Visible = 0;
      for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
          Visible += qAlpha(Image.pixel(X, Y)) > 0;
      EXPECT_GT(Visible, 8) << Path.toStdString();
    }
  }
  EXPECT_GT(Count, 0) << "the resources are not registered";
}

// The names the windows ask for: a missing or misnamed file would leave a blank button.
TEST(SkinFiles, TheWindowsFindEveryIconTheyAskFor) {
  QStringList Names = {
      "lumora",         "add",           "add-folder",      "add-url",        "remove",
      "remove-all",     "move-forward",  "move-backward",   "rotate-left",    "rotate-right",
      "sort",           "open-folder",   "profile-save",    "profile-delete", "profile-manage",
      "convert",        "convert-hover", "convert-pressed", "drop-images",    "link",
      "profile-import", "profile-export"};
  for (const char* Module :
       {"formats", "resize", "watermark", "rename", "corrections", "border", "crop"})
    Names << Module << QString(Module) + "-off";
  for (int Format = 0; Format < kImageFormatCount; ++Format)
    Names << FormatIconName(Format);
  // A pixmap, not only an icon: QIcon draws SVG through Qt's SVG plug-ins, which must be there.
  for (const QString& Name : Names)
    EXPECT_FALSE(LumoraIcon(Name).pixmap(24, 24).isNull()) << Name.toStdString();

  EXPECT_EQ(FormatIconName(ifJpg), "format-jpg");
  EXPECT_EQ(FormatIconName(ifTiff), "format-tif");
  EXPECT_EQ(FormatIconName(-1), "");
  EXPECT_EQ(FormatIconName(kImageFormatCount), "");
  EXPECT_TRUE(LumoraIcon("no-such-icon").isNull());
  EXPECT_TRUE(LumoraIcon("").isNull());
}

// The packer run as the build runs it: a good sheet round-trips, bad input leaves no file.
TEST(SkinFiles, SkinPackToolPacksOrRefuses) {
  QTemporaryDir Dir;
  const auto Write = [&](const QString& Name, const QByteArray& Bytes) {
    QFile File(Dir.filePath(Name));
    EXPECT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
    return File.fileName();
  };
  struct Case {
    QString Source;
    bool Packs;
  };
  const Case Cases[] = {
      {Write("good.qss", "QLabel { color: #2b6cb0; } /* \xc3\xa9 */"), true},
      {Write("blank.qss", " \n\t\n"), false},
      {Dir.filePath("missing.qss"), false},
  };
  for (const Case& C : Cases) {
    const QString Output = Dir.filePath(QFileInfo(C.Source).completeBaseName() + ".skn");
    const int Code = QProcess::execute(LUMORA_SKINPACK_TOOL, {C.Source, Output});
    EXPECT_EQ(Code == 0, C.Packs) << C.Source.toStdString();
    EXPECT_EQ(QFile::exists(Output), C.Packs) << C.Source.toStdString();
    if (C.Packs) {
      QFile Source(C.Source);
      ASSERT_TRUE(Source.open(QIODevice::ReadOnly));
      EXPECT_EQ(LoadSkinStyleSheet(Output), QString::fromUtf8(Source.readAll()));
    }
  }
}

}  // namespace
}  // namespace lumora
