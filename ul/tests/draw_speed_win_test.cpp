// Drawing speed under wine: a 64-state knob strip with alpha and the text writer shortening a
// text. The figures are printed and kept as test properties; the bounds only catch a
// collapse. Under wine every GDI+ fill on a device context costs about a millisecond, which
// is what a text with a background mostly measures.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "gui_harness.h"
#include "image_files.h"
#include "ul/draw_info_win.h"
#include "ul/gdiplus_win.h"
#include "ul/picture_win.h"
#include "ul/text_writer_win.h"

#ifdef DrawText
#undef DrawText
#endif
#ifdef DrawState
#undef DrawState
#endif

namespace {

using Clock = std::chrono::steady_clock;

template <typename Draw>
double DrawsPerSecond(int count, Draw draw) {
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < count; ++i) draw(i);
  GdiFlush();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return count / seconds;
}

TEST(DrawSpeed, KnobStripAndShortenedText) {
  UL::CGdiplusScope gdiplus;
  ULTest::CDibSurface surface(400, 300);
  UL::CDrawInfo info(surface.GetDC());

  // 64 states of 48 x 48 side by side, translucent at the edges.
  constexpr int kState = 48, kStates = 64;
  std::vector<ULTest::CRgba> pixels(static_cast<size_t>(kState) * kStates * kState);
  for (int y = 0; y < kState; ++y)
    for (int x = 0; x < kState * kStates; ++x)
      pixels[static_cast<size_t>(y) * kState * kStates + x] = {
          static_cast<uint8_t>(x), static_cast<uint8_t>(y * 5), 90,
          static_cast<uint8_t>((x % kState) * 5)};
  const std::string root = std::string(VELTRA_TEST_TMP_DIR);
  CreateDirectoryA(root.c_str(), nullptr);
  const std::string path = root + "/knob_strip.png";
  ASSERT_TRUE(ULTest::WritePngRgba(path, kState * kStates, kState, pixels));
  UL::CStatePicture knob(kStates, true, false);
  ASSERT_TRUE(knob.GetPicture().LoadFile(path));
  const double knobRate = DrawsPerSecond(
      4000, [&](int i) { knob.DrawState(info, GT::CPoint(i % 300, (i / 7) % 200), i % kStates); });

  // The shortening alone, and with a translucent background (a GDI+ fill each draw).
  const std::string text = "Filter envelope amount, key follow and velocity";
  double textRates[2] = {};
  for (int background = 0; background < 2; ++background) {
    UL::CTextWriter writer;
    ASSERT_TRUE(writer.Create("Arial", 12, GT::CColor(0, 0, 0),
                              GT::CColor(255, 255, 255, background ? 128 : 0), false, 2, 1, true));
    textRates[background] = DrawsPerSecond(1000, [&](int i) {
      writer.DrawText(info, GT::CRect(10, 10 + i % 200, 130, 30 + i % 200), text);
    });
  }

  std::printf("knob strip (64 states, 48x48, alpha): %.0f draws/s\n", knobRate);
  std::printf("text writer shortening 48 chars into 120 px: %.0f draws/s, %.0f with a background\n",
              textRates[0], textRates[1]);
  RecordProperty("knob_draws_per_second", static_cast<int>(knobRate));
  RecordProperty("text_draws_per_second", static_cast<int>(textRates[0]));
  RecordProperty("text_with_background_draws_per_second", static_cast<int>(textRates[1]));
  EXPECT_GT(knobRate, 1000.0);
  EXPECT_GT(textRates[0], 1000.0);
  EXPECT_GT(textRates[1], 100.0);
}

TEST(GdiplusRecord, RunsWhileAnyUserLives) {
  UL::CGdiplusRecord& record = UL::CGdiplusRecord::GetInstance();
  ASSERT_FALSE(record.IsStarted());  // no user yet in this test
  {
    UL::CGdiplusScope module;
    EXPECT_TRUE(record.IsStarted());
    { UL::CPicture picture; }
    EXPECT_TRUE(record.IsStarted());  // the last picture going does not stop the module's use
  }
  EXPECT_FALSE(record.IsStarted());
  {
    UL::CPicture picture;
    EXPECT_FALSE(record.IsStarted());  // started only when needed
    EXPECT_FALSE(picture.LoadFile(std::string(VELTRA_TEST_TMP_DIR) + "/no_such_picture.png"));
    EXPECT_TRUE(record.IsStarted());
  }
  EXPECT_FALSE(record.IsStarted());
}

}  // namespace
