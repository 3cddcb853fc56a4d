// lumora-cli end to end: the built program converting generated pictures in a temporary folder.
#include "case_name.h"
#include "imaging/registry.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <signal.h>

#include <functional>

namespace lumora::test {
namespace {

// Result of one run of the program; Exit stays -1 unless the process ended normally, so a crash or
// a signal fails every check that expects 0, 1, 2 or 3.
struct TRun {
  int Exit = -1;
  QString Out;
  QString Err;
};

// Red rises with the column, green with the row, and blue is fixed at 90. For W = 40, column 39
// gives 39 * 255 / 39 = 255 and column 20 gives 5100 / 39 = 130 (integer division). std::max(1,
// ...) keeps a one-pixel side from dividing by zero: for the 10000 x 1 picture, H - 1 is 0, so
// every row uses 1 and green is 0.
QImage Gradient(int W, int H) {
  QImage Image(W, H, QImage::Format_RGB32);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      Image.setPixel(X, Y, qRgb(X * 255 / std::max(1, W - 1), Y * 255 / std::max(1, H - 1), 90));
  return Image;
}

// Each test gets its own temporary folder, which is removed with the fixture. The helpers create
// sources there, run the program with that folder as its working directory, and list or read back
// what it wrote.
class CliTest : public ::testing::Test {
 protected:
  // All relative paths handed to the program resolve against this folder, because Run makes it the
  // working directory.
  QTemporaryDir Dir;
  QString DataHome;  // XDG_DATA_HOME of the runs; empty: "data" in the temporary folder

  // Only joins the name onto the temporary folder; it does not check that the file exists.
  QString Path(const QString& Name) const { return Dir.filePath(Name); }

  // A 40 x 30 gradient picture (PNG unless the name says otherwise).
  QString Picture(const QString& Name, QSize Size = QSize(40, 30)) {
    const QString P = Path(Name);
    // Creates parent folders such as "in/sub" first; QImage::save does not create them.
    QDir().mkpath(QFileInfo(P).path());
    // QImage::save picks the file type from the extension, so "in/b.jpg" becomes a JPEG. EXPECT
    // rather than ASSERT lets the test continue and report later failures too.
    EXPECT_TRUE(Gradient(Size.width(), Size.height()).save(P));
    return P;
  }

  // Runs lumora-cli in the temporary folder, with its profile store there too.
  TRun Run(const QStringList& Args, const QByteArray& Stdin = {}) {
    QProcess P;
    P.setWorkingDirectory(Dir.path());
    // Starts from the whole system environment so PATH and the like still apply. Only
    // XDG_DATA_HOME is replaced, so the profile store lands in the temporary folder instead of the
    // user's own.
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("XDG_DATA_HOME"), DataHome.isEmpty() ? Path("data") : DataHome);
    P.setProcessEnvironment(Env);
    // LUMORA_CLI_PATH is a compile-time macro naming the built program.
    P.start(QStringLiteral(LUMORA_CLI_PATH), Args);
    EXPECT_TRUE(P.waitForStarted());
    // Input is written before the write channel closes. The channel is closed even when there is
    // no input, so a program reading "-" sees end of input instead of waiting for more.
    if (!Stdin.isEmpty()) P.write(Stdin);
    P.closeWriteChannel();
    // 120000 ms is two minutes per run.
    EXPECT_TRUE(P.waitForFinished(120000));
    // exitCode() means something only after a normal exit; a crash maps to -1. Both streams are
    // decoded with the local 8-bit encoding.
    return {P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1,
            QString::fromLocal8Bit(P.readAllStandardOutput()),
            QString::fromLocal8Bit(P.readAllStandardError())};
  }

