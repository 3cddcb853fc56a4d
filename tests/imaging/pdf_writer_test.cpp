// PDF files written through the registry and the document writer, checked with outside tools:
// qpdf for the structure, pdfinfo for pages and document information, pdftoppm for what a reader
// actually shows (which also decodes every filter we write).
#include "imaging/document_writer.h"
#include "imaging/format_module.h"
#include "imaging/io/formats.h"
#include "read_helpers.h"
#include "tool_fixtures.h"
#include "writer_test_helpers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumora::imaging;
using namespace lumora::testing;

namespace {

bool pdfToolsPresent() {
  for (const char* tool : {"qpdf", "pdfinfo", "pdftoppm"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return false;
  return true;
}

#define SKIP_WITHOUT_PDF_TOOLS() \
  if (!pdfToolsPresent()) GTEST_SKIP() << "qpdf or poppler-utils is not installed"

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void expectQpdfClean(const QString& path) {
  const ToolRun run = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
  EXPECT_TRUE(run.ok) << run.output.toStdString();
  EXPECT_FALSE(run.output.contains(QLatin1String("WARNING"), Qt::CaseInsensitive))
      << run.output.toStdString();
}

// pdfinfo's "Key: value" lines, spaces in keys collapsed; with a page range it adds "Page N size".
QMap<QString, QString> pdfInfo(const QString& path, int lastPage = 0) {
  QStringList args{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
  if (lastPage > 0)
    args << QStringLiteral("-f") << QStringLiteral("1") << QStringLiteral("-l")
         << QString::number(lastPage);
  const ToolRun run = runTool(QStringLiteral("pdfinfo"), args << path);
  QMap<QString, QString> info;
  EXPECT_TRUE(run.ok) << run.output.toStdString();
  // runTool puts the program's name before what it printed.
  const QString printed = run.output.mid(run.output.indexOf(QLatin1String(": ")) + 2);
  for (const QString& line : printed.split(QLatin1Char('\n'))) {
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon > 0) info[line.left(colon).simplified()] = line.mid(colon + 1).trimmed();
  }
  return info;
}

// The page rendered at 72 dpi: one pixel per point.
QImage renderPage(const QString& path, int page = 1) {
  const QString prefix = path + QStringLiteral("-render");
  const ToolRun run = runTool(
      QStringLiteral("pdftoppm"),
      {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"), QString::number(page),
       QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), path, prefix});
  EXPECT_TRUE(run.ok) << run.output.toStdString();
  return QImage(prefix + QStringLiteral(".ppm")).convertToFormat(QImage::Format_RGB32);
}

// The dictionary of the image object, as written between "obj" and "stream".
QString imageDictionary(const QByteArray& file) {
  const qsizetype at = file.indexOf("/Subtype /Image");
  if (at < 0) return {};
  const qsizetype start = file.lastIndexOf(" obj", at);
  const qsizetype end = file.indexOf("stream", at);
  return QString::fromLatin1(file.mid(start, end - start));
}

// The bytes of the image object's stream, as long as its dictionary says.
QByteArray imageData(const QByteArray& file) {
  const qsizetype at = file.indexOf("/Subtype /Image");
  const qsizetype lengthAt = file.indexOf("/Length ", at);
  const qsizetype start = file.indexOf("stream\n", at) + 7;
  if (at < 0 || lengthAt < 0 || start < 7) return {};
  const int length = file.mid(lengthAt + 8, 12).split(' ').value(0).toInt();
  return file.mid(start, length);
}

// Decodes run-length data up to its end-of-data byte; how many bytes came out, and whether that
// byte was the last one of the stream. -1 when the data stops early.
qsizetype runLengthDecodedSize(const QByteArray& data, bool* endedAtLastByte) {
  qsizetype out = 0;
  for (qsizetype i = 0; i < data.size();) {
    const int n = quint8(data[i]);
    if (n == 128) {
      *endedAtLastByte = i == data.size() - 1;
      return out;
    }
    const qsizetype take = n < 128 ? n + 1 : 1;
    if (i + 1 + take > data.size()) return -1;
    out += n < 128 ? n + 1 : 257 - n;
    i += 1 + take;
  }
  return -1;
}

QString captured(const QString& text, const char* pattern) {
  const QRegularExpressionMatch m = QRegularExpression(QString::fromLatin1(pattern)).match(text);
  return m.hasMatch() ? m.captured(1) : QString();
}

// The cm operator of the page's content: drawn width, height and the bottom edge.
struct Drawn {
  int width = -1, height = -1, x = -1, y = -1;
};
Drawn drawnBox(const QByteArray& file) {
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("(\\d+) 0 0 (\\d+) (\\d+) (\\d+) cm"))
          .match(QString::fromLatin1(file));
  if (!m.hasMatch()) return {};
  return {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
          m.captured(4).toInt()};
}

// A black-and-white pattern with long runs, a bar and scattered single pixels, so the fax
// coders' horizontal, vertical and pass modes all occur.
bool blackAt(int x, int y) {
  if (y < 6) return x >= 20 && x < 100;
  if (x < 8) return y % 2 == 0;
  quint32 h = quint32(x) * 73856093u ^ quint32(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return ((h >> 15) % 5) < 2;
}

constexpr int kWidth = 140;  // scaled by more than 4 on A4, so poppler does not interpolate
constexpr int kHeight = 90;

QImage makePicture(const QString& kind) {
  if (kind == QLatin1String("rgb") || kind == QLatin1String("argb")) {
    const bool alpha = kind == QLatin1String("argb");
    QImage image(kWidth, kHeight, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        image.setPixel(x, y,
                       qRgba(x * 255 / (kWidth - 1), y * 255 / (kHeight - 1),
                             255 - (x + y) * 255 / (kWidth + kHeight - 2),
                             alpha ? 40 + (x * 7 + y) % 216 : 255));
    return image;
  }
  if (kind == QLatin1String("grey")) {
    QImage image(kWidth, kHeight, QImage::Format_Grayscale8);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        image.scanLine(y)[x] = uchar((x + y) * 255 / (kWidth + kHeight - 2));
    return image;
  }
  if (kind == QLatin1String("mono")) {
    // Index 0 is white here, the opposite of the usual table.
    QImage image(kWidth, kHeight, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        image.setPixel(x, y, blackAt(x, y) ? 1 : 0);
    return image;
  }
  if (kind == QLatin1String("grey-bw")) {
    QImage image(kWidth, kHeight, QImage::Format_Grayscale8);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        image.scanLine(y)[x] = blackAt(x, y) ? 0 : 255;
    return image;
  }
  // Indexed: pure black and white, or a few colours that must stay colour.
  const bool bw = kind == QLatin1String("indexed-bw");
  QImage image(kWidth, kHeight, QImage::Format_Indexed8);
  image.setColorTable(
      bw ? QVector<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}
         : QVector<QRgb>{qRgb(0, 0, 0), qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200)});
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      image.scanLine(y)[x] = bw ? (blackAt(x, y) ? 0 : 1) : uchar((x / 9 + y / 7) % 4);
  return image;
}

QRgb overWhite(QRgb c) {
  const int a = qAlpha(c);
  const auto mix = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
  return qRgb(mix(qRed(c)), mix(qGreen(c)), mix(qBlue(c)));
}

// Every source pixel, sampled at its centre on the page, and the page below the picture white.
void expectPictureAtTopLeft(const QImage& picture, const QImage& page, int drawnW, int drawnH,
                            int tolerance) {
  ASSERT_FALSE(page.isNull());
  ASSERT_EQ(page.size(), QSize(595, 842));
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const int px = int((2 * qint64(x) + 1) * drawnW / (2 * picture.width()));
      const int py = int((2 * qint64(y) + 1) * drawnH / (2 * picture.height()));
      const QRgb want = overWhite(picture.pixel(x, y));
      const QRgb got = page.pixel(px, py);
      ASSERT_TRUE(near(got, want, tolerance))
          << "source " << x << "," << y << ": " << rgbText(got).toStdString() << " for "
          << rgbText(want).toStdString();
    }
  for (const QPoint p : {QPoint(0, drawnH + 1), QPoint(594, 841), QPoint(300, (drawnH + 842) / 2)})
    ASSERT_EQ(page.pixel(p) | 0xFF000000u, 0xFFFFFFFFu) << "at " << p.x() << "," << p.y();
}

TEST(PdfWriter, EveryCompressionGivesTheTableFilterAndRendersThePicture) {
  SKIP_WITHOUT_PDF_TOOLS();
  struct Case {
    const char* picture;
    int compression;
    const char* filter;  // empty: none
    const char* k;       // empty: no fax parameters
    const char* colourSpace;
    int bits;
    int tolerance;
  };
  const Case cases[] = {
      {"rgb", 0, "", "", "DeviceRGB", 8, 0},
      {"rgb", 1, "", "", "DeviceRGB", 8, 0},
      {"rgb", 2, "", "", "DeviceRGB", 8, 0},
      {"rgb", 3, "", "", "DeviceRGB", 8, 0},
      {"rgb", 4, "DCTDecode", "", "DeviceRGB", 8, 24},
      {"rgb", 5, "LZWDecode", "", "DeviceRGB", 8, 0},
      {"mono", 0, "", "", "DeviceGray", 1, 0},
      {"mono", 1, "RunLengthDecode", "", "DeviceGray", 1, 0},
      {"mono", 2, "CCITTFaxDecode", "-1", "DeviceGray", 1, 0},
      {"mono", 3, "CCITTFaxDecode", "1", "DeviceGray", 1, 0},
      {"mono", 4, "CCITTFaxDecode", "1", "DeviceGray", 1, 0},
      {"mono", 5, "LZWDecode", "", "DeviceGray", 1, 0},
      // Grey is colour except for JPEG, which keeps it grey.
      {"grey", 0, "", "", "DeviceRGB", 8, 0},
      {"grey", 4, "DCTDecode", "", "DeviceGray", 8, 16},
      {"argb", 5, "LZWDecode", "", "DeviceRGB", 8, 1},
      {"indexed-colour", 1, "", "", "DeviceRGB", 8, 0},
      {"indexed-bw", 2, "CCITTFaxDecode", "-1", "DeviceGray", 1, 0},
      {"grey-bw", 3, "CCITTFaxDecode", "1", "DeviceGray", 1, 0},
      {"grey-bw", 1, "RunLengthDecode", "", "DeviceGray", 1, 0},
      // Values outside the list store the pixels unfiltered.
      {"rgb", 9, "", "", "DeviceRGB", 8, 0},
      {"mono", -1, "", "", "DeviceGray", 1, 0},
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    const QString name = QStringLiteral("%1-%2").arg(QLatin1String(c.picture)).arg(c.compression);
    SCOPED_TRACE(name.toStdString());
    const QString path = dir.filePath(name + QStringLiteral(".pdf"));
    const QImage picture = makePicture(QLatin1String(c.picture));
    TIOParamsVals params;
    params.PDF_Compression = c.compression;
    auto written = writeImage(path, picture, params);
    ASSERT_TRUE(written) << written.error().message.toStdString();

    const QByteArray bytes = fileBytes(path);
    const QString dict = imageDictionary(bytes);
    EXPECT_EQ(captured(dict, "/Filter\\s*/(\\w+)"), QLatin1String(c.filter)) << dict.toStdString();
    EXPECT_EQ(captured(dict, "/K\\s+(-?\\d+)"), QLatin1String(c.k)) << dict.toStdString();
    EXPECT_EQ(captured(dict, "/ColorSpace\\s*/(\\w+)"), QLatin1String(c.colourSpace));
    EXPECT_EQ(captured(dict, "/BitsPerComponent\\s+(\\d+)").toInt(), c.bits);
    // Readers tolerate a run-length stream without its end-of-data byte; it is still required.
    if (QLatin1String(c.filter) == QLatin1String("RunLengthDecode")) {
      bool endedAtLastByte = false;
      EXPECT_EQ(runLengthDecodedSize(imageData(bytes), &endedAtLastByte),
                qsizetype(picture.height()) * ((picture.width() + 7) / 8));
      EXPECT_TRUE(endedAtLastByte);
    }
    expectQpdfClean(path);
    const auto info = pdfInfo(path);
    EXPECT_EQ(info.value(QStringLiteral("Pages")), QLatin1String("1"));
    EXPECT_EQ(info.value(QStringLiteral("PDF version")), QLatin1String("1.4"));
    // 140 x 90 on A4: the width decides, 90 * 595 / 140 = 382.5 points high.
    expectPictureAtTopLeft(picture, renderPage(path), 595, 382, c.tolerance);
  }
}

TEST(PdfWriter, PictureFillsThePageFromItsTopLeftCorner) {
  SKIP_WITHOUT_PDF_TOOLS();
  struct Case {
    QSize picture;
    int paperW, paperH;
    QSize page;  // as written
    QSize drawn;
  };
  const Case cases[] = {
      {{800, 600}, 595, 842, {595, 842}, {595, 446}},
      {{100, 100}, 595, 842, {595, 842}, {595, 595}},  // small pictures are enlarged
      {{300, 200}, 612, 792, {612, 792}, {612, 408}},  // Letter
      {{100, 400}, 595, 842, {595, 842}, {210, 842}},  // the height decides
      {{2000, 1}, 595, 842, {595, 842}, {595, 1}},     // never thinner than a point
      {{40, 30}, 0, 842, {595, 842}, {595, 446}},      // no usable paper size: A4
      {{40, 30}, 612, -1, {595, 842}, {595, 446}},
  };
  QTemporaryDir dir;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1x%2 on %3x%4")
                     .arg(c.picture.width())
                     .arg(c.picture.height())
                     .arg(c.paperW)
                     .arg(c.paperH)
                     .toStdString());
    const QString path = dir.filePath(QStringLiteral("place%1.pdf").arg(n++));
    QImage picture(c.picture, QImage::Format_RGB32);
    picture.fill(qRgb(200, 20, 60));
    TIOParamsVals params;
    params.PDF_PaperWidth = c.paperW;
    params.PDF_PaperHeight = c.paperH;
    ASSERT_TRUE(writeImage(path, picture, params));
    expectQpdfClean(path);
    EXPECT_EQ(pdfInfo(path).value(QStringLiteral("Page size")).section(QLatin1String(" pts"), 0, 0),
              QStringLiteral("%1 x %2").arg(c.page.width()).arg(c.page.height()));
    const Drawn d = drawnBox(fileBytes(path));
    EXPECT_EQ(QSize(d.width, d.height), c.drawn);
    EXPECT_EQ(QPoint(d.x, d.y), QPoint(0, c.page.height() - c.drawn.height()));

