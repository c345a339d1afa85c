/*
 * Loads an engine code file, descrambles it in memory and checks its header against the caller's
 * section, product and engine id. It then hands out the start, body and end records as parsed
 * messages. Read fills m_bytes and sets m_path only after every check passes, so IsHeld and every
 * Take call rely on a successful Read. Word32 and Word16 answer 0 for offsets past the held bytes,
 * which makes lookups on short data fail later checks rather than read out of range.
 */
#include "transfer/exolink_code_file.h"

#include <fstream>
#include <iterator>

#include "toolkit/paths.h"

namespace {

// Codes answered by Read: the file cannot be read, or its header does not match.
constexpr int kCodeInvalidFile = 24;
constexpr int kCodeInvalidPacket = 25;

uint32_t LoadWord(const std::vector<uint8_t>& bytes, size_t offset) {
  return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<uint32_t>(bytes[offset + 2]) << 16 |
         static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

void StoreWord(std::vector<uint8_t>& bytes, size_t offset, uint32_t word) {
  // Writes the word low byte first, the inverse of LoadWord.
  for (size_t k = 0; k < 4; ++k) bytes[offset + k] = static_cast<uint8_t>(word >> (8 * k));
}

// Compares a zero-padded 16-byte field with a name, up to 16 characters or the first zero.
bool NameEquals(const std::vector<uint8_t>& bytes, size_t offset, const std::string& name) {
  // Example: the name "AB" matches stored 'A','B',0 and stops at the zero; 16 stored nonzero bytes
  // match any name whose first 16 characters equal them.
  for (size_t k = 0; k < 16; ++k) {
    const char expected = k < name.size() ? name[k] : '\0';
    const char stored = static_cast<char>(bytes[offset + k]);
    if (stored != expected) return false;
    if (stored == '\0') return true;
  }
  return true;
}

}  // namespace

void CExolinkCodeFile::Descramble(std::vector<uint8_t>& bytes, uint32_t key) {
  uint32_t previousStored = key;
  // Each plain word is the stored word XOR the previous stored word, so previousStored keeps the
  // value read before it was overwritten; trailing bytes short of a word are never touched.
  for (size_t offset = 0; offset + 4 <= bytes.size(); offset += 4) {
    const uint32_t stored = LoadWord(bytes, offset);
    StoreWord(bytes, offset, stored ^ previousStored);
    previousStored = stored;
  }
}

void CExolinkCodeFile::Forget() {
  m_path.clear();
  m_bytes.clear();
}

int CExolinkCodeFile::Read(const std::string& path, const std::string& section,
                           const std::string& product, int32_t engineId) {
  // A held file with the same path is kept without rereading or rechecking it, even if section,
  // product or engine id differ from the earlier call.
  if (!m_path.empty() && path == m_path) return 0;
  // Whatever was held is dropped first, so every failure below leaves nothing held.
  Forget();
  std::ifstream file(GT::ToNativePath(path), std::ios::binary);
  if (!file) return kCodeInvalidFile;
  m_bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (file.bad()) {
    m_bytes.clear();
    return kCodeInvalidFile;
  }
  Descramble(m_bytes, kExolinkCodeKey);
  // Checked after descrambling: at least 128 bytes, word 0 equal to 128, both names, and the
  // engine id at offset 36.
  if (m_bytes.size() < static_cast<size_t>(kExolinkHeaderSize) ||
      Word32(0) != static_cast<uint32_t>(kExolinkHeaderSize) || !NameEquals(m_bytes, 4, section) ||
      !NameEquals(m_bytes, 20, product) || GetEngineId() != engineId) {
    m_bytes.clear();
    return kCodeInvalidPacket;
  }
  // Set last, since IsHeld is derived from m_path.
  m_path = path;
  return 0;
}

uint32_t CExolinkCodeFile::Word32(size_t offset) const {
  return offset + 4 <= m_bytes.size() ? LoadWord(m_bytes, offset) : 0;
}

int32_t CExolinkCodeFile::Word16(size_t offset) const {
  if (offset + 2 > m_bytes.size()) return 0;
  // The unsigned 16-bit value, 0..65535, held in an int32.
  return static_cast<int32_t>(m_bytes[offset] | m_bytes[offset + 1] << 8);
}

std::string CExolinkCodeFile::GetProductName() const {
  std::string name;
  // Stops at the first zero or after 16 bytes, whichever comes first.
  for (size_t k = 20; k < 36 && k < m_bytes.size() && m_bytes[k] != 0; ++k)
    name += static_cast<char>(m_bytes[k]);
  return name;
}

bool CExolinkCodeFile::TakeRecord(uint64_t offset, uint64_t area, bool body,
                                  ML::COrvaneMessage& message) const {
  // All in 64 bits: the fields are outside input and their sums must not wrap.
  if (offset + area > m_bytes.size() || area < 4) return false;
  const uint64_t length = LoadWord(m_bytes, static_cast<size_t>(offset));
  // Example: an area of 16 allows lengths 1..12; a zero length is refused, which also keeps
  // front() and back() below valid.
  if (4 + length > area || length == 0) return false;
  const auto first = m_bytes.begin() + static_cast<std::ptrdiff_t>(offset + 4);
  const ML::Bytes bytes(first, first + static_cast<std::ptrdiff_t>(length));
  if (body && bytes.front() != 0xF0 && bytes.back() != 0xF7) return false;
  // The parse result is the answer; 4 is passed as the four-byte address size the header
  // describes.
  return message.Parse(bytes, 4);
}

bool CExolinkCodeFile::TakeStart(ML::COrvaneMessage& message) const {
  // The start record's offset and area come from header words 48 and 52.
  return IsHeld() && TakeRecord(Word32(48), Word32(52), false, message);
}

bool CExolinkCodeFile::TakeEnd(ML::COrvaneMessage& message) const {
  return IsHeld() && TakeRecord(Word32(64), Word32(68), false, message);
}

bool CExolinkCodeFile::TakeBody(uint32_t index, ML::COrvaneMessage& message) const {
  // Body records are evenly spaced: record i starts at word 80 plus i times the area at word 84,
  // computed in 64 bits so a large index cannot wrap. The index is bounded only by TakeRecord's
  // check against the held bytes.
  const uint64_t offset = Word32(80) + static_cast<uint64_t>(index) * Word32(84);
  return IsHeld() && TakeRecord(offset, Word32(84), true, message);
}
