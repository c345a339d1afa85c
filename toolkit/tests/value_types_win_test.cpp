/*
 * Checks conversion of CRect, CPoint and CSize to and from the Win32 RECT, POINT and SIZE records
 * and the GDI+ Point and Rect. Win32 records are copied member by member with no reordering. GDI+
 * rectangles convert between width and height on one side and right and bottom edges on the other.
 */
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include "toolkit/value_types.h"

TEST(ValueTypesWin, RecordsCopyMemberByMemberWithoutNormalising) {
  RECT r{10, 20, 0, 5};
  const GT::CRect rect = GT::CRect::FromRECT(r);
  EXPECT_EQ(rect, GT::CRect(10, 20, 0, 5));
  EXPECT_EQ(rect.Width(), -10);
  RECT back{};
  rect.ToRECT(back);
  EXPECT_EQ(back.left, 10);
  EXPECT_EQ(back.bottom, 5);

  POINT p{-3, 7};
  const GT::CPoint point = GT::CPoint::FromPOINT(p);
  EXPECT_EQ(point, GT::CPoint(-3, 7));
  const Gdiplus::Point gp = point.ToGdiplusPoint();
  EXPECT_EQ(gp.X, -3);
  EXPECT_EQ(gp.Y, 7);

  SIZE s{4, 9};
  SIZE s2{};
  GT::CSize::FromSIZE(s).ToSIZE(s2);
  EXPECT_EQ(s2.cx, 4);
  EXPECT_EQ(s2.cy, 9);
}

TEST(ValueTypesWin, GdiplusRectUsesWidthAndHeight) {
  const GT::CRect rect = GT::CRect::FromGdiplusRect(Gdiplus::Rect(5, 5, 10, 20));
  // X 5 plus width 10 gives right 15, and Y 5 plus height 20 gives bottom 25.
  EXPECT_EQ(rect, GT::CRect(5, 5, 15, 25));
  const Gdiplus::Rect back = rect.ToGdiplusRect();
  EXPECT_EQ(back.X, 5);
  EXPECT_EQ(back.Y, 5);
  EXPECT_EQ(back.Width, 10);
  EXPECT_EQ(back.Height, 20);
}
