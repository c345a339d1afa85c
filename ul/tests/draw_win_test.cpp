// Shapes, pictures, state strips and the text writer drawn into memory bitmaps and read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gui_harness.h"
#include "image_files.h"
#include "ul/draw_info_win.h"
#include "ul/gdiplus_win.h"
#include "ul/graph_drawer.h"
#include "ul/picture_win.h"
#include "ul/text_writer_win.h"

#ifdef DrawText
#undef DrawText
#endif
#ifdef DrawState
#undef DrawState
#endif

namespace {

using ULTest::CDibSurface;
using ULTest::CRgba;

// Colours as CDibSurface::At reports them and Rgb packs them: red in bits 16 to 23, green 8 to 15,
// blue 0 to 7, with no alpha byte. Most surfaces here start as this white, which FindInk treats as
// no ink.
constexpr uint32_t kWhite = 0xFFFFFF;

// Each fixture file goes under the ul_draw subfolder of the test temporary folder. Both folders
// are created on every call, and CreateDirectoryA failing because a folder already exists is
// ignored, so the order in which tests run does not matter.
std::string TempPath(const std::string& name) {
  const std::string root = std::string(VELTRA_TEST_TMP_DIR);
  CreateDirectoryA(root.c_str(), nullptr);
  CreateDirectoryA((root + "/ul_draw").c_str(), nullptr);
  return root + "/ul_draw/" + name;
}

// Compares the blue, green and red bytes one at a time and ignores the top byte, so blends that
// may round either way still match: 0x7F7FFF and 0x807FFE are near with the default tolerance of
// one, while 0x7D7FFF is not.
bool Near(uint32_t a, uint32_t b, int tolerance = 1) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(d) > tolerance) return false;
  }
  return true;
}

// Pixels of the surface's rectangle that are not the background.
struct CInk {
  // Number of pixels that differ from the background.
  int count = 0;
  // Start beyond any surface so the first ink pixel sets all four bounds; with no ink they keep
  // these values, with left above right.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right, bottom inclusive
};
// Scans only the width by height corner from (0, 0), row by row. A pixel counts as ink on any
// exact difference from the background, so one step of antialiasing or a blend off by one counts;
// the bounds are the smallest box around all of it.
CInk FindInk(const CDibSurface& surface, int width, int height, uint32_t background = kWhite) {
  CInk ink;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (surface.At(x, y) == background) continue;
      ++ink.count;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  }
  return ink;
}

// GDI+ running as the module keeps it, and a white surface with its paint context.
class DrawTest : public ::testing::Test {
 protected:
  // GDI+ may hold drawing back and GDI batches its calls, so both are flushed before pixels are
  // read with At. The GDI+ flush is skipped when the paint context has no Graphics object.
  void Flush() {
    if (info->GetGraphics()) info->GetGraphics()->Flush(Gdiplus::FlushIntentionSync);
    GdiFlush();
  }
  // Declared first so it is constructed before the paint context below and destroyed after it.
  UL::CGdiplusScope gdiplus;
  CDibSurface surface{80, 60, kWhite};
  // Every test in this fixture draws through this context into the 80 by 60 white surface above.
  std::unique_ptr<UL::CDrawInfo> info = std::make_unique<UL::CDrawInfo>(surface.GetDC());
  UL::IGraphDrawer& drawer = UL::IGraphDrawer::GetInstance();
};

// The rectangle is left, top, right, bottom, with right and bottom excluded. So (10, 10, 20, 30)
// is 10 wide and 20 high, 200 pixels from (10, 10) to (19, 29), and the exact count shows that no
// antialiased edge leaks out.
TEST_F(DrawTest, FillRectangleCoversExactlyItsPixels) {
  ASSERT_TRUE(gdiplus.IsStarted());
  drawer.FillRectangle(*info, GT::CRect(10, 10, 20, 30), GT::CColor(255, 0, 0));
  Flush();
  const CInk ink = FindInk(surface, 80, 60);
  EXPECT_EQ(ink.count, 10 * 20);
  EXPECT_EQ(ink.left, 10);
  EXPECT_EQ(ink.top, 10);
  EXPECT_EQ(ink.right, 19);
  EXPECT_EQ(ink.bottom, 29);
  EXPECT_EQ(surface.At(10, 10), 0xFF0000u);
}

