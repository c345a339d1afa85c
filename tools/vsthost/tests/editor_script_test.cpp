// The editor script's steps and the screenshot file, without windows.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "tools/vsthost/editor_host.h"

namespace VstHost {
namespace {

TEST(EditorScript, ReadsEveryStep) {
  std::vector<EditorAction> script;
  std::string error;
  ASSERT_TRUE(
      ParseEditorScript("# a drag and a wheel turn\n"
                        "click 10 20\npress 1 2\nmove 3 4 # to the right\nrelease 5 6\n"
                        "\nwheel 7 8 -2\nidle 3\nclose\nopen\nscreenshot out.bmp\nwait 250\n",
                        script, error))
      << error;
  // Twelve lines give ten steps: the comment line and the blank line yield none, and the trailing
  // "# to the right" is dropped from the move.
  ASSERT_EQ(script.size(), 10u);
  using K = EditorAction;
  const EditorAction::Kind kinds[] = {K::kClick, K::kPress, K::kMove, K::kRelease,    K::kWheel,
                                      K::kIdle,  K::kClose, K::kOpen, K::kScreenshot, K::kWait};
  for (size_t i = 0; i < script.size(); ++i) EXPECT_EQ(script[i].kind, kinds[i]) << i;
  // The first step is the click, whose two numbers become x and y.
  EXPECT_EQ(script[0].x, 10);
  EXPECT_EQ(script[0].y, 20);
  // Index 4 is the wheel, 5 the idle, 8 the screenshot and 9 the wait; each single number lands in
  // amount.
  EXPECT_EQ(script[4].amount, -2);
  EXPECT_EQ(script[5].amount, 3);
  EXPECT_EQ(script[8].path, "out.bmp");
  EXPECT_EQ(script[9].amount, 250);
}

TEST(EditorScript, RefusesBadLinesWithTheirNumber) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Errors name the 1-based line of the bad step, as in the second case. Negative idle or wait
  // counts, a missing or non-numeric coordinate, a wheel without its amount and an over-large
  // coordinate such as 99999 are all refused as bad numbers.
  const Case cases[] = {
      {"click 1 2\njump 1 2\n", "line 2: unknown step jump"},
      {"click 1\n", "line 1: bad numbers for click"},
      {"click 1 x\n", "line 1: bad numbers for click"},
      {"wheel 1 2\n", "line 1: bad numbers for wheel"},
      {"click 1 2 3\n", "line 1: unexpected 3"},
      {"idle -1\n", "line 1: bad numbers for idle"},
      {"wait -5\n", "line 1: bad numbers for wait"},
      {"click 99999 0\n", "line 1: bad numbers for click"},
      {"screenshot\n", "line 1: screenshot needs a file"},
  };
  for (const Case& c : cases) {
    std::vector<EditorAction> script;
    std::string error;
    EXPECT_FALSE(ParseEditorScript(c.text, script, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(EditorScreenshot, WritesBottomUpBgrRowsPaddedToFourBytes) {
  Image image;
  image.width = 2;
  image.height = 2;
  // Pixels are 0xRRGGBB values in rows from the top, so the first two make the top row.
  image.pixels = {0x112233, 0x445566, 0x778899, 0xAABBCC};
  const std::string path = std::string(VELTRA_TEST_TMP_DIR) + "/editor_screenshot.bmp";
  std::string error;
  ASSERT_TRUE(WriteBmp(path, image, error)) << error;
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  // A 54-byte header, then two rows of two 3-byte pixels, each row of 6 bytes padded to 8.
  ASSERT_EQ(file.size(), 54u + 2 * 8);
  EXPECT_EQ(file[0], 'B');
  // Offset 28 is the bits-per-pixel field of the BMP info header.
  EXPECT_EQ(file[28], 24);
  // The bottom row comes first: 778899 then AABBCC, blue first, two bytes of padding.
  const uint8_t rows[] = {0x99, 0x88, 0x77, 0xCC, 0xBB, 0xAA, 0, 0,
                          0x33, 0x22, 0x11, 0x66, 0x55, 0x44, 0, 0};
  // Pixel data starts right after the 54-byte header.
  EXPECT_TRUE(std::equal(std::begin(rows), std::end(rows), file.begin() + 54));
  // An image with no width, height or pixels is refused.
  EXPECT_FALSE(WriteBmp(path, Image{}, error));
}

}  // namespace
}  // namespace VstHost
