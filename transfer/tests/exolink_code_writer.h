/*
 * Builds the plain bytes of an engine code file field by field from the struct's members,
 * scrambles them word by word and writes them, so tests can write a valid file or spoil one byte
 * of the plain bytes first. Plain lays out the header, the offset and area table and the records.
 * DataSet forms each record's message with its checksum, and Scramble chains each stored word to
 * the one before it.
 */
#pragma once
// Engine code files for tests, built word by word and scrambled with the program's key: a start
// record, the body records (data sets to 0E080000h + i) and an end record, 32 bytes apart.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "transfer/exolink_code_file.h"
#include "qel/model/address.h"

struct EngineCode {
  std::string section = "EXOLINK_SYS_INF";
  std::string product = "VELTRA-6";
  int32_t engineId = 6;
  int32_t engineVersion = 0x0102;
  uint32_t bodies = 3;
  uint32_t startAddress = 0x0E040000u;
  uint32_t endAddress = 0x0E040001u;

  // Each record gets a 32-byte area: the start record at 128, the end record at 160 and body i at
  // 192 + 32·i.
  static constexpr uint32_t kArea = 32;
  static constexpr uint32_t kStart = 128, kEnd = 160, kBody = 192;

  // Little-endian. v = 0x0102 gives b[at] = 0x02, b[at+1] = 0x01 and zeros after them.
  static void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (size_t k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
  }
  // A finished data set with the port's ids, as the file carries it.
  static std::vector<uint8_t> DataSet(uint32_t address, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> m = {0xF0, 0x41, 0x10, 0x00, 0x6A, 0x12};
    const std::vector<uint8_t> wire = CQelAddress(static_cast<int32_t>(address)).Pack7Bit(4);
    m.insert(m.end(), wire.begin(), wire.end());
    m.insert(m.end(), data.begin(), data.end());
    // The checksum covers the address and data after the six leading bytes and is their sum
    // negated and kept to 7 bits. A sum of 0x93 gives (0 − 0x93) & 0x7F = 0x6D.
    uint32_t sum = 0;
    for (size_t i = 6; i < m.size(); ++i) sum += m[i];
    m.push_back(static_cast<uint8_t>((0u - sum) & 0x7F));
    m.push_back(0xF7);
    return m;
  }
  static void PutRecord(std::vector<uint8_t>& b, size_t at, const std::vector<uint8_t>& message) {
    // A record is a 32-bit length and then the message, which must fit in the 28 bytes left in its
    // area. A one-byte data set is 13 bytes.
    Put32(b, at, static_cast<uint32_t>(message.size()));
    std::copy(message.begin(), message.end(), b.begin() + static_cast<std::ptrdiff_t>(at + 4));
  }

  // The descrambled bytes.
  std::vector<uint8_t> Plain() const {
    std::vector<uint8_t> b(kBody + bodies * kArea, 0);
    // The header size field. A test writes 127 here and expects the reader to refuse the file with
    // message 25.
    Put32(b, 0, 128);
    std::copy(section.begin(), section.end(), b.begin() + 4);
    std::copy(product.begin(), product.end(), b.begin() + 20);
    b[36] = static_cast<uint8_t>(engineId);
    b[37] = static_cast<uint8_t>(engineId >> 8);
    b[38] = static_cast<uint8_t>(engineVersion);
    b[39] = static_cast<uint8_t>(engineVersion >> 8);
    // Offset and area size of the start, end and body records, and at 88 the body count.
    Put32(b, 48, kStart);
    Put32(b, 52, kArea);
    Put32(b, 64, kEnd);
    Put32(b, 68, kArea);
    Put32(b, 80, kBody);
    Put32(b, 84, kArea);
    Put32(b, 88, bodies);
    PutRecord(b, kStart, DataSet(startAddress, {0x00}));
    PutRecord(b, kEnd, DataSet(endAddress, {0x00}));
    for (uint32_t i = 0; i < bodies; ++i)
      PutRecord(b, kBody + i * kArea, DataSet(0x0E080000u + i, {static_cast<uint8_t>(i & 0x7F)}));
    return b;
  }

  static std::vector<uint8_t> Scramble(std::vector<uint8_t> b, uint32_t key = kExolinkCodeKey) {
    // Each stored word is the plain word XORed with the previous stored word, and the first word
    // is XORed with the key. Bytes past the last full word stay as they are.
    uint32_t previous = key;
    for (size_t at = 0; at + 4 <= b.size(); at += 4) {
      const uint32_t plain = static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
                             static_cast<uint32_t>(b[at + 2]) << 16 |
                             static_cast<uint32_t>(b[at + 3]) << 24;
      previous ^= plain;
      Put32(b, at, previous);
    }
    return b;
  }

  static void Write(const std::string& path, const std::vector<uint8_t>& plain) {
    const std::vector<uint8_t> stored = Scramble(plain);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(stored.data()),
              static_cast<std::streamsize>(stored.size()));
  }
  void Write(const std::string& path) const { Write(path, Plain()); }
};
