// A knob and a slider drawn through the window library into a memory bitmap and read back: the
// knob shows the state of its index, the slider's knob picture sits at the index's place.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_harness.h"
#include "image_files.h"
#include "qel/view/knob.h"
#include "qel/view/slider.h"
#include "ul/draw_info_win.h"
#include "ul/gdiplus_win.h"
#include "view_fixture.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
// One colour per knob state, and the slider's knob.
constexpr uint32_t kStates[] = {0xC00000, 0x00C000, 0x0000C0, 0xC0C000};
constexpr uint32_t kThumb = 0x804020;

ULTest::CRgba Rgba(uint32_t c) {
  return {uint8_t(c >> 16), uint8_t((c >> 8) & 0xFF), uint8_t(c & 0xFF), 255};
}

class DragControlDrawTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    QelSetViewPlatform(&QelGetWindowLibraryPlatform());
    CQelControlFactory::SetInstance(nullptr);
    const std::string folder = std::string(VELTRA_TEST_TMP_DIR) + "/drag_draw";
    CreateDirectoryA(folder.c_str(), nullptr);
    CQelEnvironment::GetInstance().scriptFolder = folder;
    // Four 10 by 10 states stacked top to bottom.
    std::vector<ULTest::CRgba> dial;
    for (uint32_t c : kStates) dial.insert(dial.end(), 100, Rgba(c));
    ASSERT_TRUE(ULTest::WriteBmp24(folder + "/dial.bmp", 10, 40, dial));
    ASSERT_TRUE(ULTest::WriteBmp24(folder + "/thumb.bmp", 6, 8,
                                   std::vector<ULTest::CRgba>(48, Rgba(kThumb))));
  }
  UL::CGdiplusScope m_gdiplus;
};

TEST_F(DragControlDrawTest, KnobShowsTheStateOfItsIndexAndSliderItsKnobAtTheIndex) {
  ASSERT_TRUE(Load(R"(<script>
    <structType><type>s</type><name>vs</name>
      <value><type>int1x7</type><name>x</name><range>0,3</range><default>0</default></value>
    </structType>
    <structType><type>m</type><name>vm</name><address>00</address>
      <struct><type>s</type></struct></structType>
    <struct><type>m</type></struct>
    <bitmap><name>dial</name><stateCount>4</stateCount></bitmap>
    <bitmap><name>thumb</name></bitmap>
    <panelType><type>t</type><name>main</name><size>100,60</size>
      <control><type>knob</type><name>k</name><position>10,10</position>
        <valueRef>vm.vs.x</valueRef><bitmapRef>dial</bitmapRef></control>
      <control><type>slider</type><name>s</name><position>60,0</position><size>10,40</size>
        <valueRef>vm.vs.x</valueRef><bitmapRef>thumb</bitmapRef></control>
    </panelType>
    <panel><type>t</type></panel></script>)"))
      << TakeMonitor();
  CQelSystemObject* o = Open();
  ASSERT_NE(o, nullptr) << TakeMonitor();
  CQelRootPanel* main = Views(o).FindRootPanel("main");
  main->RequestOpen();

  struct Case {
    int32_t index;
    int32_t thumbTop;  // the slider's knob: 8 high on a 40-pixel track, index 0 at the bottom
  };
  for (const Case& t : {Case{0, 32}, Case{2, 11}, Case{3, 0}}) {
    Set(o, "vm.vs.x", t.index);
    ULTest::CDibSurface surface(100, 60, kWhite);
    {
      UL::CDrawInfo info(surface.GetDC());
      main->Draw(info);
      if (info.GetGraphics()) info.GetGraphics()->Flush(Gdiplus::FlushIntentionSync);
    }
    GdiFlush();
    EXPECT_EQ(surface.At(10, 10), kStates[t.index]) << t.index;
    EXPECT_EQ(surface.At(19, 19), kStates[t.index]) << t.index;
    EXPECT_EQ(surface.At(20, 15), kWhite) << t.index;
    EXPECT_EQ(surface.At(15, 20), kWhite) << t.index;
    // The slider's knob is 6 wide, centred on the 10-pixel track: x 62 to 67.
    EXPECT_EQ(surface.At(62, t.thumbTop), kThumb) << t.index;
    EXPECT_EQ(surface.At(67, t.thumbTop + 7), kThumb) << t.index;
    EXPECT_EQ(surface.At(61, t.thumbTop + 3), kWhite) << t.index;
    EXPECT_EQ(surface.At(64, t.thumbTop + 8), kWhite) << t.index;
    if (t.thumbTop > 0) {
      EXPECT_EQ(surface.At(64, t.thumbTop - 1), kWhite) << t.index;
    }
  }
}

}  // namespace
