// SVG, XPM and XBM through Qt's image handlers (XPM and XBM are built into Qt GUI, SVG comes from
// the Qt SVG image plug-in). SVG is rendered at its natural size on a transparent background.
//
// Qt offers no abort while it decodes; these formats are small text files, so the flag is polled
// before and after. Qt fills a truncated XBM body with blank bits instead of failing, so XBM
// files are checked to hold every byte of their bitmap first.
#include "imaging/io/formats.h"
#include "imaging/pixel_limit.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>

#include <algorithm>
#include <mutex>

namespace lumora::imaging {
namespace {

constexpr qint64 kMaxFileBytes = qint64(1) << 30;
constexpr int kQtAllocationLimitMb = 2048;  // covers the default pixel limit at 4 bytes a pixel

struct QtFormat {
  FileFormat format;
  const char* qtName;
  const char* label;
  int bitsPerSample;
  int samplesPerPixel;
};

constexpr QtFormat kSvg{FileFormat::Svg, "svg", "SVG", 8, 4};
constexpr QtFormat kXpm{FileFormat::Xpm, "xpm", "XPM", 8, 3};
constexpr QtFormat kXbm{FileFormat::Xbm, "xbm", "XBM", 1, 1};

// The head without a UTF-8 byte order mark and leading white space.
QByteArrayView trimmedHead(QByteArrayView head) {
  if (head.startsWith("\xEF\xBB\xBF")) head = head.sliced(3);
  while (!head.isEmpty() && QChar::isSpace(uchar(head.front())))
    head = head.sliced(1);
  return head;
}

bool probeSvg(QByteArrayView head, const QString& suffix) {
  if (suffix == QLatin1StringView("svgz") && head.startsWith("\x1F\x8B")) return true;
  const QByteArrayView text = trimmedHead(head);
  if (!text.startsWith('<')) return false;
  // An XML file is only SVG when it says so; a name ending in .svg is enough for the rest of
  // the document to decide.
  return text.contains("<svg") || text.contains("<!DOCTYPE svg") ||
         suffix == QLatin1StringView("svg");
}

bool probeXpm(QByteArrayView head, const QString&) {
  return trimmedHead(head).startsWith("/* XPM");
}

bool probeXbm(QByteArrayView head, const QString& suffix) {
  const QByteArrayView text = trimmedHead(head);
  if (text.startsWith("#define") && text.contains("_width")) return true;
  return suffix == QLatin1StringView("xbm") &&
         (text.startsWith("#define") || text.startsWith("/*"));
}

// Qt fills a short XBM body with blank bits: the body must hold every byte the size asks for and
// end with its closing brace.
bool xbmBodyIsComplete(const QByteArray& data, QSize size) {
  const qsizetype open = data.indexOf('{');
  const qsizetype close = open < 0 ? -1 : data.indexOf('}', open);
  if (close < 0) return false;
  const qint64 needed = (qint64(size.width()) + 7) / 8 * size.height();
  qint64 values = 0;
  for (qsizetype at = data.indexOf("0x", open); at >= 0 && at < close && values < needed;
       at = data.indexOf("0x", at + 2))
    ++values;
  return values >= needed;
}

void raiseQtAllocationLimit() {
  static std::once_flag once;
  std::call_once(once, [] {
    const int current = QImageReader::allocationLimit();
    if (current != 0 && current < kQtAllocationLimitMb)
      QImageReader::setAllocationLimit(kQtAllocationLimitMb);
  });
}

class QtReader {
 public:
  QtReader(QIODevice& device, const QtFormat& format, const ReadOptions& options)
      : device_(device), format_(format), options_(options) {}

  Result<ReaderParams> info() {
    if (auto opened = open(); !opened) return opened.error();
    return params_;
  }

  Result<Image> read() {
    if (auto opened = open(); !opened) return opened.error();
    if (const auto limit = checkPixelLimit(params_.width, params_.height, options_.pixelLimit))
      return *limit;
    if (format_.format == FileFormat::Xbm && !xbmBodyIsComplete(data_, size_))
      return error(ErrorKind::Corrupt, QStringLiteral("the bitmap is truncated"));
    if (options_.aborted()) return error(ErrorKind::Aborted, QStringLiteral("aborted"));
    raiseQtAllocationLimit();
    QBuffer buffer(&data_);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format_.qtName);
    QImage image = reader.read();
    if (image.isNull()) {
      const qint64 bytes = qint64(params_.width) * params_.height * 4;
      const int limitMb = QImageReader::allocationLimit();
      if (limitMb != 0 && bytes > qint64(limitMb) << 20)
        return error(ErrorKind::TooLarge, QStringLiteral("the image is larger than Qt allows"));
      return error(ErrorKind::Corrupt, reader.errorString());
    }
    if (options_.aborted()) return error(ErrorKind::Aborted, QStringLiteral("aborted"));
    const bool alpha = image.hasAlphaChannel();
    image = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
      return error(
          ErrorKind::TooLarge,
          QStringLiteral("cannot allocate %1 x %2 pixels").arg(params_.width).arg(params_.height));
    if (format_.format == FileFormat::Xpm) params_.samplesPerPixel = alpha ? 4 : 3;
    params_.width = image.width();
    params_.height = image.height();
    options_.report(100);
    return Image{image, params_};
  }

