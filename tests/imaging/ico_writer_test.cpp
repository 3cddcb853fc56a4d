// The ICO writer, checked by walking the directory and reading every image back with our reader
// and with PIL.
#include "imaging/io/formats.h"
#include "imaging/ops/geometry_ops.h"
#include "read_helpers.h"
#include "writer_test_helpers.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace lumora::testing {
namespace {

using imaging::ErrorKind;
using imaging::TIcoListEntry;
using imaging::TIOParamsVals;

// Copies the list into ICO_Sizes slot by slot, so list entry i becomes requested entry i; slots
// past the end of the list keep whatever a fresh TIOParamsVals holds.
TIOParamsVals icoParams(const std::vector<TIcoListEntry>& list) {
  TIOParamsVals params;
  for (size_t i = 0; i < list.size(); ++i)
    params.ICO_Sizes[i] = list[i];
  return params;
}

// One 16-byte directory entry as stored in the file. Width, height and colour count are single
// bytes, so a 256-pixel side reads back as 0 here.
struct DirEntry {
  int width = 0, height = 0, colours = 0, planes = 0, bits = 0;
  quint32 size = 0, offset = 0;
};

std::vector<DirEntry> directory(const QByteArray& b) {
  std::vector<DirEntry> entries;
  // The 6-byte icon header holds the entry count at offset 4, and the entries follow it directly.
  const int count = int(u16At(b, 4));
  for (int i = 0; i < count; ++i) {
    // Entry i starts at 6 + 16 * i, so entry 2 starts at 38. Byte 3 of each entry is reserved and
    // is skipped. Planes sit at +4, bit count at +6, data size at +8 and data offset at +12.
    const qsizetype at = 6 + 16 * i;
    entries.push_back({int(quint8(b[at])), int(quint8(b[at + 1])), int(quint8(b[at + 2])),
                       int(u16At(b, at + 4)), int(u16At(b, at + 6)), u32At(b, at + 8),
                       u32At(b, at + 12)});
  }
  return entries;
}

struct PilIcon {
  QSize size;
  QVector<QRgb> pixels;  // row by row, as ARGB
};

// available is false when python3 with PIL could not be run at all. error carries the message of
// any run that started but failed.
struct PilIcons {
  bool available = false;
  QString error;
  QList<QSize> sizes;
  std::vector<PilIcon> images;  // one per requested entry
};

// PIL's view of an icon file: its size list and the pixels of the given entries.
PilIcons readIconsWithPil(const QString& path, const std::vector<TIcoListEntry>& entries) {
  // Opens the icon and reports its size list in ascending order. For each "side:bpp" argument, the
  // script fetches that exact entry, converts it to RGBA and packs every pixel as (a << 24 | r <<
  // 16 | g << 8 | b), which is the same layout as QRgb.
  static const char* script = R"(
import sys, json
from PIL import Image
im = Image.open(sys.argv[1])
out = {'sizes': sorted(list(s) for s in im.info['sizes']), 'images': []}
for arg in sys.argv[2:]:
    side, bpp = map(int, arg.split(':'))
    f = im.ico.getimage((side, side), bpp).convert('RGBA')
    px = [(a << 24) | (r << 16) | (g << 8) | b for r, g, b, a in f.getdata()]
    out['images'].append({'size': list(f.size), 'pixels': px})
print(json.dumps(out))
)";
  PilIcons view;
  QStringList arguments{path};
  for (const TIcoListEntry& e : entries)
    arguments.append(QStringLiteral("%1:%2").arg(e.Size).arg(e.Bits));
  const PilRun run = runPil(script, arguments);
  view.available = run.available;
  view.error = run.error;
  // On any failure only available and error are filled; sizes and images stay empty.
  if (!run.ok) return view;
  for (const auto& s : run.output.value(QLatin1String("sizes")).toArray())
    view.sizes.append(pilSize(s));
  for (const auto& i : run.output.value(QLatin1String("images")).toArray()) {
    PilIcon icon;
    icon.size = pilSize(i.toObject().value(QLatin1String("size")));
    icon.pixels = pilPixels(i.toObject().value(QLatin1String("pixels")));
    view.images.push_back(std::move(icon));
  }
  return view;
}

// Our reader shows the largest, deepest image as page 0 and the others after it in directory
// order; the lists below start with that image, so page i is entry i.
std::vector<QImage> readIconsWithOurs(const QString& path, int count) {
  std::vector<QImage> pages;
  for (int page = 0; page < count; ++page) {
    auto image = imaging::readImage(path, page);
    EXPECT_TRUE(image) << image.error().message.toStdString();
    // A page that fails to read still pushes a null image, so index i keeps matching list entry i
    // for the checks that follow.
    pages.push_back(image ? image->pixels.convertToFormat(QImage::Format_ARGB32) : QImage());
  }
  return pages;
}