// Half-transparent blue over white: red and green become 255 * 127 / 255 = 127, or 0x7F, and blue
// stays 255, hence 0x7F7FFF with one step of rounding allowed. A fully transparent fill must leave
// white exactly.
TEST_F(DrawTest, AlphaBlendsOverTheBackground) {
  drawer.FillRectangle(*info, GT::CRect(0, 0, 10, 10), GT::CColor(0, 0, 255, 128));
  drawer.FillRectangle(*info, GT::CRect(20, 0, 30, 10), GT::CColor(0, 0, 0, 0));
  Flush();
  EXPECT_TRUE(Near(surface.At(5, 5), 0x7F7FFF)) << std::hex << surface.At(5, 5);
  EXPECT_EQ(surface.At(25, 5), kWhite);
}

// Only the clip's 10 by 10 square, 100 pixels from (5, 5) to (14, 14), may change, although the
// fill covers 40 by 40.
TEST_F(DrawTest, ClipLimitsDrawing) {
  ASSERT_TRUE(info->SetClip(GT::CRect(5, 5, 15, 15)));
  drawer.FillRectangle(*info, GT::CRect(0, 0, 40, 40), GT::CColor(0, 128, 0));
  Flush();
  const CInk ink = FindInk(surface, 80, 60);
  EXPECT_EQ(ink.count, 100);
  EXPECT_EQ(ink.left, 5);
  EXPECT_EQ(ink.bottom, 14);
}

TEST_F(DrawTest, LinesCurvesAndPolygonsDrawWhereTheyGo) {
  const GT::CColor black(0, 0, 0);
  // Two straight curves along y = 5: the second reaches x = 60 only with seven points.
  drawer.DrawBeziers(*info, {{0, 5}, {10, 5}, {20, 5}, {30, 5}}, 1, black);
  Flush();
  EXPECT_NE(surface.At(15, 5), kWhite);
  EXPECT_EQ(surface.At(45, 5), kWhite);
  // After the first point, points come in threes, one cubic segment each. Four points give one
  // segment ending at x = 30; seven give two, the second starting where the first ends.
  drawer.DrawBeziers(*info, {{0, 5}, {10, 5}, {20, 5}, {30, 5}, {40, 5}, {50, 5}, {60, 5}}, 1,
                     black);
  Flush();
  EXPECT_NE(surface.At(45, 5), kWhite);

  drawer.DrawLines(*info, {{0, 20}, {70, 20}}, 1, black);
  drawer.DrawRectangle(*info, GT::CRect(10, 30, 30, 50), 1, black);
  drawer.FillPolygon(*info, {{50, 30}, {70, 30}, {60, 50}}, black);
  drawer.DrawPolygon(*info, {{40, 52}, {75, 52}, {75, 58}}, 1, black);
  Flush();
  // (35, 20) is on the horizontal line and (60, 35) is inside the filled triangle.
  EXPECT_NE(surface.At(35, 20), kWhite);
  EXPECT_NE(surface.At(10, 40), kWhite);  // the frame's left edge
  EXPECT_EQ(surface.At(20, 40), kWhite);  // its inside stays
  EXPECT_NE(surface.At(60, 35), kWhite);
  // (60, 52) lies on the outline's first edge, from (40, 52) to (75, 52).
  EXPECT_NE(surface.At(60, 52), kWhite);

  // Empty lists draw nothing.
  CDibSurface clean(20, 20, kWhite);
  // A fresh surface, since the first one already holds ink, so that a zero count proves empty
  // point lists draw nothing even with a width of 3.
  UL::CDrawInfo cleanInfo(clean.GetDC());
  drawer.DrawLines(cleanInfo, {}, 3, black);
  drawer.DrawBeziers(cleanInfo, {}, 3, black);
  drawer.DrawPolygon(cleanInfo, {}, 3, black);
  drawer.FillPolygon(cleanInfo, {}, black);
  cleanInfo.GetGraphics()->Flush(Gdiplus::FlushIntentionSync);
  EXPECT_EQ(FindInk(clean, 20, 20).count, 0);
}

