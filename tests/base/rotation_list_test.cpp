/*
 * Tests the per-file rotation list. AddRotation adds an angle to the entry whose path matches
 * exactly, or appends a new entry. GetRotation reads an entry back and gives 0 when there is none.
 * IndexOfRotation gives the entry's position, or the list size when absent. RemoveRotation drops
 * one entry and ClearRotations empties the list. The parameterised cases trace the angle
 * arithmetic after each addition, including when a sum wraps at 360 and when it is rounded.
 */
#include "base/rotation_list.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumora {
namespace {

using test::CaseName;

// Angles are in degrees: left is +90, right is -90.
constexpr float kLeft = 90, kRight = -90, kHalfTurn = 180;

struct RotationCase {
  const char* Name;
  std::vector<float> Angles;
  std::vector<float> Stored;  // after each addition
};
LUMORA_PRINT_CASE(RotationCase)

class ImageListRotationArithmetic : public testing::TestWithParam<RotationCase> {};

// Every addition uses the same path, so however many angles are added the list must keep a single
// entry.
TEST_P(ImageListRotationArithmetic, AccumulatesPerFile) {
  const auto& C = GetParam();
  // Guards against a case whose Angles and Stored lists differ in length, which would read past
  // one of them.
  ASSERT_EQ(C.Angles.size(), C.Stored.size());
  TRotateInfoList List;
  for (size_t I = 0; I < C.Angles.size(); ++I) {
    AddRotation(List, "/pics/a.jpg", C.Angles[I]);
    EXPECT_EQ(GetRotation(List, "/pics/a.jpg"), C.Stored[I]) << C.Name << ", step " << I + 1;
  }
  EXPECT_EQ(List.InfoList.size(), 1);
}

// Trace of "right then half turns": -90, then -90 + 180 = 90, then 90 + 180 = 270, then 270 + 180
// = 450, which wraps to 450 mod 360 = 90. Trace of "first angle kept": 450 is stored unwrapped,
// then 450 + 90 = 540, which wraps to 180.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageListRotationArithmetic,
    testing::Values(
        RotationCase{"four left turns", {kLeft, kLeft, kLeft, kLeft}, {90, 180, 270, 0}},
        // Negative sums are never wrapped.
        RotationCase{"five right turns",
                     {kRight, kRight, kRight, kRight, kRight},
                     {-90, -180, -270, -360, -450}},
        RotationCase{"two half turns", {kHalfTurn, kHalfTurn}, {180, 0}},
        RotationCase{"left then right", {kLeft, kRight}, {90, 0}},
        RotationCase{
            "right then half turns", {kRight, kHalfTurn, kHalfTurn, kHalfTurn}, {-90, 90, 270, 90}},
        RotationCase{"from -360 back up", {-360, kLeft}, {-360, -270}},
        // A new entry takes the angle as given.
        RotationCase{"first angle kept", {450, kLeft}, {450, 180}},
        // A sum of 360 or more is rounded (halves to even) before the modulo.
        RotationCase{"wrapped sum rounded", {270, 90.6f}, {270, 1}},
        RotationCase{"wrapped sum rounds a half to even", {180, 180.5f}, {180, 0}},
        RotationCase{"wrapped sum rounds an odd half up", {180, 181.5f}, {180, 2}},
        RotationCase{"sum below 360 keeps its fraction", {180, 179.5f}, {180, 359.5f}}),
    CaseName<RotationCase>);

// Paths match exactly and case-sensitively, so "/pics/A.jpg" and a path with a trailing blank are
// separate keys.
TEST(ImageListRotationList, EntriesAreKeyedByExactPath) {
  TRotateInfoList List;
  EXPECT_EQ(GetRotation(List, "/pics/a.jpg"), 0);
  // On an empty list "not found" is index 0, which equals the list size.
  EXPECT_EQ(IndexOfRotation(List, "/pics/a.jpg"), 0);

  AddRotation(List, "/pics/a.jpg", kLeft);
  AddRotation(List, "/pics/A.jpg", kRight);
  AddRotation(List, "/pics/b.jpg", kHalfTurn);
  ASSERT_EQ(List.InfoList.size(), 3);
  EXPECT_EQ(GetRotation(List, "/pics/a.jpg"), 90);
  EXPECT_EQ(GetRotation(List, "/pics/A.jpg"), -90);
  EXPECT_EQ(GetRotation(List, "/pics/a.jpg "), 0);
  EXPECT_EQ(IndexOfRotation(List, "/pics/a.jpg"), 0);
  EXPECT_EQ(IndexOfRotation(List, "/pics/A.jpg"), 1);
  EXPECT_EQ(IndexOfRotation(List, "/pics/b.jpg"), 2);
  // An absent path gives 3, the current list size.
  EXPECT_EQ(IndexOfRotation(List, "/pics/c.jpg"), 3);
}

TEST(ImageListRotationList, RemoveAndClear) {
  TRotateInfoList List;
  AddRotation(List, "/pics/a.jpg", kLeft);
  AddRotation(List, "/pics/b.jpg", kHalfTurn);
  AddRotation(List, "/pics/c.jpg", kRight);

  RemoveRotation(List, "/pics/B.jpg");  // no entry of that spelling
  EXPECT_EQ(List.InfoList.size(), 3);
  RemoveRotation(List, "/pics/b.jpg");
  ASSERT_EQ(List.InfoList.size(), 2);
  EXPECT_EQ(GetRotation(List, "/pics/b.jpg"), 0);
  EXPECT_EQ(GetRotation(List, "/pics/a.jpg"), 90);
  EXPECT_EQ(GetRotation(List, "/pics/c.jpg"), -90);
  // Removing "b" moves the later entry down, so "c" is now at index 1.
  EXPECT_EQ(IndexOfRotation(List, "/pics/c.jpg"), 1);

  // A removed file starts again from nothing.
  AddRotation(List, "/pics/b.jpg", kLeft);
  EXPECT_EQ(GetRotation(List, "/pics/b.jpg"), 90);

  // After clearing, lookups fall back to 0 as for a path never added.
  ClearRotations(List);
  EXPECT_TRUE(List.InfoList.isEmpty());
  EXPECT_EQ(GetRotation(List, "/pics/a.jpg"), 0);
}

}  // namespace
}  // namespace lumora
