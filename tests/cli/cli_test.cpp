// lumora-cli end to end: the built program converting generated pictures in a temporary folder.
#include "case_name.h"
#include "imaging/registry.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <signal.h>

#include <functional>

namespace lumora::test {
namespace {

struct TRun {
  int Exit = -1;
  QString Out;
  QString Err;
};

QImage Gradient(int W, int H) {
  QImage Image(W, H, QImage::Format_RGB32);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      Image.setPixel(X, Y, qRgb(X * 255 / std::max(1, W - 1), Y * 255 / std::max(1, H - 1), 90));
  return Image;
}

class CliTest : public ::testing::Test {
 protected:
  QTemporaryDir Dir;

  QString Path(const QString& Name) const { return Dir.filePath(Name); }

  // A 40 x 30 gradient picture (PNG unless the name says otherwise).
  QString Picture(const QString& Name, QSize Size = QSize(40, 30)) {
    const QString P = Path(Name);
    QDir().mkpath(QFileInfo(P).path());
    EXPECT_TRUE(Gradient(Size.width(), Size.height()).save(P));
    return P;
  }

  TRun Run(const QStringList& Args, const QByteArray& Stdin = {}) {
    QProcess P;
    P.setWorkingDirectory(Dir.path());
    P.start(QStringLiteral(LUMORA_CLI_PATH), Args);
    EXPECT_TRUE(P.waitForStarted());
    if (!Stdin.isEmpty()) P.write(Stdin);
    P.closeWriteChannel();
    EXPECT_TRUE(P.waitForFinished(120000));
    return {P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1,
            QString::fromLocal8Bit(P.readAllStandardOutput()),
            QString::fromLocal8Bit(P.readAllStandardError())};
  }