// Pictures read from fixture files written here.
class PictureTest : public DrawTest {
 protected:
  // Packs a fixture pixel the way At reports it, dropping alpha, so expected colours can be
  // compared exactly.
  static uint32_t Rgb(const CRgba& c) { return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b; }
  UL::CPicture picture;
};

// Every fixture pixel has blue 7, so none is white and all 30 must count as ink. Size (0, 0) draws
// the whole picture at (3, 4), one surface pixel per source pixel.
TEST_F(PictureTest, Bmp24LoadsAsIsAndCoversItsRectangle) {
  std::vector<CRgba> pixels;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 5; ++x)
      pixels.push_back({static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 40), 7, 0});
  const std::string path = TempPath("rgb24.bmp");
  ASSERT_TRUE(ULTest::WriteBmp24(path, 5, 6, pixels));
  ASSERT_TRUE(picture.LoadFile(path));
  EXPECT_EQ(picture.GetSize(), GT::CSize(5, 6));
  EXPECT_EQ(picture.GetBitsPerPixel(), 24);
  EXPECT_FALSE(picture.HasAlpha());

  picture.Draw(*info, GT::CPoint(3, 4), GT::CSize(0, 0), GT::CPoint());
  GdiFlush();
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(surface.At(3 + x, 4 + y), Rgb(pixels[y * 5 + x])) << x << "," << y;
  EXPECT_EQ(FindInk(surface, 80, 60).count, 5 * 6 - 0);  // (0, 0) is black, not white

  // A part of it, and sizes that draw nothing.
  picture.Draw(*info, GT::CPoint(40, 40), GT::CSize(2, 2), GT::CPoint(3, 4));
  // A zero or a negative width draws nothing at (50, 40).
  picture.Draw(*info, GT::CPoint(50, 40), GT::CSize(0, 5), GT::CPoint());
  picture.Draw(*info, GT::CPoint(50, 40), GT::CSize(-1, 5), GT::CPoint());
  GdiFlush();
  // The 2 by 2 part drawn at (40, 40) starts at source (3, 4). So surface (41, 41) shows source
  // (4, 5), which is pixel 5 * 5 + 4, and (42, 42) lies outside the part.
  EXPECT_EQ(surface.At(41, 41), Rgb(pixels[5 * 5 + 4]));
  EXPECT_EQ(surface.At(42, 42), kWhite);
  EXPECT_EQ(surface.At(50, 40), kWhite);
}

