// Command-line resampler for comparing our filters with other tools on the same file:
//   lumora-resample-tool [--filter nearest|bilinear|bicubic|none] INPUT OUTPUT.ppm WIDTHxHEIGHT
//   lumora-resample-tool --make-photo WIDTHxHEIGHT OUTPUT.jpg|OUTPUT.png
// Reads with our readers, writes a binary PPM; the time of each stage goes to stderr.
#include "encoders.h"
#include "imaging/ops/geometry_ops.h"
#include "imaging/registry.h"
#include "synthetic_photo.h"
#include "tool_args.h"

#include <QFile>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

using namespace lumora::imaging;
using lumora::bench::millisecondsSince;
using lumora::bench::parseSize;

namespace {

// Status 2 for bad arguments, 1 for read, resample or write failures.
int usage() {
  std::fputs(
      "usage: lumora-resample-tool [--filter nearest|bilinear|bicubic|none] INPUT OUTPUT.ppm "
      "WIDTHxHEIGHT\n"
      "       lumora-resample-tool --make-photo WIDTHxHEIGHT OUTPUT.jpg|OUTPUT.png\n",
      stderr);
  return 2;
}

int makePhoto(const char* sizeText, const QString& path) {
  const auto size = parseSize(sizeText);
  if (!size) return usage();
  const QImage picture = lumora::bench::syntheticPhoto(size->width(), size->height());
  QByteArray bytes;
  // Only a .png name, in any case, gets PNG bytes; every other name, whatever its extension, gets
  // a JPEG at quality 92.
  if (path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
    lumora::testing::PngFixture png;
    png.width = size->width();
    png.height = size->height();
    // Three 16-bit samples per pixel, red, green and blue in row order: a 6000 x 4000 photo
    // reserves 72,000,000 of them.
    png.samples.reserve(std::size_t(png.width) * png.height * 3);
    for (int y = 0; y < png.height; ++y)
      for (int x = 0; x < png.width; ++x) {
        const QRgb p = picture.pixel(x, y);
        png.samples.insert(png.samples.end(), {std::uint16_t(qRed(p)), std::uint16_t(qGreen(p)),
                                               std::uint16_t(qBlue(p))});
      }
    bytes = lumora::testing::encodePng(png);
  } else {
    bytes = lumora::testing::encodeJpeg(picture, {.quality = 92});
  }
  QFile file(path);
  // Fails with 1 if the file cannot be opened or fewer bytes are written than were encoded.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--make-photo") == 0)
    return makePhoto(argv[2], QString::fromLocal8Bit(argv[3]));

  int arg = 1;
  ResampleFilter filter = ResampleFilter::Bicubic;
  bool withFilter = true;
  // --filter is recognised only as the first argument with exactly six in all: "--filter bilinear
  // in.jpg out.ppm 800x600" sets arg to 3, so the paths and size follow.
  if (argc == 6 && std::strcmp(argv[1], "--filter") == 0) {
    const char* name = argv[2];
    // The name must match exactly; "none" keeps the default filter value but switches to
    // resampleWithoutFilter.
    if (std::strcmp(name, "nearest") == 0)
      filter = ResampleFilter::Nearest;
    else if (std::strcmp(name, "bilinear") == 0)
      filter = ResampleFilter::Bilinear;
    else if (std::strcmp(name, "bicubic") == 0)
      filter = ResampleFilter::Bicubic;
    else if (std::strcmp(name, "none") == 0)
      withFilter = false;
    else
      return usage();
    arg = 3;
  } else if (argc != 4) {
    return usage();
  }
  const QString input = QString::fromLocal8Bit(argv[arg]);
  const QString output = QString::fromLocal8Bit(argv[arg + 1]);
  // The size is parsed last, so a bad size is reported only after the paths are converted, still
  // before any file is read.
  const auto size = parseSize(argv[arg + 2]);
  if (!size) return usage();

  auto start = std::chrono::steady_clock::now();
  auto image = readImage(input);
  if (!image) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(input));
    return 1;
  }
  const double readMs = millisecondsSince(start);

  start = std::chrono::steady_clock::now();
  // Only the resample lies between the clock start and millisecondsSince, separate from read and
  // write.
  const QImage result = withFilter ? resample(image->pixels, *size, filter)
                                   : resampleWithoutFilter(image->pixels, *size);
  const double resampleMs = millisecondsSince(start);
  // A null result is reported after its time is taken.
  if (result.isNull()) {
    std::fputs("resample failed\n", stderr);
    return 1;
  }

  start = std::chrono::steady_clock::now();
  // The format is given as PPM explicitly, so the output name's extension does not change it.
  if (!result.save(output, "PPM")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
    return 1;
  }
  const double writeMs = millisecondsSince(start);
  std::fprintf(stderr, "read %.1f ms, resample %.1f ms, write %.1f ms\n", readMs, resampleMs,
               writeMs);
  return 0;
}