  // Files of a folder of the temporary folder, hidden ones included, by name.
  QStringList Files(const QString& Folder = QStringLiteral("out")) const {
    // Hidden files are listed so that dot-named files left by the program show up as extra
    // entries. Sorting by name keeps comparisons with literal lists stable. A folder that does not
    // exist yields an empty list.
    return QDir(Path(Folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }

  // Reads through imaging::readImage and records a failure naming the file. It returns a null
  // QImage on failure, so callers can skip pixel checks.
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
  // Compared against imaging::readInfo of the written file; for example, a 4-bit BMP stores 1
  // sample of 4 bits.
  int Samples;  // samples per pixel the writer stored
  int Bits;     // bits per sample
};
LUMORA_PRINT_CASE(TFormatCase)

class CliFormat : public CliTest, public ::testing::WithParamInterface<TFormatCase> {};

// Converts the default 40 x 30 gradient and checks the file's header, not its pixels. The single
// expected file also shows that nothing else was left in "out".
TEST_P(CliFormat, WritesTheFormatWithItsOptions) {
  const TFormatCase& C = GetParam();
  Picture(QStringLiteral("x.png"));
  // The case's options come after the source name, so options following an input are accepted as
  // well.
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
  // The summary line goes to standard error, not standard output.
  EXPECT_TRUE(R.Err.contains("1/1 image(s) are converted.")) << R.Err.toStdString();
}

// The "jpg default" case passes no format at all yet expects x.jpg, so JPEG is the format when -f
// is absent. "-f=bmp", "--depth=8" and "--format" cover the other spellings of options.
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
        TFormatCase{"pcx 8", {"-f", "pcx", "--depth", "8"}, "pcx", imaging::FileFormat::Pcx, 1, 8},
        TFormatCase{"tif default", {"-f", "tif"}, "tif", imaging::FileFormat::Tiff, 3, 8},
        TFormatCase{"tif 1 g4",
                    {"-f", "tif", "--depth", "1", "--compression", "g4"},
                    "tif",
                    imaging::FileFormat::Tiff,
                    1,
                    1},
        TFormatCase{"tif 8 zip",
                    {"-f", "tif", "--depth", "8", "--compression", "zip", "--zip-level", "max"},
                    "tif",
                    imaging::FileFormat::Tiff,
                    1,
                    8},
        TFormatCase{"gif", {"-f", "gif", "--interlaced"}, "gif", imaging::FileFormat::Gif, 1, 8},
        TFormatCase{"psd", {"-f", "psd"}, "psd", imaging::FileFormat::Psd, 3, 8}),
    CaseName<TFormatCase>);

// ---- one conversion per edit family

struct TEditCase {
  const char* Name;
  QStringList Args;
  // For a 40 x 30 source; for example, "--resize 20x20" keeps the aspect ratio and gives 20 x 15.
  QSize Size;                                      // of the output
  // Receives the output already converted to RGB32, so pixel() compares directly with qRgb values.
  std::function<void(const QImage&)> Pixels = {};  // further checks, may be empty
  // File name expected in "out"; the rename cases replace it.
  const char* Output = "x.png";
};
LUMORA_PRINT_CASE(TEditCase)

class CliEdit : public CliTest, public ::testing::WithParamInterface<TEditCase> {};

// Every edit is written as a 24-bit PNG, so the output is lossless and can be compared pixel by
// pixel with kSource.
TEST_P(CliEdit, ChangesThePictureAsTheWindowWould) {
  const TEditCase& C = GetParam();
  Picture(QStringLiteral("x.png"));
  const TRun R = Run(QStringList{"-o", "out", "-f", "png", "--depth", "24", "x.png"} + C.Args);
  ASSERT_EQ(R.Exit, 0) << R.Err.toStdString();
  EXPECT_EQ(Files(), QStringList{QString::fromLatin1(C.Output)});
  const QImage Out = Load(Path(QStringLiteral("out/") + C.Output));
  EXPECT_EQ(Out.size(), C.Size);
  // A failed Load has already been reported; a null image is not probed a second time.
  if (C.Pixels && !Out.isNull()) C.Pixels(Out.convertToFormat(QImage::Format_RGB32));
}

// The same gradient that Picture writes by default, so expected pixels can be read straight from
// it.
const QImage kSource = Gradient(40, 30);

// The inch case gives 0.5 * 20 dpi = 10 by 1.5 * 20 = 30, and stretch drops the ratio. "1:1" on 40
// x 30 keeps 30 x 30. "4:3,portrait" keeps height 30 and width 30 * 3 / 4 = 22.5, stored as 22.
// The crop area is in percent: 50 % of 40 starts at column 20 and is 20 wide, and 50 % of 30 is 15
// high. "reduce" leaves a picture smaller than 80 x 80 untouched.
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
                    // The corner lies inside the 5-pixel red frame; the source's first pixel sits
                    // at (5, 5).
                    EXPECT_EQ(I.pixel(0, 0), qRgb(255, 0, 0));
                    // Per side, "1,2,3,4px" adds 1 + 2 columns and 3 + 4 rows: 43 x 37. The
                    // source's first pixel lands at (1, 3), so the first two values are left and
                    // right and the last two top and bottom.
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
                    // The top-right pixel of the source is red 255, green 0, blue 90, the largest
                    // spread between channels, so equal channels there show the conversion.
                    const QRgb P = I.pixel(39, 0);
                    EXPECT_EQ(qRed(P), qGreen(P));
                    EXPECT_EQ(qGreen(P), qBlue(P));
                  }},
        TEditCase{"brightness",
                  {"--brightness=40"},
                  {40, 30},
                  [](const QImage& I) {
                    // The source's blue is 90 everywhere; brightness 40 must raise it by more than
                    // 20.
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
  // Each case is run with "-o new" in front of its own arguments.
  const char* Name;
  QStringList Args;
  // Looked for as a plain substring of standard error.
  const char* Says;  // part of the message
};
LUMORA_PRINT_CASE(TUsageCase)

class CliUsage : public CliTest, public ::testing::WithParamInterface<TUsageCase> {};

// A usage error must exit with 2, name the problem on standard error, print nothing on standard
// output and not create the output folder "new".
TEST_P(CliUsage, ExitsWithTwoNamingTheOptionAndWritesNothing) {
  const TUsageCase& C = GetParam();
  Picture(QStringLiteral("x.png"));
  const TRun R = Run(QStringList{"-o", "new"} + C.Args);
  EXPECT_EQ(R.Exit, 2);
  EXPECT_TRUE(R.Err.contains(QString::fromUtf8(C.Says))) << R.Err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(Path("new")));
  EXPECT_TRUE(R.Out.isEmpty());
}

// "missing value" puts --quality last, so it has nothing to read. "depth of jpg" gives no -f, so
// the default JPEG is the format that rejects a depth. 40 inches at 300 dpi would be 12000 pixels
// wide. The crop area "60,0,50,50" reaches 60 + 50 = 110 % of the width. "./x.png" makes -p read a
// file by path, and that file is a picture.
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
        TUsageCase{"unknown profile", {"-p", "nosuch", "x.png"}, "--profile: no stored profile"},
        TUsageCase{"profile file not a profile", {"-p", "./x.png", "x.png"}, "is not a profile"},
        TUsageCase{"profile file missing", {"-p", "none.xml", "x.png"}, "--profile"},
        TUsageCase{"profile name", {"--save-profile", "a/b", "x.png"}, "--save-profile"},
        TUsageCase{"watermark picture", {"--image", "none.png", "x.png"}, "--image"},
        TUsageCase{"text offset range",
                   {"--text", "hi", "--text-offset", "-5,-105", "x.png"},
                   "--text-offset"}),
    CaseName<TUsageCase>);

// Each listed option must appear somewhere in the help text; the check is by substring only.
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
  // A default shown in brackets; among the options here, "lzw" is also a --compression value.
  EXPECT_TRUE(R.Out.contains("[lzw]"));
  // --version is checked only for its prefix on standard output.
  EXPECT_TRUE(Run({"--version"}).Out.startsWith("lumora-cli "));
}

// ---- planning, clashes, answers

TEST_F(CliTest, DryRunPrintsEveryPlannedPathAndCreatesNothing) {
  // a/x.png and b/x.png share a name, so both map to out/x.jpg.
  Picture("a/x.png");
  Picture("b/x.png");
  Picture("b/y.png");
  QDir().mkpath(Path("out"));
  // The temporary QFile creates an empty out/y.jpg and closes it at the end of the statement, so
  // b/y.png meets an existing file.
  QFile(Path("out/y.jpg")).open(QIODevice::WriteOnly);
  // The program prints absolute paths, so the expected lines are built from the absolute folder.
  const QString Out = QDir(Path("out")).absolutePath();
  const TRun R = Run({"--dry-run", "-o", "out", "--on-exists", "skip", "a/x.png", "b/x.png",
                      "b/y.png", "missing.png"});
  // Printed lines in order: a/x.png gets its path; b/x.png is skipped because x.jpg is already
  // planned although nothing is written; b/y.png meets the existing y.jpg; and the missing source
  // is also printed as "skip".
  EXPECT_EQ(R.Exit, 1);  // the missing source
  EXPECT_EQ(R.Out.split('\n', Qt::SkipEmptyParts),
            QStringList({Out + "/x.jpg", "skip", "skip", "skip"}));
  // Only the file made by the test itself is present, so the dry run wrote nothing.
  EXPECT_EQ(Files(), QStringList{"y.jpg"});

  // Without --on-exists the second x gets x_001.jpg, so renaming is the default answer to a clash,
  // including one between two planned names.
  const TRun Fresh = Run({"--dry-run", "-o", "never", "a/x.png", "b/x.png"});
  EXPECT_EQ(Fresh.Exit, 0);
  const QString Never = Dir.path() + "/never";
  EXPECT_EQ(Fresh.Out.split('\n', Qt::SkipEmptyParts),
            QStringList({Never + "/x.jpg", Never + "/x_001.jpg"}));
  // A dry run does not even create the output folder.
  EXPECT_FALSE(QFileInfo::exists(Never));
}