TEST_F(PictureTest, RgbaPngIsPremultipliedAndBlended) {
  // clang-format off
  const std::vector<CRgba> pixels = {
      {50, 100, 200, 128}, {50, 100, 200, 0}, {50, 100, 200, 255},
      {255, 0, 0, 255},    {0, 0, 0, 64},     {255, 255, 255, 128},
  };
  // clang-format on
  const std::string path = TempPath("rgba.png");
  ASSERT_TRUE(ULTest::WritePngRgba(path, 3, 2, pixels));
  ASSERT_TRUE(picture.LoadFile(path));
  EXPECT_EQ(picture.GetBitsPerPixel(), 32);
  ASSERT_TRUE(picture.HasAlpha());
  // Row 0 holds the top row at four bytes a pixel. At alpha 128, the colour 50, 100, 200 becomes
  // 25, 50, 100 (each times 128 / 255, rounded); alpha 0 zeroes every byte; alpha 255 keeps the
  // colour as it is.
  const uint8_t* top = picture.GetRow(0);
  // Held as blue, green, red, alpha.
  EXPECT_EQ((std::vector<int>(top, top + 12)),
            (std::vector<int>{100, 50, 25, 128, 0, 0, 0, 0, 200, 100, 50, 255}));

  // Over a grey background: colour + background * (255 - alpha) / 255.
  CDibSurface grey(3, 2, 0x808080);
  UL::CDrawInfo greyInfo(grey.GetDC());
  picture.Draw(greyInfo, GT::CPoint(), GT::CSize(0, 0), GT::CPoint());
  // (0, 0) is the premultiplied 0x193264 plus the grey's 128 * 127 / 255, about 64 or 0x40, in
  // each channel, within one step.
  EXPECT_TRUE(Near(grey.At(0, 0), 0x193264 + 0x404040)) << std::hex << grey.At(0, 0);
  // Alpha 0 leaves the grey untouched, and alpha 255 replaces it exactly.
  EXPECT_EQ(grey.At(1, 0), 0x808080u);
  EXPECT_EQ(grey.At(2, 0), 0x3264C8u);
  EXPECT_EQ(grey.At(0, 1), 0xFF0000u);
  // Black at alpha 64 keeps 128 * 191 / 255, about 96 or 0x60, of the grey.
  EXPECT_TRUE(Near(grey.At(1, 1), 0x606060)) << std::hex << grey.At(1, 1);
}

// Palette indices stay at 8 bits a pixel without alpha, and each drawn pixel must be the colour
// its index names. Index i sits at column i % 3 and row i / 3 of the 3 by 2 image.
TEST_F(PictureTest, IndexedPngKeepsItsPalette) {
  const std::vector<CRgba> palette = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
  const std::vector<uint8_t> indices = {0, 1, 2, 2, 1, 0};
  const std::string path = TempPath("indexed.png");
  ASSERT_TRUE(ULTest::WritePngIndexed(path, 3, 2, indices, palette));
  ASSERT_TRUE(picture.LoadFile(path));
  EXPECT_EQ(picture.GetBitsPerPixel(), 8);
  EXPECT_FALSE(picture.HasAlpha());
  picture.Draw(*info, GT::CPoint(1, 1), GT::CSize(0, 0), GT::CPoint());
  GdiFlush();
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(surface.At(1 + i % 3, 1 + i / 3), Rgb(palette[indices[i]])) << i;
}

// Release reports 0 on a picture that holds nothing. A failed load of a missing file and a failed
// load of a BMP header with no pixels both leave an empty picture that draws nothing.
TEST_F(PictureTest, FailuresKeepOrEmptyThePicture) {
  EXPECT_EQ(picture.Release(), 0);
  EXPECT_FALSE(picture.LoadFile(TempPath("missing.png")));
  const std::string junk = TempPath("junk.png");
  ASSERT_TRUE(ULTest::WriteBmp24(junk, 0, 0, {}));  // a header with no image
  EXPECT_FALSE(picture.LoadFile(junk));
  EXPECT_EQ(picture.GetSize(), GT::CSize());
  picture.Draw(*info, GT::CPoint(), GT::CSize(0, 0), GT::CPoint());
  GdiFlush();
  EXPECT_EQ(FindInk(surface, 80, 60).count, 0);

  // A load that fails after a good one keeps the 2 by 2 image. Release then reports 1 once and 0
  // after that, and the size goes back to empty.
  const std::string path = TempPath("keep.bmp");
  ASSERT_TRUE(ULTest::WriteBmp24(path, 2, 2, std::vector<CRgba>(4, {1, 2, 3, 0})));
  ASSERT_TRUE(picture.LoadFile(path));
  EXPECT_FALSE(picture.LoadFile(TempPath("missing.png")));
  EXPECT_EQ(picture.GetSize(), GT::CSize(2, 2));
  EXPECT_EQ(picture.Release(), 1);
  EXPECT_EQ(picture.Release(), 0);
  EXPECT_EQ(picture.GetSize(), GT::CSize());
}