    const QImage page = renderPage(path);
    ASSERT_EQ(page.size(), c.page);
    const QRgb red = qRgb(200, 20, 60), white = qRgb(255, 255, 255);
    EXPECT_TRUE(near(page.pixel(0, 0), red, 2)) << rgbText(page.pixel(0, 0)).toStdString();
    const QPoint corner(c.drawn.width() - 1, c.drawn.height() - 1);
    EXPECT_TRUE(near(page.pixel(corner), red, 2)) << rgbText(page.pixel(corner)).toStdString();
    // poppler spreads an image's edge into the next pixel row and column.
    if (c.drawn.width() + 1 < c.page.width()) {
      EXPECT_EQ(page.pixel(c.drawn.width() + 1, 0) | 0xFF000000u, white);
    }
    if (c.drawn.height() + 1 < c.page.height()) {
      EXPECT_EQ(page.pixel(0, c.drawn.height() + 1) | 0xFF000000u, white);
    }
  }
}

TEST(PdfWriter, DocumentInformationKeepsAnyText) {
  SKIP_WITHOUT_PDF_TOOLS();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("info.pdf"));
  TIOParamsVals params;
  params.PDF_Title = QStringLiteral("Überprüfung (draft) \\ v2");  // Latin-1 with escapes
  params.PDF_Author = QStringLiteral("Ωμέγα 日本語");              // needs UTF-16
  params.PDF_Subject = QStringLiteral("a)b(c");
  params.PDF_Keywords = QStringLiteral("camera 📷, €uro");  // beyond the BMP; € not Latin-1
  params.PDF_Creator = QStringLiteral("Lumora Image Converter");
  ASSERT_TRUE(writeImage(path, colourPicture(false, 20, 10), params));

  expectQpdfClean(path);
  const auto info = pdfInfo(path);
  EXPECT_EQ(info.value(QStringLiteral("Title")), params.PDF_Title);
  EXPECT_EQ(info.value(QStringLiteral("Author")), params.PDF_Author);
  EXPECT_EQ(info.value(QStringLiteral("Subject")), params.PDF_Subject);
  EXPECT_EQ(info.value(QStringLiteral("Keywords")), params.PDF_Keywords);
  EXPECT_EQ(info.value(QStringLiteral("Creator")), params.PDF_Creator);
  EXPECT_FALSE(info.value(QStringLiteral("CreationDate")).isEmpty());

  const QByteArray bytes = fileBytes(path);
  // Text PDFDocEncoding can hold is not widened to UTF-16; an empty string is left out.
  EXPECT_TRUE(bytes.contains("/Title (\\334berpr\\374fung \\(draft\\) \\\\ v2)"));
  EXPECT_TRUE(bytes.contains("/Author (\\376\\377"));
  EXPECT_FALSE(bytes.contains("/Producer"));
}

