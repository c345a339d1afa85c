#pragma once
// The engine code file of an EXO-LINK install: a header and a series of finished exclusive
// messages (a start record, body records and an end record) that are played to the unit. It is
// stored scrambled in 32-bit little-endian words: plain word 0 is stored word 0 XOR the key,
// every later plain word is its stored word XOR the stored word before it. Trailing bytes that
// do not fill a word are kept as stored.
//
// Header, every number little-endian: 0 header size (128), 4 section name (16 bytes, zero
// padded), 20 product name (16 bytes), 36 engine id (16 bits), 38 engine version (16 bits),
// 48/52 offset and area size of the start record, 64/68 the same of the end record, 80 offset
// of body record 0, 84 area size of a body record (the distance to the next one), 88 number of
// body records. A record is a 32-bit length n and n message bytes, all inside its area.
//
// Threads: the UI thread.
#include <cstdint>
#include <string>
#include <vector>

#include "midi/message.h"

// Shared with the tool that makes the engine code files.
constexpr uint32_t kExolinkCodeKey = 0x6B1D52E7u;
constexpr int32_t kExolinkHeaderSize = 128;

class CExolinkCodeFile {
 public:
  // Replaces each stored word by its plain word in place.
  static void Descramble(std::vector<uint8_t>& bytes, uint32_t key);

  // Reads and checks the file, unless it is the one held. Answers 0, or the message code of
  // the failure: 24 when it cannot be read, 25 when its header does not match; after a failure
  // nothing is held.
  int Read(const std::string& path, const std::string& section, const std::string& product,
           int32_t engineId);
  bool IsHeld() const { return !m_path.empty(); }
  const std::string& GetPath() const { return m_path; }
  void Forget();

  int32_t GetEngineId() const { return Word16(36); }
  int32_t GetEngineVersion() const { return Word16(38); }
  std::string GetProductName() const;
  uint32_t GetBodyCount() const { return Word32(88); }

  // The message of a record; false when the record does not lie in the held bytes or does not
  // hold a maker message with a four-byte address.
  bool TakeStart(ML::COrvaneMessage& message) const;
  bool TakeEnd(ML::COrvaneMessage& message) const;
  bool TakeBody(uint32_t index, ML::COrvaneMessage& message) const;

 private:
  uint32_t Word32(size_t offset) const;
  int32_t Word16(size_t offset) const;
  bool TakeRecord(uint64_t offset, uint64_t area, bool body, ML::COrvaneMessage& message) const;

  std::vector<uint8_t> m_bytes;
  std::string m_path;
};