TEST_F(PictureTest, SaveCopyResizeAndStretch) {
  std::vector<CRgba> pixels;
  for (int i = 0; i < 16; ++i)
    pixels.push_back({static_cast<uint8_t>(i * 16), 0, 0, static_cast<uint8_t>(255 - i)});
  const std::string source = TempPath("save_source.png");
  ASSERT_TRUE(ULTest::WritePngRgba(source, 4, 4, pixels));
  ASSERT_TRUE(picture.LoadFile(source));

  // File types 3 and 8 are refused, and no file is left at the path. Any leftover is deleted
  // first, so an old file cannot make the check pass.
  for (int32_t type : {3, 8}) {
    const std::string path = TempPath("bad_type_" + std::to_string(type));
    DeleteFileA(path.c_str());
    EXPECT_FALSE(picture.SaveFile(path, type));
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
  }
  const std::string saved = TempPath("saved.png");
  // A PNG written from the picture reloads at its 4 by 4 size.
  ASSERT_TRUE(picture.SaveFile(saved, UL::kPictureFilePng));
  UL::CPicture reloaded;
  ASSERT_TRUE(reloaded.LoadFile(saved));
  EXPECT_EQ(reloaded.GetSize(), GT::CSize(4, 4));

  UL::CPicture copy;
  // CopyFrom duplicates the size and the alpha. The source is released before the copy is drawn,
  // so the copy must not depend on the source's pixels.
  ASSERT_TRUE(copy.CopyFrom(picture));
  EXPECT_EQ(copy.GetSize(), picture.GetSize());
  EXPECT_TRUE(copy.HasAlpha());
  picture.Release();
  // Black surfaces, so a premultiplied pixel reads back as its stored value; pixel 15, at (3, 3),
  // has red 240 and alpha 240.
  CDibSurface a(4, 4, 0), b(4, 4, 0);
  UL::CDrawInfo aInfo(a.GetDC());
  copy.Draw(aInfo, GT::CPoint(), GT::CSize(), GT::CPoint());
  EXPECT_EQ(a.At(3, 3), 0xE10000u);  // 240 * 240 / 255: the copy stands alone
  UL::CPicture empty;
  // Copying an empty picture succeeds and leaves the copy empty.
  EXPECT_TRUE(copy.CopyFrom(empty));
  EXPECT_EQ(copy.GetSize(), GT::CSize());

  // Resizing to the same size succeeds. With the aspect kept, (8, 4) fits a square into 4 by 4 and
  // nothing changes; (8, 8) without the aspect grows to the full size. An empty picture cannot be
  // resized.
  ASSERT_TRUE(reloaded.Resize(GT::CSize(4, 4), false));
  ASSERT_TRUE(reloaded.Resize(GT::CSize(8, 4), true));
  EXPECT_EQ(reloaded.GetSize(), GT::CSize(4, 4));  // the aspect keeps it square
  ASSERT_TRUE(reloaded.Resize(GT::CSize(8, 8), false));
  EXPECT_EQ(reloaded.GetSize(), GT::CSize(8, 8));
  EXPECT_FALSE(empty.Resize(GT::CSize(3, 3), false));

  // Doubled by nearest neighbour; a destination over 1200 pixels wide stays black.
  const std::string bmp = TempPath("stretch.bmp");
  // A 2 by 2 image without alpha: red, green, blue and dark grey. Stretched to 4 by 4 at (10, 10),
  // each source pixel covers two by two, so (11, 11) is source (0, 0), (12, 11) is source (1, 0),
  // (11, 12) is source (0, 1) and (13, 13) is source (1, 1).
  std::vector<CRgba> quad = {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {9, 9, 9, 0}};
  ASSERT_TRUE(ULTest::WriteBmp24(bmp, 2, 2, quad));
  UL::CPicture small;
  ASSERT_TRUE(small.LoadFile(bmp));
  small.DrawStretched(*info, GT::CPoint(10, 10), GT::CSize(4, 4), GT::CPoint(), GT::CSize());
  GdiFlush();
  EXPECT_EQ(surface.At(11, 11), 0xFF0000u);
  EXPECT_EQ(surface.At(12, 11), 0x00FF00u);
  EXPECT_EQ(surface.At(11, 12), 0x0000FFu);
  EXPECT_EQ(surface.At(13, 13), 0x090909u);
  // 1210 wide, so that x = 1201, the column just past the 1201 drawn ones, can be seen to stay
  // white while x = 0 and x = 1200 turn black.
  CDibSurface wide(1210, 2, kWhite);
  UL::CDrawInfo wideInfo(wide.GetDC());
  small.DrawStretched(wideInfo, GT::CPoint(), GT::CSize(1201, 2), GT::CPoint(), GT::CSize());
  EXPECT_EQ(wide.At(0, 0), 0u);
  EXPECT_EQ(wide.At(1200, 1), 0u);
  EXPECT_EQ(wide.At(1201, 1), kWhite);
}

