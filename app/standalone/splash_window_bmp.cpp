// Writes the splash window's picture: a 24-bit bitmap of 160 x 80 pixels with a dark band over a
// light field, so that a test can tell its halves apart. Built for the building machine and run
// at build time; the picture is never kept in the tree.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.bmp\n", argv[0]);
    return 2;
  }
  constexpr uint32_t kWidth = 160, kHeight = 80;
  constexpr uint8_t kTop[3] = {0x20, 0x30, 0x60}, kBottom[3] = {0xE0, 0xD0, 0xA0};  // r, g, b
  constexpr uint32_t kRowSize = (kWidth * 3 + 3) & ~3u;
  std::vector<uint8_t> pixels;
  for (uint32_t row = 0; row < kHeight; ++row) {  // bottom row first
    const uint32_t y = kHeight - 1 - row;
    const uint8_t* rgb = y < kHeight / 2 ? kTop : kBottom;
    for (uint32_t x = 0; x < kWidth; ++x) pixels.insert(pixels.end(), {rgb[2], rgb[1], rgb[0]});
    pixels.resize(pixels.size() + kRowSize - kWidth * 3, 0);
  }
  std::vector<uint8_t> file = {'B', 'M'};
  Put32(file, 14 + 40 + static_cast<uint32_t>(pixels.size()));
  Put32(file, 0);
  Put32(file, 14 + 40);
  Put32(file, 40);
  Put32(file, kWidth);
  Put32(file, kHeight);
  Put16(file, 1);
  Put16(file, 24);
  Put32(file, 0);
  Put32(file, static_cast<uint32_t>(pixels.size()));
  Put32(file, 2835);
  Put32(file, 2835);
  Put32(file, 0);
  Put32(file, 0);
  file.insert(file.end(), pixels.begin(), pixels.end());
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) return 1;
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  return std::fclose(out) == 0 && written ? 0 : 1;
}
