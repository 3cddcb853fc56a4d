// GIF files written through the registry and the document writer, decoded again by our reader
// and by PIL, with the blocks of the file walked here to check what decoders may not show.
#include "imaging/document_writer.h"
#include "imaging/io/formats.h"
#include "read_helpers.h"
#include "writer_test_helpers.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

using namespace lumora::imaging;
using namespace lumora::testing;

namespace {

// ---- the blocks of a GIF file ----

struct Control {
  int disposal = 0;
  int delay = 0;
  int transparent = -1;
};

// One image descriptor; control holds the graphic control extension that came before it, if any.
struct ImageBlock {
  QRect rect;
  bool interlaced = false;
  int localTable = 0;  // entries; 0 when the frame uses the global table
  std::optional<Control> control;
};

// What parseGif found in a file: the logical screen, the global table size, the looping extension
// and each image in file order.
struct Layout {
  QByteArray version;
  int width = 0, height = 0;
  int globalTable = 0;
  int loopCount = -1;  // -1 without the looping extension
  bool loopBeforeFirstImage = false;
  std::vector<ImageBlock> images;
  bool wellFormed = false;  // every block parsed and the trailer is the last byte
};

// Walks the file's blocks from the 13-byte header on, one block per loop pass, and gives up on any
// byte it does not know, leaving wellFormed false; only a trailer that is the final byte makes the
// file well formed.
Layout parseGif(const QByteArray& b) {
  Layout g;
  // The signature and logical screen descriptor take 13 bytes, so anything shorter returns an
  // empty, ill-formed layout.
  if (b.size() < 13) return g;
  g.version = b.left(6);
  g.width = int(u16At(b, 6));
  g.height = int(u16At(b, 8));
  const int flags = uchar(b[10]);
  qsizetype at = 13;
  if (flags & 0x80) {
    // The low three bits give the table size as a power of two: 2 in them means 2 << 2 = 8
    // entries, 7 means 256; each entry takes three bytes.
    g.globalTable = 2 << (flags & 7);
    at += 3 * g.globalTable;
  }
  // Skips a chain of data sub-blocks, each a length byte and that many bytes, up to the
  // zero-length terminator; false when the data ends before one.
  auto skipSubBlocks = [&] {
    while (at < b.size()) {
      const int n = uchar(b[at++]);
      if (n == 0) return true;
      at += n;
    }
    return false;
  };
  // A control extension is kept here until the next image descriptor takes it.
  std::optional<Control> pending;
  while (at < b.size()) {
    const int type = uchar(b[at++]);
    if (type == 0x3B) {
      // Bytes left after the trailer leave the file ill formed.
      g.wellFormed = at == b.size();
      return g;
    }
    if (type == 0x21 && at + 1 < b.size()) {
      const int label = uchar(b[at++]);
      // A graphic control block has size 4: packed flags, a 16-bit delay and the transparent
      // index. Packed 0x0D gives disposal (0x0D >> 2) & 7 = 3 and, with bit 0 set, a transparent
      // index.
      if (label == 0xF9 && at + 5 < b.size() && uchar(b[at]) == 4) {
        const int packed = uchar(b[at + 1]);
        pending = Control{(packed >> 2) & 7, int(u16At(b, at + 2)),
                          (packed & 1) ? int(uchar(b[at + 4])) : -1};
      }
      // The looping extension: an 11-byte block holding the application name, then a 3-byte
      // sub-block with id 1 and a 16-bit loop count.
      if (label == 0xFF && b.mid(at, 12) == QByteArray("\x0bNETSCAPE2.0", 12) &&
          at + 16 < b.size() && uchar(b[at + 12]) == 3 && uchar(b[at + 13]) == 1) {
        g.loopCount = int(u16At(b, at + 14));
        // True only when no image has been parsed yet, which the animation test needs for the loop
        // to apply from the first frame.
        g.loopBeforeFirstImage = g.images.empty();
      }
      // at still points at the extension's first length byte, so this skips the whole extension,
      // including the fields read above, up to its terminator.
      if (!skipSubBlocks()) return g;
      continue;
    }
    // The descriptor is nine bytes; the bound also makes sure the LZW code size byte after it
    // exists.
    if (type == 0x2C && at + 10 < b.size()) {
      ImageBlock image;
      image.rect = QRect(int(u16At(b, at)), int(u16At(b, at + 2)), int(u16At(b, at + 4)),
                         int(u16At(b, at + 6)));
      const int f = uchar(b[at + 8]);
      at += 9;
      image.interlaced = f & 0x40;
      if (f & 0x80) {
        image.localTable = 2 << (f & 7);
        at += 3 * image.localTable;
      }
      // A control extension belongs to the next image only, so a later image without its own
      // reports none.
      image.control = pending;
      pending.reset();
      ++at;  // the LZW code size
      if (!skipSubBlocks()) return g;
      g.images.push_back(image);
      continue;
    }
    // An unknown block or a descriptor cut short ends the walk as ill formed.
    return g;
  }
  // Data ran out without a trailer.
  return g;
}

// ---- PIL's view of an animation ----

struct PilFrame {
  int duration = -1;
  // Packed like QRgb, as the script builds (a << 24) | (r << 16) | (g << 8) | b for each RGBA
  // pixel.
  QVector<QRgb> pixels;  // the whole screen, row by row, as ARGB
};

struct PilGif {
  bool available = false;
  QString error;
  QSize size;
  int frames = 0;
  QJsonValue loop;
  QJsonValue transparency;
  std::vector<PilFrame> frame;
};

// Runs the script through runPil with the file path as its argument and turns its JSON into a
// PilGif; when runPil is not ok, only available and error are filled in.
PilGif readGifWithPil(const QString& path) {
  static const char* script = R"(
import sys, json
from PIL import Image
im = Image.open(sys.argv[1])
out = {'size': list(im.size), 'n_frames': getattr(im, 'n_frames', 1),
       'loop': im.info.get('loop'), 'transparency': im.info.get('transparency'), 'frames': []}
for i in range(out['n_frames']):
    im.seek(i)
    im.load()
    px = [(a << 24) | (r << 16) | (g << 8) | b for r, g, b, a in im.convert('RGBA').getdata()]
    out['frames'].append({'duration': im.info.get('duration'), 'pixels': px})
print(json.dumps(out))
)";
  PilGif view;
  const PilRun run = runPil(script, {path});
  view.available = run.available;
  view.error = run.error;
  if (!run.ok) return view;
  const QJsonObject& o = run.output;
  view.size = pilSize(o.value(QLatin1String("size")));
  view.frames = o.value(QLatin1String("n_frames")).toInt();
  view.loop = o.value(QLatin1String("loop"));
  view.transparency = o.value(QLatin1String("transparency"));
  for (const auto& f : o.value(QLatin1String("frames")).toArray()) {
    PilFrame frame;
    // A frame without a duration, or with null there, gives -1.
    frame.duration = f.toObject().value(QLatin1String("duration")).toInt(-1);
    frame.pixels = pilPixels(f.toObject().value(QLatin1String("pixels")));
    view.frame.push_back(frame);
  }
  return view;
}