// Rebuilds the row-major pixel list. In a 33-wide icon, pixel (3, 2) comes from index 2 * 33 + 3 =
// 69.
QImage pilImage(const PilIcon& icon) {
  QImage image(icon.size, QImage::Format_ARGB32);
  for (int y = 0; y < icon.size.height(); ++y)
    for (int x = 0; x < icon.size.width(); ++x)
      image.setPixel(x, y, icon.pixels[qsizetype(y) * icon.size.width() + x]);
  return image;
}

// Hidden pixels may keep any colour; everything else must match exactly.
void expectSameIcon(const QImage& expected, const QImage& got) {
  // ASSERT_* in this void helper returns only from the helper on failure; the calling test goes on
  // to its next statement.
  ASSERT_EQ(got.size(), expected.size());
  for (int y = 0; y < expected.height(); ++y)
    for (int x = 0; x < expected.width(); ++x) {
      const QRgb want = expected.pixel(x, y), have = got.pixel(x, y);
      // Colour under full transparency in both images is not compared; a pixel hidden in only one
      // of them still fails.
      if (qAlpha(want) == 0 && qAlpha(have) == 0) continue;
      ASSERT_EQ(have, want) << "at " << x << "," << y;
    }
}

// Expected DIB size: a 40-byte BITMAPINFOHEADER, 4 bytes per palette entry, colour rows padded to
// 32 bits, then a 1-bit mask with rows padded to 32 bits. For side 33, 8 bits and 256 colours: 40
// + 1024 + 9 * 4 * 33 + 2 * 4 * 33 = 2516.
qsizetype dibBytes(int side, int bits, int colours) {
  return 40 + 4 * qsizetype(colours) + (qsizetype(side) * bits + 31) / 32 * 4 * side +
         (qsizetype(side) + 31) / 32 * 4 * side;
}

// name also becomes the test's suffix; picture is built when the test runs; list is the exact
// entry order the writer must keep.
struct ListCase {
  const char* name;
  std::function<QImage()> picture;
  std::vector<TIcoListEntry> list;
};

class IcoWriterLists : public ::testing::TestWithParam<ListCase> {};

