// The verification dialog's window-free rules: its kept position, the layout of its items, the
// remembered maximised state and the number functions beside them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/standalone/verify_buffer_dialog.h"
#include "testing/memory_profile.h"

namespace {

// With a 1920 x 1080 screen, "-50,100,400,300" keeps its 450 width and moves right by 50.
// "1800,900,2100,1000" sticks out by 180 and moves left by that. "10,20" keeps the current right
// and bottom of 430 and 300. Text with no number returns false and leaves `current` unchanged.
TEST(VerifyDialogPositionTest, KeptPositionIsReadOverTheCurrentOneAndFittedToTheScreen) {
  struct Case {
    const char* text;
    bool read;
    GT::CRect expected;
  };
  const GT::CRect screen(0, 0, 1920, 1080);
  const GT::CRect current(100, 100, 430, 300);
  // clang-format off
  const Case cases[] = {
    {"10,20,340,220",     true,  {10, 20, 340, 220}},
    {"-50,100,400,300",   true,  {0, 100, 450, 300}},   // moved in with its width
    {"1800,900,2100,1000", true, {1620, 900, 1920, 1000}},
    {"10,20",             true,  {10, 20, 430, 300}},   // missing edges stay
    {"-10,-10,3000,2000", true,  {0, 0, 1920, 1080}},   // shrunk to the screen
    {"",                  false, {100, 100, 430, 300}},
    {"left",              false, {100, 100, 430, 300}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GT::CRect rect = current;
    EXPECT_EQ(RestoreDialogPosition(c.text, screen, rect), c.read);
    // Compared as text, so a mismatch shows all four edges.
    EXPECT_EQ(FormatDialogPosition(rect), FormatDialogPosition(c.expected));
  }
  EXPECT_EQ(FormatDialogPosition({-5, 6, 70, 80}), "-5,6,70,80");
}

// The client grows by dx 40 and dy 30. Moving shifts both edges, for example 10 + 40 = 50 and 60 +
// 40 = 100, while sizing shifts only right or bottom.
TEST(VerifyDialogLayoutTest, ItemsFollowTheClientSizeByTheirFlags) {
  struct Case {
    uint32_t flags;
    GT::CRect expected;
  };
  // Client 300 x 200 grown to 340 x 230 from the item at 10,20 - 60,40.
  // clang-format off
  const Case cases[] = {
    {0,                           {10, 20, 60, 40}},
    {kResizeMoveX | kResizeMoveY, {50, 50, 100, 70}},
    {kResizeSizeX | kResizeSizeY, {10, 20, 100, 70}},
    {kResizeMoveX | kResizeSizeY, {50, 20, 100, 70}},
    {kResizeSizeX,                {10, 20, 100, 40}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    const CDialogResizeItem item{1, c.flags, {10, 20, 60, 40}};
    EXPECT_EQ(FormatDialogPosition(LayOutResizeItem(item, {300, 200}, {340, 230})),
              FormatDialogPosition(c.expected));
  }
  // Shrinking works the same way with negative deltas. The grip at 280,180 - 300,200 with a 250 x
  // 150 client moves by -50 on each axis.
  const CDialogResizeItem grip{2, kResizeMoveX | kResizeMoveY, {280, 180, 300, 200}};
  EXPECT_EQ(FormatDialogPosition(LayOutResizeItem(grip, {300, 200}, {250, 150})),
            "230,130,250,150");
}

// An absent key reads as false, and each window name has its own key.
TEST(WindowMaximizedTest, KeptPerWindowName) {
  CMemoryProfile profile;
  EXPECT_FALSE(LoadWindowMaximized("Editor", profile));
  SaveWindowMaximized("Editor", true, profile);
  EXPECT_EQ(profile.values["IsWindowMaximized/Editor"], "1");
  EXPECT_TRUE(LoadWindowMaximized("Editor", profile));
  EXPECT_FALSE(LoadWindowMaximized("Other", profile));
  SaveWindowMaximized("Editor", false, profile);
  EXPECT_EQ(profile.values["IsWindowMaximized/Editor"], "0");
  EXPECT_FALSE(LoadWindowMaximized("Editor", profile));
}

TEST(WindowNumbersTest, RoundingAndLimits) {
  // Halves go away from zero. -3e9 is limited to -2147483647, not to the lowest int32_t.
  EXPECT_EQ(RoundToInt(2.5f), 3);
  EXPECT_EQ(RoundToInt(-2.5f), -3);
  EXPECT_EQ(RoundToInt(-3e9f), -2147483647);
  EXPECT_EQ(RoundToIntIn(2.5, 0, 10), 3);
  EXPECT_EQ(RoundToIntIn(-2.5, -10, 10), -3);
  EXPECT_EQ(RoundToIntIn(12.6, 0, 10), 10);
  EXPECT_EQ(RoundToIntIn(-0.6, 0, 10), 0);
  // NaN falls to the low limit.
  EXPECT_EQ(RoundToIntIn(std::nan(""), 4, 10), 4);
  // Truncation goes toward zero, so -2.9 gives -2.
  EXPECT_EQ(TruncateToIntIn(2.9, 0, 10), 2);
  EXPECT_EQ(TruncateToIntIn(-2.9, -10, 10), -2);
  EXPECT_EQ(TruncateToIntIn(1e12, 0, 100), 100);
  EXPECT_EQ(LimitToRange(1.5f, 0.0, 1.0), 1.0);
  EXPECT_EQ(LimitToRange(-1.5f, 0.0, 1.0), 0.0);
  EXPECT_EQ(LimitToRange(0.25f, 0.0, 1.0), 0.25);
  // The nearest float to 4294967295 is 2^32.
  EXPECT_EQ(UnsignedToFloat(4294967295u), 4294967296.0f);
}

}  // namespace
