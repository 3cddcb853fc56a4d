/*
 * Checks that ApplyRotateStep turns an image by the angle recorded for its path and swaps the
 * blank fractions on quarter turns. For other angles it expects the canvas to grow, filled with
 * the background colour. With no list, or no entry for the path, it expects nothing to change. A
 * red top-left pixel on a 4 x 2 picture shows which way each turn went.
 */
#include "geometry/rotate_step.h"

#include "base/rotation_list.h"

#include <gtest/gtest.h>

using namespace lumora;

namespace {

// A 4 x 2 picture with its top-left pixel marked.
QImage marked() {
  QImage image(4, 2, QImage::Format_RGB32);
  image.fill(qRgb(0, 0, 255));
  image.setPixel(0, 0, qRgb(255, 0, 0));
  return image;
}

TEST(GeometryRotateStep, TurnsByTheFilesAngleAndSwapsTheBlankFractions) {
  struct Case {
    float angle;
    QSize size;
    bool swapped;
    QPoint mark;  // where the marked corner ends up; (-1, -1) when not checked exactly
  };
  // At 90 the 4 x 2 picture becomes 2 x 4 and the red corner lands at (0, 3), the bottom-left. At
  // -90 and 270 it lands at (1, 0). The 89.6 and 90.4 cases expect the fractions to swap as at 90,
  // so only the fractions are checked for them.
  const Case cases[] = {
      {0, {4, 2}, false, {0, 0}},      {90, {2, 4}, true, {0, 3}},
      {-90, {2, 4}, true, {1, 0}},     {180, {4, 2}, false, {3, 1}},
      {270, {2, 4}, true, {1, 0}},     {-360, {4, 2}, false, {0, 0}},
      {89.6f, {2, 4}, true, {-1, -1}}, {90.4f, {2, 4}, true, {-1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    TRotateInfoList list;
    AddRotation(list, QStringLiteral("/p/a.jpg"), c.angle);
    QImage image = marked();
    TBlankScale blank{0.25f, 0.5f};
    ApplyRotateStep(&list, QStringLiteral("/p/a.jpg"), image, blank, qRgb(255, 255, 255));
    EXPECT_EQ(blank.X, c.swapped ? 0.5f : 0.25f);
    EXPECT_EQ(blank.Y, c.swapped ? 0.25f : 0.5f);
    if (c.mark.x() < 0) continue;
    ASSERT_EQ(image.size(), c.size);
    EXPECT_EQ(image.pixel(c.mark), qRgb(255, 0, 0));
  }
}

TEST(GeometryRotateStep, NoListOrNoEntryLeavesTheImage) {
  TRotateInfoList list;
  AddRotation(list, QStringLiteral("/p/other.jpg"), 90);
  for (const TRotateInfoList* l :
       {static_cast<const TRotateInfoList*>(nullptr), static_cast<const TRotateInfoList*>(&list)}) {
    QImage image = marked();
    TBlankScale blank{0.25f, 0.5f};
    ApplyRotateStep(l, QStringLiteral("/p/a.jpg"), image, blank, 0);
    EXPECT_EQ(image, marked());
    EXPECT_EQ(blank.X, 0.25f);
    EXPECT_EQ(RotationOf(l, QStringLiteral("/p/a.jpg")), 0.0f);
  }
}

TEST(GeometryRotateStep, AnyAngleGrowsTheCanvasWithTheBackground) {
  TRotateInfoList list;
  AddRotation(list, QStringLiteral("a"), 45);
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(qRgb(0, 0, 0));
  TBlankScale blank;
  ApplyRotateStep(&list, QStringLiteral("a"), image, blank, qRgb(0, 255, 0));
  // A 40 x 40 square turned by 45 degrees needs a side of about 40 * 1.414, roughly 56.6. The
  // corners take the green background and the centre stays black.
  EXPECT_NEAR(image.width(), 57, 1);
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), qRgb(0, 0, 0));
}

}  // namespace