TEST_P(IcoWriterLists, WritesEveryEntryInOrderReadableByOursAndPil) {
  const ListCase& c = GetParam();
  const QImage picture = c.picture();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("out.ico"));
  ASSERT_TRUE(imaging::writeImage(path, picture, icoParams(c.list), nullptr));

  const QByteArray bytes = readFileBytes(path);
  // A reserved word of 0 and a type of 1 mark the file as an icon rather than a cursor.
  ASSERT_EQ(u16At(bytes, 0), 0u);
  ASSERT_EQ(u16At(bytes, 2), 1u);
  const std::vector<DirEntry> entries = directory(bytes);
  ASSERT_EQ(entries.size(), c.list.size());
  // Image data must start right after the directory and follow entry by entry with no gaps. Six
  // entries put the first image at 6 + 96 = 102.
  quint32 next = quint32(6 + 16 * entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    const DirEntry& e = entries[i];
    const int side = c.list[i].Size, bits = c.list[i].Bits;
    // The one-byte field stores 256 as 0, and every smaller side as itself.
    EXPECT_EQ(e.width, side % 256);
    EXPECT_EQ(e.height, side % 256);
    EXPECT_EQ(e.planes, 1);
    EXPECT_EQ(e.bits, bits);
    EXPECT_EQ(e.offset, next);
    next = e.offset + e.size;
    // Stops before mid() could read past the end of a truncated file.
    ASSERT_LE(qsizetype(next), bytes.size());
    const QByteArray data = bytes.mid(e.offset, e.size);
    // Only a 256-pixel 32-bit entry is stored as PNG. A 256-pixel 8-bit entry still goes through
    // the DIB checks below.
    if (side == 256 && bits == 32) {
      EXPECT_TRUE(data.startsWith("\x89PNG\r\n\x1a\n"));
      EXPECT_EQ(e.colours, 0);
      continue;
    }
    // Header size 40, width, doubled height, bit count at 14 and compression 0 (uncompressed) at
    // 16. The used-colour count sits at offset 32.
    EXPECT_EQ(u32At(data, 0), 40u);
    EXPECT_EQ(u32At(data, 4), quint32(side));
    EXPECT_EQ(u32At(data, 8), quint32(2 * side));  // colour rows and mask rows
    EXPECT_EQ(u16At(data, 14), quint32(bits));
    EXPECT_EQ(u32At(data, 16), 0u);
    const int colours = int(u32At(data, 32));
    if (bits == 32) {
      EXPECT_EQ(colours, 0);
    }
    if (bits == 8) {
      EXPECT_GE(colours, 1);
      EXPECT_LE(colours, 256);
      // The directory byte holds the palette size modulo 256, so a full 256-entry palette is
      // written as 0 there.
      EXPECT_EQ(e.colours, colours % 256);
    }
    // The data size must equal the computed DIB size exactly, with no trailing bytes inside an
    // entry.
    EXPECT_EQ(data.size(), dibBytes(side, bits, colours));
  }
  // Nothing may follow the last image.
  EXPECT_EQ(qsizetype(next), bytes.size());

  const std::vector<QImage> ours = readIconsWithOurs(path, int(c.list.size()));
  for (size_t i = 0; i < c.list.size(); ++i) {
    SCOPED_TRACE(i);
    const int side = c.list[i].Size;
    ASSERT_EQ(ours[i].size(), QSize(side, side));
    // The reference is a bilinear stretch of the whole picture to the square. 32-bit entries must
    // equal it pixel for pixel wherever they are visible.
    const QImage stretched =
        imaging::resample(picture, QSize(side, side), imaging::ResampleFilter::Bilinear)
            .convertToFormat(QImage::Format_ARGB32);
    if (c.list[i].Bits == 32) {
      expectSameIcon(stretched, ours[i]);
      continue;
    }
    // The mask decides alpha. A palette of 256 may not hold every colour and dithering moves
    // single pixels, so the colours are compared on average: swapped or shifted palette
    // entries would be far off.
    double error = 0;
    int shown = 0;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const QRgb want = stretched.pixel(x, y), have = ours[i].pixel(x, y);
        // The 1-bit mask thresholds alpha at 128: alpha 128 must read back as 255, and alpha 127
        // must read back as 0.
        ASSERT_EQ(qAlpha(have), qAlpha(want) >= 128 ? 255 : 0) << "at " << x << "," << y;
        if (qAlpha(have) == 0) continue;
        error += std::abs(qRed(have) - qRed(want)) + std::abs(qGreen(have) - qGreen(want)) +
                 std::abs(qBlue(have) - qBlue(want));
        ++shown;
      }
    if (shown > 0) {
      // Mean absolute error per colour channel over shown pixels must stay under 12 out of 255.
      EXPECT_LT(error / (3.0 * shown), 12.0);
    }
  }

  const PilIcons pil = readIconsWithPil(path, c.list);
  // Skipping here still keeps the results of our reader's checks above.
  if (!pil.available) GTEST_SKIP() << "python3 with PIL is not available";
  ASSERT_TRUE(pil.error.isEmpty()) << pil.error.toStdString();
  // PIL lists each distinct size once in ascending order, so 32 at 32 bits and 32 at 8 bits
  // collapse to one 32 x 32. Sorting by width alone is enough because every entry is square.
  QList<QSize> sizes;
  for (const TIcoListEntry& e : c.list)
    if (!sizes.contains(QSize(e.Size, e.Size))) sizes.append(QSize(e.Size, e.Size));
  std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
  EXPECT_EQ(pil.sizes, sizes);
  ASSERT_EQ(pil.images.size(), c.list.size());
  for (size_t i = 0; i < c.list.size(); ++i) {
    SCOPED_TRACE(i);
    // Our reader's page is the reference, so the two readers must agree on every visible pixel.
    expectSameIcon(ours[i], pilImage(pil.images[i]));
  }
}