struct TExistsCase {
  const char* Name;
  const char* Mode;
  int Exit;
  QStringList Files;
  // The test writes the three bytes "old" there before the run.
  bool OldKept;  // out/x.png still holds the old bytes
};
LUMORA_PRINT_CASE(TExistsCase)

class CliExists : public CliTest, public ::testing::WithParamInterface<TExistsCase> {};

// The old file holds three bytes that no PNG writer would produce, so comparing its contents shows
// whether the run replaced it.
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
  // EXPECT_EQ on bools: the content test must match OldKept exactly, so cancel and skip must keep
  // the old bytes and overwrite must not.
  EXPECT_EQ(Old.readAll() == "old", C.OldKept);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CliExists,
    ::testing::Values(TExistsCase{"rename", "rename", 0, {"x.png", "x_001.png"}, true},
                      TExistsCase{"overwrite", "overwrite", 0, {"x.png"}, false},
                      TExistsCase{"skip", "skip", 0, {"x.png"}, true},
                      TExistsCase{"cancel", "cancel", 3, {"x.png"}, true}),
    CaseName<TExistsCase>);

// The existing output is left read-only for its owner. With overwrite the program reports that it
// can't overwrite, writes x_001.png next to it and still exits with 0.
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

// Ten thousand columns exceed the 9999-pixel limit that the message names.
TEST_F(CliTest, OversizeQuestionIsAnsweredByTheFlag) {
  Picture("wide.png", QSize(10000, 1));
  const TRun Stop = Run({"-f", "png", "-o", "out", "--oversize", "cancel", "wide.png"});
  EXPECT_EQ(Stop.Exit, 3);
  EXPECT_TRUE(Stop.Err.contains("exceeded 9999 x 9999 pixel")) << Stop.Err.toStdString();
  // The cancelled run writes nothing; "out" may not exist at all, and Files then returns an empty
  // list.
  EXPECT_TRUE(Files().isEmpty());
  // Without --oversize the wide picture is converted, so the question's default answer is to go
  // on.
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
  // Keeps the first 60 bytes of a real PNG: a readable signature and header with the pixel data
  // missing.
  Bad.write(Good.readAll().left(60));  // signature and header, pixels cut off
  Bad.close();
  const TRun R = Run({"-f", "png", "-o", "out", "bad.png", "good.png", "gone.png"});
  // One good output out of three sources still makes the run exit with 1.
  EXPECT_EQ(R.Exit, 1);
  EXPECT_TRUE(R.Err.contains("bad.png")) << R.Err.toStdString();
  EXPECT_TRUE(R.Err.contains("Source file does't exist.Skip all?")) << R.Err.toStdString();
  EXPECT_TRUE(R.Err.contains("gone.png: the file does not exist")) << R.Err.toStdString();
  EXPECT_TRUE(R.Err.contains("1/3 image(s) are converted.")) << R.Err.toStdString();
  EXPECT_EQ(Files(), QStringList{"good.png"});

  // With --missing cancel the run stops with 3, and out2 stays empty although good.png comes
  // first. -q removes the summary line.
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
  // Without -r a folder gives only its own pictures: notes.txt and the sub folder are passed over,
  // and the outputs default to JPEG.
  const TRun Flat = Run({"-o", "flat", "in"});
  EXPECT_EQ(Flat.Exit, 0) << Flat.Err.toStdString();
  EXPECT_EQ(Files("flat"), QStringList({"a.jpg", "b.jpg"}));
  // -r adds in/sub/c.bmp; -j 2 asks for two jobs at once.
  const TRun Deep = Run({"-o", "deep", "-r", "-j", "2", "in"});
  EXPECT_EQ(Deep.Exit, 0) << Deep.Err.toStdString();
  EXPECT_EQ(Files("deep"), QStringList({"a.jpg", "b.jpg", "c.jpg"}));
  EXPECT_TRUE(Deep.Err.contains("3/3 image(s) are converted."));

  // "-" reads source paths from standard input, one per line. --same-folder writes each output
  // beside its source, relative to the working directory.
  const TRun Piped = Run({"-f", "bmp", "--same-folder", "-"}, "in/a.png\nin/sub/c.bmp\n");
  EXPECT_EQ(Piped.Exit, 0) << Piped.Err.toStdString();
  EXPECT_TRUE(QFileInfo::exists(Path("in/a.bmp")));
  // The target name c.bmp is taken by the source itself, so the usual rename answer applies.
  EXPECT_TRUE(QFileInfo::exists(Path("in/sub/c_001.bmp")));  // c.bmp itself is the source
}

TEST_F(CliTest, InterruptKeepsFinishedOutputsWholeAndExitsWithThree) {
  QStringList Sources;
  for (int I = 0; I < 40; ++I)
    Sources << Picture(QStringLiteral("s%1.png").arg(I, 2, 10, QLatin1Char('0')), QSize(1200, 900));
  // Started directly rather than through Run, so the test holds the running process and can signal
  // it; it inherits the test's own environment.
  QProcess P;
  P.setWorkingDirectory(Dir.path());
  P.start(QStringLiteral(LUMORA_CLI_PATH), QStringList{"-f", "png", "-j", "1", "-o", "out",
                                                       "--resize", "300%", "--filter", "bicubic"} +
                                               Sources);
  ASSERT_TRUE(P.waitForStarted());
  // Interrupt once the first output is in place.
  const auto Placed = [&] {
    // Names starting with a dot are not counted as placed, so the signal comes only after a file
    // has its final name.
    for (const QString& Name : Files())
      if (!Name.startsWith(u'.')) return true;
    return false;
  };
  // Polls every 20 ms. The loop also ends if the program stops on its own, so it cannot spin
  // forever.
  while (P.state() == QProcess::Running && !Placed())
    QThread::msleep(20);
  ::kill(pid_t(P.processId()), SIGINT);
  ASSERT_TRUE(P.waitForFinished(120000));
  EXPECT_EQ(P.exitCode(), 3) << P.readAllStandardError().toStdString();
  const QStringList Written = Files();
  // At least one output was placed before the signal, and fewer than all forty: the run really
  // stopped early.
  EXPECT_GE(Written.size(), 1);
  EXPECT_LT(Written.size(), Sources.size());
  for (const QString& Name : Written) {
    // Every file kept must be a finished PNG; any other name is something the interrupted run left
    // behind.
    ASSERT_TRUE(Name.endsWith(".png")) << "left-over " << Name.toStdString();
    // Full size proves each kept output is whole, not a file cut short.
    EXPECT_EQ(Load(Path("out/" + Name)).size(), QSize(3600, 2700)) << Name.toStdString();
  }
}

