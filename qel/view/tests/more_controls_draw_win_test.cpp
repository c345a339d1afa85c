// Bars, the keyboard and the scroll knob painted through the window library into a memory
// bitmap and read back.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_harness.h"
#include "image_files.h"
#include "more_controls_fixture.h"
#include "qel/view/keyboard_control.h"
#include "ul/draw_info_win.h"
#include "ul/gdiplus_win.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xE01010;
constexpr uint32_t kGrey = 0xC0C0C0;  // white keys, unlit
constexpr uint32_t kYellow = 0xF0F000;  // white keys, lit
constexpr uint32_t kDark = 0x202020;  // black keys, unlit
constexpr uint32_t kBlue = 0x1010F0;  // black keys, lit

ULTest::CRgba Rgba(uint32_t c) {
  return ULTest::CRgba{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                       static_cast<uint8_t>(c), 255};
}

class MoreControlsDrawTest : public MoreControlsTest {
 protected:
  void SetUp() override {
    MoreControlsTest::SetUp();
    QelSetViewPlatform(&QelGetWindowLibraryPlatform());
    QelSetShapeDrawer(nullptr);
    const std::string folder = std::string(VELTRA_TEST_TMP_DIR) + "/more_controls_draw";
    CreateDirectoryA(folder.c_str(), nullptr);
    CQelEnvironment::GetInstance().scriptFolder = folder;
    ASSERT_TRUE(ULTest::WriteBmp24(folder + "/bar.bmp", 20, 100,
                                   std::vector<ULTest::CRgba>(20 * 100, Rgba(kRed))));
    // Unlit and lit white keys (20 x 100), then unlit and lit black keys (12 x 60).
    std::vector<ULTest::CRgba> keys(64 * 100, Rgba(kWhite));
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 64; ++x) {
        uint32_t c = x < 20 ? kGrey : x < 40 ? kYellow : x < 52 ? kDark : kBlue;
        if (x >= 40 && y >= 60) c = kWhite;
        keys[static_cast<size_t>(y * 64 + x)] = Rgba(c);
      }
    ASSERT_TRUE(ULTest::WriteBmp24(folder + "/keys.bmp", 64, 100, keys));
  }
  // Paints the root panel onto a white surface.
  void Paint(ULTest::CDibSurface& surface) {
    {
      UL::CDrawInfo info(surface.GetDC());
      m_root->Draw(info);
      if (info.GetGraphics()) info.GetGraphics()->Flush(Gdiplus::FlushIntentionSync);
    }
    GdiFlush();
  }
  UL::CGdiplusScope m_gdiplus;
};

std::string ChromaticRects() {
  std::string text;
  for (int c = 0; c < 14; ++c) {
    const bool black = c == 1 || c == 3 || c == 6 || c == 8 || c == 10;
    text += "<chromaticRect>" + std::to_string(c) + ",0," + (black ? "40,0,52,60" : "0,0,20,100") +
            "</chromaticRect><chromaticRect>" + std::to_string(c) + ",1," +
            (black ? "52,0,64,60" : "20,0,40,100") + "</chromaticRect>";
  }
  return text;
}

TEST_F(MoreControlsDrawTest, BarsKeysAndKnobReachTheBitmap) {
  ASSERT_NE(
      Build("<bitmap><name>bar</name></bitmap><bitmap><name>keys</name></bitmap>",
            "<control><type>barGraph</type><name>g</name><position>0,0</position><size>20,100</"
            "size><bitmapRef>bar</bitmapRef><valueRef>vm.vs.e</valueRef><valueRef>vm.vs.b</"
            "valueRef></control>"
            "<control><type>keyboardX</type><name>k</name><position>30,0</position><size>160,100</"
            "size><bitmapRef>keys</bitmapRef><keyRange>60,72</keyRange>" +
                ChromaticRects() +
                "<valueRef>ms.ch[0].note</valueRef><valueRef>vm.vs.sshift</valueRef>"
                "<valueRef>vm.vs.four</valueRef><valueRef>vm.vs.four</valueRef><valueRef>vm.vs."
                "four</valueRef></control>"
                "<control><type>barSlider</type><name>s</name><position>0,120</position><size>130,"
                "20</size><direction>1</direction><valueRef>vm.vs.f</valueRef><baseValue>64</"
                "baseValue><barColor>0,128,0</barColor><baseLineColor>255,0,255</"
                "baseLineColor></control>"
                "<control><type>scroll</type><name>r</name><position>200,0</position><size>20,200</"
                "size><knobColor>0,0,255</knobColor>"
                "<currentRangeLowerValueRef>vm.vs.c</currentRangeLowerValueRef>"
                "<currentRangeUpperValueRef>vm.vs.d</currentRangeUpperValueRef>"
                "<scrollRangeLowerValueRef>vm.vs.a</scrollRangeLowerValueRef>"
                "<scrollRangeUpperValueRef>vm.vs.shift</scrollRangeUpperValueRef>"
                "<operatedValueRef>vm.vs.wide</operatedValueRef></control>"),
      nullptr)
      << TakeMonitor();
  SetNumber("vm.vs.e", 100);  // the bar's maximum
  SetNumber("vm.vs.b", 30);  // its level
  SetNumber("vm.vs.shift", 99);  // the scroll range 0 to 99 over [45, 54]
  SetNumber("vm.vs.c", 45);
  SetNumber("vm.vs.d", 54);
  SetNumber("vm.vs.f", 70);  // the bar slider
  // Key 62 clicked: lit.
  auto& keyboard = Control<CQelKeyboardControl>("k");
  Mouse(keyboard, UL::CMouseEvent::kDown, 30 + 30, 90);

  ULTest::CDibSurface surface(240, 220, kWhite);
  Paint(surface);
  // The bar graph: lit from y = 70 down.
  EXPECT_EQ(surface.At(10, 69), kWhite);
  EXPECT_EQ(surface.At(10, 71), kRed);
  EXPECT_EQ(surface.At(10, 99), kRed);
  // The keyboard: key 60 unlit, key 62 lit; black key 61 over key 60, and key 62 drawn after
  // it over its right half.
  EXPECT_EQ(surface.At(35, 80), kGrey);
  EXPECT_EQ(surface.At(60, 80), kYellow);
  EXPECT_EQ(surface.At(46, 30), kDark);
  EXPECT_EQ(surface.At(52, 30), kYellow);
  EXPECT_EQ(surface.At(188, 80), kGrey) << "the last key";
  // The bar slider: base line at x 65 to 67, bar from 67 to 73.
  EXPECT_EQ(surface.At(66, 130), 0xFF00FFu);
  EXPECT_EQ(surface.At(70, 130), 0x008000u);
  EXPECT_EQ(surface.At(75, 130), kWhite);
  EXPECT_EQ(surface.At(60, 130), kWhite);
  // The scroll knob: 18 long at y 91.
  EXPECT_EQ(surface.At(210, 90), kWhite);
  EXPECT_EQ(surface.At(210, 95), 0x0000FFu);
  EXPECT_EQ(surface.At(210, 108), 0x0000FFu);
  EXPECT_EQ(surface.At(210, 110), kWhite);

  // Released: the key goes dark again.
  Mouse(keyboard, UL::CMouseEvent::kUp, 60, 90);
  Paint(surface);
  EXPECT_EQ(surface.At(60, 80), kGrey);
}

}  // namespace
