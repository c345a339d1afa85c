/*
 * Checks the pure rectangle and size arithmetic. It covers fitting a rectangle into bounds by
 * shrinking and then shifting it, and overlap tests where shared edges and empty rectangles do not
 * count. It also covers growing an inner size by a window frame, fitting an inner size to the
 * screen with and without keeping its aspect, and centring a size over an area without clamping.
 */
#include "ul/geometry.h"

#include <gtest/gtest.h>

namespace {

TEST(FitRectInto, ShrinksThenShiftsInside) {
  const GT::CRect bounds(0, 0, 100, 80);
  struct Case {
    GT::CRect rect;
    GT::CRect fitted;
  };
  // A rectangle too wide for the bounds is first cut to 100 wide and then moved. In the last case,
  // 150..300 becomes 0..100, and rows 150..200 (50 high) shift up to end at 80, giving 30..80.
  const Case cases[] = {
      {{10, 10, 50, 50}, {10, 10, 50, 50}},  // already inside
      {{-20, -5, 500, 400}, {0, 0, 100, 80}},  // larger than the bounds: exactly the bounds
      {{-30, 10, 10, 30}, {0, 10, 40, 30}},  // left of the bounds
      {{10, -30, 30, 10}, {10, 0, 30, 40}},  // above
      {{90, 10, 130, 30}, {60, 10, 100, 30}},  // right of
      {{10, 70, 30, 100}, {10, 50, 30, 80}},  // below
      {{150, 150, 300, 200}, {0, 30, 100, 80}},  // wider and off the corner
  };
  for (const Case& c : cases) {
    const GT::CRect r = UL::FitRectInto(c.rect, bounds);
    EXPECT_EQ(r, c.fitted) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

TEST(OverlapsAny, EdgesDoNotCountAndAnEmptyListNeverOverlaps) {
  const std::vector<GT::CRect> list = {{0, 0, 10, 10}, {20, 20, 30, 30}};
  EXPECT_FALSE(UL::OverlapsAny({}, GT::CRect(0, 0, 100, 100)));
  EXPECT_TRUE(UL::OverlapsAny(list, GT::CRect(5, 5, 6, 6)));
  // The 29..40 square shares exactly one pixel, 29..30, with the second rectangle, and that is
  // enough to overlap.
  EXPECT_TRUE(UL::OverlapsAny(list, GT::CRect(29, 29, 40, 40)));
  EXPECT_FALSE(UL::OverlapsAny(list, GT::CRect(10, 0, 20, 10)));  // touches at an edge
  // The 12..18 square lies in the gap between the two listed rectangles.
  EXPECT_FALSE(UL::OverlapsAny(list, GT::CRect(12, 12, 18, 18)));
  EXPECT_FALSE(UL::OverlapsAny(list, GT::CRect(5, 5, 5, 9)));  // empty rectangle
}

TEST(WindowSizes, FrameIsKeptAndScreenFitKeepsAspect) {
  // The frame is the outer size minus the inner size: 108x130 minus 100x100 gives 8x30. Added to
  // 300x200, that makes 308x230.
  EXPECT_EQ(UL::GrowByFrame(GT::CSize(300, 200), GT::CSize(108, 130), GT::CSize(100, 100)),
            GT::CSize(308, 230));
  // Screen 1280x1024, frame 8x30, inner 400x200 (aspect 2000): height-bound gives 994 high.
  EXPECT_EQ(
      UL::FitInnerToScreen(GT::CSize(1280, 1024), GT::CSize(408, 230), GT::CSize(400, 200), false),
      GT::CSize(1272, 994));
  // Keeping the 2:1 aspect, the 1272 width left after the frame binds first: 1272 / 2 gives 636
  // high, which is under the 994 available.
  EXPECT_EQ(
      UL::FitInnerToScreen(GT::CSize(1280, 1024), GT::CSize(408, 230), GT::CSize(400, 200), true),
      GT::CSize(1272, 636));
  // A 1:4 inner size is height-bound: 994 high gives 994 / 4 = 248.5, and the result is 248 wide.
  EXPECT_EQ(
      UL::FitInnerToScreen(GT::CSize(1280, 1024), GT::CSize(108, 430), GT::CSize(100, 400), true),
      GT::CSize(248, 994));
}

TEST(CenterOver, CentresInTheArea) {
  // The point is the area's origin plus half the spare room: (300 - 100) / 2 = 100 and (150 - 50)
  // / 2 = 50.
  EXPECT_EQ(UL::CenterOver(GT::CSize(100, 50), GT::CRect(0, 0, 300, 150)), GT::CPoint(100, 50));
  EXPECT_EQ(UL::CenterOver(GT::CSize(100, 50), GT::CRect(-200, 10, 0, 60)), GT::CPoint(-150, 10));
  // A size larger than the area gives negative offsets: (200 - 400) / 2 = -100. The result is not
  // clamped to the area.
  EXPECT_EQ(UL::CenterOver(GT::CSize(400, 300), GT::CRect(0, 0, 200, 100)), GT::CPoint(-100, -100));
}

}  // namespace
