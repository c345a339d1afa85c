// The drawing layer's portable decisions: colour words, state strip geometry, fitting and
// resampling, the text writer's font record, format, anchor and shortening, and the size that a
// picture without a window system reads from its file.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "testing/file_bytes.h"
#include "ul/color_words.h"
#include "ul/picture.h"
#include "ul/text_layout.h"

namespace {

// CColor(1, 2, 3, 4) puts 1 in the low byte of the COLORREF word and drops the fourth channel. The
// ARGB word puts 4 on top with 1, 2, 3 below it. Reading a COLORREF ignores its top byte and sets
// the fourth channel to 255.
TEST(ColorWords, ChannelsLandInTheirBytesAndComeBack) {
  const GT::CColor color(1, 2, 3, 4);
  EXPECT_EQ(UL::ColorToColorRef(color), 0x00030201u);
  EXPECT_EQ(UL::ColorToArgb(color), 0x04010203u);
  EXPECT_EQ(UL::ColorFromColorRef(0x00030201u), GT::CColor(1, 2, 3, 255));
  EXPECT_EQ(UL::ColorFromColorRef(0xFF030201u), GT::CColor(1, 2, 3, 255));
  EXPECT_EQ(UL::ColorFromArgb(0x04010203u), color);
}

// A picture of a given size that records what it is asked to draw.
class CRecordingPicture : public UL::APicture {
 public:
  // Records Draw and DrawMasked calls into the vector that calls points at, which must be set
  // before any drawing. Every other operation does nothing or reports failure.
  explicit CRecordingPicture(GT::CSize size) : m_size(size) {}
  struct Call {
    bool masked;
    GT::CPoint dest;
    GT::CSize size;
    GT::CPoint image, mask;
  };
  std::vector<Call>* calls = nullptr;

  GT::CSize GetSize() const override { return m_size; }
  void Draw(UL::ADrawInfo&, const GT::CPoint& dest, const GT::CSize& size,
            const GT::CPoint& offset) override {
    calls->push_back({false, dest, size, offset, {}});
  }
  void DrawAlpha(UL::ADrawInfo&, const GT::CPoint&, int32_t, const GT::CSize&,
                 const GT::CPoint&) override {}
  void DrawStretched(UL::ADrawInfo&, const GT::CPoint&, const GT::CSize&, const GT::CPoint&,
                     const GT::CSize&) override {}
  bool DrawMasked(UL::ADrawInfo&, const GT::CPoint& dest, const GT::CSize& size,
                  const GT::CPoint& image, const GT::CPoint& mask) override {
    calls->push_back({true, dest, size, image, mask});
    return true;
  }
  bool CopyFrom(const APicture&) override { return false; }
  bool Resize(const GT::CSize&, bool) override { return false; }
  bool LoadFile(const std::string&) override { return false; }
  bool SaveFile(const std::string&, int32_t) override { return false; }
  int32_t Release() override { return 0; }