TEST_F(PictureTest, MaskedStateShowsTheBackgroundWhereTheMaskIsWhite) {
  // Two 4 x 4 states side by side over their masks: state 1 is blue in its left half.
  std::vector<CRgba> strip(8 * 8, {0, 0, 0, 0});
  // The upper four rows hold the states and the lower four their masks, black where a state shows
  // and white elsewhere. State 1 spans x = 4 to 7, and only its columns 4 and 5 are blue, with a
  // black mask under them.
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool state1Left = x >= 4 && x < 6;
      strip[y * 8 + x] = state1Left ? CRgba{0, 0, 255, 0} : CRgba{0, 0, 0, 0};
      strip[(y + 4) * 8 + x] = state1Left ? CRgba{0, 0, 0, 0} : CRgba{255, 255, 255, 0};
    }
  }
  const std::string path = TempPath("strip.bmp");
  ASSERT_TRUE(ULTest::WriteBmp24(path, 8, 8, strip));
  UL::CStatePicture states(2, true, true);
  ASSERT_TRUE(states.GetPicture().LoadFile(path));
  // 8 pixels shared by 2 states give 4 wide, and the masks take the lower half, leaving 4 high.
  EXPECT_EQ(states.GetStateSize(), GT::CSize(4, 4));
  drawer.FillRectangle(*info, GT::CRect(0, 0, 80, 60), GT::CColor(0, 255, 0));
  Flush();
  // Drawn at (10, 10) over green: columns 10 and 11 show the state's blue, columns 12 and 13 have
  // a white mask so the green stays, and column 14 is past the state.
  states.DrawState(*info, GT::CPoint(10, 10), 1);
  GdiFlush();
  EXPECT_EQ(surface.At(10, 10), 0x0000FFu);
  EXPECT_EQ(surface.At(11, 13), 0x0000FFu);
  EXPECT_EQ(surface.At(12, 10), 0x00FF00u);
  EXPECT_EQ(surface.At(13, 13), 0x00FF00u);
  EXPECT_EQ(surface.At(14, 10), 0x00FF00u);
}

// The text writer's ink, read back from a white surface.
class TextWriterTest : public DrawTest {
 protected:
  // Each call draws on a fresh 200 by 120 white surface, so the ink counted belongs to this one
  // text. DrawText must report success.
  CInk DrawInk(UL::CTextWriter& writer, const GT::CRect& rect, const std::string& text) {
    CDibSurface white(200, 120, kWhite);
    UL::CDrawInfo whiteInfo(white.GetDC());
    EXPECT_TRUE(writer.DrawText(whiteInfo, rect, text));
    GdiFlush();
    return FindInk(white, 200, 120);
  }
};

