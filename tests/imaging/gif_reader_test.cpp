// GIF files written at test time with giflib's encoder; the composed frames are compared with
// pictures drawn here as text, one character per pixel.
#include "read_helpers.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <vector>

using namespace lumora::imaging;
using namespace lumora::testing;

namespace {

struct GifFrame {
  QRect rect;
  std::vector<QRgb> palette;  // local palette; empty uses the global one
  int disposal = 0;
  int transparent = -1;
  bool interlaced = false;
  std::vector<std::uint8_t> indices;  // row-major in display order, rect.width() per row
};

int appendTo(GifFileType* gif, const GifByteType* data, int count) {
  static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), count);
  return count;
}

// A giflib colour map padded to the power of two it requires.
ColorMapObject* makeMap(const std::vector<QRgb>& colors) {
  if (colors.empty()) return nullptr;
  int size = 2;
  while (size < int(colors.size()))
    size *= 2;
  std::vector<GifColorType> entries(size_t(size), GifColorType{0, 0, 0});
  for (size_t i = 0; i < colors.size(); ++i)
    entries[i] = {GifByteType(qRed(colors[i])), GifByteType(qGreen(colors[i])),
                  GifByteType(qBlue(colors[i]))};
  return GifMakeMapObject(size, entries.data());
}

// The rows of a frame in the order they are stored.
std::vector<int> storedRowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  if (!interlaced) {
    for (int y = 0; y < height; ++y)
      rows.push_back(y);
    return rows;
  }
  for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
    for (int y = start; y < height; y += step)
      rows.push_back(y);
  return rows;
}

QByteArray encodeGif(QSize screen, const std::vector<QRgb>& global,
                     const std::vector<GifFrame>& frames) {
  QByteArray out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, appendTo, &error);
  if (!gif) return {};
  EGifSetGifVersion(gif, true);
  ColorMapObject* globalMap = makeMap(global);
  EGifPutScreenDesc(gif, screen.width(), screen.height(), 8, 0, globalMap);
  for (const GifFrame& f : frames) {
    GraphicsControlBlock gcb{f.disposal, false, 10, f.transparent};
    GifByteType ext[4];
    const size_t n = EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext);
    ColorMapObject* local = makeMap(f.palette);
    EGifPutImageDesc(gif, f.rect.x(), f.rect.y(), f.rect.width(), f.rect.height(), f.interlaced,
                     local);
    GifFreeMapObject(local);
    std::vector<GifPixelType> row(size_t(f.rect.width()));
    for (int y : storedRowOrder(f.rect.height(), f.interlaced)) {
      std::copy_n(f.indices.begin() + y * f.rect.width(), f.rect.width(), row.begin());
      EGifPutLine(gif, row.data(), f.rect.width());
    }
    // giflib's encoder drops, without freeing, the local map of a frame followed by one without.
    GifFreeMapObject(gif->Image.ColorMap);
    gif->Image.ColorMap = nullptr;
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(globalMap);
  return out;
}

std::vector<std::uint8_t> solid(int count, std::uint8_t index) {
  return std::vector<std::uint8_t>(size_t(count), index);
}

const std::map<char, QRgb> kColors = {
    {'.', 0},
    {'K', qRgb(0, 0, 0)},
    {'R', qRgb(255, 0, 0)},
    {'G', qRgb(0, 255, 0)},
    {'B', qRgb(0, 0, 255)},
    {'Y', qRgb(255, 255, 0)},
    {'W', qRgb(255, 255, 255)},
};

// The image must show exactly the picture: one string per row, '.' for a transparent pixel.
void expectPicture(const QImage& image, const std::vector<const char*>& rows) {
  ASSERT_EQ(image.height(), int(rows.size()));
  for (int y = 0; y < image.height(); ++y) {
    ASSERT_EQ(image.width(), int(std::strlen(rows[size_t(y)])));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb expected = kColors.at(rows[size_t(y)][x]);
      ASSERT_EQ(rgbText(image.pixel(x, y)), rgbText(expected)) << "at " << x << "," << y;
    }
  }
}

Result<Image> readFrame(const QByteArray& file, int frame, const ReadOptions& options = {}) {
  QBuffer buffer;
  buffer.setData(file);
  buffer.open(QIODevice::ReadOnly);
  return readImage(buffer, QStringLiteral("a.gif"), frame, options);
}

const std::vector<QRgb> kGlobal = {kColors.at('K'), kColors.at('R'), kColors.at('G'),
                                   kColors.at('B')};