 private:
  GT::CSize m_size;
};

// Reports every rectangle as visible and every clip as set, so DrawState is never skipped for
// visibility.
class CNoDrawInfo : public UL::ADrawInfo {
 public:
  bool IsVisible(const GT::CRect&) override { return true; }
  bool SetClip(const GT::CRect&) override { return true; }
  bool ResetClip() override { return true; }
};

TEST(StatePicture, StatesAreCutFromTheStripWithTheirMasks) {
  // A masked horizontal strip keeps its mask in the lower half: 90 by 40 in three states gives 30
  // by 20 states, with index 2 at x 60 and its mask 20 below. A masked vertical strip keeps its
  // mask in the right half: 64 by 96 gives 32 by 32 with the mask 32 to the right. 130 rows in
  // four states give 32 rows each.
  struct Case {
    GT::CSize picture;
    int32_t states;
    bool horizontal, mask;
    int32_t index;
    GT::CSize stateSize;
    GT::CPoint image, maskOffset;
  };
  // clang-format off
  const Case cases[] = {
      {{90, 40}, 3, true, true, 2, {30, 20}, {60, 0}, {60, 20}},
      {{90, 40}, 3, true, false, 1, {30, 40}, {30, 0}, {}},
      // Rows left over at the end of a vertical strip are never drawn.
      {{32, 130}, 4, false, false, 3, {32, 32}, {0, 96}, {}},
      {{64, 96}, 3, false, true, 1, {32, 32}, {0, 32}, {32, 32}},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The vector is declared before the picture, so it outlives the strip that owns the recording
    // picture and writes into it.
    std::vector<CRecordingPicture::Call> calls;
    auto picture = std::make_unique<CRecordingPicture>(c.picture);
    picture->calls = &calls;
    UL::CStatePicture strip(std::move(picture), c.states, c.horizontal, c.mask);
    EXPECT_EQ(strip.GetPictureSize(), c.picture);
    EXPECT_EQ(strip.GetStateSize(), c.stateSize);
    CNoDrawInfo info;
    // Each state is drawn with a single call at the given point, masked exactly when the strip has
    // a mask.
    strip.DrawState(info, GT::CPoint(5, 7), c.index);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].masked, c.mask);
    EXPECT_EQ(calls[0].dest, GT::CPoint(5, 7));
    EXPECT_EQ(calls[0].size, c.stateSize);
    EXPECT_EQ(calls[0].image, c.image);
    if (c.mask) {
      EXPECT_EQ(calls[0].mask, c.maskOffset);
    }
  }
}

#ifndef _WIN32
// Without a window system a picture holds only the size that its file's header gives.
TEST(HeaderOnlyPicture, TakesTheSizeFromABmpOrPngHeader) {
  // Builds the first 26 bytes of a BMP file: the signature, then width at offset 18 and height at
  // 22, each little-endian.
  const auto bmp = [](int32_t width, int32_t height) {
    std::string head(26, '\0');
    head[0] = 'B';
    head[1] = 'M';
    for (int k = 0; k < 4; ++k) {
      head[size_t(18 + k)] = static_cast<char>(static_cast<uint32_t>(width) >> (8 * k));
      head[size_t(22 + k)] = static_cast<char>(static_cast<uint32_t>(height) >> (8 * k));
    }
    return head;
  };
  // Builds the PNG signature followed by width at offset 16 and height at 20, each big-endian as
  // in the PNG header.
  const auto png = [](uint32_t width, uint32_t height) {
    std::string head = "\x89PNG\r\n\x1a\n" + std::string(18, '\0');
    for (int k = 0; k < 4; ++k) {
      head[size_t(16 + k)] = static_cast<char>(width >> (8 * (3 - k)));
      head[size_t(20 + k)] = static_cast<char>(height >> (8 * (3 - k)));
    }
    return head;
  };
  struct Case {
    const char* name;
    std::string head;
    GT::CSize size;  // (0, 0): the file is refused
  };
  // A negative BMP height, meaning a top-down file, is taken by its magnitude. A zero width,
  // INT32_MIN as the height, a PNG height above INT32_MAX and any other signature are refused.
  const Case cases[] = {
      {"bottom-up", bmp(40, 30), {40, 30}},
      {"top-down", bmp(40, -30), {40, 30}},
      // No magnitude of the most negative height fits the size.
      {"most-negative-height", bmp(40, INT32_MIN), {}},
      {"no-width", bmp(0, 30), {}},
      {"png", png(17, 9), {17, 9}},
      {"png-height-beyond-int", png(17, 0x80000000u), {}},
      {"neither", "GIF89a" + std::string(20, '\x10'), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = std::string(VELTRA_TEST_TMP_DIR) + "/ul_picture_" + c.name;
    TestSupport::WriteFileBytes(path, c.head);
    std::unique_ptr<UL::APicture> picture(UL::CreatePicture());
    // LoadFile succeeds exactly when a non-zero size was read, and a refused file leaves the size
    // at 0 by 0.
    EXPECT_EQ(picture->LoadFile(path), c.size != GT::CSize());
    EXPECT_EQ(picture->GetSize(), c.size);
  }
}
#endif

TEST(PremultiplyPixels, ColoursScaleByAlphaAndAlphaStays) {
  // Blue, green, red, alpha.
  // clang-format off
  std::vector<uint8_t> pixels = {
      200, 100, 50, 128,
      200, 100, 50, 0,
      200, 100, 50, 255,
      255, 255, 255, 1,
  };
  // Each colour becomes colour times alpha over 255: 200 times 128 over 255 is about 100.4, giving
  // 100, and 50 gives 25. Alpha 0 clears the colours, alpha 255 keeps them, and 255 with alpha 1
  // gives 1. Alpha itself never changes.
  UL::PremultiplyPixels(pixels.data(), 4);
  const std::vector<uint8_t> expected = {
      100, 50, 25, 128,
      0, 0, 0, 0,
      200, 100, 50, 255,
      1, 1, 1, 1,
  };
  // clang-format on
  EXPECT_EQ(pixels, expected);
}

// The source's shape is scaled to the largest size inside the target. 200 by 100 into 100 by 100
// gives 100 by 50, and 10 by 10 into 300 by 100 grows to 100 by 100.
TEST(FitSizeToAspect, KeepsTheAspectInsideTheTarget) {
  EXPECT_EQ(UL::FitSizeToAspect({200, 100}, {100, 100}), GT::CSize(100, 50));
  EXPECT_EQ(UL::FitSizeToAspect({100, 200}, {100, 100}), GT::CSize(50, 100));
  EXPECT_EQ(UL::FitSizeToAspect({30, 40}, {30, 40}), GT::CSize(30, 40));
  EXPECT_EQ(UL::FitSizeToAspect({10, 10}, {300, 100}), GT::CSize(100, 100));
}

// Bottom-up buffers: memory row 0 is the image's bottom row.
std::vector<uint32_t> Image(int w, int h) {
  // Each pixel holds y*100+x of its image position and is stored bottom-up, so a wrong row order
  // shows up as a wrong value.
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(h - 1 - y) * w + x] = y * 100 + x;
  return pixels;
}
// Reads image position (x, y) back through the same bottom-up flip.
uint32_t At(const std::vector<uint32_t>& p, int w, int h, int x, int y) {
  return p[static_cast<size_t>(h - 1 - y) * w + x];
}

