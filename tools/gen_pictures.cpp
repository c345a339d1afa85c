// Writes the editor's pictures as 24-bit BMP files into the folder given on the command line.
// Each picture is a list of filled rectangles in drawing order, later ones over earlier ones;
// the files are build output and never edited by hand. Pictures of many states (the knob's
// positions) are made by a function from the state's geometry rather than listed.
//
// usage: gen_pictures OUTPUT_FOLDER
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Fill {
  int left, top, right, bottom;  // view pixels, right and bottom exclusive
  uint8_t red, green, blue;
};

struct Picture {
  const char* file;
  int width, height;
  std::vector<Fill> fills;
};

// The main panel's background at view size (twice the window size at the smallest zoom): a
// body, a title band and a frame, in flat colours so that a zoomed copy keeps them.
// The keyboard's picture holds one key of each look side by side, read by source rectangles:
// white unlit (0,0)-(20,100), white lit (20,0)-(40,100), black unlit (40,0)-(52,60), black lit
// (52,0)-(64,60).
// clang-format off
const Picture kFixedPictures[] = {
    {"MainBack.bmp", 800, 480, {
        {0,   0,   800, 480, 0x80, 0x90, 0xA0},  // frame
        {4,   4,   796, 476, 0x2A, 0x30, 0x38},  // body
        {4,   4,   796, 84,  0x4A, 0x58, 0x6A},  // title band
    }},
    {"Keys.bmp", 64, 100, {
        {0,  0, 20, 100, 0x40, 0x40, 0x40},  // white key: a dark edge
        {0,  0, 19, 99,  0xF2, 0xF2, 0xEE},  //   and its face
        {20, 0, 40, 100, 0x40, 0x40, 0x40},  // lit white key
        {20, 0, 39, 99,  0xF0, 0xA0, 0x30},
        {40, 0, 52, 60,  0x10, 0x10, 0x10},  // black key
        {41, 0, 51, 58,  0x26, 0x26, 0x28},
        {52, 0, 64, 60,  0x10, 0x10, 0x10},  // lit black key
        {53, 0, 63, 58,  0xC0, 0x70, 0x10},
    }},
};
// clang-format on

// The knob: kKnobStates positions of a 48 x 48 disc, one below the other, its pointer turning
// clockwise from 7:30 to 4:30 (the knob control's default angle range of 30 to 330 degrees).
constexpr int kKnobSize = 48;
constexpr int kKnobStates = 31;

Picture KnobStrip() {
  Picture knob{"Knob.bmp", kKnobSize, kKnobSize * kKnobStates, {}};
  const double centre = (kKnobSize - 1) / 2.0;
  const double pi = std::acos(-1.0);
  for (int state = 0; state < kKnobStates; ++state) {
    const int top = state * kKnobSize;
    knob.fills.push_back({0, top, kKnobSize, top + kKnobSize, 0x2A, 0x30, 0x38});  // the body's
    // The disc and its rim, one span a row.
    for (int y = 0; y < kKnobSize; ++y) {
      const double dy = y - centre;
      for (const auto& [radius, r, g, b] :
           {std::tuple{23.0, 0x9A, 0xA4, 0xB0}, std::tuple{20.0, 0x50, 0x58, 0x62}}) {
        if (std::fabs(dy) > radius) continue;
        const double half = std::sqrt(radius * radius - dy * dy);
        knob.fills.push_back({static_cast<int>(std::lround(centre - half)), top + y,
                              static_cast<int>(std::lround(centre + half)) + 1, top + y + 1,
                              static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                              static_cast<uint8_t>(b)});
      }
    }
    // The pointer: squares along the radius at the state's angle, 0 degrees pointing down.
    const double degrees = 30.0 + 300.0 * state / (kKnobStates - 1);
    const double angle = degrees * pi / 180.0;
    for (int step = 6; step <= 18; ++step) {
      const int x = static_cast<int>(std::lround(centre - step * std::sin(angle)));
      const int y = static_cast<int>(std::lround(centre + step * std::cos(angle)));
      knob.fills.push_back({x - 2, top + y - 2, x + 2, top + y + 2, 0xF0, 0xC0, 0x40});
    }
  }
  return knob;
}

std::vector<Picture> Pictures() {
  std::vector<Picture> pictures(std::begin(kFixedPictures), std::end(kFixedPictures));
  pictures.push_back(KnobStrip());
  return pictures;
}

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  Put16(out, at, v & 0xFFFF);
  Put16(out, at + 2, v >> 16);
}

bool Write(const Picture& picture, const std::string& folder) {
  const uint32_t rowBytes = (static_cast<uint32_t>(picture.width) * 3 + 3) & ~3u;
  const uint32_t dataBytes = rowBytes * static_cast<uint32_t>(picture.height);
  std::vector<uint8_t> file(54 + dataBytes, 0);
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, static_cast<uint32_t>(file.size()));
  Put32(file, 10, 54);
  Put32(file, 14, 40);
  Put32(file, 18, static_cast<uint32_t>(picture.width));
  Put32(file, 22, static_cast<uint32_t>(picture.height));  // bottom row first
  Put16(file, 26, 1);
  Put16(file, 28, 24);
  Put32(file, 34, dataBytes);
  Put32(file, 38, 2835);
  Put32(file, 42, 2835);
  for (const Fill& f : picture.fills)
    for (int y = std::max(f.top, 0); y < f.bottom && y < picture.height; ++y)
      for (int x = std::max(f.left, 0); x < f.right && x < picture.width; ++x) {
        uint8_t* p = &file[54 + static_cast<size_t>(picture.height - 1 - y) * rowBytes + x * 3];
        p[0] = f.blue;
        p[1] = f.green;
        p[2] = f.red;
      }
  const std::string path = folder + "/" + picture.file;
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_pictures OUTPUT_FOLDER\n");
    return 2;
  }
  for (const Picture& picture : Pictures())
    if (!Write(picture, argv[1])) {
      std::fprintf(stderr, "gen_pictures: cannot write %s/%s\n", argv[1], picture.file);
      return 1;
    }
  return 0;
}