  // Files of a folder of the temporary folder, hidden ones included, by name.
  QStringList Files(const QString& Folder = QStringLiteral("out")) const {
    return QDir(Path(Folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }

  static QImage Load(const QString& File) {
    auto Read = imaging::readImage(File);
    EXPECT_TRUE(Read) << File.toStdString();
    return Read ? Read.value().pixels : QImage();
  }
};

// ---- one conversion per writer

struct TFormatCase {
  const char* Name;
  QStringList Args;
  const char* Ext;
  imaging::FileFormat Format;
  int Samples;  // samples per pixel the writer stored
  int Bits;     // bits per sample
};
LUMORA_PRINT_CASE(TFormatCase)

class CliFormat : public CliTest, public ::testing::WithParamInterface<TFormatCase> {};

TEST_P(CliFormat, WritesTheFormatWithItsOptions) {
  const TFormatCase& C = GetParam();
  Picture(QStringLiteral("x.png"));
  const TRun R = Run(QStringList{"-o", "out", "x.png"} + C.Args);
  ASSERT_EQ(R.Exit, 0) << R.Err.toStdString();
  EXPECT_EQ(Files(), QStringList{QStringLiteral("x.") + C.Ext});
  auto Info = imaging::readInfo(Path(QStringLiteral("out/x.") + C.Ext));
  ASSERT_TRUE(Info);
  EXPECT_EQ(Info.value().format, C.Format);
  EXPECT_EQ(Info.value().width, 40);
  EXPECT_EQ(Info.value().height, 30);
  EXPECT_EQ(Info.value().samplesPerPixel, C.Samples);
  EXPECT_EQ(Info.value().bitsPerSample, C.Bits);
  EXPECT_TRUE(R.Err.contains("1/1 image(s) are converted.")) << R.Err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Formats, CliFormat,
    ::testing::Values(
        TFormatCase{"jpg default", {}, "jpg", imaging::FileFormat::Jpeg, 3, 8},
        TFormatCase{"jpg progressive",
                    {"--quality", "30", "--progressive", "--optimize"},
                    "jpg",
                    imaging::FileFormat::Jpeg,
                    3,
                    8},
        TFormatCase{"bmp default", {"-f", "bmp"}, "bmp", imaging::FileFormat::Bmp, 3, 8},
        TFormatCase{"bmp 4 rle",
                    {"-f=bmp", "--depth", "4", "--compression", "rle"},
                    "bmp",
                    imaging::FileFormat::Bmp,
                    1,
                    4},
        TFormatCase{"png default", {"--format", "png"}, "png", imaging::FileFormat::Png, 4, 8},
        TFormatCase{"png 8",
                    {"-f", "png", "--depth=8", "--compression", "9", "--interlaced"},
                    "png",
                    imaging::FileFormat::Png,
                    1,
                    8},
        TFormatCase{"tga 24 rle",
                    {"-f", "tga", "--depth", "24", "--compression", "rle"},
                    "tga",
                    imaging::FileFormat::Tga,
                    3,
                    8},
        TFormatCase{"pcx default", {"-f", "pcx"}, "pcx", imaging::FileFormat::Pcx, 3, 8},
        TFormatCase{"pcx 8", {"-f", "pcx", "--depth", "8"}, "pcx", imaging::FileFormat::Pcx, 1, 8}),
    CaseName<TFormatCase>);

// ---- one conversion per edit family

struct TEditCase {
  const char* Name;
  QStringList Args;
  QSize Size;                                 // of the output
  std::function<void(const QImage&)> Pixels;  // further checks, may be empty
  const char* Output = "x.png";
};
LUMORA_PRINT_CASE(TEditCase)

class CliEdit : public CliTest, public ::testing::WithParamInterface<TEditCase> {};

TEST_P(CliEdit, ChangesThePictureAsTheWindowWould) {
  const TEditCase& C = GetParam();
  Picture(QStringLiteral("x.png"));
  const TRun R = Run(QStringList{"-o", "out", "-f", "png", "--depth", "24", "x.png"} + C.Args);
  ASSERT_EQ(R.Exit, 0) << R.Err.toStdString();
  EXPECT_EQ(Files(), QStringList{QString::fromLatin1(C.Output)});
  const QImage Out = Load(Path(QStringLiteral("out/") + C.Output));
  EXPECT_EQ(Out.size(), C.Size);
  if (C.Pixels && !Out.isNull()) C.Pixels(Out.convertToFormat(QImage::Format_RGB32));
}

const QImage kSource = Gradient(40, 30);

INSTANTIATE_TEST_SUITE_P(
    Edits, CliEdit,
    ::testing::Values(
        TEditCase{"resize fit", {"--resize", "20x20"}, {20, 15}},
        TEditCase{"resize percent", {"--resize", "50%"}, {20, 15}},
        TEditCase{"resize inches stretch",
                  {"--resize", "0.5x1.5in", "--dpi", "20", "--rule", "stretch"},
                  {10, 30}},
        TEditCase{"resize center fills background",
                  {"--resize", "60x60px", "--rule", "center", "--policy", "any", "--background",
                   "00ff00"},
                  {60, 60},
                  [](const QImage& I) { EXPECT_EQ(I.pixel(0, 0), qRgb(0, 255, 0)); }},
        TEditCase{"resize only reduce keeps small",
                  {"--resize", "80x80", "--policy", "reduce"},
                  {40, 30}},
        TEditCase{"crop ratio", {"--crop", "1:1"}, {30, 30}},
        TEditCase{"crop portrait", {"--crop", "4:3,portrait"}, {22, 30}},
        TEditCase{"crop area",
                  {"--crop-area", "50,0,50,50"},
                  {20, 15},
                  [](const QImage& I) { EXPECT_EQ(I.pixel(0, 0), kSource.pixel(20, 0)); }},
        TEditCase{"border pixels",
                  {"--border", "5", "--border-color", "ff0000"},
                  {50, 40},
                  [](const QImage& I) {
                    EXPECT_EQ(I.pixel(0, 0), qRgb(255, 0, 0));
                    EXPECT_EQ(I.pixel(5, 5), kSource.pixel(0, 0));
                  }},
        TEditCase{"border per side",
                  {"--border", "1,2,3,4px"},
                  {43, 37},
                  [](const QImage& I) { EXPECT_EQ(I.pixel(1, 3), kSource.pixel(0, 0)); }},
        // 5 and 10 % of 40 are 2 and 4; 15 and 20 % of 30 are round(4.5) = 4 and 6.
        TEditCase{"border percent list", {"--border", "5,10,15,20%"}, {46, 40}},
        TEditCase{"grayscale",
                  {"--grayscale"},
                  {40, 30},
                  [](const QImage& I) {
                    const QRgb P = I.pixel(39, 0);
                    EXPECT_EQ(qRed(P), qGreen(P));
                    EXPECT_EQ(qGreen(P), qBlue(P));
                  }},
        TEditCase{"brightness",
                  {"--brightness=40"},
                  {40, 30},
                  [](const QImage& I) {
                    EXPECT_GT(qBlue(I.pixel(0, 0)), qBlue(kSource.pixel(0, 0)) + 20);
                  }},
        TEditCase{"sharpen", {"--sharpen", "50", "--contrast", "-10"}, {40, 30}},
        TEditCase{"rotate left",
                  {"--rotate", "90"},
                  {30, 40},
                  [](const QImage& I) { EXPECT_EQ(I.pixel(0, 0), kSource.pixel(39, 0)); }},
        TEditCase{"rename pattern",
                  {"-n", "pic-{Counter}-{Original_Name}"},
                  {40, 30},
                  {},
                  "pic-001-x.png"},
        TEditCase{"rename counter", {"--counter"}, {40, 30}, {}, "x_001.png"}),
    CaseName<TEditCase>);

// ---- usage errors

struct TUsageCase {
  const char* Name;
  QStringList Args;
  const char* Says;  // part of the message
};
LUMORA_PRINT_CASE(TUsageCase)

class CliUsage : public CliTest, public ::testing::WithParamInterface<TUsageCase> {};

TEST_P(CliUsage, ExitsWithTwoNamingTheOptionAndWritesNothing) {
  const TUsageCase& C = GetParam();
  Picture(QStringLiteral("x.png"));
  const TRun R = Run(QStringList{"-o", "new"} + C.Args);
  EXPECT_EQ(R.Exit, 2);
  EXPECT_TRUE(R.Err.contains(QString::fromUtf8(C.Says))) << R.Err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(Path("new")));
  EXPECT_TRUE(R.Out.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Errors, CliUsage,
    ::testing::Values(
        TUsageCase{"no input", {}, "no input"},
        TUsageCase{"unknown option", {"--sparkle", "x.png"}, "--sparkle"},
        TUsageCase{"missing value", {"x.png", "--quality"}, "--quality: needs a value"},
        TUsageCase{"quality range", {"--quality", "101", "x.png"}, "--quality"},
        TUsageCase{"format", {"-f", "webp", "x.png"}, "--format"},
        TUsageCase{"depth of format", {"-f", "png", "--depth", "4", "x.png"}, "--depth"},
        TUsageCase{"depth of jpg", {"--depth", "8", "x.png"}, "--depth"},
        TUsageCase{"compression", {"-f", "bmp", "--compression", "zip", "x.png"}, "--compression"},
        TUsageCase{"one document jpg", {"--one-document", "all", "x.png"}, "--one-document"},
        TUsageCase{"resize ico", {"-f", "ico", "--resize", "10x10", "x.png"}, "--resize"},
        TUsageCase{"resize pdf", {"-f", "pdf", "--resize", "50%", "x.png"}, "--resize"},
        TUsageCase{
            "resize inches too large", {"--resize", "40x1in", "--dpi", "300", "x.png"}, "--resize"},
        TUsageCase{"blur with sharpen", {"--blur", "5", "--sharpen", "5", "x.png"}, "--blur"},
        TUsageCase{
            "crop with area", {"--crop", "1:1", "--crop-area", "0,0,50,50", "x.png"}, "--crop"},
        TUsageCase{"crop area past edge", {"--crop-area", "60,0,50,50", "x.png"}, "--crop-area"},
        TUsageCase{"border percent", {"--border", "51%", "x.png"}, "--border"},
        TUsageCase{"brightness", {"--brightness", "-101", "x.png"}, "--brightness"},
        TUsageCase{"colour", {"--border-color", "red", "x.png"}, "--border-color"},
        TUsageCase{"on exists", {"--on-exists", "merge", "x.png"}, "--on-exists"},
        TUsageCase{"pattern bar",
                   {"-n", "a|b", "x.png"},
                   "Output file name can not contain any of the following characters: "
                   "\\/:*?\"<>|"},
        TUsageCase{"pattern empty", {"--name=", "x.png"}, "Please input valid output file name"},
        TUsageCase{"text offset range",
                   {"--text", "hi", "--text-offset", "-5,-105", "x.png"},
                   "--text-offset"}),
    CaseName<TUsageCase>);

TEST_F(CliTest, HelpListsEveryOptionWithItsDefault) {
  const TRun R = Run({"--help"});
  ASSERT_EQ(R.Exit, 0);
  for (const char* Option :
       {"--output",       "--same-folder",    "--format",        "--name",         "--counter",
        "--one-document", "--on-exists",      "--oversize",      "--missing",      "--recursive",
        "--profile",      "--save-profile",   "--list-profiles", "--jobs",         "--dry-run",
        "--quiet",        "--version",        "--help",          "--quality",      "--smooth",
        "--progressive",  "--optimize",       "--strip-exif",    "--strip-iptc",   "--depth",
        "--compression",  "--png-filter",     "--interlaced",    "--zip-level",    "--page",
        "--delay",        "--ico-sizes",      "--ico-256",       "--resize",       "--rule",
        "--dpi",          "--policy",         "--filter",        "--switch",       "--background",
        "--crop",         "--crop-area",      "--border",        "--border-color", "--brightness",
        "--contrast",     "--saturation",     "--blur",          "--sharpen",      "--grayscale",
        "--rotate",       "--text",           "--font",          "--text-color",   "--bold",
        "--italic",       "--underline",      "--strikeout",     "--text-align",   "--edge",
        "--edge-color",   "--edge-thickness", "--shadow",        "--text-anchor",  "--text-offset",
        "--text-scale",   "--text-rotate",    "--text-opacity",  "--image",        "--image-anchor",
        "--image-offset", "--image-scale",    "--image-rotate",  "--image-opacity"})
    EXPECT_TRUE(R.Out.contains(QLatin1String(Option))) << Option;
  EXPECT_TRUE(R.Out.contains("[lzw]"));
  EXPECT_TRUE(Run({"--version"}).Out.startsWith("lumora-cli "));
}

// ---- planning, clashes, answers

TEST_F(CliTest, DryRunPrintsEveryPlannedPathAndCreatesNothing) {
  Picture("a/x.png");
  Picture("b/x.png");
  Picture("b/y.png");
  QDir().mkpath(Path("out"));
  QFile(Path("out/y.jpg")).open(QIODevice::WriteOnly);
  const QString Out = QDir(Path("out")).absolutePath();
  const TRun R = Run({"--dry-run", "-o", "out", "--on-exists", "skip", "a/x.png", "b/x.png",
                      "b/y.png", "missing.png"});
  EXPECT_EQ(R.Exit, 1);  // the missing source
  EXPECT_EQ(R.Out.split('\n', Qt::SkipEmptyParts),
            QStringList({Out + "/x.jpg", "skip", "skip", "skip"}));
  EXPECT_EQ(Files(), QStringList{"y.jpg"});

  const TRun Fresh = Run({"--dry-run", "-o", "never", "a/x.png", "b/x.png"});
  EXPECT_EQ(Fresh.Exit, 0);
  const QString Never = Dir.path() + "/never";
  EXPECT_EQ(Fresh.Out.split('\n', Qt::SkipEmptyParts),
            QStringList({Never + "/x.jpg", Never + "/x_001.jpg"}));
  EXPECT_FALSE(QFileInfo::exists(Never));
}

struct TExistsCase {
  const char* Name;
  const char* Mode;
  int Exit;
  QStringList Files;
  bool OldKept;  // out/x.png still holds the old bytes
};
LUMORA_PRINT_CASE(TExistsCase)

class CliExists : public CliTest, public ::testing::WithParamInterface<TExistsCase> {};

TEST_P(CliExists, AnswersEveryClashWithTheMode) {
  const TExistsCase& C = GetParam();
  Picture("x.png");
  QDir().mkpath(Path("out"));
  {
    QFile Old(Path("out/x.png"));
    ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
    Old.write("old");
  }
  const TRun R = Run({"-f", "png", "-o", "out", "--on-exists", C.Mode, "x.png"});
  EXPECT_EQ(R.Exit, C.Exit) << R.Err.toStdString();
  EXPECT_EQ(Files(), C.Files);
  QFile Old(Path("out/x.png"));
  ASSERT_TRUE(Old.open(QIODevice::ReadOnly));
  EXPECT_EQ(Old.readAll() == "old", C.OldKept);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CliExists,
    ::testing::Values(TExistsCase{"rename", "rename", 0, {"x.png", "x_001.png"}, true},
                      TExistsCase{"overwrite", "overwrite", 0, {"x.png"}, false},
                      TExistsCase{"skip", "skip", 0, {"x.png"}, true},
                      TExistsCase{"cancel", "cancel", 3, {"x.png"}, true}),
    CaseName<TExistsCase>);

TEST_F(CliTest, OverwriteOfAReadOnlyOutputWritesANewName) {
  Picture("x.png");
  QDir().mkpath(Path("out"));
  QFile(Path("out/x.png")).open(QIODevice::WriteOnly);
  QFile::setPermissions(Path("out/x.png"), QFile::ReadOwner);
  const TRun R = Run({"-f", "png", "-o", "out", "--on-exists", "overwrite", "x.png"});
  EXPECT_EQ(R.Exit, 0) << R.Err.toStdString();
  EXPECT_TRUE(R.Err.contains("Can't overwrite file ")) << R.Err.toStdString();
  EXPECT_EQ(Files(), QStringList({"x.png", "x_001.png"}));
}

TEST_F(CliTest, OversizeQuestionIsAnsweredByTheFlag) {
  Picture("wide.png", QSize(10000, 1));
  const TRun Stop = Run({"-f", "png", "-o", "out", "--oversize", "cancel", "wide.png"});
  EXPECT_EQ(Stop.Exit, 3);
  EXPECT_TRUE(Stop.Err.contains("exceeded 9999 x 9999 pixel")) << Stop.Err.toStdString();
  EXPECT_TRUE(Files().isEmpty());
  const TRun Go = Run({"-f", "png", "-o", "out", "wide.png"});
  EXPECT_EQ(Go.Exit, 0) << Go.Err.toStdString();
  EXPECT_EQ(Files(), QStringList{"wide.png"});
}

TEST_F(CliTest, DamagedAndMissingSourcesAreNamedAndFailTheRun) {
  Picture("good.png");
  QFile Good(Path("good.png"));
  ASSERT_TRUE(Good.open(QIODevice::ReadOnly));
  QFile Bad(Path("bad.png"));
  ASSERT_TRUE(Bad.open(QIODevice::WriteOnly));
  Bad.write(Good.readAll().left(60));  // signature and header, pixels cut off
  Bad.close();
  const TRun R = Run({"-f", "png", "-o", "out", "bad.png", "good.png", "gone.png"});
  EXPECT_EQ(R.Exit, 1);
  EXPECT_TRUE(R.Err.contains("bad.png")) << R.Err.toStdString();
  EXPECT_TRUE(R.Err.contains("Source file does't exist.Skip all?")) << R.Err.toStdString();
  EXPECT_TRUE(R.Err.contains("gone.png: the file does not exist")) << R.Err.toStdString();
  EXPECT_TRUE(R.Err.contains("1/3 image(s) are converted.")) << R.Err.toStdString();
  EXPECT_EQ(Files(), QStringList{"good.png"});

  const TRun Quiet = Run({"-q", "--missing", "cancel", "-o", "out2", "good.png", "gone.png"});
  EXPECT_EQ(Quiet.Exit, 3);
  EXPECT_FALSE(Quiet.Err.contains("converted.")) << Quiet.Err.toStdString();
  EXPECT_TRUE(Files("out2").isEmpty());
}

TEST_F(CliTest, FoldersStdinAndSameFolder) {
  Picture("in/a.png");
  Picture("in/b.jpg");
  Picture("in/sub/c.bmp");
  QFile(Path("in/notes.txt")).open(QIODevice::WriteOnly);
  const TRun Flat = Run({"-o", "flat", "in"});
  EXPECT_EQ(Flat.Exit, 0) << Flat.Err.toStdString();
  EXPECT_EQ(Files("flat"), QStringList({"a.jpg", "b.jpg"}));
  const TRun Deep = Run({"-o", "deep", "-r", "-j", "2", "in"});
  EXPECT_EQ(Deep.Exit, 0) << Deep.Err.toStdString();
  EXPECT_EQ(Files("deep"), QStringList({"a.jpg", "b.jpg", "c.jpg"}));
  EXPECT_TRUE(Deep.Err.contains("3/3 image(s) are converted."));

  const TRun Piped = Run({"-f", "bmp", "--same-folder", "-"}, "in/a.png\nin/sub/c.bmp\n");
  EXPECT_EQ(Piped.Exit, 0) << Piped.Err.toStdString();
  EXPECT_TRUE(QFileInfo::exists(Path("in/a.bmp")));
  EXPECT_TRUE(QFileInfo::exists(Path("in/sub/c_001.bmp")));  // c.bmp itself is the source
}

TEST_F(CliTest, InterruptKeepsFinishedOutputsWholeAndExitsWithThree) {
  QStringList Sources;
  for (int I = 0; I < 40; ++I)
    Sources << Picture(QStringLiteral("s%1.png").arg(I, 2, 10, QLatin1Char('0')), QSize(1200, 900));
  QProcess P;
  P.setWorkingDirectory(Dir.path());
  P.start(QStringLiteral(LUMORA_CLI_PATH), QStringList{"-f", "png", "-j", "1", "-o", "out",
                                                       "--resize", "300%", "--filter", "bicubic"} +
                                               Sources);
  ASSERT_TRUE(P.waitForStarted());
  // Interrupt once the first output is in place.
  const auto Placed = [&] {
    for (const QString& Name : Files())
      if (!Name.startsWith(u'.')) return true;
    return false;
  };
  while (P.state() == QProcess::Running && !Placed())
    QThread::msleep(20);
  ::kill(pid_t(P.processId()), SIGINT);
  ASSERT_TRUE(P.waitForFinished(120000));
  EXPECT_EQ(P.exitCode(), 3) << P.readAllStandardError().toStdString();
  const QStringList Written = Files();
  EXPECT_GE(Written.size(), 1);
  EXPECT_LT(Written.size(), Sources.size());
  for (const QString& Name : Written) {
    ASSERT_TRUE(Name.endsWith(".png")) << "left-over " << Name.toStdString();
    EXPECT_EQ(Load(Path("out/" + Name)).size(), QSize(3600, 2700)) << Name.toStdString();
  }
}

}  // namespace
}  // namespace lumora::test

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication App(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