// Seven frames on a 6 x 4 screen that use every disposal method, a local palette, a transparent
// index, a frame partly and one wholly outside the screen.
QByteArray animation() {
  return encodeGif(QSize(6, 4), kGlobal,
                   {
                       {QRect(0, 0, 6, 4), {}, 1, -1, false, solid(24, 1)},
                       {QRect(1, 1, 2, 2),
                        {kColors.at('K'), kColors.at('Y'), kColors.at('W'), kColors.at('B')},
                        2,
                        -1,
                        false,
                        solid(4, 1)},
                       {QRect(3, 0, 3, 2), {}, 3, -1, false, solid(6, 3)},
                       {QRect(0, 2, 3, 2), {}, 0, 0, false, {0, 2, 0, 2, 0, 2}},
                       {QRect(4, 2, 4, 4), {}, 2, -1, false, solid(16, 3)},
                       {QRect(0, 0, 1, 1), {}, 0, -1, false, {2}},
                       {QRect(10, 10, 2, 2), {}, 0, -1, false, solid(4, 3)},
                   });
}

TEST(ImagingGifReader, FramesAreComposedAsAViewerShowsThem) {
  const std::vector<std::vector<const char*>> pictures = {
      {"RRRRRR", "RRRRRR", "RRRRRR", "RRRRRR"},
      {"RRRRRR", "RYYRRR", "RYYRRR", "RRRRRR"},  // the local palette's yellow
      {"RRRBBB", "R..BBB", "R..RRR", "RRRRRR"},  // frame 1 restored to transparent
      {"RRRRRR", "R..RRR", "RG.RRR", "GRGRRR"},  // frame 2 undone; index 0 lets the canvas show
      {"RRRRRR", "R..RRR", "RG.RBB", "GRGRBB"},  // clipped to the screen
      {"GRRRRR", "R..RRR", "RG.R..", "GRGR.."},  // the clipped frame cleared
      {"GRRRRR", "R..RRR", "RG.R..", "GRGR.."},  // nothing of it on the screen
  };
  const QByteArray file = animation();
  const auto info = infoOfBytes(file, QStringLiteral("a.gif"));
  ASSERT_TRUE(info.ok()) << info.error().message.toStdString();
  EXPECT_EQ(info->format, FileFormat::Gif);
  EXPECT_EQ(info->pageCount, 7);
  EXPECT_EQ(QSize(info->width, info->height), QSize(6, 4));
  for (int i = 0; i < int(pictures.size()); ++i) {
    SCOPED_TRACE(i);
    const auto image = readFrame(file, i);
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    EXPECT_EQ(image->params.pageCount, 7);
    // Frames without a transparent pixel come out opaque.
    EXPECT_EQ(image->pixels.format(), i < 2 ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    expectPicture(image->pixels, pictures[size_t(i)]);
  }
  const auto beyond = readFrame(file, 7);
  ASSERT_FALSE(beyond.ok());
  EXPECT_EQ(beyond.error().kind, ErrorKind::Corrupt);
}

TEST(ImagingGifReader, InterlacedRowsLandInPlace) {
  std::vector<QRgb> palette;
  for (int i = 0; i < 16; ++i)
    palette.push_back(qRgb(i * 16, 255 - i * 16, (i * 40) % 256));
  // Heights that leave each of the four passes empty, partial or full.
  for (int height : {1, 2, 3, 4, 5, 8, 11, 17}) {
    SCOPED_TRACE(height);
    std::vector<std::uint8_t> indices;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < 3; ++x)
        indices.push_back(std::uint8_t((y + x) % 16));
    const QByteArray file =
        encodeGif(QSize(3, height), palette, {{QRect(0, 0, 3, height), {}, 0, -1, true, indices}});
    const auto image = readFrame(file, 0);
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < 3; ++x)
        ASSERT_EQ(rgbText(image->pixels.pixel(x, y)), rgbText(palette[size_t((y + x) % 16)]))
            << "at " << x << "," << y;
  }
}

// Shrinks the global palette of a file written with 256 colours to its first 2 or removes it,
// leaving the pixel indices as they were.
QByteArray withGlobalPalette(QByteArray file, int colors) {
  const char packed = file[10];
  file.remove(13, 768);
  if (colors == 0) {
    file[10] = char(packed & 0x70);
  } else {
    file[10] = char((packed & 0xF8) | 0);
    file.insert(13, QByteArray("\xFF\x00\x00\x00\x00\xFF", 6));
  }
  return file;
}

TEST(ImagingGifReader, IndicesBeyondThePaletteAreTransparent) {
  const std::vector<QRgb> full(256, qRgb(9, 9, 9));
  const QByteArray file =
      encodeGif(QSize(4, 1), full, {{QRect(0, 0, 4, 1), {}, 0, -1, false, {0, 1, 2, 200}}});
  const auto twoColours = readFrame(withGlobalPalette(file, 2), 0);
  ASSERT_TRUE(twoColours.ok()) << twoColours.error().message.toStdString();
  expectPicture(twoColours->pixels, {"RB.."});
  const auto none = readFrame(withGlobalPalette(file, 0), 0);
  ASSERT_TRUE(none.ok()) << none.error().message.toStdString();
  expectPicture(none->pixels, {"...."});
}