// A device that takes the first `limit` bytes and then refuses.
class FailingDevice : public QIODevice {
 public:
  explicit FailingDevice(qint64 limit) : limit_(limit) { open(QIODevice::WriteOnly); }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char*, qint64 size) override {
    if (taken_ + size > limit_) return -1;
    taken_ += size;
    return size;
  }

 private:
  qint64 limit_;
  qint64 taken_ = 0;
};

TEST(PdfWriter, DeviceFailureIsCannotOpen) {
  const QImage picture = makePicture(QStringLiteral("rgb"));
  TIOParamsVals params;
  for (qint64 limit : {qint64(0), qint64(40), qint64(2000), qint64(30000)}) {
    SCOPED_TRACE(limit);
    FailingDevice device(limit);
    auto written = pdfFormat().write(device, picture, params, nullptr);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, ErrorKind::CannotOpen);
  }
  // A page that could not be written leaves the document failed, not half-finished.
  FailingDevice device(50000);
  auto sink = pdfFormat().openDocument(device);
  ASSERT_TRUE(sink->append(picture, params, nullptr));
  auto second = sink->append(picture, params, nullptr);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().kind, ErrorKind::CannotOpen);
  auto finished = sink->finish();
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().kind, ErrorKind::CannotOpen);
}

TEST(PdfDocument, PagesOfDifferentSizesBecomeOneFileOnClose) {
  SKIP_WITHOUT_PDF_TOOLS();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("album.pdf"));
  auto opened = DocumentWriter::open(path);
  ASSERT_TRUE(opened) << opened.error().message.toStdString();
  auto writer = std::move(opened.value());

  struct Page {
    QImage picture;
    int paperW, paperH;
  };
  const Page pages[] = {
      {makePicture(QStringLiteral("rgb")), 595, 842},
      {makePicture(QStringLiteral("mono")), 612, 792},
      {makePicture(QStringLiteral("grey")).scaled(30, 70), 421, 595},
  };
  int compression = 5;
  for (const Page& p : pages) {
    TIOParamsVals params;
    params.PDF_PaperWidth = p.paperW;
    params.PDF_PaperHeight = p.paperH;
    params.PDF_Compression = compression;  // LZW for the first, G4 and DCT for the next
    compression = compression == 5 ? 2 : 4;
    // The first page's strings are the document's.
    params.PDF_Title = p.paperW == 595 ? QStringLiteral("First") : QStringLiteral("Later");
    ASSERT_TRUE(writer->append(p.picture, params));
    EXPECT_FALSE(QFile::exists(path));
  }
  ASSERT_TRUE(writer->close());
  writer.reset();
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("album.pdf")});

  expectQpdfClean(path);
  const auto info = pdfInfo(path, 3);
  EXPECT_EQ(info.value(QStringLiteral("Pages")), QLatin1String("3"));
  EXPECT_EQ(info.value(QStringLiteral("Title")), QLatin1String("First"));
  EXPECT_TRUE(info.value(QStringLiteral("Page 1 size")).startsWith(QLatin1String("595 x 842")));
  EXPECT_TRUE(info.value(QStringLiteral("Page 2 size")).startsWith(QLatin1String("612 x 792")));
  EXPECT_TRUE(info.value(QStringLiteral("Page 3 size")).startsWith(QLatin1String("421 x 595")));
  expectPictureAtTopLeft(pages[0].picture, renderPage(path, 1), 595, 382, 0);
  // 30 x 70 on A5: the height decides, 30 * 595 / 70 = 255 points wide.
  const QImage third = renderPage(path, 3);
  ASSERT_EQ(third.size(), QSize(421, 595));
  EXPECT_TRUE(near(third.pixel(250, 590), overWhite(pages[2].picture.pixel(29, 69)), 16));
  EXPECT_EQ(third.pixel(256, 10) | 0xFF000000u, 0xFFFFFFFFu);
}