// ---- the document formats, read back

QImage Plain(int W, int H, QRgb Colour) {
  QImage Image(W, H, QImage::Format_RGB32);
  Image.fill(Colour);
  return Image;
}

// Runs an external tool found on PATH, allows it 60 seconds, requires exit code 0 and returns its
// standard output.
QString ToolOutput(const QString& Program, const QStringList& Args) {
  QProcess P;
  P.start(Program, Args);
  EXPECT_TRUE(P.waitForFinished(60000)) << Program.toStdString();
  EXPECT_EQ(P.exitCode(), 0) << Program.toStdString() << P.readAllStandardError().toStdString();
  return QString::fromLocal8Bit(P.readAllStandardOutput());
}

// Pages of a PDF and the size of each in points, as poppler reports them.
struct TPdfInfo {
  // Taken from pdfinfo's "Pages:" line, or 0 if the line is missing.
  int Pages = 0;
  // One entry per "Page N size" line, in page order.
  QList<QSize> Sizes;
};
TPdfInfo PdfInfo(const QString& File) {
  TPdfInfo Info;
  // "-f 1 -l 999" makes pdfinfo print a size line for each of pages 1 to 999, not just the
  // summary.
  const QString Text = ToolOutput(QStringLiteral("pdfinfo"), {"-f", "1", "-l", "999", File});
  // MultilineOption lets ^ match at the start of each line of the report. The static patterns are
  // compiled once for all calls.
  static const QRegularExpression PagesLine(QStringLiteral(R"(^Pages:\s+(\d+))"),
                                            QRegularExpression::MultilineOption);
  static const QRegularExpression SizeLine(
      QStringLiteral(R"(^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts)"),
      QRegularExpression::MultilineOption);
  Info.Pages = PagesLine.match(Text).captured(1).toInt();
  for (auto It = SizeLine.globalMatch(Text); It.hasNext();) {
    const auto M = It.next();
    // Sizes are rounded to whole points: Letter is 612 x 792, and A5 (about 420.94 x 595.28)
    // becomes 421 x 595.
    Info.Sizes << QSize(qRound(M.captured(1).toDouble()), qRound(M.captured(2).toDouble()));
  }
  return Info;
}

// Frame delays (hundredths) and interlace flags of a GIF: each graphic control extension and
// the image descriptor after it.
struct TGifFrame {
  // Read little-endian from the two bytes after the extension's flags byte; 250 ms given to
  // --delay is stored as 25.
  int Delay = 0;
  bool Interlaced = false;
};
// Scans the raw bytes for the GIF graphic control extension marker (0x21 0xF9, block size 4). Its
// eight bytes are followed by the 0x2C image descriptor, whose tenth byte holds the interlace bit
// 0x40.
QList<TGifFrame> GifFrames(const QString& File) {
  QFile F(File);
  EXPECT_TRUE(F.open(QIODevice::ReadOnly));
  const QByteArray B = F.readAll();
  QList<TGifFrame> Frames;
  // At + 18 < size keeps the read at At + 17 inside the buffer. Each later search starts one byte
  // further on.
  for (qsizetype At = B.indexOf("\x21\xF9\x04"); At >= 0 && At + 18 < B.size();
       At = B.indexOf("\x21\xF9\x04", At + 1)) {
    // The check at At + 8 also drops marker bytes that happen to occur inside pixel data.
    if (B[At + 8] != '\x2C') continue;  // not followed by an image descriptor
    TGifFrame Frame;
    Frame.Delay = quint8(B[At + 4]) | quint8(B[At + 5]) << 8;
    // At + 8 is the descriptor's 0x2C; the flags byte comes after 2-byte left, top, width and
    // height fields, 9 bytes on.
    Frame.Interlaced = (quint8(B[At + 8 + 9]) & 0x40) != 0;
    Frames << Frame;
  }
  return Frames;
}

// Each PDF page takes the chosen paper size whatever the picture's size: the 30 x 60 source also
// gets a full page.
TEST_F(CliTest, PdfPagesTakeThePageSizeAndOneDocumentHoldsEverySource) {
  Picture("a.png");
  Picture("b.png", QSize(30, 60));
  Picture("c.jpg");
  const TRun Single = Run(
      {"-f", "pdf", "--page", "Letter", "--compression", "jpeg", "-o", "out", "a.png", "b.png"});
  ASSERT_EQ(Single.Exit, 0) << Single.Err.toStdString();
  EXPECT_EQ(Files(), QStringList({"a.pdf", "b.pdf"}));
  const TPdfInfo A = PdfInfo(Path("out/a.pdf"));
  EXPECT_EQ(A.Pages, 1);
  EXPECT_EQ(A.Sizes, QList<QSize>{QSize(612, 792)});

  const TRun Doc = Run({"-f", "pdf", "--one-document", "all", "--page", "A5", "--compression",
                        "lzw", "-o", "doc", "a.png", "b.png", "c.jpg"});
  ASSERT_EQ(Doc.Exit, 0) << Doc.Err.toStdString();
  EXPECT_EQ(Files("doc"), QStringList{"all.pdf"});
  const TPdfInfo All = PdfInfo(Path("doc/all.pdf"));
  EXPECT_EQ(All.Pages, 3);
  // Three pages, one per source in the order given, each A5 (421 x 595 after rounding).
  EXPECT_EQ(All.Sizes, QList<QSize>(3, QSize(421, 595)));
  // The engine counts the document as one output.
  EXPECT_TRUE(Doc.Err.contains("1/1 image(s) are converted.")) << Doc.Err.toStdString();
}

