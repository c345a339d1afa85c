// The level meter painted through the window library into a memory bitmap and read back: the
// lit part from the engine's peak, its edge fading into the background.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app_controls_fixture.h"
#include "gui_harness.h"
#include "image_files.h"
#include "app/controls/app_controls.h"
#include "ul/draw_info_win.h"
#include "ul/gdiplus_win.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// Row y of the meter's picture: red E0, green 10, blue 2y, so that a pixel tells its source row.
uint32_t RowColour(int y) { return 0xE01000u | static_cast<uint32_t>(2 * y); }

// The colour blended at alpha a (0-255) over white, channel by channel.
uint32_t OverWhite(uint32_t c, int a) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int channel = static_cast<int>((c >> shift) & 0xFF);
    out |= static_cast<uint32_t>((channel * a + 255 * (255 - a)) / 255) << shift;
  }
  return out;
}

// Every channel within 2 of the other colour's.
bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift <= 16; shift += 8)
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2)
      return false;
  return true;
}

class MeterDrawTest : public AppControlsTest {
 protected:
  void SetUp() override {
    AppControlsTest::SetUp();
    QelSetViewPlatform(&QelGetWindowLibraryPlatform());
    const std::string folder = std::string(VELTRA_TEST_TMP_DIR) + "/app_controls_draw";
    CreateDirectoryA(folder.c_str(), nullptr);
    CQelEnvironment::GetInstance().scriptFolder = folder;
    std::vector<ULTest::CRgba> rows(20 * 100);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 20; ++x) {
        const uint32_t c = RowColour(y);
        rows[static_cast<size_t>(y * 20 + x)] =
            ULTest::CRgba{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                          static_cast<uint8_t>(c), 255};
      }
    ASSERT_TRUE(ULTest::WriteBmp24(folder + "/b1.bmp", 20, 100, rows));
  }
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

TEST_F(MeterDrawTest, PeakLightsTheBarWithAFadingEdge) {
  ASSERT_TRUE(
      Build("<control><type>barGraphX</type><name>m</name><position>0,0</position>"
            "<size>20,100</size><bitmapRef>b1</bitmapRef><fade>3</fade></control>"))
      << TakeMonitor();
  auto& meter = Control<CBarGraphControl>("m");
  m_engine->Peak(0.1f, 0.0f);  // step 666: 66 of 100 rows lit, from row 34 down
  Tick(meter);
  ASSERT_EQ(meter.GetBarRect().top, 34);

  ULTest::CDibSurface surface(40, 120, kWhite);
  Paint(surface);
  EXPECT_EQ(surface.At(10, 20), kWhite);  // above the bar
  EXPECT_EQ(surface.At(10, 33), kWhite);
  // The fading lines at the top of the lit part: the last one fully transparent.
  EXPECT_EQ(surface.At(10, 34), kWhite);
  EXPECT_TRUE(Near(surface.At(10, 35), OverWhite(RowColour(35), 85)))
      << std::hex << surface.At(10, 35);
  EXPECT_TRUE(Near(surface.At(10, 36), OverWhite(RowColour(36), 170)))
      << std::hex << surface.At(10, 36);
  // Below them each row shows its own source row.
  for (int y : {37, 50, 99}) EXPECT_EQ(surface.At(10, y), RowColour(y)) << y;
  EXPECT_EQ(surface.At(19, 60), RowColour(60));
  EXPECT_EQ(surface.At(20, 60), kWhite);  // right of the meter

  // Silence: with no decay the bar is empty at the next tick.
  Tick(meter);
  ULTest::CDibSurface after(40, 120, kWhite);
  Paint(after);
  EXPECT_EQ(after.At(10, 99), kWhite);
}

TEST_F(MeterDrawTest, HorizontalBarFadesAtItsRightEdge) {
  ASSERT_TRUE(
      Build("<control><type>barGraphX</type><name>m</name><position>0,0</position>"
            "<size>20,100</size><bitmapRef>b1</bitmapRef><direction>1</direction>"
            "<fade>2</fade></control>"))
      << TakeMonitor();
  auto& meter = Control<CBarGraphControl>("m");
  meter.UpdateBar(999, 500);  // 10 columns lit
  ULTest::CDibSurface surface(40, 120, kWhite);
  Paint(surface);
  EXPECT_EQ(surface.At(0, 50), RowColour(50));
  EXPECT_EQ(surface.At(7, 50), RowColour(50));
  EXPECT_TRUE(Near(surface.At(8, 50), OverWhite(RowColour(50), 128)))
      << std::hex << surface.At(8, 50);
  EXPECT_EQ(surface.At(9, 50), kWhite);  // alpha 0
  EXPECT_EQ(surface.At(10, 50), kWhite);
}

}  // namespace