// What a GIF shows for a written pixel: its colour opaque, or nothing below alpha 128.
bool shownTransparent(QRgb c) {
  return qAlpha(c) < 128;
}

// The picture must appear at the top left of a decoded screen: exact colours, and alpha 0 where
// the picture was transparent (the colour there is whatever the transparent entry holds).
void expectFrameAt(const QImage& picture, const QImage& decoded) {
  ASSERT_GE(decoded.width(), picture.width());
  ASSERT_GE(decoded.height(), picture.height());
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb want = picture.pixel(x, y);
      QRgb got = decoded.pixel(x, y);
      // With no alpha channel the alpha byte is forced to 255, so the opaque comparison below only
      // concerns the colour.
      if (!decoded.hasAlphaChannel()) got |= 0xFF000000u;
      if (shownTransparent(want))
        ASSERT_EQ(qAlpha(got), 0) << "at " << x << "," << y;
      else
        ASSERT_EQ(got, want | 0xFF000000u) << "at " << x << "," << y;
    }
}

void expectFrameAt(const QImage& picture, const PilGif& pil, int frame) {
  ASSERT_LT(size_t(frame), pil.frame.size());
  const QVector<QRgb>& pixels = pil.frame[size_t(frame)].pixels;
  // PIL gives every frame as the whole screen, so the pixel count must be width times height
  // before indexing by row.
  ASSERT_EQ(pixels.size(), qsizetype(pil.size.width()) * pil.size.height());
  ASSERT_GE(pil.size.width(), picture.width());
  ASSERT_GE(pil.size.height(), picture.height());
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb want = picture.pixel(x, y);
      // Rows are screen-wide, so the index uses PIL's width, not the picture's.
      const QRgb got = pixels[qsizetype(y) * pil.size.width() + x];
      if (shownTransparent(want))
        ASSERT_EQ(qAlpha(got), 0) << "at " << x << "," << y;
      else
        ASSERT_EQ(got, want | 0xFF000000u) << "at " << x << "," << y;
    }
}

