// Writes the editor's pictures as 24-bit BMP files into the folder given on the command line.
// Each picture is a list of filled rectangles in drawing order, later ones over earlier ones;
// the files are build output and never edited by hand. Pictures of many states (the knob's
// positions) are made by a function from the state's geometry rather than listed. A ".bmp"
// picture is written as a 24-bit BMP, a ".png" one as an 8-bit RGBA PNG (stored, uncompressed)
// that keeps the fills' transparency.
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
  uint8_t alpha = 255;  // kept only by a ".png" picture
};

struct Picture {
  const char* file;
  int width, height;
  std::vector<Fill> fills;
};

// The main panel's background at view size (twice the window size at the smallest zoom): a
// body, a title band and a frame, in flat colours so that a zoomed copy keeps them.
// The keyboard's picture holds one key of each look side by side, read by source rectangles. A
// later key draws over the right half of the black key before it, so the white keys that follow
// a black key leave that corner transparent. White keys are 20 x 100, black ones 12 x 60:
//   (0,0)    white             (20,0)   white, lit
//   (40,0)   white after black (60,0)   white after black, lit
//   (80,0)   black             (92,0)   black, lit
// clang-format off
const Picture kFixedPictures[] = {
    {"MainBack.bmp", 800, 480, {
        {0,   0,   800, 480, 0x80, 0x90, 0xA0},  // frame
        {4,   4,   796, 476, 0x2A, 0x30, 0x38},  // body
        {4,   4,   796, 84,  0x4A, 0x58, 0x6A},  // title band
    }},
    {"Keys.png", 104, 100, {
        {0,  0, 80,  100, 0x40, 0x40, 0x40},  // the dark edge of the white keys
        {0,  0, 19,  99,  0xF2, 0xF2, 0xEE},  // white
        {20, 0, 39,  99,  0xF0, 0xA0, 0x30},  // white, lit
        {40, 0, 59,  99,  0xF2, 0xF2, 0xEE},  // white after black
        {40, 0, 46,  60,  0,    0,    0,   0},
        {60, 0, 79,  99,  0xF0, 0xA0, 0x30},  // white after black, lit
        {60, 0, 66,  60,  0,    0,    0,   0},
        {80, 0, 104, 60,  0x10, 0x10, 0x10},  // the black keys' edge
        {81, 0, 91,  58,  0x26, 0x26, 0x28},  // black
        {93, 0, 103, 58,  0xC0, 0x70, 0x10},  // black, lit
        {80, 60, 104, 100, 0, 0, 0, 0},       // never shown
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

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutBig32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBig32(out, Crc32(&out[start], out.size() - start));
}

// RGBA rows, top first, into a PNG file: a zlib stream of stored blocks, each row after its
// filter byte 0.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> raw;
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), rgba.begin() + y * rowBytes, rgba.begin() + (y + 1) * rowBytes);
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  for (size_t at = 0; at < raw.size() || at == 0;) {
    const size_t n = std::min<size_t>(raw.size() - at, 65535);
    const bool last = at + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
    at += n;
    if (last) break;
  }
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  PutBig32(z, (b << 16) | a);
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBig32(header, static_cast<uint32_t>(width));
  PutBig32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  PngChunk(file, "IHDR", header);
  PngChunk(file, "IDAT", z);
  PngChunk(file, "IEND", {});
  return file;
}

std::vector<uint8_t> EncodeBmp(int width, int height, const std::vector<uint8_t>& rgba) {
  const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t dataBytes = rowBytes * static_cast<uint32_t>(height);
  std::vector<uint8_t> file(54 + dataBytes, 0);
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, static_cast<uint32_t>(file.size()));
  Put32(file, 10, 54);
  Put32(file, 14, 40);
  Put32(file, 18, static_cast<uint32_t>(width));
  Put32(file, 22, static_cast<uint32_t>(height));  // bottom row first
  Put16(file, 26, 1);
  Put16(file, 28, 24);
  Put32(file, 34, dataBytes);
  Put32(file, 38, 2835);
  Put32(file, 42, 2835);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* from = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      uint8_t* p = &file[54 + static_cast<size_t>(height - 1 - y) * rowBytes + x * 3];
      p[0] = from[2];
      p[1] = from[1];
      p[2] = from[0];
    }
  return file;
}

bool Write(const Picture& picture, const std::string& folder) {
  std::vector<uint8_t> rgba(static_cast<size_t>(picture.width) * picture.height * 4, 0);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  for (const Fill& f : picture.fills)
    for (int y = std::max(f.top, 0); y < f.bottom && y < picture.height; ++y)
      for (int x = std::max(f.left, 0); x < f.right && x < picture.width; ++x) {
        uint8_t* p = &rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
        p[0] = f.red;
        p[1] = f.green;
        p[2] = f.blue;
        p[3] = f.alpha;
      }
  const std::string name = picture.file;
  const bool png = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
  const std::vector<uint8_t> file = png ? EncodePng(picture.width, picture.height, rgba)
                                        : EncodeBmp(picture.width, picture.height, rgba);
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
