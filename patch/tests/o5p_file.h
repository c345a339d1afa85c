#pragma once
// ".o5p" files of the hardware unit built byte by byte (the program has no writer of them): for
// the import's tests and the fuzz target's seeds.
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "patch/patch_record.h"
#include "qel/model/struct.h"
#include "qel/model/system_object.h"
#include "qel/model/value.h"

// Little-endian words, chunks and entries.
class O5pFile {
 public:
  O5pFile& Word(uint32_t v) {
    for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<char>(v >> (8 * i)));
    return *this;
  }
  O5pFile& Zeros(size_t n) {
    m_bytes.append(n, '\0');
    return *this;
  }
  O5pFile& Header(uint32_t chunks, const char* magic = "O5P ", uint32_t reserved = 0) {
    m_bytes.append(magic, 4);
    return Word(reserved).Word(chunks).Zeros(36);
  }
  O5pFile& Chunk(const char* tag, uint32_t dataSize, uint32_t count, uint32_t entrySize,
                 uint32_t reserved = 0) {
    m_bytes.append(tag, 4);
    return Word(reserved).Word(dataSize).Word(0).Word(count).Word(entrySize).Zeros(8);
  }
  // An "XLK " chunk with one entry per model name.
  O5pFile& Models(const std::vector<std::string>& models) {
    Chunk("XLK ", static_cast<uint32_t>(models.size() * 32), static_cast<uint32_t>(models.size()),
          32);
    for (const std::string& model : models) {
      Zeros(16);
      std::string field = model.substr(0, 16);
      field.resize(16, '\0');
      m_bytes += field;
    }
    return *this;
  }
  // One "PATs" entry of `count` values: 4 bytes a value (the number `fileNumber` gives for its
  // position), none for positions 64-71, the name block at 72 (each group of four characters a
  // little-endian word, first character in the highest byte).
  static std::string Entry(size_t count, const std::string& name,
                           const std::function<int32_t(int)>& fileNumber) {
    O5pFile e;
    for (int p = 0; p < static_cast<int>(count); ++p) {
      if (p >= 64 && p <= 71) continue;
      if (p == 72) {
        std::string padded = name;
        padded.resize(16, ' ');
        for (int g = 0; g < 4; ++g) {
          uint32_t word = 0;
          for (int c = 0; c < 4; ++c)
            word = word << 8 | static_cast<uint8_t>(padded[static_cast<size_t>(4 * g + c)]);
          e.Word(word);
        }
        e.Zeros(48);
      } else {
        e.Word(static_cast<uint32_t>(fileNumber(p)));
      }
    }
    return e.m_bytes;
  }
  void Save(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(m_bytes.data(), static_cast<std::streamsize>(m_bytes.size()));
  }
  std::string m_bytes;
};

// The values of the unit's three patch blocks in the order the unit stores them: child structs
// before a struct's own values.
inline void CollectStructValues(CQelStruct* s, std::vector<CQelValue*>& values) {
  if (auto* children = s->GetChildStructs())
    for (CQelStruct* child : *children) CollectStructValues(child, values);
  if (auto* own = s->GetValues())
    for (CQelValue& v : *own) values.push_back(&v);
}
inline std::vector<CQelValue*> UnitPatchValues(CQelSystemObject* instance) {
  std::vector<CQelValue*> values;
  for (CQelStruct* block : GetPatchStructs(instance, 0, kBlockSetExchange, true))
    CollectStructValues(block, values);
  return values;
}

// The number the unit's file holds for a value: position 19 counts from the value's default,
// 600-615 from 0 where the values count from 1.
inline int32_t UnitFileNumber(int position, const CQelValue& value) {
  int64_t n = value.GetNumber();
  if (position == 19) n -= value.GetDefinition()->defaultNumber;
  if (position >= 600 && position <= 615) n -= 1;
  return static_cast<int32_t>(n);
}