TEST(ResamplePixels, NearestNeighbourScalesBothWays) {
  const std::vector<uint32_t> source = Image(4, 4);
  std::vector<uint32_t> up(8 * 8, 0xDEAD);
  // Doubling maps destination (x, y) to source (x/2, y/2). The 0xDEAD fill exposes any pixel left
  // unwritten.
  UL::ResamplePixels(source.data(), {4, 4}, 4, up.data(), {8, 8}, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(At(up, 8, 8, x, y), At(source, 4, 4, x / 2, y / 2));
  std::vector<uint32_t> down(2 * 2, 0xDEAD);
  // Halving takes every second source pixel, so destination (1, 1) comes from source (2, 2).
  UL::ResamplePixels(source.data(), {4, 4}, 4, down.data(), {2, 2}, 2);
  EXPECT_EQ(At(down, 2, 2, 0, 0), At(source, 4, 4, 0, 0));
  EXPECT_EQ(At(down, 2, 2, 1, 1), At(source, 4, 4, 2, 2));
  std::vector<uint32_t> same(4 * 4, 0);
  UL::ResamplePixels(source.data(), {4, 4}, 4, same.data(), {4, 4}, 4);
  EXPECT_EQ(same, source);
}

TEST(ResamplePixels, RefusesWhatItCannotScale) {
  const std::vector<uint32_t> source = Image(4, 4);
  std::vector<uint32_t> wide(1201, 7);
  // A destination 1201 pixels wide is refused and left untouched.
  UL::ResamplePixels(source.data(), {4, 4}, 4, wide.data(), {1201, 1}, 1201);
  EXPECT_EQ(wide, std::vector<uint32_t>(1201, 7));
  std::vector<uint32_t> dest(4, 7);
  // A null source, or a zero width or height on either side, writes nothing.
  UL::ResamplePixels(nullptr, {4, 4}, 4, dest.data(), {2, 2}, 2);
  UL::ResamplePixels(source.data(), {0, 4}, 4, dest.data(), {2, 2}, 2);
  UL::ResamplePixels(source.data(), {4, 4}, 4, dest.data(), {0, 2}, 2);
  UL::ResamplePixels(source.data(), {4, 4}, 4, dest.data(), {2, 0}, 2);
  EXPECT_EQ(dest, std::vector<uint32_t>(4, 7));
}

TEST(FontRecord, WeightFaceAndRotationFollowTheStyle) {
  struct Case {
    const char* face;
    int32_t size;
    bool vertical;
    int32_t weight, escapement;
    const char* mappedFace;
  };
  // clang-format off
  const Case cases[] = {
      {"Arial", 6, false, 400, 0, "Arial"},
      {"Arial", 9, false, 400, 0, "Arial"},
      {"Arial", 10, true, 500, 900, "Arial"},
      {"Arial", 12, false, 600, 0, "Arial"},
      {"DEFAULT", 11, false, 600, 0, "DEFAULT_GUI_FONT"},
      {"default", 11, false, 600, 0, "default"},
      {"DEFAULT ", 11, false, 600, 0, "DEFAULT "},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The height is the negated size. Sizes 6 and 9 give weight 400, 10 gives 500, and 11 and 12
    // give 600. Vertical text gets escapement and orientation 900. Only the exact face DEFAULT
    // becomes DEFAULT_GUI_FONT; another case or a trailing space keeps the name as given.
    const UL::CFontRecord font = UL::MakeFontRecord(c.face, c.size, c.vertical);
    EXPECT_EQ(font.height, -c.size);
    EXPECT_EQ(font.weight, c.weight) << c.size;
    EXPECT_EQ(font.escapement, c.escapement);
    EXPECT_EQ(font.orientation, c.escapement);
    EXPECT_EQ(font.faceName, c.mappedFace);
    EXPECT_EQ(font.charSet, 1);
    EXPECT_EQ(font.outPrecision, 7);
    EXPECT_EQ(font.clipPrecision, 16);
  }
  // The record holds 31 characters of a face name.
  EXPECT_EQ(UL::MakeFontRecord(std::string(40, 'x'), 9, false).faceName, std::string(31, 'x'));
}

TEST(DrawTextFormat, AlignmentsPickTheFlags) {
  struct Case {
    int32_t h, v;
    uint32_t format;
  };
  // A horizontal 1 or 2 adds 1 or 2 to 0x820, and a vertical 1 or 2 adds 4 or 8. Values outside 1
  // to 2, such as 3 or -1, add nothing.
  const Case cases[] = {{0, 0, 0x820}, {1, 1, 0x825},  {2, 2, 0x82A},
                        {3, 3, 0x820}, {-1, 1, 0x824}, {2, 0, 0x822}};
  for (const Case& c : cases) EXPECT_EQ(UL::GetDrawTextFormat(c.h, c.v), c.format) << c.h << c.v;
}

TEST(VerticalText, AnchorFollowsTheAlignments) {
  // With a text height of 12, left and top anchor at 10, 20 with flag 2. Centre gives x
  // (10+41-12)/2 = 19 and y (20+121)/2 = 70 with flag 6. Right and bottom give 41, 121 with flag
  // 8. Unknown values anchor left and at the bottom with no flag.
  const GT::CRect rect(10, 20, 41, 121);
  struct Case {
    int32_t h, v;
    UL::CTextAnchor anchor;
  };
  // clang-format off
  const Case cases[] = {
      {0, 0, {2, 10, 20}},
      {1, 1, {6, (10 + 41 - 12) / 2, 70}},
      {2, 2, {8, 41, 121}},
      {5, 3, {0, 10, 121}},   // unknown values: left, and from the bottom
      {2, 1, {8 | 6, 41, 70}},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(UL::PlaceVerticalText(rect, c.h, c.v, 12), c.anchor) << c.h << c.v;
  // A shortened text starts at the bottom and keeps only the bottom flag.
  EXPECT_EQ(UL::AnchorShortenedVerticalText({8 | 6, 41, 70}, rect), (UL::CTextAnchor{8, 41, 121}));
  // Flags without 8 become 0, and y always moves to the rect's bottom, 121, while x is kept.
  EXPECT_EQ(UL::AnchorShortenedVerticalText({2, 10, 20}, rect), (UL::CTextAnchor{0, 10, 121}));
}

TEST(ShortenText, KeepsTheLongestHeadThatFitsWithTheEllipsis) {
  // Every byte 10 wide, the ellipsis 9.
  const UL::TextMeasurer measure = [](std::string_view s) {
    return static_cast<int32_t>(s.size()) * 10;
  };
  const UL::LeadBytePredicate single = [](uint8_t) { return false; };
  struct Case {
    const char* text;
    int32_t available;
    const char* shortened;
  };
  // clang-format off
  const Case cases[] = {
      {"abcdef", 50, "abcd..."},  // 40 + 9 < 50
      {"abcdef", 49, "abc..."},   // 40 + 9 is not less than 49
      {"abcdef", 40, "abc..."},
      {"abcdef", 39, "ab..."},
      {"abcdef", 5, "a..."},     // nothing fits: the first character stays
      {"", -1, "..."},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(UL::ShortenText(c.text, c.available, 9, measure, single), c.shortened)
        << c.text << " " << c.available;
}

TEST(ShortenText, ChoosesAsTheLongestFittingHeadForAnyWidth) {
  // Characters of different widths: the head chosen must be the longest one that fits.
  const std::string text = "iWmi.lWWxi";
  const auto width = [](char c) { return c == 'W' || c == 'm' ? 13 : c == 'x' ? 8 : 3; };
  const UL::TextMeasurer measure = [&](std::string_view s) {
    int32_t sum = 0;
    for (char c : s) sum += width(c);
    return sum;
  };
  const UL::LeadBytePredicate single = [](uint8_t) { return false; };
  // For every room from -5 to 89, the result is checked against a brute-force search from the full
  // text down. That search falls back to one character when no head fits.
  for (int32_t available = -5; available < 90; ++available) {
    size_t longest = 1;
    for (size_t n = text.size(); n >= 1; --n) {
      if (measure(std::string_view(text.data(), n)) + 7 < available) {
        longest = n;
        break;
      }
    }
    EXPECT_EQ(UL::ShortenText(text, available, 7, measure, single), text.substr(0, longest) + "...")
        << available;
  }
}

TEST(ShortenText, NeverSplitsADoubleByteCharacter) {
  const UL::TextMeasurer measure = [](std::string_view s) {
    return static_cast<int32_t>(s.size()) * 10;
  };
  const UL::LeadBytePredicate lead = [](uint8_t b) { return b >= 0x81 && b <= 0x9F; };
  // "a", a two-byte character, "bcd": two bytes would fit 25 but split the character.
  const std::string text =
      "a\x82\xA0"
      "bcd";
  // With each byte 10 wide and an ellipsis of width 0, room 25 fits two bytes, but the second is a
  // lead byte, so only a is kept. Room 35 fits the whole two-byte character, and room 41 adds b.
  EXPECT_EQ(UL::ShortenText(text, 25, 0, measure, lead), "a...");
  EXPECT_EQ(UL::ShortenText(text, 35, 0, measure, lead), "a\x82\xA0...");
  EXPECT_EQ(UL::ShortenText(text, 41, 0, measure, lead),
            "a\x82\xA0"
            "b...");
  // The first character is kept whole even when nothing fits.
  EXPECT_EQ(UL::ShortenText("\x82\xA0xyz", 1, 0, measure, lead), "\x82\xA0...");
  // A lone lead byte at the end counts as one character.
  EXPECT_EQ(UL::ShortenText("ab\x82", 100, 0, measure, lead), "ab\x82...");
}

}  // namespace
