// Writes the editor's pictures as 24-bit BMP files into the folder given on the command line.
// Each picture is a list of filled rectangles in drawing order, later ones over earlier ones;
// the files are build output and never edited by hand.
//
// usage: gen_pictures OUTPUT_FOLDER
#include <cstdint>
#include <cstdio>
#include <string>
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
// clang-format off
const Picture kPictures[] = {
    {"MainBack.bmp", 800, 480, {
        {0,   0,   800, 480, 0x80, 0x90, 0xA0},  // frame
        {4,   4,   796, 476, 0x2A, 0x30, 0x38},  // body
        {4,   4,   796, 84,  0x4A, 0x58, 0x6A},  // title band
    }},
};
// clang-format on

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
    for (int y = f.top; y < f.bottom && y < picture.height; ++y)
      for (int x = f.left; x < f.right && x < picture.width; ++x) {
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
  for (const Picture& picture : kPictures)
    if (!Write(picture, argv[1])) {
      std::fprintf(stderr, "gen_pictures: cannot write %s/%s\n", argv[1], picture.file);
      return 1;
    }
  return 0;
}