TEST_F(TextWriterTest, StyleIsKept) {
  UL::CTextWriter writer;
  // The arguments after the two colours come back from GetVertical, the horizontal and vertical
  // alignments, and GetTruncate, in that order.
  ASSERT_TRUE(writer.Create("DEFAULT", 12, GT::CColor(1, 2, 3, 4), GT::CColor(5, 6, 7, 8), true, 2,
                            0, false));
  // "DEFAULT" selects the stock GUI font under its own name.
  EXPECT_EQ(writer.GetFaceName(), "DEFAULT_GUI_FONT");
  EXPECT_EQ(writer.GetHeight(), 12);
  // The text colour's alpha is forced to 255, while the background colour keeps its alpha of 8.
  EXPECT_EQ(writer.GetColor(), GT::CColor(1, 2, 3, 255));
  EXPECT_EQ(writer.GetBackColor(), GT::CColor(5, 6, 7, 8));
  EXPECT_TRUE(writer.GetVertical());
  EXPECT_EQ(writer.GetHorizontalAlignment(), 2);
  EXPECT_EQ(writer.GetVerticalAlignment(), 0);
  EXPECT_FALSE(writer.GetTruncate());
  // COLORREF order puts blue in the high byte, so 5, 6, 7 gives 0x070605.
  EXPECT_EQ(writer.GetBackColorRef(), 0x070605u);
  // 0x822 is DT_NOPREFIX | DT_SINGLELINE | DT_RIGHT. Horizontal alignment 2 gives right; vertical
  // alignment 0 gives DT_TOP, which is zero; and with truncation off no ellipsis flag is set.
  EXPECT_EQ(writer.GetDrawTextFormat(), 0x822u);
  LOGFONTA font = {};
  ASSERT_EQ(GetObjectA(writer.GetFont(), sizeof(font), &font), static_cast<int>(sizeof(font)));
  EXPECT_EQ(font.lfWeight, 600);
  // Vertical text uses an escapement of 900, a quarter turn counted in tenths of a degree.
  EXPECT_EQ(font.lfEscapement, 900);
  // A writer from CreateTextWriter starts with an opaque black background, vertical alignment 1
  // and truncation on.
  std::unique_ptr<UL::ATextWriter> fresh(UL::CreateTextWriter());
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->GetBackColor(), GT::CColor(0, 0, 0, 255));
  EXPECT_EQ(fresh->GetVerticalAlignment(), 1);
  EXPECT_TRUE(fresh->GetTruncate());
}

// Alignments 0, 1 and 2 move the same word to the right in that order. Each time, all ink stays
// inside the rectangle, with right and bottom excluded.
TEST_F(TextWriterTest, InkStaysInsideAndAlignmentOrdersIt) {
  const GT::CRect rect(20, 20, 180, 60);
  int lefts[3] = {};
  for (int align = 0; align < 3; ++align) {
    UL::CTextWriter writer;
    ASSERT_TRUE(writer.Create("Arial", 14, GT::CColor(0, 0, 0), GT::CColor(0, 0, 0, 0), false,
                              align, 1, true));
    const CInk ink = DrawInk(writer, rect, "Wide");
    ASSERT_GT(ink.count, 0);
    EXPECT_GE(ink.left, rect.left);
    EXPECT_LT(ink.right, rect.right);
    EXPECT_GE(ink.top, rect.top);
    EXPECT_LT(ink.bottom, rect.bottom);
    lefts[align] = ink.left;
  }
  EXPECT_LT(lefts[0], lefts[1]);
  EXPECT_LT(lefts[1], lefts[2]);

  // Vertical text, centred both ways, stays inside too.
  UL::CTextWriter vertical;
  ASSERT_TRUE(
      vertical.Create("Arial", 14, GT::CColor(0, 0, 0), GT::CColor(0, 0, 0, 0), true, 1, 1, true));
  const GT::CRect tall(80, 10, 120, 110);
  // Vertical text in a tall box must stay between the box's sides.
  const CInk ink = DrawInk(vertical, tall, "Up");
  ASSERT_GT(ink.count, 0);
  EXPECT_GE(ink.left, tall.left);
  EXPECT_LT(ink.right, tall.right);
  EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left);  // it runs upwards
}