// A smooth colour field with far more than 256 colours.
QImage gradient(int width, int height, bool alpha = false) {
  // Divides by width - 1 and height - 1, so both sides must be at least 2; red runs 0 to 255
  // across, green down, blue along the diagonal.
  QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(
          x, y,
          qRgba(x * 255 / (width - 1), y * 255 / (height - 1), (x + y) * 255 / (width + height - 2),
                alpha && x < width / 3 ? 40 : 255));
  return image;
}

// A colour picture with few colours, so reduction must keep it exactly.
QImage fewColours(int width, int height, int colours) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // For 37 colours, pixel (1, 2) takes index (3 + 14) % 37 = 17; green 255 - 5i keeps indices
      // up to 51 apart, so each index is its own colour.
      const int i = (x * 3 + y * 7) % colours;
      image.setPixel(x, y, qRgb(i * 6, 255 - i * 5, (i * 97) & 0xFF));
    }
  return image;
}

// Alpha at and around the threshold: 0 and 127 vanish, 128 and 255 show.
QImage alphaSteps() {
  QImage image(23, 9, QImage::Format_ARGB32);
  static const int kAlpha[] = {0, 127, 128, 255};
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, qRgba(x * 11, y * 29, 90, kAlpha[(x + y) % 4]));
  return image;
}

// A palette whose entries 1 and 3 are see-through: both must become one transparent index.
QImage translucentPalette() {
  QImage image = indexedPicture(6, 31, 7);
  QVector<QRgb> table = image.colorTable();
  table[1] = qRgba(10, 20, 30, 0);
  // Alpha 90 is also below 128, so entry 3 is shown transparent like entry 1.
  table[3] = qRgba(200, 100, 50, 90);
  image.setColorTable(table);
  return image;
}

Result<bool> writeGif(const QString& path, const QImage& picture, const TIOParamsVals& params) {
  // Writes through the format registry by path, with nullptr as writeImage's last argument.
  return writeImage(path, picture, params, nullptr);
}

// ---- still images ----

struct StillCase {
  const char* name;
  QImage picture;
  bool interlaced = false;
  // No default, unlike the other fields, so every case must give it.
  int globalTable;  // entries the palette is padded to
  bool transparent = false;
};

// Lets gtest name a failing case by its name field instead of dumping the struct's bytes.
void PrintTo(const StillCase& c, std::ostream* os) {
  *os << c.name;
}

class GifStillTest : public ::testing::TestWithParam<StillCase> {};

