// Command-line converter for comparing our writers with other encoders on the same file:
//   lumora-encode-tool [--quality N] [--png-level N] INPUT OUTPUT.jpg|OUTPUT.png
//   lumora-encode-tool --make-photo WIDTHxHEIGHT OUTPUT.ppm
// Reads with our readers and writes with our writers through writeImage, as a conversion does;
// the time of each stage goes to stderr.
#include "imaging/registry.h"
#include "synthetic_photo.h"
#include "tool_args.h"

#include <QFile>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

using namespace lumora::imaging;
using lumora::bench::millisecondsSince;
using lumora::bench::parseSize;

namespace {

// Exit status 2 marks bad arguments; read, write and file failures return 1 instead.
int usage() {
  std::fputs(
      "usage: lumora-encode-tool [--quality N] [--png-level N] INPUT OUTPUT.jpg|OUTPUT.png\n"
      "       lumora-encode-tool --make-photo WIDTHxHEIGHT OUTPUT.ppm\n",
      stderr);
  return 2;
}

// The whole text must be a decimal int within low to high inclusive: for --quality, "90" gives 90
// while "101" or "9x" give nullopt and so the usage text.
std::optional<int> parseNumber(const char* text, int low, int high) {
  bool ok = false;
  const int value = QString::fromLocal8Bit(text).toInt(&ok);
  if (!ok || value < low || value > high) return std::nullopt;
  return value;
}

// A binary PPM (P6, maxval 255) of the synthetic photo: an input every encoder reads the same way.
int makePhoto(const char* sizeText, const QString& path) {
  const auto size = parseSize(sizeText);
  if (!size) return usage();
  const QImage picture = lumora::bench::syntheticPhoto(size->width(), size->height());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return 1;
  }
  // A 6000 x 4000 picture gets the header "P6\n6000 4000\n255\n", followed by rows of three bytes
  // per pixel with no padding.
  file.write(QStringLiteral("P6\n%1 %2\n255\n").arg(size->width()).arg(size->height()).toLatin1());
  // One row buffer is reused for every line; only red, green and blue are copied, so any alpha is
  // dropped.
  std::vector<char> row(size_t(size->width()) * 3);
  for (int y = 0; y < picture.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      row[size_t(x) * 3] = char(qRed(in[x]));
      row[size_t(x) * 3 + 1] = char(qGreen(in[x]));
      row[size_t(x) * 3 + 2] = char(qBlue(in[x]));
    }
    // A short write stops with status 1, leaving a truncated file.
    if (file.write(row.data(), qint64(row.size())) != qint64(row.size())) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The photo maker is taken only with exactly three arguments after the program name,
  // --make-photo first.
  if (argc == 4 && std::strcmp(argv[1], "--make-photo") == 0)
    return makePhoto(argv[2], QString::fromLocal8Bit(argv[3]));

  TIOParamsVals params;
  params.JPEG_Quality = 80;
  params.PNG_Compression = 6;
  // Defaults apply when no option is given; PNG_Filter stays 0 since no option sets it.
  params.PNG_Filter = 0;
  int arg = 1;
  // Options are consumed in pairs while the argument starts with "--" and a value follows it:
  // "--quality 90 in.png out.jpg" leaves arg at 3, and two paths remain. An unknown option ends
  // with usage.
  while (arg + 1 < argc && std::strncmp(argv[arg], "--", 2) == 0) {
    if (std::strcmp(argv[arg], "--quality") == 0) {
      const auto q = parseNumber(argv[arg + 1], 1, 100);
      if (!q) return usage();
      params.JPEG_Quality = *q;
    } else if (std::strcmp(argv[arg], "--png-level") == 0) {
      const auto level = parseNumber(argv[arg + 1], 0, 9);
      if (!level) return usage();
      params.PNG_Compression = *level;
    } else {
      return usage();
    }
    arg += 2;
  }
  if (argc - arg != 2) return usage();
  const QString input = QString::fromLocal8Bit(argv[arg]);
  const QString output = QString::fromLocal8Bit(argv[arg + 1]);

  // Read and write are timed separately with a steady clock, so a change in the system time cannot
  // skew them.
  auto start = std::chrono::steady_clock::now();
  auto image = readImage(input);
  if (!image) {
    std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(input),
                 qPrintable(image.error().message));
    return 1;
  }
  const double readMs = millisecondsSince(start);

  start = std::chrono::steady_clock::now();
  auto written = writeImage(output, image->pixels, params, nullptr);
  if (!written) {
    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(output),
                 qPrintable(written.error().message));
    return 1;
  }
  const double writeMs = millisecondsSince(start);
  std::fprintf(stderr, "read %.1f ms, write %.1f ms\n", readMs, writeMs);
  return 0;
}
