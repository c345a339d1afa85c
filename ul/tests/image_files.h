#pragma once
// Writers of small image files for the picture tests: an uncompressed 24-bit BMP and PNG
// files (RGBA and 8-bit indexed) with stored deflate blocks.
#include <cstdint>
#include <string>
#include <vector>

namespace ULTest {

struct CRgba {
  uint8_t r, g, b, a;
};

// Pixels top row first; alpha is ignored.
bool WriteBmp24(const std::string& path, int width, int height, const std::vector<CRgba>& pixels);
bool WritePngRgba(const std::string& path, int width, int height, const std::vector<CRgba>& pixels);
// One palette index a pixel, top row first; the palette's alpha is ignored.
bool WritePngIndexed(const std::string& path, int width, int height,
                     const std::vector<uint8_t>& indices, const std::vector<CRgba>& palette);

}  // namespace ULTest
