// The optional format module: files only it reads, and the program without it.
#include "imaging/format_module.h"
#include "read_helpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumora::imaging;
using namespace lumora::testing;

namespace {

// Writes a small picture in the given format with ImageMagick, an encoder independent of ours,
// and a PNG rendering of that same file as the reference.
class ImagingFormatModule : public ::testing::Test {
 protected:
  // SetUp asserts that the temporary folder was created, since make, reference and the folder
  // tests all write into it; a failed assertion here stops the test before its body runs.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  // Draws a 24 x 16 red-to-blue gradient with the external convert tool at 8 bits per channel and
  // saves it as pic.<extension>, with any extra options placed before the output path; a failed
  // conversion is a non-fatal failure, and the path is still returned so the following read
  // reports its own error.
  QString make(const QString& extension, const QStringList& options = {}) {
    const QString path = dir_.filePath(QStringLiteral("pic.") + extension);
    const QStringList args = QStringList{QStringLiteral("-size"), QStringLiteral("24x16"),
                                         QStringLiteral("gradient:red-blue"),
                                         QStringLiteral("-depth"), QStringLiteral("8")} +
                             options + QStringList{path};
    EXPECT_EQ(QProcess::execute(QStringLiteral("convert"), args), 0) << extension.toStdString();
    return path;
  }
  QImage reference(const QString& path) {
    const QString png = path + QStringLiteral(".png");
    // Converts the file under test to PNG beside it with the same external tool, then reads that
    // PNG through our own reader to get the reference picture.
    EXPECT_EQ(QProcess::execute(QStringLiteral("convert"),
                                {path, QStringLiteral("-depth"), QStringLiteral("8"), png}),
              0);
    auto image = readImage(png);
    EXPECT_TRUE(image.ok());
    // Both sides are converted to RGB32 before comparing, so the plugin and the PNG reader may
    // pick different formats; a failed read gives a null image and the size check in the test then
    // fails.
    return image.ok() ? image->pixels.convertToFormat(QImage::Format_RGB32) : QImage();
  }
  QTemporaryDir dir_;
};

TEST_F(ImagingFormatModule, ReadsTheFormatsOnlyItKnows) {
  // Without a loaded module the test is skipped, not failed.
  if (!defaultFormatModule()) GTEST_SKIP() << "the module is not built (no GraphicsMagick)";
  for (const char* extension : {"sgi", "sun", "miff", "viff", "mtv", "pict", "palm"}) {
    SCOPED_TRACE(extension);
    const QString path = make(QString::fromLatin1(extension));
    const auto info = readInfo(path);
    ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
    // FileFormat::Plugin shows that the module, not a built-in reader, handled the file.
    EXPECT_EQ(info->format, FileFormat::Plugin);
    EXPECT_EQ(QSize(info->width, info->height), QSize(24, 16));
    const auto image = readImage(path);
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    const QImage want = reference(path);
    const QImage got = image->pixels.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(got.size(), want.size());
    for (int y = 0; y < got.height(); ++y)
      for (int x = 0; x < got.width(); ++x)
        ASSERT_TRUE(near(got.pixel(x, y), want.pixel(x, y), 1)) << x << "," << y;
  }
}

TEST_F(ImagingFormatModule, BrokenFilesGiveErrors) {
  if (!defaultFormatModule()) GTEST_SKIP() << "the module is not built (no GraphicsMagick)";
  QFile file(make(QStringLiteral("sgi")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray whole = file.readAll();
  // Prefixes of 0, 10 and 200 bytes, and one 7 bytes short of the end, must each be rejected.
  for (qsizetype cut : {qsizetype(0), qsizetype(10), qsizetype(200), whole.size() - 7}) {
    const auto image = decodeBytes(whole.left(cut), QStringLiteral("x.sgi"));
    EXPECT_FALSE(image.ok()) << "cut at " << cut;
  }
  ReadOptions small;
  // 24 x 16 = 384 pixels exceeds the 100-pixel limit, so even the intact file must be refused as
  // TooLarge.
  small.pixelLimit = 100;
  const auto refused = decodeBytes(whole, QStringLiteral("x.sgi"), small);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, ErrorKind::TooLarge);
}

TEST_F(ImagingFormatModule, ExtensionsNothingReadsAreUnsupported) {
  for (const char* name : {"clip.avi", "movie.wmv", "film.mpg"}) {
    // 512 bytes of 'x' under video extensions: no reader claims them, so the kind must be
    // Unsupported rather than Corrupt.
    const auto image = decodeBytes(QByteArray(512, 'x'), QString::fromLatin1(name));
    ASSERT_FALSE(image.ok());
    EXPECT_EQ(image.error().kind, ErrorKind::Unsupported) << name;
  }
}

TEST_F(ImagingFormatModule, AFolderWithoutTheModuleLoadsNothing) {
  EXPECT_EQ(FormatModule::load({dir_.path()}), nullptr);
  // A file with the module's expected name but no library inside must also give nullptr.
  QFile bogus(dir_.filePath(QString::fromLatin1(kFormatModuleFileName)));
  ASSERT_TRUE(bogus.open(QIODevice::WriteOnly));
  bogus.write("not a shared library");
  bogus.close();
  EXPECT_EQ(FormatModule::load({dir_.path()}), nullptr);
}

// A separate process, because the module of a process is loaded once.
TEST_F(ImagingFormatModule, TheProgramWorksWithoutTheModule) {
  const QString sgi = make(QStringLiteral("sgi"));
  // The PNG is the control: it decodes in the child without the module, while the SGI file needs
  // it.
  const QString png = make(QStringLiteral("png"));
  const QString emptyFolder = dir_.filePath(QStringLiteral("no-module"));
  ASSERT_TRUE(QDir().mkpath(emptyFolder));
  QProcess probe;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Pointing the module folder at an empty directory makes the child start with no module.
  env.insert(QStringLiteral("LUMORA_MODULE_DIR"), emptyFolder);
  probe.setProcessEnvironment(env);
  probe.start(QStringLiteral(LUMORA_IMGINFO_PATH), {QStringLiteral("--decode"), png, sgi});
  ASSERT_TRUE(probe.waitForFinished(30000));
  const QString out = QString::fromUtf8(probe.readAllStandardOutput());
  // Exit code 1 with the PNG's "decoded 24 x 16" line shows that one failed file does not stop the
  // others from decoding.
  EXPECT_EQ(probe.exitCode(), 1) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("decoded 24 x 16"))) << out.toStdString();
  EXPECT_TRUE(out.contains(sgi + QStringLiteral(": error (unsupported)"))) << out.toStdString();
}

}  // namespace
