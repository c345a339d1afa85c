/*
 * Builds small image files entirely in memory and then writes them in one go. BMP fields are
 * little-endian, written by Put16 and Put32. PNG goes out as big-endian chunks, each closed by a
 * CRC-32 over its type and data. The pixel data sits in a zlib stream made only of stored blocks,
 * so no compression code is needed. WritePng does the shared PNG layout, and the public writers
 * only lay out the rows.
 */
#include "image_files.h"

#include <fstream>

namespace ULTest {
namespace {

// Low byte first: 0x1234 is written as 34 12.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void Put32Big(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back((v >> shift) & 0xFF);
}

bool Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // The CRC is worked one bit at a time, low bit first. 0u - (crc & 1) is all ones when the low
    // bit is set and zero otherwise, so the constant is mixed in only on set bits.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  // The length counts the data alone. The CRC that follows covers the four type bytes plus the
  // data, but not the length.
  Put32Big(out, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  Put32Big(out, Crc32(body.data(), body.size()));
}

// A zlib stream of stored blocks.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out = {0x78, 0x01};
  size_t pos = 0;
  do {
    // Stored blocks hold at most 65535 bytes each. For 70000 raw bytes, this gives a block of
    // 65535 bytes with flag 0, then 4465 bytes with flag 1 marking the last one.
    const size_t n = raw.size() - pos < 65535 ? raw.size() - pos : 65535;
    out.push_back(pos + n == raw.size() ? 1 : 0);
    Put16(out, static_cast<uint32_t>(n));
    // Each stored length is followed by its ones' complement, for example 4465 and then 61070.
    Put16(out, static_cast<uint32_t>(~n & 0xFFFF));
    out.insert(out.end(), raw.begin() + static_cast<ptrdiff_t>(pos),
               raw.begin() + static_cast<ptrdiff_t>(pos + n));
    pos += n;
  } while (pos < raw.size());
  // The stream ends with the Adler-32 sum of the uncompressed bytes, written big-endian.
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  Put32Big(out, (b << 16) | a);
  return out;
}

bool WritePng(const std::string& path, int width, int height, uint8_t colorType,
              const std::vector<uint8_t>& rows, const std::vector<CRgba>* palette) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> header;
  Put32Big(header, static_cast<uint32_t>(width));
  Put32Big(header, static_cast<uint32_t>(height));
  // Bit depth 8 and the colour type, then compression, filter and interlace methods, all 0.
  header.insert(header.end(), {8, colorType, 0, 0, 0});
  PutChunk(png, "IHDR", header);
  if (palette) {
    std::vector<uint8_t> entries;
    // PLTE holds only red, green and blue, so the palette's alpha is dropped.
    for (const CRgba& c : *palette) entries.insert(entries.end(), {c.r, c.g, c.b});
    PutChunk(png, "PLTE", entries);
  }
  PutChunk(png, "IDAT", Deflate(rows));
  PutChunk(png, "IEND", {});
  return Save(path, png);
}

}  // namespace

bool WriteBmp24(const std::string& path, int width, int height, const std::vector<CRgba>& pixels) {
  // Rows are padded to a multiple of four bytes. A width of 5 gives 15 bytes, padded to 16.
  const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
  std::vector<uint8_t> bmp = {'B', 'M'};
  // The pixels start after 54 header bytes: a 14-byte file header and a 40-byte info header.
  Put32(bmp, 54 + imageBytes);
  Put32(bmp, 0);
  Put32(bmp, 54);
  Put32(bmp, 40);
  Put32(bmp, static_cast<uint32_t>(width));
  Put32(bmp, static_cast<uint32_t>(height));
  Put16(bmp, 1);
  Put16(bmp, 24);
  // Compression, image size, both resolutions and both colour counts are all left 0.
  for (int i = 0; i < 6; ++i) Put32(bmp, 0);
  // A positive height means the file stores the bottom row first, so the top-first input is walked
  // backwards.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const CRgba& p = pixels[static_cast<size_t>(y) * width + x];
      bmp.insert(bmp.end(), {p.b, p.g, p.r});
    }
    for (uint32_t pad = static_cast<uint32_t>(width) * 3; pad < rowBytes; ++pad) bmp.push_back(0);
  }
  return Save(path, bmp);
}

bool WritePngRgba(const std::string& path, int width, int height,
                  const std::vector<CRgba>& pixels) {
  std::vector<uint8_t> rows;
  for (int y = 0; y < height; ++y) {
    // Each row starts with filter byte 0, so the raw data is height * (1 + 4 * width) bytes.
    rows.push_back(0);
    for (int x = 0; x < width; ++x) {
      const CRgba& p = pixels[static_cast<size_t>(y) * width + x];
      rows.insert(rows.end(), {p.r, p.g, p.b, p.a});
    }
  }
  return WritePng(path, width, height, 6, rows, nullptr);
}

bool WritePngIndexed(const std::string& path, int width, int height,
                     const std::vector<uint8_t>& indices, const std::vector<CRgba>& palette) {
  std::vector<uint8_t> rows;
  for (int y = 0; y < height; ++y) {
    rows.push_back(0);
    // The index list must hold at least width * height entries, one byte per pixel.
    rows.insert(rows.end(), indices.begin() + static_cast<ptrdiff_t>(y) * width,
                indices.begin() + static_cast<ptrdiff_t>(y + 1) * width);
  }
  return WritePng(path, width, height, 3, rows, &palette);
}

}  // namespace ULTest