TEST(PdfDocument, UnfinishedOrEmptyDocumentLeavesThePathAlone) {
  QTemporaryDir dir;
  const QString fresh = dir.filePath(QStringLiteral("fresh.pdf"));
  const QString existing = dir.filePath(QStringLiteral("existing.pdf"));
  ASSERT_TRUE(writeFileBytes(existing, "old content"));
  const QImage picture = makePicture(QStringLiteral("mono"));
  for (const QString& path : {fresh, existing}) {
    SCOPED_TRACE(path.toStdString());
    {
      auto writer = DocumentWriter::open(path);
      ASSERT_TRUE(writer);
      ASSERT_TRUE(writer.value()->append(picture, TIOParamsVals{}));
    }  // dropped without close
    {
      auto writer = DocumentWriter::open(path);
      ASSERT_TRUE(writer);
      auto closed = writer.value()->close();  // nothing appended
      EXPECT_FALSE(closed);
    }
  }
  EXPECT_FALSE(QFile::exists(fresh));
  EXPECT_EQ(fileBytes(existing), QByteArray("old content"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("existing.pdf")});
}

TEST(PdfFormat, IsWrittenButNeverChosenForReading) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("page.pdf"));
  ASSERT_TRUE(writeImage(path, makePicture(QStringLiteral("rgb")), TIOParamsVals{}));
  EXPECT_EQ(writerForFileName(path), &pdfFormat());

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(detectFormat(file, path), nullptr);
  // Without a module that reads PDF the file is refused as unsupported, not read as garbage.
  const FormatModule* module = defaultFormatModule();
  if (module && module->handles(QStringLiteral("pdf"))) GTEST_SKIP() << "the module reads PDF";
  auto image = readImage(path);
  ASSERT_FALSE(image);
  EXPECT_EQ(image.error().kind, ErrorKind::Unsupported);
  auto info = readInfo(path);
  ASSERT_FALSE(info);
  EXPECT_EQ(info.error().kind, ErrorKind::Unsupported);
}

}  // namespace