 private:
  Error error(ErrorKind kind, const QString& what) const {
    return makeError(kind, QStringLiteral("%1: %2").arg(QLatin1StringView(format_.label), what));
  }

  Result<bool> open() {
    if (!QImageReader::supportedImageFormats().contains(format_.qtName))
      return error(ErrorKind::Unsupported, QStringLiteral("Qt's image plug-in is not installed"));
    // Qt renders SVG text with the font database, which only a GUI application has; without one
    // Qt would end the program.
    if (format_.format == FileFormat::Svg &&
        !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
      return error(ErrorKind::Unsupported, QStringLiteral("needs a graphical application"));
    const qint64 size = device_.size();
    if (size > kMaxFileBytes)
      return error(ErrorKind::TooLarge, QStringLiteral("the file is larger than 1 GiB"));
    device_.seek(0);
    data_ = device_.read(size);
    if (data_.size() != size)
      return error(ErrorKind::CannotOpen, QStringLiteral("cannot read the file"));

    QBuffer buffer(&data_);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format_.qtName);
    size_ = reader.size();
    if (!size_.isValid() || size_.isEmpty())
      return error(ErrorKind::Corrupt, QStringLiteral("cannot read the header"));
    params_.format = format_.format;
    params_.width = size_.width();
    params_.height = size_.height();
    params_.bitsPerSample = format_.bitsPerSample;
    params_.samplesPerPixel = format_.samplesPerPixel;
    params_.pageCount = 1;
    return true;
  }

  QIODevice& device_;
  const QtFormat& format_;
  const ReadOptions& options_;
  QByteArray data_;
  QSize size_;
  ReaderParams params_;
};

Result<ReaderParams> infoAs(QIODevice& device, const QtFormat& format) {
  const ReadOptions options;
  return QtReader(device, format, options).info();
}

Result<Image> readAs(QIODevice& device, int page, const ReadOptions& options,
                     const QtFormat& format) {
  if (page != 0)
    return makeError(
        ErrorKind::Corrupt,
        QStringLiteral("%1: no page %2").arg(QLatin1StringView(format.label)).arg(page));
  return QtReader(device, format, options).read();
}

}  // namespace

const FormatEntry& svgFormat() {
  static const FormatEntry entry{
      .format = FileFormat::Svg,
      .extensions = {QStringLiteral("svg"), QStringLiteral("svgz")},
      .probe = probeSvg,
      .info = [](QIODevice& d) { return infoAs(d, kSvg); },
      .read = [](QIODevice& d, int page, const ReadOptions& o) { return readAs(d, page, o, kSvg); },
      .hasAlpha = true,
      .multiPage = false,
      .hasMetadata = false,
  };
  return entry;
}

const FormatEntry& xpmFormat() {
  static const FormatEntry entry{
      .format = FileFormat::Xpm,
      .extensions = {QStringLiteral("xpm")},
      .probe = probeXpm,
      .info = [](QIODevice& d) { return infoAs(d, kXpm); },
      .read = [](QIODevice& d, int page, const ReadOptions& o) { return readAs(d, page, o, kXpm); },
      .hasAlpha = true,
      .multiPage = false,
      .hasMetadata = false,
  };
  return entry;
}

const FormatEntry& xbmFormat() {
  static const FormatEntry entry{
      .format = FileFormat::Xbm,
      .extensions = {QStringLiteral("xbm")},
      .probe = probeXbm,
      .info = [](QIODevice& d) { return infoAs(d, kXbm); },
      .read = [](QIODevice& d, int page, const ReadOptions& o) { return readAs(d, page, o, kXbm); },
      .hasAlpha = false,
      .multiPage = false,
      .hasMetadata = false,
  };
  return entry;
}

}  // namespace lumora::imaging
