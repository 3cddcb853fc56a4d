// lumora-imginfo: prints what the image readers learn about each file, and with --decode how long
// a full decode takes. A developer's probe of the image library.
#include "imaging/registry.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

using namespace lumora::imaging;

namespace {

// Prints one line to standard output, converting through qPrintable, that is, the local 8-bit
// encoding.
void print(const QString& line) {
  std::printf("%s\n", qPrintable(line));
}

// Returns 1 when the header read or the decode fails and 0 otherwise; main ORs these, so one
// failing file makes the exit status 1.
int describe(const QString& path, bool decode) {
  const auto info = readInfo(path);
  if (!info) {
    print(QStringLiteral("%1: error (%2): %3")
              .arg(path, errorKindName(info.error().kind), info.error().message));
    return 1;
  }
  const ReaderParams& p = info.value();
  print(QStringLiteral("%1: %2 %3 x %4, %5 bit x %6, %7 x %8 dpi, %9 page(s), orientation %10")
            .arg(path, fileFormatName(p.format))
            .arg(p.width)
            .arg(p.height)
            .arg(p.bitsPerSample)
            .arg(p.samplesPerPixel)
            .arg(p.dpiX)
            .arg(p.dpiY)
            .arg(p.pageCount)
            .arg(p.orientation));
  const ExifFields& e = p.exif;
  // The line depends on the raw block being present rather than on the parsed fields, so a block
  // whose fields are all empty still prints a line.
  if (!p.exifBlock.isEmpty())
    print(QStringLiteral("  EXIF: model \"%1\", software \"%2\", exposure %3 s, f/%4, taken %5, "
                         "focal length %6 mm")
              .arg(e.cameraModel, e.software)
              .arg(e.exposureTime)
              .arg(e.fNumber)
              .arg(e.dateTimeOriginal)
              .arg(e.focalLength));
  if (!decode) return 0;
  // The timer covers only readImage, so the reported milliseconds exclude the header read above.
  QElapsedTimer timer;
  timer.start();
  const auto image = readImage(path);
  if (!image) {
    print(QStringLiteral("  decode error (%1): %2")
              .arg(errorKindName(image.error().kind), image.error().message));
    return 1;
  }
  print(QStringLiteral("  decoded %1 x %2 in %3 ms")
            .arg(image->pixels.width())
            .arg(image->pixels.height())
            .arg(timer.elapsed()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Rendering SVG needs a GUI application (fonts); no window is ever shown, so no display either.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  // --decode is removed wherever it appears, so it may come before or after the file names; every
  // other argument is treated as a path.
  const bool decode = args.removeAll(QStringLiteral("--decode")) > 0;
  if (args.isEmpty() || args.contains(QStringLiteral("--help"))) {
    print(QStringLiteral("usage: lumora-imginfo [--decode] FILE..."));
    // Exit status 2 marks a usage error (no files); an explicit --help exits 0 after the usage
    // line.
    return args.isEmpty() ? 2 : 0;
  }
  int status = 0;
  for (const QString& path : args)
    status |= describe(path, decode);
  return status;
}