TEST_F(CliTest, TiffOneDocumentKeepsEveryPageWithItsCompression) {
  Picture("a.png");
  Picture("b.png", QSize(30, 60));
  // --one-document gives the file's base name; "pages" becomes pages.tif.
  const TRun R = Run({"-f", "tif", "--one-document", "pages", "--compression", "zip", "--zip-level",
                      "normal", "-o", "out", "a.png", "b.png"});
  ASSERT_EQ(R.Exit, 0) << R.Err.toStdString();
  EXPECT_EQ(Files(), QStringList{"pages.tif"});
  const QString File = Path("out/pages.tif");
  auto Info = imaging::readInfo(File);
  ASSERT_TRUE(Info);
  EXPECT_EQ(Info.value().pageCount, 2);
  // Load reads the first page only, which is the first source at 40 x 30.
  EXPECT_EQ(Load(File).size(), QSize(40, 30));
  // Page index 1 is the second source; its bottom-right pixel must match the gradient it came
  // from.
  auto Second = imaging::readImage(File, 1);
  ASSERT_TRUE(Second);
  EXPECT_EQ(Second.value().pixels.size(), QSize(30, 60));
  EXPECT_EQ(Second.value().pixels.convertToFormat(QImage::Format_RGB32).pixel(29, 59),
            Gradient(30, 60).pixel(29, 59));
  const QString Dump = ToolOutput(QStringLiteral("tiffinfo"), {File});
  // tiffinfo names each page's compression, so zip on both pages gives two mentions of Deflate.
  EXPECT_EQ(Dump.count(QStringLiteral("Deflate")), 2) << Dump.toStdString();
}

TEST_F(CliTest, AnimatedGifFramesShareTheLargestOutputSizeCentredOnWhite) {
  // With a 2-pixel border the outputs are 44 x 34 and 24 x 54: the canvas is 44 x 54.
  ASSERT_TRUE(Plain(40, 30, qRgb(255, 0, 0)).save(Path("wide.png")));
  ASSERT_TRUE(Plain(20, 50, qRgb(0, 0, 255)).save(Path("tall.png")));
  // The border is added to each frame before the frames are laid on the shared canvas, as the
  // green probes show.
  const TRun R =
      Run({"-f", "gif", "--one-document", "anim", "--delay", "250", "--interlaced", "--border", "2",
           "--border-color", "00ff00", "-o", "out", "wide.png", "tall.png"});
  ASSERT_EQ(R.Exit, 0) << R.Err.toStdString();
  EXPECT_EQ(Files(), QStringList{"anim.gif"});
  const QString File = Path("out/anim.gif");
  auto Info = imaging::readInfo(File);
  ASSERT_TRUE(Info);
  EXPECT_EQ(Info.value().pageCount, 2);
  // readInfo reports the canvas, not each frame's own size.
  EXPECT_EQ(QSize(Info.value().width, Info.value().height), QSize(44, 54));

  struct TProbe {
    int Frame;
    QPoint At;
    QRgb Colour;
  };
  const TProbe Probes[] = {
      {0, {22, 9}, qRgb(255, 255, 255)},  // above the 44 x 34 frame, centred: rows 10 to 43
      {0, {22, 10}, qRgb(0, 255, 0)},     // its border
      {0, {22, 27}, qRgb(255, 0, 0)},     {0, {22, 44}, qRgb(255, 255, 255)},
      {1, {9, 27}, qRgb(255, 255, 255)},  // left of the 24 x 54 frame: columns 10 to 33
      {1, {10, 27}, qRgb(0, 255, 0)},     {1, {22, 27}, qRgb(0, 0, 255)},
      {1, {34, 27}, qRgb(255, 255, 255)},
  };
  for (const TProbe& P : Probes) {
    // Each probe reads its frame again; every frame must already be padded to the full 44 x 54
    // canvas.
    auto Frame = imaging::readImage(File, P.Frame);
    ASSERT_TRUE(Frame);
    const QImage Pixels = Frame.value().pixels.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(Pixels.size(), QSize(44, 54)) << "frame " << P.Frame;
    EXPECT_EQ(Pixels.pixel(P.At), P.Colour)
        << "frame " << P.Frame << " at " << P.At.x() << "," << P.At.y();
  }
  const QList<TGifFrame> Frames = GifFrames(File);
  ASSERT_EQ(Frames.size(), 2);
  for (const TGifFrame& F : Frames) {
    // 250 ms given to --delay is stored in hundredths of a second.
    EXPECT_EQ(F.Delay, 25);
    EXPECT_TRUE(F.Interlaced);
  }
}

struct TIcoCase {
  const char* Name;
  QStringList Args;
  // Sorted before the comparison, since the file's order of entries is not fixed.
  QList<int> Sides;  // of the stored images, in any order
};
LUMORA_PRINT_CASE(TIcoCase)

class CliIco : public CliTest, public ::testing::WithParamInterface<TIcoCase> {};

// A 64 x 64 source; every stored entry must be square, and its sides must be the chosen ones.
TEST_P(CliIco, StoresTheChosenSizes) {
  const TIcoCase& C = GetParam();
  Picture("x.png", QSize(64, 64));
  const TRun R = Run(QStringList{"-f", "ico", "-o", "out", "x.png"} + C.Args);
  ASSERT_EQ(R.Exit, 0) << R.Err.toStdString();
  const QString File = Path("out/x.ico");
  auto Info = imaging::readInfo(File);
  ASSERT_TRUE(Info);
  // One page per entry; "--ico-256" with the single size 32 gives two entries of side 32.
  ASSERT_EQ(Info.value().pageCount, C.Sides.size());
  QList<int> Sides;
  for (int Page = 0; Page < C.Sides.size(); ++Page) {
    auto Image = imaging::readImage(File, Page);
    ASSERT_TRUE(Image);
    EXPECT_EQ(Image.value().pixels.width(), Image.value().pixels.height());
    Sides << Image.value().pixels.width();
  }
  std::sort(Sides.begin(), Sides.end());
  EXPECT_EQ(Sides, C.Sides);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, CliIco,
    ::testing::Values(TIcoCase{"two sizes", {"--ico-sizes", "48,16"}, {16, 48}},
                      TIcoCase{"with 256 colours", {"--ico-sizes", "32", "--ico-256"}, {32, 32}}),
    CaseName<TIcoCase>);

// PSD is compared pixel for pixel with the gradient, so the writer must be lossless.
TEST_F(CliTest, PsdKeepsThePixels) {
  Picture("x.png");
  const TRun R = Run({"-f", "psd", "-o", "out", "x.png"});
  ASSERT_EQ(R.Exit, 0) << R.Err.toStdString();
  EXPECT_EQ(Load(Path("out/x.psd")).convertToFormat(QImage::Format_RGB32),
            Gradient(40, 30).convertToFormat(QImage::Format_RGB32));
}

// ---- watermarks