TEST(ImagingGifReader, ThousandsOfFramesAreWalkedWithoutKeepingThem) {
  const int w = 50, h = 40, count = w * h;
  std::vector<GifFrame> frames;
  for (int i = 0; i < count; ++i)
    frames.push_back({QRect(i % w, i / w, 1, 1), {}, 1, -1, false, {std::uint8_t(1 + i % 3)}});
  const QByteArray file = encodeGif(QSize(w, h), kGlobal, frames);
  const auto info = infoOfBytes(file, QStringLiteral("a.gif"));
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info->pageCount, count);
  for (int frame : {count / 2 - 1, count - 1}) {
    SCOPED_TRACE(frame);
    const auto image = readFrame(file, frame);
    ASSERT_TRUE(image.ok()) << image.error().message.toStdString();
    for (int i = 0; i < count; ++i) {
      const QRgb expected = i <= frame ? kGlobal[size_t(1 + i % 3)] : 0;
      ASSERT_EQ(image->pixels.pixel(i % w, i / w), expected) << i;
    }
  }

  // The flag turns during the decode: the reader must notice it before the last frame.
  std::atomic<bool> abort{false};
  ReadOptions options;
  options.abort = &abort;
  options.progress = [&](int) { abort = true; };
  const auto aborted = readFrame(file, count - 1, options);
  ASSERT_FALSE(aborted.ok());
  EXPECT_EQ(aborted.error().kind, ErrorKind::Aborted);
}

TEST(ImagingGifReader, BrokenFilesGiveAnErrorOfTheirKind) {
  const QByteArray file = animation();
  const qsizetype descriptor = file.indexOf(',', 13 + 12);  // the first frame's, after its GCE
  ASSERT_GT(descriptor, 0);
  struct Case {
    const char* name;
    QByteArray file;
    bool infoOk;
    ErrorKind readKind;
  };
  const Case cases[] = {
      {"screen of 60000 x 60000", patched(patched(file, 6, 60000, 2), 8, 60000, 2), true,
       ErrorKind::TooLarge},
      {"screen of no pixels", patched(file, 6, 0, 2), false, ErrorKind::Corrupt},
      {"frame of 65535 x 65535",
       patched(patched(file, descriptor + 5, 65535, 2), descriptor + 7, 65535, 2), true,
       ErrorKind::TooLarge},
      {"header without frames", file.left(13 + 12), false, ErrorKind::Corrupt},
      {"garbage after the signature", QByteArray("GIF89a") + QByteArray(200, '\xEE'), false,
       ErrorKind::Corrupt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto info = infoOfBytes(c.file, QStringLiteral("a.gif"));
    EXPECT_EQ(info.ok(), c.infoOk) << (info.ok() ? "" : info.error().message.toStdString());
    expectDecodeError(c.file, QStringLiteral("a.gif"), c.readKind);
  }

  ReadOptions limited;
  limited.pixelLimit = 6 * 4 - 1;
  const auto refused = readFrame(file, 0, limited);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, ErrorKind::TooLarge);
}

// A cut file fails, except where it ends cleanly between two frames: then it reads as the frames
// before the cut, like a file that lacks only its trailer.
TEST(ImagingGifReader, TruncationNeverGivesOtherPixels) {
  const QByteArray file = animation();
  std::vector<QImage> full;
  for (int i = 0; i < 7; ++i)
    full.push_back(readFrame(file, i).value().pixels);
  for (qsizetype cut = 0; cut < file.size(); ++cut) {
    SCOPED_TRACE(cut);
    const QByteArray part = file.left(cut);
    const auto info = infoOfBytes(part, QStringLiteral("a.gif"));
    const auto first = readFrame(part, 0);
    EXPECT_EQ(info.ok(), first.ok());
    if (!info.ok()) {
      EXPECT_EQ(info.error().kind, ErrorKind::Corrupt);
      continue;
    }
    ASSERT_LE(info->pageCount, 7);
    for (int i = 0; i < info->pageCount; ++i) {
      const auto image = readFrame(part, i);
      ASSERT_TRUE(image.ok());
      ASSERT_EQ(image->pixels, full[size_t(i)]) << "frame " << i;
    }
  }
  const auto noTrailer = infoOfBytes(file.chopped(1), QStringLiteral("a.gif"));
  ASSERT_TRUE(noTrailer.ok());
  EXPECT_EQ(noTrailer->pageCount, 7);
  EXPECT_FALSE(infoOfBytes(file.chopped(2), QStringLiteral("a.gif")).ok());
  // Bytes that start no record end the file as well.
  const auto junk = infoOfBytes(file.chopped(1) + QByteArray(5, '\0'), QStringLiteral("a.gif"));
  ASSERT_TRUE(junk.ok());
  EXPECT_EQ(junk->pageCount, 7);
}

}  // namespace