// Right alignment with truncation: the text is shortened and then drawn from the left edge.
TEST_F(TextWriterTest, LongTextIsShortenedWithAnEllipsisFromTheLeft) {
  const GT::CRect rect(20, 20, 100, 50);
  const std::string text = "A text far too long for its box";
  UL::CTextWriter writer;
  ASSERT_TRUE(
      writer.Create("Arial", 14, GT::CColor(0, 0, 0), GT::CColor(0, 0, 0, 0), false, 2, 1, true));
  const CInk ink = DrawInk(writer, rect, text);
  ASSERT_GT(ink.count, 0);
  EXPECT_LT(ink.left, rect.left + 4);  // drawn from the left although right-aligned
  EXPECT_LT(ink.right, rect.right);

  // The shortened text is what DrawTextA shows for the chosen head and "...".
  CDibSurface dots(200, 120, kWhite);
  HGDIOBJ old = SelectObject(dots.GetDC(), writer.GetFont());
  SetBkMode(dots.GetDC(), TRANSPARENT);
  SIZE extent = {};
  GetTextExtentPoint32A(dots.GetDC(), "...", 3, &extent);
  std::string expected;
  // Finds the longest head whose width plus the width of "..." is under the 80-pixel box width,
  // searching from the full length down. If no head fits, expected stays empty.
  for (size_t n = text.size(); n >= 1; --n) {
    SIZE head = {};
    GetTextExtentPoint32A(dots.GetDC(), text.c_str(), static_cast<int>(n), &head);
    if (head.cx + extent.cx < rect.Width()) {
      expected = text.substr(0, n) + "...";
      break;
    }
  }
  RECT r = {rect.left, rect.top, rect.right, rect.bottom};
  // Drawn left-aligned and centred vertically (DT_LEFT is zero). An equal ink count and the same
  // right edge mean the writer chose the same head.
  DrawTextA(dots.GetDC(), expected.c_str(), -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
  SelectObject(dots.GetDC(), old);
  GdiFlush();
  const CInk expectedInk = FindInk(dots, 200, 120);
  EXPECT_EQ(ink.count, expectedInk.count);
  EXPECT_EQ(ink.right, expectedInk.right);

  // Without truncation the whole text is cut by the rectangle.
  UL::CTextWriter whole;
  ASSERT_TRUE(
      whole.Create("Arial", 14, GT::CColor(0, 0, 0), GT::CColor(0, 0, 0, 0), false, 0, 1, false));
  // Left-aligned with truncation off, the full text runs past the box and is clipped. Its ink
  // therefore ends no more than 8 pixels short of the right edge.
  const CInk cut = DrawInk(whole, rect, text);
  EXPECT_LT(cut.right, rect.right);
  EXPECT_GE(cut.right, rect.right - 8);
  // An empty text draws nothing.
  EXPECT_EQ(DrawInk(writer, rect, "").count, 0);
}

// An empty text still fills its 20 by 20 rectangle, 400 pixels, once the background alpha is 1 or
// more. Alpha 1 over white gives about 254 per channel, which already counts as ink; alpha 255
// black gives 0.
TEST_F(TextWriterTest, BackgroundDrawsFromAlphaOne) {
  for (int alpha : {0, 1, 255}) {
    UL::CTextWriter writer;
    ASSERT_TRUE(writer.Create("Arial", 12, GT::CColor(0, 0, 0), GT::CColor(0, 0, 0, alpha), false,
                              0, 1, true));
    CDibSurface white(40, 40, kWhite);
    UL::CDrawInfo whiteInfo(white.GetDC());
    ASSERT_TRUE(writer.DrawText(whiteInfo, GT::CRect(10, 10, 30, 30), ""));
    // The background is a GDI+ fill, so GDI+ is flushed before the pixels are read.
    whiteInfo.GetGraphics()->Flush(Gdiplus::FlushIntentionSync);
    const CInk ink = FindInk(white, 40, 40);
    EXPECT_EQ(ink.count, alpha == 0 ? 0 : 400) << alpha;
    if (alpha == 255) {
      EXPECT_EQ(white.At(10, 10), 0u);
    }
  }
}

}  // namespace