// The smallest rectangle holding every pixel in which the two pictures differ.
QRect ChangedArea(const QImage& Before, const QImage& After) {
  // Both images are converted to RGB32 so that equal colours compare equal whatever format the
  // reader returned.
  const QImage A = Before.convertToFormat(QImage::Format_RGB32);
  const QImage B = After.convertToFormat(QImage::Format_RGB32);
  QRect Area;
  // Only the area both images cover is compared. With no difference the result is an empty QRect.
  for (int Y = 0; Y < std::min(A.height(), B.height()); ++Y)
    for (int X = 0; X < std::min(A.width(), B.width()); ++X)
      if (A.pixel(X, Y) != B.pixel(X, Y)) Area |= QRect(X, Y, 1, 1);
  return Area;
}

struct TStampCase {
  const char* Name;
  QStringList Args;
  // The changed area must fit inside this rectangle: a quarter, or the top or bottom half,
  // matching the anchor.
  QRect Within;  // of the 200 x 100 picture
  // Receives only the changed area, cropped from the output, so its checks look at the watermark
  // alone.
  std::function<void(const QImage&)> Pixels;
};
LUMORA_PRINT_CASE(TStampCase)

class CliStamp : public CliTest, public ::testing::WithParamInterface<TStampCase> {};

// The white 200 x 100 source is plain, so any changed pixel comes from a watermark; red.png is the
// 20 x 20 picture used by the --image cases.
TEST_P(CliStamp, ChangesPixelsOnlyWhereTheWatermarkGoes) {
  const TStampCase& C = GetParam();
  const QImage Source = Plain(200, 100, qRgb(255, 255, 255));
  ASSERT_TRUE(Source.save(Path("x.png")));
  ASSERT_TRUE(Plain(20, 20, qRgb(255, 0, 0)).save(Path("red.png")));
  const TRun R = Run(QStringList{"-f", "png", "--depth", "24", "-o", "out", "x.png"} + C.Args);
  ASSERT_EQ(R.Exit, 0) << R.Err.toStdString();
  const QImage Out = Load(Path("out/x.png"));
  ASSERT_EQ(Out.size(), Source.size());
  const QRect Area = ChangedArea(Source, Out);
  // An empty area would mean no watermark was drawn at all.
  EXPECT_FALSE(Area.isEmpty());
  EXPECT_TRUE(C.Within.contains(Area))
      << Area.x() << "," << Area.y() << " " << Area.width() << "x" << Area.height();
  if (C.Pixels) C.Pixels(Out.convertToFormat(QImage::Format_RGB32).copy(Area));
}

// True as soon as any pixel passes; false for an empty image.
bool HasPixel(const QImage& Image, const std::function<bool(QRgb)>& Test) {
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X)
      if (Test(Image.pixel(X, Y))) return true;
  return false;
}

// "ff0000ff" is expected to paint pure blue, so the first pair of an eight-digit colour is not
// red: the last six digits are the colour. "Mark\\nTwo" reaches the program as a backslash and an
// n, not a line break.
INSTANTIATE_TEST_SUITE_P(
    Layers, CliStamp,
    ::testing::Values(
        TStampCase{"text top left",
                   {"--text", "Mark", "--text-anchor", "tl", "--text-scale", "30", "--text-opacity",
                    "100", "--edge", "off", "--text-color", "ff0000ff"},
                   QRect(0, 0, 100, 50),
                   [](const QImage& I) {
                     EXPECT_TRUE(HasPixel(I, [](QRgb P) { return P == qRgb(0, 0, 255); }));
                   }},
        TStampCase{"text bottom right styled",
                   {"--text",
                    "Mark\\nTwo",
                    "--text-anchor",
                    "br",
                    "--text-scale",
                    "30",
                    "--bold",
                    "--italic",
                    "--underline",
                    "--text-align",
                    "right",
                    "--edge",
                    "on",
                    "--edge-color",
                    "00ff00",
                    "--edge-thickness",
                    "60",
                    "--shadow",
                    "45,5,10,80,000000",
                    "--text-offset",
                    "-2,-2",
                    "--text-rotate",
                    "10"},
                   QRect(100, 50, 100, 50),
                   [](const QImage& I) {
                     // Edge drawing is smoothed, so the check asks for a mostly green pixel rather
                     // than exact 00ff00.
                     EXPECT_TRUE(HasPixel(I, [](QRgb P) {
                       return qGreen(P) > 200 && qRed(P) < 150 && qBlue(P) < 150;
                     }));
                   }},
        TStampCase{"image bottom right",
                   {"--image", "red.png", "--image-anchor", "br", "--image-scale", "20",
                    "--image-opacity", "100"},
                   QRect(100, 50, 100, 50),
                   [](const QImage& I) {
                     // At full opacity, pixels of the scaled red picture are exactly red.
                     EXPECT_TRUE(HasPixel(I, [](QRgb P) { return P == qRgb(255, 0, 0); }));
                   }},
        TStampCase{"image half transparent top centre",
                   {"--image", "red.png", "--image-anchor", "tc", "--image-scale", "20",
                    "--image-opacity", "50", "--image-offset", "0,5"},
                   QRect(50, 0, 100, 50),
                   [](const QImage& I) {
                     // Half-opaque red over white gives red 255 and green near 255 * 0.5 = 128. No
                     // pixel may be as dark in green as full red would make it.
                     EXPECT_FALSE(HasPixel(I, [](QRgb P) { return qGreen(P) < 100; }));
                     EXPECT_TRUE(HasPixel(I, [](QRgb P) {
                       return qRed(P) == 255 && qGreen(P) > 100 && qGreen(P) < 160;
                     }));
                   }}),
    CaseName<TStampCase>);

// The same settings on two identical white pictures differ only through the text's wildcard.
TEST_F(CliTest, WatermarkTextIsExpandedForEachSource) {
  ASSERT_TRUE(Plain(200, 100, qRgb(255, 255, 255)).save(Path("a.png")));
  ASSERT_TRUE(Plain(200, 100, qRgb(255, 255, 255)).save(Path("b.png")));
  const QStringList Common{"-f", "png", "--depth", "24", "--text-opacity", "100", "a.png", "b.png"};
  // {Counter} takes a different value for each source, so the two stamped pictures must differ.
  const TRun Counted = Run(QStringList{"-o", "counted", "--text", "No. {Counter}"} + Common);
  ASSERT_EQ(Counted.Exit, 0) << Counted.Err.toStdString();
  EXPECT_NE(Load(Path("counted/a.png")), Load(Path("counted/b.png")));
  // The same text on the same pictures: only the wildcard made them differ.
  const TRun Fixed = Run(QStringList{"-o", "fixed", "--text", "No. 1"} + Common);
  ASSERT_EQ(Fixed.Exit, 0) << Fixed.Err.toStdString();
  EXPECT_EQ(Load(Path("fixed/a.png")), Load(Path("fixed/b.png")));
  // Also proves the fixed text was drawn, so equal outputs are not equal merely because nothing
  // was stamped.
  EXPECT_NE(Load(Path("fixed/a.png")), Plain(200, 100, qRgb(255, 255, 255)));
}