// Each case is written once, then checked three ways: the raw blocks, our own reader, and PIL when
// python3 with PIL runs here.
TEST_P(GifStillTest, PixelsSurviveOurReaderAndPil) {
  const StillCase& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("still.gif"));
  TIOParamsVals params;
  params.GIF_Interlaced = c.interlaced;
  auto written = writeGif(path, c.picture, params);
  ASSERT_TRUE(written) << written.error().message.toStdString();

  const Layout layout = parseGif(readFileBytes(path));
  ASSERT_TRUE(layout.wellFormed);
  EXPECT_EQ(layout.version, QByteArray("GIF89a"));
  EXPECT_EQ(QSize(layout.width, layout.height), c.picture.size());
  EXPECT_EQ(layout.globalTable, c.globalTable);
  EXPECT_EQ(layout.loopCount, -1) << "a still image does not loop";
  ASSERT_EQ(layout.images.size(), 1u);
  const ImageBlock& image = layout.images[0];
  EXPECT_EQ(image.rect, QRect(QPoint(0, 0), c.picture.size()));
  EXPECT_EQ(image.interlaced, c.interlaced);
  EXPECT_EQ(image.localTable, 0);
  ASSERT_TRUE(image.control.has_value());
  // Every still gets a control extension; it holds a transparent index exactly when the case
  // expects transparency.
  EXPECT_EQ(image.control->transparent >= 0, c.transparent);
  if (c.transparent) {
    // The transparent index must point inside the padded global table.
    EXPECT_LT(image.control->transparent, c.globalTable);
  }

  auto ours = readImage(path);
  ASSERT_TRUE(ours) << ours.error().message.toStdString();
  EXPECT_EQ(ours->pixels.size(), c.picture.size());
  expectFrameAt(c.picture, ours->pixels);

  const PilGif pil = readGifWithPil(path);
  // Skipping comes after the layout and our reader's checks, so those still count when PIL is
  // absent.
  if (!pil.available) GTEST_SKIP() << "python3 with PIL is not available";
  ASSERT_TRUE(pil.error.isEmpty()) << pil.error.toStdString();
  EXPECT_EQ(pil.frames, 1);
  EXPECT_EQ(pil.size, c.picture.size());
  if (c.transparent)
    EXPECT_EQ(pil.transparency.toInt(-1), image.control->transparent);
  else
    EXPECT_TRUE(pil.transparency.isNull() || pil.transparency.isUndefined());
  expectFrameAt(c.picture, pil, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, GifStillTest,
    ::testing::Values(StillCase{"Palette256", indexedPicture(256), false, 256},
                      StillCase{"Palette5PaddedTo8", indexedPicture(5), false, 8},
                      StillCase{"Palette1PaddedTo2", indexedPicture(1, 9, 4), false, 2},
                      StillCase{"Grey", greyPicture(), false, 256},
                      StillCase{"FewColours", fewColours(41, 13, 37), false, 64},
                      // Heights that end inside each interlace pass.
                      StillCase{"PaletteInterlaced", indexedPicture(16, 37, 19), true, 16},
                      StillCase{"ColourInterlacedShort", fewColours(17, 3, 9), true, 16},
                      StillCase{"AlphaThreshold", alphaSteps(), false, 128, true},
                      StillCase{"PaletteWithSeeThroughEntries", translucentPalette(), false, 8,
                                true}),
    [](const auto& info) { return std::string(info.param.name); });

