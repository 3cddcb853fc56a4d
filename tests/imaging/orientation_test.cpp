/*
 * Checks applyOrientation against the eight EXIF orientations by tracing every upright pixel back
 * to the stored pixel it must come from, and checks that grey pictures keep their format.
 */
#include "imaging/orientation.h"

#include <gtest/gtest.h>

#include <functional>

using lumora::imaging::applyOrientation;

namespace {

// Every pixel distinct, so any misplaced pixel shows.
QImage numbered(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.setPixel(x, y, qRgb(x * 10, y * 10, x + y * w));
  return image;
}

struct OrientationCase {
  int orientation;
  bool swaps;
  // Where upright pixel (u, v) comes from in the stored picture of size w x h.
  std::function<QPoint(int u, int v, int w, int h)> source;
};

TEST(ImagingOrientation, EveryOrientationMatchesTheExifDefinition) {
  const OrientationCase cases[] = {
      {1, false, [](int u, int v, int, int) { return QPoint(u, v); }},
      {2, false, [](int u, int v, int w, int) { return QPoint(w - 1 - u, v); }},
      {3, false, [](int u, int v, int w, int h) { return QPoint(w - 1 - u, h - 1 - v); }},
      {4, false, [](int u, int v, int, int h) { return QPoint(u, h - 1 - v); }},
      {5, true, [](int u, int v, int, int) { return QPoint(v, u); }},
      {6, true, [](int u, int v, int, int h) { return QPoint(v, h - 1 - u); }},
      {7, true, [](int u, int v, int w, int h) { return QPoint(w - 1 - v, h - 1 - u); }},
      {8, true, [](int u, int v, int w, int) { return QPoint(w - 1 - v, u); }},
  };
  // A non-square size makes a missing or wrong width-height swap fail the size check. For
  // orientation 6, upright (0,0) comes from stored (0,3), the bottom-left corner.
  const int w = 7, h = 4;
  const QImage stored = numbered(w, h);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    const QImage upright = applyOrientation(stored, c.orientation);
    ASSERT_EQ(upright.size(), c.swaps ? QSize(h, w) : QSize(w, h));
    for (int v = 0; v < upright.height(); ++v)
      for (int u = 0; u < upright.width(); ++u)
        ASSERT_EQ(upright.pixel(u, v), stored.pixel(c.source(u, v, w, h))) << u << "," << v;
  }
}

TEST(ImagingOrientation, GreyPicturesStayGrey) {
  QImage grey(5, 3, QImage::Format_Grayscale8);
  grey.fill(77);
  grey.setPixel(0, 0, qRgb(200, 200, 200));
  const QImage upright = applyOrientation(grey, 6);
  EXPECT_EQ(upright.format(), QImage::Format_Grayscale8);
  // Orientation 6 turns 5x3 into 3x5, and stored (0,0) lands at upright (2,0), since source(2,0)
  // is (0, 3-1-2).
  EXPECT_EQ(qGray(upright.pixel(2, 0)), 200);
}

}  // namespace