// The last argument names each instantiation after ListCase::name.
INSTANTIATE_TEST_SUITE_P(
    All, IcoWriterLists,
    ::testing::Values(
        // What the job asks for a 40 x 30 picture with automatic sizes and 256 colours.
        ListCase{"autoSizeWith256Colours",
                 [] { return colourPicture(true, 40, 30); },
                 {{32, 32}, {24, 32}, {16, 32}, {32, 8}, {24, 8}, {16, 8}}},
        // 256 as PNG; an odd side pads the colour and mask rows; a one-pixel icon.
        ListCase{"pngOddAndTiny",
                 [] { return colourPicture(true, 301, 5); },
                 {{256, 32}, {33, 32}, {33, 8}, {1, 32}, {256, 8}}},
        ListCase{"opaqueIndexedSource",
                 [] { return indexedPicture(200, 64, 64); },
                 {{48, 32}, {48, 8}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every row and column is filled: the picture is stretched, not fitted inside the square.
TEST(IcoWriter, StretchesAWidePictureToTheSquare) {
  // Left half red, right half blue. Stretching 200 columns to 48 gives each half 24 columns, so
  // the colour edge falls between columns 23 and 24.
  QImage picture(200, 100, QImage::Format_RGB32);
  picture.fill(qRgb(255, 0, 0));
  for (int y = 0; y < 100; ++y)
    for (int x = 100; x < 200; ++x)
      picture.setPixel(x, y, qRgb(0, 0, 255));
  const std::vector<TIcoListEntry> list{{48, 32}, {48, 8}};
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("wide.ico"));
  ASSERT_TRUE(imaging::writeImage(path, picture, icoParams(list), nullptr));

  // Pages 0 and 1 are our reader's views; PIL's two views are appended after them when PIL can be
  // run.
  std::vector<QImage> views = readIconsWithOurs(path, 2);
  const PilIcons pil = readIconsWithPil(path, list);
  if (pil.available) {
    ASSERT_TRUE(pil.error.isEmpty()) << pil.error.toStdString();
    ASSERT_EQ(pil.images.size(), 2u);
    for (const PilIcon& icon : pil.images)
      views.push_back(pilImage(icon));
  }
  for (size_t i = 0; i < views.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(views[i].size(), QSize(48, 48));
    // Columns 23 and 24 straddle the edge between the halves and may blend.
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        if (x == 23 || x == 24) continue;
        ASSERT_EQ(views[i].pixel(x, y), x < 23 ? qRgb(255, 0, 0) : qRgb(0, 0, 255))
            << "at " << x << "," << y;
      }
  }
}

// Four quadrants: hidden (alpha 0 and 60) and shown (alpha 200 and 255).
QImage quadrants() {
  // q numbers the 16 x 16 quadrants as 0 top-left, 1 top-right, 2 bottom-left and 3 bottom-right.
  // Pixel (20, 5) falls in q = 0 * 2 + 1 = 1, which has alpha 60.
  QImage image(32, 32, QImage::Format_ARGB32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const int q = (y / 16) * 2 + x / 16;
      static constexpr QRgb kColours[] = {qRgba(0, 200, 0, 0), qRgba(200, 0, 0, 60),
                                          qRgba(0, 0, 200, 200), qRgba(250, 150, 0, 255)};
      image.setPixel(x, y, kColours[q]);
    }
  return image;
}

TEST(IcoWriter, KeepsTransparencyInEveryKindOfEntry) {
  const QImage picture = quadrants();
  // This gives one entry of each kind: the 256-pixel PNG, a 32-bit DIB and an 8-bit DIB.
  // entries[1] is the 32-bit DIB.
  const std::vector<TIcoListEntry> list{{256, 32}, {32, 32}, {32, 8}};
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("alpha.ico"));
  ASSERT_TRUE(imaging::writeImage(path, picture, icoParams(list), nullptr));
  const QByteArray bytes = readFileBytes(path);
  const std::vector<DirEntry> entries = directory(bytes);
  ASSERT_EQ(entries.size(), 3u);

  // The 32-bit DIB's own AND mask hides exactly the pixels under alpha 128, bottom row first.
  const QByteArray dib = bytes.mid(entries[1].offset, entries[1].size);
  // The mask starts after the 40-byte header and 32 * 32 * 4 colour bytes, at 4136. Each mask row
  // is exactly 4 bytes, because 32 bits need no padding.
  const qsizetype mask = 40 + 32 * 32 * 4;
  for (int row = 0; row < 32; ++row)
    for (int x = 0; x < 32; ++x) {
      // Mask bits run from the most significant bit first: x = 10 reads byte 1 with bit 0x20.
      const bool hidden = quint8(dib[mask + row * 4 + x / 8]) & (0x80 >> (x % 8));
      // DIB rows are stored bottom up, so mask row 0 belongs to picture row 31.
      EXPECT_EQ(hidden, qAlpha(picture.pixel(x, 31 - row)) < 128) << "at " << x << "," << row;
    }

  std::vector<QImage> views = readIconsWithOurs(path, 3);
  const PilIcons pil = readIconsWithPil(path, list);
  if (pil.available) {
    ASSERT_TRUE(pil.error.isEmpty()) << pil.error.toStdString();
    for (const PilIcon& icon : pil.images)
      views.push_back(pilImage(icon));
  }
  for (size_t i = 0; i < views.size(); ++i) {
    SCOPED_TRACE(i);
    // i % 3 maps PIL's views, at indices 3 to 5, back to the same list entries as our reader's
    // views at 0 to 2.
    const int entry = int(i % 3);
    // The 256-pixel entry is an 8x enlargement and the 32-pixel entries are 1x.
    const int scale = list[size_t(entry)].Size / 32;
    for (int q = 0; q < 4; ++q) {
      // Quadrant centres, away from the blended edges of the enlarged image.
      const int x = (q % 2 * 16 + 8) * scale, y = (q / 2 * 16 + 8) * scale;
      const QRgb source = picture.pixel(x / scale, y / scale);
      const QRgb got = views[i].pixel(x, y);
      if (list[size_t(entry)].Bits == 32) {
        // Resampling weighs colour by alpha, which may round a hidden colour away.
        EXPECT_EQ(qAlpha(got), qAlpha(source)) << "quadrant " << q;
        if (qAlpha(source) > 0) {
          EXPECT_TRUE(near(got, source, 1)) << rgbText(got).toStdString() << " quadrant " << q;
        }
      } else if (qAlpha(source) < 128) {
        EXPECT_EQ(qAlpha(got), 0) << "quadrant " << q;
      } else {
        // An 8-bit entry keeps a shown colour exactly but makes it opaque: the alpha-200 quadrant
        // must read back as opaque (0, 0, 200).
        EXPECT_EQ(got, source | 0xFF000000u) << "quadrant " << q;
      }
    }
  }
}

// A 3 x 3 checker is shrunk from 50 x 40 to 37 x 37 in both 32-bit and 8-bit entries. Every pixel
// read back must still be pure black or pure white.
TEST(IcoWriter, BlackAndWhitePicturesGainNoGrey) {
  const auto checker = [](QImage::Format format) {
    QImage image(50, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 50; ++x)
        image.setPixel(x, y, (x / 3 + y / 3) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    // The explicit two-colour table keeps the indexed source's palette to black and white only.
    return format == QImage::Format_Indexed8
               ? image.convertToFormat(format, {qRgb(0, 0, 0), qRgb(255, 255, 255)})
               : image.convertToFormat(format);
  };
  for (const QImage::Format format :
       {QImage::Format_Mono, QImage::Format_Indexed8, QImage::Format_Grayscale8}) {
    SCOPED_TRACE(format);
    const QImage picture = checker(format);
    ASSERT_EQ(picture.format(), format);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bw.ico"));
    // Each format writes into its own temporary directory, so no file from the previous format is
    // read.
    ASSERT_TRUE(imaging::writeImage(path, picture, icoParams({{37, 32}, {37, 8}}), nullptr));
    for (const QImage& page : readIconsWithOurs(path, 2)) {
      ASSERT_EQ(page.size(), QSize(37, 37));
      for (int y = 0; y < 37; ++y)
        for (int x = 0; x < 37; ++x) {
          const QRgb c = page.pixel(x, y);
          ASSERT_TRUE(c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255))
              << rgbText(c).toStdString() << " at " << x << "," << y;
        }
    }
  }
}

// Five invalid lists: empty, a side above 256, a negative side, 24 bits and 0 bits. The "too
// large" case starts with a valid entry, yet nothing may be written for it either.
TEST(IcoWriter, RefusesBadListsWithoutWritingAndReportsDeviceFailures) {
  struct Case {
    const char* name;
    std::vector<TIcoListEntry> list;
  };
  for (const Case& c :
       {Case{"empty", {}}, Case{"too large", {{32, 32}, {257, 32}}}, Case{"negative", {{-16, 32}}},
        Case{"24 bits", {{16, 24}}}, Case{"no bits", {{16, 0}}}}) {
    SCOPED_TRACE(c.name);
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    auto written =
        imaging::icoFormat().write(buffer, colourPicture(true, 20, 20), icoParams(c.list), nullptr);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, ErrorKind::Unsupported);
    // An empty buffer shows that the list is checked before any byte is written.
    EXPECT_TRUE(buffer.data().isEmpty());
  }

  // With a valid list, a device opened only for reading must give CannotOpen instead of
  // Unsupported.
  QBuffer readOnly;
  ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
  auto written = imaging::icoFormat().write(readOnly, colourPicture(true, 20, 20),
                                            icoParams({{16, 32}}), nullptr);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind, ErrorKind::CannotOpen);
}

}  // namespace
}  // namespace lumora::testing