// Pictures with more colours than a GIF table holds must be reduced to one full 256-entry table,
// use it well and stay close to the source.
TEST(GifWriterColours, ManyColoursAreReducedCloseToTheSource) {
  struct Case {
    const char* name;
    QImage picture;
  };
  for (const Case& c : {Case{"opaque", gradient(96, 80)},
                        // A third transparent: 255 colours and the transparent index must fit.
                        Case{"transparent", gradient(96, 80, true)}}) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("reduced.gif"));
    ASSERT_TRUE(writeGif(path, c.picture, TIOParamsVals{}));
    const Layout layout = parseGif(readFileBytes(path));
    ASSERT_TRUE(layout.wellFormed);
    // The reduction fills the whole table rather than padding a smaller one.
    EXPECT_EQ(layout.globalTable, 256);

    auto ours = readImage(path);
    ASSERT_TRUE(ours) << ours.error().message.toStdString();
    const QImage& back = ours->pixels;
    ASSERT_EQ(back.size(), c.picture.size());
    QSet<QRgb> colours;
    double error = 0;
    int opaque = 0;
    for (int y = 0; y < back.height(); ++y)
      for (int x = 0; x < back.width(); ++x) {
        const QRgb want = c.picture.pixel(x, y), got = back.pixel(x, y);
        if (shownTransparent(want)) {
          ASSERT_EQ(qAlpha(got), 0) << "at " << x << "," << y;
          continue;
        }
        ASSERT_EQ(qAlpha(got), 255) << "at " << x << "," << y;
        colours.insert(got);
        // The sum of the three channel differences; dividing by 3 * opaque below gives the mean
        // per channel.
        error += std::abs(qRed(want) - qRed(got)) + std::abs(qGreen(want) - qGreen(got)) +
                 std::abs(qBlue(want) - qBlue(got));
        ++opaque;
      }
    EXPECT_LE(colours.size(), 256);
    // Fewer than 65 distinct opaque colours from a smooth gradient would mean most of the table
    // went unused.
    EXPECT_GT(colours.size(), 64) << "the palette is poorly used";
    EXPECT_LT(error / (3.0 * opaque), 8.0) << "mean error per channel";

    // Both decoders see the same indices through the same table.
    const PilGif pil = readGifWithPil(path);
    // Continue rather than skip, so the other case still runs without PIL.
    if (!pil.available) continue;
    ASSERT_TRUE(pil.error.isEmpty()) << pil.error.toStdString();
    // Converted so pixel() returns the same ARGB packing as PIL's pixels, making whole values
    // comparable.
    QImage shown = back.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) {
        const QRgb theirs = pil.frame[0].pixels[qsizetype(y) * shown.width() + x];
        const QRgb mine = shown.pixel(x, y);
        if (qAlpha(mine) == 0)
          ASSERT_EQ(qAlpha(theirs), 0);
        else
          ASSERT_EQ(theirs, mine) << "at " << x << "," << y;
      }
  }
}

// ---- frame timing ----

TEST(GifWriterControl, DelayAndDisposalReachTheControlExtension) {
  struct Case {
    // delay and action go into the parameters; the stored values are what the control extension
    // must hold and pilDuration is PIL's reading in milliseconds.
    int delay, action;
    int storedDelay, storedDisposal, pilDuration;
  };
  // 25 and 10 are what 250 ms and 105 ms become; the rest are out of range.
  for (const Case& c :
       {Case{25, kGifRestoreToPrevious, 25, 3, 250}, Case{10, 2, 10, 2, 100}, Case{0, 0, 0, 0, 0},
        Case{-4, 9, 0, 0, 0}, Case{70000, -1, 65535, 0, 655350}}) {
    SCOPED_TRACE(c.delay);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.gif"));
    TIOParamsVals params;
    params.GIF_DelayTime = c.delay;
    params.GIF_Action = c.action;
    ASSERT_TRUE(writeGif(path, indexedPicture(4, 8, 3), params));
    const Layout layout = parseGif(readFileBytes(path));
    ASSERT_EQ(layout.images.size(), 1u);
    ASSERT_TRUE(layout.images[0].control.has_value());
    EXPECT_EQ(layout.images[0].control->delay, c.storedDelay);
    EXPECT_EQ(layout.images[0].control->disposal, c.storedDisposal);

    const PilGif pil = readGifWithPil(path);
    // Continue rather than skip, so the remaining cases still run without PIL.
    if (!pil.available) continue;
    ASSERT_TRUE(pil.error.isEmpty()) << pil.error.toStdString();
    EXPECT_EQ(pil.frame[0].duration, c.pilDuration);
  }
}

