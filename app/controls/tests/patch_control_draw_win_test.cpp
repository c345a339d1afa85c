// The patch grid painted through the window library into a memory bitmap and read back: the
// writers' backgrounds show which cells each writer drew, their ink that the texts reached it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "gui_harness.h"
#include "patch_control_fixture.h"
#include "ul/draw_info_win.h"
#include "ul/gdiplus_win.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGrey = 0xC8C8C8;  // the patches' background
constexpr uint32_t kYellow = 0xFFFF00;  // the current and the dragged patch
constexpr uint32_t kBlue = 0x0000FF;  // the patches' ink
constexpr uint32_t kRed = 0xFF0000;  // the current patch's ink
constexpr uint32_t kGreen = 0x00C000;  // the focus line

class PatchGridDrawTest : public PatchGridTest {
 protected:
  void SetUp() override {
    PatchGridTest::SetUp();
    QelSetViewPlatform(&QelGetWindowLibraryPlatform());
  }
  // 400 x 256 at (0, 0): overview cells of 100 x 16, list rows of 400 x 4.
  CPatchControl& BuildPainted(int32_t role) {
    const std::string writers =
        "<textWriter><name>plain</name><fontFaceName>Arial</fontFaceName><fontHeight>12</"
        "fontHeight><fontColor>0,0,255</fontColor><backColor>200,200,200</backColor></"
        "textWriter>"
        "<textWriter><name>current</name><fontFaceName>Arial</fontFaceName><fontHeight>12</"
        "fontHeight><fontColor>255,0,0</fontColor><backColor>255,255,0</backColor></textWriter>"
        "<textWriter><name>editor</name><fontFaceName>Arial</fontFaceName></textWriter>";
    const std::string grid =
        "<control><type>patch</type><name>g</name><position>0,0</position><size>400,256</"
        "size><role>" +
        std::to_string(role) + "</role><activeColor>0,192,0</activeColor>" + kWriterRefs +
        kValueRefs + "</control>";
    EXPECT_NE(Build(writers, grid), nullptr) << TakeMonitor();
    m_library.m_instance = m_object;
    return Control<CPatchControl>("g");
  }
  void Paint(ULTest::CDibSurface& surface) {
    {
      UL::CDrawInfo info(surface.GetDC());
      m_root->Draw(info);
      if (info.GetGraphics()) info.GetGraphics()->Flush(Gdiplus::FlushIntentionSync);
    }
    GdiFlush();
  }
  // Pixels of the colour inside the rectangle.
  static int Count(const ULTest::CDibSurface& surface, const GT::CRect& r, uint32_t colour) {
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) count += surface.At(x, y) == colour;
    return count;
  }
  UL::CGdiplusScope m_gdiplus;
};

TEST_F(PatchGridDrawTest, TheOverviewMarksTheCurrentPatch) {
  m_library.m_current[0] = 17;  // column 1, row 1
  BuildPainted(0);
  ULTest::CDibSurface surface(420, 280, kWhite);
  Paint(surface);
  // Each cell is drawn 3 pixels right and 1 down of its place.
  const GT::CRect current(103, 17, 203, 33);
  EXPECT_EQ(surface.At(190, 30), kYellow);
  EXPECT_GT(Count(surface, current, kRed), 10);
  EXPECT_EQ(Count(surface, current, kBlue), 0);
  const GT::CRect above(103, 1, 203, 17);
  EXPECT_EQ(surface.At(190, 10), kGrey);
  EXPECT_GT(Count(surface, above, kBlue), 10);
  EXPECT_EQ(surface.At(1, 10), kWhite) << "the shift leaves the first columns";
  EXPECT_EQ(surface.At(390, 250), kGrey) << "the last cell, patch 64";
  EXPECT_EQ(Count(surface, GT::CRect(0, 0, 400, 1), kGreen), 0) << "no focus line";
}

TEST_F(PatchGridDrawTest, ADraggedPatchFollowsThePointer) {
  CPatchControl& g = BuildPainted(0);
  // Pressed 10 pixels into patch 3 (column 0, row 3), dragged onto patch 22 (column 1, row 6).
  Mouse(g, UL::CMouseEvent::kDown, 10, 50);
  Mouse(g, UL::CMouseEvent::kMove, 150, 100);
  ULTest::CDibSurface surface(420, 280, kWhite);
  Paint(surface);
  // The preview: a cell of 100 x 16 with its top-left at (140, 98), over the grid (the texts
  // end well before the right side of a cell).
  EXPECT_EQ(surface.At(235, 98), kYellow);
  EXPECT_EQ(surface.At(239, 113), kYellow);
  EXPECT_EQ(surface.At(241, 99), kGrey);
  EXPECT_EQ(surface.At(239, 114), kGrey);
  EXPECT_GT(Count(surface, GT::CRect(140, 98, 240, 114), kRed), 10);
  // Position 3 now shows patch 4 in the plain style; the target cell, drawn at (103, 97), is
  // the current one.
  EXPECT_EQ(surface.At(90, 60), kGrey);
  EXPECT_GT(Count(surface, GT::CRect(103, 97, 140, 113), kYellow), 100);

  Mouse(g, UL::CMouseEvent::kUp, 150, 100);
  Paint(surface);
  EXPECT_EQ(surface.At(235, 98), kGrey) << "the preview is gone";
  EXPECT_EQ(surface.At(239, 113), kGrey);
}

TEST_F(PatchGridDrawTest, AListDrawsTheFocusLineWhileFocused) {
  CPatchControl& g = BuildPainted(3);
  ULTest::CDibSurface surface(420, 280, kWhite);
  Paint(surface);
  EXPECT_EQ(Count(surface, GT::CRect(0, 0, 400, 1), kGreen), 0);
  g.SetFocus(true);
  Paint(surface);
  EXPECT_EQ(Count(surface, GT::CRect(0, 0, 400, 1), kGreen), 400);
  EXPECT_EQ(Count(surface, GT::CRect(0, 1, 400, 2), kGreen), 0);
}

}  // namespace