// ---- profiles

TEST_F(CliTest, SavedProfilesAreListedAndConvertWithTheirSettings) {
  Picture("x.png");
  // A fresh store lists nothing and still exits with 0.
  const TRun Empty = Run({"--list-profiles"});
  EXPECT_EQ(Empty.Exit, 0) << Empty.Err.toStdString();
  EXPECT_TRUE(Empty.Out.isEmpty());

  // A save with no input files is allowed and converts nothing.
  const TRun Save = Run({"--save-profile", "web", "-f", "png", "--depth", "24", "--resize", "20x20",
                         "--border", "1", "--border-color", "ff0000"});
  ASSERT_EQ(Save.Exit, 0) << Save.Err.toStdString();
  // The store is "Lumora Image Converter/profile" under XDG_DATA_HOME, one XML file per profile
  // name.
  EXPECT_TRUE(Files("data/Lumora Image Converter/profile").contains("web.xml"));
  EXPECT_TRUE(Files().isEmpty());  // no input: nothing converted
  // Saving converts the inputs too; a second save of a name replaces it.
  const TRun Second = Run({"--save-profile", "Alpha", "--grayscale", "-o", "first", "x.png"});
  ASSERT_EQ(Second.Exit, 0) << Second.Err.toStdString();
  // The grayscale profile named no format, so this conversion uses the default JPEG.
  EXPECT_EQ(Files("first"), QStringList{"x.jpg"});
  ASSERT_EQ(Run({"--save-profile", "Alpha", "-f", "bmp"}).Exit, 0);
  const TRun List = Run({"--list-profiles"});
  EXPECT_EQ(List.Exit, 0);
  // One line per profile; "Alpha" appears once, so the second save replaced the first.
  EXPECT_EQ(List.Out, "Alpha\nweb\n");

  const TRun Use = Run({"-p", "web", "-o", "out", "x.png"});
  ASSERT_EQ(Use.Exit, 0) << Use.Err.toStdString();
  ASSERT_EQ(Files(), QStringList{"x.png"});
  const QImage Out = Load(Path("out/x.png")).convertToFormat(QImage::Format_RGB32);
  // The profile's border colour fills the corner pixel, as the next line checks.
  EXPECT_EQ(Out.size(), QSize(22, 17));  // 20 x 15 and the border
  EXPECT_EQ(Out.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_TRUE(Run({"-p", "Alpha", "-o", "bmp", "x.png"}).Exit == 0);
  // The output is a BMP, so the stored "Alpha" holds the second save's format.
  EXPECT_EQ(Files("bmp"), QStringList{"x.bmp"});
}

struct TOverrideCase {
  const char* Name;
  // Placed between "-o out" and the source x.png.
  QStringList Args;  // around "-p web"
  const char* Output;
  QSize Size;
};
LUMORA_PRINT_CASE(TOverrideCase)

class CliProfileOverride : public CliTest, public ::testing::WithParamInterface<TOverrideCase> {};

// The profile saves a resize to 20 x 20 and an 8-bit PNG; x.png then comes out as 20 x 15 unless a
// later option wins.
TEST_P(CliProfileOverride, OptionsAfterTheProfileWin) {
  const TOverrideCase& C = GetParam();
  Picture("x.png");
  ASSERT_EQ(Run({"--save-profile", "web", "-f", "png", "--depth", "8", "--resize", "20x20"}).Exit,
            0);
  const TRun R = Run(QStringList{"-o", "out"} + C.Args + QStringList{"x.png"});
  ASSERT_EQ(R.Exit, 0) << R.Err.toStdString();
  EXPECT_EQ(Files(), QStringList{QString::fromLatin1(C.Output)});
  EXPECT_EQ(Load(Path(QStringLiteral("out/") + C.Output)).size(), C.Size);
}

// "option after" shrinks to 16 x 12, while "option before" is replaced by the profile's 20 x 20
// and stays at 20 x 15.
INSTANTIATE_TEST_SUITE_P(
    Order, CliProfileOverride,
    ::testing::Values(
        TOverrideCase{"profile alone", {"-p", "web"}, "x.png", {20, 15}},
        TOverrideCase{"option after", {"-p", "web", "--resize", "16x16"}, "x.png", {16, 12}},
        TOverrideCase{"option before", {"--resize", "16x16", "-p", "web"}, "x.png", {20, 15}},
        // The profile's 8-bit PNG depth gives way to the other format.
        TOverrideCase{"format after", {"-p", "web", "-f", "tga"}, "x.tga", {20, 15}},
        TOverrideCase{"name after", {"-p", "web", "-n", "p-{Original_Name}"}, "p-x.png", {20, 15}}),
    CaseName<TOverrideCase>);

// A later format keeps the profile's format options it takes and drops the others.
TEST_F(CliTest, AProfilesFormatOptionsGoOnlyWhereTheyFit) {
  Picture("x.png");
  ASSERT_EQ(
      Run({"--save-profile", "small", "-f", "png", "--depth", "8", "--compression", "9"}).Exit, 0);
  struct Case {
    QStringList Args;
    const char* Output;
    int Samples;
  };
  // TGA takes a depth of 8 (a palette) but no compression level 9; JPEG has no depth at all.
  for (const Case& C : {Case{{"-f", "tga"}, "x.tga", 1}, Case{{"-f", "jpg"}, "x.jpg", 3}}) {
    // Names the failing format in messages from the loop.
    SCOPED_TRACE(C.Output);
    const TRun R = Run(QStringList{"-p", "small", "-o", "out"} + C.Args + QStringList{"x.png"});
    ASSERT_EQ(R.Exit, 0) << R.Err.toStdString();
    auto Info = imaging::readInfo(Path(QStringLiteral("out/") + C.Output));
    ASSERT_TRUE(Info);
    // TGA keeps the profile's 8-bit depth as one sample per pixel; JPEG ignores it and writes
    // three.
    EXPECT_EQ(Info.value().samplesPerPixel, C.Samples);
  }
  // Given on the command line, the same depth for JPEG is a mistake.
  EXPECT_EQ(Run({"-f", "jpg", "--depth", "8", "-o", "out", "x.png"}).Exit, 2);
}

// Two runs into one folder at once: names are chosen at the start, so both pick the same ones;
// neither replaces what the other wrote, and every output of both is kept.
TEST_F(CliTest, TwoRunsIntoOneFolderKeepEveryOutput) {
  // Sources p0 to p11 with no padding; each of the two runs converts all twelve, so 24 outputs are
  // expected.
  QStringList Inputs;
  for (int I = 0; I < 12; ++I)
    Inputs << Picture(QStringLiteral("in/p%1.png").arg(I));
  QList<QProcess*> Runs;
  for (int Run = 0; Run < 2; ++Run) {
    // Allocated so both runs can be started before either is waited on; each is deleted after its
    // checks.
    auto* P = new QProcess;
    P->setWorkingDirectory(Dir.path());
    // Started directly, not through Run, so the two runs overlap; -q removes the summary.
    P->start(QStringLiteral(LUMORA_CLI_PATH), QStringList{"-q", "-o", "out", "-j", "2"} + Inputs);
    Runs << P;
  }
  for (QProcess* P : Runs) {
    EXPECT_TRUE(P->waitForFinished(120000));
    EXPECT_EQ(P->exitCode(), 0) << P->readAllStandardError().toStdString();
    delete P;
  }
  const QStringList Written = Files();
  EXPECT_EQ(Written.size(), 24) << Written.join(' ').toStdString();
  for (const QString& Name : Written)
    EXPECT_FALSE(Name.startsWith('.')) << "left behind: " << Name.toStdString();
}

TEST_F(CliTest, ProfileFileByPathAndItsJobScaling) {
  Picture("x.png");
  // Saved in one store, used by path from another.
  ASSERT_EQ(
      Run({"--save-profile", "dark", "-f", "png", "--depth", "24", "--brightness", "-20"}).Exit, 0);
  QDir().mkpath(Path("kept"));
  ASSERT_TRUE(
      QFile::copy(Path("data/Lumora Image Converter/profile/dark.xml"), Path("kept/dark.xml")));
  // Later runs use an empty store, so the profile can be reached only by its path.
  DataHome = Path("other");
  EXPECT_TRUE(Run({"--list-profiles"}).Out.isEmpty());
  // An argument with a slash is read as a file path rather than a stored name.
  const TRun ByPath = Run({"-p", "kept/dark.xml", "-o", "profile", "x.png"});
  ASSERT_EQ(ByPath.Exit, 0) << ByPath.Err.toStdString();
  const TRun Direct =
      Run({"-f", "png", "--depth", "24", "--brightness", "-20", "-o", "direct", "x.png"});
  ASSERT_EQ(Direct.Exit, 0) << Direct.Err.toStdString();
  // A profile's job scales negative brightness too (-20 x 5.12): darker than the slider's -20.
  const QRgb FromProfile = Load(Path("profile/x.png")).pixel(39, 29);
  const QRgb FromSlider = Load(Path("direct/x.png")).pixel(39, 29);
  // Brightness moves a level by a quarter of the record's value: about 5 against 25.
  EXPECT_GE(qRed(FromSlider) - qRed(FromProfile), 15);
  // The slider run also darkens compared with the source.
  EXPECT_LT(qRed(FromSlider), qRed(Gradient(40, 30).pixel(39, 29)));
}

TEST_F(CliTest, ProfileOneDocumentFlagsMakeTheDocument) {
  Picture("a.png");
  Picture("b.png", QSize(20, 50));
  // The profile keeps "--one-document" but not the name "x": the outputs below are named Untitled.
  ASSERT_EQ(
      Run({"--save-profile", "anim", "-f", "gif", "--one-document", "x", "--delay", "300"}).Exit,
      0);
  ASSERT_EQ(
      Run({"--save-profile", "book", "-f", "pdf", "--one-document", "x", "--page", "Letter"}).Exit,
      0);
  const TRun Gif = Run({"-p", "anim", "-o", "out", "a.png", "b.png"});
  ASSERT_EQ(Gif.Exit, 0) << Gif.Err.toStdString();
  EXPECT_EQ(Files(), QStringList{"Untitled.gif"});
  auto Info = imaging::readInfo(Path("out/Untitled.gif"));
  ASSERT_TRUE(Info);
  // Canvas from the 40 x 30 and 20 x 50 outputs: widest 40, tallest 50.
  EXPECT_EQ(QSize(Info.value().width, Info.value().height), QSize(40, 50));
  for (const TGifFrame& F : GifFrames(Path("out/Untitled.gif")))
    EXPECT_EQ(F.Delay, 30);

  const TRun Pdf = Run({"-p", "book", "-o", "out", "a.png", "b.png"});
  ASSERT_EQ(Pdf.Exit, 0) << Pdf.Err.toStdString();
  // contains() rather than equality, since Untitled.gif from the first run is still in "out".
  EXPECT_TRUE(Files().contains("Untitled.pdf"));
  EXPECT_EQ(PdfInfo(Path("out/Untitled.pdf")).Sizes, QList<QSize>(2, QSize(612, 792)));
  // A name given after the profile makes single files again.
  const TRun Single = Run({"-p", "book", "--counter", "-o", "single", "a.png"});
  ASSERT_EQ(Single.Exit, 0) << Single.Err.toStdString();
  // --counter adds the number to the single file's name.
  EXPECT_EQ(Files("single"), QStringList{"a_001.pdf"});
}

TEST_F(CliTest, ProfileStoreProblemsExitWithOne) {
  Picture("x.png");
  // The temporary QFile leaves an empty file, so the profile folder cannot be created under it.
  QFile(Path("blocked")).open(QIODevice::WriteOnly);  // a file where the store folder should go
  DataHome = Path("blocked");
  for (const QStringList& Args :
       {QStringList{"--list-profiles"}, QStringList{"--save-profile", "p", "-o", "out", "x.png"},
        QStringList{"-p", "p", "-o", "out", "x.png"}}) {
    const TRun R = Run(Args);
    // Listing, saving and using a profile each fail with 1 and a message about the profile folder.
    EXPECT_EQ(R.Exit, 1) << Args.join(' ').toStdString();
    EXPECT_TRUE(R.Err.contains("profile folder")) << R.Err.toStdString();
  }
  // The save that also names an input converts nothing when the store fails.
  EXPECT_FALSE(QFileInfo::exists(Path("out")));
}

}  // namespace
}  // namespace lumora::test

int main(int argc, char** argv) {
  // Qt's offscreen platform is used unless the caller chose one, so QGuiApplication starts without
  // a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Created before InitGoogleTest and kept alive through every test; Qt takes its own options out
  // of argc and argv first.
  QGuiApplication App(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