// ---- animations ----

TEST(GifWriterAnimation, FramesStreamIntoOneLoopingFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("anim.gif"));
  // The first and last frames share a palette, the middle one has its own of another size, and
  // the last is larger than the screen the first one set.
  const std::vector<QImage> frames = {indexedPicture(16, 20, 10), fewColours(20, 10, 50),
                                      indexedPicture(16, 30, 16)};
  const int delays[] = {10, 25, 7};

  auto writer = DocumentWriter::open(path);
  ASSERT_TRUE(writer) << writer.error().message.toStdString();
  for (size_t i = 0; i < frames.size(); ++i) {
    TIOParamsVals params;
    // kGifRestoreToPrevious is stored as disposal 3, which the loop below checks for each frame.
    params.GIF_Action = kGifRestoreToPrevious;
    params.GIF_DelayTime = delays[i];
    params.GIF_Interlaced = i == 1;
    auto appended = writer.value()->append(frames[i], params);
    ASSERT_TRUE(appended) << appended.error().message.toStdString();
    // Nothing exists at the path while frames are appended; close is what produces the file.
    EXPECT_FALSE(QFileInfo::exists(path)) << "the document appears only when closed";
  }
  auto closed = writer.value()->close();
  ASSERT_TRUE(closed) << closed.error().message.toStdString();
  // Closing leaves only the finished document in the directory, with no other file beside it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("anim.gif")});

  const Layout layout = parseGif(readFileBytes(path));
  ASSERT_TRUE(layout.wellFormed);
  // The screen is the largest width and height over all frames, here set by the third frame's 30
  // and the first's 16.
  EXPECT_EQ(QSize(layout.width, layout.height), QSize(30, 16)) << "the screen holds every frame";
  // A loop count of 0 in the looping extension.
  EXPECT_EQ(layout.loopCount, 0);
  EXPECT_TRUE(layout.loopBeforeFirstImage);
  ASSERT_EQ(layout.images.size(), 3u);
  EXPECT_EQ(layout.images[0].localTable, 0);
  // The middle frame's 50 colours are padded to a 64-entry local table; the others keep using the
  // global one.
  EXPECT_EQ(layout.images[1].localTable, 64);
  EXPECT_EQ(layout.images[2].localTable, 0);
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(layout.images[i].rect, QRect(QPoint(0, 0), frames[i].size()));
    EXPECT_EQ(layout.images[i].interlaced, i == 1);
    ASSERT_TRUE(layout.images[i].control.has_value());
    EXPECT_EQ(layout.images[i].control->disposal, 3);
    EXPECT_EQ(layout.images[i].control->delay, delays[i]);
  }

  auto info = readInfo(path);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->pageCount, 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto ours = readImage(path, i);
    ASSERT_TRUE(ours) << ours.error().message.toStdString();
    // Our reader returns each page at screen size, so only the frame's top-left area is compared.
    EXPECT_EQ(ours->pixels.size(), QSize(30, 16));
    expectFrameAt(frames[size_t(i)], ours->pixels);
  }

  const PilGif pil = readGifWithPil(path);
  if (!pil.available) GTEST_SKIP() << "python3 with PIL is not available";
  ASSERT_TRUE(pil.error.isEmpty()) << pil.error.toStdString();
  EXPECT_EQ(pil.frames, 3);
  EXPECT_EQ(pil.loop.toInt(-1), 0);
  EXPECT_EQ(pil.size, QSize(30, 16));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // GIF delays are hundredths of a second and PIL reports milliseconds, hence the factor of 10.
    EXPECT_EQ(pil.frame[size_t(i)].duration, delays[i] * 10);
    expectFrameAt(frames[size_t(i)], pil, i);
  }
}

TEST(GifWriterAnimation, RefusedFrameLeavesTheDocumentUsable) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("anim.gif"));
  auto writer = DocumentWriter::open(path);
  ASSERT_TRUE(writer);
  // Sides are 16-bit in a GIF; a refused first frame must not leave a screen of its size.
  auto refused = writer.value()->append(QImage(70000, 1, QImage::Format_RGB32), TIOParamsVals{});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, ErrorKind::TooLarge);
  const QImage frame = indexedPicture(8, 12, 5);
  ASSERT_TRUE(writer.value()->append(frame, TIOParamsVals{}));
  // A too-tall frame after an accepted one must be refused the same way and leave the screen as
  // the accepted frame set it.
  refused = writer.value()->append(QImage(3, 70000, QImage::Format_Indexed8), TIOParamsVals{});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, ErrorKind::TooLarge);
  ASSERT_TRUE(writer.value()->close());

  const Layout layout = parseGif(readFileBytes(path));
  ASSERT_TRUE(layout.wellFormed);
  // The screen is the accepted frame's size, so neither refused frame changed it.
  EXPECT_EQ(QSize(layout.width, layout.height), frame.size());
  EXPECT_EQ(layout.images.size(), 1u);
  auto back = readImage(path);
  ASSERT_TRUE(back);
  expectFrameAt(frame, back->pixels);
}

TEST(GifWriterAnimation, DroppedDocumentLeavesNothing) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("anim.gif"));
  {
    // The writer goes out of scope after one frame and is never closed.
    auto writer = DocumentWriter::open(path);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer.value()->append(indexedPicture(8, 12, 5), TIOParamsVals{}));
  }
  // Hidden files are listed too, so no partial or temporary file may remain after the writer is
  // dropped.
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// ---- device failures ----

TEST(GifWriterErrors, DeviceFailureIsCannotOpen) {
  const QImage picture = gradient(64, 40);
  // Refused at once, inside the global table, inside the pixel data.
  for (qint64 limit : {0, 40, 900}) {
    SCOPED_TRACE(limit);
    {
      FillingBuffer buffer(limit);
      ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
      auto written = gifFormat().write(buffer, picture, TIOParamsVals{}, nullptr);
      ASSERT_FALSE(written);
      EXPECT_EQ(written.error().kind, ErrorKind::CannotOpen)
          << written.error().message.toStdString();
    }
    {
      FillingBuffer buffer(limit);
      ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
      // The same failure through the streaming sink used for documents, where appending writes the
      // frame.
      auto sink = gifFormat().openDocument(buffer);
      auto appended = sink->append(picture, TIOParamsVals{}, nullptr);
      ASSERT_FALSE(appended);
      EXPECT_EQ(appended.error().kind, ErrorKind::CannotOpen);
      // A half-written frame cannot be followed or finished.
      EXPECT_FALSE(sink->append(indexedPicture(4, 3, 3), TIOParamsVals{}, nullptr));
      EXPECT_FALSE(sink->finish());
    }
  }
}

TEST(GifWriterErrors, TrailerRefusedAtFinish) {
  const QImage picture = indexedPicture(4, 6, 3);
  QBuffer probe;
  ASSERT_TRUE(probe.open(QIODevice::ReadWrite));
  // The first write goes to an unlimited buffer only to learn the complete file size.
  ASSERT_TRUE(gifFormat().write(probe, picture, TIOParamsVals{}, nullptr));
  // Everything fits but the last byte.
  FillingBuffer buffer(probe.size() - 1);
  ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
  auto written = gifFormat().write(buffer, picture, TIOParamsVals{}, nullptr);
  ASSERT_FALSE(written);
  // A refused trailer alone must still fail the whole write with CannotOpen.
  EXPECT_EQ(written.error().kind, ErrorKind::CannotOpen);
}

}  // namespace
